#include "backgrounds/kinds/ImageKind.h"

#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundKinds.h"
#include "backgrounds/BackgroundLoader.h"
#include "backgrounds/LayerItems.h"
#include "backgrounds/LayerStyles.h"
#include "backgrounds/images/BackgroundRasterFile.h"
#include "backgrounds/images/ImageRefusal.h"
#include "backgrounds/images/RasterBackgroundItem.h"
#include "backgrounds/webmap/FileSniffer.h"
#include "core/messages/ResString.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "mapview/artists/MapDisplayList.h"
#include "platform/kernel/SystemMemory.h"
#include "platform/kernel/WorkerThread.h"
#include "readers/image/ImageStatus.h"
#include "readers/image/RasterImageFile.h"

#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

constexpr int kImageNotUsable = 6722;
constexpr int kMrSidNotShown = 5803;

/// Decodes an image whole on a thread of its own, so that the load's
/// progress dialog stays live however long the decoder works between two
/// chunks: the user-interface thread moves the progress on and hands a
/// Cancel over (the user's, or the quit signal's), and the decoder stops at
/// its next band or row group. An image whose file ends before its rows do
/// (cut short, or a header that claims more than the file holds) is not
/// held whole: the decoding stops where the file's data do, and the
/// drawing decodes what each view shows.
class tImageDecodeThread : public tThread
{
public:
    tImageDecodeThread(tBackgroundRasterFile& file, const plat::BitmapInfoHeader& header)
        : m_file(file)
        , m_header(header)
    {}
    ~tImageDecodeThread() override { Join(); }
    tImageDecodeThread(const tImageDecodeThread&) = delete;
    tImageDecodeThread& operator=(const tImageDecodeThread&) = delete;

    /// Waits up to `wait` for the decoding to end; true once it has.
    bool WaitDone(std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_doneMutex);
        return m_doneChanged.wait_for(lock, wait, [this] { return m_done; });
    }
    void Cancel() { m_cancel.store(true); }
    [[nodiscard]] std::int32_t Percent() const { return m_percent.load(); }
    /// The decoder's status; valid once WaitDone answered true.
    [[nodiscard]] std::int32_t Result() const { return m_result; }
    [[nodiscard]] bool DataEnded() const { return m_dataEnded.load(); }

protected:
    void ThreadBody() override
    {
        m_file.SetProgressCallback(&OnPercent, this, 0);
        const QPointF low = m_file.GetWorldMin();
        const QPointF high = m_file.GetWorldMax();
        m_result = m_file.RenderRegion(tImagePoint{low.x(), low.y(), 0.0},
                                       tImagePoint{high.x(), high.y(), 0.0},
                                       plat::RECT{0, 0, m_header.width, std::abs(m_header.height)});
        m_file.SetProgressCallback(nullptr, nullptr, 0);
        if (m_file.IsCutShort()) {
            m_dataEnded.store(true);  // found after the last progress call
        }
        if (m_dataEnded.load()) {
            // Not held whole: the drawing decodes what each view shows. The
            // image goes here, since returning a large block takes a while.
            m_file.ReleaseDisplay();
        }
        {
            const std::scoped_lock lock(m_doneMutex);
            m_done = true;
        }
        m_doneChanged.notify_all();
    }

private:
    static int OnPercent(void* user, std::int32_t percent)
    {
        auto& self = *static_cast<tImageDecodeThread*>(user);
        self.m_percent.store(percent);
        const tImageDecoder* decoder = self.m_file.GetDecoder();
        if (decoder != nullptr && decoder->HasDataEnded()) {
            self.m_dataEnded.store(true);
            return 1;
        }
        return self.m_cancel.load() ? 1 : 0;
    }

    tBackgroundRasterFile& m_file;
    plat::BitmapInfoHeader m_header;
    std::atomic<std::int32_t> m_percent{0};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_dataEnded{false};
    std::int32_t m_result = kImageStatusOk;
    std::mutex m_doneMutex;
    std::condition_variable m_doneChanged;
    bool m_done = false;  // guarded by m_doneMutex
};

/// Decodes `file` whole on a thread of its own under the load's progress
/// (whole percentages, scaled to the file's bytes): the decoder's status,
/// kImageStatusCancelled after Cancel. `dataEnded` tells that the file ended
/// before its image and was not decoded whole.
std::int32_t DecodeWhole(tBackgroundRasterFile& file,
                         const plat::BitmapInfoHeader& header,
                         tLoadProgress& progress,
                         bool& dataEnded)
{
    // The progress dialog handles its events at least this often.
    constexpr std::chrono::milliseconds kPoll{20};
    tImageDecodeThread thread(file, header);
    if (!thread.Start()) {
        return kImageStatusNoMemory;  // no thread to be had
    }
    while (!thread.WaitDone(kPoll)) {
        if (tLoadProgress::Callback(&progress, thread.Percent()) != 0) {
            thread.Cancel();
        }
    }
    thread.Join();
    dataEnded = thread.DataEnded();
    if (!dataEnded && tLoadProgress::Callback(&progress, thread.Percent()) != 0) {
        return kImageStatusCancelled;
    }
    return thread.Result();
}

std::unique_ptr<tDisplayList> ReadImage(CBackgroundLoader& loader,
                                        CBackgroundEntry& entry,
                                        tLoadProgress& progress)
{
    auto file = std::make_unique<tBackgroundRasterFile>(
        entry.GetLoadedFileName(), nullptr, plat::GetMemoryPageSize(), loader.GetImageMemoryLimit(),
        true, true, 1.0, 0.0, 0.0, true);
    std::int32_t open = file->Open();
    if (open >= 0 && file->GetWorldFileFault() != tRasterImageFile::WorldFileFault::None) {
        // Read, but of no size on the map: refused for its world file.
        open = kImageStatusBadWorldFile;
    }
    if (open < 0) {
        static_cast<void>(loader.AskContinue(entry.fileName, ImageRefusalText(open, file.get())));
        return nullptr;
    }
    const QPointF min = file->GetWorldMin();
    const QPointF max = file->GetWorldMax();
    tExtents extents;
    extents.Set(min.x(), min.y(), max.x(), max.y());
    extents.Normalize(0);
    double factor = 1.0;
    const CtCoordinateSystem* own = entry.GetCoordinateSystem();
    if (own == nullptr || !CheckImageExtents(extents, *own, factor)) {
        static_cast<void>(loader.AskContinue(entry.fileName, LoadResString(kImageNotUsable)));
        return nullptr;
    }
    if (const std::int32_t scaled = factor != 1.0 ? file->SetUnitFactor(factor) : 0; scaled < 0) {
        static_cast<void>(loader.AskContinue(entry.fileName, ImageRefusalText(scaled, file.get())));
        return nullptr;
    }
    // An image that fits the memory whole is decoded now, once, at its own
    // resolution: the drawing thread then only copies from it. The reader
    // reports whole percentages, which the scale turns into bytes.
    plat::BitmapInfoHeader header;
    if (file->GetImageInfo(&header) == kImageStatusOk) {
        const std::int64_t bytes = tRasterImageFile::GetRowStride(header.width, header.bitCount)
                                   * std::abs(std::int64_t{header.height});
        if (bytes > 0 && static_cast<std::uint64_t>(bytes) < file->GetMemoryLimit()) {
            progress.SetScale(static_cast<double>(file->GetFileLength()) / 100.0);
            bool dataEnded = false;
            const std::int32_t decoded = DecodeWhole(*file, header, progress, dataEnded);
            progress.SetScale(1.0);
            if (dataEnded) {
                // Not held whole (the decoding thread let the image go);
                // the user hears that only a part of it is drawn.
                if (loader.AskContinue(entry.fileName, ImageCutShortText())) {
                    return nullptr;
                }
            } else if (decoded == kImageStatusCancelled || progress.IsCancelled()) {
                // Cancel pressed while it was read: the whole load stops.
                loader.Cancel();
                return nullptr;
            } else if (decoded != kImageStatusOk) {
                static_cast<void>(loader.AskContinue(entry.fileName, ImageRefusalText(decoded)));
                return nullptr;
            }
        }
    }
    std::unique_ptr<tDisplayList> list = std::make_unique<tMapDisplayList>();
    auto items = std::make_unique<tLayerItemMap>(loader.GetStyleTable());
    tLayer* layer = image_kind::AddLayerItem(*items, *list, entry.fileName, entry.GetLoadedKind());
    entry.SetLayerItems(std::move(items));
    // The map draws in true colour: an image's colour table is applied as
    // it is decoded, and no window palette is shared.
    auto* item = new tRasterBackgroundItem(std::move(file), nullptr, 0xFFFFFF);
    item->SetLayer(layer);
    list->AddItem(item, false);  // the list owns it
    return list;
}

void LoadImage(CBackgroundLoader& loader, CBackgroundEntry& entry, tLoadProgress& progress)
{
    entry.AttachDisplayList(ReadImage(loader, entry, progress));
}

void LoadMrSid(CBackgroundLoader& loader, CBackgroundEntry& entry, tLoadProgress& /*progress*/)
{
    // This version has no MrSID decoder: the user is told and may go on.
    static_cast<void>(loader.AskContinue(entry.fileName, LoadResString(kMrSidNotShown)));
    entry.AttachDisplayList(nullptr);
}

}  // namespace

void image_kind::Register(background_kind::tRegistry& registry)
{
    const struct
    {
        int stored;
        const char* name;
        background_kind::tLoad load;
    } kinds[] = {
        {tFileSniffer::kBmp, "BMP", &LoadImage},          {tFileSniffer::kTiff, "TIF", &LoadImage},
        {background_kind::kTiffOther, "TIF", &LoadImage}, {tFileSniffer::kMrSid, "SID", &LoadMrSid},
        {tFileSniffer::kJpeg, "JPG", &LoadImage},
    };
    for (const auto& kind : kinds) {
        registry.Add({.stored = kind.stored,
                      .name = kind.name,
                      .family = background_kind::tFamily::kRaster,
                      .load = kind.load});
    }
}

tLayer* image_kind::AddLayerItem(tLayerItemMap& items,
                                 tDisplayList& list,
                                 const QString& path,
                                 int sourceKind)
{
    const QString base = QFileInfo(path).completeBaseName();
    const tLayerKey key(static_cast<int>(tLayerKind::kImage), sourceKind, base, false);
    tLayer* layer = tLayerItemMap::AddLayer(list, key, base);
    tLayerStyle* entry = items.EntryOf(key, true);
    auto& item = items.Add(
        key, std::make_unique<tDisplayListItem>(*entry, list, layer, layer->GetPortMask() != 0));
    static_cast<void>(item.SetVisible(items.VisibilityFor(entry->visible)));
    return layer;
}
