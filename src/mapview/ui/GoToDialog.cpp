/*
 * Asks for a scale, a ground width and a centre and zooms the map view to them. The three values
 * are tied together through m_geometry: when one is edited, the matching Follow method puts it
 * into the geometry and takes the dependent values back from there. DoDataExchange picks that
 * method by the control that last lost the focus, so this id must be right before data is saved.
 * The view is told to zoom only in OnOK, after the checks have passed.
 */
#include "mapview/ui/GoToDialog.h"

#include "comui/fields/DistanceField.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "core/text/ScaleField.h"
#include "core/text/TextHelpers.h"
#include "gui/DataExchangeHelpers.h"
#include "gui/DialogTemplates.h"
#include "gui/PositionEntryControls.h"
#include "mapview/TimeWindowLink.h"
#include "mapview/ui/MapView.h"
#include "platform/ui/DataExchange.h"
#include "resources/ResourceIds.h"

#include <QComboBox>

namespace {

constexpr int kCaptionText = 7000;
constexpr int kScaleLabelText = 7001;
constexpr int kWidthLabelText = 7002;
// Each of these two strings holds a whole list, one entry per line.
constexpr int kScalePresets = 7192;
constexpr int kWidthPresets = 7193;
constexpr int kScaleMessage = 7194;
constexpr int kWidthMessage = 7195;

plat::ui::DialogTemplate MakeTemplate()
{
    using plat::ui::ControlKind;
    plat::ui::DialogTemplate made{
        CGoToDialog::kTemplate, LoadResString(kCaptionText), CGoToDialog::kHelpContext, {}};
    // The captions of the position fields have ids but no text, since their ids go to the panel
    // made in OnInitDialog; the scale and width labels have a text and id 0.
    made.controls = {
        TemplateLine(0, ControlKind::Label, kScaleLabelText, 0, 0),
        TemplateLine(CGoToDialog::kScaleCombo, ControlKind::ComboBox, 0, 0, 1),
        TemplateLine(0, ControlKind::Label, kWidthLabelText, 1, 0),
        TemplateLine(CGoToDialog::kWidthCombo, ControlKind::ComboBox, 0, 1, 1),
        TemplateLine(CGoToDialog::kFirstCaption, ControlKind::Label, 0, 2, 0),
        TemplateLine(CGoToDialog::kFirstEdit, ControlKind::Edit, 0, 2, 1),
        TemplateLine(CGoToDialog::kSecondCaption, ControlKind::Label, 0, 3, 0),
        TemplateLine(CGoToDialog::kSecondEdit, ControlKind::Edit, 0, 3, 1),
        TemplateLine(CGoToDialog::kThirdCaption, ControlKind::Label, 0, 4, 0),
        TemplateLine(CGoToDialog::kThirdEdit, ControlKind::Edit, 0, 4, 1),
        TemplateLine(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 5, 0),
        TemplateLine(plat::ui::IDC_CANCEL, ControlKind::Button, 9415, 5, 1),
    };
    return made;
}

}  // namespace

// Members are initialised in the order of their declaration, so m_geometry must be declared before
// m_scaleValue and m_groundWidth, which read it.
CGoToDialog::CGoToDialog(QWidget* parent, CMapView& view)
    : CValidatingDialog(MakeTemplate(), parent)
    , m_view(view)
    , m_geometry(view.MakeMapWindowGeometry())
    , m_scaleValue(1.0, m_geometry.GetScale())
    , m_groundWidth(m_geometry.GetGroundWidth())
    , m_coordinateOrderSwapped(GetCommonSettings().GetDisplayStyle().IsCoordinateOrderSwapped())
    , m_distanceUnit(GetCommonSettings().GetUnitsSettings().GetDistanceUnits())
    , m_scaleField(GetDisplayFormats().CreateScaleField())
{}

CGoToDialog::~CGoToDialog() = default;

bool CGoToDialog::OnInitDialog()
{
    (void)CValidatingDialog::OnInitDialog();
    if (m_scaleField) {
        m_scaleField->SetValue(m_scaleValue);
        (void)ComputeScaleClass(*m_scaleField);
    }
    m_panel = CreatePositionEntryPanel(*this, kFirstCaption, kFirstEdit, kSecondCaption,
                                       kSecondEdit, kThirdCaption, kThirdEdit);
    const QPointF centre = m_geometry.GetModelRect().Centre();
    const tCoordSysSettings& systems = GetCommonSettings().GetCoordSysSettings();
    // The map centre is a flat point in display coordinates, so the height is given as 0.0;
    // FollowCentre converts the other way.
    m_panel->SetPosition(
        systems.DisplayToPosition(tPoint3{centre.x(), centre.y(), 0.0},
                                  GetCommonSettings().GetUnitsSettings().GetAltitudeReference()));

    if (auto* scales = GetItem<QComboBox>(kScaleCombo)) {
        scales->addItems(LoadResString(kScalePresets).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    }
    if (auto* widths = GetItem<QComboBox>(kWidthCombo)) {
        CtDistanceField prototype;
        (void)prototype.SetUnits(m_distanceUnit);
        // The prototype carries the user's distance unit into the formatting; the scale presets
        // need no unit and are added as they stand.
        const tTokenList list = FormatSignificant(LoadResString(kWidthPresets),
                                                  QStringLiteral("\n"), prototype, 0, 2, true);
        widths->addItems(list.GetTokens());
    }
    (void)UpdateData(false);
    return true;
}

void CGoToDialog::DoDataExchange(plat::ui::DataExchange& dx)
{
    const bool centreChanged = DDX_PositionChanged(dx, m_panel.get());
    const bool widthChanged =
        DDX_UnitValue(dx, kWidthCombo, m_groundWidth, kWidthMessage, m_distanceUnit);
    DDV_UnitValueRange(dx, kWidthCombo, m_groundWidth, kMinimumWidth, kMaximumWidth,
                       m_distanceUnit);
    // Taken before the scale is read, since Failed covers the exchange so far: a bad scale must
    // not stop a good width from being followed.
    const bool widthGood = !dx.Failed();
    (void)DDX_ScaleValue(dx, kScaleCombo, m_scaleValue, kScaleMessage, m_scaleField.get());
    if (!dx.IsSaving()) {
        return;
    }
    // The field the user left decides; the other two follow it.
    switch (GetLastKillFocusId()) {
    case kScaleCombo:
        if (!dx.Failed()) {
            FollowScale();
        }
        break;
    case kWidthCombo:
        if (widthGood && widthChanged) {
            FollowWidth();
        }
        break;
    case kFirstEdit:
    case kSecondEdit:
        if (centreChanged) {
            FollowCentre();
        }
        break;
    default:
        break;
    }
}

void CGoToDialog::FollowScale()
{
    if (m_scaleField) {
        m_scaleField->SetValue(m_scaleValue);
        (void)ComputeScaleClass(*m_scaleField);
    }
    if (m_scaleValue.IsUnset()) {
        return;
    }
    // The ground length for 1 on paper is the denominator: 1:25000 gives 25000. When the geometry
    // refuses it, the width stays as it was.
    if (m_geometry.SetScale(m_scaleValue.ScaledToPaper(1.0).GetGround())) {
        m_groundWidth = m_geometry.GetGroundWidth();
    }
}

void CGoToDialog::FollowWidth()
{
    if (m_geometry.SetGroundWidth(m_groundWidth)) {
        m_scaleValue = tScaleValue(1.0, m_geometry.GetScale());
    }
    // Refreshed even after a refusal, so the field goes back to the scale that still holds.
    if (m_scaleField) {
        m_scaleField->SetValue(m_scaleValue);
        (void)ComputeScaleClass(*m_scaleField);
    }
}

void CGoToDialog::FollowCentre()
{
    // A faulty position, or below one that cannot be converted, leaves geometry, scale and width
    // untouched.
    if (m_panel->GetLastFault() != 0) {
        return;
    }
    const CtPosition position = m_panel->GetStoredPosition();
    const tPoint3 display = GetCommonSettings().GetCoordSysSettings().PositionToDisplay(&position);
    if (!IsSet(display.x) || !IsSet(display.y)) {
        return;
    }
    if (m_geometry.SetCentre(QPointF(display.x, display.y))) {
        // The scale shown stays: in a geographic system the same longitudes
        // cover other ground at another latitude.
        if (!m_scaleValue.IsUnset()) {
            (void)m_geometry.SetScale(m_scaleValue.ScaledToPaper(1.0).GetGround());
        }
        // Both are read back from the geometry, so they agree with it even when the scale was
        // unset or refused.
        m_scaleValue = tScaleValue(1.0, m_geometry.GetScale());
        m_groundWidth = m_geometry.GetGroundWidth();
    }
}

void CGoToDialog::OnOK()
{
    // Enter can confirm without the field losing the focus, so the field being edited is recorded
    // by hand; otherwise DoDataExchange would follow the one left before it. In the width box the
    // focused line edit has id 0, and its parent gives kWidthCombo.
    if (QWidget* focused = focusWidget()) {
        // An editable combo box's line edit belongs to the combo box.
        int id = GetDlgCtrlId(focused);
        if (id == 0 && focused->parentWidget() != nullptr) {
            id = GetDlgCtrlId(focused->parentWidget());
        }
        SetLastKillFocusId(id);
    }
    if (!UpdateData(true)) {
        return;
    }
    const double denominator = m_scaleValue.ScaledToPaper(1.0).GetGround();
    // Reading the box can succeed and still leave no usable denominator, unset or 0; the dialog
    // then stays open.
    if (!IsSet(denominator) || denominator == 0.0 || m_scaleValue.IsUnset()) {
        (void)CMessage::Error(LoadResString(kScaleMessage), this).Show();
        return;
    }
    // True stops the command here, with the dialog still open and the view untouched.
    if (m_panel->Validate(m_coordinateOrderSwapped, true)) {
        return;
    }
    m_view.OnViewChanged();  // Zoom Previous comes back here
    // The time lines keep their window as the step back that goes with it.
    if (auto* timeLines =
            dynamic_cast<tTimeWindowLink*>(GetCommonSettings().GetTimeLineSettings())) {
        timeLines->SavePreviousWindow();
    }
    // Comes after both saves: once the view has moved, they would record the new state instead of
    // the old.
    m_view.ZoomToGeometry(m_geometry);
    EndDialog(plat::ui::IDC_OK);
}
