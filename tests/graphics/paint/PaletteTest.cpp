/*
 * Checks that a palette object stores its entries and window while every Realize call here reports
 * 0, and that two scope types put a palette or a bitmap into a device context on Select. The scope
 * tests read the context inside an inner block and again after it, so the end of the block, which
 * destroys the scope, is the step that must bring the earlier object back.
 */
#include "graphics/paint/Palette.h"
#include "graphics/paint/SelectObjectScope.h"
#include "graphics/paint/SelectPaletteScope.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

plat::LogPalette TwoEntries()
{
    plat::LogPalette palette;
    palette.entries = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    return palette;
}

TEST(Palette, KeepsEntriesCountAndWindowAndRealizesNothing)
{
    tPalette palette;
    EXPECT_EQ(palette.Realize(0), 0);
    EXPECT_FALSE(palette.Create(plat::LogPalette()));
    QObject window;
    palette.SetWindow(&window);
    ASSERT_TRUE(palette.Create(TwoEntries()));
    ASSERT_NE(palette.GetHandle(), nullptr);
    EXPECT_EQ(palette.GetHandle()->entries.size(), 2u);
    EXPECT_EQ(palette.GetHandle()->entries[1].green, 5);
    EXPECT_EQ(palette.GetWindow(), &window);
    EXPECT_EQ(palette.Realize(0), 0);
    EXPECT_EQ(palette.Realize(1), 0);

    // The count starts at zero, so two AddRef calls make Release return 1 and then 0. The palette
    // is a local, so reaching 0 must not delete it.
    palette.AddRef();
    palette.AddRef();
    EXPECT_EQ(palette.Release(), 1);
    EXPECT_EQ(palette.Release(), 0);
}

TEST(Palette, ScopeSelectsAndPutsThePreviousBack)
{
    tPalette palette;
    ASSERT_TRUE(palette.Create(TwoEntries()));
    plat::DeviceContext dc;
    {
        tSelectPaletteScope none(nullptr, true);
        EXPECT_FALSE(none.Select(dc));
        tSelectPaletteScope scope(&palette, true);
        EXPECT_TRUE(scope.Select(dc));
        // A scope selects once: the repeat reports false and leaves the palette selected, as the
        // handle check below shows.
        EXPECT_FALSE(scope.Select(dc));
        EXPECT_EQ(scope.GetRealized(), 0);
        EXPECT_EQ(dc.GetPalette(), palette.GetHandle());
    }
    EXPECT_EQ(dc.GetPalette(), nullptr);
}

TEST(Palette, ObjectScopeSelectsABitmapForItsLifetime)
{
    plat::DeviceContext dc;
    const plat::BitmapHandle stock = dc.GetBitmap();
    const plat::BitmapHandle bitmap = plat::CreateCompatibleBitmap(2, 2);
    {
        tSelectObjectScope scope(bitmap);
        EXPECT_TRUE(scope.Select(dc));
        EXPECT_FALSE(scope.Select(dc));
        EXPECT_EQ(dc.GetBitmap(), bitmap);
    }
    EXPECT_EQ(dc.GetBitmap(), stock);
    tSelectObjectScope empty(nullptr);
    EXPECT_FALSE(empty.Select(dc));
}

}  // namespace
