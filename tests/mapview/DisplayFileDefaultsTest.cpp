#include "ConfigurationFolder.h"
#include "mapview/symbology/DisplayFileDefaults.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/SymbolBitmaps.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using velmor::test::MakeTempDir;
using velmor::test::ReadFile;
using velmor::test::WriteFile;

class FirstStartFiles : public ConfigurationFolderTest
{};

TEST_F(FirstStartFiles, AFirstStartFindsTheSymbolsAndTheSevenDefaults)
{
    const QString resources = MakeTempDir(QStringLiteral("resources"));
    WriteFile(resources + QStringLiteral("/symbols.bmp"), "our symbols");
    EXPECT_EQ(DisplayFileDefaults::Place(m_folder, resources), 2);
    EXPECT_EQ(ReadFile(InFolder("symbols.bmp")), "our symbols");

    CFeatureLibrary library;
    ASSERT_TRUE(library.Load(nullptr));
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_TRUE(library.GetStyles().IsEmpty());
    EXPECT_EQ(library.GetShowMode(), 1);
    const QByteArray placed = ReadFile(InFolder("feature.bin"));
    ASSERT_TRUE(library.Save());
    EXPECT_EQ(ReadFile(InFolder("feature.bin")), placed);

    // A second start finds them and leaves them.
    WriteFile(resources + QStringLiteral("/symbols.bmp"), "newer symbols");
    EXPECT_EQ(DisplayFileDefaults::Place(m_folder, resources), 0);
    EXPECT_EQ(ReadFile(InFolder("symbols.bmp")), "our symbols");
}

TEST_F(FirstStartFiles, FilesOfAnyCaseAreLeftAlone)
{
    const QString resources = MakeTempDir(QStringLiteral("resources"));
    WriteFile(resources + QStringLiteral("/symbols.bmp"), "our symbols");
    WriteFile(InFolder("Symbols.BMP"), "the user's");
    WriteFile(InFolder("Feature.bin"), "the user's styles");
    EXPECT_EQ(DisplayFileDefaults::Place(m_folder, resources), 0);
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Feature.bin"), QStringLiteral("Symbols.BMP")}));
}

TEST_F(FirstStartFiles, WhatCannotBePlacedIsLeftQuietly)
{
    // No symbols among the resources, and a folder that is not there.
    const QString resources = MakeTempDir(QStringLiteral("resources"));
    EXPECT_EQ(DisplayFileDefaults::Place(m_folder, resources), 1);
    EXPECT_FALSE(QFileInfo::exists(InFolder("symbols.bmp")));
    EXPECT_EQ(DisplayFileDefaults::Place(m_folder + QStringLiteral("/missing"), resources), 0);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(FirstStartFiles, TheBuiltSymbolFileGivesOneHundredSymbols)
{
    // Drawn and written when the program was built.
    const QString built = qEnvironmentVariable("VELMOR_BUILT_SYMBOLS");
    VELMOR_REQUIRE(QFileInfo::exists(built), "The built symbol bitmap file");
    const QByteArray bytes = ReadFile(built);
    const std::optional<QImage> image = tSymbolBitmaps::DecodeFile(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                  static_cast<std::size_t>(bytes.size())));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(260, 280));
    const tSymbolBitmaps symbols(built);
    ASSERT_EQ(symbols.GetCount(), 100);
    // Every symbol draws something on its white ground, and no two are alike.
    QList<QImage> seen;
    for (int k = 1; k <= 100; ++k) {
        const QImage& cell = symbols.GetBitmap(k)->GetHandle()->image;
        bool drawn = false;
        for (int y = 0; y < 16 && !drawn; ++y) {
            for (int x = 0; x < 16; ++x) {
                if ((cell.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    drawn = true;
                    break;
                }
            }
        }
        EXPECT_TRUE(drawn) << k;
        EXPECT_FALSE(seen.contains(cell)) << k;
        seen.push_back(cell);
    }
}

}  // namespace
