#include "comui/ui/ProgressDialog.h"

#include "platform/kernel/Thread.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/MessageTarget.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMetaObject>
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
    m_waitFilter = std::make_unique<plat::WaitFilterScope>(this);
}

CProgressDialog::~CProgressDialog()
{
    m_waitFilter.reset();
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
    // A text of more lines than the window has room for (a long address
    // the print waits for) grows the window: a wrapped label asks for no
    // more height by itself.
    if (QLayout* const box = layout(); box != nullptr && box->hasHeightForWidth()) {
        const int needed = box->totalHeightForWidth(width());
        if (needed > height()) {
            resize(width(), needed);
        }
    }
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
    m_waitFilter.reset();
    ReleaseHeldEvents();
    hide();
}

void CProgressDialog::ReleaseHeldEvents()
{
    for (tHeldEvent& held : std::exchange(m_held, {})) {
        if (!held.receiver) {
            continue;
        }
        if (held.event) {
            QCoreApplication::postEvent(held.receiver.data(), held.event.release());
        } else {
            // In its place among the held messages: a window that closes
            // only after an earlier message has run. A modal window up by
            // then drops it, as the window system drops the close of a
            // window that a modal one blocks (and a modal dialog closed
            // before its loop runs would leave the loop waiting).
            QWidget* const window = static_cast<QWidget*>(held.receiver.data());
            QMetaObject::invokeMethod(
                window,
                [window] {
                    if (QApplication::activeModalWidget() == nullptr) {
                        window->close();
                    }
                },
                Qt::QueuedConnection);
        }
    }
}

bool CProgressDialog::Hold(QObject* receiver, const QEvent* event)
{
    if (IsInside(receiver)) {
        return false;
    }
    // A close of another window (the window system's close button, the
    // session's end; the program's own messages wait anyway): the work
    // that can stop is cancelled, and the close is refused now and asked
    // again after the work, once.
    if (event->type() == QEvent::Close && receiver->isWidgetType()
        && static_cast<const QWidget*>(receiver)->isWindow()) {
        const auto already = std::any_of(m_held.begin(), m_held.end(), [&](const tHeldEvent& held) {
            return held.receiver == receiver && !held.event;
        });
        if (!already) {
            m_held.push_back({receiver, nullptr});
        }
        reject();
        return true;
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
        if (Hold(watched, event)) {
            if (event->type() == QEvent::Close) {
                event->ignore();  // the window stays open for now
            }
            return true;
        }
        return false;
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
