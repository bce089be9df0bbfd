/*
 * Drives the progressive display with a decoder that makes its picture in memory, so that the
 * tests decide when each chunk arrives. Draw leads to ReadRegion, which fills a block, calls the
 * hook and hands the chunk to the display; the display calls OnDirtyRect from inside that delivery
 * for the tiles it completes. ScriptedDisplay keeps a plain pointer to the decoder it owns through
 * its base class, and the tests use it to set hooks and read the count of delivered chunks. Open
 * comes before Draw, since it sets the size and corners.
 */
#include "graphics/displaylist/DisplayListBase.h"
#include "readers/image/ImageStatus.h"
#include "readers/image/ProgressiveRasterDisplay.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr double kLeft = 100.0;
constexpr double kBottom = 200.0;
// Its red of 0x10 is neither black nor the gradient's 0x80, so a pixel that was never painted can
// be told apart.
constexpr QRgb kUntouched = 0xFF102030;

// Delivers a width × height gradient (blue x, green y from the top, red
// 0x80) in chunks of `rows` rows, top first or bottom first, calling a hook
// before each chunk.
class ScriptedDecoder : public tImageDecoder
{
public:
    ScriptedDecoder(tRasterImageFile& sink, int width, int height, int rows, bool downward)
        : tImageDecoder(QString(), tImageSource(), sink, 0, 1u << 30, true, false)
        , m_width(width)
        , m_height(height)
        , m_rows(rows)
        , m_downward(downward)
    {}

    // One world unit a pixel and no world file: the corners come straight from the size.
    std::int32_t Open() override
    {
        m_header.width = m_width;
        m_header.height = m_height;
        m_header.bitCount = 24;
        m_first = {kLeft, kBottom, 0.0};
        m_second = {kLeft + m_width, kBottom + m_height, 0.0};
        return kImageStatusOk;
    }

    // The requested region is ignored; the whole image is delivered at each call.
    std::int32_t ReadRegion(double, double, double, double) override
    {
        ResetSink();
        const std::int64_t stride = GetRowStride(m_width, 24);
        std::vector<unsigned char> block(static_cast<std::size_t>(stride * m_rows));
        std::int64_t announced = -1;
        // Rounded up: 120 rows in chunks of 7 make 18, the last with a single row.
        const int chunks = (m_height + m_rows - 1) / m_rows;
        for (int i = 0; i < chunks; ++i) {
            // Rows [top, bottom) counted from the image's top.
            const int top = m_downward ? i * m_rows : std::max(0, m_height - (i + 1) * m_rows);
            // Bottom first, chunk 0 of those 120 rows is [113, 120) and chunk 17 is [0, 1); the
            // clamp in top keeps it from going below 0.
            const int bottom =
                m_downward ? std::min(m_height, (i + 1) * m_rows) : m_height - i * m_rows;
            const int count = bottom - top;
            // A chunk format holds until the next one, so it is announced again only when the row
            // count changes: once for 7 rows and once for the last row.
            if (count != announced) {
                AnnounceChunk(m_width, count, stride * count);
                announced = count;
            }
            for (int r = 0; r < count; ++r) {  // lowest row first
                const int y = bottom - 1 - r;
                for (int x = 0; x < m_width; ++x) {
                    unsigned char* pixel = block.data() + r * stride + x * std::ptrdiff_t{3};
                    pixel[0] = static_cast<unsigned char>(x);
                    pixel[1] = static_cast<unsigned char>(y);
                    pixel[2] = 0x80;
                }
            }
            // Checked before the delivery, so endAfter = 6 lets chunks 0 .. 5 through.
            if (i == endAfter) {
                return endStatus;  // the file ends here
            }
            if (beforeChunk) {
                beforeChunk(i);
            }
            std::int32_t status = kImageStatusOk;
            // Raised before the call because OnDirtyRect reads it from within.
            ++delivered;  // counts the chunk being delivered
            // World y grows upwards while rows count downwards: with 48 rows, rows 0 .. 3 lie
            // between 200 + 44 and 200 + 48.
            DeliverChunk({kLeft, kBottom + m_height - bottom, 0.0},
                         {kLeft + m_width, kBottom + m_height - top, 0.0}, stride * count,
                         block.data(), status);
            // A cancel comes back through the status; leaving here is what stops the decoding.
            if (status != kImageStatusOk) {
                return status;
            }
        }
        return kImageStatusOk;
    }

    std::function<void(int)> beforeChunk;
    int delivered = 0;
    int endAfter = -1;
    std::int32_t endStatus = kImageStatusOk;

private:
    int m_width;
    int m_height;
    int m_rows;
    bool m_downward;
};

// The display over the scripted decoder; records each tile that reaches the
// target with the chunks delivered by then, and whether the target showed
// the right pixels under it at that moment.
class ScriptedDisplay : public tProgressiveRasterDisplay
{
public:
    ScriptedDisplay(int width, int height, int rows, bool downward)
        : tProgressiveRasterDisplay(QString(), 4096, false, 1.0, 0.0, 0.0, true)
    {
        // The pointer is taken before the move; the base class owns the decoder from then on.
        auto decoder = std::make_unique<ScriptedDecoder>(*this, width, height, rows, downward);
        m_decoder = decoder.get();
        SetDecoder(std::move(decoder), kFormatBMP);
    }
    bool CreateDecoder(const QString&, std::uint64_t, std::uint64_t, bool, bool) override
    {
        return true;
    }

    // Compares pixels by position, which holds only while the view shows the image at one pixel a
    // unit with its upper-left pixel at (0, 0). The rectangle is cut to the bitmap first, since a
    // tile may reach past its edge. One step of difference in blue or green is tolerated.
    void OnDirtyRect(const plat::RECT& rect) override
    {
        Drawn drawn{rect, m_decoder->delivered, true};
        if (target != nullptr) {
            const QImage& image = target->GetBitmap()->image;
            const QRect inside =
                QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top)
                    .intersected(image.rect());
            for (int y = inside.top(); y <= inside.bottom(); ++y) {
                for (int x = inside.left(); x <= inside.right(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    if (std::abs(qBlue(p) - x) > 1 || std::abs(qGreen(p) - y) > 1) {
                        drawn.right = false;
                    }
                }
            }
        }
        tiles.push_back(drawn);
    }

    struct Drawn
    {
        plat::RECT rect;
        int chunks;
        bool right;
    };
    std::vector<Drawn> tiles;
    plat::DeviceContext* target = nullptr;
    ScriptedDecoder* m_decoder = nullptr;
};

struct Target
{
    Target(int width, int height)
    {
        dc.SelectBitmap(plat::CreateCompatibleBitmap(width, height));
        dc.GetBitmap()->image.fill(kUntouched);
    }
    plat::DeviceContext dc;
};

TEST(ProgressiveRasterScripted, EachTileIsDrawnWhenItsLastPixelArrived)
{
    constexpr int kW = 160;
    constexpr int kH = 120;
    constexpr int kRows = 7;
    for (const bool downward : {true, false}) {
        SCOPED_TRACE(downward ? "top first" : "bottom first");
        ScriptedDisplay display(kW, kH, kRows, downward);
        ASSERT_EQ(display.Open(), kImageStatusOk);
        Target target(kW, kH);
        display.target = &target.dc;
        const tRotatedRect view(kLeft, kBottom, kW, kH, 0.0, false);
        ASSERT_EQ(display.Draw(view, target.dc, {0, 0, kW, kH}, 0xFFFFFF, false, nullptr),
                  kImageStatusOk);
        const int chunks = (kH + kRows - 1) / kRows;
        ASSERT_EQ(display.m_decoder->delivered, chunks);
        // A tile drawn twice, or left out, would change the count.
        ASSERT_EQ(static_cast<int>(display.tiles.size()),
                  display.GetTileRows() * display.GetTileColumns());
        for (const ScriptedDisplay::Drawn& tile : display.tiles) {
            SCOPED_TRACE(testing::Message() << tile.rect.top << ".." << tile.rect.bottom);
            EXPECT_TRUE(tile.right);
            // The chunk holding the tile's last row in the order of
            // delivery, and one pixel further.
            const int last =
                downward ? std::min(tile.rect.bottom, kH) - 1 : std::max(tile.rect.top, 0);
            // Chunks count from 1 as delivered does. Top first, row 13 is in chunk 1 + 13 / 7 = 2;
            // bottom first, row 112 is in chunk 1 + 7 / 7 = 2. Rows outside the image are taken as
            // its edge rows.
            const auto chunkOf = [&](int row) {
                row = std::clamp(row, 0, kH - 1);
                return 1 + (downward ? row / kRows : (kH - 1 - row) / kRows);
            };
            EXPECT_GE(tile.chunks, chunkOf(last));
            EXPECT_LE(tile.chunks, chunkOf(downward ? last + 1 : last - 1));
        }
    }
}

TEST(ProgressiveRasterScripted, CancelStopsTheDecodingAndTheNextDrawDecodesAgain)
{
    ScriptedDisplay display(64, 48, 4, true);
    ASSERT_EQ(display.Open(), kImageStatusOk);
    std::atomic<bool> cancelled{true};  // left raised by an earlier draw
    display.SetCancelFlag(&cancelled);
    Target target(64, 48);
    const tRotatedRect view(kLeft, kBottom, 64, 48, 0.0, false);
    display.m_decoder->beforeChunk = [&](int i) {
        if (i == 5) {
            cancelled = true;
        }
    };
    // Draw lowers a flag left raised before it starts, or no chunk would get through.
    EXPECT_EQ(display.Draw(view, target.dc, {0, 0, 64, 48}, 0xFFFFFF, false, nullptr),
              kImageStatusCancelled);
    EXPECT_EQ(display.m_decoder->delivered, 6);  // the sixth chunk saw the flag
    EXPECT_FALSE(cancelled.load());
    // An empty decoded region makes the next draw decode from the start.
    EXPECT_TRUE(display.GetDecodedRegion().x2 == display.GetDecodedRegion().x1);

    display.m_decoder->beforeChunk = nullptr;
    display.m_decoder->delivered = 0;
    display.tiles.clear();
    EXPECT_EQ(display.Draw(view, target.dc, {0, 0, 64, 48}, 0xFFFFFF, false, nullptr),
              kImageStatusOk);
    // The cancelled decode counts too. 48 rows in chunks of 4 are 12 deliveries.
    EXPECT_EQ(display.GetDecodeCount(), 2);
    EXPECT_EQ(display.m_decoder->delivered, 12);

    // The display list's abort stops it too.
    struct List : tDisplayListBase
    {
        using tDisplayListBase::RaiseAbort;
    } list;
    display.SetAbortSource(&list);
    display.m_decoder->delivered = 0;
    display.m_decoder->beforeChunk = [&](int i) {
        if (i == 2) {
            list.RaiseAbort();
        }
    };
    // Without this the finished picture would be drawn again without any decoding, and the hook
    // would never run.
    display.OnCancel();  // forgets the decoded region
    EXPECT_EQ(display.Draw(view, target.dc, {0, 0, 64, 48}, 0xFFFFFF, false, nullptr),
              kImageStatusCancelled);
    EXPECT_EQ(display.m_decoder->delivered, 3);
}

// Two displays, each with its own flag, decoding at once: cancelling one
// leaves the other whole.
TEST(ProgressiveRasterThreads, FlagsOfTwoListsAreIndependent)
{
    ScriptedDisplay first(96, 96, 2, true);
    ScriptedDisplay second(96, 96, 2, false);
    ASSERT_EQ(first.Open(), kImageStatusOk);
    ASSERT_EQ(second.Open(), kImageStatusOk);
    std::atomic<bool> firstFlag{false};
    std::atomic<bool> secondFlag{false};
    first.SetCancelFlag(&firstFlag);
    second.SetCancelFlag(&secondFlag);
    first.m_decoder->beforeChunk = [&](int i) {
        if (i == 10) {
            firstFlag = true;
        }
    };
    // Each is written by one thread and read only after both joins, so they need no atomic.
    std::int32_t firstStatus = 0;
    std::int32_t secondStatus = 0;
    const tRotatedRect view(kLeft, kBottom, 96, 96, 0.0, false);
    std::thread a([&] {
        Target target(96, 96);
        firstStatus = first.Draw(view, target.dc, {0, 0, 96, 96}, 0xFFFFFF, false, nullptr);
    });
    std::thread b([&] {
        Target target(96, 96);
        secondStatus = second.Draw(view, target.dc, {0, 0, 96, 96}, 0xFFFFFF, false, nullptr);
    });
    a.join();
    b.join();
    EXPECT_EQ(firstStatus, kImageStatusCancelled);
    EXPECT_EQ(secondStatus, kImageStatusOk);
    EXPECT_EQ(second.m_decoder->delivered, 48);
}

// A file that ends early: what no chunk reached is black, never what the
// memory held; a failure is not shown again but decoded anew.
TEST(ProgressiveRasterScripted, RowsThatNeverArriveAreBlack)
{
    for (const std::int32_t ending : {kImageStatusOk, kImageStatusReadFailed}) {
        SCOPED_TRACE(ending);
        ScriptedDisplay display(64, 48, 4, true);
        ASSERT_EQ(display.Open(), kImageStatusOk);
        display.m_decoder->endAfter = 6;  // rows 0 .. 23 from the top
        display.m_decoder->endStatus = ending;
        Target target(64, 48);
        const tRotatedRect view(kLeft, kBottom, 64, 48, 0.0, false);
        EXPECT_EQ(display.Draw(view, target.dc, {0, 0, 64, 48}, 0xFFFFFF, false, nullptr), ending);
        const QImage& image = target.dc.GetBitmap()->image;
        // After a failure part of the target may be left unpainted, so the exact rows are checked
        // only for the quiet end; the loop below accepts gradient, black or unpainted pixels in
        // both.
        if (ending == kImageStatusOk) {
            EXPECT_EQ(qGreen(image.pixel(10, 23)), 23);
            EXPECT_EQ(image.pixel(10, 24), 0xFF000000u);
            EXPECT_EQ(image.pixel(63, 47), 0xFF000000u);
        }
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                const QRgb p = image.pixel(x, y);
                ASSERT_TRUE(p == kUntouched || p == 0xFF000000u
                            || (qBlue(p) == x && qGreen(p) == y && qRed(p) == 0x80))
                    << x << "," << y;
            }
        }
        display.m_decoder->endAfter = -1;
        EXPECT_EQ(display.Draw(view, target.dc, {0, 0, 64, 48}, 0xFFFFFF, false, nullptr),
                  kImageStatusOk);
        // A quiet end keeps its picture, black rows included, and the second draw is served from
        // it; a failed one is decoded again.
        EXPECT_EQ(display.GetDecodeCount(), ending == kImageStatusOk ? 1 : 2);
    }
}

}  // namespace
