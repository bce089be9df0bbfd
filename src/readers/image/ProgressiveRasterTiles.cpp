// The drawing half of the progressive raster display: the need for a new
// decoding, the tile grid and the copies of tiles into the target.
#include "graphics/displaylist/DisplayListBase.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/Color.h"
#include "graphics/paint/DibFunctions.h"
#include "graphics/paint/ImageStack.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/GdiObjects.h"
#include "readers/image/DisplayStretch.h"
#include "readers/image/ImageStatus.h"
#include "readers/image/ProgressiveRasterDisplay.h"

#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>

namespace {

// Tiles after the first of a row or column reach back by this share of a
// tile, so that no gap opens between turned tiles.
constexpr double kTileOverlapShare = 0.1;

// Edges that merely touch do not count, so 0..10 and 10..20 do not overlap. An extent tested
// against itself tells whether it has any area, which is how NeedsDecoding uses it.
bool Overlap(const tExtents& a, const tExtents& b)
{
    return !a.empty && !b.empty && std::min(a.x2, b.x2) > std::max(a.x1, b.x1)
           && std::min(a.y2, b.y2) > std::max(a.y1, b.y1);
}

// Rounds halves upwards, for negative values too (2.5 gives 3, -2.5 gives -2), and limits the
// result to ±2^30, because converting a double that an int cannot hold is undefined.
int ToInt(double value)
{
    constexpr double kLimit = 1 << 30;
    const double rounded = std::floor(value + 0.5);
    // Written as a negated comparison so that a NaN, for which each comparison is false, also ends
    // at the lower limit instead of reaching the cast.
    if (!(rounded > -kLimit)) {
        return static_cast<int>(-kLimit);
    }
    return rounded < kLimit ? static_cast<int>(rounded) : static_cast<int>(kLimit);
}

// Target coordinates of stretched pixels stay within ±2^31 (see
// tStretchTarget).
std::int64_t ToInt64(double value)
{
    constexpr double kLimit = 2147483648.0;
    const double rounded = std::floor(value + 0.5);
    // The same negated test as in ToInt: a NaN becomes the lower limit. With both edges of a
    // target within ±2^31, their difference and the sum of origin and size stay far inside 64
    // bits.
    if (!(rounded > -kLimit)) {
        return static_cast<std::int64_t>(-kLimit);
    }
    return static_cast<std::int64_t>(std::min(rounded, kLimit));
}

// Rows of the target copied between two tests of the display list's abort.
constexpr int kBandRows = 64;

// The largest side a page's painter is given.
constexpr std::int64_t kLargestSide = std::int64_t{1} << 30;

// The stretch target's pixels that an int rectangle can hold.
QRect ClipTo(const tStretchTarget& to)
{
    constexpr std::int64_t kLow = -(std::int64_t{1} << 30);
    constexpr std::int64_t kHigh = std::int64_t{1} << 30;
    const std::int64_t left = std::clamp(to.x, kLow, kHigh);
    const std::int64_t top = std::clamp(to.y, kLow, kHigh);
    const std::int64_t right = std::clamp(to.x + to.width, kLow, kHigh);
    const std::int64_t bottom = std::clamp(to.y + to.height, kLow, kHigh);
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

// Holds the caller's lock, when there is one.
class tOptionalLock
{
public:
    // Blocks until the mutex is free. As the mutex is recursive, a thread that already holds it
    // may build another of these, provided that each ends in its own scope.
    explicit tOptionalLock(std::recursive_mutex* lock)
        : m_lock(lock)
    {
        if (m_lock != nullptr) {
            m_lock->lock();
        }
    }
    ~tOptionalLock()
    {
        if (m_lock != nullptr) {
            m_lock->unlock();
        }
    }
    // A copy would unlock the mutex a second time for a single lock.
    tOptionalLock(const tOptionalLock&) = delete;
    tOptionalLock& operator=(const tOptionalLock&) = delete;

private:
    // Not owned: the mutex must outlive this object. Null makes both constructor and destructor do
    // nothing.
    std::recursive_mutex* m_lock;
};

}  // namespace

// Forwards to the full Draw as an opaque drawing under the port's lock. No stacking record is
// passed, so the default, an empty one, applies.
std::int32_t tProgressiveRasterDisplay::Draw(const tRotatedRect& region,
                                             plat::DeviceContext& dc,
                                             const plat::RECT& deviceRect,
                                             std::int32_t option,
                                             tPort& /*port*/,
                                             std::recursive_mutex& portLock)
{
    return Draw(region, dc, deviceRect, static_cast<plat::ColorRef>(option), false, &portLock);
}

bool tProgressiveRasterDisplay::AbortRequested() const
{
    return m_abortSource != nullptr && m_abortSource->IsAbortRequested();
}

// Reads m_view and m_target, so Draw must store both before asking. The display image serves again
// when it contains the clipped view and has enough pixels per map unit. A view 100 units high on
// 400 pixel rows needs 4 per unit: an image with 5 is reused, one with 3 is decoded again unless
// the file itself offers no more.
bool tProgressiveRasterDisplay::NeedsDecoding(const tExtents& clipped) const
{
    if (!m_display || !Overlap(m_region, m_region)
        || !(clipped.x1 >= m_region.x1 && clipped.y1 >= m_region.y1 && clipped.x2 <= m_region.x2
             && clipped.y2 <= m_region.y2)) {
        return true;
    }
    const double needX = (m_target.pixels.right - m_target.pixels.left) / m_view.GetWidth();
    const double needY = (m_target.pixels.bottom - m_target.pixels.top) / m_view.GetHeight();
    // Once the rows are at the file's own detail a new decoding could add nothing to them, and the
    // column resolution is no longer looked at.
    if (m_resolutionY >= GetPixelsPerUnitY()) {
        return false;
    }
    return !(needY <= m_resolutionY
             && (needX <= m_resolutionX || m_resolutionX >= GetPixelsPerUnitX()));
}

std::int32_t tProgressiveRasterDisplay::Draw(const tRotatedRect& view,
                                             plat::DeviceContext& dc,
                                             const plat::RECT& pixels,
                                             plat::ColorRef background,
                                             bool transparent,
                                             std::recursive_mutex* lock,
                                             tImageStacking stacking)
{
    // A drawing begins: a cancel flag raised before it is stale, also when
    // the region was decoded ahead outside a drawing (which left the
    // decoding marked as running).
    m_busy = false;
    // The view, target and mode go into members because the tile methods read them there, and
    // tiles are drawn from within the decoding as well as from the passes below.
    m_transparent = transparent;
    m_view = view;
    // An opaque drawing drops the stacking record, so that only keyed copies consult it.
    m_target = {&dc, pixels, background, lock, transparent ? stacking : tImageStacking{}};
    // These tests come before any arithmetic: the scales below divide by the view's width and
    // height, and an infinite angle would make the sine and cosine NaN.
    const bool validView = !view.IsUnset() && std::isfinite(view.GetX())
                           && std::isfinite(view.GetY()) && std::isfinite(view.GetAngle())
                           && view.GetWidth() > 0.0 && view.GetHeight() > 0.0
                           && std::isfinite(view.GetWidth()) && std::isfinite(view.GetHeight());
    if (!validView || pixels.right <= pixels.left || pixels.bottom <= pixels.top) {
        return kImageStatusNothingToDraw;
    }
    const tExtents viewBounds = view.BoundingExtents(0);
    tExtents image;
    image.SetCorners(m_worldMin, m_worldMax);
    image.Normalize(0);
    if (!Overlap(viewBounds, image)) {
        return kImageStatusNothingToDraw;
    }
    const bool inside = viewBounds.x1 >= image.x1 && viewBounds.y1 >= image.y1
                        && viewBounds.x2 <= image.x2 && viewBounds.y2 <= image.y2;
    // Found before anything is drawn and returned only if the drawing succeeds; a failure takes
    // its place.
    const std::int32_t need = inside ? kImageStatusOk : kImageStatusPartlyOutside;
    // Only the common part is decoded: a view over x 0..100 of an image over 40..200 asks for
    // 40..100.
    tExtents clipped;
    clipped.Set(std::max(viewBounds.x1, image.x1), std::max(viewBounds.y1, image.y1),
                std::min(viewBounds.x2, image.x2), std::min(viewBounds.y2, image.y2));
    // BuildTiles, DrawTile and the test for a turned view use these, so they must be set before
    // the grid is made.
    m_cos = std::cos(view.GetAngle());
    m_sin = std::sin(view.GetAngle());

    std::int32_t status = kImageStatusOk;
    if (NeedsDecoding(clipped)) {
        ++m_decodeCount;
        // The grid has to exist before RenderRegion starts, because arriving chunks look for tiles
        // they complete. The full count gives many small tiles that can appear early.
        BuildTiles(kMaxTiles);
        m_pending[0] = clipped;
        m_pending[1] = tExtents(1);
        m_firstChunk = true;
        m_progressive = true;
        status = RenderRegion({clipped.x1, clipped.y1, 0.0}, {clipped.x2, clipped.y2, 0.0}, pixels);
        // Lowered before the status is looked at, so that a failed decoding does not leave it
        // raised.
        m_progressive = false;
        if (status < 0) {
            OnCancel();  // a region decoded in part is not shown again
        } else if (m_display) {
            // Whatever the decoder left out of its chunks: every tile by the end.
            ClearPending();
            m_pending = {tExtents(1), tExtents(1)};
            status = DrawDirtyTiles();
            // Here a cancelled pass also forgets the region just decoded. In the other branch a
            // cancelled pass leaves the reused region in place for the next draw.
            if (status == kImageStatusCancelled) {
                OnCancel();
            }
        }
    } else {
        // The sine alone would miss a half turn: for 180 degrees it is about 1.2e-16, below the
        // threshold, while the cosine is -1. DrawTile makes the same test, and the two must agree.
        const bool turned = std::abs(m_sin) > 1e-12 || m_cos < 0.0;
        // With all pixels at hand an upright view needs no grid and goes out as one tile. A turned
        // view keeps the grid, since each tile needs a bitmap of its bounding box and small tiles
        // keep those small.
        BuildTiles(turned ? kMaxTiles : 1);
        m_pending = {tExtents(1), tExtents(1)};
        status = DrawDirtyTiles();
    }
    m_busy = false;
    return status < 0 ? status : need;
}

// Splits the longer side of the view into `count` parts and the shorter into as many as keep the
// tiles roughly square. A view of 400 × 250 units with a count of 10 gets 10 columns of 40 and, as
// 250 / 40 is 6.25, 7 rows of about 35.7.
void tProgressiveRasterDisplay::BuildTiles(int count)
{
    const double width = m_view.GetWidth();
    const double height = m_view.GetHeight();
    double tileWidth = 0.0;
    double tileHeight = 0.0;
    if (height > width) {
        m_tileRows = count;
        tileHeight = height / count;
        m_tileColumns = static_cast<int>(
            std::clamp(std::ceil(width / tileHeight), 1.0, static_cast<double>(count)));
        tileWidth = width / m_tileColumns;
    } else {
        m_tileColumns = count;
        tileWidth = width / count;
        m_tileRows = static_cast<int>(
            std::clamp(std::ceil(height / tileWidth), 1.0, static_cast<double>(count)));
        tileHeight = height / m_tileRows;
    }
    for (int r = 0; r < m_tileRows; ++r) {
        for (int c = 0; c < m_tileColumns; ++c) {
            // The row stride is kMaxTiles whatever the number of columns, and DrawDirtyTiles must
            // index the same way. Entries outside the current grid keep old values and are not
            // visited.
            tTile& tile =
                m_tiles[static_cast<std::size_t>(r) * kMaxTiles + static_cast<std::size_t>(c)];
            // With tiles 40 wide, column 2 starts at 76 instead of 80 and is 44 wide, so it still
            // ends at 120. The first row and column have no neighbour to reach back to.
            const double reachX = c > 0 ? kTileOverlapShare * tileWidth : 0.0;
            const double reachY = r > 0 ? kTileOverlapShare * tileHeight : 0.0;
            tile.u = c * tileWidth - reachX;
            tile.v = r * tileHeight - reachY;
            tile.width = tileWidth + reachX;
            tile.height = tileHeight + reachY;
            // Turns the tile's offset from the view's frame into map coordinates. The bounds made
            // from this corner are upright in the map, which is what the overlap tests and
            // CopySource need.
            const double x = m_view.GetX() + tile.u * m_cos - tile.v * m_sin;
            const double y = m_view.GetY() + tile.u * m_sin + tile.v * m_cos;
            tile.bounds = tRotatedRect(x, y, tile.width, tile.height, m_view.GetAngle(), false)
                              .BoundingExtents(0);
            tile.dirty = true;
        }
    }
}

// Goes from the last row and column to the first, which is from the top right of the target, as v
// counts upwards. Within one pass a tile is therefore painted after the neighbours that reach back
// into it, and in opaque drawing its pixels win in the shared strip.
std::int32_t tProgressiveRasterDisplay::DrawDirtyTiles()
{
    for (int r = m_tileRows - 1; r >= 0; --r) {
        for (int c = m_tileColumns - 1; c >= 0; --c) {
            // A raised flag is lowered by this very test, so a true answer must end the pass at
            // once: a second test would no longer see it.
            if (Cancelled()) {
                return kImageStatusCancelled;
            }
            tTile& tile =
                m_tiles[static_cast<std::size_t>(r) * kMaxTiles + static_cast<std::size_t>(c)];
            if (!tile.dirty) {
                continue;
            }
            if (!Overlap(tile.bounds, m_held)) {
                // Wholly beside the image (or what its file holds): the
                // background, unless drawn behind what the target shows or
                // on a page.
                tile.dirty = false;
                if (FillsBeside()) {
                    const plat::RECT target = TileTargetRect(tile);
                    {
                        tOptionalLock hold(m_target.lock);
                        FillRect(*m_target.dc, target);
                    }
                    OnDirtyRect(target);
                }
                continue;
            }
            // The tile stays dirty, so a later pass, after more chunks, takes it up again.
            if (!TileReady(tile)) {
                continue;
            }
            // Cleared before drawing, so a tile that fails is not tried again until its flag is
            // set anew, as BuildTiles does.
            tile.dirty = false;
            const std::int32_t status = DrawTile(tile);
            if (status < 0) {
                return status;
            }
        }
    }
    return kImageStatusOk;
}

// Works in the view's own frame, so the turn plays no part; v counts up and target rows count
// down. With a 100 × 50 view on pixels 0..200 by 0..100, a tile at u 10, v 0 of size 10 × 25 gives
// left 20, top 50, right 40, bottom 100.
plat::RECT tProgressiveRasterDisplay::TileTargetRect(const tTile& tile) const
{
    const plat::RECT& p = m_target.pixels;
    const double scaleX = (p.right - p.left) / m_view.GetWidth();
    const double scaleY = (p.bottom - p.top) / m_view.GetHeight();
    return {ToInt(p.left + tile.u * scaleX), ToInt(p.bottom - (tile.v + tile.height) * scaleY),
            ToInt(p.left + (tile.u + tile.width) * scaleX), ToInt(p.bottom - tile.v * scaleY)};
}

bool tProgressiveRasterDisplay::FillsBeside() const
{
    return !m_transparent && m_target.dc != nullptr && m_target.dc->GetPainterTarget() == nullptr;
}

// Takes no lock itself: the caller must hold the target's lock when `dc` is the target. An empty
// or inverted rectangle paints nothing.
void tProgressiveRasterDisplay::FillRect(plat::DeviceContext& dc, const plat::RECT& rect) const
{
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        return;
    }
    const plat::BrushHandle old = dc.SelectBrush(plat::CreateSolidBrush(m_target.background));
    dc.PaintRegion(QRegion(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
    // Puts the caller's brush back, since the device context is used on after the drawing.
    dc.SelectBrush(old);
}

bool tProgressiveRasterDisplay::CopySource(const tExtents& world,
                                           plat::DeviceContext& dc,
                                           double originX,
                                           double originY,
                                           double scaleX,
                                           double scaleY,
                                           bool transparent,
                                           const QRect& limit,
                                           std::recursive_mutex* lock)
{
    // Needs a display image; Draw makes sure of one before either of its tile passes.
    const int width = m_display->Width();
    const int height = m_display->Height();
    // The display pixels under the extents, rounded outwards and cut to the
    // pixels that hold the image.
    const QPointF low = WorldToBitmap(world.x1, world.y1);
    const QPointF high = WorldToBitmap(world.x2, world.y2);
    // QRect's right() and bottom() are the last pixel inside, hence the comparison with >= here
    // and the + 1 in the limits below.
    const QRect& held = m_heldPixels;
    if (held.isEmpty() || held.right() >= width || held.bottom() >= height) {
        return false;
    }
    // The -1 and 1e9 limits act before the casts, to keep far-off values within int. Columns 12.3
    // to 45.6 become 12 up to, but not including, 46.
    const int left = std::clamp(static_cast<int>(std::max(std::floor(low.x()), -1.0)), held.left(),
                                held.right() + 1);
    const int right = std::clamp(static_cast<int>(std::min(std::ceil(high.x()), 1e9)), held.left(),
                                 held.right() + 1);
    // WorldToBitmap counts y upwards and image rows count downwards, so the high map edge gives
    // the top row: with a height of 50, y from 10.2 to 30.7 becomes rows 19 up to 40, exclusive.
    const int top = std::clamp(static_cast<int>(std::max(std::floor(height - high.y()), -1.0)),
                               held.top(), held.bottom() + 1);
    const int bottom = std::clamp(static_cast<int>(std::min(std::ceil(height - low.y()), 1e9)),
                                  held.top(), held.bottom() + 1);
    if (right <= left || bottom <= top) {
        return false;
    }
    // Where those pixels' edges land in `dc`: far outside it when the view
    // magnifies the display image thousands of times.
    const auto toX = [&](int column) {
        // With the region starting at 100, 2 display pixels a unit, origin 100 and scale 4, column
        // 10 is map x 105 and lands on target pixel 20.
        return ToInt64((m_region.x1 + column / m_resolutionX - originX) * scaleX);
    };
    const auto toY = [&](int row) {
        return ToInt64((originY - (m_region.y2 - row / m_resolutionY)) * scaleY);
    };
    // The size is the difference of two rounded edges rather than a rounded size, so origin plus
    // size hits the far edge exactly. The source was rounded outwards, so this may reach beyond
    // the tile; `limit` cuts it back.
    const tStretchTarget to{toX(left), toY(top), toX(right) - toX(left), toY(bottom) - toY(top)};
    if (to.width <= 0 || to.height <= 0) {
        return false;
    }
    const QRect from(left, top, right - left, bottom - top);
    if (dc.GetPainterTarget() != nullptr) {
        // A page: its painter scales the source's pixels, so nothing of the
        // destination's size is made here.
        if (to.width > kLargestSide || to.height > kLargestSide) {
            return false;
        }
        tOptionalLock hold(lock);
        // This stretch mode drops surplus rows and columns instead of merging their colours. The
        // caller's mode is restored afterwards.
        const int oldMode = dc.SetStretchBltMode(plat::kColorOnColor);
        const bool drawn =
            plat::StretchBlt(dc, static_cast<int>(to.x), static_cast<int>(to.y),
                             static_cast<int>(to.width), static_cast<int>(to.height), m_displayDC,
                             left, top, right - left, bottom - top, plat::kSrcCopy);
        dc.SetStretchBltMode(oldMode);
        return drawn;
    }
    // Only the part that can show is sampled, at the target's resolution:
    // no image larger than the tile is made, whatever the magnification.
    const plat::BitmapHandle& bitmap = dc.GetBitmap();
    QRect visible = limit;
    if (bitmap) {
        visible = visible.intersected(bitmap->image.rect());
    }
    // The cut keeps `visible` in the coordinates of `dc`, while `to` stays uncut, so the mapping
    // from target to source pixels is the same wherever the cut falls.
    visible = visible.intersected(ClipTo(to));
    if (visible.isEmpty()) {
        return false;
    }
    // In bands, so that a writer waiting for the display list waits for
    // one band at most.
    bool drawn = false;
    // bottom() is inclusive: visible rows 0 to 149 give bands of 64, 64 and 22 rows.
    for (int row = visible.top(); row <= visible.bottom(); row += kBandRows) {
        // The first band goes ahead untested, so a call with something visible attempts at least
        // one band before it can stop.
        if (row > visible.top() && AbortRequested()) {
            // The return value only tells whether something was drawn, so the abort needs its own
            // flag. It is not cleared here: callers clear it before the call and test it after.
            m_copyAborted = true;
            return drawn;
        }
        const QRect band(visible.left(), row, visible.width(),
                         std::min(kBandRows, visible.bottom() + 1 - row));
        // CopyBand stands left of the ||, so it runs for each band even when an earlier one has
        // drawn.
        drawn = CopyBand(from, to, dc, transparent, band, lock) || drawn;
    }
    return drawn;
}

bool tProgressiveRasterDisplay::CopyBand(const QRect& from,
                                         const tStretchTarget& to,
                                         plat::DeviceContext& dc,
                                         bool transparent,
                                         const QRect& band,
                                         std::recursive_mutex* lock)
{
    const plat::BitmapHandle& bitmap = dc.GetBitmap();
    // Writing straight into the target's pixels saves a bitmap and a copy, but bypasses the device
    // context. A clip region, a monochrome target or a keyed copy therefore goes through the
    // intermediate bitmap, as does a direct stretch that answers false.
    if (!transparent && !dc.GetClipRegion() && bitmap && !bitmap->IsMonochromeDevice()) {
        tOptionalLock hold(lock);
        if (StretchToRgb32(m_display->image, from, bitmap->image, to, band)) {
            return true;
        }
    }
    const plat::BitmapHandle part = plat::CreateCompatibleBitmap(band.width(), band.height());
    if (!part) {
        return false;
    }
    // Moves the band's corner to (0, 0) of the small bitmap. For a target at x -1000 and a band at
    // x 30 the origin becomes -1030; the size stays, so the same source pixels are picked.
    const tStretchTarget shifted{to.x - band.x(), to.y - band.y(), to.width, to.height};
    if (!StretchToRgb32(m_display->image, from, part->image, shifted, part->image.rect())) {
        return false;
    }
    plat::DeviceContext partDC;
    partDC.SelectBitmap(part);
    // CopyKeyed locks for itself, with the target's lock and not the `lock` passed here. In both
    // cases the sampling above is done before the lock is taken.
    if (transparent) {
        return CopyKeyed(dc, band.topLeft(), partDC, part->image.rect());
    }
    tOptionalLock hold(lock);
    return plat::BitBlt(dc, band.x(), band.y(), band.width(), band.height(), partDC, 0, 0,
                        plat::kSrcCopy);
}

bool tProgressiveRasterDisplay::CopyKeyed(plat::DeviceContext& dc,
                                          QPoint at,
                                          const plat::DeviceContext& sourceDC,
                                          const QRect& from)
{
    tOptionalLock hold(m_target.lock);
    const plat::BitmapHandle& bitmap = dc.GetBitmap();
    const plat::BitmapHandle& source = sourceDC.GetBitmap();
    const std::optional<QRegion>& clip = dc.GetClipRegion();
    // The stacking record is tried first; when there is none, or DrawKeyed answers false, the
    // plain keyed copy below does the work. The clip region goes along explicitly because
    // DrawKeyed is given the bare image, not the device context.
    if (m_target.stacking.stack != nullptr && bitmap && source && !bitmap->IsMonochromeDevice()
        && m_target.stacking.stack->DrawKeyed(
            bitmap->image, at, source->image, from, plat::ColorRefToQRgb(m_target.background),
            m_target.stacking.rank, clip.has_value() ? &clip.value() : nullptr)) {
        return true;
    }
    // The blit has no colour among its arguments: the key is set as the context's background
    // colour for the call, and the old one is restored after it.
    const plat::ColorRef oldBack = dc.SetBkColor(m_target.background);
    const bool drawn =
        TransparentBlitWithMask(dc, at.x(), at.y(), from.width(), from.height(), sourceDC, from.x(),
                                from.y(), from.width(), from.height());
    dc.SetBkColor(oldBack);
    return drawn;
}

std::int32_t tProgressiveRasterDisplay::DrawTile(const tTile& tile)
{
    const plat::RECT target = TileTargetRect(tile);
    if (std::abs(m_sin) > 1e-12 || m_cos < 0.0) {
        const std::int32_t status = DrawRotatedTile(tile, target);
        if (status < 0) {
            return status;
        }
    } else {
        const plat::RECT& p = m_target.pixels;
        const double scaleX = (p.right - p.left) / m_view.GetWidth();
        const double scaleY = (p.bottom - p.top) / m_view.GetHeight();
        // Pixel (0, 0) of the target is this map point.
        const double originX = m_view.GetX() - p.left / scaleX;
        const double originY = m_view.GetY() + p.bottom / scaleY;
        // A tile wholly within the held area skips the fill, since the copy paints it by itself.
        const bool covered = tile.bounds.x1 >= m_held.x1 && tile.bounds.y1 >= m_held.y1
                             && tile.bounds.x2 <= m_held.x2 && tile.bounds.y2 <= m_held.y2;
        if (FillsBeside() && !covered) {
            // The image (or what its file holds) covers only part of the tile.
            tOptionalLock hold(m_target.lock);
            FillRect(*m_target.dc, target);
        }
        // CopySource raises this flag but does not lower it. Its return value is ignored because
        // finding no pixels to draw is no failure here.
        m_copyAborted = false;
        (void)CopySource(
            tile.bounds, *m_target.dc, originX, originY, scaleX, scaleY, m_transparent,
            QRect(QPoint(target.left, target.top), QPoint(target.right - 1, target.bottom - 1)),
            m_target.lock);
        // Bands already copied stay in the target, but the tile is not announced through
        // OnDirtyRect.
        if (m_copyAborted) {
            return kImageStatusCancelled;
        }
    }
    OnDirtyRect(target);
    return kImageStatusOk;
}

// Copies the tile's upright bounding box from the display image into a bitmap of its own, turns
// that by the negative view angle, and copies out the tile's rectangle, placed by matching the
// tile's centre in both.
std::int32_t tProgressiveRasterDisplay::DrawRotatedTile(const tTile& tile, const plat::RECT& target)
{
    const plat::RECT& p = m_target.pixels;
    const double scaleX = (p.right - p.left) / m_view.GetWidth();
    const double scaleY = (p.bottom - p.top) / m_view.GetHeight();
    const double boxWidth = std::ceil((tile.bounds.x2 - tile.bounds.x1) * scaleX);
    const double boxHeight = std::ceil((tile.bounds.y2 - tile.bounds.y1) * scaleY);
    // The negated form also refuses NaN sizes, and it comes before the casts to int.
    if (!(boxWidth >= 1.0 && boxHeight >= 1.0 && boxWidth <= plat::kMaxBitmapSide
          && boxHeight <= plat::kMaxBitmapSide)) {
        return kImageStatusNoMemory;
    }
    // The tile's bounding box, unturned, at the target's scale.
    tBitmap box;
    plat::BitmapHandle boxBitmap =
        plat::CreateCompatibleBitmap(static_cast<int>(boxWidth), static_cast<int>(boxHeight));
    if (!boxBitmap || !box.Attach(boxBitmap)) {
        return kImageStatusNoMemory;
    }
    // Parts of the box beyond the held image keep the background colour.
    boxBitmap->image.fill(plat::ColorRefToQRgb(m_target.background));
    {
        plat::DeviceContext boxDC;
        boxDC.SelectBitmap(boxBitmap);
        // The box belongs to this call alone, so it is filled without a lock; its pixel (0, 0) is
        // the upper left corner of the tile's bounds.
        m_copyAborted = false;
        (void)CopySource(tile.bounds, boxDC, tile.bounds.x1, tile.bounds.y2, scaleX, scaleY, false,
                         boxBitmap->image.rect(), nullptr);
        if (m_copyAborted) {
            return kImageStatusCancelled;
        }
    }
    const plat::BitmapHandle turned =
        RotateBitmap(box, -m_view.GetAngle(), tColor::FromColorRef(m_target.background));
    if (!turned) {
        return kImageStatusNoMemory;
    }
    // Where the tile's centre lands in the turned box: RotateBitmap turns
    // bottom-up pixel coordinates about (0, 0) and moves the truncated
    // corners' minimum to the origin.
    const double c = std::cos(-m_view.GetAngle());
    const double s = std::sin(-m_view.GetAngle());
    const double w = boxWidth;
    const double h = boxHeight;
    // For a 100 × 100 box in a view turned by 30 degrees, c is 0.866 and s is -0.5: the corners' x
    // values are 0, 50, 136 and 86, so minX is 0; their y values are 0, 86, 36 and -50, so minY is
    // -50.
    const double minX =
        std::min({0.0, std::trunc(-h * s), std::trunc(w * c - h * s), std::trunc(w * c)});
    const double minY =
        std::min({0.0, std::trunc(h * c), std::trunc(w * s + h * c), std::trunc(w * s)});
    // Uses the unrounded size, as the box was rounded up: bounds 10.2 pixels wide make a box of 11
    // with the centre at 5.1, not 5.5.
    const double centreX = (tile.bounds.x2 - tile.bounds.x1) * scaleX / 2.0;
    // The image lies against the top of the box, so the spare part of a pixel is at the bottom:
    // for a height of 10.2 in a box of 11 the centre is 11 - 5.1 = 5.9 above the lower edge.
    const double centreUp = h - (tile.bounds.y2 - tile.bounds.y1) * scaleY / 2.0;
    const double turnedX = centreX * c - centreUp * s - minX;
    // Goes back from counting up to the turned bitmap's rows, which count down.
    const double turnedDown = turned->Height() - (centreX * s + centreUp * c - minY);
    // The tile's centre in the target, and the target rectangle about it.
    const double targetX = p.left + (tile.u + tile.width / 2.0) * scaleX;
    const double targetY = p.bottom - (tile.v + tile.height / 2.0) * scaleY;
    const int width = target.right - target.left;
    const int height = target.bottom - target.top;
    // Subtracts the centre's distance from the already rounded target edge, which makes up for
    // that rounding to within half a pixel. With turnedX 68.3, targetX 120.4 and a left edge of
    // 100 the copy starts at column 48 (47.9 rounded).
    const int fromX = ToInt(turnedX - (targetX - target.left));
    const int fromY = ToInt(turnedDown - (targetY - target.top));
    plat::DeviceContext turnedDC;
    turnedDC.SelectBitmap(turned);
    bool copied = false;
    if (m_transparent) {
        // CopyKeyed takes the target's lock itself; the opaque copy below has to take it here.
        copied = CopyKeyed(*m_target.dc, QPoint(target.left, target.top), turnedDC,
                           QRect(fromX, fromY, width, height));
    } else {
        tOptionalLock hold(m_target.lock);
        copied = plat::BitBlt(*m_target.dc, target.left, target.top, width, height, turnedDC, fromX,
                              fromY, plat::kSrcCopy);
    }
    // Unlike in the upright case, a copy that draws nothing is reported to the caller as a status.
    return copied ? kImageStatusOk : kImageStatusCopyFailed;
}
