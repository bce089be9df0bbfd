/*
 * Creates progress dialogs, hands each to the caller behind a handle, and switches the main window
 * off and on by a counter. The caller owns the handle and the handle deletes the dialog, though
 * the dialog's Qt parent may delete it earlier. Making a dialog does not disable the main window;
 * that takes separate, paired calls to EnableMainWindow.
 */
#include "comui/ui/WidgetProgressHost.h"

#include "comui/ui/ProgressDialog.h"

namespace {

/// A progress dialog seen through CtProgressWindow. The dialog is a Qt child
/// of its parent window; this handle deletes it when it goes, unless the
/// parent has taken it along already.
class tDialogHandle : public CtProgressWindow
{
public:
    explicit tDialogHandle(CProgressDialog* dialog)
        : m_dialog(dialog)
    {}

    // The pointer is null once the parent has deleted the dialog, and deleting null does nothing.
    ~tDialogHandle() override { delete m_dialog.data(); }

    tDialogHandle(const tDialogHandle&) = delete;
    tDialogHandle& operator=(const tDialogHandle&) = delete;

    void SetPercentComplete(int percent) override
    {
        if (m_dialog) {
            m_dialog->SetPercentComplete(percent);
        }
    }

    [[nodiscard]] bool IsCancelPressed() const override
    {
        // A dialog that is gone counts as not cancelled.
        return m_dialog && m_dialog->IsCancelPressed();
    }

    void SetCaption(const QString& text) override
    {
        if (m_dialog) {
            m_dialog->SetCaption(text);
        }
    }

    [[nodiscard]] QString GetCaption() const override
    {
        return m_dialog ? m_dialog->GetCaption() : QString();
    }

    void DisableCancel() override
    {
        if (m_dialog) {
            m_dialog->DisableCancel();
        }
    }

    void End() override
    {
        if (m_dialog) {
            m_dialog->End();
        }
    }

private:
    QPointer<CProgressDialog> m_dialog;
};

}  // namespace

CtWidgetProgressHost::~CtWidgetProgressHost() = default;

void CtWidgetProgressHost::SetMainWindow(QWidget* mainWindow)
{
    m_mainWindow = mainWindow;
}

std::unique_ptr<CtProgressWindow> CtWidgetProgressHost::CreateProgressDialog(int templateId,
                                                                             QObject* owner,
                                                                             const QString& caption,
                                                                             const QString& text,
                                                                             unsigned /*options*/)
{
    // The cast gives null both for a missing owner and for one that is not a widget.
    QWidget* parent = qobject_cast<QWidget*>(owner);
    if (parent == nullptr) {
        parent = m_mainWindow.data();
    }
    auto* dialog = new CProgressDialog(templateId, parent, caption, text);
    dialog->show();
    return std::make_unique<tDialogHandle>(dialog);
}

void CtWidgetProgressHost::EnableMainWindow(bool enable)
{
    if (enable) {
        // After two disables the count is 2: the first enable leaves 1 and the window stays off,
        // the second reaches 0 and turns it on. A surplus enable at 0 is ignored, so the count
        // cannot go negative.
        if (m_disabledCount > 0 && --m_disabledCount == 0 && m_mainWindow) {
            m_mainWindow->setEnabled(true);
        }
        return;
    }
    if (m_disabledCount++ == 0 && m_mainWindow) {
        m_mainWindow->setEnabled(false);
    }
}
