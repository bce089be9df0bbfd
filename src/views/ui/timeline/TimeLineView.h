#pragma once

#include "gui/VelmorView.h"
#include "gui/ViewWindows.h"
#include "gui/WindowKind.h"
#include "platform/kernel/HookScope.h"
#include "resources/ResourceIds.h"
#include "views/ui/timeline/TimeLineHooks.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CTimeLineWindow;
class tTimeLineToolSet;
class QMenu;
class tArtistManagerBase;
class tFeature;
class tMapDocument;
class tMapFrame;

/// The view of the Time Line window (window kind 2): the document's data
/// file along time in a time line window of its own, which it makes when
/// the window opens and lets go when it closes. It runs the menu of a
/// right click and its commands on the point clicked and the selection,
/// fills the main frame's time-line hooks and shows the time under the
/// pointer in the status bar. The frame is as tall as the window needs and
/// only its width changes. It reaches the main frame, the document and the
/// window manager as the Map view does (tMapFrame, tMapDocument,
/// tViewWindows). User-interface thread.
class CTimeLineView : public CVelmorView
{
public:
    /// The menu of a right click.
    static constexpr int kContextMenu = 118;
    /// The frame's title.
    static constexpr int kTitle = 5001;
    /// The Time Line window: kind 2, as tall as the view needs, opened by
    /// the Time Line command.
    static constexpr tWindowKind kWindowKind{tViewWindows::kTimeLine, wnd::kTimeLine,
                                             cmd::ID_TIME_LINE, tKindFrame::FixedHeight,
                                             u"Time Line"};

    /// `hooks` are the main frame's Time Line hooks; `artistManager` is the
    /// document's and outlives the view.
    CTimeLineView(tMapFrame& mainFrame, tTimeLineHooks& hooks, tArtistManagerBase& artistManager);
    ~CTimeLineView() override;
    CTimeLineView(const CTimeLineView&) = delete;
    CTimeLineView& operator=(const CTimeLineView&) = delete;

    /// Makes kind 2 of the window manager this view, with its height, over
    /// the artist manager that `artistManager` answers when the window
    /// opens.
    static void Register(tViewWindows& windows,
                         tMapFrame& mainFrame,
                         tTimeLineHooks& hooks,
                         std::function<tArtistManagerBase&()> artistManager);
    /// The frame's height: its caption and borders, the bar area, the
    /// strip and the scroll bar.
    [[nodiscard]] static int GetRequiredHeight();

    [[nodiscard]] bool OnCreate() override;
    void OnInitialUpdate() override;
    void OnDestroyView() override;
    [[nodiscard]] int GetRequiredFrameHeight() const override { return GetRequiredHeight(); }

    /// Null before the creation and after the view went.
    [[nodiscard]] CTimeLineWindow* GetTimeLineWindow() const { return m_window; }
    [[nodiscard]] bool HasTimeRange() const;
    /// The tools of the left button; null before the creation.
    [[nodiscard]] tTimeLineToolSet* GetToolSet() const { return m_tools.get(); }

    /// The menu of a right click over the selection as it is now: the items
    /// the selection allows, their texts, the default item and the enabled
    /// state of each. Null when the menu resource is missing.
    [[nodiscard]] std::unique_ptr<QMenu> MakeContextMenu();
    /// The frame comes forward and the menu runs at the screen point; the
    /// chosen command goes through the main frame.
    void OnContextMenu(const QPoint& screen);

private:
    /// The document; null before it was attached.
    [[nodiscard]] tMapDocument* GetDocument() const;
    void BindCommands();
    void InstallHooks();
    /// The document's selected feature; null without a document or a
    /// selection.
    [[nodiscard]] tFeature* SelectedFeature() const;
    [[nodiscard]] QString SelectedTypeName() const;
    void DeleteSelection();
    void EditSelectionStyle();
    void OpenSelection();

    tMapFrame& m_mainFrame;
    tTimeLineHooks& m_hookSlot;
    tArtistManagerBase& m_artistManager;
    CTimeLineWindow* m_window = nullptr;  // a child of this widget
    std::unique_ptr<tTimeLineToolSet> m_tools;
    std::optional<plat::HookScope<tTimeLineHooks>> m_hooks;
    bool m_destroyed = false;
};
