#include "backgrounds/webmap/WebMapLayer.h"

#include "backgrounds/images/RasterBackgroundItem.h"
#include "backgrounds/webmap/WebMapLayerParts.h"
#include "comui/coord/CoordinateConverter.h"
#include "comui/coord/Position.h"
#include "core/messages/StatusBarText.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/geometry/Viewport.h"
#include "graphics/paint/Port.h"
#include "graphics/paint/PortView.h"
#include "platform/user/MessageTarget.h"

#include <QCoreApplication>

#include <cmath>
#include <utility>

// The layer's life, its settings and its drawing for the screen, which asks
// for the visible area's image. The answers are taken in
// WebMapLayerReplies.cpp, the print's image in WebMapLayerPrint.cpp.

namespace {

using webmap_layer::Clip;
using webmap_layer::IsFinite;
using webmap_layer::TryLockFor;

constexpr int kTechPlotter = 0;
constexpr int kTechRasterPrinter = 2;
constexpr int kTechCharStream = 4;
/// Images smaller than this a side are not asked for.
constexpr double kSmallestSide = 3.0;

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

void tWebMapLayer::ForgetPort(const tPortView& view)
{
    tRefHandle<tPort> gone;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (!m_port || m_port.Get() != view.PeekPort()) {
            return;
        }
        // The port outlives its view while a handle holds it: the view is
        // never reached through it again.
        gone = std::exchange(m_port, tRefHandle<tPort>());
        m_requestId = 0;
        m_skipNextRequest = false;
        ForgetPending();
    }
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

bool tWebMapLayer::ShowsImageOf(const tPortView& view) const
{
    const tExtents extent = view.ClientWorldExtents();
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_current && m_currentDrawn && m_currentView == extent;
}

std::shared_ptr<tRasterBackgroundItem> tWebMapLayer::GetPrintImage() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_printImage;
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
    // A stopped drawing of the image says so in the shared cancel flag.
    const bool drawnWhole = current && !m_cancel.load();

    std::unique_lock<std::mutex> guard = TryLockFor(m_lock);
    if (!guard.owns_lock()) {
        // Skipped, not forgotten: without a request the view would stay
        // empty until the next view change.
        OweRedraw();
        return;
    }
    m_currentDrawn = drawnWhole && current == m_current;
    const tExtents viewExtent = view.ClientWorldExtents();
    if (std::exchange(m_skipNextRequest, false) && viewExtent == m_currentView) {
        // The redraw that shows a new image asks for nothing. A drawing of
        // another view (the view moved before that redraw ran) asks, or
        // the moved view would keep the image of the one before.
        return;
    }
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
