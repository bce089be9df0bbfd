/*
 * Checks the two kinds of artist: the plain one, which leaves the port untouched, and the display
 * list one, which turns each Draw into a request in the list's queue. No drawing thread runs, so
 * the requests stay there and their ports can be compared in order.
 */
#include "graphics/displaylist/Artist.h"
#include "graphics/support/ListSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using velmor::test::Box;
using velmor::test::Canvas;
using velmor::test::PointItem;

/// The artist of a list of the test's own.
class ListArtist : public tDisplayListArtist
{
public:
    // Holds only a reference, so the list must outlive the artist.
    explicit ListArtist(tDisplayList& list)
        : m_list(list)
    {}
    tDisplayList& GetDisplayList() override { return m_list; }

private:
    tDisplayList& m_list;
};

TEST(Artist, PlainArtistDrawsNothingAndHasNoExtents)
{
    Canvas canvas;
    tArtist artist;
    EXPECT_FALSE(artist.IsDirectDraw());
    artist.SetDirectDraw(true);
    EXPECT_TRUE(artist.IsDirectDraw());
    EXPECT_EQ(artist.GetType(), 0);
    EXPECT_EQ(artist.QueryType(0), &artist);
    // Asking for a type the artist does not have gives null, not the artist itself.
    EXPECT_EQ(artist.QueryType(tArtist::kDisplayListArtistType), nullptr);
    EXPECT_TRUE(artist.GetExtents(canvas.view.get(), 0).IsEmpty());

    artist.Draw(canvas.view.get(), Box(0, 0, 64, 48), true);
    artist.DrawDirect(canvas.view.get(), Box(0, 0, 64, 48), true, &canvas.dc);
    artist.HideDirect(canvas.view.get(), &canvas.dc);
    artist.ShowDirect(canvas.view.get(), &canvas.dc);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Opaque white is the untouched canvas, so a single drawn pixel fails the test.
            ASSERT_EQ(canvas.Image().pixel(x, y), 0xFFFFFFFFu) << x << ", " << y;
        }
    }
}

TEST(Artist, DisplayListArtistQueuesAndCancelPendingReplaces)
{
    Canvas canvas;
    Canvas other;
    tMarkerStyle marker;
    tDisplayList list;
    auto* layer = new tLayer(QStringLiteral("points"));
    list.AddLayer(layer);
    ASSERT_TRUE(list.AddPort(canvas.view.get(), plat::kNoWindow));
    ASSERT_TRUE(list.AddPort(other.view.get(), plat::kNoWindow));
    auto* item = new PointItem(10, 10, &marker);
    item->SetLayer(layer);
    // Added without drawing, so that the queue holds only what the artist puts there.
    list.AddItem(item, false);

    ListArtist artist(list);
    EXPECT_EQ(artist.GetType(), tArtist::kDisplayListArtistType);
    EXPECT_EQ(artist.QueryType(tArtist::kDisplayListArtistType), &artist);
    EXPECT_EQ(artist.QueryType(0), &artist);

    artist.Draw(canvas.view.get(), Box(0, 0, 20, 20), false);
    artist.Draw(other.view.get(), Box(0, 0, 20, 20), false);
    // Without the cancel flag a second request for the same port is appended, not merged.
    artist.Draw(canvas.view.get(), Box(0, 0, 30, 30), false);
    EXPECT_EQ(item->drawn.load(), 0) << "never drawn on the calling thread";
    EXPECT_EQ(list.GetQueuedPorts(),
              (std::vector<tPortView*>{canvas.view.get(), other.view.get(), canvas.view.get()}));
    // The queue canvas, other, canvas loses both canvas requests and gets the new one at its end:
    // other, canvas.
    artist.Draw(canvas.view.get(), Box(0, 0, 64, 48), true);
    EXPECT_EQ(list.GetQueuedPorts(),
              (std::vector<tPortView*>{other.view.get(), canvas.view.get()}));

    list.RemovePort(other.view.get());
    list.RemovePort(canvas.view.get());
    list.RemoveAllItems();
    list.RemoveAllLayers();
}

}  // namespace
