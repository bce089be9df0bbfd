#include "platform/ui/QtMessageBox.h"

#include "platform/kernel/Thread.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <utility>
#include <vector>

namespace plat::ui {

namespace {

QMessageBox::StandardButton ToQt(int button)
{
    switch (button) {
    case IDOK:
        return QMessageBox::Ok;
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDABORT:
        return QMessageBox::Abort;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDIGNORE:
        return QMessageBox::Ignore;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

QMessageBox::Icon IconOf(unsigned type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

}  // namespace

int QtMessageBoxes::Show(QObject* owner, const QString& text, const QString& caption, unsigned type)
{
    AssertUiThread();
    if (MessageBoxesUnattended()) {
        return AnswerMessageBoxUnattended(text, caption, type);
    }
    QMessageBox box(IconOf(type), caption, QString(), QMessageBox::NoButton,
                    qobject_cast<QWidget*>(owner));
    // Texts carry file names and other data: shown as they are, never read
    // as markup ("<b>" in a name stays "<b>").
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // Task-modal and system-modal boxes block every window of the program.
    box.setWindowModality((type & (MB_TASKMODAL | MB_SYSTEMMODAL)) != 0 || owner == nullptr
                              ? Qt::ApplicationModal
                              : Qt::WindowModal);
    const std::vector<int> buttons = MessageBoxButtons(type);
    const int chosen = DefaultMessageBoxButton(type);
    std::vector<std::pair<QAbstractButton*, int>> made;
    for (const int id : buttons) {
        QPushButton* button = box.addButton(ToQt(id));
        made.emplace_back(button, id);
        if (id == chosen) {
            box.setDefaultButton(button);
        }
        // Escape answers Cancel where there is one, OK on a lone OK box, and
        // nothing on Yes/No and Abort/Retry/Ignore boxes.
        if (id == IDCANCEL || (buttons.size() == 1 && id == IDOK)) {
            box.setEscapeButton(button);
        }
    }
    box.exec();
    for (const auto& [button, id] : made) {
        if (box.clickedButton() == button) {
            return id;
        }
    }
    return buttons.size() == 1 ? buttons.front() : IDCANCEL;
}

void QtBeeps::Beep(unsigned)
{
    QApplication::beep();
}

}  // namespace plat::ui
