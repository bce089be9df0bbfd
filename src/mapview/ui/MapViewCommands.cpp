/*
 * Turns a right click on the map into a selection and a context menu, then carries out the
 * commands picked there. The press stores the clicked point and selects what lies under it; the
 * menu is then built from that selection, and its choice goes to the frame's command routing.
 * BindCommands ties each command id to its handler and its enabling rule. The zoom and centre
 * handlers work from the stored point, while the delete, style and properties handlers read the
 * document's selection again when they run, a feature taking precedence over a waypoint.
 */
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/Feature.h"
#include "data/features/FeatureManager.h"
#include "data/features/TypedFeature.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/SelectionManager.h"
#include "gui/ViewWindows.h"
#include "mapview/ArtistManagerBase.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/ui/MapDocument.h"
#include "mapview/ui/MapView.h"
#include "mapview/ui/MapViewWindow.h"
#include "mapview/ui/TypeStyleEdit.h"
#include "platform/kernel/Services.h"
#include "platform/ui/CmdUI.h"
#include "platform/user/MessageBeep.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WaitCursor.h"
#include "resources/ResourceIds.h"

#include <QMenu>

#include <algorithm>

// The commands of the Map view: the right button's selection and context
// menu, the commands on the point clicked and on the selection.

// --- The right button and the context menu

void CMapView::OnRightButtonDown(const QPoint& client)
{
    // Kept in client pixels because the zoom and centre commands run later, once the menu has been
    // answered, and need the point pressed here rather than where the pointer has gone since.
    m_lastClick = client;
    m_artistManager.SelectAt(m_view->PickExtents(client.x(), client.y()), *m_view, true);
}

QString CMapView::SelectedTypeName() const
{
    const tMapDocument* document = Document();
    return SelectedTypeMenuName(
        document != nullptr ? document->GetSelectionManager().GetSelectedFeature() : nullptr);
}

// The selection is read once into locals, from which the visibility and the texts of the items are
// worked out. The callback at the end holds references to those locals, so it must not be kept
// beyond this call.
std::unique_ptr<QMenu> CMapView::MakeContextMenu()
{
    const tMapDocument* document = Document();
    const CSelectionManager* selection =
        document != nullptr ? &document->GetSelectionManager() : nullptr;
    const tFeature* feature = selection != nullptr ? selection->GetSelectedFeature() : nullptr;
    // The 0 is a filler: every test of the kind below comes after a check that there is a feature.
    const std::int32_t kind = feature != nullptr ? feature->GetKind() : 0;
    const std::int32_t vertex = selection != nullptr ? selection->GetSelectedVertexIndex() : -1;
    const std::int32_t waypoint = selection != nullptr ? selection->GetSelectedWaypointIndex() : -1;
    // A vertex can be deleted from a shape made of several, so points and flagpins are left out,
    // and a selected waypoint turns the item off as well.
    const bool vertexItem = m_hasMapData && vertex != -1 && feature != nullptr
                            && kind != tFeature::kPoint && kind != tFeature::kFlagpin
                            && waypoint == -1;
    // A kNotInFeature selection does not count here unless a waypoint is selected too. With a
    // vertex selected it can still bring up the style and properties items through vertexItem,
    // which is why it has texts of its own below.
    const bool featureItems =
        m_hasMapData && ((feature != nullptr && kind != tFeature::kNotInFeature) || waypoint != -1);

    // The texts of the selection's items.
    const QString typeName = SelectedTypeName();
    QString styleText;
    QString propertiesText;
    if (feature != nullptr) {
        if (kind == tFeature::kPoint || kind == tFeature::kFlagpin) {
            styleText = typeName + LoadResString(57691);
        } else if (kind == tFeature::kLine || kind == tFeature::kArea) {
            styleText = typeName + LoadResString(57692);
        } else if (kind == tFeature::kNotInFeature) {
            styleText = LoadResString(57693);
        }
        // The range test relies on kPoint to kArea being consecutive values with no unrelated kind
        // between them. A kind outside it, other than kNotInFeature, leaves the text empty.
        if (kind >= tFeature::kPoint && kind <= tFeature::kArea) {
            propertiesText = typeName + LoadResString(57696);
        } else if (kind == tFeature::kNotInFeature) {
            propertiesText = LoadResString(57695) + LoadResString(57696);
        }
    } else if (waypoint != -1) {
        styleText = LoadResString(57694);
        propertiesText = LoadResString(57697);
    }

    return BuildContextMenu(kContextMenu, [&](unsigned id) {
        tContextItem shown;
        if (vertexItem || featureItems) {
            // Both ids ask for a separator, so the group is set off whether or not the vertex item
            // is there. With just a waypoint selected, the vertex item is hidden and the line
            // stands before the style item.
            shown.separatorBefore = id == cmd::ID_DELETE_VERTEX || id == cmd::ID_SELECTION_STYLE;
            shown.shown = id != cmd::ID_DELETE_VERTEX || vertexItem;
        } else {
            shown.shown = id != cmd::ID_DELETE_VERTEX && id != cmd::ID_SELECTION_STYLE
                          && id != cmd::ID_SELECTION_PROPERTIES;
        }
        // Overrides the choice above: a vertex alone brings up the style and properties items, but
        // not the deletion of the whole selection.
        if (id == cmd::ID_DELETE_SELECTION && !featureItems) {
            shown.shown = false;
        }
        if (id == cmd::ID_SELECTION_STYLE) {
            shown.text = styleText;
        } else if (id == cmd::ID_SELECTION_PROPERTIES) {
            shown.text = propertiesText;
        }
        return shown;
    });
}

void CMapView::OnContextMenu(const QPoint& screen)
{
    RunContextMenu(
        screen, m_mainFrame.GetOwnerWidget(), [this] { return MakeContextMenu(); },
        [this](unsigned id) { (void)m_mainFrame.RouteFrameCommand(id); });
}

void CMapView::BindCommands()
{
    // Shared by the three commands on the clicked point, which need a map but no selection.
    const auto hasData = [this](plat::ui::CmdUI& ui) {
        ui.Enable(m_hasMapData);
    };
    // The framework's print commands of the active view; Print's update rule
    // is the frame's.
    OnCommand(cmd::ID_FILE_PRINT, [this] { OnPrintCommand(); });
    OnCommand(cmd::ID_FILE_PRINT_PREVIEW, [this] { OnPrintPreviewCommand(); });
    OnCommand(cmd::ID_ZOOM_IN_HERE, [this] {
        const QSize client = m_window->GetClientSize();
        // A quarter of the client each way, in whole pixels.
        const int quarterWidth = client.width() / 4;
        // The rectangle is half the client each way, centred on the click. In an 800 by 600 window
        // a click at (300, 200) gives (100, 50) to (500, 350).
        const int quarterHeight = client.height() / 4;
        OnViewChanged();
        tExtents pixels(1);
        pixels.Set(m_lastClick.x() - quarterWidth, m_lastClick.y() - quarterHeight,
                   m_lastClick.x() + quarterWidth, m_lastClick.y() + quarterHeight);
        m_view->ZoomToDeviceRect(pixels, 0.0);
    });
    OnUpdateCommand(cmd::ID_ZOOM_IN_HERE, hasData);
    OnCommand(cmd::ID_ZOOM_OUT_HERE, [this] {
        const QSize client = m_window->GetClientSize();
        OnViewChanged();
        tExtents pixels(1);
        // A whole client size each way makes the rectangle twice the window, so it reaches outside
        // the client area on purpose: a click at (300, 200) in 800 by 600 gives (-500, -400) to
        // (1100, 800).
        pixels.Set(m_lastClick.x() - client.width(), m_lastClick.y() - client.height(),
                   m_lastClick.x() + client.width(), m_lastClick.y() + client.height());
        m_view->ZoomToDeviceRect(pixels, 0.0);
    });
    OnUpdateCommand(cmd::ID_ZOOM_OUT_HERE, hasData);
    OnCommand(cmd::ID_CENTRE_HERE, [this] {
        const QSize client = m_window->GetClientSize();
        // The shift that brings the click to the middle: for (300, 200) in 800 by 600 it is (100,
        // 100).
        const int dx = client.width() / 2 - m_lastClick.x();
        const int dy = client.height() / 2 - m_lastClick.y();
        OnViewChanged();
        const tExtents world = m_view->GetViewWorldExtents();
        // The same world extents are set against the client rectangle moved by the shift. The
        // rectangle keeps its size, so the map slides without a change of scale.
        m_view->SetView(world,
                        m_view->DeviceRectToView(dx, dy, client.width() + dx, client.height() + dy),
                        0.0);
    });
    OnUpdateCommand(cmd::ID_CENTRE_HERE, hasData);
    OnCommand(cmd::ID_DELETE_VERTEX, [this] {
        tMapDocument* document = Document();
        if (document == nullptr) {
            return;
        }
        CSelectionManager& selection = document->GetSelectionManager();
        tFeature* feature = selection.GetSelectedFeature();
        const std::int32_t vertex = selection.GetSelectedVertexIndex();
        // The index means something only together with its feature, so both are required. Unlike
        // DeleteSelection, this asks no question first.
        if (feature != nullptr && vertex != -1) {
            feature->DeletePosition(vertex, false);
        }
    });
    OnUpdateCommand(cmd::ID_DELETE_VERTEX, [this](plat::ui::CmdUI& ui) {
        const tMapDocument* document = Document();
        ui.Enable(m_hasMapData && document != nullptr
                  && document->GetSelectionManager().GetSelectedVertexIndex() != -1);
    });
    OnCommand(cmd::ID_DELETE_SELECTION, [this] { DeleteSelection(); });
    OnUpdateCommand(cmd::ID_DELETE_SELECTION,
                    [this](plat::ui::CmdUI& ui) { ui.Enable(CanDeleteSelection()); });
    // A kNotInFeature selection counts as a feature here, since the style and properties items are
    // offered for it as well.
    const auto hasSelection = [this](plat::ui::CmdUI& ui) {
        const tMapDocument* document = Document();
        ui.Enable(m_hasMapData && document != nullptr
                  && (document->GetSelectionManager().GetSelectedFeature() != nullptr
                      || document->GetSelectionManager().GetSelectedWaypointIndex() != -1));
    };
    OnCommand(cmd::ID_SELECTION_STYLE, [this] { EditSelectionStyle(); });
    OnUpdateCommand(cmd::ID_SELECTION_STYLE, hasSelection);
    OnCommand(cmd::ID_SELECTION_PROPERTIES, [this] { OpenSelectionProperties(); });
    OnUpdateCommand(cmd::ID_SELECTION_PROPERTIES, hasSelection);
}

// The file's access mode is consulted for features alone; waypoints are not held back by it.
bool CMapView::CanDeleteSelection() const
{
    const tMapDocument* document = Document();
    if (!m_hasMapData || document == nullptr) {
        return false;
    }
    if (document->GetSelectionManager().GetSelectedFeature() != nullptr) {
        // A file opened read-only keeps its features.
        return document->GetFeatureManager().GetDataFile().GetAccessMode() != 0;
    }
    return true;
}

void CMapView::DeleteSelection()
{
    tMapDocument* document = Document();
    if (document == nullptr) {
        return;
    }
    CSelectionManager& selection = document->GetSelectionManager();
    if (tFeature* feature = selection.GetSelectedFeature()) {
        // A note is asked about in words of its own.
        const int question = feature->GetKind() == tFeature::kNote ? 5760 : 5759;
        if (CMessage::Question(LoadResString(question), &m_mainFrame.GetOwnerWidget()).Show()
            == plat::IDYES) {
            // Shown after the question is answered, and lasts until the deletion has finished.
            const plat::WaitCursor wait;
            feature->Delete();
        }
        // Leaves on a No as well, so that declining to delete the feature never falls through to
        // the waypoints.
        return;
    }
    if (selection.GetSelectedWaypointIndex() == -1) {
        return;
    }
    tViewWindows* windows = GetWindowManager();
    // Waypoints are deleted by their list view, so its window is opened first and must then be the
    // active view. If it cannot be opened, or another kind of view is active, nothing is deleted
    // and the beep below says so.
    if (windows != nullptr && windows->Open(tViewWindows::kWaypointProperties)) {
        if (auto* waypoints = dynamic_cast<tWaypointListView*>(windows->GetActiveView())) {
            waypoints->DeleteSelectedWaypoints();
            return;
        }
    }
    plat::MessageBeep(0);
}

void CMapView::OpenSelectionProperties()
{
    const tMapDocument* document = Document();
    tViewWindows* windows = GetWindowManager();
    if (document == nullptr || windows == nullptr) {
        return;
    }
    const CSelectionManager& selection = document->GetSelectionManager();
    if (const tFeature* feature = selection.GetSelectedFeature()) {
        // A position outside any feature has a properties window of its own; other features are
        // opened by the artist manager.
        if (feature->GetKind() == tFeature::kNotInFeature) {
            (void)windows->Open(tViewWindows::kPositionProperties);
        } else {
            (void)m_artistManager.OpenSelection();
        }
    } else if (selection.GetSelectedWaypointIndex() != -1) {
        (void)windows->Open(tViewWindows::kWaypointProperties);
    }
}

void CMapView::EditSelectionStyle()
{
    tMapDocument* document = Document();
    if (document == nullptr) {
        return;
    }
    const CSelectionManager& selection = document->GetSelectionManager();
    const tFeature* feature = selection.GetSelectedFeature();
    // Without a feature, a selected waypoint's style is left to the frame's own command, and with
    // neither nothing happens.
    if (feature == nullptr) {
        if (selection.GetSelectedWaypointIndex() != -1) {
            (void)m_mainFrame.RouteFrameCommand(cmd::ID_WAYPOINT_STYLE);
        }
        return;
    }
    (void)EditFeatureTypeStyle(&m_mainFrame.GetOwnerWidget(),
                               document->GetFeatureManager().GetDataFile().GetDataDictionary(),
                               document->GetSymbology(), *feature);
}
