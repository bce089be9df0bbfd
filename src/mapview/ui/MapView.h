#pragma once

#include "comui/coord/CoordinateSystem.h"
#include "core/notify/Notifier.h"
#include "graphics/geometry/Extents.h"
#include "gui/VelmorView.h"
#include "gui/ViewWindows.h"
#include "gui/WindowKind.h"
#include "mapview/MapPrintContext.h"
#include "mapview/MapViewLink.h"
#include "mapview/ui/MapFrame.h"
#include "platform/kernel/HookScope.h"
#include "resources/ResourceIds.h"

#include <QPoint>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CArtistViewWidget;
class CtDistanceField;
class QMenu;
class QPageLayout;
class QPaintDevice;
class QPrinter;
class tMapPrintLayout;
class tMatrix;
class tPortView;
class tPageJob;
class tPrintPort;
class tArtist;
class tArtistManagerBase;
class tDrawProgress;
class tMapState;
class tMapToolManager;
class tMapDocument;
class tMapWindowGeometry;
class tScaleField;
template <class Base>
class tCoordinateAngleField;
class CtLatitudeField;
class CtLongitudeField;
namespace plat {
class DeviceContext;
struct PageGeometry;
}  // namespace plat

/// The view of the Map window (window kind 1): a buffered artist view with
/// two buffers (0 the data artists, 1 the backgrounds) in a window of its
/// own. It binds itself to the document's artist manager when it is made,
/// which adds the artists; it owns the map tools; it keeps the map state's
/// scale, ground width and centre and shows the first two in its frame's
/// caption; it follows the selected point when the map state says so, and
/// shows the pointer's position in the status bar. It reaches the main frame,
/// the document and the window manager through what they are to it
/// (tMapFrame, tMapDocument, tViewWindows). User-interface thread.
class CMapView
    : public CVelmorView
    , public tMapViewLink
{
public:
    static constexpr int kBufferCount = 2;
    /// The caption without data, and the caption's message of scale and
    /// ground width.
    static constexpr int kNoDataCaption = 6936;
    static constexpr int kCaptionMessage = 6937;
    /// The menu of a right click, and its commands on the point clicked
    /// and on the selection.
    static constexpr int kContextMenu = 118;
    /// The Map window: kind 1, a normal child window opened by the Map
    /// command.
    static constexpr tWindowKind kWindowKind{tViewWindows::kMap, wnd::kMap, cmd::ID_MAP,
                                             tKindFrame::Child, u"Map"};

    /// `artistManager` is the document's and outlives the view.
    CMapView(tMapFrame& mainFrame, tArtistManagerBase& artistManager);
    ~CMapView() override;
    CMapView(const CMapView&) = delete;
    CMapView& operator=(const CMapView&) = delete;

    /// Makes kind 1 of the window manager this view over the manager that
    /// `artistManager` answers when the window opens, and the open Map
    /// view's tools the entry of every artist view's middle button and
    /// wheel.
    static void Register(tViewWindows& windows,
                         tMapFrame& mainFrame,
                         std::function<tArtistManagerBase&()> artistManager);

    /// The creation: settings followed, the frame placed, the tools made,
    /// the visible-width limits, the first view from the map state, and
    /// last the artist manager's attach, whose failure fails the creation.
    [[nodiscard]] bool OnCreate() override;
    /// Placed already by the creation.
    void OnInitialUpdate() override;
    /// The artists let go, the tools gone, the placement remembered, the
    /// frame's hooks emptied.
    void OnDestroyView() override;
    /// Coming forward, the window is shown again when it draws through a
    /// palette.
    void OnActivateView(bool active) override;

    [[nodiscard]] tBufferedArtistView& GetArtistView() override;
    [[nodiscard]] bool HasMapData() const override { return m_hasMapData; }
    bool OnCoordinateSystemChanged() override;
    void FollowSelection() override;

    /// The window the artists draw into, which takes the pointer.
    [[nodiscard]] CArtistViewWidget& GetMapWindow() const;
    /// Null before the creation and after the view went.
    [[nodiscard]] tMapToolManager* GetToolManager() const { return m_toolManager.get(); }
    /// The union of the data artists' extents (model coordinates); empty
    /// without data.
    [[nodiscard]] const tExtents& GetDataExtents() const { return m_dataExtents; }

    /// Whether the display point lies outside the central part of the view
    /// (the map state's keep-in-view fraction); with `recentre` such a point
    /// becomes the centre at the same scale. Nothing moves otherwise, nor
    /// while the window has no area.
    bool KeepPointInView(const QPointF& point, bool recentre);
    /// A map window geometry of the view as it is.
    [[nodiscard]] tMapWindowGeometry MakeMapWindowGeometry() const;
    /// The view shows the geometry's ground at its scale (in a geographic
    /// system the rectangle is narrowed by the longitude factor of its
    /// centre's latitude).
    void ZoomToGeometry(const tMapWindowGeometry& geometry);
    /// The full extents of the artists, else the data extents; nothing when
    /// both are empty.
    void ZoomToFullExtents();
    /// Back to the view before the last interactive change.
    void ZoomPrevious();
    /// The view is about to change interactively: the map state keeps it
    /// as the previous one.
    void OnViewChanged();

    /// The ground width in the display distance unit, with fewer decimals
    /// for larger values; the empty-value text when unset.
    [[nodiscard]] QString FormatGroundWidth(double metres) const;
    /// The last pointer position's text (what went to the status bar).
    [[nodiscard]] const QString& GetPointerText() const { return m_pointerText; }

    /// The client point of the last right-button press or release.
    [[nodiscard]] QPoint GetLastClick() const { return m_lastClick; }
    /// The menu of a right click over the selection as it is now: the items
    /// the selection allows, their texts, the default item and the enabled
    /// state of each. Null when the menu resource is missing.
    [[nodiscard]] std::unique_ptr<QMenu> MakeContextMenu();
    /// The frame comes forward and the menu runs at the screen point; the
    /// chosen command goes through the main frame.
    void OnContextMenu(const QPoint& screen);

    /// The print layout command (while the program has print layouts): a
    /// new layout, or the one kept for the preview, goes through the page
    /// layout dialog, then prints, shows the print preview (and the dialog
    /// again when the preview closes) or goes. Print chosen in the preview
    /// prints at once without the dialog.
    void PrintLayout();
    [[nodiscard]] bool IsPreviewActive() const { return m_previewActive; }
    /// The layout of the print job under way; null otherwise.
    [[nodiscard]] tMapPrintLayout* GetPlotLayout() const { return m_plotLayout.get(); }
    [[nodiscard]] const tMapPrintContext& GetPrintContext() const { return m_printContext; }
    /// Print (57607): the print dialog, then the map as the window shows it,
    /// fitted to the printable area of the page. While a print layout is
    /// kept for its preview, the layout prints at once instead.
    void OnPrintCommand();
    /// Print Preview (57609): the page as Print would print it, with a
    /// Print button, until the user closes it.
    void OnPrintPreviewCommand();
    /// Prints the map onto the printer's page: through the layout (the
    /// artists into the map frame, then the layout around it), else as the
    /// window shows it, fitted to the printable area. False when the printer
    /// cannot be painted on.
    [[nodiscard]] bool PrintTo(QPrinter& printer);
    /// A page is being drawn (PrintTo runs): the print commands do nothing.
    [[nodiscard]] bool IsPrinting() const { return m_printProgress != nullptr; }
    /// The last PrintTo stopped at its progress's Cancel (the program's end
    /// presses it): its page is not whole.
    [[nodiscard]] bool WasPrintCancelled() const { return m_printCancelled; }
    /// What the last print (or the one under way) told its progress: the
    /// reports of the drawing, those that came after the one that found the
    /// Cancel (none: the drawing stopped there), and the reports of the
    /// page's file as it was written.
    struct tPrintReports
    {
        int drawn = 0;
        int drawnAfterCancel = 0;
        int written = 0;
    };
    [[nodiscard]] const tPrintReports& GetPrintReports() const { return m_printReports; }
    /// PrintTo, with a failure told to the user: a file that cannot be
    /// written gives the system's reason before anything is drawn; a print
    /// that fails leaves no file.
    bool PrintReported(QPrinter& printer);
    /// The print viewport takes the sheet: the port's printable area as the
    /// view's origin, the layout's map-to-page transform and map frame; the
    /// print context the line scales of the port's resolution times the
    /// factor. False when the layout cannot place the map.
    [[nodiscard]] bool SetupPrintTransform(tPrintPort& port, double factor);
    /// Replaces the print dialog of the print command while it lives (tests
    /// print to a file). True prints.
    class PrinterChooserScope : public plat::HookScope<std::function<bool(QPrinter&, QWidget*)>>
    {
    public:
        explicit PrinterChooserScope(std::function<bool(QPrinter&, QWidget*)> chooser);
    };

private:
    class tView;
    class tWindow;
    class tShownTypes;

    // What the buffered view's operations add.
    void OnArtistInserted(const tArtist* artist);
    void OnArtistRemoved();
    void OnViewApplied();
    void OnViewSized();
    /// The window shows: a fit made before is made once more, at the size
    /// it shows at, and then forgotten.
    void OnWindowShown();
    /// A fit to the extents: remembered while the window is not shown.
    void OnZoomToExtents(const tExtents& extents);

    [[nodiscard]] tMapState& MapState() const { return *m_mapState; }
    /// The document the view belongs to; null before it is attached.
    [[nodiscard]] tMapDocument* Document() const;
    [[nodiscard]] bool HasClientArea() const;
    /// The view shows the geometry's ground at its scale.
    /// The map state's centre and scale, as far as they are set.
    void ShowFirstView();
    void UpdateMargins();
    void UpdateMapState();
    void UpdateCaption();
    void CheckFollow();
    /// The document's selected point in display coordinates; unset when
    /// none.
    [[nodiscard]] QPointF SelectedDisplayPoint() const;
    void SetHasData(bool hasData);
    void ApplyVisibleWidthLimits();
    void MakeWidthFormatter();
    void MakePointerFormatters();
    void OnPointerMove(const QPoint& client);
    void OnRightButtonDown(const QPoint& client);
    void BindCommands();
    [[nodiscard]] bool CanDeleteSelection() const;
    void DeleteSelection();
    void EditSelectionStyle();
    void OpenSelectionProperties();
    /// The selected feature's type name as a menu text ("&" doubled);
    /// empty for a feature without a type.
    [[nodiscard]] QString SelectedTypeName() const;
    void UpdatePointerText();
    void OnBeginPrinting(plat::DeviceContext& printerDC);
    void OnPrint(plat::DeviceContext& printerDC);
    void OnEndPrinting();
    /// The print dialog, then the print.
    void OnFilePrint();
    /// PrintTo onto a device of that page layout (a printer, a recorded
    /// page), under the print's progress. `startJob`, when given, starts
    /// the job that finishes the page once it is drawn (its file, its
    /// picture), whose end the progress waits for: a Cancel drops it.
    [[nodiscard]] bool PrintOn(QPaintDevice& device,
                               const QPageLayout& layout,
                               const std::function<std::shared_ptr<tPageJob>()>& startJob = {});
    /// A print to a PDF file: written beside it and given its name only
    /// when the page is whole. False when the file cannot be written
    /// (`error` the system's reason) or the print stopped.
    [[nodiscard]] bool PrintToPdf(QPrinter& printer, const QString& file, QString& error);
    /// The text of the printed data file: its name, else "(combined data
    /// files)".
    [[nodiscard]] QString PrintFileText() const;
    /// The model-to-sheet transform and the map frame (sheet metres) of a
    /// print without a layout: the view's extents at the window's
    /// proportions, centred in the printable area. False when either is
    /// empty.
    [[nodiscard]] bool FitToSheet(tMatrix& mapToPage, tExtents& frame) const;
    /// The print preview (of the layout, when one is kept), until the user
    /// closes it.
    void RunPrintPreview();
    void OnEndPrintPreview();
    void DropPlotLayout();
    void InstallHooks();
    void RemoveHooks();

    void OnDisplayStyleChanged(std::uint16_t bits);
    void OnUnitsChanged(std::uint16_t bits);
    void OnCoordinateSettingsChanged(std::uint8_t kind);
    void OnMapStateEvent(std::uint16_t event);

    tMapFrame& m_mainFrame;
    tArtistManagerBase& m_artistManager;
    // The frame's map hooks, filled from the window's making until it closes.
    std::optional<plat::HookScope<tMapViewHooks>> m_hooks;
    tWindow* m_window;      // a child of this widget
    tView* m_view;          // the window's
    tMapState* m_mapState;  // the settings hub's, not owned
    bool m_hasMapData = false;
    std::unique_ptr<tMapToolManager> m_toolManager;
    std::unique_ptr<CtDistanceField> m_widthFormatter;
    double m_widthUnitFactor = 1.0;
    tExtents m_dataExtents;
    QPoint m_lastClick;
    bool m_attached = false;
    /// The first view waits for the window's size and the first data.
    bool m_firstViewPending = false;
    /// Extents fitted before the window showed (the data of an open file
    /// arrive while the window is made): fitted again to each size the
    /// window takes until it shows, and once more as it shows. A view the
    /// user chose or a change of coordinate system forgets them. Unset when
    /// none.
    std::optional<tExtents> m_fitBeforeShown;
    bool m_destroyed = false;
    /// The system the view shows, to tell a change of system.
    CtCoordinateSystem m_system;
    QPointF m_pointer;
    QString m_pointerText;
    std::unique_ptr<tCoordinateAngleField<CtLatitudeField>> m_latitudeField;
    std::unique_ptr<tCoordinateAngleField<CtLongitudeField>> m_longitudeField;
    std::unique_ptr<CtDistanceField> m_eastingField;
    std::unique_ptr<CtDistanceField> m_northingField;
    std::unique_ptr<tScaleField> m_scaleField;
    std::unique_ptr<tMapPrintLayout> m_plotLayout;
    tMapPrintContext m_printContext;
    std::unique_ptr<tPortView> m_printView;
    /// The printable area of the sheet being printed (sheet metres).
    tExtents m_sheetArea;
    bool m_previewActive = false;
    /// The progress of the print under way; null otherwise.
    std::unique_ptr<tDrawProgress> m_printProgress;
    bool m_printCancelled = false;
    tPrintReports m_printReports;
    /// The feature types the map shows, a service while the view lives.
    std::unique_ptr<tShownTypes> m_shownTypes;
    tNotifier::tSubscription m_styleSubscription;
    tNotifier::tSubscription m_unitsSubscription;
    tNotifier::tSubscription m_systemSubscription;
    tNotifier::tSubscription m_mapStateSubscription;
};
