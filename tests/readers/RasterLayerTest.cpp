/*
 * Opens ProbingDisplay layers over bitmaps from PlaceGradient and checks how the world file,
 * scale, offsets and mirroring turn into corners and resolution. The constructor takes the
 * settings and chooses the decoder; Open then reads the file and computes the placement, so
 * corners and resolution are asked after it.
 */
#include "RasterDisplayFiles.h"
#include "readers/image/ImageStatus.h"
#include "readers/image/RasterLayer.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using velmor::test::MakeTempDir;
using velmor::test::PlaceGradient;
using velmor::test::ProbingDisplay;

TEST(RasterLayer, OpenCornersAndResolution)
{
    struct Case
    {
        const char* name;
        const char* world;  // empty: no world file
        std::int32_t status;
        double ppuX;
        double ppuY;
    };
    const Case cases[] = {
        {"two pixels a unit", "0.5\n0\n0\n-0.5\n0.25\n9.75\n", kImageStatusOk, 2.0, 2.0},
        {"no world file", "", kImageStatusNoWorldFile, 0.0, 0.0},
        // A positive y pixel size puts the second corner below the first.
        {"rows running north", "1\n0\n0\n1\n0.5\n0.5\n", kImageStatusBadWorldFile, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString path = PlaceGradient(8, 4, QString::fromLatin1(c.world));
        // PlaceGradient writes its own world file when given an empty text, so the bitmap is
        // copied alone into another folder to have none.
        if (*c.world == '\0') {
            const QString bare = MakeTempDir(QStringLiteral("bare")) + QStringLiteral("/b.bmp");
            QFile::copy(path, bare);
            path = bare;
        }
        ProbingDisplay layer(path);
        EXPECT_EQ(layer.Open(), c.status);
        if (c.status == kImageStatusBadWorldFile) {
            continue;
        }
        EXPECT_DOUBLE_EQ(layer.GetPixelsPerUnitX(), c.ppuX);
        EXPECT_DOUBLE_EQ(layer.GetPixelsPerUnitY(), c.ppuY);
        EXPECT_EQ(layer.GetImageHeader().width, 8);
        if (c.status == kImageStatusNoWorldFile) {
            // Starts at 1 so that the zeros below can only have been written by GetWorldMin.
            tImagePoint corner{1, 1, 1};
            layer.GetWorldMin(corner);
            EXPECT_EQ(corner.x, 0.0);
            EXPECT_EQ(corner.y, 0.0);
            EXPECT_EQ(layer.GetWorldMin(), QPointF(0, 0));
        }
    }
}

TEST(RasterLayer, ScaleOffsetsAndMirror)
{
    // Corners (100, 50) and (108, 54).
    const QString path = PlaceGradient(8, 4, QStringLiteral("1\n0\n0\n-1\n100.5\n53.5\n"));
    struct Case
    {
        double scale;
        double y;
        double x;
        bool mirror;
        tImagePoint min;
        tImagePoint max;
    };
    // Each corner is scaled and the offsets are subtracted: 2 * 100 - 3 = 197 and 2 * 50 - 1 = 99.
    // With mirror false the sign turns and the offsets are added, -100 + 20 = -80. The y offset is
    // given before the x offset.
    const Case cases[] = {
        {1.0, 0.0, 0.0, true, {100, 50, 0}, {108, 54, 0}},
        {2.0, 1.0, 3.0, true, {197, 99, 0}, {213, 107, 0}},
        // Mirrored through the origin, then shifted by the offsets: the
        // corners come out inverted, which Open refuses.
        {1.0, 10.0, 20.0, false, {-80, -40, 0}, {-88, -44, 0}},
    };
    for (const Case& c : cases) {
        ProbingDisplay layer(path, 1 << 20, c.scale, c.y, c.x, c.mirror);
        ASSERT_EQ(layer.Open(), c.mirror ? kImageStatusOk : kImageStatusBadWorldFile);
        tImagePoint min;
        tImagePoint max;
        layer.GetWorldMin(min);
        layer.GetWorldMax(max);
        EXPECT_DOUBLE_EQ(min.x, c.min.x);
        EXPECT_DOUBLE_EQ(min.y, c.min.y);
        EXPECT_DOUBLE_EQ(max.x, c.max.x);
        EXPECT_DOUBLE_EQ(max.y, c.max.y);
        // The raw corner keeps the world file's values whatever the scale, offsets or mirroring.
        const tImagePoint raw = layer.GetRawSecondCorner();
        EXPECT_EQ(raw.x, 108.0);
        EXPECT_EQ(raw.y, 54.0);
        const tImagePoint flat = layer.TransformPoint2D({1.0, 1.0, 5.0});
        EXPECT_EQ(flat.z, 0.0);
        EXPECT_EQ(layer.TransformPoint({1.0, 1.0, 5.0}).z, 5.0);
    }
}

TEST(RasterLayer, ZeroScaleIsIgnoredAndChunkFormatIsKept)
{
    ProbingDisplay layer(PlaceGradient(8, 4), 1 << 20, 2.0);
    ASSERT_EQ(layer.Open(), kImageStatusOk);
    layer.SetScale(0.0);
    EXPECT_EQ(layer.GetScale(), 2.0);
    EXPECT_EQ(layer.ScaleLength(3.0), 6.0);
    layer.SetScale(0.5);
    EXPECT_EQ(layer.GetScale(), 0.5);
    EXPECT_FALSE(layer.IsChunkChanged());
    // The size is stored as given, not computed: 3 rows of 8 pixels at 24 bits would be 72 bytes.
    // The call carries no bit count, yet the chunk header has the image's 24.
    layer.OnChunkFormat(8, 3, 96);
    EXPECT_TRUE(layer.IsChunkChanged());
    EXPECT_EQ(layer.GetChunkHeader().width, 8);
    EXPECT_EQ(layer.GetChunkHeader().height, 3);
    EXPECT_EQ(layer.GetChunkHeader().sizeImage, 96u);
    EXPECT_EQ(layer.GetChunkHeader().bitCount, 24);
}

}  // namespace
