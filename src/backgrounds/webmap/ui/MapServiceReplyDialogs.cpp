/*
 * Implements the dialogs for a server's HTML reply, the logging offer and the credentials
 * question, all built from LoadMapServiceTemplate. Each takes its result from its controls in OnOK
 * or fills them on opening, and the caller reads the outcome after DoModal. The reply page is
 * rendered by a browser that answers each resource request with nothing.
 */
#include "backgrounds/webmap/ui/MapServiceReplyDialogs.h"

#include "backgrounds/webmap/HttpSession.h"
#include "backgrounds/webmap/ui/MapServiceTemplates.h"
#include "core/messages/ResString.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

namespace ids = map_service_ui;

}  // namespace

CPageBrowser::CPageBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

void CPageBrowser::doSetSource(const QUrl&, QTextDocument::ResourceType) {}

QVariant CPageBrowser::loadResource(int, const QUrl&)
{
    // Counts the requests a page makes; the empty QVariant means no data, so an image stays
    // unloaded.
    ++m_resourceAsks;
    return {};
}

CHtmlReplyDlg::CHtmlReplyDlg(QString pageFile, QWidget* parent)
    : Dialog(LoadMapServiceTemplate(ids::kHtmlReplyDialog), parent)
    , m_pageFile(std::move(pageFile))
{}

CHtmlReplyDlg::~CHtmlReplyDlg() = default;

bool CHtmlReplyDlg::OnInitDialog()
{
    if (!Dialog::OnInitDialog()) {
        return false;
    }
    QFile page(m_pageFile);
    if (m_pageFile.isEmpty() || !page.exists() || !page.open(QIODevice::ReadOnly)) {
        // Returning here leaves m_browser null, which GetBrowser reports to its caller.
        return true;  // an empty dialog
    }
    // At most 33,554,432 bytes (32 MiB) are read; the rest of a longer page is dropped.
    const QByteArray html = page.read(kLongestPage);
    // The template keeps the reply's area (the dialog host has no browser
    // control): the page browser takes its place in the layout.
    QWidget* area = GetDlgItem(ids::kHtmlReplyArea);
    m_browser = new CPageBrowser(this);
    m_browser->setMinimumSize(480, 320);
    if (area != nullptr && layout() != nullptr) {
        // replaceWidget hands back the layout item of the old widget, which the caller must
        // delete. The label itself remains a child of the dialog and has to be hidden separately.
        delete layout()->replaceWidget(area, m_browser);
        area->hide();
    }
    m_browser->setHtml(QString::fromUtf8(html));
    m_browser->show();
    return true;
}

CImsLoggingDlg::CImsLoggingDlg(QWidget* parent)
    : Dialog(LoadMapServiceTemplate(ids::kLoggingDialog), parent)
{}

void CImsLoggingDlg::OnOK()
{
    EndDialog(IsDlgButtonChecked(ids::kLoggingOff) ? 1 : 0);
}

CCredentialsDlg::CCredentialsDlg(const tCredentialsPrompt& prompt, QWidget* parent)
    : Dialog(LoadMapServiceTemplate(ids::kCredentialsDialog), parent)
{
    if (prompt.proxy) {
        SetDlgItemText(ids::kCredentialsQuestion, LoadResString(9089));
    }
    SetDlgItemText(ids::kCredentialsAddress, QString::fromStdString(prompt.url));
    if (auto* label = GetItem<QLabel>(ids::kCredentialsAddress)) {
        // Plain text keeps a label from rendering markup that an address may contain.
        label->setTextFormat(Qt::PlainText);
    }
    if (auto* password = GetItem<QLineEdit>(ids::kCredentialsPassword)) {
        password->setEchoMode(QLineEdit::Password);
    }
}

CCredentialsDlg::~CCredentialsDlg()
{
    // The password is not kept in the edit's memory longer than needed.
    if (auto* password = GetItem<QLineEdit>(ids::kCredentialsPassword)) {
        password->clear();
    }
}

void CCredentialsDlg::OnOK()
{
    plat::inet::HttpCredentials answer;
    answer.user = GetDlgItemText(ids::kCredentialsUser).toStdString();
    answer.password = GetDlgItemText(ids::kCredentialsPassword).toStdString();
    // Stored before the dialog ends, because AskCredentials reads it through GetCredentials as
    // soon as DoModal returns. Without OK it stays empty.
    m_answer = std::move(answer);
    EndDialog(plat::ui::IDC_OK);
}
