#include "views/ui/query/QueryTemplates.h"

#include "core/messages/ResString.h"
#include "platform/ui/Dialog.h"

namespace {

using plat::ui::ControlKind;
using plat::ui::DialogControl;
using plat::ui::DialogTemplate;

DialogControl Line(int id, ControlKind kind, int textId, int row, int column, int span = 1)
{
    return {id, kind, textId != 0 ? LoadResString(textId) : QString(), row, column, span, false};
}

DialogControl Text(int id, ControlKind kind, const char* text, int row, int column, int span = 1)
{
    return {id, kind, QString::fromLatin1(text), row, column, span, false};
}

// The Edit Feature form: the stepping buttons, delete and Cancel, the title
// and the page host. 403 and 405 repeat 402 and 404 for the keyboard.
DialogTemplate MakeFeatureForm()
{
    DialogTemplate made{28334, QString(), 0, {}};
    made.controls = {
        Text(401, ControlKind::Button, "|<", 0, 0),
        Text(402, ControlKind::Button, "<", 0, 1),
        Text(403, ControlKind::Button, "<", 0, 2),
        Text(404, ControlKind::Button, ">", 0, 3),
        Text(405, ControlKind::Button, ">", 0, 4),
        Text(406, ControlKind::Button, ">|", 0, 5),
        Line(202, ControlKind::Button, 5752, 0, 6),
        Line(plat::ui::IDC_CANCEL, ControlKind::Button, 9415, 0, 7),
        Line(206, ControlKind::Label, 0, 1, 0, 8),
        Line(1005, ControlKind::PageHost, 0, 2, 0, 8),
    };
    return made;
}

// The attribute page of the Edit Feature form: the report, the row steps
// and the tabs of details, values and precision.
DialogTemplate MakeFeatureAttributePage()
{
    DialogTemplate made{28343, QString(), 0, {}};
    made.controls = {
        Line(1000, ControlKind::Report, 0, 0, 0, 3),
        Text(106, ControlKind::Button, "<", 1, 0),
        Text(107, ControlKind::Button, ">", 1, 1),
        Line(1001, ControlKind::Tab, 0, 2, 0, 3),
    };
    return made;
}

// Four captions with their values.
DialogTemplate MakeFeaturePrecisionPage()
{
    DialogTemplate made{28355, QString(), 0, {}};
    made.controls = {
        Line(1036, ControlKind::Label, 0, 0, 0), Line(1038, ControlKind::Label, 0, 0, 1),
        Line(1037, ControlKind::Label, 0, 1, 0), Line(1039, ControlKind::Label, 0, 1, 1),
        Line(506, ControlKind::Label, 0, 2, 0),  Line(510, ControlKind::Label, 0, 2, 1),
        Line(509, ControlKind::Label, 0, 3, 0),  Line(511, ControlKind::Label, 0, 3, 1),
    };
    return made;
}

// The Position Properties form: the coordinates, the ten stepping buttons,
// the place of the drop-down button and the tabs.
DialogTemplate MakePositionForm()
{
    DialogTemplate made{28333, QString(), 0, {}};
    made.controls = {
        Line(29121, ControlKind::Label, 5292, 0, 0, 2),
        Line(29141, ControlKind::Label, 0, 0, 2, 4),
        Line(29122, ControlKind::Label, 5293, 1, 0, 2),
        Line(29142, ControlKind::Label, 0, 1, 2, 4),
        Line(29123, ControlKind::Label, 5296, 2, 0, 2),
        Line(29143, ControlKind::Label, 0, 2, 2, 4),
        Text(29101, ControlKind::Button, "|<", 3, 0),
        Text(29102, ControlKind::Button, "<<", 3, 1),
        Text(29103, ControlKind::Button, "<", 3, 2),
        Text(29104, ControlKind::Button, ">", 3, 3),
        Text(29105, ControlKind::Button, ">>", 3, 4),
        Text(29106, ControlKind::Button, ">|", 3, 5),
        Text(29107, ControlKind::Button, "<<", 4, 1),
        Text(29108, ControlKind::Button, "<", 4, 2),
        Text(29109, ControlKind::Button, ">", 4, 3),
        Text(29110, ControlKind::Button, ">>", 4, 4),
        Line(1061, ControlKind::Label, 0, 5, 0, 2),
        Line(1013, ControlKind::Tab, 0, 6, 0, 6),
    };
    return made;
}

DialogTemplate MakePositionDetails()
{
    DialogTemplate made{28352, QString(), 0, {}};
    made.controls = {
        Line(29124, ControlKind::Label, 9700, 0, 0), Line(29144, ControlKind::Label, 0, 0, 1),
        Line(29125, ControlKind::Label, 9701, 1, 0), Line(29145, ControlKind::Label, 0, 1, 1),
        Line(29126, ControlKind::Label, 4011, 2, 0), Line(29146, ControlKind::Label, 0, 2, 1),
        Line(29128, ControlKind::Label, 4042, 3, 0), Line(29131, ControlKind::Label, 0, 3, 1),
        Line(29127, ControlKind::Label, 9702, 4, 0), Line(29147, ControlKind::Label, 0, 4, 1),
        Line(29129, ControlKind::Label, 9703, 5, 0), Line(29149, ControlKind::Label, 0, 5, 1),
        Line(29130, ControlKind::Label, 9704, 6, 0), Line(29150, ControlKind::Label, 0, 6, 1),
    };
    return made;
}

DialogTemplate MakePositionPrecision()
{
    DialogTemplate made{28353, QString(), 0, {}};
    made.controls = {
        Line(1014, ControlKind::Label, 5295, 0, 0), Line(1020, ControlKind::Label, 0, 0, 1),
        Line(1015, ControlKind::Label, 5294, 1, 0), Line(1021, ControlKind::Label, 0, 1, 1),
        Line(0, ControlKind::Label, 9705, 2, 0),    Line(1022, ControlKind::Label, 0, 2, 1),
        Line(0, ControlKind::Label, 9706, 3, 0),    Line(1023, ControlKind::Label, 0, 3, 1),
        Line(0, ControlKind::Label, 9707, 4, 0),    Line(1024, ControlKind::Label, 0, 4, 1),
        Line(0, ControlKind::Label, 9708, 5, 0),    Line(1025, ControlKind::Label, 0, 5, 1),
    };
    return made;
}

DialogTemplate MakePositionQuality()
{
    DialogTemplate made{28354, QString(), 0, {}};
    made.controls = {
        Line(1027, ControlKind::Label, 10010, 0, 0), Line(1031, ControlKind::Label, 0, 0, 1),
        Line(1029, ControlKind::Label, 10011, 1, 0), Line(1032, ControlKind::Label, 0, 1, 1),
        Line(1028, ControlKind::Label, 10012, 2, 0), Line(1033, ControlKind::Label, 0, 2, 1),
        Line(1030, ControlKind::Label, 10013, 3, 0), Line(1034, ControlKind::Label, 0, 3, 1),
        Line(0, ControlKind::Label, 9709, 4, 0),     Line(1035, ControlKind::Label, 0, 4, 1),
    };
    return made;
}

}  // namespace

DialogTemplate LoadQueryTemplate(int id)
{
    switch (id) {
    case 28334:
        return MakeFeatureForm();
    case 28343:
        return MakeFeatureAttributePage();
    case 28355:
        return MakeFeaturePrecisionPage();
    case 28333:
        return MakePositionForm();
    case 28352:
        return MakePositionDetails();
    case 28353:
        return MakePositionPrecision();
    case 28354:
        return MakePositionQuality();
    default:
        return {};
    }
}
