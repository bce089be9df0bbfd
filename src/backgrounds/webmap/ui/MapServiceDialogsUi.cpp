/*
 * Opens the map-service windows for callers that hold only the tMapServiceDialogs interface.
 * OpenProgress returns an object whose lifetime is that of its window, while the other windows run
 * modally and return once they are closed. AskCredentials also leaves a pointer to its dialog in
 * m_credentials, so that EndQuestions, called while the question is open, can end it.
 */
#include "backgrounds/webmap/ui/MapServiceDialogsUi.h"

#include "backgrounds/webmap/ui/MapServerProgressDlg.h"
#include "backgrounds/webmap/ui/MapServiceReplyDialogs.h"
#include "core/messages/ResString.h"

namespace {

/// The progress window of one request; closed when the request is over.
class tProgressWindow : public tMapServiceProgress
{
public:
    tProgressWindow(QWidget* parent, int captionId)
        : m_dialog(new CMapServerProgressDlg(parent))
    {
        m_dialog->setWindowTitle(LoadResString(captionId));
        if (m_dialog->Create()) {
            m_dialog->repaint();
        }
    }
    // The QPointer turns null if the dialog has been destroyed already, and the delete then does
    // nothing.
    ~tProgressWindow() override { delete m_dialog.data(); }
    tProgressWindow(const tProgressWindow&) = delete;
    tProgressWindow& operator=(const tProgressWindow&) = delete;

    bool Report(const tHttpProgress& progress) override
    {
        return MapServerProgressCallback(m_dialog, progress);
    }

private:
    QPointer<CMapServerProgressDlg> m_dialog;
};

}  // namespace

std::unique_ptr<tMapServiceProgress> tMapServiceDialogsUi::OpenProgress(QWidget* parent,
                                                                        int captionId)
{
    return std::make_unique<tProgressWindow>(parent, captionId);
}

void tMapServiceDialogsUi::ShowHtmlReply(const std::string& pageFile, QWidget* parent)
{
    CHtmlReplyDlg dialog(QString::fromStdString(pageFile), parent);
    static_cast<void>(dialog.DoModal());
}

int tMapServiceDialogsUi::AskLoggingOff()
{
    CImsLoggingDlg dialog;
    return dialog.DoModal();
}

std::optional<plat::inet::HttpCredentials> tMapServiceDialogsUi::AskCredentials(
    const tCredentialsPrompt& prompt,
    QWidget* parent)
{
    CCredentialsDlg dialog(prompt, parent);
    m_credentials = &dialog;
    const int answer = dialog.DoModal();
    // Cleared before the result is looked at, so EndQuestions cannot reach a dialog that is no
    // longer asking.
    m_credentials.clear();
    if (answer != plat::ui::IDC_OK) {
        return std::nullopt;
    }
    return dialog.GetCredentials();
}

void tMapServiceDialogsUi::EndQuestions()
{
    if (m_credentials) {
        // DoModal in AskCredentials then returns IDC_CANCEL, and its caller gets nullopt.
        m_credentials->EndDialog(plat::ui::IDC_CANCEL);
    }
}
