#pragma once

// The parts of the Map view that its source files share: the buffered view
// and the window of the view, and small helpers over the settings.

#include "mapview/BufferedArtistView.h"
#include "mapview/MapState.h"
#include "mapview/MapToolManager.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "mapview/ui/MapView.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPointF>
#include <QShowEvent>
#include <QSize>
#include <QString>

class tCommonSettings;

namespace map_view {

[[nodiscard]] tCommonSettings& Settings();
[[nodiscard]] bool IsGeographicSystem();
/// Null while no system is chosen.
[[nodiscard]] const CtCoordinateSystem* CurrentSystem();
/// The text of an empty value.
[[nodiscard]] QString NullText();
/// Both coordinates set and finite.
[[nodiscard]] bool IsSetPoint(const QPointF& point);
/// The map state's centre (a position of the system: latitude, longitude
/// and height, or northing, easting and height) as display coordinates
/// (x the longitude or easting).
[[nodiscard]] QPointF CentreToDisplay(const tMapState::tCentre& centre);

}  // namespace map_view

// --- The buffered view of the Map window

/// The buffered artist view with what the Map view adds to its operations.
class CMapView::tView final : public tBufferedArtistView
{
public:
    tView(tArtistViewWindow& window, CMapView& owner)
        : tBufferedArtistView(window, kBufferCount)
        , m_owner(owner)
    {}

    void InsertArtist(tArtist* artist, tPort*& port, int order) override
    {
        tBufferedArtistView::InsertArtist(artist, port, order);
        m_owner.OnArtistInserted(artist);
    }
    void RemoveArtist(tArtist* artist) override
    {
        tBufferedArtistView::RemoveArtist(artist);
        m_owner.OnArtistRemoved();
    }
    void ZoomToExtents(tExtents extents) override
    {
        m_owner.OnViewChanged();
        m_owner.OnZoomToExtents(extents);
        tBufferedArtistView::ZoomToExtents(extents);
    }
    void ZoomToFullExtents() override { m_owner.ZoomToFullExtents(); }
    void OnViewChanged() override { m_owner.OnViewChanged(); }
    bool ApplyViewTransform() override
    {
        if (!tBufferedArtistView::ApplyViewTransform()) {
            return false;
        }
        m_owner.OnViewApplied();
        return true;
    }
    /// The artist view's zoom to the extents, without the Map view's
    /// bookkeeping.
    void PlainZoomToExtents(const tExtents& extents)
    {
        tBufferedArtistView::ZoomToExtents(extents);
    }

private:
    void ResizeView(int width, int height) override
    {
        // The view keeps its centre and its scale through a size change:
        // the ground about the centre grows or shrinks with the client. Over
        // a resize owed while an artist drew, the view still has the size it
        // showed last. The kept view is worked out from the view as it is,
        // never from one kept before, so that no size change adds to the
        // next.
        const QSize before = m_shownSize;
        const bool keep = m_owner.m_hasMapData && LayerCount() > 0 && !before.isEmpty() && width > 0
                          && height > 0 && before != QSize(width, height);
        tExtents kept(1);
        if (keep) {
            tExtents client(1);
            client.Set(0.0, 0.0, before.width(), before.height());
            const tExtents shown = TransformExtents(client, GetDeviceToWorld());
            const QPointF centre = shown.Centre();
            const double halfWidth = (shown.x2 - shown.x1) / before.width() * width * 0.5;
            const double halfHeight = (shown.y2 - shown.y1) / before.height() * height * 0.5;
            kept.Set(centre.x() - halfWidth, centre.y() - halfHeight, centre.x() + halfWidth,
                     centre.y() + halfHeight);
        }
        tBufferedArtistView::ResizeView(width, height);
        if (width > 0 && height > 0) {
            m_shownSize = QSize(width, height);
        }
        if (keep) {
            SetView(kept, GetViewDeviceExtents(), 0.0);
        }
        m_owner.OnViewSized();
    }

    CMapView& m_owner;
    /// The client size the view last showed (a zero size not counted).
    QSize m_shownSize;
};

// --- The window of the Map view

/// The window the artists draw into: the pointer's position goes to the
/// status bar, the right button selects and opens the context menu, the
/// focus shows the keyboard's pointer.
class CMapView::tWindow final : public CArtistViewWidget
{
public:
    explicit tWindow(CMapView& owner)
        : CArtistViewWidget(&owner)
        , m_owner(owner)
    {
        auto view = std::make_unique<tView>(*this, owner);
        owner.m_view = view.get();
        SetView(std::move(view));
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        m_owner.OnPointerMove(ToDevice(event->position().toPoint()));
        CArtistViewWidget::mouseMoveEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::RightButton) {
            m_owner.OnRightButtonDown(ToDevice(event->position().toPoint()));
        }
        CArtistViewWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool right = event->button() == Qt::RightButton;
        if (right) {
            m_owner.m_lastClick = ToDevice(event->position().toPoint());
        }
        CArtistViewWidget::mouseReleaseEvent(event);
        // The menu follows the release, as the window system of the
        // program's home opens it.
        if (right) {
            m_owner.OnContextMenu(event->globalPosition().toPoint());
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // A right double-click reaches no tool.
        if (event->button() != Qt::RightButton) {
            CArtistViewWidget::mouseDoubleClickEvent(event);
        }
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        event->accept();
        // The pointer's menu opens at the release; the keyboard's here.
        if (event->reason() == QContextMenuEvent::Keyboard) {
            m_owner.OnContextMenu(event->globalPos());
        }
    }
    void showEvent(QShowEvent* event) override
    {
        CArtistViewWidget::showEvent(event);
        m_owner.OnWindowShown();
    }
    void focusInEvent(QFocusEvent* event) override
    {
        CArtistViewWidget::focusInEvent(event);
        if (m_owner.m_toolManager) {
            m_owner.m_toolManager->UpdateKeyCursor();
        }
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        CArtistViewWidget::focusOutEvent(event);
        if (m_owner.m_toolManager) {
            m_owner.m_toolManager->UpdateKeyCursor();
        }
    }

private:
    CMapView& m_owner;
};
