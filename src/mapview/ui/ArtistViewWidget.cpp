/*
 * Joins an artist view to a Qt widget. Invalidate collects rectangles in device pixels; the next
 * paintEvent hands them to the view for drawing, then shows whatever picture the surface holds at
 * that moment, with the overlays on top. A message from the surface asks for another paint, which
 * brings newer drawing to the screen. Mouse, wheel and key events are translated into window
 * messages for the view, and Qt's logical coordinates are converted to device pixels on the way in
 * and back on the way out.
 */
#include "mapview/ui/ArtistViewWidget.h"

#include "platform/gdi/ColorRef.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/ImageRows.h"
#include "platform/gdi/SysColors.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/Messages.h"
#include "resources/CursorResources.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

#include <cmath>

namespace {

// The surface and the handler in the constructor must use the same number, so it is registered
// once, at the first call, and kept.
unsigned SurfaceUpdateMessage()
{
    static const unsigned message =
        plat::RegisterWindowMessage(QStringLiteral("VelmorArtistViewUpdate"));
    return message;
}

}  // namespace

// m_registration is declared before m_surface, so its handle already exists when the surface is
// built with it.
CArtistViewWidget::CArtistViewWidget(QWidget* parent)
    : Window(parent)
    , m_surface(
          std::make_shared<plat::WindowSurface>(m_registration.Handle(), SurfaceUpdateMessage()))
{
    // paintEvent covers the area it is asked for itself, so Qt need not fill the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::WheelFocus);
    // Moves must arrive with no button down as well, since each one asks for the cursor.
    setMouseTracking(true);
    m_surface->SetLogPixels(static_cast<int>(std::lround(logicalDpiX() * devicePixelRatioF())));
    m_view = std::make_unique<tArtistView>(*this);
    // Soon enough that a drawing thread stopped for the view hardly idles,
    // late enough that the user-interface thread does not spin meanwhile.
    m_retry.setSingleShot(true);
    m_retry.setInterval(5);
    // The view is looked up when the timer fires, so this keeps working after SetView has replaced
    // it.
    QObject::connect(&m_retry, &QTimer::timeout, this, [this] { m_view->RetryOwedWork(); });
    // Uses update(), not Invalidate: the picture has just been drawn, and invalidating would have
    // the artists draw it again.
    Messages().On(SurfaceUpdateMessage(), [this](quintptr, qintptr) {
        m_surface->TakeUpdate();
        update();
        return 0;
    });
    Messages().On(plat::WM_TIMER, [this](quintptr id, qintptr) {
        (void)m_view->OnInputMessage({plat::WM_TIMER, id, 0});
        return 0;
    });
}

CArtistViewWidget::~CArtistViewWidget()
{
    // Ports draw nothing more; then the layers go, with their artists'
    // ports.
    m_surface->Close();
    // Done by hand because members declared after m_view, such as the regions and the timer, would
    // otherwise be destroyed before it, while the view still refers to this window.
    m_view.reset();
}

// The view must not be null, as it is used without a test everywhere. OnSize is not called here;
// the new view gets its size with the next resizeEvent.
void CArtistViewWidget::SetView(std::unique_ptr<tArtistView> view)
{
    m_view = std::move(view);
}

double CArtistViewWidget::Ratio() const
{
    return devicePixelRatioF();
}

QSize CArtistViewWidget::GetClientSize() const
{
    const double ratio = Ratio();
    return {static_cast<int>(std::lround(width() * ratio)),
            static_cast<int>(std::lround(height() * ratio))};
}

QPoint CArtistViewWidget::ToDevice(const QPoint& point) const
{
    const double ratio = Ratio();
    return {static_cast<int>(std::lround(point.x() * ratio)),
            static_cast<int>(std::lround(point.y() * ratio))};
}

QRect CArtistViewWidget::ToLogical(const QRect& rect) const
{
    const double ratio = Ratio();
    if (ratio == 1.0) {
        return rect;
    }
    const QRectF logical(rect.x() / ratio, rect.y() / ratio, rect.width() / ratio,
                         rect.height() / ratio);
    // Rounds outwards so that no device pixel is missed: at ratio 1.5, x 1 and width 1 become 0.67
    // to 1.33, hence x 0 and width 2.
    return logical.toAlignedRect();
}

void CArtistViewWidget::Invalidate(const QRect& rect, bool erase)
{
    // Parts outside the window are dropped, so the regions hold client pixels alone.
    const QRect area = rect.intersected(QRect(QPoint(0, 0), GetClientSize()));
    if (area.isEmpty()) {
        return;
    }
    (erase ? m_erase : m_draw) += area;
    update(ToLogical(area));
}

void CArtistViewWidget::InvalidateOverlay(const QRect& rect)
{
    // Nothing is recorded in m_erase or m_draw, so the paint copies the picture and draws the
    // overlays without troubling the artists.
    update(ToLogical(rect));
}

void CArtistViewWidget::RetryLater()
{
    // A running timer is left alone; restarting it at each call could put the retry off again and
    // again.
    if (!m_retry.isActive()) {
        m_retry.start();
    }
}

void CArtistViewWidget::SetPointerCapture(bool capture)
{
    if (capture) {
        // Qt can grab the mouse for a visible widget only.
        if (isVisible()) {
            grabMouse();
        }
    } else if (QWidget::mouseGrabber() == this) {
        releaseMouse();
    }
}

void CArtistViewWidget::SetToolCursor(int resource)
{
    m_toolCursor = resource;
    ApplyCursor();
}

void CArtistViewWidget::ApplyCursor()
{
    if (m_pointerHidden) {
        setCursor(Qt::BlankCursor);
        return;
    }
    if (m_toolCursor == 0) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    auto found = m_cursors.find(m_toolCursor);
    if (found == m_cursors.end()) {
        // A number without a picture shows the arrow.
        QCursor cursor(Qt::ArrowCursor);
        if (const std::optional<tCursorResource> picture = FindCursorResource(m_toolCursor)) {
            cursor = QCursor(QPixmap::fromImage(picture->image), picture->hotSpot.x(),
                             picture->hotSpot.y());
        }
        // The arrow standing in for a missing picture is stored as well, so each number is
        // searched for once.
        found = m_cursors.emplace(m_toolCursor, cursor).first;
    }
    setCursor(found->second);
}

void CArtistViewWidget::ShowPointer(bool show)
{
    // The tool's cursor number is kept and comes back when the pointer is shown again.
    m_pointerHidden = !show;
    ApplyCursor();
}

std::optional<QPoint> CArtistViewWidget::GetPointerPos() const
{
    return ToDevice(mapFromGlobal(QCursor::pos(screen())));
}

// The point is rounded to a logical pixel, so the pointer may land beside it: at ratio 1.5, 100
// becomes 67, which is device pixel 101. The result tells whether the pointer reached the rounded
// point.
bool CArtistViewWidget::SetPointerPos(const QPoint& client)
{
    const double ratio = Ratio();
    const QPoint global = mapToGlobal(QPoint(static_cast<int>(std::lround(client.x() / ratio)),
                                             static_cast<int>(std::lround(client.y() / ratio))));
    QCursor::setPos(screen(), global);
    // Some window systems do not let a program move the pointer.
    return QCursor::pos(screen()) == global;
}

bool CArtistViewWidget::HasFocus() const
{
    return hasFocus();
}

void CArtistViewWidget::paintEvent(QPaintEvent* event)
{
    const QSize client = GetClientSize();
    if (client.isEmpty()) {
        return;
    }
    // What was invalidated: erased, then drawn again by the artists' threads.
    if (!m_erase.isEmpty() || !m_draw.isEmpty()) {
        // Both regions are emptied before the view is called, so a rectangle invalidated during
        // these calls waits for the next paint instead of being lost. Erased areas join the drawn
        // ones, and all erasing comes before any drawing.
        const QRegion erase = std::exchange(m_erase, {});
        const QRegion draw = std::exchange(m_draw, {}) + erase;
        for (const QRect& rect : erase) {
            m_view->EraseBackground(rect);
        }
        for (const QRect& rect : draw) {
            m_view->OnDraw(rect);
        }
    }
    const double ratio = Ratio();
    const QRect area = QRectF(event->rect().x() * ratio, event->rect().y() * ratio,
                              event->rect().width() * ratio, event->rect().height() * ratio)
                           .toAlignedRect()
                           .intersected(QRect(QPoint(0, 0), client));
    if (area.isEmpty()) {
        return;
    }
    // The scratch bitmap is kept between paints and made anew when the client size changes.
    if (!m_scratch || m_scratch->image.size() != client) {
        m_scratch = plat::CreateCompatibleBitmap(client.width(), client.height());
        if (!m_scratch) {
            return;
        }
    }
    QImage& scratch = m_scratch->image;
    const QRgb window = plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindow));
    // The picture, under the surface's short lock; where the picture does
    // not reach yet (a window grown before its next drawing), the window
    // colour.
    m_surface->Paint([&](const QImage& front) {
        const QRect shown = area.intersected(front.rect());
        if (shown != area) {
            // Fills the whole area; the part the picture covers is overwritten just below.
            QPainter(&scratch).fillRect(area, QColor::fromRgb(window));
        }
        // Rows can be copied as they are when both formats agree; otherwise a painter converts the
        // pixels.
        if (shown.isEmpty() || front.format() != scratch.format()) {
            if (!shown.isEmpty()) {
                QPainter(&scratch).drawImage(shown, front, shown);
            }
            return;
        }
        plat::CopyImageRows(scratch, front, shown);
    });
    {
        // The inner block ends the device context's use of the scratch bitmap before the widget's
        // painter reads it.
        plat::DeviceContext dc;
        dc.SelectBitmap(m_scratch);
        dc.SelectClipRegion(QRegion(area));
        m_view->DrawOverlays(dc, area);
    }
    QPainter painter(this);
    // The target is fractional so that, scaled by the ratio, it falls on the same device pixels:
    // at 1.5, x 3 and width 6 become 2 and 4.
    painter.drawImage(
        QRectF(area.x() / ratio, area.y() / ratio, area.width() / ratio, area.height() / ratio),
        scratch, area);
}

void CArtistViewWidget::resizeEvent(QResizeEvent* /*event*/)
{
    const QSize client = GetClientSize();
    m_surface->SetLogPixels(static_cast<int>(std::lround(logicalDpiX() * Ratio())));
    // The surface gets its new size before the view does, so that drawing started by the view
    // meets the new size.
    m_surface->SetClientSize(client);
    m_view->OnSize(client.width(), client.height());
    m_view->InvalidateView();
}

void CArtistViewWidget::AskCursor(unsigned mouseMessage)
{
    // When the view does not take the message, the last tool's cursor must not linger, so the
    // number goes back to 0, the arrow.
    if (!m_view->OnInputMessage(plat::InputTranslator::SetCursorMessage(mouseMessage))) {
        m_toolCursor = 0;
        ApplyCursor();
    }
}

void CArtistViewWidget::Mouse(QMouseEvent* event)
{
    std::optional<plat::InputMessage> message = m_input.FromMouse(*event);
    if (!message) {
        return;
    }
    const QPoint device = ToDevice(event->position().toPoint());
    // Replaces the translator's point by one in device pixels.
    message->lParam = plat::MakePointParam(device.x(), device.y());
    if (message->message == plat::WM_MOUSEMOVE) {
        // The cursor is settled before the move itself is delivered, the order a window expects.
        AskCursor(message->message);
    }
    (void)m_view->OnInputMessage(*message);
}

void CArtistViewWidget::mousePressEvent(QMouseEvent* event)
{
    Mouse(event);
}

void CArtistViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    Mouse(event);
}

void CArtistViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    Mouse(event);
}

void CArtistViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    Mouse(event);
}

void CArtistViewWidget::wheelEvent(QWheelEvent* event)
{
    std::optional<plat::InputMessage> message = m_input.FromWheel(*event);
    // Accepted even when no message results, so that the turn does not scroll a parent widget.
    event->accept();
    if (!message) {
        return;
    }
    // The screen point of the message, in this window's client pixels.
    const QPoint client = ToDevice(mapFromGlobal(
        QPoint(plat::PointParamX(message->lParam), plat::PointParamY(message->lParam))));
    message->lParam = plat::MakePointParam(client.x(), client.y());
    (void)m_view->OnInputMessage(*message);
}

void CArtistViewWidget::keyPressEvent(QKeyEvent* event)
{
    if (const std::optional<plat::InputMessage> message = plat::InputTranslator::FromKey(*event)) {
        (void)m_view->OnInputMessage(*message);
    }
}

void CArtistViewWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (const std::optional<plat::InputMessage> message = plat::InputTranslator::FromKey(*event)) {
        (void)m_view->OnInputMessage(*message);
    }
}

void CArtistViewWidget::enterEvent(QEnterEvent* /*event*/)
{
    // The pointer can enter without a move event following, so the cursor is asked for as if it
    // had moved.
    AskCursor(plat::WM_MOUSEMOVE);
}
