/*
 * Lets a position entry panel work with a dialog's labels and line edits. Each widget is wrapped
 * in a tDialogControl, and the six wrappers go to the display formats, which make the panel; its
 * error texts come back through a reporter that opens a message box. DDX_PositionChanged ties the
 * panel to the dialog's data exchange: the filling pass shows the position once, the saving pass
 * compares the stored position with the typed one.
 */
#include "gui/PositionEntryControls.h"

#include "core/formats/DisplayFormats.h"
#include "core/messages/Message.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/DisplayStyle.h"
#include "platform/kernel/Services.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

/// A dialog's control by id; a control that went (or never was) reads as
/// empty and ignores the rest.
class tDialogControl : public tPanelControl
{
public:
    explicit tDialogControl(QWidget* widget)
        : m_widget(widget)
    {}

    [[nodiscard]] QString GetText() const override
    {
        // qobject_cast gives null for a null pointer, so a missing or destroyed widget fails both
        // casts and ends at the empty string.
        if (auto* edit = qobject_cast<QLineEdit*>(m_widget.data())) {
            return edit->text();
        }
        if (auto* label = qobject_cast<QLabel*>(m_widget.data())) {
            return label->text();
        }
        return {};
    }

    void SetText(const QString& text) override
    {
        if (auto* edit = qobject_cast<QLineEdit*>(m_widget.data())) {
            edit->setText(text);
        } else if (auto* label = qobject_cast<QLabel*>(m_widget.data())) {
            label->setText(text);
        }
    }

    void SetFocus() override
    {
        if (auto* edit = qobject_cast<QLineEdit*>(m_widget.data())) {
            edit->setFocus(Qt::OtherFocusReason);
            // With the old text selected, the first key typed replaces it.
            edit->selectAll();
        } else if (m_widget) {
            m_widget->setFocus(Qt::OtherFocusReason);
        }
    }

private:
    // Turns null by itself when the widget is destroyed, which the casts above rely on.
    QPointer<QWidget> m_widget;
};

}  // namespace

CPositionEntryPanel::tControls MakePositionEntryControls(plat::ui::Dialog& dialog,
                                                         int caption1,
                                                         int edit1,
                                                         int caption2,
                                                         int edit2,
                                                         int caption3,
                                                         int edit3)
{
    CPositionEntryPanel::tControls controls;
    // Captions and edits alternate: even indexes are captions, odd ones edits, so index 3 is
    // edit2.
    const int ids[6] = {caption1, edit1, caption2, edit2, caption3, edit3};
    for (int i = 0; i < 6; ++i) {
        controls.at(i) = std::make_unique<tDialogControl>(dialog.GetDlgItem(ids[i]));
    }
    return controls;
}

std::unique_ptr<CPositionEntryPanel> CreatePositionEntryPanel(plat::ui::Dialog& dialog,
                                                              int caption1,
                                                              int edit1,
                                                              int caption2,
                                                              int edit2,
                                                              int caption3,
                                                              int edit3)
{
    auto panel = GetDisplayFormats().CreatePositionEntryPanel(
        MakePositionEntryControls(dialog, caption1, edit1, caption2, edit2, caption3, edit3));
    // The reporter may be called after the dialog is gone; the guarded pointer then gives the box
    // a null owner.
    QPointer<plat::ui::Dialog> owner(&dialog);
    panel->SetReporter(
        [owner](const QString& text) { (void)CMessage::Error(text, owner.data()).Show(); });
    return panel;
}

bool DDX_PositionChanged(plat::ui::DataExchange& dx, CPositionEntryPanel* panel)
{
    if (panel == nullptr || dx.Failed()) {
        return false;
    }
    if (!dx.IsSaving()) {
        // Only the first filling pass writes the edits, so a later one does not replace what the
        // user has typed.
        if (!panel->IsFilled()) {
            panel->FillEdits();
            panel->SetFilled(true);
        }
        return false;
    }
    const CtPosition before = panel->GetStoredPosition();
    const bool swapped =
        plat::Services::Get<tCommonSettings>().GetDisplayStyle().IsCoordinateOrderSwapped();
    (void)panel->Validate(swapped, false);
    const CtPosition after = panel->GetPosition();
    // A position that is not set on either side counts as unchanged, as there are no coordinates
    // to compare.
    if (!before.IsSet() || !after.IsSet()) {
        return false;
    }
    double a[3] = {};
    double b[3] = {};
    (void)before.GetLatLongHeight(a[0], a[1], a[2]);
    (void)after.GetLatLongHeight(b[0], b[1], b[2]);
    // Compared exactly, without a tolerance: a height going from 12.0 to 12.1 is a change even
    // when latitude and longitude are equal.
    return a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
}
