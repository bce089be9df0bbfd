/*
 * Draws a sample of a line style, as a joined line or as separate dots, into a dialog control or a
 * lent device context. The constructor used sets the mode and builds the matching port; Paint then
 * clears the area, shrinks it by half the line width and calls Draw. In window mode the port draws
 * into a surface, and an event filter on the control shows that surface's picture when the control
 * is painted. In context mode the caller supplies the rectangle.
 */
#include "mapview/ui/StylePreviewPainter.h"

#include "graphics/paint/BitmapPort.h"
#include "graphics/paint/WindowPort.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/WindowSurface.h"
#include "platform/ui/Dialog.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/Messages.h"
#include "platform/user/WindowHandle.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <array>

namespace {

/// The eight grid points of the line, in drawing order.
constexpr std::array<plat::POINT, 8> kLinePoints = {
    {{3, 3}, {8, 8}, {14, 11}, {21, 9}, {28, 6}, {35, 7}, {40, 9}, {44, 14}}};

unsigned SurfaceUpdateMessage()
{
    // Registered on the first call and then kept, so the surface and the event filter use the same
    // number.
    static const unsigned message =
        plat::RegisterWindowMessage(QStringLiteral("VelmorStylePreviewUpdate"));
    return message;
}

tColor WindowColour()
{
    return tColor::FromColorRef(plat::GetSysColor(plat::kColorWindow));
}

}  // namespace

/// The control of window mode and what it shows: the port draws into the
/// control's surface, and the control paints the surface's picture instead
/// of its own.
class tStylePreviewPainter::tWindowTarget final : public QObject
{
public:
    explicit tWindowTarget(QWidget* control)
        : m_control(control)
        , m_registration(control)
        , m_surface(std::make_shared<plat::WindowSurface>(m_registration.Handle(),
                                                          SurfaceUpdateMessage()))
    {
        m_surface->SetClientSize(control->size());
        // The control paints the whole picture itself; its parent's paint
        // does not run under it.
        control->setAttribute(Qt::WA_OpaquePaintEvent);
        control->installEventFilter(this);
    }

    ~tWindowTarget() override
    {
        m_surface->Close();
        // The control may have been deleted first, which makes the pointer null. Otherwise it is
        // repainted, now without the filter, and shows its own picture again.
        if (m_control) {
            m_control->removeEventFilter(this);
            m_control->update();
        }
    }

    tWindowTarget(const tWindowTarget&) = delete;
    tWindowTarget& operator=(const tWindowTarget&) = delete;

    [[nodiscard]] const std::shared_ptr<plat::WindowSurface>& GetSurface() const
    {
        return m_surface;
    }
    [[nodiscard]] QWidget* GetControl() const { return m_control; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_control) {
            return false;
        }
        switch (event->type()) {
        case QEvent::Resize:
            m_surface->SetClientSize(m_control->size());
            // False passes the event on, so the control still handles its resize itself.
            return false;
        case QEvent::Paint: {
            QPainter painter(m_control);
            // Covers the places that the surface's picture does not reach; the control's own
            // painting is held back by returning true below.
            painter.fillRect(m_control->rect(),
                             QColor::fromRgb(plat::ColorRefToQRgb(WindowColour().ToColorRef())));
            m_surface->Paint([&painter](const QImage& front) { painter.drawImage(0, 0, front); });
            return true;
        }
        default:
            break;
        }
        // The type is tested before the cast, which would be invalid for another kind of event.
        if (event->type() == plat::MessageEvent::Type()
            && static_cast<plat::MessageEvent*>(event)->Message() == SurfaceUpdateMessage()) {
            // Nothing is drawn here: the update is taken over, and the repaint asked for next
            // brings it to the screen through the Paint case.
            m_surface->TakeUpdate();
            m_control->update();
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> m_control;
    // Must stay declared before m_surface, since members are initialised in this order and the
    // surface is built from this handle.
    plat::WindowRegistration m_registration;
    std::shared_ptr<plat::WindowSurface> m_surface;
};

// Without a dialog as parent, or without a control of this id, the port is made but gets no
// surface, and GetControl returns null.
tStylePreviewPainter::tStylePreviewPainter(QWidget* parent, int id)
    : m_windowMode(true)
{
    auto port = std::make_unique<tWindowPort>();
    const auto* const dialog = dynamic_cast<const plat::ui::Dialog*>(parent);
    if (QWidget* const control = dialog != nullptr ? dialog->GetDlgItem(id) : nullptr) {
        m_window = std::make_unique<tWindowTarget>(control);
        (void)port->SetWindow(m_window->GetSurface());
    }
    m_port = std::move(port);
}

// The context is not owned; it has to outlive this painter, because Paint reads and restores its
// colours through the pointer.
tStylePreviewPainter::tStylePreviewPainter(plat::DeviceContext& dc)
    : m_dc(&dc)
{
    auto port = std::make_unique<tBitmapPort>();
    (void)port->SetDCs(&dc, nullptr);
    m_port = std::move(port);
}

tStylePreviewPainter::~tStylePreviewPainter()
{
    // The port goes first, as it was given the surface that the window target closes in its
    // destructor.
    m_port.reset();
    m_window.reset();
}

QWidget* tStylePreviewPainter::GetControl() const
{
    return m_window ? m_window->GetControl() : nullptr;
}

// Scales a grid place to the rectangle: 0 falls on the left or top edge, the full grid size on the
// right or bottom. The product comes before the division because dividing whole numbers first
// would lose the fraction.
plat::POINT tStylePreviewPainter::GridPoint(const plat::RECT& rect, int gx, int gy)
{
    return {rect.left + (rect.right - rect.left) * gx / kGridWidth,
            rect.top + (rect.bottom - rect.top) * gy / kGridHeight};
}

void tStylePreviewPainter::Paint(const tColor& colour, int width, bool flag, plat::RECT& rect)
{
    // What the drawing changes in a lent context comes back afterwards; the
    // port gives back the pen and brush it made itself.
    plat::ColorRef savedText = 0;
    plat::ColorRef savedBackground = 0;
    // In window mode the rectangle passed in is overwritten with the port's area, so the caller
    // gets it back; in context mode it is the place to draw.
    if (m_windowMode) {
        rect = m_port->GetClientRect();
    } else {
        savedText = m_dc->GetTextColor();
        savedBackground = m_dc->GetBkColor();
    }
    m_port->BeginDraw();
    (void)m_port->SetPenColor(WindowColour());
    (void)m_port->SetFillColor(WindowColour());
    // Pen and fill have the same colour, so this wipes the earlier sample without leaving a frame.
    m_port->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
    // Leaves room for half the stroke on each side. Width 6 gives 3, so an area of 96 by 30
    // shrinks to 3..93 by 3..27; width 1 gives 0 and keeps the whole area.
    const int inset = width / 2;
    const plat::RECT shrunk{rect.left + inset, rect.top + inset, rect.right - inset,
                            rect.bottom - inset};
    Draw(colour, width, flag, shrunk, *m_port);
    m_port->EndDraw();
    if (!m_windowMode) {
        (void)m_dc->SetTextColor(savedText);
        (void)m_dc->SetBkColor(savedBackground);
    }
}

void tStylePreviewPainter::Draw(const tColor& colour,
                                int width,
                                bool flag,
                                const plat::RECT& rect,
                                tPort& port)
{
    (void)port.SetPenColor(colour);
    if (flag) {
        (void)port.SetPenWidth(width);
        // The first point only sets the start, so the loop begins at 1 and draws seven pieces
        // between the eight points.
        const plat::POINT first = GridPoint(rect, kLinePoints[0].x, kLinePoints[0].y);
        port.MoveTo(first.x, first.y);
        for (std::size_t i = 1; i < kLinePoints.size(); ++i) {
            const plat::POINT next = GridPoint(rect, kLinePoints[i].x, kLinePoints[i].y);
            (void)port.LineTo(next.x, next.y);
        }
        return;
    }
    (void)port.SetPenWidth(1);
    (void)port.SetFillColor(colour);
    // Here the width is the size of the dots, not of the pen, which was set to 1 above; pen and
    // fill share the colour, so the dots come out solid.
    for (const plat::POINT& grid : kLinePoints) {
        const plat::POINT at = GridPoint(rect, grid.x, grid.y);
        port.Dot(at.x, at.y, width);
    }
}
