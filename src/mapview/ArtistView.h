#pragma once

#include "graphics/geometry/Extents.h"
#include "graphics/geometry/Matrix.h"
#include "graphics/geometry/Viewport.h"
#include "graphics/paint/PortView.h"
#include "graphics/paint/RefHandle.h"
#include "platform/gdi/WindowSurface.h"
#include "platform/kernel/HookScope.h"
#include "platform/user/WindowHandle.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class tArtist;
class tArtistLayer;
class tMiddleInputTarget;
class tPaintFeedback;
class tPort;
class tPrintPort;
class tToolMode;

namespace plat {
class DeviceContext;
struct InputMessage;
}  // namespace plat

/// What an artist view needs of the window that shows it.
class tArtistViewWindow
{
public:
    virtual ~tArtistViewWindow() = default;
    [[nodiscard]] virtual plat::HWND GetHandle() const = 0;
    /// The surface the view's ports draw into, shared with them.
    [[nodiscard]] virtual std::shared_ptr<plat::WindowSurface> GetSurface() const = 0;
    /// The client area in device pixels.
    [[nodiscard]] virtual QSize GetClientSize() const = 0;
    /// The next paint erases the rectangle (with `erase`) and has the
    /// artists draw it again.
    virtual void Invalidate(const QRect& rect, bool erase) = 0;
    /// The next paint shows the rectangle again with the overlays as they
    /// are now; nothing is drawn again beneath them.
    virtual void InvalidateOverlay(const QRect& rect) = 0;
    /// Whether the window calls the view's RetryOwedWork when asked by
    /// RetryLater. A view over a window that does not waits for the artists
    /// where it needs them (false here).
    [[nodiscard]] virtual bool RetriesOwedWork() const { return false; }
    /// The view owes work it could not do while an artist was drawing (see
    /// tArtistView::RetryOwedWork): a moment from now the window calls
    /// RetryOwedWork, also while hidden. Nothing here.
    virtual void RetryLater() {}

    // The pointer as the map tools use it; a window without a pointer
    // (printing, tests of the view alone) keeps these defaults.
    /// Holds the pointer for this window (true) or lets it go.
    virtual void SetPointerCapture(bool /*capture*/) {}
    /// Shows the cursor resource of that number over the window; 0 the
    /// system arrow.
    virtual void SetToolCursor(int /*resource*/) {}
    /// Shows the cursor, or hides it (a blank cursor).
    virtual void ShowPointer(bool /*show*/) {}
    /// The pointer in client pixels; none when it cannot be read.
    [[nodiscard]] virtual std::optional<QPoint> GetPointerPos() const { return std::nullopt; }
    /// Moves the pointer to the client pixel; false when the window system
    /// does not let a program move it.
    [[nodiscard]] virtual bool SetPointerPos(const QPoint& /*client*/) { return false; }
    [[nodiscard]] virtual bool HasFocus() const { return false; }
};

/// The view everything map-like is drawn on. It draws nothing itself: it
/// keeps an ordered list of artists, each shown through a port of its own
/// (a layer), one view transform that every layer shares, and turns zoom
/// requests into that transform; it prints through the same artists and
/// hands pointer and key input to the current tool mode.
///
/// Coordinates pass four stages: model (the data as the artists draw it),
/// world (model through the model-to-world matrix: in a geographic system
/// x is compressed by the latitude of the view's centre), view (metres on
/// the output surface, y up) and device pixels.
///
/// Drawing is asynchronous: an artist queues its drawing, its drawing
/// thread draws into the layer's port, and the window shows the surface.
/// Overlay (direct-draw) artists never draw through a port: the window
/// paints them over the picture at every paint, with the tool's feedback.
///
/// User-interface thread, except BeginUpdate and EndUpdate, which the ports
/// call from whatever thread draws.
class tArtistView : public tPortViewWindow
{
public:
    explicit tArtistView(tArtistViewWindow& window);
    ~tArtistView() override;
    tArtistView(const tArtistView&) = delete;
    tArtistView& operator=(const tArtistView&) = delete;

    [[nodiscard]] tArtistViewWindow& GetWindow() const { return m_window; }

    /// Takes over the port (the caller's pointer becomes null) and adds a
    /// layer for the artist at the order: after the layers of equal order.
    virtual void InsertArtist(tArtist* artist, tPort*& port, int order);
    /// A port of this view for the artist, then InsertArtist.
    virtual void AddArtist(tArtist* artist, int order);
    /// Removes the first layer that holds the artist; an artist without a
    /// layer is ignored.
    virtual void RemoveArtist(tArtist* artist);
    /// Shows the model extents in the client area within the margins;
    /// empty extents change nothing.
    virtual void ZoomToExtents(tExtents extents);
    virtual void ZoomToFullExtents();
    /// Called before an interactive zoom or pan changes the view.
    virtual void OnViewChanged() {}
    /// With `useCached` the last union, else the union of the artists'
    /// extents, kept and answered.
    virtual tExtents GetFullExtents(bool useCached);
    /// Hands a changed transform to every layer and invalidates the window;
    /// false when nothing changed.
    virtual bool ApplyViewTransform();
    /// Brackets around drawing into the window: the count of drawings under
    /// way. Any thread.
    virtual void BeginUpdate(plat::DeviceContext* dc);
    virtual void EndUpdate(plat::DeviceContext* dc);

    /// The world-to-view matrix that shows the world extents in the view
    /// rectangle, turned by the angle (radians), within the visible-width
    /// bounds. A scale or centre that is not finite or is 0 changes nothing.
    void SetView(const tExtents& world, const tExtents& view, double angle);
    /// Shows that part of the window (pixels) in the whole client area.
    void ZoomToDeviceRect(const tExtents& pixels, double angle);
    void ZoomToExtentsAtAngle(const tExtents& extents, double angle, bool keepAxisAligned);
    /// SetView of the world extents into the whole client area.
    void FitToClient(const tExtents& world, double angle);
    /// The model-to-world matrix about the centre (model coordinates).
    void SetModelTransform(const QPointF& centre);

    /// Without layers, the shared transform takes the window's device (its
    /// resolution and client area), so that a view can be set before the
    /// first artist joins; the first layer's port then gives the same. With
    /// layers, or without a client area, nothing changes.
    void TakeWindowDevice();

    /// The client rectangle in model, world and view coordinates.
    [[nodiscard]] tExtents GetViewExtents() const;
    [[nodiscard]] tExtents GetViewWorldExtents() const;
    [[nodiscard]] tExtents GetViewDeviceExtents() const;
    /// The client rectangle in pixels.
    [[nodiscard]] tExtents ClientExtents() const;
    /// The bounding box of the four corners through the matrix.
    [[nodiscard]] static tExtents TransformExtents(const tExtents& extents, const tMatrix& matrix);
    [[nodiscard]] tExtents DeviceRectToView(int left, int top, int right, int bottom) const;
    [[nodiscard]] QPointF DeviceToModel(int x, int y) const;
    /// The pick area of a click in model coordinates: the frame size of
    /// the window system around the point.
    [[nodiscard]] tExtents PickExtents(int x, int y) const;
    /// A pointer movement counts as a drag beyond these.
    [[nodiscard]] static int DragThresholdX();
    [[nodiscard]] static int DragThresholdY();

    /// The inverse products of the shared transform.
    [[nodiscard]] const tMatrix& GetDeviceToModel() const;
    [[nodiscard]] const tMatrix& GetDeviceToWorld() const;
    [[nodiscard]] const tMatrix& GetDeviceToView() const;
    [[nodiscard]] const tViewport& GetViewport() const { return *m_viewTransform; }

    /// Takes the draw lock and answers the count of drawings under way; an
    /// overlay changed from the user-interface thread brackets its change
    /// with these. UnlockUpdateCount lets the lock go.
    [[nodiscard]] int LockUpdateCount();
    void UnlockUpdateCount();

    [[nodiscard]] tArtistLayer* FindLayer(const tArtist* artist) const;
    [[nodiscard]] int LayerCount() const { return static_cast<int>(m_layers.size()); }
    [[nodiscard]] tArtistLayer* GetLayer(int index) const { return m_layers.at(index).get(); }
    /// The artist's extents in its layer; the zero rectangle (empty) when
    /// it has no layer here.
    [[nodiscard]] tExtents GetArtistExtents(const tArtist* artist) const;

    void SetToolMode(tToolMode* mode) { m_currentToolMode = mode; }
    [[nodiscard]] tToolMode* GetToolMode() const { return m_currentToolMode; }
    void SetPaintFeedback(tPaintFeedback* tool) { m_paintFeedbackTool = tool; }
    [[nodiscard]] tPaintFeedback* GetPaintFeedback() const { return m_paintFeedbackTool; }

    /// Holds every layer's artist (its display list), in list order.
    void LockArtists();
    void UnlockArtists();
    /// The same without waiting for a drawing in progress: when an artist's
    /// drawing thread is inside an item, nothing is held and false is
    /// answered; that thread stops after the item until the next try.
    [[nodiscard]] bool TryLockArtists();
    /// Work the view left owed because an artist was drawing (the window
    /// was asked for RetryLater): done now if the artists can be held
    /// without waiting, else asked for once more. Nothing here.
    virtual void RetryOwedWork() {}
    /// A size change the view still owes is made now, waiting for the
    /// artists as a view change does: the view operations above call it
    /// first, so that they fit the window as it now is. Nothing here.
    virtual void SettleSize() {}

    void SetMargins(int x, int y);
    [[nodiscard]] int GetMarginX() const { return m_marginX; }
    [[nodiscard]] int GetMarginY() const { return m_marginY; }
    void SetVisibleWidthLimits(double minimum, double maximum);

    /// The client area has that size in pixels: drawing under way stops,
    /// each layer's port and the shared transform take the new rectangle.
    /// An empty area changes no transform.
    virtual void OnSize(int width, int height);
    /// Erases the rectangle of the picture to the window colour under the
    /// artists' locks.
    virtual void EraseBackground(const QRect& rect);
    /// Each layer that is not an overlay queues the drawing of the
    /// rectangle.
    virtual void OnDraw(const QRect& rect);
    /// Paints the overlays, in layer order, then the tool mode's and the
    /// paint-feedback tool's feedback over the picture in the device
    /// context (whose clip is the painted rectangle).
    void DrawOverlays(plat::DeviceContext& dc, const QRect& rect);
    /// The whole client area is drawn again, with erase.
    void InvalidateView();

    /// A pointer, wheel, key, timer or set-cursor message of the window:
    /// to the current tool mode, the middle button and the wheel to the
    /// Map window's entry. True when something took it.
    bool OnInputMessage(const plat::InputMessage& message);
    /// Finds the Map window's entry for middle-button and wheel input while
    /// it lives; the Map window's registration holds one. Without one that
    /// input is dropped.
    class MiddleInputTargetFinderScope
        : public plat::HookScope<std::function<tMiddleInputTarget*()>>
    {
    public:
        explicit MiddleInputTargetFinderScope(std::function<tMiddleInputTarget*()> finder);
    };

    /// Printing: the print layers are made over the port (one per artist
    /// that is not an overlay, sharing one print viewport that takes this
    /// view's transform); OnPrint draws them synchronously, last layer
    /// first, into the printable rectangle (device pixels of the port);
    /// OnEndPrinting detaches and deletes them.
    void BuildPrintLayers(tRefHandle<tPort> port, void* context);
    void OnPrint(const QRect& printArea);
    void OnEndPrinting();
    /// A print job over a printer's device context: a print port over it
    /// and the print layers over the port.
    void OnBeginPrinting(plat::DeviceContext& printerDC);
    /// The print layers drawn into the print port's print area, or the
    /// whole printable page when the area is all zero.
    void OnPrint();
    [[nodiscard]] tPrintPort* GetPrintPort() const;
    /// The viewport the print layers share.
    [[nodiscard]] const tRefHandle<tViewport>& GetPrintViewport() const { return m_printViewport; }
    [[nodiscard]] int PrintLayerCount() const { return static_cast<int>(m_printLayers.size()); }

    /// The device rectangle a layer's redraw covers becomes the artist's
    /// drawing of those world extents (cancelling what waits with `whole`).
    void Redraw(tPortView& view,
                const tExtents& world,
                const plat::RECT& pixels,
                bool whole) override;

protected:
    /// Whether the current coordinate system is geographic: the settings
    /// hub's, false without one.
    [[nodiscard]] virtual bool IsGeographic() const;

private:
    /// The client rectangle through a matrix.
    [[nodiscard]] tExtents ClientThrough(const tMatrix& matrix) const;
    void CopyDeviceFromFirstLayer();

    tArtistViewWindow& m_window;
    tRefHandle<tViewport> m_viewTransform;
    std::vector<std::unique_ptr<tArtistLayer>> m_layers;
    bool m_forceApply = true;
    tMatrix m_appliedWorldToView;
    tMatrix m_appliedModelToWorld;
    tExtents m_fullExtents;
    int m_marginX = 16;
    int m_marginY = 16;
    double m_minVisibleWidth;
    double m_maxVisibleWidth;
    int m_updateCount = 0;  // guarded by m_drawLock
    std::mutex m_drawLock;
    std::unique_lock<std::mutex> m_drawHold;  // LockUpdateCount to UnlockUpdateCount
    tRefHandle<tViewport> m_printViewport;
    std::vector<std::unique_ptr<tArtistLayer>> m_printLayers;
    tRefHandle<tPort> m_printPort;
    tToolMode* m_currentToolMode = nullptr;         // not owned
    tPaintFeedback* m_paintFeedbackTool = nullptr;  // not owned
    bool m_middleHeld = false;
};

/// The factor that compresses longitude differences at a latitude
/// (radians) so that a unit of x covers about the ground of a unit of y; 1
/// for a latitude that is not finite.
[[nodiscard]] double GeographicXScale(double latitude);

/// Grows the target by the addition; empty extents (unset corners, or all
/// four coordinates 0) are neither added nor kept.
void UnionExtents(tExtents& target, const tExtents& addition);

/// Empty extents as an artist view counts them: the empty state, an unset
/// or non-finite corner, or all four coordinates 0.
[[nodiscard]] bool IsEmptyExtents(const tExtents& extents);
