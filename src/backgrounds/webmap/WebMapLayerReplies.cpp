#include "backgrounds/images/BackgroundRasterFile.h"
#include "backgrounds/images/ImageRefusal.h"
#include "backgrounds/images/RasterBackgroundItem.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "backgrounds/webmap/WebMapLayer.h"
#include "backgrounds/webmap/WebMapLayerParts.h"
#include "comui/coord/CoordinateConverter.h"
#include "core/geo/CoordTransform.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/messages/StatusBarText.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ProgramSettings.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/ViewPort.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/SystemMemory.h"
#include "platform/kernel/Thread.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageTarget.h"
#include "platform/user/Messages.h"
#include "readers/image/ImageStatus.h"

#include <QFile>
#include <QRect>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>
#include <utility>
#include <vector>

// The answers to the screen's requests: an image read on a thread of its
// own and swapped in, or a failure asked about; the redraws they and a
// skipped drawing owe; the image files.

namespace {

using webmap_layer::TryLockFor;

/// "The server sent a page instead of the expected reply".
constexpr int kPageInsteadOfImage = 9094;

}  // namespace

QString tWebMapLayer::ImageFailedText(const std::string& serverUrl, const tResult& cause)
{
    const QString url = QString::fromStdString(serverUrl);
    // A page in place of the image is not shown as the service's other
    // pages are: the map asks again at every view change.
    const QString reason = cause.GetCode() == map_server_result::kHtmlReply
                               ? LoadResString(kPageInsteadOfImage) + QLatin1Char('.')
                               : CMapServerProxy::ResultText(cause);
    if (reason.isEmpty()) {
        return LoadResString(kImageFailedMessage).arg(url);
    }
    // Both in one pass: a "%2" in the URL is not taken for the cause's place.
    return LoadResString(kImageFailedCauseMessage).arg(url, reason);
}

bool tWebMapLayer::AskImageFailed(const QString& text)
{
    if (!plat::IsUiThread()) {
        return true;  // only the user-interface thread shows message boxes
    }
    return CMessage::WarningQuestion(text, GetMessageOwner()).Show() != plat::IDNO;
}

std::uint64_t tWebMapLayer::MemoryLimit(std::uint64_t available)
{
    int percent = tProgramSettings::kDefaultPercentOfMemoryLeft;
    if (plat::IsUiThread()) {
        percent =
            plat::Services::Get<tCommonSettings>().GetProgramSettings().GetPercentOfMemoryLeft();
    }
    return tProgramSettings::ShareOfMemory(percent, available);
}

void tWebMapLayer::OnImageReady(tMapServerResult& result)
{
    plat::AssertUiThread();
    tStatusBarText::PostBusy(false);
    // The layer takes any file, so that it stays while the client logs.
    std::string path = std::move(result.imageFile);
    result.imageFile.clear();
    const bool logging = IsClientLogging();
    if (result.result.IsError()) {
        DeleteImageFiles(path, logging);
        path.clear();
    }
    tImageSize asked;
    int resets = 0;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_requestId != result.tag) {
            // An older request's answer: a newer view is on its way.
            DeleteImageFiles(path, logging);
            return;
        }
        asked = m_pendingSize;
        resets = m_resets;
        if (path.empty()) {
            ForgetPending();
        }
    }
    if (path.empty()) {
        AskAfterFailure(result.result);
        return;
    }

    // The image is read on a thread of its own: a reply's header may ask
    // for far more than the view needs, and even a fitting image takes a
    // moment to decode. The current image keeps being drawn meanwhile.
    auto job = std::make_unique<tDecodeJob>();
    job->tag = result.tag;
    job->resets = resets;
    job->path = std::move(path);
    job->asked = asked;
    job->converter = MakeImageConverter();
    job->limit =
        m_memoryLimit != 0 ? m_memoryLimit : MemoryLimit(plat::GetAvailablePhysicalMemory());
    tDecodeJob& started = *job;
    QObject* const target = m_messages.get();
    m_jobs.push_back(std::move(job));
    started.thread = std::thread([&started, target] {
        started.opened =
            OpenImage(started.path, std::move(started.converter), started.limit, started.asked);
        started.done.store(true, std::memory_order_release);
        static_cast<void>(plat::PostMessage(target, kDecodedMessage));
    });
}

void tWebMapLayer::OnDecoded()
{
    // Taken out of the list first: a question asked below runs an event
    // loop, in which later jobs may finish and arrive here.
    std::vector<std::unique_ptr<tDecodeJob>> finished;
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if ((*it)->done.load(std::memory_order_acquire)) {
            (*it)->thread.join();
            finished.push_back(std::move(*it));
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
    for (const std::unique_ptr<tDecodeJob>& job : finished) {
        TakeDecoded(*job);
    }
}

void tWebMapLayer::TakeDecoded(tDecodeJob& job)
{
    const bool logging = IsClientLogging();
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_requestId != job.tag) {
            // A newer request went out while the image was read: its
            // answer will come.
            job.opened.file.reset();
            DeleteImageFiles(job.path, logging);
            return;
        }
    }
    if (job.opened.refused) {
        ForgetFailed(job.tag);
        DeleteImageFiles(job.path, logging);
        ShowRefusal(job.opened.size, job.asked);
        return;
    }
    std::shared_ptr<tRasterBackgroundItem> item = MakeImageItem(std::move(job.opened.file));
    if (!item) {
        ForgetFailed(job.tag);
        DeleteImageFiles(job.path, logging);
        // The reply is no image this layer can read: the reader says why.
        AskAfterFailure(
            tResult(ImageRefusalText(job.opened.status), map_server_result::kUnreadableImage));
        return;
    }
    if (item->GetFile()->IsCutShort()) {
        ShowCutShort();  // shown all the same, as far as it goes
    }

    std::shared_ptr<tRasterBackgroundItem> old;
    tBufferedArtistView* redraw = nullptr;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        old = std::exchange(m_current, item);
        m_currentDrawn = false;
        m_currentView = m_pendingView;
        m_currentRect = m_pendingRect;
        ForgetPending();
        // Requests reset while the image was read ask again at once.
        m_skipNextRequest = m_resets == job.resets;
        redraw = LastView();
    }
    ReleaseImage(std::move(old));
    RedrawAll(redraw);
}

void tWebMapLayer::ForgetPending()
{
    m_pendingView = tExtents();
    m_pendingRect = tExtents();
}

void tWebMapLayer::ForgetFailed(int tag)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_requestId == tag) {
        ForgetPending();
    }
}

tBufferedArtistView* tWebMapLayer::LastView() const
{
    auto* port = dynamic_cast<tViewPort*>(m_port.Get());
    return port != nullptr ? dynamic_cast<tBufferedArtistView*>(&port->GetView()) : nullptr;
}

void tWebMapLayer::RedrawAll(tBufferedArtistView* view)
{
    if (view == nullptr) {
        return;
    }
    // The buffered view draws only what is pending: the image must be drawn
    // into the buffer, not only shown from it again.
    view->UpdateClientRect();
    const QRect all(QPoint(0, 0), view->GetClientRecord());
    view->AddPending(all);
    view->GetWindow().Invalidate(all, true);
}

void tWebMapLayer::OweRedraw()
{
    if (!m_redrawOwed.exchange(true)) {
        static_cast<void>(plat::PostMessage(m_messages.get(), kRedrawOwedMessage));
    }
}

void tWebMapLayer::RedrawOwed()
{
    tBufferedArtistView* redraw = nullptr;
    {
        // This thread waits no longer than a drawing does: while another
        // holds the lock, it tries again a moment later.
        std::unique_lock<std::mutex> guard = TryLockFor(m_lock);
        if (!guard.owns_lock()) {
            QTimer::singleShot(kLockWaitMs, m_messages.get(), [this] { RedrawOwed(); });
            return;
        }
        redraw = LastView();
    }
    m_redrawOwed.store(false);
    RedrawAll(redraw);
}

void tWebMapLayer::AskAfterFailure(const tResult& cause)
{
    const std::string url = m_adapter != nullptr ? m_adapter->GetServerURL() : std::string();
    const QString text = ImageFailedText(url, cause);
    const bool goOn = m_question ? m_question(url, text) : AskImageFailed(text);
    if (!goOn) {
        m_enabled.store(false);
    }
}

void tWebMapLayer::ShowCutShort()
{
    // Once for the layer, as a refusal.
    if (std::exchange(m_cutShortShown, true)) {
        return;
    }
    const std::string url = m_adapter != nullptr ? m_adapter->GetServerURL() : std::string();
    const QString text = LoadResString(kImageCutShortMessage).arg(QString::fromStdString(url));
    static_cast<void>(CMessage::Warning(text, GetMessageOwner()).Show());
}

void tWebMapLayer::ShowRefusal(const tImageSize& sent, const tImageSize& asked)
{
    // Once for the layer: a server that keeps answering so would otherwise
    // ask at every view change.
    if (std::exchange(m_refusalShown, true)) {
        return;
    }
    const std::string url = m_adapter != nullptr ? m_adapter->GetServerURL() : std::string();
    const QString text = LoadResString(kImageRefusedMessage)
                             .arg(QString::fromStdString(url))
                             .arg(sent.width)
                             .arg(sent.height)
                             .arg(asked.width)
                             .arg(asked.height);
    static_cast<void>(CMessage::Warning(text, GetMessageOwner()).Show());
}

bool tWebMapLayer::ReplyFits(const tImageSize& sent, const tImageSize& asked)
{
    const auto fits = [](std::int64_t side, std::int64_t askedSide) {
        return side > 0 && side <= askedSide * kReplyMarginFactor + kReplyMarginPixels;
    };
    return fits(sent.width, asked.width) && fits(sent.height, asked.height);
}

std::unique_ptr<CtCoordinateConverter> tWebMapLayer::MakeImageConverter() const
{
    if (!m_converter) {
        return nullptr;
    }
    // The layer's converter runs from the map into the service's system;
    // the image's grid comes back the other way. The drawing thread
    // converts with the layer's one under the lock.
    const std::lock_guard<std::mutex> guard(m_lock);
    return std::make_unique<CtCoordinateConverter>(m_converter->GetTarget(),
                                                   m_converter->GetSource());
}

tWebMapLayer::tOpenedImage tWebMapLayer::OpenImage(const std::string& path,
                                                   std::unique_ptr<CtCoordinateConverter> converter,
                                                   std::uint64_t limit,
                                                   const tImageSize& asked)
{
    tOpenedImage opened;
    const bool latLong = !converter;
    auto file = std::make_unique<tBackgroundRasterFile>(
        QString::fromStdString(path), std::move(converter), plat::GetMemoryPageSize(), limit, true,
        true, 1.0, 0.0, 0.0, true);
    const std::int32_t status = file->Open();
    // The header's size, before anything is decoded: a reply larger than
    // the view asked for is refused, whatever the memory would allow (and
    // also when the reader turned it down for its size).
    const plat::BitmapInfoHeader& header = file->GetImageHeader();
    opened.size = {header.width, static_cast<int>(std::min<std::int64_t>(
                                     std::abs(std::int64_t{header.height}), INT32_MAX))};
    if (opened.size.width > 0 && opened.size.height > 0 && !ReplyFits(opened.size, asked)) {
        opened.refused = true;
        return opened;
    }
    if (status != kImageStatusOk) {
        opened.status = status;
        return opened;
    }
    if (latLong) {
        // The map shows latitude and longitude in radians.
        const tImagePoint first = file->GetRawFirstCorner();
        const tImagePoint second = file->GetRawSecondCorner();
        const int kind = ClassifyLatLonPairs(first.x, first.y, second.x, second.y);
        if (kind == 1) {
            opened.status = file->SetUnitFactor(std::numbers::pi / 180.0);
            if (opened.status != kImageStatusOk) {
                return opened;
            }
        } else if (kind != 2) {
            opened.status = kImageStatusOutside;
            return opened;
        }
    }
    // An image that fits the memory whole is decoded now, once: the drawing
    // thread then only copies it.
    const std::int64_t bytes = tRasterImageFile::GetRowStride(header.width, header.bitCount)
                               * std::abs(std::int64_t{header.height});
    if (bytes > 0 && static_cast<std::uint64_t>(bytes) < limit) {
        const QPointF min = file->GetWorldMin();
        const QPointF max = file->GetWorldMax();
        const plat::RECT pixels{0, 0, header.width, std::abs(header.height)};
        opened.status = file->RenderRegion(tImagePoint{min.x(), min.y(), 0.0},
                                           tImagePoint{max.x(), max.y(), 0.0}, pixels);
        if (opened.status != kImageStatusOk) {
            return opened;
        }
    }
    opened.file = std::move(file);
    return opened;
}

std::shared_ptr<tRasterBackgroundItem> tWebMapLayer::MakeImageItem(
    std::unique_ptr<tBackgroundRasterFile> file)
{
    if (!file) {
        return nullptr;
    }
    auto item = std::make_shared<tRasterBackgroundItem>(std::move(file), GetPalette(), 0xFFFFFF);
    item->SetLayer(GetLayer());
    item->SetCancelFlag(&m_cancel);
    return item;
}

void tWebMapLayer::ReleaseImage(std::shared_ptr<tRasterBackgroundItem> image)
{
    if (!image) {
        return;
    }
    const std::string path = GetImagePath(image.get());
    // A drawing thread may still draw it from its own reference; the
    // files can go meanwhile, as the open file stays readable.
    image.reset();
    DeleteImageFiles(path, IsClientLogging());
}

bool tWebMapLayer::IsClientLogging() const
{
    return m_adapter != nullptr && m_adapter->IsLogging();
}

std::string tWebMapLayer::GetImagePath(const tRasterBackgroundItem* item)
{
    if (item == nullptr || item->GetFile() == nullptr) {
        return {};
    }
    return item->GetFile()->GetPath().toStdString();
}

void tWebMapLayer::DeleteImageFiles(const std::string& path, bool logging)
{
    if (path.empty() || logging) {
        return;
    }
    QFile::remove(QString::fromStdString(path));
    QFile::remove(QString::fromStdString(CMapServerBase::WorldFileName(path)));
}
