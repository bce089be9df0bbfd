/*
 * Holds a note's text in an edit that is added to the template's layout in code, and reports each
 * change of the text to the view.
 */
#include "gui/NotePageDialog.h"

#include "core/messages/ResString.h"
#include "gui/DialogTemplates.h"
#include "gui/FeatureViewOwner.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QResizeEvent>

CNotePageDialog::CNotePageDialog(QWidget* parent, tFeatureViewOwner& owner)
    : COwnerCancelDialog(LoadDialogTemplate(kTemplateId), parent, owner.GetOwnerWindow())
    , m_owner(owner)
    , m_text(new QPlainTextEdit(this))
{
    m_text->setObjectName(QString::number(kTextId));
    // Tab moves on to the next control; the note is plain text.
    m_text->setTabChangesFocus(true);
    // Row 1 takes the spare height, so the edit grows and the caption does not.
    if (auto* const grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(m_text, 1, 0);
        grid->setRowStretch(1, 1);
    }
    connect(m_text, &QPlainTextEdit::textChanged, this,
            [this] { m_owner.MarkAttributesChanged(); });
}

CNotePageDialog::~CNotePageDialog()
{
    // The edit is a child and is deleted only in the base destructor, after this class's members
    // are gone; a late signal must not run the lambda then.
    disconnect(m_text, nullptr, this, nullptr);
}

bool CNotePageDialog::OnInitDialog()
{
    if (!COwnerCancelDialog::OnInitDialog()) {
        return false;
    }
    SetDlgItemText(kCaptionId, LoadResString(5771));
    m_resizer.Attach(this, rect());
    m_resizer.Add(m_text, 100, 100, 0, 0);
    m_resizerMade = true;
    return true;
}

void CNotePageDialog::resizeEvent(QResizeEvent* event)
{
    COwnerCancelDialog::resizeEvent(event);
    // A resize can arrive before OnInitDialog has attached the resizer; the flag holds it back
    // until then.
    if (m_resizerMade) {
        m_resizer.OnSize(event->size());
    }
}
