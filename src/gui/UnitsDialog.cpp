/*
 * Edits one shared units group through members that stand between it and the controls. TakeValues
 * fills the members from a group, UpdateData(false) shows them, and OnOK reads them back with
 * UpdateData(true) before handing them to the group's setters and saving. Until then clicks, list
 * choices and OnDefaults touch only the dialog, so leaving without OK drops them, while the reload
 * done in the constructor stays. The declination field is enabled only while the third north
 * button, the typed one, is chosen.
 */
#include "gui/UnitsDialog.h"

#include "core/messages/ResString.h"
#include "core/settings/UnitsSettings.h"
#include "core/text/LengthUnitList.h"
#include "core/text/VelocityUnitList.h"
#include "gui/DataExchangeHelpers.h"
#include "gui/DialogTemplates.h"
#include "platform/ui/DataExchange.h"

#include <QComboBox>

#include <initializer_list>
#include <utility>

namespace {

// kOffsetFormat and kTrueNorth each stand for a whole radio group in the data exchange, which
// works with a button index and not an id.
enum : int
{
    kDistance = 600,
    kArea = 601,
    kVelocity = 602,
    kTrueNorth = 604,
    kMagneticAuto = 605,
    kMagneticTyped = 606,
    kDeclination = 607,
    kDeclinationLabel = 612,
    kDefaults = 613,
    kOffsetUnits = 614,
    kOffsetFormat = 616,
    kPrecision = 618,
    kConfidence = 622,
};

constexpr int kBadDeclinationMessage = 7288;

// Stores each code as the item's data, because the exchange selects and reads entries by that
// code; rows can then be reordered without changing what is saved.
void FillList(QComboBox* combo, std::initializer_list<std::pair<int, QString>> items)
{
    combo->clear();
    for (const auto& [code, name] : items) {
        combo->addItem(name, code);
    }
}

void FillLengths(QComboBox* combo, std::initializer_list<int> codes)
{
    const tLengthUnitList names;
    combo->clear();
    for (const int code : codes) {
        combo->addItem(names.GetName(code), code);
    }
}

}  // namespace

// Keeps references to the group and the registry, so both must outlive the dialog.
CUnitsDialog::CUnitsDialog(tUnitsSettings& units,
                           CtRegistry& registry,
                           int angleFormat,
                           QWidget* parent)
    : Dialog(LoadDialogTemplate(28341), parent)
    , m_units(units)
    , m_registry(registry)
{
    (void)m_angleField.SetAngleFormat(angleFormat);

    // Another program of the suite may have changed the units: load them
    // again and hand every value to its setter, so that the views hear of
    // each change whatever the user does here.
    tUnitsSettings stored;
    stored.Load(registry);
    // Coordinate units, height units and the altitude reference have no control here, so this
    // reload is the one place where the dialog sets them.
    units.SetCoordinateUnits(stored.GetCoordinateUnits());
    units.SetDistanceUnits(stored.GetDistanceUnits());
    units.SetAreaUnits(stored.GetAreaUnits());
    units.SetHeightUnits(stored.GetHeightUnits());
    units.SetVelocityUnits(stored.GetVelocityUnits());
    units.SetAltitudeReference(stored.GetAltitudeReference());
    units.SetNorthReference(stored.GetNorthReference());
    units.SetMagneticDeclination(stored.GetMagneticDeclination());
    units.SetAutoMagneticDeclination(stored.GetAutoMagneticDeclination());
    units.SetOffsetUnits(stored.GetOffsetUnits());
    units.SetOffsetFormat(stored.GetOffsetFormat());
    units.SetPrecisionUnits(stored.GetPrecisionUnits());
    units.SetConfidenceInterval(stored.GetConfidenceInterval());

    OnNotify(kTrueNorth, plat::ui::BN_CLICKED, [this] { EnableDeclination(false); });
    OnNotify(kMagneticAuto, plat::ui::BN_CLICKED, [this] { EnableDeclination(false); });
    OnNotify(kMagneticTyped, plat::ui::BN_CLICKED, [this] { EnableDeclination(true); });
    OnNotify(kDefaults, plat::ui::BN_CLICKED, [this] { OnDefaults(); });
}

CUnitsDialog::~CUnitsDialog() = default;

void CUnitsDialog::TakeValues(const tUnitsSettings& units)
{
    m_distanceUnits = units.GetDistanceUnits();
    m_offsetUnits = units.GetOffsetUnits();
    m_precisionUnits = units.GetPrecisionUnits();
    m_velocityUnits = units.GetVelocityUnits();
    m_areaUnits = units.GetAreaUnits();
    m_confidence = units.GetConfidenceInterval();
    // The radio index runs against the setting: format 1 gives button 0 and format 0 gives button
    // 1; OnOK turns it back.
    m_offsetFormat = units.GetOffsetFormat() != 0 ? 0 : 1;
    // Two settings fold into one index: reference 0 gives 0 whatever the automatic flag says,
    // reference 1 gives 1 with the flag set and 2 without it.
    if (units.GetNorthReference() == 0) {
        m_north = 0;
    } else {
        m_north = units.GetAutoMagneticDeclination() ? 1 : 2;
    }
    m_declination = units.GetMagneticDeclination();
}

bool CUnitsDialog::OnInitDialog()
{
    const tVelocityUnitList velocities;
    // The codes stand in display order: code 4 is row 0 and code 5 is row 3. The lists must be
    // filled before the members are shown below, since each member's code is looked up among the
    // items.
    FillLengths(GetItem<QComboBox>(kDistance), {4, 0, 6, 5, 3, 1, 7, 2});
    FillLengths(GetItem<QComboBox>(kOffsetUnits), {4, 0, 6, 5, 3, 1, 7, 2});
    FillLengths(GetItem<QComboBox>(kPrecision), {0, 12, 8, 3, 1, 7, 2});
    auto* const velocity = GetItem<QComboBox>(kVelocity);
    velocity->clear();
    for (const int code : {2, 0, 3, 4, 1}) {
        velocity->addItem(velocities.GetName(code), code);
    }
    // Text 7294 belongs to code 2 and 7293 to code 5, so move a pair as a whole when reordering.
    FillList(GetItem<QComboBox>(kArea), {{0, LoadResString(7289)},
                                         {3, LoadResString(7290)},
                                         {4, LoadResString(7291)},
                                         {2, LoadResString(7294)},
                                         {1, LoadResString(7292)},
                                         {5, LoadResString(7293)}});
    FillList(GetItem<QComboBox>(kConfidence),
             {{0, LoadResString(5782)}, {1, LoadResString(5779)}, {2, LoadResString(5780)}});

    TakeValues(m_units);
    (void)UpdateData(false);
    EnableDeclination(m_north == 2);
    return true;
}

void CUnitsDialog::EnableDeclination(bool enable)
{
    EnableDlgItem(kDeclination, enable);
    EnableDlgItem(kDeclinationLabel, enable);
}

void CUnitsDialog::OnDefaults()
{
    const tUnitsSettings defaults;  // built-in values, not loaded
    TakeValues(defaults);
    (void)UpdateData(false);
    EnableDeclination(m_north == 2);
    // Written after the exchange, which would otherwise leave its own text, an empty one for an
    // unset declination. m_declination itself keeps the default until the field is read again.
    SetDlgItemText(kDeclination, QStringLiteral("0.0"));
    GotoDlgCtrl(kDistance);
}

void CUnitsDialog::DoDataExchange(plat::ui::DataExchange& dx)
{
    // The declination must stay last: its branch can return early and would skip any exchange
    // placed after it.
    dx.ComboItemData(kDistance, m_distanceUnits);
    dx.ComboItemData(kOffsetUnits, m_offsetUnits);
    dx.ComboItemData(kPrecision, m_precisionUnits);
    dx.ComboItemData(kVelocity, m_velocityUnits);
    dx.ComboItemData(kArea, m_areaUnits);
    dx.ComboItemData(kConfidence, m_confidence);
    dx.Radio(kOffsetFormat, m_offsetFormat);
    dx.Radio(kTrueNorth, m_north);
    // An unset declination shows an empty edit; left empty, the stored
    // value stays as it is.
    if (!IsSet(m_declination)) {
        if (!dx.IsSaving()) {
            dx.WriteText(kDeclination, QString());
            return;
        }
        if (dx.ReadText(kDeclination).trimmed().isEmpty()) {
            m_declinationChanged = false;
            return;
        }
    }
    m_declinationChanged =
        DDX_FormattedDouble(dx, kDeclination, m_declination, kBadDeclinationMessage, &m_angleField);
}

void CUnitsDialog::OnOK()
{
    m_declinationChanged = false;
    // A failed exchange keeps the dialog open, and no setter has run yet, so the group is not left
    // half changed.
    if (!UpdateData(true)) {
        return;
    }
    m_units.SetOffsetFormat(m_offsetFormat == 0 ? 1 : 0);
    m_units.SetConfidenceInterval(static_cast<int>(m_confidence));
    m_units.SetPrecisionUnits(static_cast<int>(m_precisionUnits));
    m_units.SetOffsetUnits(static_cast<int>(m_offsetUnits));
    m_units.SetDistanceUnits(static_cast<int>(m_distanceUnits));
    m_units.SetAreaUnits(static_cast<int>(m_areaUnits));
    m_units.SetVelocityUnits(static_cast<int>(m_velocityUnits));
    // Undoes the folding in TakeValues: index 2 becomes reference 1 with the automatic flag off.
    // An index outside 0 to 2 changes neither setting.
    switch (m_north) {
    case 0:
        m_units.SetNorthReference(0);
        m_units.SetAutoMagneticDeclination(false);
        break;
    case 1:
        m_units.SetNorthReference(1);
        m_units.SetAutoMagneticDeclination(true);
        break;
    case 2:
        m_units.SetNorthReference(1);
        m_units.SetAutoMagneticDeclination(false);
        break;
    default:
        break;
    }
    // The text shown is rounded: taken back untouched it would change the
    // declination by the rounding. Only a typed change is taken.
    if (m_declinationChanged && IsSet(m_declination)) {
        m_units.SetMagneticDeclination(m_declination);
    }
    (void)m_units.Save(m_registry);
    EndDialog(plat::ui::IDC_OK);
}
