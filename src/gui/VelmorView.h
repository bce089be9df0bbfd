#pragma once

#include "gui/FrameView.h"
#include "platform/ui/Window.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;
class QPoint;
class tViewWindows;

/// The base of every view of a window kind: the one widget of a child frame.
/// It belongs to the one document, which is next on its command route; it
/// takes its remembered placement when its frame first shows and remembers
/// it when its frame goes. Declared below the program's frame, so that the
/// views of every library can be one; the document and the window manager
/// reach it through what they are to it. User-interface thread.
class CVelmorView
    : public plat::ui::Window<QWidget>
    , public tFrameView
{
public:
    CVelmorView();
    ~CVelmorView() override;

    /// The window kind (1..14) and the document; set by the window manager
    /// before the initial update.
    void Attach(tViewWindows& manager, int kind, plat::ui::CommandTarget* document);

    [[nodiscard]] int GetKind() const { return m_kind; }
    /// The document as the next target of the command route; null before
    /// Attach.
    [[nodiscard]] plat::ui::CommandTarget* GetDocumentTarget() const { return m_document; }
    /// The document as what the view knows of it (an interface it
    /// implements); null before Attach, or when it is none such.
    template <class T>
    [[nodiscard]] T* GetDocumentAs() const
    {
        return dynamic_cast<T*>(m_document);
    }

    /// Called once its frame exists and is the kind's window, before the
    /// initial update: false fails the opening (the frame goes again, and
    /// OnDestroyView is called as for any frame that goes).
    [[nodiscard]] virtual bool OnCreate() { return true; }
    /// Called once its frame exists, before it shows: the frame gets the
    /// kind's remembered placement.
    virtual void OnInitialUpdate();
    /// Called while its frame is still whole, just before it goes: the
    /// frame's placement is remembered.
    void OnDestroyView() override;
    /// Its frame became the active child frame (true) or gave that up.
    void OnActivateView(bool /*active*/) override {}

    /// The height the frame must have, the view fitting it exactly (the
    /// Time Line's); 0 when the view leaves the height free.
    [[nodiscard]] int GetRequiredFrameHeight() const override { return 0; }
    /// Limits of a resizable tool frame's size; the view may narrow them.
    void GetFrameLimits(QSize& minimum, QSize& maximum) const override;
    /// Asked when the user closes a resizable tool frame: true lets it
    /// close. Views with pending edits ask their question here.
    [[nodiscard]] bool QueryCloseFrame() override { return true; }

    [[nodiscard]] CommandTarget* GetNextCommandTarget() const override;

    [[nodiscard]] QWidget& GetFrameViewWidget() override { return *this; }
    void AppendViewCommandRoute(std::vector<CommandTarget*>& route) override
    {
        AppendCommandRoute(route);
    }

protected:
    /// The window manager that opened the view; null before Attach.
    [[nodiscard]] tViewWindows* GetWindowManager() const { return m_manager; }

    /// How a command item of a right-click menu shows: after a separator or
    /// not, shown or left out (a separator asked for comes all the same),
    /// with its own text or the menu's.
    struct tContextItem
    {
        bool separatorBefore = false;
        bool shown = true;
        QString text;  ///< empty: the menu's text
    };
    /// The popup of the menu resource `menuId` as the view shows it: its
    /// separators, and each command as `shape` says, enabled by its update
    /// rule on the view's route (which may rename it); Selection Properties
    /// is the bold default. Null when the menu resource is missing.
    [[nodiscard]] std::unique_ptr<QMenu> BuildContextMenu(
        int menuId,
        const std::function<tContextItem(unsigned id)>& shape);
    /// The right click: the view's window comes forward, then the menu that
    /// `make` builds runs at the screen point, owned by `owner`; the chosen
    /// command goes to `route` (the main frame's route) once the menu has
    /// gone.
    void RunContextMenu(const QPoint& screen,
                        QWidget& owner,
                        const std::function<std::unique_ptr<QMenu>()>& make,
                        const std::function<void(unsigned id)>& route);

private:
    tViewWindows* m_manager = nullptr;
    int m_kind = 0;
    plat::ui::CommandTarget* m_document = nullptr;
    bool m_destroyed = false;
};

/// The Edit Feature window's view as the document's close question and the
/// selection follower reach it.
class tEditFeatureView
{
public:
    virtual ~tEditFeatureView() = default;
    /// Whether pending edits may be given up; the view asks the user.
    [[nodiscard]] virtual bool QueryDiscardEdits() = 0;
    /// Ends the feature edit.
    virtual void EndFeatureEdit(int feature, bool discard) = 0;
    /// Shows the feature that the selection holds.
    virtual void ShowSelection() = 0;
};

/// The Waypoint Properties window's view as the map's context menu reaches
/// it.
class tWaypointListView
{
public:
    virtual ~tWaypointListView() = default;
    /// Deletes the selected waypoints.
    virtual void DeleteSelectedWaypoints() = 0;
};
