#include "comui/ui/ProgressDialog.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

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

CProgressDialog::~CProgressDialog() = default;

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
    qApp->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(this);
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
        return false;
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
