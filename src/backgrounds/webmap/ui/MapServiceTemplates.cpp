/*
 * Builds the layout of each map-service dialog in code: a switch on the dialog number fills in the
 * caption and the control list. Control numbers come from map_service_ui or the standard OK and
 * Cancel numbers, and the dialog classes later find their controls by them.
 */
#include "backgrounds/webmap/ui/MapServiceTemplates.h"

#include "core/messages/ResString.h"
#include "gui/DialogTemplates.h"
#include "platform/ui/Dialog.h"
#include "resources/ResourceIds.h"

namespace {

using plat::ui::ControlKind;
using plat::ui::DialogTemplate;
namespace ids = map_service_ui;

// Shared by the progress, logging and credentials dialogs, so a change of this text number shows
// in all three.
constexpr int kCancelText = 9415;

}  // namespace

plat::ui::DialogTemplate LoadMapServiceTemplate(int id)
{
    DialogTemplate made{id, QString(), 0, {}};
    switch (id) {
    case ids::kProgressDialog:
        made.caption = LoadResString(9093);
        made.controls = {
            TemplateLine(ids::kProgressStatus, ControlKind::Label, 0, 0, 0, 3),
            TemplateLine(ids::kProgressCancel, ControlKind::Button, kCancelText, 1, 2),
        };
        break;
    case ids::kHtmlReplyDialog:
        made.caption = LoadResString(9094);
        // The label only holds the place: CHtmlReplyDlg::OnInitDialog swaps it for the page
        // browser.
        made.controls = {
            TemplateLine(ids::kHtmlReplyArea, ControlKind::Label, 0, 0, 0, 3),
            TemplateLine(plat::ui::IDC_OK, ControlKind::DefaultButton, 9095, 1, 2),
        };
        break;
    case ids::kLoggingDialog:
        made.caption = LoadResString(9092);
        made.controls = {
            TemplateLine(0, ControlKind::Label, 9085, 0, 0, 2),
            TemplateLine(ids::kLoggingOff, ControlKind::CheckBox, 9086, 1, 0, 2),
            TemplateLine(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 2, 0),
            TemplateLine(plat::ui::IDC_CANCEL, ControlKind::Button, kCancelText, 2, 1),
        };
        break;
    case ids::kCredentialsDialog:
        made.caption = LoadResString(9087);
        // The question starts with text 9088, which CCredentialsDlg replaces by 9089 for a proxy.
        // The address label has text number 0 because the dialog's constructor fills it from the
        // prompt.
        made.controls = {
            TemplateLine(ids::kCredentialsQuestion, ControlKind::Label, 9088, 0, 0, 2),
            TemplateLine(ids::kCredentialsAddress, ControlKind::Label, 0, 1, 0, 2),
            TemplateLine(0, ControlKind::Label, 9090, 2, 0),
            TemplateLine(ids::kCredentialsUser, ControlKind::Edit, 0, 2, 1),
            TemplateLine(0, ControlKind::Label, 9091, 3, 0),
            TemplateLine(ids::kCredentialsPassword, ControlKind::Edit, 0, 3, 1),
            TemplateLine(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 4, 0),
            TemplateLine(plat::ui::IDC_CANCEL, ControlKind::Button, kCancelText, 4, 1),
        };
        break;
    // The result still carries the number asked for, but has no caption and no controls.
    default:
        break;
    }
    return made;
}
