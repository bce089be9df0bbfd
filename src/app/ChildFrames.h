#pragma once

#include "gui/FrameView.h"
#include "gui/WindowKind.h"
#include "platform/ui/Window.h"

#include <QMdiSubWindow>

/// What the child frames of the main frame share: one view, the title from
/// the first line of the kind's string, the picture of the kind's command,
/// the kind's help page, and a command route from
/// the view (and its document) to the frame. The frame classes differ in
/// their buttons, their sizing and their close. User-interface thread.
class CMdiChildFrame : public plat::ui::Window<QMdiSubWindow>
{
public:
    CMdiChildFrame(const tWindowKind& kind, Qt::WindowFlags removed);
    ~CMdiChildFrame() override;

    /// Takes the view as the frame's widget.
    virtual void SetView(tFrameView* view);
    /// Sizes the frame to its view again, once it is shown where it lives
    /// (with its title bar): what SetView did for a frame of fixed size.
    void RefitToView();
    /// The least size the frame opens at: the size that shows its view.
    [[nodiscard]] virtual QSize GetOpeningSize() const;
    [[nodiscard]] tFrameView* GetView() const;

    void AppendCommandRoute(std::vector<CommandTarget*>& route) override;

    /// Lets the frame go without a question, its view remembering its
    /// placement first: the main frame's close, the window manager's Close.
    void Destroy();

protected:
    /// A title set while the area resizes a maximised frame is merged into
    /// the main window's title once the resize is over.
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    /// Whether a close by the user goes ahead.
    [[nodiscard]] virtual bool QueryClose() { return true; }
    /// Sizes the frame to its view; a normal frame takes any size.
    virtual void FitToView(tFrameView& /*view*/) {}

private:
    /// The main window's title shows this frame's again, when maximised.
    void MergeTitle();

    bool m_destroying = false;
    bool m_mergePosted = false;
};

/// The Map's frame: a normal child window.
class CChildFrameWnd : public CMdiChildFrame
{
public:
    explicit CChildFrameWnd(const tWindowKind& kind, Qt::WindowFlags removed = {});
};

/// The Time Line's frame: no maximise button, and the height its view needs,
/// so that it can only be sized horizontally.
class CTimeLineChildFrameWnd : public CChildFrameWnd
{
public:
    explicit CTimeLineChildFrameWnd(const tWindowKind& kind);
    void SetView(tFrameView* view) override;
};

/// The frame of the fixed-size property and search windows: no sizing
/// border, no maximise button, the button face behind the view; it is
/// never shown maximised or minimised by activation.
class CToolFrameWnd : public CMdiChildFrame
{
public:
    explicit CToolFrameWnd(const tWindowKind& kind);
    void SetView(tFrameView* view) override;

protected:
    CToolFrameWnd(const tWindowKind& kind, Qt::WindowFlags removed);
    void changeEvent(QEvent* event) override;
    /// Sizes the frame to its view: fixed, the size the view asks for.
    void FitToView(tFrameView& view) override;
};

/// The frame of Edit Feature and Enter Attributes: a tool frame that can be
/// sized within its view's limits and whose view decides about a close.
class CResizableToolFrameWnd : public CToolFrameWnd
{
public:
    explicit CResizableToolFrameWnd(const tWindowKind& kind);
    /// The size its view's form asks for, whole, within the view's limits:
    /// the least size may show only part of the form.
    [[nodiscard]] QSize GetOpeningSize() const override;

protected:
    bool QueryClose() override;
    /// The size stays free within the view's limits.
    void FitToView(tFrameView& view) override;
    /// Follows the view's form once its layout changed.
    bool event(QEvent* event) override;

private:
    /// A form that asks for more than it did (the attribute page shown
    /// after a note, a tab that grew) grows the frame by as much, inside
    /// the client area: a frame that showed the whole form still does.
    void FollowView();

    QSize m_viewHint;  // the view's size hint when the frame last fitted it
};
