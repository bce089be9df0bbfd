/*
 * Holds one region of the map as a display image, fills it from decoded chunks and, when
 * progressive, redraws tiles as they arrive. RenderRegion clips the region, has MakeDisplay build
 * the image and its resolution, then calls ReadRegion. Chunks enter through OnChunk, which
 * stretches them by nearest pixel, or through OnChunkInPlace, once written at the address
 * GetChunkTarget gave. ChunkArrived then shrinks the pending areas and draws dirty tiles. World
 * positions are turned into pixels by m_region and the resolutions, so both must stand before a
 * chunk comes; a cancel empties the region but keeps the image.
 */
#include "readers/image/ProgressiveRasterDisplay.h"

#include "graphics/displaylist/DisplayListBase.h"
#include "readers/image/ImageStatus.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// Areas narrower than this (map units) hold nothing more to wait for.
constexpr double kNothingPending = 1e-6;
// No display image of reduced detail is larger than this: the detail a
// view's pixels need never comes near it.
constexpr std::int64_t kMaxReducedBytes = std::int64_t{512} * 1024 * 1024;

// Looks at the corners alone and not at the empty flag, which callers test themselves where it
// matters.
bool Finite(const tExtents& e)
{
    return std::isfinite(e.x1) && std::isfinite(e.y1) && std::isfinite(e.x2) && std::isfinite(e.y2);
}

// Positive-area overlap: touching edges do not count.
bool Overlap(const tExtents& a, const tExtents& b)
{
    // An extent tested against itself tells whether it has any area, which is how KeepHeldPixels
    // uses this.
    return !a.empty && !b.empty && std::min(a.x2, b.x2) > std::max(a.x1, b.x1)
           && std::min(a.y2, b.y2) > std::max(a.y1, b.y1);
}

// A double made an int in [low, high]; NaN gives low.
int ClampToInt(double value, int low, int high)
{
    // Written as a negated comparison because comparisons with NaN are false: value < low would
    // let NaN through to the cast, which is undefined for a value an int cannot hold.
    if (!(value >= low)) {
        return low;
    }
    if (value >= high) {
        return high;
    }
    return static_cast<int>(value);
}

// 4-bit pixels get a byte each here, so CopyNibbles has to widen them. 24-bit rows keep their
// blue-green-red order and need no swapping. A depth without a format makes MakeDisplay answer
// kImageStatusLayout.
std::optional<QImage::Format> DisplayFormat(int bitCount)
{
    switch (bitCount) {
    case 1:
        return QImage::Format_Mono;
    case 4:
    case 8:
        return QImage::Format_Indexed8;
    case 16:
        return QImage::Format_RGB555;
    case 24:
        return QImage::Format_BGR888;
    case 32:
        return QImage::Format_RGB32;
    default:
        return std::nullopt;
    }
}

// Copies display columns [first, last] of one row from the chunk row by the
// column map, `bytes` per pixel.
template <int bytes>
void CopyRow(unsigned char* out, const unsigned char* in, const int* columns, int first, int last)
{
    // The map is indexed by display column, not by distance from first. With 3 bytes per pixel and
    // columns[5] = 2, bytes 6 to 8 of the chunk row go to bytes 15 to 17 of the display row.
    for (int i = first; i <= last; ++i) {
        const unsigned char* from = in + static_cast<std::ptrdiff_t>(columns[i]) * bytes;
        unsigned char* to = out + static_cast<std::ptrdiff_t>(i) * bytes;
        for (int b = 0; b < bytes; ++b) {
            to[b] = from[b];
        }
    }
}

// Two pixels share a chunk byte, the left one in the high half. Columns 4 and 5 both read byte 2:
// a value of 0xA7 gives 10 for column 4 and 7 for column 5, each stored as a whole byte.
void CopyNibbles(unsigned char* out,
                 const unsigned char* in,
                 const int* columns,
                 int first,
                 int last)
{
    for (int i = first; i <= last; ++i) {
        const int c = columns[i];
        const unsigned char pair = in[c >> 1];
        out[i] = static_cast<unsigned char>((c & 1) != 0 ? pair & 0x0F : pair >> 4);
    }
}

void CopyBits(unsigned char* out, const unsigned char* in, const int* columns, int first, int last)
{
    for (int i = first; i <= last; ++i) {
        const int c = columns[i];
        // The leftmost pixel is the highest bit. Chunk column 10 is in byte 1 and is shifted down
        // by 5; display column 3 is written through mask 0x10. The other bits of the output byte
        // are kept, since they may belong to a neighbouring chunk.
        const bool set = ((in[c >> 3] >> (7 - (c & 7))) & 1) != 0;
        const auto mask = static_cast<unsigned char>(0x80u >> (i & 7));
        unsigned char& to = out[i >> 3];
        to = static_cast<unsigned char>(set ? (to | mask) : (to & ~mask));
    }
}

// A black image whose memory is cleared by the allocator: a large block comes
// as fresh zero pages, which only the pixels the decoding writes ever touch,
// so that the image costs no clearing pass and an image whose file ends
// early never becomes resident beyond what was decoded.
QImage ZeroedImage(int width, int height, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows are rounded up to whole groups of 32 bits: 5 pixels of 24 bits are 120 bits, which take
    // 16 bytes. The arithmetic is done in qsizetype so that wide rows do not overflow an int.
    const qsizetype rowBytes = ((static_cast<qsizetype>(width) * depth + 31) / 32) * 4;
    void* memory =
        std::calloc(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height), 1);
    if (memory == nullptr) {
        return {};
    }
    // The image takes the block over and gives it to std::free when the last QImage sharing it
    // goes. As the memory is passed as writable, scanLine hands out this block itself while no
    // other QImage shares it.
    QImage image(static_cast<uchar*>(memory), width, height, rowBytes, format, &std::free, memory);
    if (image.isNull()) {
        std::free(memory);
    }
    return image;
}

}  // namespace

tProgressiveRasterDisplay::tProgressiveRasterDisplay(const QString& path,
                                                     std::size_t bufferSize,
                                                     bool memoryMapping,
                                                     double scale,
                                                     double yOffset,
                                                     double xOffset,
                                                     bool mirror)
    : tRasterLayer(path, bufferSize, memoryMapping, scale, yOffset, xOffset, mirror)
{}

tProgressiveRasterDisplay::~tProgressiveRasterDisplay() = default;

std::int32_t tProgressiveRasterDisplay::Open()
{
    const std::int32_t status = tRasterLayer::Open();
    CacheWorldCorners();
    return status;
}

// RenderRegion clips requests to these corners and uses them as the ends of its mapping to image
// units. They are copies, so a change of the world placement after Open needs this call again.
void tProgressiveRasterDisplay::CacheWorldCorners()
{
    tImagePoint first;
    tImagePoint second;
    GetWorldMin(first);
    GetWorldMax(second);
    m_worldMin = QPointF(first.x, first.y);
    m_worldMax = QPointF(second.x, second.y);
}

// The flag is not owned and has to outlive its use here; null means there is none. Cancelled
// lowers it on reading, so one raise stops one decoding at most.
void tProgressiveRasterDisplay::SetCancelFlag(std::atomic<bool>* cancelled)
{
    m_cancelled = cancelled;
}

void tProgressiveRasterDisplay::SetAbortSource(const tDisplayListBase* list)
{
    m_abortSource = list;
}

// The flag is lowered whether or not it counts. RenderRegion clears m_busy, so a flag raised
// earlier is dropped at the first ask; once a poll or a chunk has set m_busy, the next raise stops
// the decoding. The list's abort request counts from the first ask on and is not lowered here.
bool tProgressiveRasterDisplay::Cancelled()
{
    const bool raised = m_cancelled != nullptr && m_cancelled->exchange(false);
    if (raised && m_busy) {
        return true;
    }
    return m_abortSource != nullptr && m_abortSource->IsAbortRequested();
}

bool tProgressiveRasterDisplay::PollCancel()
{
    if (!m_display) {
        return false;
    }
    // The first ask lowers a flag left raised before this decoding began;
    // from then on a raised flag stops it.
    const bool cancelled = Cancelled();
    m_busy = true;
    if (cancelled) {
        OnCancel();
    }
    return cancelled;
}

void tProgressiveRasterDisplay::ReleaseDisplay()
{
    // The device context gets a one-pixel bitmap before the image is dropped, so that it is not
    // left drawing from a released one.
    m_displayDC.SelectBitmap(plat::CreateMonochromeBitmap(1, 1));
    m_display.reset();
    m_resolutionX = 0.0;
    m_resolutionY = 0.0;
    OnCancel();
}

// Makes the whole region awaited again: m_pending[0] is the rows not yet begun, m_pending[1] what
// is left of the row being filled. m_region must already have its new value, as it is copied here.
void tProgressiveRasterDisplay::OnReset()
{
    m_pending[0] = m_region;
    m_pending[1] = tExtents(1);
    for (tTile& tile : m_tiles) {
        tile.dirty = true;
    }
}

// The region is emptied before OnReset, which copies it into the pending area; the other order
// would leave the old region awaited. The display image itself stays until ReleaseDisplay or the
// next RenderRegion.
void tProgressiveRasterDisplay::OnCancel()
{
    m_region = tExtents();
    m_held = tExtents();
    OnReset();
}

// The result counts upwards from the region's lower edge, while rows of the display image count
// down from its top. With x1 = 100 and 2 pixels per unit, x = 110 gives 20.
QPointF tProgressiveRasterDisplay::WorldToBitmap(double x, double y) const
{
    return {(x - m_region.x1) * m_resolutionX, (y - m_region.y1) * m_resolutionY};
}

void tProgressiveRasterDisplay::OnDirtyRect(const plat::RECT& /*rect*/) {}

// Needs a finite region of positive size, since it divides by both sides. Members are changed only
// after the last check has passed, so RenderRegion can call it again for reduced detail when full
// resolution fails.
std::int32_t tProgressiveRasterDisplay::MakeDisplay(const plat::RECT& pixels, bool fullResolution)
{
    const plat::BitmapInfoHeader& header = GetImageHeader();
    const std::optional<QImage::Format> format = DisplayFormat(header.bitCount);
    if (!format) {
        return kImageStatusLayout;
    }
    const double regionWidth = m_region.x2 - m_region.x1;
    const double regionHeight = m_region.y2 - m_region.y1;
    double width = 0.0;
    double height = 0.0;
    if (fullResolution) {
        width = std::ceil(regionWidth * GetPixelsPerUnitX());
        height = std::ceil(regionHeight * GetPixelsPerUnitY());
    } else if (m_progressive) {
        // The detail the view's pixels need, over the whole region: a
        // turned view's region is larger than the view, and a display image
        // of the pixel rectangle's size would be too coarse for it and be
        // decoded again at every redraw.
        const double needX = (pixels.right - pixels.left) / m_view.GetWidth();
        const double needY = (pixels.bottom - pixels.top) / m_view.GetHeight();
        // A view 200 units wide on 800 pixels needs 4 pixels per unit, so a region 300 units wide
        // gets 1200 columns.
        width = std::ceil(regionWidth * needX);
        height = std::ceil(regionHeight * needY);
    } else {
        // The region's longer side takes the matching side of the pixel rectangle and the other
        // follows from the aspect: 400 by 200 units on a rectangle 800 pixels wide become 800 by
        // 400 pixels.
        const double aspect = regionWidth / regionHeight;
        if (aspect > 1.0) {
            width = std::abs(static_cast<double>(pixels.right) - pixels.left);
            height = std::trunc(width / aspect);
        } else {
            height = std::abs(static_cast<double>(pixels.bottom) - pixels.top);
            width = std::trunc(height * aspect);
        }
    }
    // The negated test also refuses NaN, which must not reach the casts below. A very thin region
    // ends here too: at 800 pixels and an aspect of 1000 the height is truncated to 0.
    if (!(width >= 1.0 && height >= 1.0 && width <= plat::kMaxBitmapSide
          && height <= plat::kMaxBitmapSide)) {
        return kImageStatusNoMemory;
    }
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    // A 4-bit image is counted at 8 bits because its display pixels take a byte each.
    const int bits = header.bitCount == 4 ? 8 : header.bitCount;
    if (!fullResolution && plat::DibRowBytes(w, bits) * h > kMaxReducedBytes) {
        return kImageStatusNoMemory;
    }
    QImage image = ZeroedImage(w, h, *format);
    if (image.isNull()) {
        return kImageStatusNoMemory;
    }
    if (header.bitCount <= 8) {
        const int entries = header.bitCount == 1 ? 2 : header.bitCount == 4 ? 16 : 256;
        QList<QRgb> colours(entries);
        for (int i = 0; i < entries; ++i) {
            const tRgbQuad q = GetImageColours()[static_cast<std::size_t>(i)];
            colours[i] = qRgb(q.red, q.green, q.blue);
        }
        image.setColorTable(colours);
    }
    auto bitmap = std::make_shared<plat::GdiBitmap>();
    bitmap->image = std::move(image);
    bitmap->bitsPerPixel = header.bitCount;
    bitmap->section = true;
    m_display = std::move(bitmap);
    m_displayDC.SelectBitmap(m_display);
    m_displayDC.SetStretchBltMode(plat::kColorOnColor);
    // The resolution comes from the rounded size, not from the detail asked for, so that the
    // pixels span the region exactly. A region 10.5 units wide at 1 pixel per unit gets 11
    // columns, hence about 1.048 pixels per unit.
    m_resolutionX = w / regionWidth;
    m_resolutionY = h / regionHeight;
    m_heldPixels = m_display->image.rect();
    m_held = m_region;
    m_arrivedPixels = QRect();
    m_columns.resize(static_cast<std::size_t>(w));
    // Emptying the key makes the first chunk build its column map afresh instead of relying on
    // entries left from the former image.
    m_columnKey = {};
    return kImageStatusOk;
}

std::int32_t tProgressiveRasterDisplay::RenderRegion(const tImagePoint& minPoint,
                                                     const tImagePoint& maxPoint,
                                                     const plat::RECT& pixels)
{
    m_region.Set(std::max(minPoint.x, m_worldMin.x()), std::max(minPoint.y, m_worldMin.y()),
                 std::min(maxPoint.x, m_worldMax.x()), std::min(maxPoint.y, m_worldMax.y()));
    m_busy = false;  // a decoding begins: a cancel flag raised before it is stale
    // The old image goes first: the new one may need its memory.
    m_displayDC.SelectBitmap(plat::CreateMonochromeBitmap(1, 1));
    m_display.reset();
    m_resolutionX = 0.0;
    m_resolutionY = 0.0;
    // Checked before anything divides by the sides. A request beside the image ends here: x from
    // 120 to 150 on an image that stops at 100 is clipped to 120 to 100, which has no width.
    if (!Finite(m_region) || !(m_region.x2 > m_region.x1) || !(m_region.y2 > m_region.y1)) {
        m_region = tExtents();
        return kImageStatusNoMemory;
    }
    const plat::BitmapInfoHeader& header = GetImageHeader();
    // A bitmap height may be negative for rows stored top down. It is widened before std::abs
    // because the lowest int has no positive counterpart.
    const std::int64_t imageBytes =
        GetRowStride(header.width, header.bitCount) * std::abs(std::int64_t{header.height});
    // The whole image is measured, not the region: 10000 by 5000 pixels of 24 bits are 150,000,000
    // bytes, so under a limit of 100,000,000 even a small part is shown at reduced detail.
    const bool full = GetPixelsPerUnitX() > 0.0 && GetPixelsPerUnitY() > 0.0
                      && GetMemoryLimit() > static_cast<std::uint64_t>(imageBytes);
    std::int32_t status = MakeDisplay(pixels, full);
    if (status != kImageStatusOk && full) {
        status = MakeDisplay(pixels, false);
    }
    if (status != kImageStatusOk) {
        m_region = tExtents();
        return status;
    }
    // The region in the image's own units, between the corners both ways.
    const tImagePoint rawFirst = GetRawFirstCorner();
    const tImagePoint rawSecond = GetRawSecondCorner();
    const auto toRaw = [](double v, double from, double to, double rawFrom, double rawTo) {
        // Linear between the corners, and the raw axis may run against the world axis: with world
        // 0 to 100 and raw 50 to 0, v = 20 gives 40. Equal world corners would divide by zero, so
        // they give the first raw corner.
        return to == from ? rawFrom : rawFrom + (v - from) / (to - from) * (rawTo - rawFrom);
    };
    const double ax = toRaw(m_region.x1, m_worldMin.x(), m_worldMax.x(), rawFirst.x, rawSecond.x);
    const double bx = toRaw(m_region.x2, m_worldMin.x(), m_worldMax.x(), rawFirst.x, rawSecond.x);
    const double ay = toRaw(m_region.y1, m_worldMin.y(), m_worldMax.y(), rawFirst.y, rawSecond.y);
    const double by = toRaw(m_region.y2, m_worldMin.y(), m_worldMax.y(), rawFirst.y, rawSecond.y);
    // Ordered again because a reversed axis swaps the two ends. The chunks of this call are placed
    // by the m_region and resolutions set above.
    status = ReadRegion(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
    KeepHeldPixels();
    return status;
}

// Called after ReadRegion whatever its status. When the data ended early, it narrows the held area
// to the rectangle around the pixels that arrived; with none, or with a region emptied by a
// cancel, nothing is held.
void tProgressiveRasterDisplay::KeepHeldPixels()
{
    const tImageDecoder* decoder = GetDecoder();
    if (!m_display || decoder == nullptr || !decoder->HasDataEnded()) {
        return;  // the display image holds what MakeDisplay made it for
    }
    // Below the rows the file holds, the display image is not the image:
    // it is left out as the area beside the image is, not shown black.
    m_heldPixels = m_arrivedPixels.intersected(m_display->image.rect());
    if (m_heldPixels.isEmpty() || !Overlap(m_region, m_region)) {
        m_heldPixels = QRect();
        m_held = tExtents(1);
        return;
    }
    // The inclusive right and bottom of a QRect need one more pixel to reach their outer edge.
    // With y2 = 100, 2 pixels per unit and rows 0 to 59 held, the area runs from y = 70 to 100.
    m_held.Set(m_region.x1 + m_heldPixels.left() / m_resolutionX,
               m_region.y2 - (m_heldPixels.bottom() + 1) / m_resolutionY,
               m_region.x1 + (m_heldPixels.right() + 1) / m_resolutionX,
               m_region.y2 - m_heldPixels.top() / m_resolutionY);
}

// The gate both chunk entries pass before touching the image. A cancel is written into status,
// which carries it back to the caller; a status that is already an error turns the chunk away
// unchanged.
bool tProgressiveRasterDisplay::TakeChunk(std::int32_t& status)
{
    if (!m_display) {
        return false;
    }
    if (Cancelled()) {
        status = kImageStatusCancelled;
        OnCancel();
        return false;
    }
    return status >= 0;
}

void tProgressiveRasterDisplay::OnChunk(const tImagePoint& first,
                                        const tImagePoint& second,
                                        std::int64_t bytes,
                                        const unsigned char* rows,
                                        std::int32_t& status)
{
    if (!TakeChunk(status) || bytes <= 0 || rows == nullptr) {
        return;
    }
    m_busy = true;
    const tImagePoint a = TransformPoint2D(first);
    const tImagePoint b = TransformPoint2D(second);
    // The pixels have to be in the image before ChunkArrived, which may draw tiles from it at
    // once.
    StretchChunk(a, b, bytes, rows);
    ChunkArrived(a, b, status);
}

// Offers the display image's own memory for a chunk whose pixels map one to one; otherwise the
// empty target says that the rows must come through OnChunk. The address holds while the display
// image is neither replaced nor copied on write.
tChunkTarget tProgressiveRasterDisplay::GetChunkTarget(const tImagePoint& first,
                                                       const tImagePoint& second)
{
    const int bits = GetImageHeader().bitCount;
    // Below 8 bits the layouts can differ: a 1-bit row may begin inside a byte, and 4-bit pixels
    // are widened to bytes.
    if (!m_display || bits < 8 || m_display->image.depth() != bits) {
        return {};
    }
    const plat::BitmapInfoHeader& chunk = GetChunkHeader();
    const std::int64_t chunkWidth = chunk.width;
    const std::int64_t chunkRows = chunk.height;
    const tImagePoint a = TransformPoint2D(first);
    const tImagePoint b = TransformPoint2D(second);
    const QRect pixels = ChunkPixels(a, b);
    // The display must have a pixel for each chunk pixel. A chunk clipped at the region's edge has
    // fewer, and writing its full rows here would run past them.
    if (pixels.isEmpty() || pixels.width() != chunkWidth || pixels.height() != chunkRows) {
        return {};
    }
    MapColumns(a, b, chunkWidth, pixels);
    if (!m_contiguous || m_columns[static_cast<std::size_t>(pixels.left())] != 0) {
        return {};
    }
    // Each display row one chunk row, the lowest at the bottom: what the
    // stretch would copy, row for row.
    for (int j = pixels.top(); j <= pixels.bottom(); ++j) {
        if (ChunkRowOf(j, a, b, chunkRows) != pixels.bottom() - j) {
            return {};
        }
    }
    QImage& image = m_display->image;
    // The first chunk row is the lowest display row, so the address is that of the bottom row and
    // the step to the next row is negative.
    return {image.scanLine(pixels.bottom())
                + static_cast<std::ptrdiff_t>(pixels.left()) * (bits / 8),
            -static_cast<std::ptrdiff_t>(image.bytesPerLine())};
}

void tProgressiveRasterDisplay::OnChunkInPlace(const tImagePoint& first,
                                               const tImagePoint& second,
                                               std::int32_t& status)
{
    if (!TakeChunk(status)) {
        return;
    }
    m_busy = true;
    const tImagePoint a = TransformPoint2D(first);
    const tImagePoint b = TransformPoint2D(second);
    // The rows are already in the image, so they are only recorded as arrived; OnChunk has
    // StretchChunk do this.
    m_arrivedPixels |= ChunkPixels(a, b);
    ChunkArrived(a, b, status);
}

void tProgressiveRasterDisplay::ChunkArrived(const tImagePoint& a,
                                             const tImagePoint& b,
                                             std::int32_t& status)
{
    if (!m_progressive) {
        return;
    }
    tExtents chunk;
    chunk.Set(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    if (!Finite(chunk)) {
        return;
    }
    // A chunk outside both pending areas, such as one delivered twice, changes nothing that a tile
    // waits for.
    if (!Overlap(chunk, m_pending[0]) && !Overlap(chunk, m_pending[1])) {
        return;
    }
    UpdatePending(chunk);
    const std::int32_t tiles = DrawDirtyTiles();
    if (tiles == kImageStatusCancelled) {
        OnCancel();
    }
    // A negative answer from the drawing becomes the chunk's status and so reaches the caller; any
    // other leaves the status as it was.
    if (tiles < 0) {
        status = tiles;
    }
}

QRect tProgressiveRasterDisplay::ChunkPixels(const tImagePoint& a, const tImagePoint& b) const
{
    const double spanX = b.x - a.x;
    const double spanY = b.y - a.y;
    // MapColumns and ChunkRowOf divide by these spans, so a chunk without width or height, or with
    // a corner that is not finite, gets no pixels. Negative spans are valid and mean a reversed
    // axis.
    if (!std::isfinite(spanX) || !std::isfinite(spanY) || spanX == 0.0 || spanY == 0.0) {
        return {};
    }
    return DisplayPixelsIn(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                           std::max(a.y, b.y));
}

void tProgressiveRasterDisplay::MapColumns(const tImagePoint& a,
                                           const tImagePoint& b,
                                           std::int64_t chunkWidth,
                                           const QRect& pixels)
{
    const double spanX = b.x - a.x;
    const double pixelX = 1.0 / m_resolutionX;
    const int firstColumn = pixels.left();
    const int lastColumn = pixels.right();
    // Bands of one image share their columns: the map is made again only
    // when a chunk lies elsewhere across.
    const tColumnKey key{a.x, spanX, chunkWidth, firstColumn, lastColumn, m_region.x1, pixelX};
    // The key holds every value the loop below depends on, and m_contiguous is kept with the map
    // it describes.
    if (key == m_columnKey) {
        return;
    }
    const auto maxColumn = static_cast<int>(std::min<std::int64_t>(chunkWidth - 1, INT32_MAX));
    int* columns = m_columns.data();
    for (int i = firstColumn; i <= lastColumn; ++i) {
        // Each pixel takes the chunk column under its centre, without averaging. At 1 pixel per
        // unit, 40 columns over x = 0 to 10 give columns 2, 6, 10 and so on; with the chunk
        // running from 10 to 0 the first pixel takes column 38. The clamp catches rounding that
        // reaches column 40.
        const double centre = m_region.x1 + (i + 0.5) * pixelX;
        columns[i] = ClampToInt(
            std::floor((centre - a.x) / spanX * static_cast<double>(chunkWidth)), 0, maxColumn);
    }
    // True when neighbouring pixels take neighbouring columns in rising order, so that a row can
    // be copied as one block. Skipped, repeated or mirrored columns make it false.
    m_contiguous = true;
    for (int i = firstColumn; i < lastColumn && m_contiguous; ++i) {
        m_contiguous = columns[i + 1] == columns[i] + 1;
    }
    m_columnKey = key;
}

int tProgressiveRasterDisplay::ChunkRowOf(int j,
                                          const tImagePoint& a,
                                          const tImagePoint& b,
                                          std::int64_t chunkRows) const
{
    const double pixelY = 1.0 / m_resolutionY;
    // Display rows count down from y2, chunk rows from a.y towards b.y. With y2 = 10, 1 pixel per
    // unit and ten rows over y = 0 to 10, display row 0 takes chunk row 9 and display row 9 takes
    // chunk row 0.
    const double centre = m_region.y2 - (j + 0.5) * pixelY;
    const auto maxRow = static_cast<int>(std::min<std::int64_t>(chunkRows - 1, INT32_MAX));
    return ClampToInt(std::floor((centre - a.y) / (b.y - a.y) * static_cast<double>(chunkRows)), 0,
                      maxRow);
}

void tProgressiveRasterDisplay::StretchChunk(const tImagePoint& a,
                                             const tImagePoint& b,
                                             std::int64_t bytes,
                                             const unsigned char* rows)
{
    const plat::BitmapInfoHeader& chunk = GetChunkHeader();
    const int bits = GetImageHeader().bitCount;
    const std::int64_t chunkWidth = chunk.width;
    const std::int64_t chunkRows = chunk.height;
    const std::int64_t stride = GetRowStride(chunkWidth, bits);
    const QRect pixels = ChunkPixels(a, b);
    if (pixels.isEmpty()) {
        return;  // not placed: its area stays pending
    }
    // The rows needed are checked against the bytes delivered before any is read, as the loop
    // below would otherwise read past the buffer.
    if (chunkWidth <= 0 || chunkRows <= 0 || stride * chunkRows > bytes) {
        ZeroPixels(pixels);  // a chunk that lies about its size shows nothing
        return;
    }
    MapColumns(a, b, chunkWidth, pixels);
    // The union of two QRects is the rectangle around both, so a gap between chunks counts as
    // arrived. A chunk refused above is not added.
    m_arrivedPixels |= pixels;
    QImage& image = m_display->image;
    const int firstColumn = pixels.left();
    const int lastColumn = pixels.right();
    const int* columns = m_columns.data();
    const bool contiguous = m_contiguous;
    for (int j = pixels.top(); j <= pixels.bottom(); ++j) {
        const unsigned char* in = rows + ChunkRowOf(j, a, b, chunkRows) * stride;
        unsigned char* out = image.scanLine(j);
        // Below 8 bits a pixel is not a whole number of bytes in the chunk, so those depths go
        // through the loops even when the columns run on.
        if (contiguous && bits >= 8) {
            // Full resolution: the columns run on one by one.
            const int bytesPer = bits / 8;
            std::memcpy(out + static_cast<std::ptrdiff_t>(firstColumn) * bytesPer,
                        in + static_cast<std::ptrdiff_t>(columns[firstColumn]) * bytesPer,
                        static_cast<std::size_t>(lastColumn - firstColumn + 1) * bytesPer);
            continue;
        }
        switch (bits) {
        case 1:
            CopyBits(out, in, columns, firstColumn, lastColumn);
            break;
        case 4:
            CopyNibbles(out, in, columns, firstColumn, lastColumn);
            break;
        case 8:
            CopyRow<1>(out, in, columns, firstColumn, lastColumn);
            break;
        case 16:
            CopyRow<2>(out, in, columns, firstColumn, lastColumn);
            break;
        case 24:
            CopyRow<3>(out, in, columns, firstColumn, lastColumn);
            break;
        default:
            CopyRow<4>(out, in, columns, firstColumn, lastColumn);
            break;
        }
    }
}

QRect tProgressiveRasterDisplay::DisplayPixelsIn(double left,
                                                 double bottom,
                                                 double right,
                                                 double top) const
{
    if (!m_display) {
        return {};
    }
    // Display pixels whose centres lie inside the area.
    const int width = m_display->Width();
    const int height = m_display->Height();
    const double pixelX = 1.0 / m_resolutionX;
    const double pixelY = 1.0 / m_resolutionY;
    // The first pixel whose centre is at or past the edge. Using the same rounding for the end
    // makes neighbouring areas share no pixel and leave none out: an edge at 2.5 pixels starts the
    // right area at column 2 and ends the left one at column 1. An area that covers no centre
    // gives an empty rectangle.
    const int firstColumn = ClampToInt(std::ceil((left - m_region.x1) / pixelX - 0.5), 0, width);
    const int endColumn = ClampToInt(std::ceil((right - m_region.x1) / pixelX - 0.5), 0, width);
    // Rows count from the top, so the upper edge gives the first row and the lower edge the end.
    const int firstRow = ClampToInt(std::ceil((m_region.y2 - top) / pixelY - 0.5), 0, height);
    const int endRow = ClampToInt(std::ceil((m_region.y2 - bottom) / pixelY - 0.5), 0, height);
    return {QPoint(firstColumn, firstRow), QPoint(endColumn - 1, endRow - 1)};
}

void tProgressiveRasterDisplay::ZeroPixels(const QRect& pixels)
{
    QImage& image = m_display->image;
    const QRect area = pixels.intersected(image.rect());
    const int bits = image.depth();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        uchar* row = image.scanLine(y);
        if (bits == 1) {
            for (int x = area.left(); x <= area.right(); ++x) {
                // Clears one bit and keeps the rest of the byte, which may hold pixels outside the
                // area.
                row[x >> 3] = static_cast<uchar>(row[x >> 3] & ~(0x80u >> (x & 7)));
            }
        } else {
            const int bytes = bits / 8;
            std::memset(row + static_cast<std::ptrdiff_t>(area.left()) * bytes, 0,
                        static_cast<std::size_t>(area.width()) * bytes);
        }
    }
}

// Has to run while m_region still stands, since DisplayPixelsIn measures from it; after OnCancel
// the areas are lost. The pending areas themselves are left as they are.
void tProgressiveRasterDisplay::ClearPending()
{
    for (const tExtents& area : m_pending) {
        if (!area.empty && Finite(area)) {
            ZeroPixels(DisplayPixelsIn(area.x1, area.y1, area.x2, area.y2));
        }
    }
}

void tProgressiveRasterDisplay::UpdatePending(const tExtents& chunk)
{
    tExtents& rest = m_pending[0];
    tExtents& row = m_pending[1];
    bool newRow = false;
    if (m_firstChunk) {
        m_firstChunk = false;
        // The first chunk fixes the order for the rest: touching the region's lower edge means
        // rows come upwards, otherwise downwards. Touching the left edge means columns run to the
        // right, which includes a chunk as wide as the region.
        m_rowsUp = chunk.y1 <= m_region.y1;
        m_columnsRight = chunk.x1 <= m_region.x1;
        newRow = true;
    } else {
        // A new row starts at or past the far edge of the current one. After a row from 0 to 10
        // going up, a chunk with y1 = 10 starts a row and one with y1 = 0 continues it; the
        // tolerance admits a y1 rounded slightly below 10.
        newRow = m_rowsUp ? chunk.y1 >= m_rowHigh - kNothingPending
                          : chunk.y2 <= m_rowLow + kNothingPending;
    }
    if (newRow) {
        // Rows skipped before this row, and columns before its first chunk,
        // will get no pixels: black rather than what the memory held.
        if (m_rowsUp && chunk.y1 > rest.y1) {
            // If rows up to 10 are accounted for and the next chunk starts at 20, the strip from
            // 10 to 20 is cleared, because the rest moves past it below.
            ZeroPixels(DisplayPixelsIn(m_region.x1, rest.y1, m_region.x2, chunk.y1));
        } else if (!m_rowsUp && chunk.y2 < rest.y2) {
            ZeroPixels(DisplayPixelsIn(m_region.x1, chunk.y2, m_region.x2, rest.y2));
        }
        if (m_columnsRight && chunk.x1 > m_region.x1) {
            ZeroPixels(DisplayPixelsIn(m_region.x1, chunk.y1, chunk.x1, chunk.y2));
        } else if (!m_columnsRight && chunk.x2 < m_region.x2) {
            ZeroPixels(DisplayPixelsIn(chunk.x2, chunk.y1, m_region.x2, chunk.y2));
        }
        m_rowLow = chunk.y1;
        m_rowHigh = chunk.y2;
        if (!rest.empty) {
            if (m_rowsUp) {
                rest.y1 = std::max(rest.y1, chunk.y2);
            } else {
                rest.y2 = std::min(rest.y2, chunk.y1);
            }
        }
        // The new row awaits the full width at first and is trimmed by this same chunk below. In a
        // region from 0 to 100 filled upwards, a chunk over x = 0 to 50 and y = 0 to 10 leaves y =
        // 10 to 100 as the rest and x = 50 to 100 of the row.
        row.Set(m_region.x1, std::max(chunk.y1, m_region.y1), m_region.x2,
                std::min(chunk.y2, m_region.y2));
    }
    if (!row.empty) {
        if (m_columnsRight) {
            row.x1 = std::max(row.x1, chunk.x2);
        } else {
            row.x2 = std::min(row.x2, chunk.x1);
        }
    }
}

bool tProgressiveRasterDisplay::TileReady(const tTile& tile) const
{
    const tExtents& rest = m_pending[0];
    const tExtents& row = m_pending[1];
    // The difference turns negative when the last row reaches beyond the region and the edges
    // cross; that counts as done, like a sliver left by rounding.
    const bool restDone = rest.empty || rest.y2 - rest.y1 < kNothingPending;
    const bool rowDone = row.empty || row.x2 - row.x1 < kNothingPending;
    if (restDone && rowDone) {
        return true;
    }
    // One display pixel more on every side: the source rectangle of a tile
    // is its bounds rounded outwards.
    tExtents bounds = tile.bounds;
    // At 2 pixels per unit the margin is half a unit: a tile whose top is at 9.8 still waits for
    // rows from 10 up, because its enlarged top is at 10.3.
    bounds.x1 -= 1.0 / m_resolutionX;
    bounds.x2 += 1.0 / m_resolutionX;
    bounds.y1 -= 1.0 / m_resolutionY;
    bounds.y2 += 1.0 / m_resolutionY;
    // A tile waits for an area only while that area is unfinished and touches its enlarged bounds,
    // so tiles over finished rows can be drawn while later rows are still being decoded.
    return !(!restDone && Overlap(bounds, rest)) && !(!rowDone && Overlap(bounds, row));
}
