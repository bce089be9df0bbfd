#include "views/ui/query/QueryTemplates.h"

#include "core/messages/ResString.h"
#include "gui/DialogTemplates.h"
#include "platform/ui/Dialog.h"

#include <initializer_list>

namespace {

using plat::ui::ControlKind;
using plat::ui::DialogControl;
using plat::ui::DialogTemplate;

DialogControl Text(int id, ControlKind kind, const char* text, int row, int column, int span = 1)
{
    return {id, kind, QString::fromLatin1(text), row, column, span, false};
}

/// A label with its caption (a string number, 0 none) in the first column
/// and the label its value fills beside it.
struct CaptionRow
{
    int caption;
    int text;
    int value;
};

/// One caption row after the other, from the top.
DialogTemplate MakeCaptionTable(int id, std::initializer_list<CaptionRow> rows)
{
    DialogTemplate made{id, QString(), 0, {}};
    int row = 0;
    for (const CaptionRow& line : rows) {
        made.controls.push_back(TemplateLine(line.caption, ControlKind::Label, line.text, row, 0));
        made.controls.push_back(TemplateLine(line.value, ControlKind::Label, 0, row, 1));
        ++row;
    }
    return made;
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
        TemplateLine(202, ControlKind::Button, 5752, 0, 6),
        TemplateLine(plat::ui::IDC_CANCEL, ControlKind::Button, 9415, 0, 7),
        TemplateLine(206, ControlKind::Label, 0, 1, 0, 8),
        TemplateLine(1005, ControlKind::PageHost, 0, 2, 0, 8),
    };
    return made;
}

// The attribute page of the Edit Feature form: the report, the row steps
// and the tabs of details, values and precision.
DialogTemplate MakeFeatureAttributePage()
{
    DialogTemplate made{28343, QString(), 0, {}};
    made.controls = {
        TemplateLine(1000, ControlKind::Report, 0, 0, 0, 3),
        Text(106, ControlKind::Button, "<", 1, 0),
        Text(107, ControlKind::Button, ">", 1, 1),
        TemplateLine(1001, ControlKind::Tab, 0, 2, 0, 3),
    };
    return made;
}

// The Position Properties form: the coordinates, the ten stepping buttons,
// the place of the drop-down button and the tabs.
DialogTemplate MakePositionForm()
{
    DialogTemplate made{28333, QString(), 0, {}};
    made.controls = {
        TemplateLine(29121, ControlKind::Label, 5292, 0, 0, 2),
        TemplateLine(29141, ControlKind::Label, 0, 0, 2, 4),
        TemplateLine(29122, ControlKind::Label, 5293, 1, 0, 2),
        TemplateLine(29142, ControlKind::Label, 0, 1, 2, 4),
        TemplateLine(29123, ControlKind::Label, 5296, 2, 0, 2),
        TemplateLine(29143, ControlKind::Label, 0, 2, 2, 4),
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
        TemplateLine(1061, ControlKind::Label, 0, 5, 0, 2),
        TemplateLine(1013, ControlKind::Tab, 0, 6, 0, 6),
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
        // Four captions with their values.
        return MakeCaptionTable(id,
                                {{1036, 0, 1038}, {1037, 0, 1039}, {506, 0, 510}, {509, 0, 511}});
    case 28333:
        return MakePositionForm();
    case 28352:
        // The Position Properties tabs: details, precision and quality.
        return MakeCaptionTable(id, {{29124, 9700, 29144},
                                     {29125, 9701, 29145},
                                     {29126, 4011, 29146},
                                     {29128, 4042, 29131},
                                     {29127, 9702, 29147},
                                     {29129, 9703, 29149},
                                     {29130, 9704, 29150}});
    case 28353:
        return MakeCaptionTable(id, {{1014, 5295, 1020},
                                     {1015, 5294, 1021},
                                     {0, 9705, 1022},
                                     {0, 9706, 1023},
                                     {0, 9707, 1024},
                                     {0, 9708, 1025}});
    case 28354:
        return MakeCaptionTable(id, {{1027, 10010, 1031},
                                     {1029, 10011, 1032},
                                     {1028, 10012, 1033},
                                     {1030, 10013, 1034},
                                     {0, 9709, 1035}});
    default:
        return {};
    }
}
