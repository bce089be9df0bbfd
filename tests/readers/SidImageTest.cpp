/*
 * Checks how a SID image picks a pyramid level, builds its bitmap and palette, and reads its
 * georeference, using an in-memory backend in place of a real decoder. Each test that needs pixels
 * or metadata makes an image around such a backend, sets the backend's public fields through a
 * retained pointer, calls the image, then looks at the result and sometimes at the recorded
 * windows. The fake's pixels are computed from position and level, so a bitmap shows which window
 * it came from.
 */
#include "readers/image/SidImage.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

namespace {

// A pyramid that decodes pixel (x, y) of any level as blue x, green y, red
// the level, and records the windows asked for.
class PyramidBackend : public tSidBackend
{
public:
    PyramidBackend(std::int64_t width, std::int64_t height, int bands, int minLevel, int maxLevel)
        : m_width(width)
        , m_height(height)
        , m_bands(bands)
        , m_minLevel(minLevel)
        , m_maxLevel(maxLevel)
    {}

    int GetMinLevel() const override { return m_minLevel; }
    int GetMaxLevel() const override { return m_maxLevel; }
    std::int64_t GetWidth() const override { return m_width; }
    std::int64_t GetHeight() const override { return m_height; }
    int GetBands() const override { return m_bands; }
    bool Decode(int level,
                std::int64_t x,
                std::int64_t y,
                int width,
                int height,
                int bands,
                unsigned char* rows,
                std::int64_t stride,
                std::string& /*message*/) override
    {
        // Recorded before any pixel is written, so a decoding that throws leaves its window in the
        // list too.
        windows.push_back({level, x, y, width, height, bands});
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c) {
                // Rows are stride bytes apart, which may be more than width * bands, so the row
                // offset must come from stride.
                unsigned char* pixel = rows + r * stride + static_cast<std::ptrdiff_t>(c) * bands;
                // Throws at the first pixel of the chosen row, when the rows above are already
                // filled: the caller is left with a half-written buffer.
                if (throwAtRow == r) {
                    throw std::runtime_error("stream ended");
                }
                // Coordinates keep only their low byte, so x = 500 is stored as 244.
                pixel[0] = static_cast<unsigned char>(x + c);
                if (bands == 3) {
                    pixel[1] = static_cast<unsigned char>(y + r);
                    pixel[2] = static_cast<unsigned char>(level);
                }
            }
        }
        return true;
    }
    bool IsMetadataEmpty() const override { return metadata.empty(); }
    // An absent key gives nullopt, which a test brings about by leaving the key out of the map.
    std::optional<tSidMetadataElement> GetMetadata(const std::string& key) const override
    {
        const auto found = metadata.find(key);
        return found == metadata.end() ? std::nullopt : std::optional(found->second);
    }

    // The arguments of one Decode call; the list keeps them in call order.
    struct Window
    {
        int level;
        std::int64_t x;
        std::int64_t y;
        int width;
        int height;
        int bands;
    };
    std::vector<Window> windows;
    std::map<std::string, tSidMetadataElement> metadata;
    // Rows count from 0, so -1 matches none and decoding succeeds.
    int throwAtRow = -1;

private:
    std::int64_t m_width;
    std::int64_t m_height;
    int m_bands;
    int m_minLevel;
    int m_maxLevel;
};

// The image owns the backend; the raw pointer lets a test reach it after the move and is valid
// only while the image lives.
struct Image
{
    std::unique_ptr<CSidImage> image;
    PyramidBackend* backend = nullptr;
};

// An image of width × height pixels of 0.5 units placed from (0, 0).
Image MakeImage(std::int64_t width, std::int64_t height, int bands = 3, int minLevel = 0)
{
    auto backend = std::make_unique<PyramidBackend>(width, height, bands, minLevel, 8);
    // The pointer has to be taken before the move below, which leaves the local unique_ptr null.
    Image made{nullptr, backend.get()};
    made.image = std::make_unique<CSidImage>(std::move(backend));
    // The extent is pixels times 0.5, so 40000 pixels cover 20000 units and 400 cover 200.
    made.image->SetView(0.0, 0.0, static_cast<double>(height) * 0.5,
                        static_cast<double>(width) * 0.5, 0.5, 0.5);
    return made;
}

// Without a decoder, opening by path leaves a closed image whose calls still work and report
// failure: width -1, null pointers and false.
TEST(SidImage, ThisBuildHasNoDecoder)
{
    CSidImage image(QStringLiteral("/nonexistent/or/real.sid"));
    EXPECT_FALSE(CSidImage::HasDecoder());
    EXPECT_FALSE(image.IsOpen());
    EXPECT_EQ(image.GetWidth(), -1);
    EXPECT_EQ(image.GetLogicalPalette(), nullptr);
    double a = 0;
    double b = 0;
    double c = 0;
    double d = 0;
    EXPECT_FALSE(image.GetGeoreference(a, b, c, d));
    EXPECT_EQ(image.DecodeToDIB(0, 0, 100, 100, 50, 50), nullptr);
}

TEST(SidImage, LevelFollowsTheDetailAskedForAndTheLargestSide)
{
    struct Case
    {
        const char* name;
        int minLevel;
        double minX;
        double maxX;
        int pixels;
        int level;  // of the decoding; 99: nothing decoded
        int width;
    };
    // The level is the power of two in source pixels per pixel asked for. In the magnified case
    // 100 units are 200 source pixels for 400 asked, a ratio of 1/2 and so level -1. With a
    // minimum level of 0 the same request stays at level 0 and yields just the 200 pixels there
    // are.
    const Case cases[] = {
        // 1000 units for 500 pixels at 0.5 units a pixel: reduction 4.
        {"level 2", 0, 1000.0, 2000.0, 500, 2, 500},
        // The whole 20000 units for 2500 pixels: level 4 gives 2500 > 2000.
        {"coarser until it fits", 0, 0.0, 20000.0, 2500, 5, 1250},
        {"magnified where the file allows", -2, 1000.0, 1100.0, 400, -1, 400},
        {"not magnified where it does not", 0, 1000.0, 1100.0, 400, 0, 200},
        // 1 unit is 2 pixels at the finest level: under 4, nothing.
        {"too small", 0, 1000.0, 1001.0, 100, 99, 0},
        {"no pixels", 0, 1000.0, 2000.0, 0, 99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image made = MakeImage(40000, 40000, 3, c.minLevel);
        // The same range serves for both axes, so the windows are square and one expected width
        // also checks the height.
        const plat::BitmapHandle bitmap =
            made.image->DecodeToDIB(c.minX, c.minX, c.maxX, c.maxX, c.pixels, c.pixels);
        if (c.level == 99) {
            EXPECT_EQ(bitmap, nullptr);
            continue;
        }
        ASSERT_NE(bitmap, nullptr);
        // One request must lead to exactly one decoding; the assertion also guards the indexing
        // below.
        ASSERT_EQ(made.backend->windows.size(), 1u);
        EXPECT_EQ(made.backend->windows[0].level, c.level);
        EXPECT_EQ(bitmap->Width(), c.width);
        EXPECT_EQ(bitmap->Height(), c.width);
        EXPECT_EQ(bitmap->image.format(), QImage::Format_BGR888);
        // Top-down rows: the first pixel is the window's upper-left one.
        const uchar* first = bitmap->image.constScanLine(0);
        // Compared with the window the image asked for, reduced to a byte just as the fake does
        // it. In the next check level -1 becomes 255 on both sides.
        EXPECT_EQ(first[0], static_cast<uchar>(made.backend->windows[0].x));
        EXPECT_EQ(first[2], static_cast<uchar>(c.level));
    }
}

TEST(SidImage, GreyImagesHaveAPaletteAndOneBand)
{
    Image grey = MakeImage(400, 400, 1);
    const auto palette = grey.image->GetLogicalPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->version, 0x300);
    ASSERT_EQ(palette->entries.size(), 256u);
    // Entry 200 stands as a sample of a ramp in which the index is the grey value.
    EXPECT_EQ(palette->entries[200].red, 200);
    EXPECT_EQ(palette->entries[200].blue, 200);
    // 100 units at 0.5 are 200 source pixels for 200 asked, so no reduction is needed.
    const plat::BitmapHandle bitmap = grey.image->DecodeToDIB(0, 0, 100, 100, 200, 200);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(grey.backend->windows[0].bands, 1);

    EXPECT_EQ(MakeImage(400, 400, 3).image->GetLogicalPalette(), nullptr);
}

TEST(SidImage, AFailedDecodingGivesNoBitmap)
{
    Image made = MakeImage(400, 400);
    // Ten rows are written before the exception, which must end as a null bitmap and not reach the
    // caller.
    made.backend->throwAtRow = 10;
    EXPECT_EQ(made.image->DecodeToDIB(0, 0, 100, 100, 200, 200), nullptr);
    // The same image is used again, to show that a failed decoding does not spoil later ones.
    made.backend->throwAtRow = -1;
    EXPECT_NE(made.image->DecodeToDIB(0, 0, 100, 100, 200, 200), nullptr);
}

TEST(SidImage, GeoreferenceNeedsThreeDoubles)
{
    using E = tSidMetadataElement;
    struct Case
    {
        const char* name;
        E origin;
        E resX;
        bool haveResY;
        bool ok;
    };
    // The second case has a usable number of the wrong type: an integer 1 is refused, not
    // converted. The others lack a value, either inside the origin or as a whole key.
    const Case cases[] = {
        {"all doubles", {E::kDouble, {365000, 5620000}}, {E::kDouble, {0.5}}, true, true},
        {"resolution as 32-bit integer",
         {E::kDouble, {365000, 5620000}},
         {E::kUint32, {1}},
         true,
         false},
        {"origin of one value", {E::kDouble, {365000}}, {E::kDouble, {0.5}}, true, false},
        {"no y resolution", {E::kDouble, {365000, 5620000}}, {E::kDouble, {0.5}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image made = MakeImage(400, 400);
        made.backend->metadata["IMAGE::XY_ORIGIN"] = c.origin;
        made.backend->metadata["IMAGE::X_RESOLUTION"] = c.resX;
        if (c.haveResY) {
            // The negative sign must come through unchanged, as the check on ry below expects.
            made.backend->metadata["IMAGE::Y_RESOLUTION"] = {E::kDouble, {-0.5}};
        }
        double x = 0;
        double y = 0;
        double rx = 0;
        double ry = 0;
        EXPECT_EQ(made.image->GetGeoreference(x, y, rx, ry), c.ok);
        if (c.ok) {
            EXPECT_EQ(x, 365000);
            EXPECT_EQ(y, 5620000);
            EXPECT_EQ(rx, 0.5);
            EXPECT_EQ(ry, -0.5);
        }
    }
    // No key is set here, so the backend reports its metadata as empty.
    double v[4] = {};
    EXPECT_FALSE(MakeImage(4, 4).image->GetGeoreference(v[0], v[1], v[2], v[3]));  // empty
}

}  // namespace
