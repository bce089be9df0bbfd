/*
 * Edits the display style through member copies of its values. TakeValues fills the members from a
 * style, UpdateData(false) shows them in the controls and UpdateData(true) reads them back, both
 * by way of DoDataExchange. The constructor already writes the stored values into the caller's
 * style, while the user's own changes reach it only in OnOK.
 */
#include "gui/DisplayStyleDialog.h"

#include "comui/fields/FormatSettings.h"
#include "core/settings/DisplayStyle.h"
#include "gui/DialogTemplates.h"
#include "platform/ui/DataExchange.h"

#include <QComboBox>

namespace {

// These numbers must match the controls of template 1019. A radio set is named by its first
// button.
enum : int
{
    kNullString = 1029,
    kAngleFormat = 1037,
    kOrderBox = 1040,
    kEastingFirst = 1041,
    kNorthingFirst = 1042,
    kScaleFormat = 1044,
    kLetter = 1058,
    kDefaults = 1060,
};

/// Edits of the empty-value text take at most this many characters.
constexpr int kMaxText = 127;

}  // namespace

CDisplayStyleDialog::CDisplayStyleDialog(tDisplayStyle& style,
                                         CtRegistry& registry,
                                         bool geographic,
                                         CtFormatSettings& symbols,
                                         QWidget* parent)
    : Dialog(LoadDialogTemplate(1019), parent)
    , m_style(style)
    , m_registry(registry)
    , m_geographic(geographic)
    , m_symbols(symbols)
{
    // Another program of the suite may have changed the style: load it again
    // and hand every value to its setter, so that the views hear of each
    // change whatever the user does here.
    tDisplayStyle stored;
    stored.Load(registry);
    style.SetAngleFormat(stored.GetAngleFormat());
    style.SetScaleFormat(stored.GetScaleFormat());
    style.SetCoordinateOrderSwapped(stored.IsCoordinateOrderSwapped());
    style.SetNullString(stored.GetNullString());
    style.SetWaypointNameLetter(stored.GetWaypointNameLetter());

    OnNotify(kDefaults, plat::ui::BN_CLICKED, [this] { OnDefaults(); });
}

CDisplayStyleDialog::~CDisplayStyleDialog() = default;

void CDisplayStyleDialog::TakeValues(const tDisplayStyle& style)
{
    m_angleFormat = style.GetAngleFormat();
    m_scaleFormat = style.GetScaleFormat();
    // The value is the button's place in its set: 0 for 1041, 1 for 1042. OnOK turns it back with
    // m_order == 1.
    m_order = style.IsCoordinateOrderSwapped() ? 1 : 0;
    m_nullString = style.GetNullString();
    m_letter = style.GetWaypointNameLetter().unicode();
}

bool CDisplayStyleDialog::OnInitDialog()
{
    auto* const letters = GetItem<QComboBox>(kLetter);
    letters->clear();
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        // The item data is the character code, 65 for A up to 90 for Z, the same form that
        // m_letter holds.
        letters->addItem(QString(QChar(c)), static_cast<int>(c));
    }
    TakeValues(m_style);
    (void)UpdateData(false);
    if (m_geographic) {
        EnableDlgItem(kEastingFirst, false);
        EnableDlgItem(kNorthingFirst, false);
        EnableDlgItem(kOrderBox, false);
    }
    return true;
}

void CDisplayStyleDialog::OnDefaults()
{
    const tDisplayStyle defaults;  // built-in values, not loaded
    // Changes the members and the controls only; m_style keeps its values until OK, so Cancel
    // drops the defaults again.
    TakeValues(defaults);
    (void)UpdateData(false);
}

void CDisplayStyleDialog::DoDataExchange(plat::ui::DataExchange& dx)
{
    dx.Radio(kAngleFormat, m_angleFormat);
    dx.Radio(kScaleFormat, m_scaleFormat);
    dx.Radio(kEastingFirst, m_order);
    dx.Text(kNullString, m_nullString, kMaxText);
    dx.ComboItemData(kLetter, m_letter);
}

void CDisplayStyleDialog::OnOK()
{
    // A failed read keeps the dialog open and leaves the style, the symbols and the registry
    // untouched.
    if (!UpdateData(true)) {
        return;
    }
    // A group with nothing checked keeps the held value.
    if (m_angleFormat >= 0) {
        m_style.SetAngleFormat(m_angleFormat);
    }
    if (m_scaleFormat >= 0) {
        m_style.SetScaleFormat(m_scaleFormat);
    }
    if (m_order >= 0) {
        m_style.SetCoordinateOrderSwapped(m_order == 1);
    }
    m_style.SetNullString(m_nullString);
    m_symbols.SetSymbol(CtFormatSettings::kUnsetText, m_nullString);
    m_style.SetWaypointNameLetter(QChar(static_cast<char16_t>(m_letter)));
    (void)m_style.Save(m_registry);
    EndDialog(plat::ui::IDC_OK);
}
