/*
 * Runs DisplayFileDefaults::Place on a temporary configuration folder and a resource folder, and
 * checks what ends up on disk. The value returned by Place is the number of files it put there, so
 * each test pairs that count with the folder's contents. The placed files are then read through
 * the classes that use them: the feature library, the symbol bitmaps and the layout template
 * functions. Two tests take their input from environment variables that name the built symbol file
 * and the source tree.
 */
#include "ConfigurationFolder.h"
#include "comui/files/Path.h"
#include "mapview/layout/LayoutTemplate.h"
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
    // The two files are symbols.bmp, copied from the resources, and feature.bin, which has no
    // counterpart there. The resource folder holds no layout template, so none adds to the count.
    EXPECT_EQ(DisplayFileDefaults::Place(m_folder, resources), 2);
    EXPECT_EQ(ReadFile(InFolder("symbols.bmp")), "our symbols");

    CFeatureLibrary library;
    ASSERT_TRUE(library.Load(nullptr));
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_TRUE(library.GetStyles().IsEmpty());
    EXPECT_EQ(library.GetShowMode(), 1);
    const QByteArray placed = ReadFile(InFolder("feature.bin"));
    ASSERT_TRUE(library.Save());
    // Loading and saving again gives the same bytes, so the placed file already has the form the
    // library itself writes.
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
    // On a case-sensitive file system a lookup by exact name would miss both files and put a
    // second copy beside each. The sorted listing below would then show four names instead of two.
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
    // The one file is feature.bin: it needs nothing from the resources, so missing symbols do not
    // hold it back.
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
    // The span only views the buffer of bytes, which must therefore stay alive and unchanged
    // during the decoding.
    const std::optional<QImage> image = tSymbolBitmaps::DecodeFile(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                  static_cast<std::size_t>(bytes.size())));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(260, 280));
    const tSymbolBitmaps symbols(built);
    ASSERT_EQ(symbols.GetCount(), 100);
    // Every symbol draws something on its white ground, and no two are alike.
    QList<QImage> seen;
    // Symbol numbers start at 1, so the last valid one equals the count.
    for (int k = 1; k <= 100; ++k) {
        const QImage& cell = symbols.GetBitmap(k)->GetHandle()->image;
        bool drawn = false;
        for (int y = 0; y < 16 && !drawn; ++y) {
            for (int x = 0; x < 16; ++x) {
                // The mask drops the alpha byte of the 0xAARRGGBB value, so white counts as white
                // whatever its alpha. The break leaves just the inner loop; the test of drawn ends
                // the outer one.
                if ((cell.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    drawn = true;
                    break;
                }
            }
        }
        EXPECT_TRUE(drawn) << k;
        EXPECT_FALSE(seen.contains(cell)) << k;
        // Added after the check, or the cell would find itself. QImage compares by content, so
        // each cell is held against all before it.
        seen.push_back(cell);
    }
}

}  // namespace

namespace {

TEST_F(FirstStartFiles, OurLayoutTemplatesArePlacedWhenTheFolderHasNone)
{
    // The program's own templates, from the source tree's resource folder.
    const QString resources =
        qEnvironmentVariable("VELMOR_SOURCE_DIR") + QStringLiteral("/src/resources/data");
    const int placed = DisplayFileDefaults::Place(m_folder, resources);
    QStringList templates;
    ASSERT_TRUE(CtPath::ListFiles(m_folder, QStringLiteral("*.wdd"), templates));
    EXPECT_EQ(templates.size(), 6);
    EXPECT_EQ(placed, 1 + 6) << "the styles and six templates (no symbols there)";
    // Each paper finds its own, in both orientations.
    const struct
    {
        // Sizes are in metres: 0.210 by 0.297 is A4 upright, 210 by 297 mm.
        double width;
        double height;
        const char* name;
    } papers[] = {{0.210, 0.297, "A4 portrait"},       {0.297, 0.210, "A4 landscape"},
                  {0.297, 0.420, "A3 portrait"},       {0.420, 0.297, "A3 landscape"},
                  {0.2159, 0.2794, "Letter portrait"}, {0.2794, 0.2159, "Letter landscape"}};
    for (const auto& paper : papers) {
        const QString path =
            layout_template::FindLayoutTemplate(paper.width, paper.height, m_folder);
        EXPECT_EQ(layout_template::ReadLayoutName(path), QString::fromLatin1(paper.name));
        tExtents bestFit(1);
        EXPECT_TRUE(layout_template::ReadIniRect(path, "Plan Window", "Best Fit", bestFit));
        // The far corner must lie inside the paper, which also catches a template whose sides are
        // swapped: a width near 0.297 fails on paper 0.210 wide.
        EXPECT_LT(bestFit.x2, paper.width);
        EXPECT_LT(bestFit.y2, paper.height);
    }

    // A folder with a template of the user's gets none of ours.
    const QString other = MakeTempDir(QStringLiteral("other"));
    WriteFile(other + QStringLiteral("/Mine.WDD"), "[Planform]\nName=mine\n");
    // The count is dropped because other files may be placed here as well; this part is about
    // templates alone.
    static_cast<void>(DisplayFileDefaults::Place(other, resources));
    ASSERT_TRUE(CtPath::ListFiles(other, QStringLiteral("*.wdd"), templates));
    // The upper-case suffix still matches the pattern. The list held six paths before, so equality
    // with one path also shows that ListFiles replaces the old contents.
    EXPECT_EQ(templates, QStringList{other + QStringLiteral("/Mine.WDD")});
}

}  // namespace
