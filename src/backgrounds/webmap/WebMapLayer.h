#pragma once

#include "backgrounds/webmap/MapServerBase.h"
#include "graphics/geometry/Extents.h"
#include "graphics/items/BitmapItems.h"
#include "graphics/paint/RefHandle.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class CtCoordinateConverter;
class tBackgroundRasterFile;
class tBufferedArtistView;
class tPort;
class tRasterBackgroundItem;
namespace plat {
class MessageTarget;
}

/// An internet map in a background's display list. Drawing shows the image
/// it has and, once the view has moved beyond that image, asks the map
/// service for the visible area; the answer comes back on the
/// user-interface thread (OnImageReady), becomes the shown image and has
/// the map window drawn again. Only the answer to the newest request is
/// taken, so a slow older answer never replaces a newer view. An answer is
/// read on a thread of its own and refused when it is larger than asked
/// for; an earlier view's image is not drawn blown up past
/// kLargestMagnification.
///
/// Draw runs on the drawing thread, OnImageReady on the user-interface
/// thread. A print asks synchronously on the thread that prints and takes
/// its image there: nothing of it reaches OnImageReady. The lock guards
/// only the image pointers, the extents and the request id: images are
/// drawn from a shared reference outside it.
class tWebMapLayer : public tBitmapItem
{
public:
    static constexpr std::uint16_t kType = 81;
    /// The warning when an image did not arrive or cannot be read.
    static constexpr int kImageFailedMessage = 6744;
    /// The same with the failure's cause (%2) after the map's name (%1).
    static constexpr int kImageFailedCauseMessage = 6759;
    /// How long either thread waits for the lock.
    static constexpr int kLockWaitMs = 10;

    /// Asks, on the user-interface thread, whether to go on after an image
    /// of the service at that URL failed, in the words of `text`
    /// (ImageFailedText): false (No) disables the layer.
    using ImageFailedQuestion =
        std::function<bool(const std::string& serverUrl, const QString& text)>;

    /// The adapter (null: none) is not owned and gets this layer's result
    /// callback; the converter (null: the map shows latitude and longitude)
    /// runs from the current system into the service's; it is used on the
    /// drawing thread, and turned round for each image.
    /// Coordinates sent to the service are multiplied by `unitScale`.
    tWebMapLayer(CMapServerAdapter* adapter,
                 std::unique_ptr<CtCoordinateConverter> converter,
                 double unitScale,
                 const tExtents& world,
                 std::int32_t pixelWidth,
                 std::int32_t pixelHeight,
                 tPalette* palette,
                 std::uint8_t tag);
    ~tWebMapLayer() override;
    tWebMapLayer(const tWebMapLayer&) = delete;
    tWebMapLayer& operator=(const tWebMapLayer&) = delete;

    /// Answers for its own type, the bitmap item's and the base's.
    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kType; }
    void Draw(tPortView& view, bool erase, const tExtents& rect) override;
    /// A raster printer's drawing: an image of the drawn part of the
    /// service's area, asked for synchronously at the screen's resolution
    /// times the "WebMap printing factor", kept while the same rectangle is
    /// drawn again. A failed image prints without the internet map and asks
    /// nothing.
    virtual void DrawForPrint(tPortView& view, bool erase, const tExtents& rect);

    /// A different adapter gets this layer's callback; the old one's is
    /// cleared.
    void SetServer(CMapServerAdapter* adapter);
    [[nodiscard]] CMapServerAdapter* GetServer() const;
    /// The area the service can deliver; the item's display layer takes it
    /// as its extents.
    void SetExtent(const tExtents& extent);
    [[nodiscard]] tExtents GetExtent() const;
    /// The next drawing asks for a new image (also the one that shows an
    /// image just arrived).
    void ResetRequests();
    /// The view's port leaves the list (its Map window closes). When the
    /// last drawing was in it, the layer lets go of the port and forgets
    /// the request asked for it: its answer is dropped when it comes, an
    /// image being read is not shown, and nothing is drawn again there.
    void ForgetPort(const tPortView& view) override;
    /// Replaces the question asked when an image failed; without one the
    /// user is asked in a message box (AskImageFailed).
    void SetImageFailedQuestion(ImageFailedQuestion question);
    /// The question after an image of the service at `serverUrl` failed:
    /// the internet map, named by its URL as the list of internet maps
    /// names it, and the failure's cause in the words the service's other
    /// requests use (CMapServerProxy::ResultText), then whether to go on
    /// asking (string 6759); string 6744 with the URL when no cause more
    /// precise than "could not be loaded or read" is known (a reply that is
    /// no readable image).
    [[nodiscard]] static QString ImageFailedText(const std::string& serverUrl,
                                                 const tResult& cause);
    /// The program's question: `text` in a warning with Yes and No; off the
    /// user-interface thread nothing is asked (true).
    [[nodiscard]] static bool AskImageFailed(const QString& text);
    /// A fixed memory an image may take whole before it is drawn piecewise;
    /// 0 (the default) takes the "Percent of memory left" setting's share of
    /// the memory available when the image arrives.
    void SetMemoryLimit(std::uint64_t bytes) { m_memoryLimit = bytes; }
    /// The "Percent of memory left" share of `available` bytes: the
    /// program's setting on the user-interface thread, its default off it.
    [[nodiscard]] static std::uint64_t MemoryLimit(std::uint64_t available);
    [[nodiscard]] std::shared_ptr<tRasterBackgroundItem> GetPrintImage() const;
    /// A disabled layer (the user gave up after a failed image) draws
    /// nothing and asks for nothing until it is enabled again.
    void SetEnabled(bool enabled) { m_enabled.store(enabled); }
    [[nodiscard]] bool IsEnabled() const { return m_enabled.load(); }
    [[nodiscard]] int GetRequestId() const;
    [[nodiscard]] std::shared_ptr<tRasterBackgroundItem> GetCurrentImage() const;

    /// The adapter's result callback (user-interface thread); takes the
    /// image file out of the result and has it read on a thread of its
    /// own. The image is swapped in (or refused, or the failure asked
    /// about) on the user-interface thread when it has been read.
    void OnImageReady(tMapServerResult& result);
    /// Images being read for the screen.
    [[nodiscard]] std::size_t GetDecodingCount() const { return m_jobs.size(); }
    /// The image of the view as it now stands has arrived, and the layer's
    /// latest drawing drew it whole: once that drawing's port has finished
    /// (its "drawing finished"), the window shows it. User-interface thread.
    [[nodiscard]] bool ShowsImageOf(const tPortView& view) const;
    /// A drawing kept from the lock owes the window a redraw that has not
    /// been asked for yet.
    [[nodiscard]] bool IsRedrawOwed() const { return m_redrawOwed.load(); }

    /// An image's size in pixels.
    struct tImageSize
    {
        int width = 0;
        int height = 0;
    };
    /// The message shown, once for the layer, when a reply is larger than
    /// what was asked for.
    static constexpr int kImageRefusedMessage = 6758;
    /// The message shown, once for the layer, when a reply's image file
    /// ends before its image does: what it holds is shown.
    static constexpr int kImageCutShortMessage = 6776;
    /// A side of a reply may pass the side asked for by this factor and
    /// these pixels: servers round, and some send a little more.
    static constexpr int kReplyMarginFactor = 2;
    static constexpr int kReplyMarginPixels = 64;
    /// Whether a reply of `sent` pixels answers a request for `asked`.
    [[nodiscard]] static bool ReplyFits(const tImageSize& sent, const tImageSize& asked);

    /// The largest print image asked for, a side.
    static constexpr int kLargestPrintSide = 8192;
    /// The print image's size for a drawing of `drawnWidth` × `drawnHeight`
    /// device pixels: as many pixels as the screen (`screenWidth` ×
    /// `screenHeight`) shows across the drawing, times `factorPercent` / 100;
    /// a side over kLargestPrintSide scales both down alike. False when a
    /// side is under 4 pixels or a value is not usable.
    [[nodiscard]] static bool PrintImageSize(double drawnWidth,
                                             double drawnHeight,
                                             int screenWidth,
                                             int screenHeight,
                                             int factorPercent,
                                             int& width,
                                             int& height);
    /// Past this many device pixels to an image pixel the image of an
    /// earlier view is not drawn: it would show a few blown-up pixels.
    static constexpr double kLargestMagnification = 64.0;
    /// Device pixels of the view per pixel of the image, the larger of the
    /// two axes; 0 when either cannot be told.
    [[nodiscard]] static double Magnification(const tRasterBackgroundItem& image, tPortView& view);
    /// The image is drawn in the view: its magnification is known and not
    /// past kLargestMagnification.
    [[nodiscard]] static bool ShowsUsefully(const tRasterBackgroundItem& image, tPortView& view);
    /// The path of the item's image file; empty without one.
    [[nodiscard]] static std::string GetImagePath(const tRasterBackgroundItem* item);
    /// Removes the downloaded image and its world file ("name.wld"), unless
    /// the client keeps a log; nothing for an empty path.
    static void DeleteImageFiles(const std::string& path, bool logging);

private:
    struct tDecodeJob;
    /// An image file read as far as it is before it is shown.
    struct tOpenedImage
    {
        std::unique_ptr<tBackgroundRasterFile> file;  // null: failed or refused
        bool refused = false;                         // larger than asked for
        tImageSize size;                              // as its header says
        std::int32_t status = 0;                      // why no file was opened (kImageStatus...)
    };
    /// Opens the downloaded image; any thread. Refused when it is larger
    /// than `asked`; a whole image that fits `limit` is decoded at once.
    [[nodiscard]] static tOpenedImage OpenImage(const std::string& path,
                                                std::unique_ptr<CtCoordinateConverter> converter,
                                                std::uint64_t limit,
                                                const tImageSize& asked);
    /// The converter an image file of the service needs (null: none).
    [[nodiscard]] std::unique_ptr<CtCoordinateConverter> MakeImageConverter() const;
    [[nodiscard]] std::shared_ptr<tRasterBackgroundItem> MakeImageItem(
        std::unique_ptr<tBackgroundRasterFile> file);
    /// Takes the images read so far (user-interface thread).
    void OnDecoded();
    void TakeDecoded(tDecodeJob& job);
    /// A drawing that could not take the lock in time did none of its
    /// work: the window of the last drawing is drawn again (posted by the
    /// drawing thread, once until it is done; user-interface thread).
    void OweRedraw();
    void RedrawOwed();
    /// Draws the whole window of `view` again, into its buffers.
    static void RedrawAll(tBufferedArtistView* view);
    /// The buffered view of the last drawing's port; under the lock.
    [[nodiscard]] tBufferedArtistView* LastView() const;
    /// No request is on its way any more (under the lock): a drawing of
    /// its view asks again.
    void ForgetPending();
    /// The same for the request of the tag when it is still the newest
    /// (takes the lock).
    void ForgetFailed(int tag);
    void AskAfterFailure(const tResult& cause);
    void ShowRefusal(const tImageSize& sent, const tImageSize& asked);
    void ShowCutShort();
    [[nodiscard]] bool ConvertCorner(double& x, double& y);
    void ReleaseImage(std::shared_ptr<tRasterBackgroundItem> image);
    /// What a print asks the service for: `clip` (drawn units) to whole
    /// device pixels of `view`, in the service's units, and the image's
    /// size at the printing factor. False when none can be asked for.
    [[nodiscard]] bool PrintRequest(const tPortView& view,
                                    const tExtents& clip,
                                    tExtents& service,
                                    int& width,
                                    int& height);
    /// Asks for the print's image and waits for it; the print's progress
    /// names the map meanwhile and its Cancel ends the wait. None when the
    /// print was cancelled before.
    [[nodiscard]] std::optional<tMapServerResult> RequestPrintImage(CMapServerAdapter& adapter,
                                                                    const tPortView& view,
                                                                    const tExtents& service,
                                                                    int width,
                                                                    int height);
    /// The image of the answer kept for the print of `rect` (the previous
    /// one let go); null when the answer holds no image this layer takes.
    [[nodiscard]] std::shared_ptr<tRasterBackgroundItem> KeepPrintImage(
        const tMapServerResult& answer,
        int width,
        int height,
        const tExtents& rect);
    [[nodiscard]] bool IsClientLogging() const;

    tExtents m_limit;
    CMapServerAdapter* m_adapter;  // not owned
    std::unique_ptr<CtCoordinateConverter> m_converter;
    double m_unitScale;
    tRefHandle<tPort> m_port;  // of the last drawing while it is in the list
    std::atomic<int> m_technology{-1};
    bool m_skipNextRequest = false;
    bool m_currentDrawn = false;  // the latest screen drawing drew m_current whole
    std::shared_ptr<tRasterBackgroundItem> m_current;
    std::shared_ptr<tRasterBackgroundItem> m_printImage;
    int m_requestId = 0;
    tExtents m_printRect;
    tExtents m_currentView;
    tExtents m_currentRect;
    tExtents m_pendingView;  // of the request on its way, if any
    tExtents m_pendingRect;
    std::atomic<bool> m_enabled{true};
    std::atomic<bool> m_cancel{false};
    std::uint64_t m_memoryLimit = 0;  // 0: from the setting
    ImageFailedQuestion m_question;
    tImageSize m_pendingSize;  // of the newest request
    int m_resets = 0;          // ResetRequests so far
    bool m_refusalShown = false;
    bool m_cutShortShown = false;
    /// Images being read (user-interface thread), and the target that
    /// their threads, and a drawing that owes a redraw, post to.
    std::list<std::unique_ptr<tDecodeJob>> m_jobs;
    std::unique_ptr<plat::MessageTarget> m_messages;
    static constexpr unsigned kDecodedMessage = 0x0417;
    static constexpr unsigned kRedrawOwedMessage = 0x0418;
    std::atomic<bool> m_redrawOwed{false};
    mutable std::mutex m_lock;

protected:
    /// The lock of the images and extents, for a subclass that must hold
    /// it as the other thread would.
    [[nodiscard]] std::mutex& ImagesLock() const { return m_lock; }
};
