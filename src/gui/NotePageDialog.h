#pragma once

#include "comui/ui/DialogResizer.h"
#include "gui/OwnerCancelDialog.h"

class QPlainTextEdit;
class tFeatureViewOwner;

/// The note page of the Edit Feature view (template 28344): a caption and
/// the note's text in a multi-line edit that grows with the page. A change of
/// the text marks the view's attributes changed; Cancel goes to the view's
/// window; Alt and a letter reach the main window's menus.
class CNotePageDialog : public COwnerCancelDialog
{
public:
    static constexpr int kTemplateId = 28344;
    static constexpr int kCaptionId = 207;
    static constexpr int kTextId = 210;

    CNotePageDialog(QWidget* parent, tFeatureViewOwner& owner);
    ~CNotePageDialog() override;

    [[nodiscard]] QPlainTextEdit* GetTextEdit() const { return m_text; }
    [[nodiscard]] const CtDialogResizer& GetResizer() const { return m_resizer; }

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    tFeatureViewOwner& m_owner;
    QPlainTextEdit* m_text = nullptr;  // owned by the dialog
    CtDialogResizer m_resizer;
    bool m_resizerMade = false;
};
