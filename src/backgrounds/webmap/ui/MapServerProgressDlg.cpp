/*
 * Shows how far a map server request has come and lets the user cancel it while the parent window
 * is disabled. MapServerProgressCallback passes each report to the dialog, which turns it into a
 * status text, then runs the waiting events and returns whether a cancel was asked for. Cancelling
 * sets a flag and stops an inner request; it does not close the window here.
 */
#include "backgrounds/webmap/ui/MapServerProgressDlg.h"

#include "backgrounds/webmap/MapServerBase.h"
#include "backgrounds/webmap/ui/MapServiceTemplates.h"
#include "core/messages/ResString.h"

namespace {

namespace ids = map_service_ui;

/// Texts of the transport stages by their codes.
int StageTextId(int stage)
{
    // A stage without a text gives 0, and the status line then keeps its last message.
    switch (stage) {
    case 10:
        return 9073;
    case 11:
        return 9074;
    case 20:
        return 9075;
    case 21:
        return 9076;
    case 30:
        return 9077;
    case 31:
        return 9078;
    case 40:
        return 9079;
    case 41:
        return 9080;
    case 50:
        return 9081;
    case 51:
        return 9082;
    case 70:
        return 9083;
    case 100:
        return 9084;
    default:
        return 0;
    }
}

}  // namespace

tDisabledWindowScope::tDisabledWindowScope(QWidget* window)
    : m_window(window)
{
    // Without a parent there is no window to disable or enable again.
    if (m_window) {
        m_window->setEnabled(false);
    }
}

tDisabledWindowScope::~tDisabledWindowScope()
{
    if (m_window) {
        m_window->setEnabled(true);
    }
}

CMapServerProgressDlg::CMapServerProgressDlg(QWidget* parent)
    : Dialog(LoadMapServiceTemplate(ids::kProgressDialog), parent)
    , m_disabledParent(parent)
    , m_work(this, [this] { m_cancelled = true; })
{
    // A window of its own stays usable while its disabled parent waits.
    setEnabled(true);
    if (QWidget* status = GetDlgItem(ids::kProgressStatus)) {
        status->setMinimumWidth(360);
    }
    OnNotify(ids::kProgressCancel, plat::ui::BN_CLICKED, [this] { Cancel(); });
}

CMapServerProgressDlg::~CMapServerProgressDlg() = default;

void CMapServerProgressDlg::OnCancel()
{
    // Escape and the close box cancel the request; the request's end closes
    // the window.
    Cancel();
}

void CMapServerProgressDlg::Cancel()
{
    m_cancelled = true;
    m_work.CancelInner();  // a request under this one stops as well
}

void CMapServerProgressDlg::SetStatusText(const QString& text)
{
    // Repeated reports of the same text cost no repaint.
    if (text == m_statusText) {
        return;
    }
    m_statusText = text;
    SetDlgItemText(ids::kProgressStatus, text);
    // Paints at once, without waiting for the event loop to get its turn.
    repaint();
}

QString CMapServerProgressDlg::AmountText(std::int64_t bytes)
{
    const std::int64_t kilobytes = bytes / 1024;
    // Kilobytes are used up to 1024 KB: 1049599 bytes read "1024 KB", and one byte more reads
    // "1.00 MB".
    if (bytes < std::int64_t{1025} * 1024) {
        return QString::number(kilobytes) + QStringLiteral(" KB");
    }
    return QString::fromStdString(
               CMapServerBase::FixedText(static_cast<double>(kilobytes) / 1024, 2))
           + QStringLiteral(" MB");
}

QString CMapServerProgressDlg::StatusTextFor(const tHttpProgress& progress, std::int64_t& lastBytes)
{
    switch (progress.phase) {
    case 1:
        // A new request starts counting from zero, so the amount of the one before cannot hide its
        // first report.
        lastBytes = 0;
        return LoadResString(9062);
    case 2:
        return LoadResString(9063);
    case 3:
        return LoadResString(9064);
    case 4:
        // An unchanged amount gives an empty text, which ShowProgress takes as leaving the status
        // line alone.
        if (progress.value == lastBytes) {
            return {};
        }
        lastBytes = progress.value;
        return LoadResString(9065) + AmountText(progress.value);
    case 5:
        return LoadResString(9066);
    case 6: {
        // In this phase the value is a stage code, not a number of bytes as in phase 4.
        const int textId = StageTextId(progress.value);
        if (textId == 0) {
            return {};
        }
        QString text = LoadResString(textId);
        // Only these two stages add the text that came with the report, after a colon.
        if (progress.value == 10 || progress.value == 11) {
            text += QStringLiteral(": ") + QString::fromStdString(progress.text);
        }
        return text;
    }
    case 7:
        return LoadResString(9067);
    default:
        return {};
    }
}

void CMapServerProgressDlg::ShowProgress(const tHttpProgress& progress)
{
    const QString text = StatusTextFor(progress, m_lastBytes);
    if (!text.isEmpty()) {
        SetStatusText(text);
    }
}

bool MapServerProgressCallback(const QPointer<CMapServerProgressDlg>& dialog,
                               const tHttpProgress& progress)
{
    // A dialog that is already gone counts as not cancelled.
    if (!dialog) {
        return false;
    }
    dialog->ShowProgress(progress);
    // The waiting events run here, the Cancel button's click among them;
    // the dialog may go while they run.
    plat::ui::WorkScope::ProcessPendingEvents();
    return dialog && dialog->IsCancelled();
}
