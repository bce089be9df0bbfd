/*
 * Keeps a stack of artists, each bound to one port by a layer, and the viewport that takes model
 * coordinates through world and view to device pixels. Zoom calls first set the model matrix, then
 * SetView computes the view matrix, and ApplyViewTransform passes the result to the layers and
 * invalidates the window. Painting then asks the layers for redraws, which Redraw turns into
 * artist drawing, while direct artists and tool feedback are painted over the picture. Artists may
 * draw on their own threads, so the shared transform changes under the artists' locks. Printing
 * runs a second set of layers over the same artists with a viewport of its own.
 */
#include "mapview/ArtistView.h"

#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "graphics/displaylist/Artist.h"
#include "graphics/geometry/RotatedRect.h"
#include "graphics/paint/Port.h"
#include "mapview/ArtistLayer.h"
#include "mapview/PrintPort.h"
#include "mapview/ToolMode.h"
#include "mapview/ViewPort.h"
#include "platform/gdi/SysColors.h"
#include "platform/kernel/Services.h"
#include "platform/user/InputMessages.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/SystemMetrics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

namespace {

// The WGS 84 semi-axes in metres. Only their ratio matters to the result of GeographicXScale.
constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84B = 6356752.3142;
// Radians, just short of the pole. At this limit the x scale is still about 1e-7 rather than zero,
// so a matrix scaled by it can be inverted.
constexpr double kLatitudeLimit = std::numbers::pi / 2.0 - 1e-7;

// One finder for the whole program, not one per view. The function-local static is built at first
// use, so it does not depend on the order in which other statics are initialised.
std::function<tMiddleInputTarget*()>& MiddleInputTargetFinder()
{
    static std::function<tMiddleInputTarget*()> finder;
    return finder;
}

bool IsFiniteNonZero(double value)
{
    return std::isfinite(value) && value != 0.0;
}

}  // namespace

// Gives the cosine of the angle whose tangent is a * tan(latitude) / b, written without computing
// that angle. The latitude is in radians: 0 gives 1, and 60 degrees (1.0472) gives about 0.4987, a
// little under the 0.5 of a sphere. A latitude that is not finite leaves x unscaled.
double GeographicXScale(double latitude)
{
    if (!std::isfinite(latitude)) {
        return 1.0;
    }
    const double limited = std::clamp(latitude, -kLatitudeLimit, kLatitudeLimit);
    const double a = kWgs84A * std::tan(limited);
    return kWgs84B / std::sqrt(a * a + kWgs84B * kWgs84B);
}

// Also counts a rectangle as empty when a corner is unset or not finite, or when all four corners
// are exactly zero. A zero-size rectangle at the origin is therefore never zoomed to by
// ZoomToExtents and adds nothing to a union.
bool IsEmptyExtents(const tExtents& extents)
{
    if (extents.IsEmpty()) {
        return true;
    }
    const double corners[] = {extents.x1, extents.y1, extents.x2, extents.y2};
    for (const double value : corners) {
        if (!IsSet(value) || !std::isfinite(value)) {
            return true;
        }
    }
    return extents.x1 == 0.0 && extents.y1 == 0.0 && extents.x2 == 0.0 && extents.y2 == 0.0;
}

void UnionExtents(tExtents& target, const tExtents& addition)
{
    if (IsEmptyExtents(addition)) {
        return;
    }
    // An empty target is replaced, not extended: a target of four zeros would otherwise pull the
    // origin into the union.
    if (IsEmptyExtents(target)) {
        target = addition;
        return;
    }
    target.IncludeExtents(addition);
}

tArtistView::tArtistView(tArtistViewWindow& window)
    : m_window(window)
    , m_viewTransform(new tViewport)
    , m_minVisibleWidth(kUnset)
    , m_maxVisibleWidth(kUnset)
    , m_printViewport(new tViewport)
{
    m_layers.reserve(1);
}

// Each artist is detached while its layer still exists, since the artist is given the layer's
// address. Print layers go first, as they are further attachments to the same artists. The artists
// themselves are not deleted here.
tArtistView::~tArtistView()
{
    OnEndPrinting();
    for (const std::unique_ptr<tArtistLayer>& layer : m_layers) {
        layer->GetArtist()->DetachPort(layer.get());
    }
    m_layers.clear();
}

bool tArtistView::IsGeographic() const
{
    return plat::Services::Get<tCommonSettings>().GetCoordSysSettings().IsGeographic();
}

// Keeps m_layers sorted by ascending order, which the drawing and printing loops rely on. The
// layer has its viewport before the artist is attached to it.
void tArtistView::InsertArtist(tArtist* artist, tPort*& port, int order)
{
    // The handle takes over the port and the caller's pointer becomes null, so the caller cannot
    // go on using it.
    tRefHandle<tPort> handle(std::exchange(port, nullptr));
    auto layer = std::make_unique<tArtistLayer>(artist, this, std::move(handle), order);
    // The first port supplies the device matrix for the whole view. An empty client area is left
    // out, because no extents can be mapped onto it.
    if (m_layers.empty()) {
        m_viewTransform->SetDevice(layer->GetViewport()->GetDevice());
        const QSize client = m_window.GetClientSize();
        if (!client.isEmpty()) {
            (void)m_viewTransform->SetWorldExtents(tViewport::kDeviceSpace, ClientExtents());
        }
    }
    layer->SetViewport(m_viewTransform);
    (void)artist->AttachPort(layer.get(), plat::kNoWindow);
    // Finds the first layer with a greater order, so equal orders keep the sequence in which they
    // were added. With orders 1, 3, 3, a new 2 goes before the first 3, and a new 3 goes to the
    // end.
    const auto place = std::find_if(m_layers.begin(), m_layers.end(),
                                    [order](const std::unique_ptr<tArtistLayer>& existing) {
                                        return existing->GetOrder() > order;
                                    });
    m_layers.insert(place, std::move(layer));
}

void tArtistView::AddArtist(tArtist* artist, int order)
{
    tPort* port = new tViewPort(*this);
    InsertArtist(artist, port, order);
}

void tArtistView::RemoveArtist(tArtist* artist)
{
    const auto found = std::find_if(m_layers.begin(), m_layers.end(),
                                    [artist](const std::unique_ptr<tArtistLayer>& layer) {
                                        return layer->GetArtist() == artist;
                                    });
    if (found == m_layers.end()) {
        return;
    }
    // The drawing is cancelled and the port detached before erase destroys the layer that both
    // calls refer to.
    artist->CancelDrawing(found->get());
    artist->DetachPort(found->get());
    m_layers.erase(found);
}

// A linear search; null when the artist has no layer here. The pointer stays valid only until that
// layer is removed.
tArtistLayer* tArtistView::FindLayer(const tArtist* artist) const
{
    for (const std::unique_ptr<tArtistLayer>& layer : m_layers) {
        if (layer->GetArtist() == artist) {
            return layer.get();
        }
    }
    return nullptr;
}

tExtents tArtistView::GetArtistExtents(const tArtist* artist) const
{
    tArtistLayer* layer = FindLayer(artist);
    return layer != nullptr ? layer->GetArtist()->GetExtents(layer, 2) : tExtents();
}

// The cached value is the one from the last call with useCached false. Adding or removing an
// artist does not refresh it. Artists with empty extents are skipped, and with nothing to show the
// result stays unset, which IsEmptyExtents reports as empty.
tExtents tArtistView::GetFullExtents(bool useCached)
{
    if (useCached) {
        return m_fullExtents;
    }
    tExtents full;
    full.Set(kUnset, kUnset, kUnset, kUnset);
    for (const std::unique_ptr<tArtistLayer>& layer : m_layers) {
        UnionExtents(full, layer->GetArtist()->GetExtents(layer.get(), 2));
    }
    m_fullExtents = full;
    return full;
}

void tArtistView::ZoomToFullExtents()
{
    ZoomToExtents(GetFullExtents(false));
}

// Pixels kept free on each side of the client area by ZoomToExtents. The current view does not
// change until the next such zoom.
void tArtistView::SetMargins(int x, int y)
{
    m_marginX = x;
    m_marginY = y;
}

// The limits are widths in world units, and kUnset switches one off. They are applied by the next
// SetView; the current view is left as it is.
void tArtistView::SetVisibleWidthLimits(double minimum, double maximum)
{
    m_minVisibleWidth = minimum;
    m_maxVisibleWidth = maximum;
}

// Takes all four corners, because under a rotation any of them can become the extreme one. Two
// opposite corners would give too small a box.
tExtents tArtistView::TransformExtents(const tExtents& extents, const tMatrix& matrix)
{
    tExtents result(1);
    const double xs[] = {extents.x1, extents.x2};
    const double ys[] = {extents.y1, extents.y2};
    for (const double y : ys) {
        for (const double x : xs) {
            const QPointF point = matrix.TransformPoint(x, y);
            result.IncludePoint(point.x(), point.y());
        }
    }
    return result;
}

tExtents tArtistView::ClientExtents() const
{
    const QSize client = m_window.GetClientSize();
    tExtents extents;
    extents.Set(0.0, 0.0, client.width(), client.height());
    return extents;
}

tExtents tArtistView::ClientThrough(const tMatrix& matrix) const
{
    return TransformExtents(ClientExtents(), matrix);
}

// The three inverses stop at different stages: this one goes back to model coordinates,
// GetDeviceToWorld stops before the model matrix is undone, and GetDeviceToView undoes the device
// matrix alone.
const tMatrix& tArtistView::GetDeviceToModel() const
{
    return m_viewTransform->GetInverseFull();
}

const tMatrix& tArtistView::GetDeviceToWorld() const
{
    return m_viewTransform->GetInverseViewDevice();
}

const tMatrix& tArtistView::GetDeviceToView() const
{
    return m_viewTransform->GetInverseDevice();
}

tExtents tArtistView::GetViewExtents() const
{
    return ClientThrough(GetDeviceToModel());
}

tExtents tArtistView::GetViewWorldExtents() const
{
    return ClientThrough(GetDeviceToWorld());
}

tExtents tArtistView::GetViewDeviceExtents() const
{
    return ClientThrough(GetDeviceToView());
}

tExtents tArtistView::DeviceRectToView(int left, int top, int right, int bottom) const
{
    tExtents pixels;
    pixels.Set(left, top, right, bottom);
    return TransformExtents(pixels, GetDeviceToView());
}

QPointF tArtistView::DeviceToModel(int x, int y) const
{
    return GetDeviceToModel().TransformPoint(x, y);
}

// The tolerance is the system's window frame thickness on each side of the point. With a thickness
// of 4, x = 100 covers pixels 96 to 104. In a rotated view the result is the box around the turned
// square, so it is larger than the square.
tExtents tArtistView::PickExtents(int x, int y) const
{
    const int dx = plat::GetSystemMetrics(plat::SM_CXFRAME);
    const int dy = plat::GetSystemMetrics(plat::SM_CYFRAME);
    tExtents pixels;
    pixels.Set(x - dx, y - dy, x + dx, y + dy);
    return TransformExtents(pixels, GetDeviceToModel());
}

// Twice the frame thickness, the same as the full width of the square PickExtents uses.
int tArtistView::DragThresholdX()
{
    return 2 * plat::GetSystemMetrics(plat::SM_CXFRAME);
}

int tArtistView::DragThresholdY()
{
    return 2 * plat::GetSystemMetrics(plat::SM_CYFRAME);
}

// Fits the world rectangle into the view rectangle, centre on centre, turned by the angle in
// radians. It returns without touching the transform when no usable scale or centre comes out.
void tArtistView::SetView(const tExtents& world, const tExtents& view, double angle)
{
    SettleSize();
    double scale = kUnset;
    const double worldWidth = world.x2 - world.x1;
    const double worldHeight = world.y2 - world.y1;
    // The smaller of the two ratios is used so that both sides fit: a world of 200 by 50 in a view
    // of 100 by 100 gives 0.5 and 2, and 0.5 is taken. A side of zero length gives no ratio, so a
    // single point leaves the scale to the limits below.
    if (worldWidth > 0.0) {
        scale = (view.x2 - view.x1) / worldWidth;
    }
    if (worldHeight > 0.0) {
        const double ratio = (view.y2 - view.y1) / worldHeight;
        if (!IsSet(scale) || ratio < scale) {
            scale = ratio;
        }
    }
    // The client area in view units; divided by the scale it is the visible world width. With 800
    // units, a minimum width of 100 caps the scale at 8 and a maximum of 1600 keeps it at 0.5 or
    // more. The maximum is applied last, so it wins if the two contradict each other.
    const tExtents device = GetViewDeviceExtents();
    const double clientWidth = device.x2 - device.x1;
    if (IsSet(m_minVisibleWidth)) {
        const double bound = clientWidth / m_minVisibleWidth;
        scale = IsSet(scale) ? std::min(scale, bound) : bound;
    }
    if (IsSet(m_maxVisibleWidth)) {
        const double bound = clientWidth / m_maxVisibleWidth;
        scale = IsSet(scale) ? std::max(scale, bound) : bound;
    }
    // Unset, zero or not finite (extents from damaged input): no change.
    if (!IsSet(scale) || !IsFiniteNonZero(scale)) {
        return;
    }
    const QPointF worldCentre = world.Centre();
    const double viewX = view.x1 + (view.x2 - view.x1) * 0.5;
    const double viewY = view.y1 + (view.y2 - view.y1) * 0.5;
    if (!std::isfinite(worldCentre.x()) || !std::isfinite(worldCentre.y()) || !std::isfinite(viewX)
        || !std::isfinite(viewY) || !std::isfinite(angle)) {
        return;
    }
    // The world centre is moved to the origin before scaling and rotating, so both act about it,
    // and it then lands on the view centre whatever the angle.
    tMatrix matrix;
    matrix.Translate(-worldCentre.x(), -worldCentre.y(), 0.0);
    matrix.Scale(scale, scale, 1.0);
    matrix.Rotate(angle);
    matrix.Translate(viewX, viewY, 0.0);
    // The layers draw through this viewport on their threads: it changes
    // only while none of them is inside an item.
    LockArtists();
    m_viewTransform->SetView(matrix);
    // Released before ApplyViewTransform, which takes each artist's lock itself.
    UnlockArtists();
    (void)ApplyViewTransform();
}

// For geographic data x is measured from the centre's longitude and shrunk by the factor for its
// latitude, so shapes near the centre look right; other data gets the default matrix. Only the
// shared viewport changes here. The layers get it when SetView follows, and world rectangles must
// be computed again with the new matrix.
void tArtistView::SetModelTransform(const QPointF& centre)
{
    SettleSize();
    tMatrix matrix;
    if (IsGeographic() && std::isfinite(centre.x())) {
        matrix.Translate(-centre.x(), 0.0, 0.0);
        matrix.Scale(GeographicXScale(centre.y()), 1.0, 1.0);
    }
    LockArtists();
    m_viewTransform->SetWorld(matrix);
    UnlockArtists();
}

void tArtistView::ZoomToExtents(tExtents extents)
{
    SettleSize();
    if (IsEmptyExtents(extents) || m_window.GetClientSize().isEmpty()) {
        return;
    }
    const QSize client = m_window.GetClientSize();
    tExtents inner;
    // With a client of 800 by 600 and margins of 10, the data is fitted into 10..790 by 10..590.
    inner.Set(m_marginX, m_marginY, client.width() - m_marginX, client.height() - m_marginY);
    const tExtents view = TransformExtents(inner, GetDeviceToView());
    // This comes before the extents are converted: world coordinates depend on the model matrix,
    // and SetView expects them in the new one. The angle 0 passed below also undoes an earlier
    // rotation.
    SetModelTransform(extents.Centre());
    const tExtents world = TransformExtents(extents, m_viewTransform->GetWorld());
    SetView(world, view, 0.0);
}

void tArtistView::FitToClient(const tExtents& world, double angle)
{
    SettleSize();
    SetView(world, GetViewDeviceExtents(), angle);
}

void tArtistView::ZoomToDeviceRect(const tExtents& pixels, double angle)
{
    SettleSize();
    // The pixels must be converted while the old matrices are still in place, since they were
    // picked in the view now shown. The model rectangle is then carried into the new world
    // coordinates.
    const tExtents model = TransformExtents(pixels, GetDeviceToModel());
    SetModelTransform(model.Centre());
    FitToClient(TransformExtents(model, m_viewTransform->GetWorld()), angle);
}

// With an angle and keepAxisAligned false, the rectangle is turned about its centre and the box
// around the turned shape is fitted. Otherwise the given rectangle is fitted as it is.
void tArtistView::ZoomToExtentsAtAngle(const tExtents& extents, double angle, bool keepAxisAligned)
{
    SetModelTransform(extents.Centre());
    tExtents used = extents;
    if (angle != 0.0 && !keepAxisAligned) {
        double w = std::abs(extents.x2 - extents.x1);
        double h = std::abs(extents.y2 - extents.y1);
        // A side of zero length is treated as one unit, so that the turned rectangle has an area.
        w = w == 0.0 ? 1.0 : w;
        h = h == 0.0 ? 1.0 : h;
        const double xmin = std::min(extents.x1, extents.x2);
        const double ymin = std::min(extents.y1, extents.y2);
        const double cx = xmin + w / 2.0;
        const double cy = ymin + h / 2.0;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        // Turns the lower left corner about the centre. For 0..4 by 0..2 at 90 degrees the centre
        // is (2, 1) and the offset (-2, -1), which puts the corner at (3, -1).
        const double dx = xmin - cx;
        const double dy = ymin - cy;
        const tRotatedRect rotated(c * dx - s * dy + cx, c * dy + s * dx + cy, w, h, angle, false);
        used = rotated.BoundingExtents(0);
    }
    FitToClient(TransformExtents(used, m_viewTransform->GetWorld()), angle);
}

// Returns false, without cancelling a drawing or repainting, when both matrices equal the ones
// last applied and m_forceApply is not set. The flag is used up by one call.
bool tArtistView::ApplyViewTransform()
{
    const tMatrix& worldToView = m_viewTransform->GetView();
    const tMatrix& modelToWorld = m_viewTransform->GetWorld();
    if (!m_forceApply && worldToView == m_appliedWorldToView
        && modelToWorld == m_appliedModelToWorld) {
        return false;
    }
    m_forceApply = false;
    m_appliedWorldToView = worldToView;
    m_appliedModelToWorld = modelToWorld;
    for (const std::unique_ptr<tArtistLayer>& layer : m_layers) {
        tArtist* artist = layer->GetArtist();
        // A drawing under way is of the old view, and the whole window is
        // drawn again for the new one: it ends here, cancelled, rather than
        // going on with its rest until the new drawing is asked for (which
        // would make a wheel step's outcome a race with the next paint).
        artist->CancelDrawing(layer.get());
        artist->Lock();
        layer->SetViewport(m_viewTransform);
        artist->Unlock();
    }
    InvalidateView();
    return true;
}

void tArtistView::InvalidateView()
{
    const QSize client = m_window.GetClientSize();
    m_window.Invalidate(QRect(QPoint(0, 0), client), true);
}

void tArtistView::BeginUpdate(plat::DeviceContext* /*dc*/)
{
    // Overlays are painted by the window at paint time, over the picture,
    // so no drawing thread ever runs overlay code: only the count is kept.
    const std::scoped_lock lock(m_drawLock);
    ++m_updateCount;
}

void tArtistView::EndUpdate(plat::DeviceContext* /*dc*/)
{
    const std::scoped_lock lock(m_drawLock);
    --m_updateCount;
}

// Returns with m_drawLock still held, kept in m_drawHold, so the count cannot change on another
// thread until UnlockUpdateCount. Both calls must come from the same thread, as a mutex is
// released by the thread that locked it.
int tArtistView::LockUpdateCount()
{
    m_drawHold = std::unique_lock(m_drawLock);
    return m_updateCount;
}

void tArtistView::UnlockUpdateCount()
{
    if (m_drawHold.owns_lock()) {
        m_drawHold = {};
    }
}

// Locks in layer order. The list of layers must not change before UnlockArtists, which walks it
// again to release the same artists.
void tArtistView::LockArtists()
{
    for (const std::unique_ptr<tArtistLayer>& layer : m_layers) {
        layer->GetArtist()->Lock();
    }
}

// All or nothing: on a failure the locks already taken are given back in reverse. If the third
// artist is busy, the second and then the first are unlocked. Call UnlockArtists only after true.
bool tArtistView::TryLockArtists()
{
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        if (!m_layers[i]->GetArtist()->TryLock()) {
            while (i > 0) {
                --i;
                m_layers[i]->GetArtist()->Unlock();
            }
            return false;
        }
    }
    return true;
}

void tArtistView::UnlockArtists()
{
    for (const std::unique_ptr<tArtistLayer>& layer : m_layers) {
        layer->GetArtist()->Unlock();
    }
}

// Gives the transform a device matrix from the window's own resolution while there are no layers,
// so coordinates can be converted before the first artist arrives. Once a layer exists, the device
// comes from its port.
void tArtistView::TakeWindowDevice()
{
    const QSize client = m_window.GetClientSize();
    const std::shared_ptr<plat::WindowSurface> surface = m_window.GetSurface();
    if (!m_layers.empty() || client.isEmpty() || !surface || surface->GetLogPixels() <= 0) {
        return;
    }
    const int logPixels = surface->GetLogPixels();
    m_viewTransform->SetDeviceFromResolution(logPixels, logPixels, QRect(QPoint(0, 0), client));
    (void)m_viewTransform->SetWorldExtents(tViewport::kDeviceSpace, ClientExtents());
}

void tArtistView::CopyDeviceFromFirstLayer()
{
    if (m_layers.empty()) {
        return;
    }
    m_viewTransform->SetDevice(m_layers.front()->GetViewport()->GetDevice());
}

void tArtistView::OnSize(int width, int height)
{
    // Done before the size is tested, so a window that becomes empty also has its drawings
    // cancelled.
    for (const std::unique_ptr<tArtistLayer>& layer : m_layers) {
        layer->GetArtist()->CancelDrawing(layer.get());
    }
    if (m_layers.empty() || width <= 0 || height <= 0) {
        // A minimised or zero-size window: the transform keeps what it had,
        // so that nothing divides by an empty rectangle.
        return;
    }
    tExtents client;
    client.Set(0.0, 0.0, width, height);
    // Resizing opens each port on the window's picture: no drawing pass may
    // be between its attach and detach meanwhile.
    LockArtists();
    for (const std::unique_ptr<tArtistLayer>& layer : m_layers) {
        layer->Resize(width, height);
        (void)layer->GetViewport()->SetWorldExtents(tViewport::kDeviceSpace, client);
    }
    // Follows the loop because the device is read from the first layer, which must already have
    // the new size.
    CopyDeviceFromFirstLayer();
    (void)m_viewTransform->SetWorldExtents(tViewport::kDeviceSpace, client);
    UnlockArtists();
}

void tArtistView::EraseBackground(const QRect& rect)
{
    const std::shared_ptr<plat::WindowSurface> surface = m_window.GetSurface();
    if (!surface) {
        return;
    }
    // The artists' locks are taken before m_drawLock. Code that needs both must keep this order,
    // or two threads could wait for each other.
    LockArtists();
    {
        const std::scoped_lock lock(m_drawLock);
        surface->EraseBack(rect, plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindow)));
    }
    UnlockArtists();
}

void tArtistView::OnDraw(const QRect& rect)
{
    const QRect clip = rect.intersected(QRect(QPoint(0, 0), m_window.GetClientSize()));
    if (clip.isEmpty()) {
        return;
    }
    // Direct artists are left out, as DrawOverlays paints them. QRect's right and bottom are the
    // last pixels inside, while RECT's lie one past them: a clip 100 wide from 0 has right() 99
    // and becomes 100.
    for (const std::unique_ptr<tArtistLayer>& layer : m_layers) {
        if (layer->GetArtist()->IsDirectDraw()) {
            continue;
        }
        layer->RequestRedraw(
            plat::RECT{clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1});
    }
}

void tArtistView::Redraw(tPortView& view,
                         const tExtents& world,
                         const plat::RECT& /*pixels*/,
                         bool whole)
{
    // A window layer or a print layer: each knows its artist.
    auto* layer = dynamic_cast<tArtistLayer*>(&view);
    if (layer != nullptr) {
        layer->GetArtist()->Draw(layer, world, whole);
    }
}

// Later painting covers earlier: direct artists, then the current tool's feedback, then the paint
// feedback tool's. The direct artists get the rectangle in client pixels, not in world units as
// Redraw passes it.
void tArtistView::DrawOverlays(plat::DeviceContext& dc, const QRect& rect)
{
    tExtents pixels;
    pixels.Set(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1);
    for (const std::unique_ptr<tArtistLayer>& layer : m_layers) {
        tArtist* artist = layer->GetArtist();
        if (artist->IsDirectDraw()) {
            artist->DrawDirect(layer.get(), pixels, false, &dc);
        }
    }
    if (m_currentToolMode != nullptr) {
        m_currentToolMode->DrawFeedback(dc);
    }
    if (m_paintFeedbackTool != nullptr) {
        m_paintFeedbackTool->DrawPaintFeedback(dc);
    }
}

tArtistView::MiddleInputTargetFinderScope::MiddleInputTargetFinderScope(
    std::function<tMiddleInputTarget*()> finder)
    : HookScope(MiddleInputTargetFinder(), std::move(finder))
{}

// Returns true when the message was used. Middle button and wheel messages go only to the middle
// input target, and without one they are reported as not used. Kind is 0 for the wheel, 1 for
// down, 2 for up and 3 for a move.
bool tArtistView::OnInputMessage(const plat::InputMessage& message)
{
    using namespace plat;
    const auto flags = static_cast<unsigned>(message.wParam & 0xFFFFU);
    const int x = PointParamX(message.lParam);
    const int y = PointParamY(message.lParam);
    const auto middle = [&](int delta, int kind) {
        const std::function<tMiddleInputTarget*()>& finder = MiddleInputTargetFinder();
        tMiddleInputTarget* target = finder ? finder() : nullptr;
        if (target == nullptr) {
            return false;
        }
        target->OnMiddleInput(flags, delta, x, y, kind);
        return true;
    };
    switch (message.message) {
    case WM_MBUTTONDOWN:
        return middle(0, 1);
    case WM_MBUTTONUP:
        return middle(0, 2);
    case WM_MOUSEWHEEL:
        // The caller turned the screen point into client coordinates.
        return middle(WheelDelta(message.wParam), 0);
    default:
        break;
    }
    bool taken = false;
    // A move with the middle button down goes to the target and then on to the tool mode as well.
    // Without a mode, the target's answer is the result.
    if (message.message == WM_MOUSEMOVE && (flags & MK_MBUTTON) != 0) {
        taken = middle(0, 3);
    }
    tToolMode* mode = m_currentToolMode;
    if (mode == nullptr) {
        return taken;
    }
    // For key messages the low word of lParam is the repeat count and the high word the flags:
    // 0x001E0001 gives a repeat of 1 and flags of 0x1E.
    const auto key = static_cast<unsigned>(message.wParam);
    const auto repeat = static_cast<unsigned>(message.lParam & 0xFFFF);
    const auto keyFlags = static_cast<unsigned>((message.lParam >> 16) & 0xFFFF);
    switch (message.message) {
    case WM_LBUTTONDOWN:
        mode->OnLeftDown(flags, x, y);
        return true;
    case WM_LBUTTONUP:
        mode->OnLeftUp(flags, x, y);
        return true;
    case WM_LBUTTONDBLCLK:
        mode->OnLeftDoubleClick(flags, x, y);
        return true;
    case WM_RBUTTONDOWN:
        mode->OnRightDown(flags, x, y);
        return true;
    case WM_RBUTTONUP:
        mode->OnRightUp(flags, x, y);
        return true;
    case WM_RBUTTONDBLCLK:
        mode->OnRightDoubleClick(flags, x, y);
        return true;
    case WM_MOUSEMOVE:
        mode->OnMouseMove(flags, x, y);
        return true;
    case WM_KEYDOWN:
        mode->OnKeyDown(key, repeat, keyFlags);
        return true;
    case WM_KEYUP:
        mode->OnKeyUp(key, repeat, keyFlags);
        return true;
    case WM_TIMER:
        mode->OnTimer(static_cast<unsigned>(message.wParam));
        return true;
    case WM_SETCURSOR:
        // The mode's own answer is returned, so it can decline and leave the cursor to the caller.
        // The low word is the hit-test code and the high word the mouse message that caused it.
        return mode->OnSetCursor(static_cast<std::uint32_t>(message.wParam),
                                 static_cast<std::uint32_t>(message.lParam & 0xFFFF),
                                 static_cast<std::uint32_t>((message.lParam >> 16) & 0xFFFF));
    default:
        return taken;
    }
}

// Starts by ending any earlier print run, so its layers are detached before new ones are attached.
// The print layers share one port and keep the sequence of the window's layers; direct artists are
// not printed.
void tArtistView::BuildPrintLayers(tRefHandle<tPort> port, void* context)
{
    OnEndPrinting();
    m_printPort = std::move(port);
    // The print viewport takes the view's model and view matrices; its
    // device matrix comes from the print port's resolution.
    m_printViewport->SetWorld(m_viewTransform->GetWorld());
    m_printViewport->SetView(m_viewTransform->GetView());
    for (const std::unique_ptr<tArtistLayer>& layer : m_layers) {
        tArtist* artist = layer->GetArtist();
        if (artist->IsDirectDraw()) {
            continue;
        }
        auto printLayer =
            std::make_unique<tArtistLayer>(artist, this, tRefHandle<tPort>(), layer->GetOrder());
        // Context, viewport and port are all set before AttachPort, so the artist is given a
        // complete layer.
        printLayer->SetContext(context);
        printLayer->SetViewport(m_printViewport);
        printLayer->SetPort(m_printPort);
        (void)artist->AttachPort(printLayer.get(), m_window.GetHandle());
        m_printLayers.push_back(std::move(printLayer));
    }
}

void tArtistView::OnPrint(const QRect& printArea)
{
    if (m_printLayers.empty() || printArea.isEmpty()) {
        return;
    }
    // QRect's last pixel is turned into an edge by adding one. The extents must be set before
    // GetInverseFull is read, because they determine the device matrix.
    tExtents area;
    area.Set(printArea.left(), printArea.top(), printArea.right() + 1, printArea.bottom() + 1);
    (void)m_printViewport->SetWorldExtents(tViewport::kDeviceSpace, area);
    const tExtents world = TransformExtents(area, m_printViewport->GetInverseFull());
    // Synchronously, last layer first: the bottom of the stack goes down
    // first and nothing waits for a drawing thread.
    for (auto layer = m_printLayers.rbegin(); layer != m_printLayers.rend(); ++layer) {
        (*layer)->GetArtist()->DrawNow(layer->get(), world);
    }
}

// The port keeps the address of the device context, so the context must outlive the run, up to
// OnEndPrinting.
void tArtistView::OnBeginPrinting(plat::DeviceContext& printerDC)
{
    BuildPrintLayers(tRefHandle<tPort>(new tPrintPort(&printerDC)), nullptr);
}

// Null when there is no print port or when it is of another type, in which case OnPrint without
// arguments does nothing.
tPrintPort* tArtistView::GetPrintPort() const
{
    return dynamic_cast<tPrintPort*>(m_printPort.Get());
}

void tArtistView::OnPrint()
{
    const tPrintPort* port = GetPrintPort();
    if (port == nullptr) {
        return;
    }
    const plat::RECT area = port->GetPrintArea();
    // An area of four zeros means that none was set, and the device's full printable resolution is
    // used instead.
    if (area.left == 0 && area.top == 0 && area.right == 0 && area.bottom == 0) {
        const plat::DeviceContext* dc = port->GetPrinterDC();
        if (dc == nullptr) {
            return;
        }
        OnPrint(QRect(0, 0, dc->GetDeviceCaps(plat::kCapHorzRes),
                      dc->GetDeviceCaps(plat::kCapVertRes)));
        return;
    }
    // RECT's right and bottom lie outside the area, but a QRect built from two points includes
    // both, hence the subtraction. A right edge of 100 becomes 99 here and 100 again in the other
    // OnPrint.
    OnPrint(QRect(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1)));
}

// Detaches each artist before its print layer is destroyed, then drops the port. With no print run
// it does nothing, so the destructor and BuildPrintLayers call it without a test.
void tArtistView::OnEndPrinting()
{
    for (const std::unique_ptr<tArtistLayer>& layer : m_printLayers) {
        layer->GetArtist()->DetachPort(layer.get());
    }
    m_printLayers.clear();
    m_printPort = {};
}
