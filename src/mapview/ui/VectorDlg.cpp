/*
 * Edits a vector in one of four layouts: a bearing or a left/right side, combined with slope
 * distance and inclination or with horizontal and vertical distance. The constructor copies the
 * vector into members, turning degrees into radians and a true bearing into the user's north;
 * DoDataExchange moves the members to and from the fields, and OnOK converts back and writes the
 * vector. The two conversions mirror each other, so a change to one needs the same change in the
 * other. Until OnOK passes validation the vector is not written, and Clear touches the members and
 * fields alone.
 */
#include "mapview/ui/VectorDlg.h"

#include "comui/fields/AngleField.h"
#include "core/geo/NorthReference.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/UnitsSettings.h"
#include "core/text/DefaultFields.h"
#include "data/capture/Vector.h"
#include "gui/DataExchangeHelpers.h"
#include "platform/kernel/Services.h"
#include "platform/ui/DataExchange.h"
#include "resources/ResourceIds.h"

#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// A little beyond ±90° and 360°, so that what the field writes at the
// bounds reads back inside them.
constexpr double kInclinationLimit = 1.5707985957229242;
// Both angle limits lie about 0.00013° beyond the round value, far less than the 0.01° steps of a
// field with two decimals.
constexpr double kBearingLimit = 6.283187576107614;
constexpr double kDistanceLimit = 10000.0;

// Messages of the fields that do not parse.
constexpr int kBadBearing = 7784;
constexpr int kBadInclination = 7785;
constexpr int kBadDistance = str::kMessageBadDistance;
// Labels of the components by form, and the north label.
constexpr int kSlopeLabel = str::kLabelSlope;
constexpr int kInclinationLabel = str::kLabelInclination;
constexpr int kMagneticLabel = str::kLabelMagnetic;
constexpr int kHorizontalLabel = str::kLabelHorizontal;
constexpr int kVerticalLabel = str::kLabelVertical;

// Only the first row depends on the argument. The rows below are the same for both templates, and
// their two labels stay empty here because their texts depend on the vector's form.
plat::ui::DialogTemplate MakeTemplate(bool bearing)
{
    using plat::ui::ControlKind;
    // Text 0 gives an empty string, for edit fields and for labels that DoDataExchange fills.
    auto line = [](int id, ControlKind kind, int text, int row, int column, int span = 1,
                   bool group = false) {
        return plat::ui::DialogControl{
            id, kind, text != 0 ? LoadResString(text) : QString(), row, column, span, group};
    };
    plat::ui::DialogTemplate made{bearing ? CVectorDlg::kBearingTemplate
                                          : CVectorDlg::kSideTemplate,
                                  QString(),
                                  CVectorDlg::kHelpId,
                                  {}};
    if (bearing) {
        made.controls = {
            line(0, ControlKind::Label, 30201, 0, 0),
            line(CVectorDlg::kBearingEdit, ControlKind::Edit, 0, 0, 1),
            line(CVectorDlg::kNorthLabel, ControlKind::Label, 0, 0, 2),
        };
    } else {
        // The group mark on the left button opens the radio group, and the right button belongs to
        // it, so the pair acts as one choice numbered 0 and 1.
        made.controls = {
            line(0, ControlKind::Label, 30202, 0, 0),
            line(CVectorDlg::kLeftRadio, ControlKind::RadioButton, 30203, 0, 1, 1, true),
            line(CVectorDlg::kRightRadio, ControlKind::RadioButton, 30204, 0, 2),
        };
    }
    made.controls.insert(
        made.controls.end(),
        {
            line(CVectorDlg::kFirstLabel, ControlKind::Label, 0, 1, 0),
            line(CVectorDlg::kFirstEdit, ControlKind::Edit, 0, 1, 1, 2),
            line(CVectorDlg::kSecondLabel, ControlKind::Label, 0, 2, 0),
            line(CVectorDlg::kSecondEdit, ControlKind::Edit, 0, 2, 1, 2),
            line(CVectorDlg::kClearButton, ControlKind::Button, 30205, 3, 0),
            line(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 4, 0),
            line(plat::ui::IDC_CANCEL, ControlKind::Button, 9415, 4, 1),
            line(CVectorDlg::kHelpButton, ControlKind::Button, 9416, 4, 2),
        });
    return made;
}

}  // namespace

// The offset kind picks the template here and the branches in DoDataExchange and OnOK; they must
// agree, since the bearing field exists in one template and the radio buttons in the other.
CVectorDlg::CVectorDlg(QWidget* parent,
                       tVector& vector,
                       int distanceUnits,
                       double referenceX,
                       double referenceY,
                       double referenceZ,
                       const QString& caption,
                       bool readOnly)
    : plat::ui::Dialog(MakeTemplate(vector.GetOffsetKind() == tVector::kKindBearing), parent)
    , m_vector(vector)
    , m_distanceUnits(distanceUnits)
    , m_angleFormatter(plat::Services::Get<tDefaultFields>().CreateAngleField())
    , m_referencePosition(referenceX, referenceY, referenceZ)
    , m_caption(caption)
    , m_readOnly(readOnly)
{
    m_angleFormatter->SetDecimals(2);

    // The user's north: magnetic at the reference position when the
    // declination is automatic and the position is known (a position that
    // is no number counts as unknown), else with the fixed declination.
    const tUnitsSettings& units = GetCommonSettings().GetUnitsSettings();
    // For any other setting m_northReference stays null, which the rest of the class takes to mean
    // that bearings are true and need no conversion or label.
    if (units.GetNorthReference() == 1) {
        const tPoint3& at = m_referencePosition;
        if (units.GetAutoMagneticDeclination() && IsSet(at.x) && IsSet(at.y) && std::isfinite(at.x)
            && std::isfinite(at.y)) {
            m_northReference = std::make_unique<tNorthReference>(at);
        } else {
            m_northReference = std::make_unique<tNorthReference>(units.GetMagneticDeclination());
        }
    }

    // The order on screen is not the order in the vector: in slope form the first field is the
    // slope distance and the second the inclination, while the vector holds the inclination first.
    if (m_vector.IsSlopeForm()) {
        m_firstLabelText = LoadResString(kSlopeLabel);
        m_secondLabelText = LoadResString(kInclinationLabel);
        // The vector stores degrees and the member holds radians: 30° becomes about 0.5236.
        m_inclination = m_vector.GetInclination() * kRadiansPerDegree;
        m_slopeDistance = m_vector.GetSlopeDistance();
    } else {
        m_firstLabelText = LoadResString(kHorizontalLabel);
        m_secondLabelText = LoadResString(kVerticalLabel);
        m_horizontal = m_vector.GetFirst();
        m_vertical = m_vector.GetSecond();
    }

    if (m_vector.GetOffsetKind() != tVector::kKindBearing) {
        // The numbers follow the radio group: 0 is left and 1 is right.
        m_side = m_vector.IsRight() ? 1 : 0;
    } else {
        m_bearing = m_vector.GetBearing() * kRadiansPerDegree;
        if (m_northReference) {
            m_northLabel = LoadResString(kMagneticLabel);
            // An unset declination leaves the bearing true.
            const double shown = m_northReference->ToReference(m_bearing);
            // A vector for which IsNonZero is false keeps its bearing as stored; OnOK makes the
            // same test before converting back.
            if (m_vector.IsNonZero() && IsSet(shown)) {
                m_bearing = shown;
            }
        }
    }
    OnNotify(kClearButton, plat::ui::BN_CLICKED, [this] { OnClear(); });
    SetHelpButton(kHelpButton);
}

CVectorDlg::~CVectorDlg() = default;

bool CVectorDlg::OnInitDialog()
{
    if (!plat::ui::Dialog::OnInitDialog()) {
        return false;
    }
    // OK is among the controls disabled, which leaves Cancel and help to use.
    if (m_readOnly) {
        // Everything but the static texts, Cancel and help.
        for (QWidget* const child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const int id = GetDlgCtrlId(child);
            // Id 0 is the one the template gives to the fixed label of the first row.
            if (id != 0 && id != plat::ui::IDC_CANCEL && id != kHelpButton) {
                child->setEnabled(false);
            }
        }
    }
    setWindowTitle(m_caption);
    return true;
}

// Serves both directions: OnOK calls it through UpdateData(true) to read the fields, and OnClear
// through UpdateData(false) to fill them. Each range check follows the exchange of its own field,
// because it tests the value just read.
void CVectorDlg::DoDataExchange(plat::ui::DataExchange& exchange)
{
    exchange.Text(kFirstLabel, m_firstLabelText);
    exchange.Text(kSecondLabel, m_secondLabelText);
    if (m_vector.IsSlopeForm()) {
        (void)DDX_FormattedDouble(exchange, kSecondEdit, m_inclination, kBadInclination,
                                  m_angleFormatter.get());
        // Inclination is checked in radians, the unit of the member, and may be negative; the
        // slope distance below may not.
        DDV_DoubleRange(exchange, kSecondEdit, m_inclination, -kInclinationLimit, kInclinationLimit,
                        m_angleFormatter.get());
        (void)DDX_UnitValue(exchange, kFirstEdit, m_slopeDistance, kBadDistance, m_distanceUnits);
        DDV_UnitValueRange(exchange, kFirstEdit, m_slopeDistance, 0.0, kDistanceLimit,
                           m_distanceUnits);
    } else {
        (void)DDX_UnitValue(exchange, kFirstEdit, m_horizontal, kBadDistance, m_distanceUnits);
        DDV_UnitValueRange(exchange, kFirstEdit, m_horizontal, 0.0, kDistanceLimit,
                           m_distanceUnits);
        (void)DDX_UnitValue(exchange, kSecondEdit, m_vertical, kBadDistance, m_distanceUnits);
        // The vertical part may point down, so its range is symmetric, while the horizontal part
        // starts at 0.
        DDV_UnitValueRange(exchange, kSecondEdit, m_vertical, -kDistanceLimit, kDistanceLimit,
                           m_distanceUnits);
    }
    if (m_vector.GetOffsetKind() != tVector::kKindBearing) {
        // Sets m_side to 0 or 1. At −1 neither button is checked. The return that follows keeps
        // the bearing field, absent from this template, out of the exchange.
        exchange.Radio(kLeftRadio, m_side);
        return;
    }
    if (m_northReference) {
        exchange.Text(kNorthLabel, m_northLabel);
    }
    (void)DDX_FormattedDouble(exchange, kBearingEdit, m_bearing, kBadBearing,
                              m_angleFormatter.get());
    // A bearing has to be given from 0° up to a full circle; a negative angle is refused, not
    // wrapped round.
    DDV_DoubleRange(exchange, kBearingEdit, m_bearing, 0.0, kBearingLimit, m_angleFormatter.get());
}

void CVectorDlg::OnOK()
{
    // A field that does not parse or is out of range keeps the dialog open, with the vector as it
    // was.
    if (!UpdateData(true)) {
        return;
    }
    // In slope form the values cross over: the second field on screen becomes the vector's first
    // value, and the first field its second.
    if (m_vector.IsSlopeForm()) {
        m_vector.SetFirst(m_inclination * kDegreesPerRadian);
        m_vector.SetSecond(m_slopeDistance);
    } else {
        m_vector.SetFirst(m_horizontal);
        m_vector.SetSecond(m_vertical);
    }
    if (m_vector.GetOffsetKind() != tVector::kKindBearing) {
        // No choice (−1) counts as right.
        m_vector.SetRight(m_side);
    } else {
        double bearing = m_bearing;
        // IsNonZero is asked after the new values have been set, so it judges the vector as
        // edited, not as it was when the dialog opened.
        if (m_northReference && m_vector.IsNonZero()) {
            const double trueBearing = m_northReference->ToTrue(bearing);
            // When the declination gives no usable result the bearing goes in as typed, matching
            // the constructor, which shows it unconverted in that case.
            if (IsSet(trueBearing)) {
                bearing = trueBearing;
            }
        }
        m_vector.SetBearing(bearing * kDegreesPerRadian);
    }
    EndDialog(plat::ui::IDC_OK);
}

// Resets the members of all forms, since those without a field in this layout are not shown. The
// vector keeps its old values until OK, and Cancel afterwards leaves it unchanged.
void CVectorDlg::OnClear()
{
    // −1 leaves both radio buttons unchecked, and OK in that state stores the right side.
    m_side = -1;
    m_bearing = 0.0;
    m_inclination = 0.0;
    m_slopeDistance = 0.0;
    m_horizontal = 0.0;
    m_vertical = 0.0;
    (void)UpdateData(false);
}
