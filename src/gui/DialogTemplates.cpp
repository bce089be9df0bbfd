/*
 * Builds the layouts of the shell's dialogs in code. LoadDialogTemplate picks a builder by dialog
 * number; the builder makes a DialogTemplate with that number, a caption, a help context and a
 * list of controls, each made by TemplateLine. Controls sit on a grid of three columns, numbered
 * from 0, and in these lists column plus span stays within 3. Nothing is kept between calls: each
 * call looks up the strings and builds the template again. Dialog code finds its controls by the
 * numbers given here, so a changed number must be changed there too.
 */
#include "gui/DialogTemplates.h"

#include "core/messages/ResString.h"
#include "platform/ui/Dialog.h"
#include "resources/ResourceIds.h"

namespace {

using plat::ui::ControlKind;
using plat::ui::DialogTemplate;

// The units dialog.
DialogTemplate MakeUnitsTemplate()
{
    // The four values are the dialog's number, its caption, its help context and a control list
    // that starts empty and is filled below.
    DialogTemplate made{28341, LoadResString(9400), 95, {}};
    // A control with number 0 is a plain caption without a number of its own to be found by; 612
    // is a label too but has one. The true on 616 and on 604 opens a radio set, so 616 and 617
    // form one choice and 604 to 606 another. Dropping the second true would take away the mark
    // that parts the two sets.
    made.controls = {
        TemplateLine(0, ControlKind::Label, 9401, 0, 0),
        TemplateLine(600, ControlKind::ComboList, 0, 0, 1, 2),
        TemplateLine(0, ControlKind::Label, 9402, 1, 0),
        TemplateLine(601, ControlKind::ComboList, 0, 1, 1, 2),
        TemplateLine(0, ControlKind::Label, 9403, 2, 0),
        TemplateLine(602, ControlKind::ComboList, 0, 2, 1, 2),
        TemplateLine(0, ControlKind::Label, 9404, 3, 0),
        TemplateLine(614, ControlKind::ComboList, 0, 3, 1, 2),
        TemplateLine(616, ControlKind::RadioButton, 9407, 4, 0, 3, true),
        TemplateLine(617, ControlKind::RadioButton, 9408, 5, 0, 3),
        TemplateLine(0, ControlKind::Label, 9405, 6, 0),
        TemplateLine(618, ControlKind::ComboList, 0, 6, 1, 2),
        TemplateLine(0, ControlKind::Label, 9406, 7, 0),
        TemplateLine(622, ControlKind::ComboList, 0, 7, 1, 2),
        TemplateLine(604, ControlKind::RadioButton, 9409, 8, 0, 3, true),
        TemplateLine(605, ControlKind::RadioButton, 9410, 9, 0, 3),
        TemplateLine(606, ControlKind::RadioButton, 9411, 10, 0, 3),
        TemplateLine(612, ControlKind::Label, 9412, 11, 0),
        TemplateLine(607, ControlKind::Edit, 0, 11, 1, 2),
        TemplateLine(613, ControlKind::Button, 9413, 12, 0),
        TemplateLine(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 13, 0),
        TemplateLine(plat::ui::IDC_CANCEL, ControlKind::Button, 9415, 13, 1),
        TemplateLine(plat::ui::IDC_HELP, ControlKind::Button, 9416, 13, 2),
    };
    return made;
}

// The display-style dialog.
DialogTemplate MakeDisplayStyleTemplate()
{
    DialogTemplate made{1019, LoadResString(9450), 105, {}};
    // CDisplayStyleDialog exchanges a radio set through its first button, so 1037, 1044 and 1041
    // must each stay the first of their set. The order within a set gives the value: 1041 stands
    // for 0 and 1042 for 1. The label 1040 carries a number because that dialog disables it
    // together with 1041 and 1042.
    made.controls = {
        TemplateLine(0, ControlKind::Label, 9461, 0, 0, 3),
        TemplateLine(1037, ControlKind::RadioButton, 9451, 1, 0, 3, true),
        TemplateLine(1038, ControlKind::RadioButton, 9452, 2, 0, 3),
        TemplateLine(1039, ControlKind::RadioButton, 9453, 3, 0, 3),
        TemplateLine(0, ControlKind::Label, 9462, 4, 0, 3),
        TemplateLine(1044, ControlKind::RadioButton, 9454, 5, 0, 3, true),
        TemplateLine(1045, ControlKind::RadioButton, 9455, 6, 0, 3),
        TemplateLine(1040, ControlKind::Label, 9456, 7, 0, 3),
        TemplateLine(1041, ControlKind::RadioButton, 9457, 8, 0, 3, true),
        TemplateLine(1042, ControlKind::RadioButton, 9458, 9, 0, 3),
        TemplateLine(0, ControlKind::Label, 9459, 10, 0),
        TemplateLine(1029, ControlKind::Edit, 0, 10, 1, 2),
        TemplateLine(0, ControlKind::Label, 9460, 11, 0),
        TemplateLine(1058, ControlKind::ComboList, 0, 11, 1, 2),
        TemplateLine(1060, ControlKind::Button, 9413, 12, 0),
        TemplateLine(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 13, 0),
        TemplateLine(plat::ui::IDC_CANCEL, ControlKind::Button, 9415, 13, 1),
        TemplateLine(plat::ui::IDC_HELP, ControlKind::Button, 9416, 13, 2),
    };
    return made;
}

// The zone list dialog.
DialogTemplate MakeTimeZoneTemplate()
{
    // Control numbers are unique within one dialog only: 1041 is a drop-down list here and a radio
    // button in dialog 1019.
    DialogTemplate made{131, LoadResString(9470), 107, {}};
    // Row 2 has nothing in column 0, so the buttons 1042 and 1043 stand below the two columns that
    // the list 1041 and the label 1044 cover. That label has text number 0 and starts blank.
    made.controls = {
        TemplateLine(0, ControlKind::Label, 9471, 0, 0),
        TemplateLine(1041, ControlKind::ComboList, 0, 0, 1, 2),
        TemplateLine(0, ControlKind::Label, 9474, 1, 0),
        TemplateLine(1044, ControlKind::Label, 0, 1, 1, 2),
        TemplateLine(1042, ControlKind::Button, 9472, 2, 1),
        TemplateLine(1043, ControlKind::Button, 9473, 2, 2),
        TemplateLine(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 3, 0),
        TemplateLine(plat::ui::IDC_CANCEL, ControlKind::Button, 9415, 3, 1),
        TemplateLine(plat::ui::IDC_HELP, ControlKind::Button, 9416, 3, 2),
    };
    return made;
}

// The projects dialog.
DialogTemplate MakeProjectsTemplate()
{
    DialogTemplate made{28339, LoadResString(9500), 9, {}};
    // The labels in column 0 are fixed captions; the labels 101, 102 and 110 to 112 beside them
    // start blank and have numbers by which they can be reached. The buttons of row 7 are not in
    // number order: 103, 105 and 104 run from left to right.
    made.controls = {
        TemplateLine(0, ControlKind::Label, 9501, 0, 0),
        TemplateLine(100, ControlKind::ComboList, 0, 0, 1, 2),
        TemplateLine(0, ControlKind::Label, 9502, 1, 0),
        TemplateLine(101, ControlKind::Label, 0, 1, 1, 2),
        TemplateLine(0, ControlKind::Label, 9503, 2, 0),
        TemplateLine(102, ControlKind::Label, 0, 2, 1, 2),
        TemplateLine(0, ControlKind::Label, 9504, 3, 0),
        TemplateLine(110, ControlKind::Label, 0, 3, 1, 2),
        TemplateLine(0, ControlKind::Label, 9505, 4, 0),
        TemplateLine(111, ControlKind::Label, 0, 4, 1, 2),
        TemplateLine(0, ControlKind::Label, 9506, 5, 0),
        TemplateLine(112, ControlKind::Label, 0, 5, 1, 2),
        TemplateLine(106, ControlKind::CheckBox, 9507, 6, 0, 3),
        TemplateLine(103, ControlKind::Button, 9508, 7, 0),
        TemplateLine(105, ControlKind::Button, 9510, 7, 1),
        TemplateLine(104, ControlKind::Button, 9509, 7, 2),
        TemplateLine(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 8, 0),
        TemplateLine(plat::ui::IDC_CANCEL, ControlKind::Button, 9415, 8, 1),
        TemplateLine(plat::ui::IDC_HELP, ControlKind::Button, 9416, 8, 2),
    };
    return made;
}

// The new-zone dialog.
DialogTemplate MakeNewTimeZoneTemplate()
{
    // Dialog number and help context are independent values: 132 goes with 108 here, 131 with 107
    // in the zone list.
    DialogTemplate made{132, LoadResString(9475), 108, {}};
    made.controls = {
        TemplateLine(0, ControlKind::Label, 9476, 0, 0),
        TemplateLine(1046, ControlKind::Edit, 0, 0, 1, 2),
        TemplateLine(0, ControlKind::Label, 9477, 1, 0),
        TemplateLine(1047, ControlKind::Edit, 0, 1, 1, 2),
        TemplateLine(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 2, 0),
        TemplateLine(plat::ui::IDC_CANCEL, ControlKind::Button, 9415, 2, 1),
        TemplateLine(plat::ui::IDC_HELP, ControlKind::Button, 9416, 2, 2),
    };
    return made;
}

// The project properties dialog.
DialogTemplate MakeProjectPropertiesTemplate()
{
    DialogTemplate made{28340, LoadResString(9511), 0, {}};
    // The fields 109 to 112 keep to span 1, because column 2 of their rows holds the buttons 114
    // to 117, which share the text 9514. The fields 107 and 108 have no button and cover both
    // columns. Captions 9502 to 9506 are used by the projects dialog too, so a changed string
    // shows in both places. The numbers 110 to 112 are edit fields here but labels there.
    made.controls = {
        TemplateLine(0, ControlKind::Label, 9512, 0, 0),
        TemplateLine(107, ControlKind::Edit, 0, 0, 1, 2),
        TemplateLine(0, ControlKind::Label, 9502, 1, 0),
        TemplateLine(108, ControlKind::Edit, 0, 1, 1, 2),
        TemplateLine(0, ControlKind::Label, 9503, 2, 0),
        TemplateLine(109, ControlKind::Edit, 0, 2, 1),
        TemplateLine(114, ControlKind::Button, 9514, 2, 2),
        TemplateLine(0, ControlKind::Label, 9504, 3, 0),
        TemplateLine(110, ControlKind::Edit, 0, 3, 1),
        TemplateLine(115, ControlKind::Button, 9514, 3, 2),
        TemplateLine(0, ControlKind::Label, 9505, 4, 0),
        TemplateLine(111, ControlKind::Edit, 0, 4, 1),
        TemplateLine(116, ControlKind::Button, 9514, 4, 2),
        TemplateLine(0, ControlKind::Label, 9506, 5, 0),
        TemplateLine(112, ControlKind::Edit, 0, 5, 1),
        TemplateLine(117, ControlKind::Button, 9514, 5, 2),
        TemplateLine(113, ControlKind::Button, 9513, 6, 0),
        TemplateLine(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 7, 0),
        TemplateLine(plat::ui::IDC_CANCEL, ControlKind::Button, 9415, 7, 1),
        TemplateLine(plat::ui::IDC_HELP, ControlKind::Button, 9416, 7, 2),
    };
    return made;
}

// The colour picker over the line style picker's template: the swatches' frame,
// the join check box, the preview and the line widths.
DialogTemplate MakeStylePickerTemplate(int id, int captionId, unsigned helpContext, int checkId)
{
    // The caller's number goes into the template, so that each dialog made here keeps its own.
    // Only the number, the caption, the help context and the check box text differ between them.
    DialogTemplate made{id, LoadResString(captionId), helpContext, {}};
    // Labels 711 and 723 start without text and span the full row, whereas the list 724 leaves
    // column 0 to its caption.
    made.controls = {
        TemplateLine(711, ControlKind::Label, 0, 0, 0, 3),
        TemplateLine(722, ControlKind::CheckBox, checkId, 1, 0, 3),
        TemplateLine(0, ControlKind::Label, 9602, 2, 0),
        TemplateLine(724, ControlKind::ComboList, 0, 2, 1, 2),
        TemplateLine(723, ControlKind::Label, 0, 3, 0, 3),
        TemplateLine(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 4, 0),
        TemplateLine(plat::ui::IDC_CANCEL, ControlKind::Button, 9415, 4, 1),
        TemplateLine(plat::ui::IDC_HELP, ControlKind::Button, 9416, 4, 2),
    };
    return made;
}

// The local-site name dialog.
DialogTemplate MakeLocalSiteNameTemplate()
{
    DialogTemplate made{1768, LoadResString(9605), 0, {}};
    // No control here has the number IDC_OK: the default button is 1796, so a press of it arrives
    // under that number.
    made.controls = {
        TemplateLine(0, ControlKind::Label, 9606, 0, 0),
        TemplateLine(101, ControlKind::Edit, 0, 0, 1, 2),
        TemplateLine(1796, ControlKind::DefaultButton, 9607, 1, 0),
        TemplateLine(1797, ControlKind::Button, 9608, 1, 1),
        TemplateLine(plat::ui::IDC_CANCEL, ControlKind::Button, 9415, 1, 2),
    };
    return made;
}

// The credits roll: the roll itself is the dialog's own control.
DialogTemplate MakeCreditsTemplate()
{
    // Only the number and the caption are set; the control list stays empty.
    return {160, LoadResString(str::kTitleCredits), 0, {}};
}

// The feature styles dialog; its check list goes in row 5.
DialogTemplate MakeFeatureStylesTemplate()
{
    DialogTemplate made{28342, LoadResString(9660), 0, {}};
    // The rows go from 4 to 6, because row 5 must stay free for the check list, which is not part
    // of this template. Moving these rows means moving the place of that list as well. The label
    // 710 covers columns 0 and 1, which leaves column 2 for the button 704.
    made.controls = {
        TemplateLine(707, ControlKind::Label, 9661, 0, 0, 3),
        TemplateLine(701, ControlKind::RadioButton, 9662, 1, 0, 3, true),
        TemplateLine(702, ControlKind::RadioButton, 9663, 2, 0, 3),
        TemplateLine(703, ControlKind::RadioButton, 9664, 3, 0, 3),
        TemplateLine(706, ControlKind::Label, 9665, 4, 0, 3),
        TemplateLine(710, ControlKind::Label, 5465, 6, 0, 2),
        TemplateLine(704, ControlKind::Button, 9666, 6, 2),
        TemplateLine(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 7, 0),
        TemplateLine(plat::ui::IDC_CANCEL, ControlKind::Button, 9415, 7, 1),
        TemplateLine(plat::ui::IDC_HELP, ControlKind::Button, 9416, 7, 2),
    };
    return made;
}

// The empty page of the Edit Feature view.
DialogTemplate MakeOwnerCancelTemplate()
{
    // There is neither a caption nor a control, yet the number is a known one, so the switch in
    // LoadDialogTemplate has a case for it.
    return {28347, QString(), 0, {}};
}

// The note page: its caption; the note's multi-line edit goes in row 1.
DialogTemplate MakeNotePageTemplate()
{
    DialogTemplate made{28344, QString(), 0, {}};
    // Row 0 is the only row taken; a control added here must leave row 1 to the edit field.
    made.controls = {
        TemplateLine(207, ControlKind::Label, 5771, 0, 0),
    };
    return made;
}

// The value page of the attribute pages.
DialogTemplate MakeAttributeValueTemplate()
{
    DialogTemplate made{28345, QString(), 0, {}};
    // Row 4 is shared: the edit 115 covers columns 0 and 1, so the list 114 starts at column 0 + 2
    // = 2. The page has no OK or Cancel, just its own buttons 108 and 109.
    made.controls = {
        TemplateLine(112, ControlKind::Label, 0, 0, 0, 3),
        TemplateLine(111, ControlKind::ListBox, 0, 1, 0, 3),
        TemplateLine(113, ControlKind::ComboBox, 0, 2, 0, 3),
        TemplateLine(116, ControlKind::Edit, 0, 3, 0, 3),
        TemplateLine(115, ControlKind::Edit, 0, 4, 0, 2),
        TemplateLine(114, ControlKind::ComboList, 0, 4, 2),
        TemplateLine(108, ControlKind::Button, 9670, 5, 1),
        TemplateLine(109, ControlKind::Button, 9671, 5, 2),
    };
    return made;
}

// The status choice of a feature.
DialogTemplate MakeThreeWayChoiceTemplate()
{
    DialogTemplate made{182, LoadResString(9672), 0, {}};
    // The three buttons form one radio set because only 1052 has the group mark. They cover
    // columns 0 and 1, the same two that OK and Cancel take below.
    made.controls = {
        TemplateLine(1052, ControlKind::RadioButton, 9673, 0, 0, 2, true),
        TemplateLine(1053, ControlKind::RadioButton, 9674, 1, 0, 2),
        TemplateLine(1054, ControlKind::RadioButton, 9675, 2, 0, 2),
        TemplateLine(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 3, 0),
        TemplateLine(plat::ui::IDC_CANCEL, ControlKind::Button, 9415, 3, 1),
    };
    return made;
}

// The details page of the Edit Feature view: three figures whose captions
// (1055, 504, 505) the view sets by the feature's kind, with their values
// (1056, 507, 508); the offset (506), the feature flags (1051) and the
// description (1041); the offset and the status commands.
DialogTemplate MakeFeatureDetailsTemplate()
{
    DialogTemplate made{28346, QString(), 0, {}};
    // The captions 1055, 504 and 505 have numbers of their own but no text yet, since their words
    // depend on the feature; 9713 and 9714 are fixed and need no number. Rows 0 to 5 keep the
    // caption in column 0 and the value in columns 1 and 2, and the buttons stand under the
    // values.
    made.controls = {
        TemplateLine(1055, ControlKind::Label, 0, 0, 0),
        TemplateLine(1056, ControlKind::Label, 0, 0, 1, 2),
        TemplateLine(504, ControlKind::Label, 0, 1, 0),
        TemplateLine(507, ControlKind::Label, 0, 1, 1, 2),
        TemplateLine(505, ControlKind::Label, 0, 2, 0),
        TemplateLine(508, ControlKind::Label, 0, 2, 1, 2),
        TemplateLine(1040, ControlKind::Label, 9712, 3, 0),
        TemplateLine(506, ControlKind::Label, 0, 3, 1, 2),
        TemplateLine(0, ControlKind::Label, 9713, 4, 0),
        TemplateLine(1051, ControlKind::Label, 0, 4, 1, 2),
        TemplateLine(0, ControlKind::Label, 9714, 5, 0),
        TemplateLine(1041, ControlKind::Label, 0, 5, 1, 2),
        TemplateLine(201, ControlKind::Button, 9681, 6, 1),
        TemplateLine(1049, ControlKind::Button, 9682, 6, 2),
    };
    return made;
}

}  // namespace

DialogTemplate LoadDialogTemplate(int id)
{
    // Each case label repeats the number that its builder stores in the template, and nothing here
    // checks that the two agree. A new dialog needs both a builder and a case; without the case
    // its number ends in the default branch.
    switch (id) {
    case 28341:
        return MakeUnitsTemplate();
    case 1019:
        return MakeDisplayStyleTemplate();
    case 131:
        return MakeTimeZoneTemplate();
    case 132:
        return MakeNewTimeZoneTemplate();
    case 28339:
        return MakeProjectsTemplate();
    case 28340:
        return MakeProjectPropertiesTemplate();
    // Two dialogs share one builder: 720 gets caption 9600, help context 46 and check box text
    // 9601, while 172 gets 9603, 51 and 9604.
    case 720:
        return MakeStylePickerTemplate(720, 9600, 46, 9601);
    case 172:
        return MakeStylePickerTemplate(172, 9603, 51, 9604);
    case 1768:
        return MakeLocalSiteNameTemplate();
    case 160:
        return MakeCreditsTemplate();
    case 28342:
        return MakeFeatureStylesTemplate();
    case 28347:
        return MakeOwnerCancelTemplate();
    case 28344:
        return MakeNotePageTemplate();
    case 28345:
        return MakeAttributeValueTemplate();
    case 182:
        return MakeThreeWayChoiceTemplate();
    case 28346:
        return MakeFeatureDetailsTemplate();
    // No error is raised for an unknown number. An empty control list alone does not prove one,
    // because 160 and 28347 have no controls either.
    default:
        return {};
    }
}

// Stands outside the unnamed namespace because the header offers it to other code, so a change to
// its argument order or defaults reaches beyond this file. Text number, row, column and span are
// neighbouring ints, so swapped arguments still compile.
plat::ui::DialogControl TemplateLine(int id,
                                     plat::ui::ControlKind kind,
                                     int textId,
                                     int row,
                                     int column,
                                     int span,
                                     bool groupStart)
{
    // Text number 0 skips the lookup and gives an empty text. The braces fill DialogControl by
    // position, so the order matters. For example, TemplateLine(600, ControlKind::ComboList, 0, 0,
    // 1, 2) gives control 600 without text at row 0, columns 1 and 2, with groupStart false from
    // the header's default.
    return {id,   kind,      textId != 0 ? LoadResString(textId) : QString(), row, column,
            span, groupStart};
}
