#include "gui/ValidatingDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>

/// Hands the events of the objects it watches to the dialog.
class CValidatingDialog::tWatcher final : public QObject
{
public:
    explicit tWatcher(CValidatingDialog& dialog)
        : m_dialog(dialog)
    {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        m_dialog.OnWatchedEvent(watched, event);
        return false;
    }

private:
    CValidatingDialog& m_dialog;
};

CValidatingDialog::CValidatingDialog(plat::ui::DialogTemplate dialogTemplate, QWidget* parent)
    : Dialog(std::move(dialogTemplate), parent)
    , m_watcher(std::make_unique<tWatcher>(*this))
{
    Messages().On(kValidateMessage, [this](quintptr postedDuringCheck, qintptr round) {
        // A check posted while another ran (the field left for its message
        // box, or for the field it puts the focus back on) checks nothing.
        // Nor does one posted before a button was clicked: the click's own
        // exchange has checked the data since; it only ends what the press
        // on Cancel began.
        if (postedDuringCheck == 0) {
            if (round == m_round) {
                OnValidate();
            } else if (!m_checking) {
                m_validationEnabled = true;
            }
        }
        return qintptr{0};
    });
    // A press on Cancel comes before its click, and before the check that
    // leaving the field posted.
    if (QWidget* const cancel = GetDlgItem(plat::ui::IDC_CANCEL)) {
        cancel->installEventFilter(m_watcher.get());
    }
    // Switching programs: the application hears of it.
    qApp->installEventFilter(m_watcher.get());
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (isVisible() && !OnQueryEndSession()) {
            manager.cancel();
        }
    });
}

CValidatingDialog::~CValidatingDialog()
{
    qApp->removeEventFilter(m_watcher.get());
    if (QWidget* const cancel = GetDlgItem(plat::ui::IDC_CANCEL)) {
        cancel->removeEventFilter(m_watcher.get());
    }
}

bool CValidatingDialog::OnQueryEndSession()
{
    if (!UpdateData(true)) {
        return false;
    }
    EndDialog(plat::ui::IDC_OK);
    return true;
}

void CValidatingDialog::PostCheck(int id)
{
    m_killFocusId = id;
    // A field left while a button's click runs lost the focus to that
    // button's own message box: the click checks the data once itself.
    if (!IsHandlingClick()) {
        PostToSelf(kValidateMessage, m_checking ? 1 : 0, m_round);
    }
}

void CValidatingDialog::OnControlNotify(int id, unsigned notification)
{
    switch (notification) {
    case plat::ui::BN_CLICKED:
        ++m_round;
        break;
    case plat::ui::EN_KILLFOCUS:
        PostCheck(id);
        break;
    case plat::ui::CBN_KILLFOCUS: {
        // Only a combo box with an edit field holds a text to check.
        const auto* const combo = GetItem<QComboBox>(id);
        if (combo != nullptr && combo->isEditable()) {
            PostCheck(id);
        }
        break;
    }
    case plat::ui::EN_SETFOCUS:
        m_setFocusId = id;
        break;
    case plat::ui::CBN_SETFOCUS: {
        const auto* const combo = GetItem<QComboBox>(id);
        if (combo != nullptr && combo->isEditable()) {
            m_setFocusId = id;
        }
        break;
    }
    default:
        break;
    }
}

void CValidatingDialog::OnWatchedEvent(QObject* watched, QEvent* event)
{
    if (watched == qApp) {
        if (event->type() == QEvent::ApplicationStateChange) {
            m_validationEnabled =
                static_cast<QApplicationStateChangeEvent*>(event)->applicationState()
                == Qt::ApplicationActive;
        }
        return;
    }
    if (event->type() == QEvent::MouseButtonPress && watched == GetDlgItem(plat::ui::IDC_CANCEL)) {
        m_validationEnabled = false;
    }
}

void CValidatingDialog::OnValidate()
{
    // The box of a failed check takes the focus and posts another check:
    // that one does nothing.
    if (m_checking) {
        return;
    }
    if (m_validationEnabled && isVisible()) {
        m_checking = true;
        if (UpdateData(true)) {
            (void)UpdateData(false);
        }
        m_checking = false;
    }
    m_validationEnabled = true;
}
