#include "backgrounds/BackgroundLoader.h"

#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/InternetBackgrounds.h"
#include "backgrounds/LayerStyles.h"
#include "backgrounds/images/BackgroundRasterFile.h"
#include "backgrounds/images/ImageRefusal.h"
#include "backgrounds/images/RasterBackgroundItem.h"
#include "backgrounds/images/ShapefileBackgroundImporter.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "backgrounds/webmap/WebMapLayer.h"
#include "core/geo/CoordTransform.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ProgramSettings.h"
#include "core/text/TextHelpers.h"
#include "data/rvx/RVXDiskFile.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/fastbackdrop/FastBackdropReader.h"
#include "graphics/paint/FillStyle.h"
#include "graphics/paint/FontSpec.h"
#include "mapview/ArtistView.h"
#include "mapview/artists/FeatureLineStyle.h"
#include "mapview/artists/MapDisplayList.h"
#include "mapview/artists/RVXDrawingReader.h"
#include "mapview/artists/TransparentBitmapStyle.h"
#include "platform/gdi/Font.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/SystemMemory.h"
#include "platform/kernel/WorkerThread.h"
#include "platform/user/MessageBox.h"
#include "readers/dxf/DXFImporter.h"
#include "readers/dxf/DXFStatus.h"
#include "readers/image/ImageStatus.h"
#include "readers/image/RasterImageFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>

namespace {

constexpr int kMissingFile = 6713;
constexpr int kProgressCaption = 6716;
constexpr int kQuestion = 6717;
constexpr int kOutOfRange = 6718;
constexpr int kGoOn = 6719;
constexpr int kNotShapefile = 6720;
constexpr int kImageNotUsable = 6722;
constexpr int kUnsupportedEntity = 6742;
constexpr int kNotDxf = 6735;
constexpr int kNotOpened = 6736;
constexpr int kDxfTooLarge = 6737;
constexpr int kDxfBadValue = 6738;
constexpr int kDxfBadCode = 6739;
constexpr int kDxfUnknownTable = 6740;
constexpr int kDxfAtLine = 6741;
constexpr int kDxfAtByte = 6743;
constexpr int kMrSidNotShown = 5803;
constexpr int kNoServiceExtent = 6751;
constexpr int kServiceLayers = 6752;
constexpr int kNoServiceClient = 6753;
constexpr int kImageNotOpened = 5797;

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr std::uint32_t kUnsupportedStatus = 0x810600C9u;

/// A world file's lines are short; anything longer is not one.
constexpr qint64 kWorldFileMaxLine = 256;

QString Formatted(int id, const QString& file)
{
    return LoadResString(id).replace(QStringLiteral("%s"), file);
}

/// A number of a world file's line: blanks around it, "+" or "-", "." or
/// "," as the decimal separator.
bool ParseWorldNumber(QByteArray line, double& value)
{
    line = line.trimmed();
    line.replace(',', '.');
    if (line.startsWith('+')) {
        line.remove(0, 1);
    }
    if (line.isEmpty()) {
        return false;
    }
    const char* begin = line.constData();
    const char* end = begin + line.size();
    const auto [next, error] = std::from_chars(begin, end, value);
    return error == std::errc() && next == end && std::isfinite(value);
}

/// The settings of the program, when it has them (not every test does).
const tProgramSettings* ProgramSettings()
{
    const auto* hub = plat::Services::Find<tCommonSettings>();
    return hub != nullptr ? &hub->GetProgramSettings() : nullptr;
}

/// Decodes an image whole on a thread of its own, so that the load's
/// progress dialog stays live however long the decoder works between two
/// chunks: the user-interface thread moves the progress on and hands a
/// Cancel over, and the decoder stops at its next band or row group. An
/// image whose file ends before its rows do (a header that claims more than
/// the file holds) is not decoded whole: the decoding stops there, before
/// the library's filling of the missing rows takes memory, and the drawing
/// decodes what each view shows.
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

tExtents Box(double x1, double y1, double x2, double y2)
{
    tExtents e;
    e.Set(x1, y1, x2, y2);
    e.Normalize(0);
    return e;
}

/// The display list and its items and layers go.
void Destroy(std::unique_ptr<tDisplayList>& list)
{
    CBackgroundEntry::DestroyDisplayList(std::move(list));
}

/// The data-file reader of the backgrounds: each feature type's layer and
/// styles come from the layer items.
class tLayeredDrawingReader : public tRVXDrawingReader
{
public:
    tLayeredDrawingReader(tRVXFile& file,
                          tDisplayList& list,
                          const CtCoordinateSystem& system,
                          tLayerItemMap& items,
                          const tLayerSymbols& symbols)
        : tRVXDrawingReader(file, list, system)
        , m_list(list)
        , m_items(items)
        , m_symbols(symbols)
    {}

protected:
    void GetStyles(const std::string& name,
                   const std::string& /*code*/,
                   std::int32_t kind,
                   tLayer*& layer,
                   tPointStyle*& symbol,
                   tLineStyleBase*& line,
                   tFillStyle*& fill) override
    {
        tDisplayListItem* item = nullptr;
        const QString layerName =
            kind == kOutsideKind ? QString::fromLatin1(kOutsideName) : QString::fromStdString(name);
        layer = m_items.GetFeatureLayer(m_list, layerName, kind, m_symbols, &item);
        symbol = nullptr;
        line = nullptr;
        fill = nullptr;
        if (item != nullptr) {
            if (kind == kPointKind || kind == kFlagpinKind) {
                symbol = item->GetSymbolStyle();
            }
            line = item->GetLineStyle();
            fill = item->GetFillStyle();
        }
    }

private:
    tDisplayList& m_list;
    tLayerItemMap& m_items;
    tLayerSymbols m_symbols;
};

}  // namespace

// ---------------------------------------------------------------------------
// tLoadProgress

tLoadProgress::tLoadProgress(const QString& caption, double total)
    : CProgress(nullptr, total)
{
    if (!caption.isEmpty()) {
        SetCaption(caption);
    }
}

std::int32_t tLoadProgress::Callback(void* progress, std::int64_t value)
{
    auto& self = *static_cast<tLoadProgress*>(progress);
    const auto scaled = static_cast<std::int64_t>(static_cast<double>(value) * self.m_scale);
    self.m_running += scaled - self.m_last;
    self.m_last = scaled;
    self.SetPosition(static_cast<double>(self.m_running));
    return self.IsCancelled() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// CBackgroundLoader

CBackgroundLoader::CBackgroundLoader(CLayerStyleTable& table,
                                     const CtCoordinateSystem& system,
                                     tLayerSymbols symbols)
    : m_table(table)
    , m_system(system)
    , m_symbols(std::move(symbols))
{}

std::int64_t CBackgroundLoader::CountWork(CBackgroundEntryList& list)
{
    std::int64_t total = 0;
    for (std::size_t i = 0; i < list.GetCount(); ++i) {
        auto& entry = static_cast<CBackgroundEntry&>(list.At(i));
        if (!entry.shown) {
            continue;
        }
        if (!background_kind::IsFileKind(entry.kind)) {
            total += 1;
            continue;
        }
        const QFileInfo info(entry.GetLoadedFileName());
        if (info.isFile()) {
            total += info.size();
        } else {
            const QString name =
                entry.GetLoadedFileName().isEmpty() ? entry.fileName : entry.GetLoadedFileName();
            static_cast<void>(CMessage::Error(Formatted(kMissingFile, name)).Show());
            entry.shown = false;
        }
    }
    return total;
}

bool CBackgroundLoader::LoadAll(CBackgroundEntryList& list)
{
    if (list.GetCount() == 0) {
        return true;
    }
    const std::int64_t total = CountWork(list);
    if (total == 0) {
        return true;
    }
    tLoadProgress progress({}, static_cast<double>(total));
    progress.SetCaption(LoadResString(kProgressCaption));
    for (std::size_t i = 0; i < list.GetCount() && !m_cancelled; ++i) {
        auto& entry = static_cast<CBackgroundEntry&>(list.At(i));
        if (background_kind::IsFileKind(entry.kind)
            && !QFileInfo(entry.GetLoadedFileName()).isFile()) {
            continue;
        }
        progress.StartReader();
        if (const background_kind::tDescriptor* kind = background_kind::Find(entry.GetLoadedKind());
            kind != nullptr && kind->load != nullptr) {
            kind->load(*this, entry, progress);
        }
        if (entry.GetTransform() != nullptr) {
            entry.GetTransform()->ResetConverters();
        }
        if (progress.IsCancelled()) {
            m_cancelled = true;
        }
    }
    if (m_cancelled) {
        for (std::size_t i = 0; i < list.GetCount(); ++i) {
            static_cast<CBackgroundEntry&>(list.At(i)).FreeContent();
        }
    }
    progress.End();
    return !m_cancelled;
}

tFontSpec CBackgroundLoader::DrawingFont()
{
    if (const tProgramSettings* settings = ProgramSettings()) {
        const plat::LogFont& print = settings->GetPrintFont();
        if (print.height != 0) {
            return tFontSpec::FromFont(*plat::CreateFontIndirect(print));
        }
    }
    if (IsJapaneseLocale()) {
        return tFontSpec::FromFont(*plat::GetStockSystemFont());
    }
    return {0, QStringLiteral("Arial")};
}

std::uint64_t CBackgroundLoader::ImageMemoryLimit(std::uint64_t available)
{
    const tProgramSettings* settings = ProgramSettings();
    return tProgramSettings::ShareOfMemory(settings != nullptr
                                               ? settings->GetPercentOfMemoryLeft()
                                               : tProgramSettings::kDefaultPercentOfMemoryLeft,
                                           available);
}

bool CBackgroundLoader::AskContinue(const QString& fileName, const QString& reason)
{
    QString text = LoadResString(kQuestion);
    text.replace(QStringLiteral("%1"), fileName).replace(QStringLiteral("%2"), reason);
    text += QStringLiteral("\n") + LoadResString(kGoOn);
    const bool cancel = CMessage::WarningQuestion(text).Show() != plat::IDYES;
    if (cancel) {
        m_cancelled = true;
    }
    return cancel;
}

QString CBackgroundLoader::ErrorText(std::uint32_t status)
{
    if (status == kUnsupportedStatus) {
        return LoadResString(kUnsupportedEntity);
    }
    const bool coded = status == 0x80070026u || (status >= 0x81050001u && status <= 0x81050002u)
                       || (status >= 0x81050004u && status <= 0x81050013u) || status == 0x810600CAu
                       || status == static_cast<std::uint32_t>(kCancelledStatus)
                       || (status >= 0x81070001u && status <= 0x8107001Bu) || status == 0x01050003u
                       || status == 0x01050014u;
    if (!coded) {
        return {};
    }
    return QString::asprintf("Code: 0x%08X", status);
}

bool CBackgroundLoader::CheckReach(CBackgroundEntry& entry, const tExtents& extents)
{
    tCoordTransform* transform = entry.GetTransform();
    if (transform == nullptr
        || transform->CanTransformRect(extents.x1, extents.y1, extents.x2, extents.y2)) {
        return true;
    }
    return !AskContinue(entry.fileName, LoadResString(kOutOfRange));
}

QString CBackgroundLoader::DxfErrorText(std::int32_t status, std::int64_t line, std::int64_t offset)
{
    // Where the reader failed: the line of a text file, the byte of a
    // binary one.
    const QString where = line > 0
                              ? LoadResString(kDxfAtLine).arg(line)
                              : LoadResString(kDxfAtByte).arg(std::max<std::int64_t>(offset, 0));
    switch (status) {
    case kDXFStatusTooLarge:
        return LoadResString(kDxfTooLarge)
            .arg(tDXFImporter::kMaxExpandedItems)
            .arg(tDXFImporter::kMaxExpandedVertices)
            .arg(tDXFImporter::kMaxInsertDepth);
    case kDXFStatusBadValue:
        return LoadResString(kDxfBadValue).arg(where);
    case kDXFStatusBadCode:
        return LoadResString(kDxfBadCode).arg(where);
    case kDXFStatusUnknownTable:
        return LoadResString(kDxfUnknownTable).arg(where);
    case kDXFStatusNotDXF:
    case kDXFStatusNoSection:
        return LoadResString(kNotDxf);
    default: {
        const QString coded = ErrorText(static_cast<std::uint32_t>(status));
        return coded.isEmpty() ? LoadResString(kNotDxf) : coded;
    }
    }
}

std::unique_ptr<tDisplayList> CBackgroundLoader::LoadDxf(CBackgroundEntry& entry,
                                                         tLoadProgress& progress)
{
    std::unique_ptr<tDisplayList> list = std::make_unique<tMapDisplayList>();
    auto items = std::make_unique<tLayerItemMap>(m_table);
    tLayerItemMap& map = *items;
    entry.SetLayerItems(std::move(items));
    // The drawing's coordinates are the system's own grid or latitude and
    // longitude: a projected system's false origin is part of them, and no
    // system here shifts or turns its drawings, so none is applied.
    tDXFImporter importer(list.get(), entry.GetLoadedFileName(), DrawingFont(),
                          tDXFReader::kRecordFlat, tDXFReader::kFormatDetect,
                          entry.GetUnitsFactor(), 0.0, 0.0, true);
    importer.SetProgressCallback(
        [](void* user, std::int64_t value) {
            return static_cast<int>(tLoadProgress::Callback(user, value));
        },
        &progress, false);
    const std::int32_t read = importer.Read();
    if (read < 0 && read != kDXFStatusNoSection) {
        // Not a drawing the reader takes: said, not passed over in silence.
        if (read == kDXFStatusCancelled) {
            m_cancelled = true;
        } else {
            static_cast<void>(
                AskContinue(entry.fileName, DxfErrorText(read, importer.GetErrorLine(),
                                                         importer.GetErrorOffset())));
        }
        Destroy(list);
        return nullptr;
    }
    const tDXFPoint3 min = importer.GetDrawingMin();
    const tDXFPoint3 max = importer.GetDrawingMax();
    tExtents extents = Box(min.x, min.y, max.x, max.y);
    bool reached = true;
    if (IsEmptyExtents(extents)) {
        tDXFPoint3 first;
        importer.GetFirstEntityPoint(first);
        tCoordTransform* transform = entry.GetTransform();
        if (transform != nullptr && !transform->CanTransformPoint(first.x, first.y)) {
            reached = !AskContinue(entry.fileName, LoadResString(kOutOfRange));
        }
    } else {
        reached = CheckReach(entry, extents);
    }
    if (!reached) {
        Destroy(list);
        return nullptr;
    }
    const std::int32_t body = importer.ReadBody();
    if (body == kDXFStatusCancelled) {
        m_cancelled = true;
    } else if (body < 0) {
        static_cast<void>(AskContinue(entry.fileName, DxfErrorText(body, importer.GetErrorLine(),
                                                                   importer.GetErrorOffset())));
    }
    if (!m_cancelled) {
        map.AddDxfLayers(*list);
    }
    if (m_cancelled || body < 0) {
        Destroy(list);
        return nullptr;
    }
    return list;
}

std::unique_ptr<tDisplayList> CBackgroundLoader::LoadShapefile(CBackgroundEntry& entry,
                                                               tLoadProgress& progress)
{
    std::unique_ptr<tDisplayList> list = std::make_unique<tMapDisplayList>();
    // The layer is named by the file's name without its folder: a cache
    // keeps 31 bytes of a layer name, and its ".shp" name finds the
    // shapefile's style again. No shift and no half turn, as for drawings.
    tShapefileBackgroundImporter importer(entry.GetLoadedFileName(), nullptr, nullptr, list.get(),
                                          QFileInfo(entry.fileName).fileName(),
                                          entry.GetUnitsFactor(), 0.0, 0.0, true);
    QString reason;
    bool failed = false;
    if (!importer.IsValid()) {
        reason = LoadResString(kNotShapefile);
        failed = true;
    } else {
        const tShapePoint2 min = importer.GetWorldMin();
        const tShapePoint2 max = importer.GetWorldMax();
        tCoordTransform* transform = entry.GetTransform();
        if (transform != nullptr && !transform->CanTransformRect(min.x, min.y, max.x, max.y)) {
            reason = LoadResString(kOutOfRange);
            failed = true;
        }
    }
    if (!failed) {
        importer.SetProgressCallback(
            [](void* user, std::int64_t position) {
                return tLoadProgress::Callback(user, position);
            },
            &progress);
        auto items = std::make_unique<tLayerItemMap>(m_table);
        tLayerItemMap& map = *items;
        entry.SetLayerItems(std::move(items));
        tPointStyle* point = nullptr;
        tLineStyleBase* line = nullptr;
        map.AddShapefile(*list, entry.GetLoadedFileName(), importer.GetKind(), m_symbols, &point,
                         &line);
        importer.SetPointStyle(point);
        importer.SetLineStyle(line);
        const std::int32_t status = importer.ReadAll();
        if (status >= 0) {
            map.AttachShapefileLayer(importer.GetLayer());
        } else if (status == kShapeStatusCancelled) {
            m_cancelled = true;
        } else {
            failed = true;
        }
    }
    if (m_cancelled) {
        Destroy(list);
        return nullptr;
    }
    if (failed) {
        static_cast<void>(AskContinue(entry.fileName, reason));
        Destroy(list);
        return nullptr;
    }
    return list;
}

std::unique_ptr<tDisplayList> CBackgroundLoader::LoadDataFile(CBackgroundEntry& entry,
                                                              tLoadProgress& progress)
{
    tRVXDiskFile file;
    if (!file.Open(entry.GetLoadedFileName(), plat::FileAccess::Read)) {
        // Said rather than passed over: the user asked for this background.
        static_cast<void>(AskContinue(entry.fileName, LoadResString(kNotOpened)));
        return nullptr;
    }
    std::unique_ptr<tDisplayList> list = std::make_unique<tMapDisplayList>();
    auto items = std::make_unique<tLayerItemMap>(m_table);
    tLayerItemMap& map = *items;
    entry.SetLayerItems(std::move(items));
    const CtCoordinateSystem* own = entry.GetCoordinateSystem();
    tLayeredDrawingReader reader(file, *list, own != nullptr ? *own : m_system, map, m_symbols);
    reader.SetProgress([&progress](std::int64_t position) {
        return tLoadProgress::Callback(&progress, position) == 0;
    });
    const std::int32_t status = reader.Read();
    static_cast<void>(file.Close());
    if (status == tRVXDrawingReader::kCancelled || status == kCancelledStatus) {
        m_cancelled = true;
        Destroy(list);
        return nullptr;
    }
    if (status != 0) {
        QString reason = ErrorText(static_cast<std::uint32_t>(status));
        if (reason.isEmpty()) {
            reason = LoadResString(kNotOpened);
        }
        static_cast<void>(AskContinue(entry.fileName, reason));
        Destroy(list);
        return nullptr;
    }
    if (list->GetItemCount() == 0) {
        Destroy(list);
        return nullptr;
    }
    if (!CheckReach(entry, list->GetExtents(true))) {
        Destroy(list);
        return nullptr;
    }
    map.ApplyVisibility();
    return list;
}

std::unique_ptr<tDisplayList> CBackgroundLoader::LoadImage(CBackgroundEntry& entry,
                                                           tLoadProgress& progress)
{
    const std::uint64_t limit = m_imageMemoryLimit != 0
                                    ? m_imageMemoryLimit
                                    : ImageMemoryLimit(plat::GetAvailablePhysicalMemory());
    auto file = std::make_unique<tBackgroundRasterFile>(entry.GetLoadedFileName(), nullptr,
                                                        plat::GetMemoryPageSize(), limit, true,
                                                        true, 1.0, 0.0, 0.0, true);
    std::int32_t open = file->Open();
    if (open >= 0 && file->GetWorldFileFault() != tRasterImageFile::WorldFileFault::None) {
        // Read, but of no size on the map: refused for its world file.
        open = kImageStatusBadWorldFile;
    }
    if (open < 0) {
        static_cast<void>(AskContinue(entry.fileName, ImageRefusalText(open, file.get())));
        return nullptr;
    }
    const QPointF min = file->GetWorldMin();
    const QPointF max = file->GetWorldMax();
    tExtents extents = Box(min.x(), min.y(), max.x(), max.y());
    double factor = 1.0;
    const CtCoordinateSystem* own = entry.GetCoordinateSystem();
    if (own == nullptr || !CheckImageExtents(extents, *own, factor)) {
        static_cast<void>(AskContinue(entry.fileName, LoadResString(kImageNotUsable)));
        return nullptr;
    }
    if (const std::int32_t scaled = factor != 1.0 ? file->SetUnitFactor(factor) : 0; scaled < 0) {
        static_cast<void>(AskContinue(entry.fileName, ImageRefusalText(scaled, file.get())));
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
                // Not held whole (the decoding thread let the image go).
            } else if (decoded == kImageStatusCancelled || progress.IsCancelled()) {
                // Cancel pressed while it was read: the whole load stops.
                m_cancelled = true;
                return nullptr;
            } else if (decoded != kImageStatusOk) {
                static_cast<void>(AskContinue(entry.fileName, ImageRefusalText(decoded)));
                return nullptr;
            }
        }
    }
    std::unique_ptr<tDisplayList> list = std::make_unique<tMapDisplayList>();
    auto items = std::make_unique<tLayerItemMap>(m_table);
    tLayer* layer = items->AddImage(*list, entry.fileName, entry.GetLoadedKind());
    entry.SetLayerItems(std::move(items));
    // The map draws in true colour: an image's colour table is applied as
    // it is decoded, and no window palette is shared.
    auto* item = new tRasterBackgroundItem(std::move(file), nullptr, 0xFFFFFF);
    item->SetLayer(layer);
    list->AddItem(item, false);  // the list owns it
    return list;
}

std::unique_ptr<tDisplayList> CBackgroundLoader::LoadMrSid(CBackgroundEntry& entry)
{
    // This version has no MrSID decoder: the user is told and may go on.
    static_cast<void>(AskContinue(entry.fileName, LoadResString(kMrSidNotShown)));
    return nullptr;
}

std::unique_ptr<tDisplayList> CBackgroundLoader::LoadInternetMap(CBackgroundEntry& entry)
{
    if (entry.GetProxy() == nullptr) {
        auto proxy = std::make_unique<CMapServerProxy>(entry.GetServerType(),
                                                       entry.GetServiceUrl().toStdString(), true);
        if (proxy->GetClient() == nullptr) {
            static_cast<void>(AskContinue(entry.fileName, LoadResString(kNoServiceClient)));
            return nullptr;
        }
        if (!entry.GetServiceName().isEmpty()) {
            proxy->SetService(entry.GetServiceName().toStdString());
        }
        if (proxy->LoadServiceInfo() != 0) {
            return nullptr;  // the proxy has told the user
        }
        static_cast<void>(
            proxy->SetCoordSys(internet_background::ProxyCoordSys(entry.GetServiceCoordSys())));
        if (proxy->SelectLayers(entry.GetServiceLayers().toStdString()) != 0) {
            static_cast<void>(CMessage::Warning(LoadResString(kServiceLayers)).Show());
        }
        entry.SetProxy(std::move(proxy));
    }
    const CtCoordinateSystem* own = entry.GetCoordinateSystem();
    // The user was told at the wizard's Finish that the extent came from
    // latitude and longitude; a stored map loads without saying it again.
    tExtents extent = own != nullptr ? entry.GetProxy()->GetLayersExtent(*own, false) : tExtents(1);
    double factor = 1.0;
    if (own == nullptr || IsEmptyExtents(extent) || !CheckImageExtents(extent, *own, factor)) {
        static_cast<void>(AskContinue(entry.fileName, LoadResString(kNoServiceExtent)));
        static_cast<void>(entry.TakeProxy());
        return nullptr;
    }
    entry.SetServiceExtent(extent);
    std::unique_ptr<tDisplayList> list = std::make_unique<tMapDisplayList>();
    auto items = std::make_unique<tLayerItemMap>(m_table);
    tLayer* layer = items->AddImage(*list, entry.fileName, entry.GetLoadedKind());
    entry.SetLayerItems(std::move(items));
    // The map shows the service in its own system (images are never
    // converted): the layer sends the view's corners as they are.
    const double unitsFactor = entry.GetUnitsFactor();
    auto* item = new tWebMapLayer(nullptr, nullptr, unitsFactor > 0.0 ? 1.0 / unitsFactor : 1.0,
                                  extent, 1, 1, nullptr, 0);
    item->SetExtent(extent);
    item->SetLayer(layer);
    list->AddItem(item, false);  // the list owns it
    return list;
}

std::unique_ptr<tBackdropDisplayList> CBackgroundLoader::LoadFastBackdrop(CBackgroundEntry& entry,
                                                                          tLoadProgress& progress)
{
    QFile file(entry.GetLoadedFileName());
    if (!file.open(QIODevice::ReadOnly)) {
        m_cancelled = true;
        return nullptr;
    }
    auto list = std::make_unique<tBackdropDisplayList>();
    auto items = std::make_unique<tLayerItemMap>(m_table);
    tLayerItemMap& map = *items;
    entry.SetLayerItems(std::move(items));
    tFastBackdropReader reader(file, *list);
    reader.SetProgress(
        [](void* user, std::uint64_t consumed) {
            return static_cast<int>(
                tLoadProgress::Callback(user, static_cast<std::int64_t>(consumed)));
        },
        &progress);
    std::uint32_t status = reader.ReadHeader();
    if (!FbkFailed(status)) {
        if (CheckReach(entry, reader.GetExtent())) {
            status = reader.ReadRecords(1);
            if (!FbkFailed(status)) {
                map.AddBackdropLayers(*list, m_symbols);
            }
        }
    }
    file.close();
    if (FbkFailed(status) && !m_cancelled) {
        if (status == kFbkStatusReadCancelled) {
            m_cancelled = true;
        } else {
            QString reason = ErrorText(status);
            static_cast<void>(AskContinue(entry.fileName, reason));
        }
    }
    if (m_cancelled || FbkFailed(status)) {
        return nullptr;
    }
    return list;
}

// ---------------------------------------------------------------------------
// World files and image extents

std::int32_t FindWorldFile(const QString& imagePath,
                           double& x0,
                           double& y0,
                           double& sizeX,
                           double& sizeY)
{
    const QString name = tRasterImageFile::MakeWorldFileName(imagePath);
    QFile file(name);
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return kImageStatusNoWorldFile;
    }
    std::array<double, 6> values{};
    for (double& value : values) {
        // A failed read is an empty line; CR of CR-LF lines goes with the
        // blanks.
        const QByteArray line = file.readLine(kWorldFileMaxLine);
        if (!ParseWorldNumber(line, value)) {
            return kImageStatusBadWorldFile;
        }
    }
    sizeX = values[0];
    sizeY = values[3];
    // A turned or sheared image cannot be placed by its corners.
    const double tolerance = 1e-9 * std::max(std::abs(sizeX), std::abs(sizeY));
    if (std::abs(values[1]) > tolerance || std::abs(values[2]) > tolerance) {
        return kImageStatusBadWorldFile;
    }
    x0 = values[4];
    y0 = values[5];
    return 0;
}

bool CheckImageExtents(tExtents& extents, const CtCoordinateSystem& system, double& factor)
{
    factor = 1.0;
    if (IsEmptyExtents(extents) || !system.IsDefined()) {
        return false;
    }
    if (system.IsGeographic()) {
        const int form = ClassifyLatLonPairs(extents.x1, extents.y1, extents.x2, extents.y2);
        if (form == 1) {
            factor = kRadiansPerDegree;
        } else if (form != 2) {
            return false;
        }
    } else {
        const double metres = system.GetGridUnitInMetres();
        factor = metres > 0.0 && std::isfinite(metres) ? metres : 1.0;
    }
    if (factor != 1.0) {
        extents.x1 *= factor;
        extents.y1 *= factor;
        extents.x2 *= factor;
        extents.y2 *= factor;
    }
    if (!system.IsGeographic()) {
        // Both corners must lie where the projection takes them; the
        // extents stay in the system's grid coordinates.
        if (!IsPointValidInSystem(system, extents.x1, extents.y1)
            || !IsPointValidInSystem(system, extents.x2, extents.y2)) {
            return false;
        }
    }
    return true;
}
