#include "backgrounds/webmap/WebMapLayer.h"

#include "backgrounds/images/BackgroundRasterFile.h"
#include "backgrounds/images/RasterBackgroundItem.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "comui/coord/CoordinateConverter.h"
#include "comui/coord/Position.h"
#include "core/geo/CoordTransform.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/messages/StatusBarText.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ProgramSettings.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/geometry/Viewport.h"
#include "graphics/items/ItemTypes.h"
#include "graphics/paint/Port.h"
#include "graphics/paint/PortView.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/ViewPort.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/SystemMemory.h"
#include "platform/kernel/Thread.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageTarget.h"
#include "platform/user/Messages.h"
#include "platform/user/SystemMetrics.h"
#include "readers/image/ImageStatus.h"

#include <QCoreApplication>
#include <QFile>
#include <QRect>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kTechPlotter = 0;
constexpr int kTechRasterPrinter = 2;
constexpr int kTechCharStream = 4;
/// Images smaller than this a side are not asked for.
constexpr double kSmallestSide = 3.0;
/// "The server sent a page instead of the expected reply".
constexpr int kPageInsteadOfImage = 9094;

bool IsFinite(const tExtents& e)
{
    return std::isfinite(e.x1) && std::isfinite(e.y1) && std::isfinite(e.x2) && std::isfinite(e.y2);
}

/// The part of `rect` inside `limit`; empty when they do not meet.
tExtents Clip(tExtents rect, tExtents limit)
{
    rect.Normalize(0);
    limit.Normalize(0);
    if (!rect.Intersects(limit)) {
        return tExtents(1);
    }
    tExtents out;
    out.Set(std::max(rect.x1, limit.x1), std::max(rect.y1, limit.y1), std::min(rect.x2, limit.x2),
            std::min(rect.y2, limit.y2));
    return out;
}

/// The lock when it comes within the layer's wait, else none. Spins with
/// yields: the other side holds it only to swap pointers and extents.
std::unique_lock<std::mutex> TryLockFor(std::mutex& mutex)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(tWebMapLayer::kLockWaitMs);
    do {
        std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
        if (lock.owns_lock()) {
            return lock;
        }
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}

bool Inside(const tExtents& outer, const tExtents& inner)
{
    tExtents o = outer;
    o.Normalize(0);
    return o.ContainsPoint(inner.x1, inner.y1) && o.ContainsPoint(inner.x2, inner.y2);
}

/// Whether an image asked for the view and rectangle serves a drawing of
/// the view in the rectangle.
bool Covers(const tExtents& askedView,
            const tExtents& askedRect,
            const tExtents& view,
            const tExtents& rect)
{
    return view == askedView && (rect == askedRect || Inside(askedRect, rect));
}

}  // namespace

struct tWebMapLayer::tDecodeJob
{
    int tag = 0;
    int resets = 0;  // ResetRequests before it was read
    std::string path;
    tImageSize asked;
    std::unique_ptr<CtCoordinateConverter> converter;
    std::uint64_t limit = 0;
    tOpenedImage opened;  // filled by the thread
    std::thread thread;
    std::atomic<bool> done{false};
};

tWebMapLayer::tWebMapLayer(CMapServerAdapter* adapter,
                           std::unique_ptr<CtCoordinateConverter> converter,
                           double unitScale,
                           const tExtents& world,
                           std::int32_t pixelWidth,
                           std::int32_t pixelHeight,
                           tPalette* palette,
                           std::uint8_t tag)
    : tBitmapItem(world, pixelWidth, pixelHeight, palette, tag)
    , m_adapter(nullptr)
    , m_converter(std::move(converter))
    , m_unitScale(unitScale)
{
    m_messages = std::make_unique<plat::MessageTarget>([this](unsigned message, quintptr, qintptr) {
        if (message == kDecodedMessage) {
            OnDecoded();
        } else if (message == kRedrawOwedMessage) {
            RedrawOwed();
        }
        return qintptr{0};
    });
    // The drawing thread posts to it too: it lives on the user-interface
    // thread whichever thread made the layer.
    if (const QCoreApplication* app = QCoreApplication::instance()) {
        m_messages->moveToThread(app->thread());
    }
    SetServer(adapter);
}

tWebMapLayer::~tWebMapLayer()
{
    // An image being read ends by itself: its size is bounded by the
    // request's.
    for (const std::unique_ptr<tDecodeJob>& job : m_jobs) {
        job->thread.join();
        job->opened.file.reset();
        DeleteImageFiles(job->path, IsClientLogging());
    }
    m_jobs.clear();
    m_messages.reset();
    // The files go while the client still tells whether it logs.
    std::shared_ptr<tRasterBackgroundItem> current;
    std::shared_ptr<tRasterBackgroundItem> print;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        current = std::move(m_current);
        print = std::move(m_printImage);
    }
    ReleaseImage(std::move(print));
    ReleaseImage(std::move(current));
    SetServer(nullptr);
}

tItem* tWebMapLayer::QueryType(std::uint16_t type)
{
    return type == kType ? this : tBitmapItem::QueryType(type);
}

void tWebMapLayer::SetServer(CMapServerAdapter* adapter)
{
    if (adapter == m_adapter) {
        return;
    }
    if (m_adapter != nullptr) {
        m_adapter->SetResultCallback(nullptr);
    }
    {
        // The drawing thread asks through the adapter under the lock.
        const std::lock_guard<std::mutex> guard(m_lock);
        m_adapter = adapter;
    }
    if (m_adapter != nullptr) {
        m_adapter->SetResultCallback([this](tMapServerResult& result) { OnImageReady(result); });
    }
}

CMapServerAdapter* tWebMapLayer::GetServer() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_adapter;
}

void tWebMapLayer::SetExtent(const tExtents& extent)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_limit = extent;
    }
    if (tLayer* layer = GetLayer()) {
        layer->ResetExtents();
        layer->IncludeExtents(extent);
    }
}

tExtents tWebMapLayer::GetExtent() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_limit;
}

void tWebMapLayer::ResetRequests()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    // Also when an image has just arrived: the redraw that shows it asks
    // for the new one.
    m_skipNextRequest = false;
    ++m_resets;
    m_currentView = tExtents();
    m_currentRect = tExtents();
    ForgetPending();
}

void tWebMapLayer::SetImageFailedQuestion(ImageFailedQuestion question)
{
    m_question = std::move(question);
}

int tWebMapLayer::GetRequestId() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_requestId;
}

std::shared_ptr<tRasterBackgroundItem> tWebMapLayer::GetCurrentImage() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_current;
}

std::shared_ptr<tRasterBackgroundItem> tWebMapLayer::GetPrintImage() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_printImage;
}

QString tWebMapLayer::ImageFailedText(const std::string& serverUrl, const tResult& cause)
{
    QString failed = LoadResString(kImageFailedMessage).arg(QString::fromStdString(serverUrl));
    // A page in place of the image is not shown as the service's other
    // pages are: the map asks again at every view change.
    const QString reason = cause.GetCode() == map_server_result::kHtmlReply
                               ? LoadResString(kPageInsteadOfImage) + QLatin1Char('.')
                               : CMapServerProxy::ResultText(cause);
    const qsizetype question = failed.indexOf(QLatin1String("\n\n"));
    if (reason.isEmpty() || question < 0) {
        return failed;
    }
    return reason + failed.mid(question);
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

void tWebMapLayer::Draw(tPortView& view, bool erase, const tExtents& rect)
{
    if (!m_enabled.load()) {
        return;
    }
    tRefHandle<tPort> port = view.GetPort();
    const int technology = port ? port->GetTechnology() : -1;
    m_technology.store(technology);
    if (technology == kTechPlotter || technology == kTechCharStream) {
        return;
    }
    if (technology == kTechRasterPrinter) {
        DrawForPrint(view, erase, rect);
        return;
    }

    // The image is drawn outside the lock, so that an answer arriving
    // meanwhile can be swapped in at once.
    std::shared_ptr<tRasterBackgroundItem> current;
    {
        std::unique_lock<std::mutex> guard = TryLockFor(m_lock);
        if (!guard.owns_lock()) {
            OweRedraw();
            return;
        }
        m_port = port;
        current = m_current;
    }
    if (current && !ShowsUsefully(*current, view)) {
        // An earlier view's image blown up this far shows nothing of the
        // map; the view stays empty until its own image arrives.
        current.reset();
    }
    if (current) {
        current->Draw(view, erase, rect);
    }

    std::unique_lock<std::mutex> guard = TryLockFor(m_lock);
    if (!guard.owns_lock()) {
        // Skipped, not forgotten: without a request the view would stay
        // empty until the next view change.
        OweRedraw();
        return;
    }
    if (m_skipNextRequest) {
        // The redraw that shows a new image asks for nothing.
        m_skipNextRequest = false;
        return;
    }
    const tExtents viewExtent = view.ClientWorldExtents();
    if (m_current && Covers(m_currentView, m_currentRect, viewExtent, rect)) {
        return;
    }
    if (m_requestId != 0 && Covers(m_pendingView, m_pendingRect, viewExtent, rect)) {
        // The view's image is on its way: asking again would throw that
        // answer away, and redraws coming faster than answers would leave
        // the view empty for as long as they come.
        return;
    }
    m_currentView = tExtents();
    m_currentRect = tExtents();
    ForgetPending();
    if (m_adapter == nullptr || !IsFinite(rect) || !IsFinite(viewExtent)
        || view.PeekViewport() == nullptr) {
        return;
    }
    tExtents clip = Clip(rect, m_limit);
    if (clip.IsEmpty()) {
        return;
    }
    const tMatrix& toDevice = view.PeekViewport()->GetFull();
    const QPointF a = toDevice.TransformPoint(clip.x1, clip.y1);
    const QPointF b = toDevice.TransformPoint(clip.x2, clip.y2);
    const double width = std::abs(b.x() - a.x());
    const double height = std::abs(b.y() - a.y());
    if (!(width > kSmallestSide && height > kSmallestSide)) {
        return;
    }
    if (m_converter && (!ConvertCorner(clip.x1, clip.y1) || !ConvertCorner(clip.x2, clip.y2))) {
        return;
    }
    if (m_unitScale != 1.0) {
        clip.x1 *= m_unitScale;
        clip.y1 *= m_unitScale;
        clip.x2 *= m_unitScale;
        clip.y2 *= m_unitScale;
    }
    tStatusBarText::PostBusy(true);
    const int id = m_adapter->RequestImage(clip, static_cast<int>(height), static_cast<int>(width));
    if (id == 0) {
        // Nothing was sent: no answer will stop the busy icon.
        tStatusBarText::PostBusy(false);
    }
    m_requestId = id;
    m_pendingSize = {static_cast<int>(width), static_cast<int>(height)};
    if (id != 0) {
        m_pendingView = viewExtent;
        m_pendingRect = rect;
    }
}

double tWebMapLayer::Magnification(const tRasterBackgroundItem& image, tPortView& view)
{
    const tBackgroundRasterFile* file = image.GetFile();
    const tViewport* viewport = view.PeekViewport();
    if (file == nullptr || viewport == nullptr) {
        return 0.0;
    }
    const plat::BitmapInfoHeader& header = file->GetImageHeader();
    const QPointF min = file->GetWorldMin();
    const QPointF max = file->GetWorldMax();
    const double worldWidth = std::abs(max.x() - min.x());
    const double worldHeight = std::abs(max.y() - min.y());
    if (!(worldWidth > 0.0) || !(worldHeight > 0.0) || header.width <= 0 || header.height == 0) {
        return 0.0;
    }
    // Device pixels per map unit along each axis of the map.
    const tMatrix& toDevice = viewport->GetFull();
    const QPointF origin = toDevice.TransformPoint(min.x(), min.y());
    const QPointF alongX = toDevice.TransformPoint(max.x(), min.y());
    const QPointF alongY = toDevice.TransformPoint(min.x(), max.y());
    const double deviceX = std::hypot(alongX.x() - origin.x(), alongX.y() - origin.y());
    const double deviceY = std::hypot(alongY.x() - origin.x(), alongY.y() - origin.y());
    const double magnification =
        std::max(deviceX / header.width, deviceY / std::abs(header.height));
    return std::isfinite(magnification) ? magnification : 0.0;
}

bool tWebMapLayer::ShowsUsefully(const tRasterBackgroundItem& image, tPortView& view)
{
    const double magnification = Magnification(image, view);
    return magnification > 0.0 && magnification <= kLargestMagnification;
}

bool tWebMapLayer::ConvertCorner(double& x, double& y)
{
    // From the map's display coordinates (latitude and longitude in radians,
    // or grid metres) into the service's system, in the same two forms.
    const auto formOf = [](const CtCoordinateSystem& system) {
        return system.IsGeographic() ? CtPosition::Form::SystemLatLongHeight
                                     : CtPosition::Form::Grid;
    };
    double first = 0.0;
    double second = 0.0;
    double height = 0.0;
    if (!m_converter->Convert(formOf(m_converter->GetSource()), y, x, 0.0,
                              formOf(m_converter->GetTarget()), first, second, height)
        || !std::isfinite(first) || !std::isfinite(second)) {
        return false;
    }
    y = first;
    x = second;
    return true;
}

void tWebMapLayer::DrawForPrint(tPortView& view, bool erase, const tExtents& rect)
{
    std::shared_ptr<tRasterBackgroundItem> print;
    std::shared_ptr<tRasterBackgroundItem> old;
    tExtents clip;
    CMapServerAdapter* adapter = nullptr;
    {
        std::unique_lock<std::mutex> guard = TryLockFor(m_lock);
        if (!guard.owns_lock()) {
            return;
        }
        // The screen's port stays remembered: an answer arriving while
        // printing redraws the window.
        if (m_printImage && m_printRect == rect) {
            print = m_printImage;
        } else {
            old = std::move(m_printImage);
            m_printImage.reset();
            clip = Clip(rect, m_limit);
            adapter = m_adapter;
        }
    }
    if (print) {
        print->Draw(view, erase, rect);
        return;
    }
    ReleaseImage(std::move(old));
    if (adapter == nullptr || !IsFinite(rect) || clip.IsEmpty() || !IsFinite(clip)
        || view.PeekViewport() == nullptr) {
        return;
    }

    // The clipped rectangle in whole device pixels, and back.
    const tMatrix& toDevice = view.PeekViewport()->GetFull();
    const QPointF a = toDevice.TransformPoint(clip.x1, clip.y1);
    const QPointF b = toDevice.TransformPoint(clip.x2, clip.y2);
    const double left = std::round(std::min(a.x(), b.x()));
    const double right = std::round(std::max(a.x(), b.x()));
    const double top = std::round(std::min(a.y(), b.y()));
    const double bottom = std::round(std::max(a.y(), b.y()));
    const tMatrix& toWorld = view.PeekViewport()->GetInverseFull();
    const QPointF c = toWorld.TransformPoint(left, bottom);
    const QPointF d = toWorld.TransformPoint(right, top);
    tExtents service;
    service.Set(c.x(), c.y(), d.x(), d.y());
    service.Normalize(0);

    int width = 0;
    int height = 0;
    const int factor = [] {
        if (plat::IsUiThread()) {
            return plat::Services::Get<tCommonSettings>()
                .GetProgramSettings()
                .GetWebMapPrintingFactor();
        }
        return tProgramSettings::kDefaultWebMapPrintingFactor;
    }();
    if (!PrintImageSize(right - left, bottom - top, plat::GetSystemMetrics(plat::SM_CXSCREEN),
                        plat::GetSystemMetrics(plat::SM_CYSCREEN), factor, width, height)) {
        return;
    }
    {
        // The drawing thread converts with the same converter under the lock.
        std::unique_lock<std::mutex> guard = TryLockFor(m_lock);
        if (!guard.owns_lock()) {
            return;
        }
        if (m_converter
            && (!ConvertCorner(service.x1, service.y1) || !ConvertCorner(service.x2, service.y2))) {
            return;
        }
    }
    // As on the screen, so that the print shows the area the screen shows.
    if (m_unitScale != 1.0) {
        service.x1 *= m_unitScale;
        service.y1 *= m_unitScale;
        service.x2 *= m_unitScale;
        service.y2 *= m_unitScale;
    }

    tStatusBarText::PostBusy(true);
    tMapServerResult answer = adapter->RequestImageSync(service, height, width);
    tStatusBarText::PostBusy(false);
    const bool logging = IsClientLogging();
    if (answer.result.IsError() || answer.imageFile.empty()) {
        DeleteImageFiles(answer.imageFile, logging);
        return;
    }
    const std::uint64_t limit =
        m_memoryLimit != 0 ? m_memoryLimit : MemoryLimit(plat::GetAvailablePhysicalMemory());
    // A reply larger than asked for prints without the map, as a failed one.
    std::shared_ptr<tRasterBackgroundItem> item = MakeImageItem(
        OpenImage(answer.imageFile, MakeImageConverter(), limit, tImageSize{width, height}).file);
    if (!item) {
        DeleteImageFiles(answer.imageFile, logging);
        return;
    }
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        old = std::exchange(m_printImage, item);
        m_printRect = rect;
    }
    ReleaseImage(std::move(old));
    item->Draw(view, erase, rect);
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
        AskAfterFailure({});  // the reply is no image this layer can read
        return;
    }

    std::shared_ptr<tRasterBackgroundItem> old;
    tBufferedArtistView* redraw = nullptr;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        old = std::exchange(m_current, item);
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
        return opened;
    }
    if (latLong) {
        // The map shows latitude and longitude in radians.
        const tImagePoint first = file->GetRawFirstCorner();
        const tImagePoint second = file->GetRawSecondCorner();
        const int kind = ClassifyLatLonPairs(first.x, first.y, second.x, second.y);
        if (kind == 1) {
            if (file->SetUnitFactor(std::numbers::pi / 180.0) != kImageStatusOk) {
                return opened;
            }
        } else if (kind != 2) {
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
        if (file->RenderRegion(tImagePoint{min.x(), min.y(), 0.0},
                               tImagePoint{max.x(), max.y(), 0.0}, pixels)
            != kImageStatusOk) {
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

bool tWebMapLayer::PrintImageSize(double drawnWidth,
                                  double drawnHeight,
                                  int screenWidth,
                                  int screenHeight,
                                  int factorPercent,
                                  int& width,
                                  int& height)
{
    width = 0;
    height = 0;
    if (!(drawnWidth > 0.0) || !(drawnHeight > 0.0) || !std::isfinite(drawnWidth)
        || !std::isfinite(drawnHeight) || screenWidth <= 0 || screenHeight <= 0
        || factorPercent <= 0) {
        return false;
    }
    const double ratio = std::max(screenWidth / drawnWidth, screenHeight / drawnHeight);
    const double factor = factorPercent / 100.0;
    double w = ratio * drawnWidth * factor;
    double h = ratio * factor * drawnHeight;
    const double largest = std::max(w, h);
    if (largest > kLargestPrintSide) {
        // Both sides alike, so that the image keeps its proportions.
        w *= kLargestPrintSide / largest;
        h *= kLargestPrintSide / largest;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return width >= 4 && height >= 4;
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
