#include "comui/ui/ProgressDialog.h"

#include "platform/kernel/Thread.h"
#include "platform/ui/WorkScope.h"

#include <QLabel>
#include <QLayout>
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
    m_work = std::make_unique<plat::ui::WorkScope>(this, [this] { reject(); });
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
    if (!m_work->HasEnded()) {
        plat::ui::WorkScope::ProcessPendingEvents();
    }
}

void CProgressDialog::End()
{
    // What was posted since the last round would otherwise come before the
    // held events that are older.
    ProcessPendingEvents();
    hide();
    m_work->End();
}

void CProgressDialog::reject()
{
    if (m_cancel->isEnabled() && !m_cancelPressed) {
        m_cancelPressed = true;
        m_work->CancelInner();  // the work under this one stops as well
    }
}
