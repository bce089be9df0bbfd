/*
 * Turns two corner positions, a map scale and dots per inch into an image size by measuring
 * geodetic distances, and keeps the shown size in step with the typing. The handlers set in the
 * constructor lead to UpdateSize, which reads the resolution, calls ComputeSize and stores the
 * size, the estimate and both texts. OnInitDialog has to create the corner panels and clear
 * m_initialising first, since UpdateSize does nothing before that. OnOK reads the fields back,
 * checks them and replaces m_area only when all of them pass. Angles are in radians; x is the
 * longitude or easting, y the latitude or northing.
 */
#include "backgrounds/webmap/ui/ImageAreaDialog.h"

#include "comui/fields/NumberField.h"
#include "core/formats/DisplayFormats.h"
#include "core/formats/PositionEntryPanel.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/text/ScaleField.h"
#include "gui/DataExchangeHelpers.h"
#include "gui/DialogTemplates.h"
#include "gui/PositionEntryControls.h"
#include "platform/kernel/Services.h"
#include "platform/ui/DataExchange.h"
#include "resources/ResourceIds.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr int kCaption = 8212;
constexpr int kScaleLabel = 8213;
constexpr int kResolutionLabel = 8214;
constexpr int kFirstCorner = 8217;
constexpr int kSecondCorner = 8218;
// The first entry is the one selected at the start. ReadResolution parses the text before any "(",
// so each of these resource texts has to begin with a number.
constexpr int kResolutions[] = {8202, 8203, 8204, 8205};
constexpr int kPixelsText = 8208;
constexpr int kBadScale = 2923;
constexpr int kTooSmall = 8209;
constexpr int kBadCorner = 8211;
constexpr int kCancelText = 9415;

// Estimated bytes for one pixel of the saved file: 1000 x 1000 pixels give 120000 bytes, shown as
// "117 KB".
constexpr double kBytesPerPixel = 0.12;
// Has to be larger than kLargestStartEstimate, otherwise the search in OnInitDialog would not take
// its first step.
constexpr double kStartEstimate = 3145728.0;
constexpr double kLargestStartEstimate = 2097152.0;
constexpr double kMegabyte = 1048576.0;
constexpr double kScreenDpi = 72.0;
// A coordinate of this size or more counts as missing; CornerPosition then leaves the position
// without coordinates.
constexpr double kNotSet = 1e308;

plat::ui::DialogTemplate MakeTemplate()
{
    using plat::ui::ControlKind;
    using D = CImageAreaDialog;
    plat::ui::DialogTemplate made{D::kTemplate, LoadResString(kCaption), 0, {}};
    // Lines with id 0 are fixed labels that nothing looks up later. The corner captions and edits
    // need their ids because OnInitDialog hands them to the two position panels.
    made.controls = {
        TemplateLine(0, ControlKind::Label, kScaleLabel, 0, 0),
        TemplateLine(D::kScale, ControlKind::Edit, 0, 0, 1),
        TemplateLine(0, ControlKind::Label, kResolutionLabel, 1, 0),
        TemplateLine(D::kResolution, ControlKind::ComboBox, 0, 1, 1),
        TemplateLine(D::kSizeText, ControlKind::Label, 0, 2, 0),
        TemplateLine(D::kFileSizeText, ControlKind::Label, 0, 2, 1),
        TemplateLine(0, ControlKind::Label, kFirstCorner, 3, 0, 2),
        TemplateLine(D::kCorner1Caption1, ControlKind::Label, 0, 4, 0),
        TemplateLine(D::kCorner1Edit1, ControlKind::Edit, 0, 4, 1),
        TemplateLine(D::kCorner1Caption2, ControlKind::Label, 0, 5, 0),
        TemplateLine(D::kCorner1Edit2, ControlKind::Edit, 0, 5, 1),
        TemplateLine(D::kCorner1Caption3, ControlKind::Label, 0, 6, 0),
        TemplateLine(D::kCorner1Edit3, ControlKind::Edit, 0, 6, 1),
        TemplateLine(0, ControlKind::Label, kSecondCorner, 7, 0, 2),
        TemplateLine(D::kCorner2Caption1, ControlKind::Label, 0, 8, 0),
        TemplateLine(D::kCorner2Edit1, ControlKind::Edit, 0, 8, 1),
        TemplateLine(D::kCorner2Caption2, ControlKind::Label, 0, 9, 0),
        TemplateLine(D::kCorner2Edit2, ControlKind::Edit, 0, 9, 1),
        TemplateLine(D::kCorner2Caption3, ControlKind::Label, 0, 10, 0),
        TemplateLine(D::kCorner2Edit3, ControlKind::Edit, 0, 10, 1),
        TemplateLine(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 11, 0),
        TemplateLine(plat::ui::IDC_CANCEL, ControlKind::Button, kCancelText, 11, 1),
    };
    return made;
}

void ShowPlain(int textId, QObject* owner)
{
    static_cast<void>(CMessage::Error(LoadResString(textId), owner).Show());
}

/// |ceil(value)| as a whole number; false when it does not fit.
bool WholePixels(double value, int& pixels)
{
    // Part of a pixel counts as a whole one, so 283.46 becomes 284; the sign is dropped.
    const double rounded = std::fabs(std::ceil(value));
    // Checked before the cast, because converting a double outside the range of int is undefined.
    // NaN and infinity end here too.
    if (!std::isfinite(rounded) || rounded > std::numeric_limits<int>::max()) {
        return false;
    }
    pixels = static_cast<int>(rounded);
    return true;
}

/// Longitudes come back in (-pi, pi]: a first corner on the antimeridian
/// stands for its west side, so that a whole-world area (-180 to 180
/// degrees) keeps its width and one from 180 degrees west does not run the
/// long way round.
double FirstCornerLongitude(double longitude)
{
    // The small margin also catches a longitude that rounding left just short of pi.
    constexpr double kOnAntimeridian = std::numbers::pi - 1e-12;
    return longitude >= kOnAntimeridian ? -std::numbers::pi : longitude;
}

}  // namespace

CImageAreaDialog::CImageAreaDialog(const tExtents& area,
                                   const CtCoordinateSystem& system,
                                   QWidget* parent)
    : plat::ui::Dialog(MakeTemplate(), parent)
    , m_area(area)
    , m_system(system)
    , m_scaleField(GetDisplayFormats().CreateScaleField())
{
    if (m_scaleField != nullptr) {
        static_cast<void>(ComputeScaleClass(*m_scaleField));
    }
    OnNotify(kResolution, plat::ui::CBN_SELCHANGE, [this] {
        if (auto* combo = GetItem<QComboBox>(kResolution)) {
            // The chosen entry goes into the edit text first, since UpdateSize takes the
            // resolution from the control's text.
            combo->setEditText(combo->currentText());
        }
        UpdateSize();
    });
    OnNotify(kResolution, plat::ui::CBN_EDITCHANGE, [this] { UpdateSize(); });
    OnNotify(kScale, plat::ui::EN_CHANGE, [this] {
        // Typing: the scale follows what parses, silently; OK reports.
        if (m_initialising || m_scaleField == nullptr) {
            return;
        }
        // Text that does not parse leaves m_scale at its last good value, and the size below is
        // worked out with that.
        if (m_scaleField->SetText(GetDlgItemText(kScale))) {
            m_scale = m_scaleField->GetValue();
            static_cast<void>(ComputeScaleClass(*m_scaleField));
        }
        UpdateSize();
    });
    for (int id : {kCorner1Edit1, kCorner1Edit2, kCorner2Edit1, kCorner2Edit2}) {
        OnNotify(id, plat::ui::EN_CHANGE, [this] { UpdateSize(); });
    }
}

CImageAreaDialog::~CImageAreaDialog() = default;

CtPosition CImageAreaDialog::CornerPosition(double x, double y) const
{
    CtPosition position(m_system);
    // An area without usable coordinates gives a position that carries only the coordinate system.
    // ComputeSize refuses a corner that is not valid in its system.
    if (x >= kNotSet || y >= kNotSet || !std::isfinite(x) || !std::isfinite(y)) {
        return position;
    }
    if (m_system.IsGeographic()) {
        // Cuts an area that reaches past the poles or the antimeridian back to the valid range: a
        // y of 1.6 becomes pi/2, about 1.5708.
        const double latitude = std::clamp(y, -std::numbers::pi / 2, std::numbers::pi / 2);
        const double longitude = std::clamp(x, -std::numbers::pi, std::numbers::pi);
        static_cast<void>(position.SetSystemLatLongHeight(latitude, longitude, 0.0));
    } else {
        // The position takes the northing before the easting, so y and x change places here; OnOK
        // swaps them back when it fills m_area.
        static_cast<void>(position.SetGrid(y, x, kUnset, 0.0));
    }
    return position;
}

bool CImageAreaDialog::OnInitDialog()
{
    static_cast<void>(plat::ui::Dialog::OnInitDialog());
    m_corner1 = CreatePositionEntryPanel(*this, kCorner1Caption1, kCorner1Edit1, kCorner1Caption2,
                                         kCorner1Edit2, kCorner1Caption3, kCorner1Edit3);
    m_corner2 = CreatePositionEntryPanel(*this, kCorner2Caption1, kCorner2Edit1, kCorner2Caption2,
                                         kCorner2Edit2, kCorner2Caption3, kCorner2Edit3);
    const int form = static_cast<int>(
        m_system.IsGeographic() ? CtPosition::Form::SystemLatLongHeight : CtPosition::Form::Grid);
    m_corner1->SetPosition(CornerPosition(m_area.x1, m_area.y1));
    m_corner1->SetCoordinateForm(form);
    m_corner2->SetPosition(CornerPosition(m_area.x2, m_area.y2));
    m_corner2->SetCoordinateForm(form);

    if (auto* combo = GetItem<QComboBox>(kResolution)) {
        for (int id : kResolutions) {
            combo->addItem(LoadResString(id));
        }
        combo->setCurrentIndex(0);
    }

    // From here on UpdateSize works; the changes made while the panels were being filled did not
    // start a computation.
    m_initialising = false;
    const bool inchFeet =
        plat::Services::Get<tCommonSettings>().GetDisplayStyle().GetScaleFormat() == 1;
    // The ground length is multiplied by 10 before the first try, so the first scale tested is
    // 1:1000, or 1:1200 (one inch to 100 feet) for scale format 1.
    m_scale.Set(1.0, inchFeet ? 120.0 : 100.0);
    // A first scale whose screen-resolution image stays near 2 MB. Corners
    // whose size cannot be worked out end the search at once.
    m_estimate = kStartEstimate;
    const CtPosition corner1 = m_corner1->GetStoredPosition();
    const CtPosition corner2 = m_corner2->GetStoredPosition();
    // Each step makes both sides ten times shorter and the estimate about a hundred times smaller.
    // An area of 10 by 10 km gives 28347 x 28347 pixels at 1:1000, about 96 million bytes, then
    // 2835 x 2835 at 1:10000, about 964000 bytes, and the search stops there.
    for (int step = 0; step < kMostStartSteps && m_estimate > kLargestStartEstimate; ++step) {
        m_scale.Set(m_scale.GetPaper(), m_scale.GetGround() * 10.0);
        int width = 0;
        int height = 0;
        if (!ComputeSize(m_scale.GetPaper(), m_scale.GetGround(), kInchesPerMetre * kScreenDpi,
                         corner1, corner2, width, height)) {
            break;
        }
        // The cast makes the product a double; 50000 x 50000 pixels would already overflow an int.
        m_estimate = static_cast<double>(width) * height * kBytesPerPixel;
    }
    // The field object and m_scale have to agree before UpdateData writes the scale into the edit
    // control.
    if (m_scaleField != nullptr) {
        m_scaleField->SetValue(m_scale);
        static_cast<void>(ComputeScaleClass(*m_scaleField));
    }
    static_cast<void>(UpdateData(false));
    UpdateSize();
    return true;
}

void CImageAreaDialog::DoDataExchange(plat::ui::DataExchange& dx)
{
    static_cast<void>(DDX_ScaleValue(dx, kScale, m_scale, kBadScale, m_scaleField.get()));
    // The two size texts are output only, so nothing is read back from them when saving.
    if (!dx.IsSaving()) {
        SetDlgItemText(kSizeText, m_sizeText);
        SetDlgItemText(kFileSizeText, m_fileSizeText);
    }
}

bool CImageAreaDialog::ComputeSize(double a,
                                   double b,
                                   double pixelsPerMetre,
                                   const CtPosition& corner1,
                                   const CtPosition& corner2,
                                   int& width,
                                   int& height)
{
    // The ground length b is the divisor in the pixel formula below, so zero is refused here.
    if (!corner1.IsValidInSystem() || !corner2.IsValidInSystem() || b == 0.0) {
        return false;
    }
    double lat1 = 0;
    double lon1 = 0;
    double h1 = 0;
    double lat2 = 0;
    double lon2 = 0;
    double h2 = 0;
    if (!corner1.GetLatLongHeight(lat1, lon1, h1) || !corner2.GetLatLongHeight(lat2, lon2, h2)) {
        return false;
    }
    // Done before the sides of longitude 0 are compared: 180 to 180 degrees becomes -180 to 180
    // and is measured as the full circle, not as zero width.
    lon1 = FirstCornerLongitude(lon1);
    const CtCoordinateSystem& system = corner1.GetCoordinateSystem();
    auto distance = [&system](double latA, double lonA, double latB, double lonB, double& metres) {
        double azimuth1 = 0;
        double azimuth2 = 0;
        if (latA != latB) {
            return system.GeodeticInverse(latA, lonA, latB, lonB, metres, azimuth1, azimuth2);
        }
        // Along a parallel: legs of at most a quarter turn, so that a wide
        // area is not measured over the pole (or between antipodes, where
        // the inverse computation has no single answer).
        const int legs = std::max(
            1, static_cast<int>(std::ceil(std::fabs(lonB - lonA) / (std::numbers::pi / 2))));
        const double step = (lonB - lonA) / legs;
        metres = 0.0;
        for (int leg = 0; leg < legs; ++leg) {
            double part = 0;
            if (!system.GeodeticInverse(latA, lonA + leg * step, latA, lonA + (leg + 1) * step,
                                        part, azimuth1, azimuth2)) {
                return false;
            }
            metres += part;
        }
        return true;
    };
    double eastWest = 0;
    // With corners on both sides of longitude 0 the width is measured along the mean latitude, 45
    // degrees for corners at 50 and 40. Otherwise it is measured along the second corner's
    // latitude.
    if ((lon1 < 0 && lon2 > 0) || (lon1 > 0 && lon2 < 0)) {
        double middle = (lat1 + lat2) / 2;
        // Corners at equal distances north and south of the equator have a mean latitude of 0; the
        // width is then measured 0.0001 radian beside it, roughly 640 m.
        if (middle == 0.0) {
            middle = 0.0001;
        }
        double west = 0;
        double east = 0;
        if (!distance(middle, lon1, middle, 0.0, west)
            || !distance(middle, 0.0, middle, lon2, east)) {
            return false;
        }
        eastWest = west + east;
    } else if (!distance(lat2, lon1, lat2, lon2, eastWest)) {
        return false;
    }
    double northSouth = 0;
    // The height runs along the first corner's meridian. Corners on the same latitude give 0,
    // which OnOK later refuses as too small.
    if (!distance(lat2, lon1, lat1, lon1, northSouth)) {
        return false;
    }
    // pixelsPerMetre already holds the inches per metre.
    int w = 0;
    int h = 0;
    // Metres on the ground times a / b are metres on paper, and times pixelsPerMetre they are
    // pixels. 1000 m at 1:10000 and 72 dots per inch give 283.46, so 284 pixels.
    if (!WholePixels(a * eastWest * pixelsPerMetre / b, w)
        || !WholePixels(a * northSouth * pixelsPerMetre / b, h)) {
        return false;
    }
    // Written only when both sides have worked out, so a failed call leaves the caller's values as
    // they were.
    width = w;
    height = h;
    return true;
}

QString CImageAreaDialog::SizeText(int width, int height)
{
    return QStringLiteral("%1 x %2 %3").arg(width).arg(height).arg(LoadResString(kPixelsText));
}

QString CImageAreaDialog::FileSizeText(double estimate)
{
    // Exactly one megabyte still reads "1024 KB", while 1572864 bytes read "1.50 MB". Kilobytes
    // are cut to whole numbers, so less than 1024 bytes reads "0 KB".
    if (estimate > kMegabyte) {
        return QString::asprintf("%.2f MB", estimate / kMegabyte);
    }
    return QStringLiteral("%1 KB").arg(static_cast<long long>(estimate / 1024.0));
}

bool CImageAreaDialog::ReadResolution(double& dotsPerInch) const
{
    QString text = GetDlgItemText(kResolution);
    // Drops a remark in brackets, so a text such as "300 (fine)" is read as 300.
    const qsizetype bracket = text.indexOf(u'(');
    if (bracket >= 0) {
        text.truncate(bracket);
    }
    CtNumberField field;
    field.SetDecimals(0);
    if (!field.SetText(text.trimmed()) || field.IsUnset()) {
        return false;
    }
    const double value = field.GetValue();
    if (!std::isfinite(value) || value <= 0.0) {
        return false;
    }
    dotsPerInch = value;
    return true;
}

void CImageAreaDialog::UpdateSize()
{
    if (m_initialising || m_corner1 == nullptr || m_corner2 == nullptr) {
        return;
    }
    double resolution = 0;
    // Input that cannot be used, as happens halfway through typing, ends the update quietly; the
    // last size and its texts stay in place.
    if (!ReadResolution(resolution)) {
        return;
    }
    m_resolution = resolution;
    int width = 0;
    int height = 0;
    if (!ComputeSize(m_scale.GetPaper(), m_scale.GetGround(), kInchesPerMetre * m_resolution,
                     m_corner1->GetPosition(), m_corner2->GetPosition(), width, height)) {
        return;
    }
    m_width = width;
    m_height = height;
    m_sizeText = SizeText(width, height);
    m_estimate = std::ceil(static_cast<double>(width) * height * kBytesPerPixel);
    m_fileSizeText = FileSizeText(m_estimate);
    SetDlgItemText(kSizeText, m_sizeText);
    SetDlgItemText(kFileSizeText, m_fileSizeText);
}

void CImageAreaDialog::OnOK()
{
    // Brings the scale from its edit control into m_scale, which the checks and UpdateSize below
    // rely on.
    if (!UpdateData(true)) {
        return;
    }
    if (m_scale.GetGround() == 0.0 || m_scale.GetPaper() == 0.0 || m_scale.IsUnset()) {
        ShowPlain(kBadScale, this);
        return;
    }
    // Refreshes the size with the scale just read, before its sides are checked. If no size was
    // ever worked out, both sides are still 0 and are refused as too small.
    UpdateSize();
    if (m_width < kSmallestSide || m_height < kSmallestSide) {
        ShowPlain(kTooSmall, this);
        return;
    }
    // The edits are read before the stored positions are fetched, because the area is built from
    // those. A panel that refuses its text keeps the dialog open.
    if (!m_corner1->ReadEdits(true) || !m_corner2->ReadEdits(true)) {
        ShowPlain(kBadCorner, this);
        return;
    }
    const CtPosition corner1 = m_corner1->GetStoredPosition();
    const CtPosition corner2 = m_corner2->GetStoredPosition();
    double a1 = 0;
    double b1 = 0;
    double a2 = 0;
    double b2 = 0;
    double h = 0;
    // Read back in the same form in which CornerPosition set them: latitude and longitude for a
    // geographic system, northing and easting for a grid.
    const bool read =
        m_system.IsGeographic()
            ? corner1.GetSystemLatLongHeight(a1, b1, h) && corner2.GetSystemLatLongHeight(a2, b2, h)
            : corner1.GetGrid(a1, b1, h) && corner2.GetGrid(a2, b2, h);
    if (!read) {
        ShowPlain(kBadCorner, this);
        return;
    }
    if (m_system.IsGeographic()) {
        // The same rule as in ComputeSize, so that the area handed back covers the width that was
        // measured. Without it a whole-world area would start and end at pi.
        b1 = FirstCornerLongitude(b1);
    }
    m_area.Set(b1, a1, b2, a2);
    m_area.Normalize(0);
    EndDialog(plat::ui::IDC_OK);
}
