/*
 * Runs the dialog in which the title, scale, corners, intervals and line switches of a plot layout
 * are edited. Values travel from the controls through DoDataExchange into the members, and from
 * there Apply writes them to the layout, which recomputes its extents and so gives new corners and
 * sizes to show. Leaving the scale or a corner field applies at once; OK and Preview apply too,
 * and then have the layout checked before the dialog closes. The grid part is in use only for a
 * projected layout. The printer and font buttons work on their own, outside that exchange.
 */
#include "mapview/ui/PageLayoutDialog.h"

#include "comui/app/Registry.h"
#include "comui/fields/AngleField.h"
#include "comui/fields/DistanceField.h"
#include "core/formats/DisplayFormats.h"
#include "core/formats/PositionEntryPanel.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/ProgramSettings.h"
#include "core/settings/UnitsSettings.h"
#include "core/text/ScaleField.h"
#include "gui/DataExchangeHelpers.h"
#include "gui/PositionEntryControls.h"
#include "mapview/layout/PlotLayout.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/Unset.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Printer.h"
#include "platform/user/MessageBox.h"
#include "resources/ResourceIds.h"

#include <QFont>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include <cmath>
#include <cstring>

namespace {

/// The map is larger than its frame: print it clipped? (Yes, No.)
constexpr int kTextTooLarge = 2912;
/// The scale is no scale.
constexpr int kTextNoScale = 2923;
/// An interval is missing or not above zero.
constexpr int kTextInterval = 2926;
/// The messages of check codes 1 to 4, and of 8 and 9.
constexpr int kTextNoTemplate = 2927;
constexpr int kTextNoMapWindow = 2928;
constexpr int kTextMapWindowX = 2929;
constexpr int kTextMapWindowY = 2930;
constexpr int kTextTooManyLines = 2931;

// The dialog's caption and the texts of its labels and buttons.
constexpr int kTextCaption = 2940;
constexpr int kTextTitle = 2941;
constexpr int kTextScale = 2942;
constexpr int kTextLowerLeft = 2943;
constexpr int kTextUpperRight = 2944;
constexpr int kTextGridTicks = 2945;
constexpr int kTextGridCrosses = 2946;
constexpr int kTextGraticuleCrosses = 2947;
constexpr int kTextGraticuleTicks = 2948;
constexpr int kTextGridInterval = 2949;
constexpr int kTextLatLongInterval = 2950;
constexpr int kTextMapSize = 2951;
constexpr int kTextFrameSize = 2952;
constexpr int kTextPrinter = 2953;
constexpr int kTextPreview = 2954;
constexpr int kTextFont = 2955;
constexpr int kTextCancel = 9415;

/// Length units of the size texts: inches where the locale measures in US
/// units, else millimetres.
constexpr int kUnitInches = 2;
constexpr int kUnitMillimetres = 8;
/// The print font when none was chosen yet.
constexpr int kDefaultFontPoints = 8;
constexpr char kDefaultFontFace[] = "Arial";

using Dlg = CPageLayoutDialog;

// A text id of 0 gives an empty text, as for edits and for labels whose text is set at run time. A
// control id of 0 marks a fixed label that no method here addresses.
plat::ui::DialogControl Cell(int id,
                             plat::ui::ControlKind kind,
                             int textId,
                             int row,
                             int column,
                             int span = 1)
{
    return {id, kind, textId != 0 ? LoadResString(textId) : QString(), row, column, span, false};
}

// Lays the controls out in four columns and twelve rows, numbered from 0. Row 5 holds a third
// value for each corner because the position panels are created with three caption and edit pairs;
// OnInitDialog then hides that row.
plat::ui::DialogTemplate MakeTemplate()
{
    using plat::ui::ControlKind;
    plat::ui::DialogTemplate made{Dlg::kTemplate, LoadResString(kTextCaption), 0, {}};
    made.controls = {
        Cell(0, ControlKind::Label, kTextTitle, 0, 0),
        Cell(Dlg::kTitleEdit, ControlKind::Edit, 0, 0, 1, 3),
        Cell(0, ControlKind::Label, kTextScale, 1, 0),
        Cell(Dlg::kScaleEdit, ControlKind::Edit, 0, 1, 1),
        Cell(0, ControlKind::Label, kTextLowerLeft, 2, 0, 2),
        Cell(0, ControlKind::Label, kTextUpperRight, 2, 2, 2),
        Cell(Dlg::kLowerLeftCaption1, ControlKind::Label, 0, 3, 0),
        Cell(Dlg::kLowerLeftEdit1, ControlKind::Edit, 0, 3, 1),
        Cell(Dlg::kUpperRightCaption1, ControlKind::Label, 0, 3, 2),
        Cell(Dlg::kUpperRightEdit1, ControlKind::Edit, 0, 3, 3),
        Cell(Dlg::kLowerLeftCaption2, ControlKind::Label, 0, 4, 0),
        Cell(Dlg::kLowerLeftEdit2, ControlKind::Edit, 0, 4, 1),
        Cell(Dlg::kUpperRightCaption2, ControlKind::Label, 0, 4, 2),
        Cell(Dlg::kUpperRightEdit2, ControlKind::Edit, 0, 4, 3),
        Cell(Dlg::kLowerLeftCaption3, ControlKind::Label, 0, 5, 0),
        Cell(Dlg::kLowerLeftEdit3, ControlKind::Edit, 0, 5, 1),
        Cell(Dlg::kUpperRightCaption3, ControlKind::Label, 0, 5, 2),
        Cell(Dlg::kUpperRightEdit3, ControlKind::Edit, 0, 5, 3),
        Cell(Dlg::kGridTicksCheck, ControlKind::CheckBox, kTextGridTicks, 6, 0, 2),
        Cell(Dlg::kGraticuleTicksCheck, ControlKind::CheckBox, kTextGraticuleTicks, 6, 2, 2),
        Cell(Dlg::kGridCrossesCheck, ControlKind::CheckBox, kTextGridCrosses, 7, 0, 2),
        Cell(Dlg::kGraticuleCrossesCheck, ControlKind::CheckBox, kTextGraticuleCrosses, 7, 2, 2),
        Cell(Dlg::kGridIntervalCaption, ControlKind::Label, kTextGridInterval, 8, 0),
        Cell(Dlg::kGridIntervalEdit, ControlKind::Edit, 0, 8, 1),
        Cell(0, ControlKind::Label, kTextLatLongInterval, 8, 2),
        Cell(Dlg::kLatLongIntervalEdit, ControlKind::Edit, 0, 8, 3),
        Cell(0, ControlKind::Label, kTextMapSize, 9, 0),
        Cell(Dlg::kMapSizeText, ControlKind::Label, 0, 9, 1),
        Cell(0, ControlKind::Label, kTextFrameSize, 9, 2),
        Cell(Dlg::kFrameSizeText, ControlKind::Label, 0, 9, 3),
        Cell(Dlg::kPrinterButton, ControlKind::Button, kTextPrinter, 10, 0),
        Cell(Dlg::kFontButton, ControlKind::Button, kTextFont, 10, 1),
        Cell(Dlg::kPreviewButton, ControlKind::Button, kTextPreview, 10, 3),
        Cell(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 11, 2),
        Cell(plat::ui::IDC_CANCEL, ControlKind::Button, kTextCancel, 11, 3),
    };
    return made;
}

// One slot for the whole program, empty until a FontChooserScope fills it. While it is empty,
// OnFont shows Qt's own font dialog.
Dlg::tFontChooser& FontChooser()
{
    static Dlg::tFontChooser chooser;
    return chooser;
}

// Infinity and NaN are turned away as well as the unset mark, so the callers can format and
// compare whatever passes.
bool IsUsable(double value)
{
    return std::isfinite(value) && IsSet(value);
}

/// The message of a check code of the layout.
int CheckMessage(int code)
{
    switch (code) {
    case tPlotLayout::kCheckNoTemplate:
        return kTextNoTemplate;
    case tPlotLayout::kCheckNoMapWindow:
        return kTextNoMapWindow;
    case tPlotLayout::kCheckMapWindowX:
        return kTextMapWindowX;
    case tPlotLayout::kCheckMapWindowY:
        return kTextMapWindowY;
    case tPlotLayout::kCheckNoScale:
        return kTextNoScale;
    case tPlotLayout::kCheckNoInterval:
    case tPlotLayout::kCheckIntervalNotPositive:
        return kTextInterval;
    case tPlotLayout::kCheckTooManyGridLines:
    case tPlotLayout::kCheckTooManyMeridians:
        return kTextTooManyLines;
    default:
        // Zero means that the code has no text; CheckBeforeLeaving tests for it before it loads a
        // string.
        return 0;
    }
}

/// A position as display values of the current system (easting and
/// northing, or longitude and latitude).
QPointF ToDisplay(const CtPosition& position)
{
    // An unset position never reaches the conversion and gives the unset mark for both values. The
    // height of a set one is dropped.
    if (!position.IsSet()) {
        return {kUnset, kUnset};
    }
    const tPoint3 shown = GetCommonSettings().GetCoordSysSettings().PositionToDisplay(&position);
    return {shown.x, shown.y};
}

/// The screen's logical pixels per inch in y.
double ScreenDpi()
{
    // The result is above zero in every case, because OnFont divides by it: 96 serves when there
    // is no primary screen or when it reports no usable value.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
    return dpi > 0.0 ? dpi : 96.0;
}

}  // namespace

CPageLayoutDialog::FontChooserScope::FontChooserScope(tFontChooser chooser)
    : HookScope(FontChooser(), std::move(chooser))
{}

// A layout that existed already keeps its scale and intervals, while for a new one RefreshScale
// and RefreshIntervals have them computed. No method here changes the two keep flags afterwards,
// so the choice also holds after a printer setup.
CPageLayoutDialog::CPageLayoutDialog(tPlotLayout& layout, bool layoutExisted, QWidget* parent)
    : CValidatingDialog(MakeTemplate(), parent)
    , m_layout(layout)
    , m_scaleValue(0.0, 1.0)
    , m_keepScale(layoutExisted)
    , m_keepIntervals(layoutExisted)
    , m_scaleFormatter(GetDisplayFormats().CreateScaleField())
    , m_angleFormatter(GetDisplayFormats().CreateAngleField())
{
    if (GetCommonSettings().GetDisplayStyle().GetAngleFormat() == 2) {
        m_angleFormatter->SetDecimals(7);
    }
    OnNotify(kPrinterButton, plat::ui::BN_CLICKED, [this] { OnPrinter(); });
    OnNotify(kPreviewButton, plat::ui::BN_CLICKED, [this] { OnPreview(); });
    OnNotify(kFontButton, plat::ui::BN_CLICKED, [this] { OnFont(); });
    for (const int id : {kGridTicksCheck, kGridCrossesCheck}) {
        OnNotify(id, plat::ui::BN_CLICKED, [this] { EnableIntervals(); });
    }
}

CPageLayoutDialog::~CPageLayoutDialog() = default;

// The grid interval is exchanged, checked and stored only when this is true; for a geographic
// layout the longitude and latitude interval is the one that counts.
bool CPageLayoutDialog::IsProjected() const
{
    return !m_layout.IsGeographic();
}

// The order matters: the panels must exist before they are given positions, and the members must
// have their final values from the two refresh calls before the closing UpdateData writes them
// into the controls.
bool CPageLayoutDialog::OnInitDialog()
{
    (void)CValidatingDialog::OnInitDialog();
    m_lowerLeftPanel =
        CreatePositionEntryPanel(*this, kLowerLeftCaption1, kLowerLeftEdit1, kLowerLeftCaption2,
                                 kLowerLeftEdit2, kLowerLeftCaption3, kLowerLeftEdit3);
    m_upperRightPanel =
        CreatePositionEntryPanel(*this, kUpperRightCaption1, kUpperRightEdit1, kUpperRightCaption2,
                                 kUpperRightEdit2, kUpperRightCaption3, kUpperRightEdit3);
    // A corner is a place on the sheet's plane: no height.
    for (const int id :
         {kLowerLeftCaption3, kLowerLeftEdit3, kUpperRightCaption3, kUpperRightEdit3}) {
        if (QWidget* control = GetDlgItem(id)) {
            control->setVisible(false);
        }
    }
    SetDlgItemText(kTitleEdit, m_layout.GetTitle());
    m_lowerLeftPanel->SetPosition(m_layout.GetLowerLeftPosition());
    m_upperRightPanel->SetPosition(m_layout.GetUpperRightPosition());
    const tPlotLayout::tSwitches& switches = m_layout.GetSwitches();
    CheckDlgButton(kGridTicksCheck, switches.gridTicks);
    CheckDlgButton(kGridCrossesCheck, switches.gridCrosses);
    CheckDlgButton(kGraticuleCrossesCheck, switches.graticuleCrosses);
    CheckDlgButton(kGraticuleTicksCheck, switches.graticuleTicks);
    m_scaleValue = tScaleValue(m_layout.GetScaleRatio(), 1.0);
    m_latLongInterval = m_layout.GetLatLongInterval();
    if (IsProjected()) {
        m_gridInterval = m_layout.GetGridInterval();
    }
    RefreshScale();
    RefreshIntervals();
    EnableIntervals();
    WriteSizeTexts();
    (void)UpdateData(false);
    return true;
}

// The ratio is read back from the layout whether or not it was computed anew. The edit itself is
// not written here, so a caller has to follow with UpdateData(false), as OnInitDialog and
// OnPrinter do.
void CPageLayoutDialog::RefreshScale()
{
    if (!m_keepScale) {
        m_layout.ComputeScale();
    }
    m_scaleValue = tScaleValue(m_layout.GetScaleRatio(), 1.0);
    if (m_scaleFormatter) {
        m_scaleFormatter->SetValue(m_scaleValue);
        (void)ComputeScaleClass(*m_scaleFormatter);
    }
}

void CPageLayoutDialog::RefreshIntervals()
{
    if (!m_keepIntervals) {
        m_layout.ComputeIntervals();
    }
    if (IsProjected()) {
        m_gridInterval = m_layout.GetGridInterval();
    } else {
        EnableDlgItem(kGridIntervalEdit, false);
        // The checks are cleared and not just disabled, because Apply copies their state into the
        // layout's switches without asking whether the layout is projected.
        CheckDlgButton(kGridCrossesCheck, false);
        EnableDlgItem(kGridCrossesCheck, false);
        CheckDlgButton(kGridTicksCheck, false);
        EnableDlgItem(kGridTicksCheck, false);
        EnableDlgItem(kGridIntervalCaption, false);
        EnableDlgItem(kLatLongIntervalEdit, true);
    }
    m_latLongInterval = m_layout.GetLatLongInterval();
}

// The checks themselves are not looked at: an interval can be edited while its lines are switched
// off. For a geographic layout the grid interval stays disabled, as RefreshIntervals left it.
void CPageLayoutDialog::EnableIntervals()
{
    if (IsProjected()) {
        EnableDlgItem(kGridIntervalEdit, true);
    }
    EnableDlgItem(kLatLongIntervalEdit, true);
}

// A size of 0.21 by 0.297 metres is 210 by 297 in millimetres and 8.27 by 11.69 in inches. Only
// Qt's US imperial system gets inches; its UK imperial system falls to millimetres. A value that
// is not usable leaves its side of the "x" empty.
QString CPageLayoutDialog::SizePairText(const QPointF& metres)
{
    CtDistanceField field;
    if (QLocale().measurementSystem() == QLocale::ImperialUSSystem) {
        (void)field.SetUnits(kUnitInches);
        field.SetDecimals(2);
    } else {
        (void)field.SetUnits(kUnitMillimetres);
        field.SetDecimals(0);
    }
    const auto text = [&field](double value) {
        return IsUsable(value) ? field.FormatValue(value) : QString();
    };
    return text(metres.x()) + QStringLiteral(" x ") + text(metres.y());
}

// Both sizes come from the layout and not from the fields, so this has to run after the layout has
// taken a change.
void CPageLayoutDialog::WriteSizeTexts()
{
    SetDlgItemText(kMapSizeText, SizePairText(m_layout.GetMapSizeOnPage()));
    SetDlgItemText(kFrameSizeText, SizePairText(m_layout.GetMapFrameSize()));
}

// The panels' stored positions must follow the layout, since the next saving exchange takes them
// as the state before the edit when it looks for a changed corner.
void CPageLayoutDialog::FillPanels()
{
    m_lowerLeftPanel->SetPosition(m_layout.GetLowerLeftPosition());
    m_lowerLeftPanel->FillEdits();
    m_upperRightPanel->SetPosition(m_layout.GetUpperRightPosition());
    m_upperRightPanel->FillEdits();
}

// Serves both directions. When saving, it keeps the old values, reads the fields into the members
// and, if none failed and applying is due, lets Apply compare the two states. When loading, it
// only fills the controls.
void CPageLayoutDialog::DoDataExchange(plat::ui::DataExchange& dx)
{
    const bool saving = dx.IsSaving();
    bool apply = false;
    if (saving) {
        // Leaving the scale or a corner applies them, as OK and Preview do.
        switch (GetLastKillFocusId()) {
        case kScaleEdit:
        case kLowerLeftEdit1:
        case kLowerLeftEdit2:
        case kUpperRightEdit1:
        case kUpperRightEdit2:
            apply = true;
            break;
        default:
            // Leaving some other control only reads the values into the members; they reach the
            // layout when ApplyFields has raised m_applyOnSave or when the scale or a corner is
            // left.
            apply = m_applyOnSave;
            break;
        }
        // This copy must be made before the exchange calls below overwrite the scale and the
        // panels' positions, or Apply would see no change. The null tests cover an exchange that
        // comes before OnInitDialog has made the panels.
        m_shown = {m_scaleValue,
                   m_lowerLeftPanel ? m_lowerLeftPanel->GetStoredPosition() : CtPosition(),
                   m_upperRightPanel ? m_upperRightPanel->GetStoredPosition() : CtPosition()};
    }
    (void)DDX_ScaleValue(dx, kScaleEdit, m_scaleValue, kTextNoScale, m_scaleFormatter.get());
    if (IsProjected()) {
        (void)DDX_UnitValue(dx, kGridIntervalEdit, m_gridInterval, kTextInterval,
                            GetCommonSettings().GetUnitsSettings().GetCoordinateUnits());
        // Failed is asked first so that an earlier wrong field keeps its own message. Only a
        // missing or non-finite interval is refused here; whether it is above zero is left to the
        // layout's check on leaving.
        if (saving && !dx.Failed() && !IsUsable(m_gridInterval)) {
            dx.Fail(kGridIntervalEdit, LoadResString(kTextInterval));
        }
    }
    (void)DDX_FormattedDouble(dx, kLatLongIntervalEdit, m_latLongInterval, kTextInterval,
                              m_angleFormatter.get());
    if (saving && !dx.Failed() && !IsUsable(m_latLongInterval)) {
        dx.Fail(kLatLongIntervalEdit, LoadResString(kTextInterval));
    }
    (void)DDX_PositionChanged(dx, m_lowerLeftPanel.get());
    (void)DDX_PositionChanged(dx, m_upperRightPanel.get());
    // Waiting until every field has been read means that one wrong field leaves the layout as it
    // was.
    if (saving && apply && !dx.Failed()) {
        Apply(m_shown);
    }
}

// The flag is up for this one exchange only, so everything is applied whichever control was left
// last. A button that is about to close the dialog passes true and skips writing the values back
// into the controls.
bool CPageLayoutDialog::ApplyFields(bool fromButton)
{
    m_applyOnSave = true;
    const bool read = UpdateData(true);
    m_applyOnSave = false;
    if (read && !fromButton) {
        (void)UpdateData(false);
    }
    return read;
}

// The argument holds the state before the exchange, the members the state after it. A changed
// scale goes before changed corners: if both differ, the typed corners are not handed to the
// layout, and FillPanels replaces them with the layout's own.
void CPageLayoutDialog::Apply(const tShown& shown)
{
    const bool scaleChanged = shown.scale.GetPaper() != m_scaleValue.GetPaper()
                              || shown.scale.GetGround() != m_scaleValue.GetGround();
    // Corners are compared exactly, but by their two display values, so a difference in height
    // alone does not count as a move.
    const auto cornerChanged = [](const CtPosition& before, CPositionEntryPanel* panel) {
        const QPointF a = ToDisplay(before);
        const QPointF b = ToDisplay(panel->GetStoredPosition());
        return a.x() != b.x() || a.y() != b.y();
    };
    const bool lowerLeftChanged = cornerChanged(shown.lowerLeft, m_lowerLeftPanel.get());
    const bool upperRightChanged = cornerChanged(shown.upperRight, m_upperRightPanel.get());

    m_layout.SetTitle(GetDlgItemText(kTitleEdit));
    tPlotLayout::tSwitches switches;
    switches.gridTicks = IsDlgButtonChecked(kGridTicksCheck);
    switches.gridCrosses = IsDlgButtonChecked(kGridCrossesCheck);
    switches.graticuleCrosses = IsDlgButtonChecked(kGraticuleCrossesCheck);
    switches.graticuleTicks = IsDlgButtonChecked(kGraticuleTicksCheck);
    m_layout.SetSwitches(switches);
    if (IsProjected()) {
        m_layout.SetGridInterval(m_gridInterval);
    }
    m_layout.SetLatLongInterval(m_latLongInterval);

    // The ratio is paper over ground: 1 over 50000 gives 0.00002. An unset scale or a ground of
    // zero leaves it unset, which avoids the division.
    double ratio = kUnset;
    if (!m_scaleValue.IsUnset() && m_scaleValue.GetGround() != 0.0) {
        ratio = m_scaleValue.GetPaper() / m_scaleValue.GetGround();
    }
    // The new ratio has to be in the layout before the extents are computed below.
    m_layout.SetScaleRatio(ratio);

    if (scaleChanged) {
        m_layout.ComputePlotExtents();
        FillPanels();
    } else if (lowerLeftChanged || upperRightChanged) {
        // Both corners are passed even if only one was edited. The layout may settle on others
        // than those typed, which is why the panels are filled again afterwards.
        m_layout.MoveByCorners(ToDisplay(m_lowerLeftPanel->GetStoredPosition()),
                               ToDisplay(m_upperRightPanel->GetStoredPosition()));
        m_layout.ComputePlotExtents();
        FillPanels();
    }
    WriteSizeTexts();
}

// A button can be triggered from the keyboard while the focus is still in a field, so the focused
// control is recorded as the one left last. Without a focused widget the earlier id stays.
void CPageLayoutDialog::TakeFocusedControl()
{
    if (QWidget* focused = focusWidget()) {
        SetLastKillFocusId(GetDlgCtrlId(focused));
    }
}

// Three gates in a fixed order: the fields are read and applied, the layout is checked, and the
// map is compared with its frame. The layout's check judges what Apply has stored, so it cannot
// come first. False at any gate keeps the dialog open.
bool CPageLayoutDialog::CheckBeforeLeaving()
{
    TakeFocusedControl();
    if (!ApplyFields(true)) {
        return false;
    }
    const int code = m_layout.Check();
    if (code != tPlotLayout::kCheckOk) {
        const int message = CheckMessage(code);
        (void)CMessage::Error(message != 0 ? LoadResString(message) : QString(), this).Show();
        // Too many lines send the user to the interval that produces them. Codes that concern no
        // interval show their message and leave the focus alone.
        if (code == tPlotLayout::kCheckTooManyGridLines) {
            GotoDlgCtrl(kGridIntervalEdit);
        } else if (code == tPlotLayout::kCheckTooManyMeridians) {
            GotoDlgCtrl(kLatLongIntervalEdit);
        } else if (code == tPlotLayout::kCheckNoInterval
                   || code == tPlotLayout::kCheckIntervalNotPositive) {
            // The interval that is wrong keeps the focus.
            const bool grid =
                IsProjected()
                && !(IsUsable(m_layout.GetGridInterval()) && m_layout.GetGridInterval() > 0.0);
            // With a grid interval of 0 the focus goes to the grid field; with 1000 there and 0
            // for longitude and latitude it goes to the other one. If both are wrong, the grid
            // comes first, and a geographic layout always gets the second field.
            GotoDlgCtrl(grid ? kGridIntervalEdit : kLatLongIntervalEdit);
        }
        return false;
    }
    return CheckFit();
}

bool CPageLayoutDialog::CheckFit()
{
    const QPointF map = m_layout.GetMapSizeOnPage();
    const QPointF frame = m_layout.GetMapFrameSize();
    if (!IsUsable(map.x()) || !IsUsable(map.y()) || !IsUsable(frame.x()) || !IsUsable(frame.y())) {
        // Without a size or a map frame nothing would print: say so rather
        // than keep the dialog without a word.
        (void)CMessage::Error(LoadResString(kTextNoTemplate), this).Show();
        return false;
    }
    // One side too long is enough: a map of 0.30 by 0.20 on a frame of 0.28 by 0.25 asks, while
    // equal sizes fit without a question. Any answer but Yes returns to the dialog.
    if (map.x() > frame.x() || map.y() > frame.y()) {
        return CMessage::WarningQuestion(LoadResString(kTextTooLarge), this).Show() == plat::IDYES;
    }
    return true;
}

void CPageLayoutDialog::OnOK()
{
    if (!CheckBeforeLeaving()) {
        return;
    }
    // This is the only way out of the dialog that stores the layout's settings, and it does so
    // only once every check has passed.
    m_layout.StoreSettings();
    EndDialog(plat::ui::IDC_OK);
}

// Passes the same checks as OK, but stores no settings; the result kPreview tells the caller how
// the dialog ended.
void CPageLayoutDialog::OnPreview()
{
    if (!CheckBeforeLeaving()) {
        return;
    }
    EndDialog(kPreview);
}

// After a confirmed setup the layout is loaded again and what depends on it is redone in turn:
// scale, extents, intervals, then the size texts. A setup that returns false changes nothing here.
void CPageLayoutDialog::OnPrinter()
{
    if (!plat::Services::Get<plat::ui::Printer>().RunSetup(this)) {
        return;
    }
    (void)m_layout.Reload();
    RefreshScale();
    m_layout.ComputePlotExtents();
    RefreshIntervals();
    WriteSizeTexts();
    (void)UpdateData(false);
}

// The stored height is in points, while the font is set up in pixels. The default of 8 points at
// 96 dots per inch is 10.67, rounded to 11 pixels; on the way back 11 gives 8.25, which rounds to
// 8 again.
void CPageLayoutDialog::OnFont()
{
    tProgramSettings& settings = GetCommonSettings().GetProgramSettings();
    plat::LogFont chosen = settings.GetPrintFont();
    // A height of 0 marks that no font has been chosen. Copying one character less than the array
    // holds leaves the last element of the fresh structure as the terminator.
    if (chosen.height == 0) {
        chosen = plat::LogFont{};
        chosen.height = kDefaultFontPoints;
        std::strncpy(chosen.faceName.data(), kDefaultFontFace, chosen.faceName.size() - 1);
    }
    const double dpi = ScreenDpi();
    QFont font(QString::fromLatin1(chosen.faceName.data()));
    // Qt accepts only pixel sizes above zero, hence the lower limit of 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(chosen.height * dpi / 72.0))));
    font.setWeight(chosen.weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setItalic(chosen.italic != 0);
    bool confirmed = false;
    // A chooser that has been set answers in place of the dialog, and its return value counts as
    // the confirmation.
    if (FontChooser()) {
        confirmed = FontChooser()(font, this);
    } else {
        bool ok = false;
        const QFont picked =
            QFontDialog::getFont(&ok, font, this, QString(), QFontDialog::ScalableFonts);
        if (ok) {
            font = picked;
        }
        confirmed = ok;
    }
    if (!confirmed) {
        return;
    }
    // A font set by points reports a pixel size of -1, so its points are converted first: 12
    // points at 96 dots per inch are 16 pixels, and the next lines turn them back into 12.
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72.0;
    // Starting from the earlier font keeps the values of fields that are not set below.
    plat::LogFont stored = chosen;
    stored.height = static_cast<std::int32_t>(std::lround(pixels * 72.0 / dpi));
    // Only two weights are stored, so a font that came in at 500 goes back as 400.
    stored.weight = font.bold() ? 700 : 400;
    stored.italic = font.italic() ? 1 : 0;
    // Clearing the whole array removes the rest of a longer old name, and the copy stops one short
    // of the end so that a closing zero remains.
    stored.faceName.fill('\0');
    const QByteArray face = font.family().toLatin1();
    std::memcpy(
        stored.faceName.data(), face.constData(),
        std::min<std::size_t>(static_cast<std::size_t>(face.size()), stored.faceName.size() - 1));
    settings.SetPrintFont(stored);
    (void)settings.SavePrintFont(plat::Services::Get<CtRegistry>());
}
