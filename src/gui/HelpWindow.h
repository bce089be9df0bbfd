#pragma once

#include "platform/ui/Help.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QTextBrowser;

/// The window of the program's help: one page at a time in a text browser
/// (local HTML pages only, nothing from the network), with Contents, Index
/// and Back buttons. User-interface thread.
class CHelpWindow : public QWidget
{
public:
    explicit CHelpWindow(const QString& folder, QWidget* parent = nullptr);

    /// Shows the page, a file of the help folder.
    void ShowPage(const QString& path);
    [[nodiscard]] QTextBrowser& GetBrowser() const { return *m_browser; }

private:
    QString m_folder;
    QTextBrowser* m_browser;  // a child
};

/// The program's help: HTML pages beside the program's texts
/// (share/velmor/help/), one for each window and dialog named by its help id
/// ("95.html"), a contents page, an index and a page on using help. F1 shows
/// the page of the window that has the focus; context help makes the next
/// click show the page of the window clicked (Escape ends it). A page that
/// is missing or cannot be read shows the contents page, and its name goes
/// to the log. The window sits over the window that is modal at the time, so
/// that it can be used beside a dialog. The program's help viewer while it
/// lives. User-interface thread.
class tProgramHelp
    : public QObject
    , public plat::ui::HelpViewer
{
public:
    enum class Topic
    {
        Contents,
        Index,
        UsingHelp,
    };

    /// Over the pages of `folder`; the window is made when first shown, owned
    /// by `owner` (the main window) or by the modal window of the time.
    explicit tProgramHelp(QString folder = DefaultFolder(), QWidget* owner = nullptr);
    ~tProgramHelp() override;
    tProgramHelp(const tProgramHelp&) = delete;
    tProgramHelp& operator=(const tProgramHelp&) = delete;

    /// The pages beside the program's texts.
    [[nodiscard]] static QString DefaultFolder();
    /// The file name of a help id's page.
    [[nodiscard]] static QString PageName(unsigned helpId);
    [[nodiscard]] static QString TopicPageName(Topic topic);

    void SetOwner(QWidget* owner) { m_owner = owner; }
    void ShowHelp(unsigned helpId) override;
    void ShowIndex() override { ShowTopic(Topic::Index); }
    void ShowUsingHelp() override { ShowTopic(Topic::UsingHelp); }
    void ShowTopic(Topic topic);
    /// Context help: the pointer becomes the question mark until the next
    /// click, which shows the page of the window clicked.
    void StartContextHelp() override;
    [[nodiscard]] bool IsContextHelpActive() const { return m_contextHelp; }

    /// The window; null before the first page and after its owner went.
    [[nodiscard]] CHelpWindow* GetWindow() const { return m_window; }
    /// The file name of the page shown last; empty before the first.
    [[nodiscard]] const QString& GetShownPage() const { return m_shownPage; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(const QString& page);
    void EndContextHelp();

    QString m_folder;
    QPointer<QWidget> m_owner;
    QPointer<CHelpWindow> m_window;
    QString m_shownPage;
    bool m_contextHelp = false;
};
