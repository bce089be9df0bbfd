#include "comui/ui/ProgressDialog.h"

#include "platform/kernel/Thread.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/MessageTarget.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

CProgressDialog::CProgressDialog(int templateId,
                                 QWidget* parent,
                                 const QString& caption,
                                 const QString& text)
    : QDialog(parent)
    , m_templateId(templateId)
{
    setWindowTitle(caption);
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(text, this);
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    layout->addWidget(m_bar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &CProgressDialog::reject);
}

CProgressDialog::~CProgressDialog()
{
    ReleaseHeldEvents();
}

void CProgressDialog::SetPercentComplete(int percent)
{
    m_bar->setValue(std::clamp(percent, 0, 100));
    ProcessPendingEvents();
}

int CProgressDialog::GetPercentComplete() const
{
    return m_bar->value();
}

void CProgressDialog::SetCaption(const QString& text)
{
    m_text->setText(text);
}

QString CProgressDialog::GetCaption() const
{
    return m_text->text();
}

void CProgressDialog::DisableCancel()
{
    m_cancel->setEnabled(false);
}

void CProgressDialog::ProcessPendingEvents()
{
    plat::AssertUiThread();
    qApp->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(this);
}

void CProgressDialog::End()
{
    // What was posted since the last round would otherwise come before the
    // held events that are older.
    ProcessPendingEvents();
    ReleaseHeldEvents();
    hide();
}

void CProgressDialog::ReleaseHeldEvents()
{
    for (tHeldEvent& held : std::exchange(m_held, {})) {
        if (held.receiver) {
            QCoreApplication::postEvent(held.receiver.data(), held.event.release());
        }
    }
}

bool CProgressDialog::Hold(QObject* receiver, const QEvent* event)
{
    if (IsInside(receiver)) {
        return false;
    }
    if (event->type() == plat::MessageEvent::Type()) {
        const auto* message = static_cast<const plat::MessageEvent*>(event);
        if (!message->IsPosted()) {
            return false;  // a direct send from a handler that runs now
        }
        if (plat::MessageTarget::IsNeverHeld(receiver)) {
            return false;  // a worker's question that the work waits for
        }
        m_held.push_back(
            {receiver, std::make_unique<plat::MessageEvent>(message->Message(), message->WParam(),
                                                            message->LParam(), true)});
        return true;
    }
    // The program's timers are QTimer objects; the widgets' own timers
    // (cursor blink, animations) keep running. A timer that fires again
    // while held is one tick, as window timers are.
    if (event->type() == QEvent::Timer && qobject_cast<QTimer*>(receiver) != nullptr) {
        const int id = static_cast<const QTimerEvent*>(event)->timerId();
        const bool already = std::any_of(m_held.begin(), m_held.end(), [&](const tHeldEvent& held) {
            return held.receiver == receiver && held.event->type() == QEvent::Timer
                   && static_cast<const QTimerEvent*>(held.event.get())->timerId() == id;
        });
        if (!already) {
            m_held.push_back({receiver, std::make_unique<QTimerEvent>(id)});
        }
        return true;
    }
    return false;
}

bool CProgressDialog::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        // The caller's work is still running: only this dialog takes input.
        return !IsInside(watched);
    default:
        return Hold(watched, event);
    }
}

void CProgressDialog::CancelAll()
{
    plat::AssertUiThread();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<CProgressDialog*>(window);
            dialog != nullptr && dialog->isVisible()) {
            dialog->reject();
        }
    }
}

void CProgressDialog::reject()
{
    if (m_cancel->isEnabled()) {
        m_cancelPressed = true;
    }
}

bool CProgressDialog::IsInside(const QObject* object) const
{
    // The window system's input reaches the dialog's native window first,
    // which is no child of the dialog: it is the dialog's all the same.
    if (object != nullptr && object->isWindowType()) {
        return object == windowHandle();
    }
    for (const QObject* o = object; o != nullptr; o = o->parent()) {
        if (o == this) {
            return true;
        }
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) {
            return false;  // another window, even one parented to this dialog's owner
        }
    }
    return false;
}
