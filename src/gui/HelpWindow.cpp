/*
 * Shows local HTML help pages in one reusable window and works out which page a key press or click
 * asks for. An event filter on the application turns F1, or a click during context help, into a
 * help id; the id becomes a file name, and Show puts the contents page in its place when that file
 * cannot be read. The window is made on first use and moves between owners, and guarded pointers
 * notice when an owner has taken it along. The context-help flag and the override cursor change
 * together.
 */
#include "gui/HelpWindow.h"

#include "core/messages/ResString.h"
#include "resources/ResourceFolder.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kTextTitle = 9417;
constexpr int kTextContents = 9418;
constexpr int kTextIndex = 9419;
constexpr int kTextBack = 9420;

const QString kContentsPage = QStringLiteral("contents.html");
const QString kIndexPage = QStringLiteral("index.html");
const QString kUsingHelpPage = QStringLiteral("using.html");

// False for a missing path, for a folder and for a file that may not be read; in each case Show
// turns to the contents page.
bool IsReadablePage(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

}  // namespace

CHelpWindow::CHelpWindow(const QString& folder, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_folder(folder)
    , m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(LoadResString(kTextTitle));
    m_browser->setObjectName(QStringLiteral("HelpPage"));
    // Local pages only: a link out of the help is not followed.
    m_browser->setOpenExternalLinks(false);
    // Relative names inside a page, such as images and links, are looked up in the help folder.
    m_browser->setSearchPaths({folder});
    auto* contents = new QPushButton(LoadResString(kTextContents), this);
    auto* index = new QPushButton(LoadResString(kTextIndex), this);
    auto* back = new QPushButton(LoadResString(kTextBack), this);
    // There is no history yet; from here on backwardAvailable switches the button.
    back->setEnabled(false);
    connect(contents, &QPushButton::clicked, this,
            [this] { ShowPage(m_folder + u'/' + kContentsPage); });
    connect(index, &QPushButton::clicked, this, [this] { ShowPage(m_folder + u'/' + kIndexPage); });
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(index);
    buttons->addWidget(back);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
    resize(560, 600);
}

void CHelpWindow::ShowPage(const QString& path)
{
    m_browser->setSource(QUrl::fromLocalFile(path));
}

tProgramHelp::tProgramHelp(QString folder, QWidget* owner)
    : m_folder(std::move(folder))
    , m_owner(owner)
{
    // On the application object the filter sees events before their receivers do, so the
    // QApplication must exist before this object is made.
    qApp->installEventFilter(this);
}

tProgramHelp::~tProgramHelp()
{
    // Gives back the override cursor, which would otherwise outlast this object.
    EndContextHelp();
    // A window with a parent is left for the parent to delete; the guarded pointer is null if that
    // has already happened.
    if (m_window != nullptr && m_window->parentWidget() == nullptr) {
        delete m_window.data();
    }
}

QString tProgramHelp::DefaultFolder()
{
    return ResourceFolder() + QStringLiteral("/help");
}

// Id 0 stands for the contents page; 16 gives "16.html".
QString tProgramHelp::PageName(unsigned helpId)
{
    return helpId == 0 ? kContentsPage : QStringLiteral("%1.html").arg(helpId);
}

QString tProgramHelp::TopicPageName(Topic topic)
{
    switch (topic) {
    case Topic::Index:
        return kIndexPage;
    case Topic::UsingHelp:
        return kUsingHelpPage;
    case Topic::Contents:
        // Leaves the switch for the return below, which also answers for a value outside the enum.
        break;
    }
    return kContentsPage;
}

void tProgramHelp::ShowHelp(unsigned helpId)
{
    Show(PageName(helpId));
}

void tProgramHelp::ShowTopic(Topic topic)
{
    Show(TopicPageName(topic));
}

void tProgramHelp::Show(const QString& page)
{
    QString name = page;
    if (!IsReadablePage(m_folder + u'/' + name)) {
        qWarning("Help: the page %s is missing or cannot be read; the contents are shown",
                 qPrintable(QFileInfo(m_folder + u'/' + name).absoluteFilePath()));
        name = kContentsPage;
    }
    // Over the modal window of the time, so that it can be used beside it.
    QWidget* owner = QApplication::activeModalWidget();
    if (owner == nullptr) {
        owner = m_owner;
    }
    // Null before the first page and again after a modal owner was destroyed with the window as
    // its child; either way a new one is made.
    if (m_window == nullptr) {
        m_window = new CHelpWindow(m_folder, owner);
    } else if (m_window->parentWidget() != owner) {
        // Changing the parent hides the window, so the show() below is needed even if it was
        // visible. Qt::Window keeps it a window of its own instead of a part of the new owner.
        m_window->setParent(owner, Qt::Window);
    }
    m_window->ShowPage(m_folder + u'/' + name);
    m_shownPage = name;
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void tProgramHelp::StartContextHelp()
{
    // A second start would push another override cursor, and the single restore in EndContextHelp
    // would leave one behind.
    if (m_contextHelp) {
        return;
    }
    m_contextHelp = true;
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
}

void tProgramHelp::EndContextHelp()
{
    if (!m_contextHelp) {
        return;
    }
    m_contextHelp = false;
    QApplication::restoreOverrideCursor();
}

// Returning true keeps the event from its receiver. Escape is swallowed only during context help,
// so at other times it still reaches the dialog it should cancel.
bool tProgramHelp::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (m_contextHelp && key->key() == Qt::Key_Escape) {
            EndContextHelp();
            return true;
        }
        // F1 alone, as it reaches the widget with the focus: the page of its
        // window. Shift+F1 is the menu's context help.
        auto* widget = qobject_cast<QWidget*>(watched);
        // F1 pressed in the help window itself is let through, so help does not replace the page
        // being read.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && widget != nullptr
            && widget->window() != m_window.data()) {
            ShowHelp(plat::ui::FindHelpId(widget));
            return true;
        }
    } else if (m_contextHelp && type == QEvent::MouseButtonPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Mouse events also pass through objects that are not widgets, such as a QWindow; these go
        // on, so that the widget's own event picks the page.
        if (widget == nullptr) {
            return false;
        }
        // Ended before the page is shown, so the cursor is normal again and the next click acts as
        // usual.
        EndContextHelp();
        ShowHelp(plat::ui::FindHelpId(widget));
        return true;
    } else if (m_contextHelp
               && (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick)) {
        // While the press is still awaited, a release or double click is kept from the widgets as
        // well.
        return qobject_cast<QWidget*>(watched) != nullptr;
    }
    return QObject::eventFilter(watched, event);
}
