#pragma once

#include "core/settings/WindowLayout.h"
#include "gui/ViewWindows.h"
#include "platform/kernel/Services.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CMdiChildFrame;
class CVelmorDoc;
class CVelmorView;
class CtRegistry;
class QDialog;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

/// The main frame (kind 0) and the fourteen window kinds, each opened,
/// activated, toggled, closed and placed by its number: 1 Map, 2 Time Line,
/// 3 Position Properties, 4 Edit Feature, 5 Find Note, 6 Find Feature,
/// 7 Delete Features, 8 Waypoint Properties, 9 New Waypoint, 10 Edit
/// Waypoint, 11 Local Site, 12 Add Vector, 13 Edit Vector, 14 Enter
/// Attributes. Kinds 9, 10, 12 and 13 are one modeless dialog each; the
/// others are a child frame of the main frame with one view, made on demand
/// by the factory the view's code registers. A kind without a factory is not
/// opened. The manager owns the one document and keeps the window layout
/// between runs. It is a program-wide service (plat::Services) while it
/// lives, as the window manager and as the views reach it
/// (tViewWindows). User-interface thread.
class CWindowManager : public tViewWindows
{
public:
    using tDialogFactory = std::function<std::unique_ptr<QDialog>()>;

    /// `mainFrame` holds `area`, where the child frames live. The document
    /// may be null (it then belongs to no view).
    CWindowManager(QWidget& mainFrame, QMdiArea& area, std::unique_ptr<CVelmorDoc> document);
    ~CWindowManager() override;

    CWindowManager(const CWindowManager&) = delete;
    CWindowManager& operator=(const CWindowManager&) = delete;

    [[nodiscard]] CVelmorDoc* GetDocument() const { return m_document.get(); }
    /// The document, made once the manager is installed as a service: what
    /// it does while it is made (a recovery) may ask for windows.
    void SetDocument(std::unique_ptr<CVelmorDoc> document);
    /// Deletes the document, and with it its managers; at exit, after the
    /// windows have gone.
    void DeleteDocument();
    /// Deletes the windows, then the dialogs, then the document, while the
    /// manager is still installed: at exit, before the manager goes. The
    /// destructor does the same for what is left.
    void DeleteAll();

    /// Registers the view of a template kind. `requiredHeight` is the Time
    /// Line frame's height, which replaces a remembered one.
    void RegisterView(int kind, tViewFactory factory, int requiredHeight = 0) override;
    /// Registers the dialog of a dialog kind, made at once and kept; only
    /// its window comes and goes.
    void RegisterDialog(int kind, const tDialogFactory& factory);
    /// Whether the kind can be opened: its view or dialog is registered.
    [[nodiscard]] bool HasFactory(int kind) const;

    /// Opens the kind, or activates its window when it is open. A dialog
    /// window is shown only with show 1. False when the kind cannot be
    /// opened (nothing changes then) or its view refuses its creation (its
    /// frame goes again).
    [[nodiscard]] bool Open(int kind, int show = 1) override;
    /// Closes the kind's window; true when there was none.
    bool Close(int kind) override;
    void Toggle(int kind);
    [[nodiscard]] bool IsOpen(int kind) const;
    /// The kind's dialog or child frame; null when closed.
    [[nodiscard]] QWidget* GetWindow(int kind) const;
    /// The view of an open template kind; null otherwise.
    [[nodiscard]] CVelmorView* GetView(int kind) const override;
    /// The view of the active child frame; null when none.
    [[nodiscard]] CVelmorView* GetActiveView() const override;
    /// The kind of the active child frame, kNoKind when none.
    [[nodiscard]] int GetActiveKind() const;
    /// The greatest kind number of the program's table of kinds.
    [[nodiscard]] int GetLastKind() const override { return m_layout.GetLastKind(); }
    /// The kind whose child frame is the window.
    [[nodiscard]] bool KindOfWindow(const QWidget* window, int& kind) const;

    /// Gives the kind's window (null: its own) the remembered placement.
    void PlaceWindow(int kind, QWidget* window) override;
    /// Stores the placement of a kind's window that is about to go; kind 0
    /// (the main frame closing) also records the open windows in their
    /// stacking order and the active one.
    void RememberPlacement(int kind) override;
    /// Reopens the windows that were open when the program last closed, in
    /// their order, and activates the one that was active.
    void ReopenWindows();
    /// Activates the next (or previous) open and shown window after `from`.
    void ActivateNext(int from, bool forward);
    /// The redraw command: the internet backgrounds are asked for new
    /// images, then every open window that is not minimised is drawn again.
    void RedrawAll();
    /// Destroys every child frame (their views remember their placements)
    /// and hides the dialogs; the main frame's close.
    void DestroyWindows();

    void LoadLayout(const CtRegistry& registry);
    [[nodiscard]] bool SaveLayout(CtRegistry& registry) const;
    [[nodiscard]] const tWindowLayout& GetLayout() const { return m_layout; }

private:
    struct tEntry
    {
        tViewFactory viewFactory;
        int requiredHeight = 0;
        std::unique_ptr<QDialog> dialog;
        bool dialogCreated = false;
        QPointer<CMdiChildFrame> frame;
    };

    [[nodiscard]] std::unique_ptr<CMdiChildFrame> MakeFrame(int kind) const;
    void Activate(CMdiChildFrame& frame);
    /// Once shown: no frame is smaller than what shows its form whole.
    static void FitPlacedFrame(CMdiChildFrame& frame);
    /// The views of the frame that was active and of the one that is now
    /// hear of the change.
    void OnFrameActivated(QMdiSubWindow* window);

    // The main frame holds the area: it is there while the area is.
    QWidget* m_mainFrame;
    QPointer<QMdiArea> m_area;
    /// The child frame the views were last told is active.
    QPointer<QMdiSubWindow> m_activeFrame;
    std::unique_ptr<CVelmorDoc> m_document;
    std::vector<tEntry> m_entries;  // kind n at n
    tWindowLayout m_layout;
    /// The manager as the views reach it, while it lives.
    std::optional<plat::ServiceScope<tViewWindows>> m_viewService;
};
