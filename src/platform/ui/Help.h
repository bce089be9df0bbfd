#pragma once

class QWidget;

namespace plat::ui {

/// Gives a window the help id of its page in the program's help. A window
/// without one of its own shares that of the nearest parent with one.
void SetHelpId(QWidget& window, unsigned helpId);
/// The help id of the widget or of its nearest parent with one; 0 when none
/// has one (the help's contents page).
[[nodiscard]] unsigned FindHelpId(const QWidget* widget);

/// The program's help as the windows reach it: a service that the
/// application installs. User-interface thread.
class HelpViewer
{
public:
    virtual ~HelpViewer() = default;
    /// Shows the page of the help id; the contents page for 0 or an id
    /// without a page.
    virtual void ShowHelp(unsigned helpId) = 0;
    /// The index of the help's pages.
    virtual void ShowIndex() = 0;
    /// The page on how to use the help.
    virtual void ShowUsingHelp() = 0;
    /// Context help: the next click shows the page of the window clicked.
    virtual void StartContextHelp() = 0;

protected:
    HelpViewer() = default;
    HelpViewer(const HelpViewer&) = default;
    HelpViewer& operator=(const HelpViewer&) = default;
};

/// Shows the page of the help id through the installed help viewer;
/// nothing where the program runs without one.
void ShowHelp(unsigned helpId);

}  // namespace plat::ui
