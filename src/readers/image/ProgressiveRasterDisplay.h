#pragma once

#include "graphics/geometry/RotatedRect.h"
#include "graphics/items/RasterDisplay.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/Rect.h"
#include "readers/image/DisplayStretch.h"
#include "readers/image/RasterLayer.h"

#include <QPointF>
#include <QRect>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class tDisplayListBase;
class tImageStack;

/// The record of the images that share a target, and the rank of the one
/// that draws (0 on top); no record: the image draws only where the target
/// shows its background colour.
struct tImageStacking
{
    tImageStack* stack = nullptr;
    int rank = 0;
};

/// Draws a georeferenced image into a device context for a view that may be
/// turned. The part of the image the view shows is decoded into a display
/// image of the image's own depth; that image reaches the target in up to
/// 10 × 10 tiles, each as soon as all its pixels have arrived, so that the
/// picture builds up while the file is read. A later view inside the decoded
/// region that needs no more detail reuses the display image.
///
/// Drawing runs on a drawing thread; the world corners are cached when the
/// file opens (and when a subclass changes its units), so that the
/// user-interface thread can ask for them meanwhile. A draw stops, answering
/// kImageStatusCancelled, when its display list asks to abort or when the
/// cancel flag is raised while a decode runs; a raised flag is lowered
/// (exchange) at every test, so a flag left raised by an earlier cancelled
/// draw never stops the next one before it has begun.
class tProgressiveRasterDisplay
    : public tRasterLayer
    , public tRasterDisplay
{
public:
    static constexpr int kMaxTiles = 10;

    tProgressiveRasterDisplay(const QString& path,
                              std::size_t bufferSize,
                              bool memoryMapping,
                              double scale,
                              double yOffset,
                              double xOffset,
                              bool mirror);
    ~tProgressiveRasterDisplay() override;

    /// The layer's Open; then the world corners are cached.
    [[nodiscard]] std::int32_t Open() override;
    void OnChunk(const tImagePoint& first,
                 const tImagePoint& second,
                 std::int64_t bytes,
                 const unsigned char* rows,
                 std::int32_t& status) override;
    /// The display image's own rows when the chunk's pixels land there one
    /// for one (full detail, whole chunk inside, 8 bits a pixel or more).
    [[nodiscard]] tChunkTarget GetChunkTarget(const tImagePoint& first,
                                              const tImagePoint& second) override;
    void OnChunkInPlace(const tImagePoint& first,
                        const tImagePoint& second,
                        std::int32_t& status) override;
    /// Everything of the region is pending again; every tile is dirty.
    void OnReset() override;
    /// Forgets the decoded region, so that the next draw decodes again.
    void OnCancel() override;
    /// A raised cancel flag or an abort of the display list, as between
    /// chunks; the first ask of a decoding lowers a stale flag.
    [[nodiscard]] bool PollCancel() override;
    /// Frees the display image and forgets its region: the next draw
    /// decodes what it shows.
    void ReleaseDisplay();

    /// Decodes the part of the image between the two map points into a new
    /// display image sized for `pixels`. kImageStatusNoMemory when the image
    /// cannot be had or would have no pixels.
    [[nodiscard]] virtual std::int32_t RenderRegion(const tImagePoint& minPoint,
                                                    const tImagePoint& maxPoint,
                                                    const plat::RECT& pixels);

    /// The image item's drawing: `option` is the background colour; opaque.
    std::int32_t Draw(const tRotatedRect& region,
                      plat::DeviceContext& dc,
                      const plat::RECT& deviceRect,
                      std::int32_t option,
                      tPort& port,
                      std::recursive_mutex& portLock) override;
    /// Draws the view (map units) into `pixels` of `dc`. Unless `transparent`
    /// each tile's rectangle is filled with `background` first (on a
    /// screen or bitmap; a printer's page keeps what lies beside the image);
    /// transparent drawing shows the image only where the target shows its
    /// background colour. Every copy into `dc` happens under `lock` (none: null).
    /// kImageStatusNothingToDraw when the view does not meet the image,
    /// kImageStatusPartlyOutside when it reaches beyond it, else a status of
    /// the decoding or the tiles.
    /// With `stacking`, a transparent drawing into a bitmap also draws
    /// where the target still shows what an image of a lower rank drew
    /// (tImageStack), so that images sharing the target stack by rank.
    std::int32_t Draw(const tRotatedRect& view,
                      plat::DeviceContext& dc,
                      const plat::RECT& pixels,
                      plat::ColorRef background,
                      bool transparent,
                      std::recursive_mutex* lock,
                      tImageStacking stacking = {});
    void SetCancelFlag(std::atomic<bool>* cancelled) override;
    /// The display list whose abort stops a draw (null: none).
    void SetAbortSource(const tDisplayListBase* list);

    using tRasterLayer::GetWorldMax;
    using tRasterLayer::GetWorldMin;
    /// The cached corners in map units.
    [[nodiscard]] QPointF GetWorldMin() const override { return m_worldMin; }
    [[nodiscard]] QPointF GetWorldMax() const override { return m_worldMax; }

    /// Display-image pixels of a map point, y counted up from the image's
    /// lower edge.
    [[nodiscard]] virtual QPointF WorldToBitmap(double x, double y) const;
    /// A tile reached the target: its pixel rectangle. Nothing here.
    virtual void OnDirtyRect(const plat::RECT& rect);

    /// The display image (null before the first decoding) and its region.
    [[nodiscard]] const plat::BitmapHandle& GetDisplayBitmap() const { return m_display; }
    [[nodiscard]] tExtents GetDecodedRegion() const { return m_region; }
    [[nodiscard]] int GetTileRows() const { return m_tileRows; }
    [[nodiscard]] int GetTileColumns() const { return m_tileColumns; }
    /// Decodings begun by Draw so far.
    [[nodiscard]] int GetDecodeCount() const { return m_decodeCount; }

protected:
    /// Reads the corners in map units again (after the units changed).
    void CacheWorldCorners();

private:
    struct tTile
    {
        double u = 0.0;  // offset from the view's origin along its width
        double v = 0.0;  // and along its height
        double width = 0.0;
        double height = 0.0;
        tExtents bounds;
        bool dirty = false;
    };
    struct tTarget
    {
        plat::DeviceContext* dc = nullptr;
        plat::RECT pixels{};
        plat::ColorRef background = 0;
        std::recursive_mutex* lock = nullptr;
        tImageStacking stacking;
    };

    [[nodiscard]] bool NeedsDecoding(const tExtents& clipped) const;
    [[nodiscard]] std::int32_t MakeDisplay(const plat::RECT& pixels, bool fullResolution);
    void BuildTiles(int count);
    [[nodiscard]] bool Cancelled();
    /// Whether a chunk may be taken: a display, no cancel (else the status
    /// says so) and no failure.
    [[nodiscard]] bool TakeChunk(std::int32_t& status);
    void StretchChunk(const tImagePoint& first,
                      const tImagePoint& second,
                      std::int64_t bytes,
                      const unsigned char* rows);
    /// The display pixels a chunk between the map points covers; empty when
    /// it is not placed.
    [[nodiscard]] QRect ChunkPixels(const tImagePoint& a, const tImagePoint& b) const;
    /// The column map for a chunk of `chunkWidth` columns between the map
    /// points over the display columns of `pixels`, made again only when it
    /// lies elsewhere across.
    void MapColumns(const tImagePoint& a,
                    const tImagePoint& b,
                    std::int64_t chunkWidth,
                    const QRect& pixels);
    /// The chunk row (counted up from its lowest) that display row `j` shows.
    [[nodiscard]] int ChunkRowOf(int j,
                                 const tImagePoint& a,
                                 const tImagePoint& b,
                                 std::int64_t chunkRows) const;
    /// The tiles' bookkeeping after a chunk reached the display image.
    void ChunkArrived(const tImagePoint& a, const tImagePoint& b, std::int32_t& status);
    void UpdatePending(const tExtents& chunk);
    /// Display pixels whose centres lie in the map area.
    [[nodiscard]] QRect DisplayPixelsIn(double left, double bottom, double right, double top) const;
    void ZeroPixels(const QRect& pixels);
    /// The pixels no chunk reached, black: a decoding delivers the region
    /// whole, so this is nothing unless the file ended early.
    void ClearPending();
    /// After a decoding: the display pixels that hold the image (all of
    /// them, but only those the chunks reached when the file ended early)
    /// and their map area.
    void KeepHeldPixels();
    [[nodiscard]] bool TileReady(const tTile& tile) const;
    [[nodiscard]] std::int32_t DrawDirtyTiles();
    [[nodiscard]] std::int32_t DrawTile(const tTile& tile);
    [[nodiscard]] std::int32_t DrawRotatedTile(const tTile& tile, const plat::RECT& target);
    [[nodiscard]] plat::RECT TileTargetRect(const tTile& tile) const;
    /// Stretches the part of the display image under the map extents into
    /// `dc`, whose pixel (0, 0) is map point (originX, originY) of an
    /// unturned frame scaled by (scaleX, scaleY); only the pixels of `dc`
    /// inside `limit` (and its bitmap) are drawn, sampled one by one, so
    /// that the work follows the tile whatever the magnification, in bands
    /// between which the display list's abort stops it (m_copyAborted).
    /// Each band is copied into `dc` under `lock` (none: null), which is let
    /// go between bands. False when nothing was drawn.
    bool CopySource(const tExtents& world,
                    plat::DeviceContext& dc,
                    double originX,
                    double originY,
                    double scaleX,
                    double scaleY,
                    bool transparent,
                    const QRect& limit,
                    std::recursive_mutex* lock);
    /// One band of CopySource: the rows of `band` (target pixels).
    bool CopyBand(const QRect& from,
                  const tStretchTarget& to,
                  plat::DeviceContext& dc,
                  bool transparent,
                  const QRect& band,
                  std::recursive_mutex* lock);
    /// Copies `from` of `source` to `at` of the target where it shows the
    /// background colour (or, with a stacking record, a lower image), under
    /// the target's lock.
    bool CopyKeyed(plat::DeviceContext& dc,
                   QPoint at,
                   const plat::DeviceContext& sourceDC,
                   const QRect& from);
    /// The display list asks to abort (no flag of the caller's is lowered).
    [[nodiscard]] bool AbortRequested() const;
    void FillRect(plat::DeviceContext& dc, const plat::RECT& rect) const;
    /// Whether the target's pixels beside the image take the background
    /// colour: in opaque drawing, but never on a printer's page, which
    /// keeps what the layers under the image printed there.
    [[nodiscard]] bool FillsBeside() const;

    plat::DeviceContext m_displayDC;
    plat::BitmapHandle m_display;
    tExtents m_region;
    // The display pixels that hold the image, and their map area: the
    // region's, unless the file ended before the region did. The rest is
    // drawn as the area beside the image.
    QRect m_heldPixels;
    tExtents m_held;
    QRect m_arrivedPixels;  // the pixels the chunks of the decoding reached
    std::array<tExtents, 2> m_pending{tExtents(1), tExtents(1)};
    double m_resolutionX = 0.0;
    double m_resolutionY = 0.0;
    bool m_transparent = false;
    std::array<tTile, static_cast<std::size_t>(kMaxTiles) * kMaxTiles> m_tiles;
    int m_tileRows = 0;
    int m_tileColumns = 0;
    tRotatedRect m_view;
    tTarget m_target;
    double m_cos = 1.0;
    double m_sin = 0.0;
    bool m_firstChunk = false;
    bool m_progressive = false;
    bool m_rowsUp = false;
    bool m_columnsRight = true;
    bool m_busy = false;
    double m_rowLow = 0.0;
    double m_rowHigh = 0.0;
    std::atomic<bool>* m_cancelled = nullptr;
    const tDisplayListBase* m_abortSource = nullptr;
    QPointF m_worldMin;
    QPointF m_worldMax;
    std::vector<int> m_columns;  // source column of each display column
    /// What the column map was made for; a map for a chunk of the same
    /// place across serves the next.
    struct tColumnKey
    {
        double left = 0.0;
        double span = 0.0;
        std::int64_t chunkWidth = -1;
        int first = 0;
        int last = -1;
        double regionLeft = 0.0;
        double pixel = 0.0;

        bool operator==(const tColumnKey&) const = default;
    };
    tColumnKey m_columnKey;
    bool m_contiguous = false;  // the map's columns run on one by one
    int m_decodeCount = 0;
    bool m_copyAborted = false;  // the last CopySource stopped for a writer
};
