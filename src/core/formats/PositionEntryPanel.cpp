/*
 * Carries one position back and forth between three edit texts and a stored value, and checks what
 * was typed. Reading parses all the texts before anything is stored, then converts the values
 * according to the current form; writing fetches the values for that form and lets the fields
 * format them. The fields are shared working tools, so their values last only until the next
 * parse, while the stored position is the lasting state. A form change therefore has to read under
 * the old form, rearrange, and then refill the edits. Validation builds on the same reading path
 * and turns its outcome into a fault code, a message and a focus.
 */
#include "core/formats/PositionEntryPanel.h"

#include "comui/fields/DistanceField.h"
#include "comui/fields/LatitudeField.h"
#include "comui/fields/LongitudeField.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"

#include <numbers>
#include <utility>

namespace {

// The two insert texts are not messages themselves: 6813 goes into the latitude, longitude and
// height messages, 6814 into those for the first and second value.
constexpr int kFaultMessageLatitude = 6811;
constexpr int kFaultMessageLongitude = 6812;
constexpr int kRangeInsert = 6813;
constexpr int kSystemInsert = 6814;
constexpr int kFaultMessageFirst = 6815;
constexpr int kFaultMessageSecond = 6816;
constexpr int kFaultMessageHeight = 6817;

// Angles are held in radians here, so this is the latitude bound of 90 degrees.
constexpr double kHalfPi = std::numbers::pi / 2;

/// The edit index of a row, as the control index.
constexpr CPositionEntryPanel::tControlIndex kEdits[3] = {
    CPositionEntryPanel::kEdit1,
    CPositionEntryPanel::kEdit2,
    CPositionEntryPanel::kEdit3,
};
// Captions and edits alternate in the control index, so a row needs a lookup: row 1 has its
// caption at index 2 and its edit at index 3.
constexpr CPositionEntryPanel::tControlIndex kCaptions[3] = {
    CPositionEntryPanel::kCaption1,
    CPositionEntryPanel::kCaption2,
    CPositionEntryPanel::kCaption3,
};

/// The text a field writes for a value; the field's own value stays.
template <class Field>
QString FormatWith(Field& field, double value)
{
    // The field is borrowed for formatting, so its value is put back afterwards; this lets const
    // methods use it without a lasting change to the field's value.
    const double kept = field.GetValue();
    field.SetValue(value);
    QString text = field.GetText();
    field.SetValue(kept);
    return text;
}

// Guards the code whose default branch stands for form 6. A new form has to be added here and in
// each switch on the form, or it would be handled as a grid.
[[nodiscard]] bool IsKnownForm(int form)
{
    return form == 0 || form == 1 || form == 2 || form == 6;
}

/// The first caption text of a form's set; -1 for a form without one.
[[nodiscard]] int CaptionSetOf(int form)
{
    switch (form) {
    case 0:
    case 2:
        return 0;
    case 1:
        return 3;
    case 6:
        return 6;
    default:
        return -1;
    }
}

}  // namespace

// The edits stay untouched here; only the captions are written, so the owner fills the edits with
// a later call.
CPositionEntryPanel::CPositionEntryPanel(tControls controls)
    : m_controls(std::move(controls))
    , m_latitudeField(std::make_unique<CtLatitudeField>(0.0))
    , m_longitudeField(std::make_unique<CtLongitudeField>(0.0))
    , m_gridField(std::make_unique<CtDistanceField>(kUnset))
    , m_heightField(std::make_unique<CtDistanceField>(kUnset))
{
    m_gridField->SetUnitText(QString());
    m_heightField->SetUnitText(QString());
    for (int i = 0; i < 9; ++i) {
        m_captionTexts.at(i) = LoadResString(kDefaultCaptions + i);
    }
    ArrangeAndLabel();
}

CPositionEntryPanel::~CPositionEntryPanel() = default;

// Replaces and destroys the old field, so references from GetLatitudeField end here. The edits
// keep their texts, and the next read parses them with the new field; FillEdits brings them into
// its format. The field must not be null, since the getter and Report dereference it. The other
// three setters follow the same rules.
void CPositionEntryPanel::SetLatitudeField(std::unique_ptr<CtAngleField> field)
{
    m_latitudeField = std::move(field);
}

void CPositionEntryPanel::SetLongitudeField(std::unique_ptr<CtAngleField> field)
{
    m_longitudeField = std::move(field);
}

void CPositionEntryPanel::SetGridField(std::unique_ptr<CtDistanceField> field)
{
    m_gridField = std::move(field);
}

void CPositionEntryPanel::SetHeightField(std::unique_ptr<CtDistanceField> field)
{
    m_heightField = std::move(field);
}

void CPositionEntryPanel::SetCoordinateForm(int form)
{
    if (form == m_form) {
        return;
    }
    // Has to come before the form changes, because the form decides which field parses each edit.
    // If a text does not parse, the stored position stays and the refill below replaces that text
    // when the new form is a known one.
    ReadEdits(true);
    m_form = form;
    ArrangeAndLabel();
    FillEdits();
}

CtPosition CPositionEntryPanel::GetPosition()
{
    // The answer of the read is dropped, so a caller cannot tell from the result whether the texts
    // were accepted; Validate can.
    ReadEdits(true);
    return m_position;
}

void CPositionEntryPanel::SetPosition(const CtPosition& position)
{
    m_position = position;
    FillEdits();
}

void CPositionEntryPanel::SetLatLongHeightPoint(double latitude, double longitude, double height)
{
    (void)m_position.SetLatLongHeight(latitude, longitude, height, kUnset);
    FillEdits();
}

// Chooses the field by role, not by window, so an exchanged order needs no special case. Form 1
// uses one field for three edits and form 6 uses it for two, so a parse overwrites the value of
// the edit before.
CtValueField* CPositionEntryPanel::FieldOf(int edit) const
{
    switch (m_form) {
    case 0:
    case 2:
        return edit == 0   ? static_cast<CtValueField*>(m_latitudeField.get())
               : edit == 1 ? static_cast<CtValueField*>(m_longitudeField.get())
                           : static_cast<CtValueField*>(m_heightField.get());
    case 1:
        return m_gridField.get();
    case 6:
        return edit < 2 ? m_gridField.get() : m_heightField.get();
    default:
        return nullptr;
    }
}

bool CPositionEntryPanel::Parse(int edit)
{
    CtValueField* field = FieldOf(edit);
    return field != nullptr && field->SetText(m_controls.at(kEdits[edit])->GetText());
}

// Has to pick the same field as FieldOf, and is valid only right after Parse of the same edit. The
// default branch means form 6, as ReadEdits turns unknown forms away first.
double CPositionEntryPanel::ValueOf(int edit) const
{
    switch (m_form) {
    case 0:
    case 2:
        return edit == 0   ? m_latitudeField->GetValue()
               : edit == 1 ? m_longitudeField->GetValue()
                           : m_heightField->GetValue();
    case 1:
        return m_gridField->GetValue();
    default:
        return edit < 2 ? m_gridField->GetValue() : m_heightField->GetValue();
    }
}

bool CPositionEntryPanel::ReadEdits(bool store)
{
    if (!IsKnownForm(m_form)) {
        return true;  // a form without fields reads nothing
    }
    // A first pass over all three edits makes storing all or nothing: a bad third text is found
    // before the first two values are used.
    for (int edit = 0; edit < 3; ++edit) {
        if (!Parse(edit)) {
            m_faultyEdit = edit;
            return false;
        }
    }
    if (!store) {
        return true;
    }
    // Texts as they were filled would read back rounded to the digits shown:
    // the position they came from stays.
    m_storeFailed = false;
    // With a stored latitude of 12.345678 shown as 12.34568, reading the text back would lose the
    // last digit, so an untouched entry is left alone.
    if (EditsShowStoredPosition()) {
        return true;
    }
    // The grid field serves up to three edits: each value is taken right
    // after its own text is parsed again.
    double values[3] = {};
    for (int edit = 0; edit < 3; ++edit) {
        (void)Parse(edit);
        values[edit] = ValueOf(edit);
    }
    // A place that does not convert (a grid outside the projection) keeps
    // the stored position; Validate reports it.
    CtPosition position = m_position;
    // The typed height goes into just one of two slots, and the other is passed as unset. Typing
    // 120 with height kind 1 gives h1 = 120 and h2 unset; with another kind it is the reverse.
    // Form 1 ignores both and takes the third value as a distance.
    const bool triple = m_heightKind == 1;
    const double h1 = triple ? values[2] : kUnset;
    const double h2 = triple ? kUnset : values[2];
    bool stored = false;
    switch (m_form) {
    case 0:
        stored = position.SetLatLongHeight(values[0], values[1], h1, h2);
        break;
    case 1:
        stored = position.SetCartesian(values[0], values[1], values[2]);
        break;
    case 2:
        stored = position.SetSystemLatLongHeight(values[0], values[1], h1, h2);
        break;
    default:
        // The grid call takes the two heights in the opposite order from the latitude and
        // longitude calls.
        stored = position.SetGrid(values[0], values[1], h2, h1);
        break;
    }
    m_storeFailed = !stored;
    if (stored) {
        m_position = std::move(position);
    }
    // True means that the texts parsed, not that the position was stored; a failed conversion
    // shows only in m_storeFailed.
    return true;
}

std::array<QString, 3> CPositionEntryPanel::FormatStoredPosition() const
{
    double a = kUnset;
    double b = kUnset;
    double c = kUnset;
    double height = kUnset;
    switch (m_form) {
    case 0:
        (void)m_position.GetLatLongHeight(a, b, c);
        height = m_heightKind == 1 ? c : m_position.GetSecondHeight();
        break;
    case 1:
        (void)m_position.GetCartesian(a, b, c);
        height = c;
        break;
    case 2:
        (void)m_position.GetSystemLatLongHeight(a, b, c);
        height = m_heightKind == 1 ? c : m_position.GetSecondHeight();
        break;
    default: {
        (void)m_position.GetGrid(a, b, c);
        double latitude = kUnset;
        double longitude = kUnset;
        double systemHeight = kUnset;
        (void)m_position.GetSystemLatLongHeight(latitude, longitude, systemHeight);
        // The third grid value is not used: with height kind 1 the height comes from the system's
        // latitude and longitude triple, matching where ReadEdits stores it.
        height = m_heightKind == 1 ? systemHeight : m_position.GetSecondHeight();
        break;
    }
    }
    const double values[3] = {a, b, height};
    std::array<QString, 3> texts;
    for (int edit = 0; edit < 3; ++edit) {
        CtValueField* field = FieldOf(edit);
        // The common base pointer is narrowed to a type whose numeric value can be set. A field of
        // neither kind leaves its text empty.
        if (auto* angle = dynamic_cast<CtAngleField*>(field)) {
            texts.at(edit) = FormatWith(*angle, values[edit]);
        } else if (auto* number = dynamic_cast<CtNumberField*>(field)) {
            texts.at(edit) = FormatWith(*number, values[edit]);
        }
    }
    return texts;
}

void CPositionEntryPanel::FillEdits()
{
    if (!IsKnownForm(m_form)) {
        return;
    }
    const std::array<QString, 3> texts = FormatStoredPosition();
    for (int edit = 0; edit < 3; ++edit) {
        m_controls.at(kEdits[edit])->SetText(texts.at(edit));
    }
}

bool CPositionEntryPanel::EditsShowStoredPosition() const
{
    if (!IsKnownForm(m_form)) {
        return true;
    }
    const std::array<QString, 3> texts = FormatStoredPosition();
    for (int edit = 0; edit < 3; ++edit) {
        // Compares texts rather than numbers, since different values can show the same digits.
        // Blanks at the ends do not count as typing.
        if (m_controls.at(kEdits[edit])->GetText().trimmed() != texts.at(edit).trimmed()) {
            return false;
        }
    }
    return true;
}

void CPositionEntryPanel::Clear()
{
    for (const tControlIndex edit : kEdits) {
        m_controls.at(edit)->SetText(QString());
    }
    // Without this the old place would still be the stored position behind empty edits.
    m_position = CtPosition(m_position.GetCoordinateSystem());
}

void CPositionEntryPanel::UpdateCaptions()
{
    const int first = CaptionSetOf(m_form);
    // Row 1 in form 6 takes caption text 6 + 1 = 7; a form without a set gets empty captions.
    for (int row = 0; row < 3; ++row) {
        m_controls.at(kCaptions[row])
            ->SetText(first < 0 ? QString() : m_captionTexts.at(first + row));
    }
}

// Only the binding of roles to windows changes; each window keeps the text it shows. The edits
// therefore have to be read before and filled after, as SetCoordinateForm does.
void CPositionEntryPanel::Exchange()
{
    std::swap(m_controls.at(kCaption1), m_controls.at(kCaption2));
    std::swap(m_controls.at(kEdit1), m_controls.at(kEdit2));
}

// Compares the wanted order with the one in force, so repeated calls do not exchange twice.
// Leaving form 6 restores the dialog's order but keeps the request: with a swap requested, going
// from 6 to 0 exchanges back, and returning to 6 exchanges again.
void CPositionEntryPanel::ArrangeAndLabel()
{
    if (m_form != 6) {
        if (m_orderSwapped) {
            Exchange();
            m_orderSwapped = false;
        }
    } else if (m_swapRequested != m_orderSwapped) {
        Exchange();
        m_orderSwapped = !m_orderSwapped;
    }
    UpdateCaptions();
}

void CPositionEntryPanel::ToggleOrderSwap()
{
    // Outside form 6 this only records the wish, which takes effect when form 6 is next arranged.
    m_swapRequested = !m_swapRequested;
    ArrangeAndLabel();
}

bool CPositionEntryPanel::Validate(bool swapped, bool report)
{
    int code = 0;
    // Reads without storing first, because only this answer tells a parse failure apart and names
    // the faulty edit.
    if (!ReadEdits(false)) {
        switch (m_faultyEdit) {
        case 0:
            // In form 6 the code follows the order on screen. With `swapped`, faulty edit 0 gives
            // code 4, and Report turns code 4 with `swapped` back into focus index 0.
            code = m_form == 6 ? (swapped ? 4 : 3) : 1;
            break;
        case 1:
            code = m_form == 6 ? (swapped ? 3 : 4) : 2;
            break;
        default:
            code = 5;
            break;
        }
    } else {
        const CtPosition position = GetPosition();
        const bool system = m_form == 2;
        // The failed store is tested before the bounds, since the position still holds the earlier
        // place, which could pass the check.
        code = m_storeFailed ? (system ? 1 : 3) : CheckBounds(position, system);
    }
    m_lastFault = code;
    if (code != 0 && report) {
        Report(code, swapped);
    }
    return code != 0;
}

int CPositionEntryPanel::CheckBounds(const CtPosition& position, bool system)
{
    double latitude = kUnset;
    double longitude = kUnset;
    double height = kUnset;
    if (system) {
        (void)position.GetSystemLatLongHeight(latitude, longitude, height);
    } else {
        (void)position.GetLatLongHeight(latitude, longitude, height);
    }
    // Written as a negated range so that a NaN, which fails every comparison, counts as a fault.
    // The bounds themselves pass; a latitude of 1.6 exceeds about 1.5708 and is refused.
    if (!(latitude >= -kHalfPi && latitude <= kHalfPi)) {
        return system ? 1 : 3;
    }
    if (!(longitude >= -std::numbers::pi && longitude <= std::numbers::pi)) {
        return system ? 2 : 4;
    }
    // An unset height (none typed, no geoid to work it out) is no fault.
    if (IsSet(height) && !(height >= kLowestHeight && height <= kHighestHeight)) {
        return 5;
    }
    return 0;
}

void CPositionEntryPanel::Report(int code, bool swapped)
{
    QString text;
    int focus = 0;
    switch (code) {
    case 1:
        // The inner call puts in the range text, and its result is the template that the outer
        // call fills with the lower and upper bound, written by the latitude field in the user's
        // angle format.
        text = FormatMessage(
            FormatMessage(LoadResString(kFaultMessageLatitude), {LoadResString(kRangeInsert)}),
            {FormatWith(*m_latitudeField, -kHalfPi), FormatWith(*m_latitudeField, kHalfPi)});
        focus = 0;
        break;
    case 2:
        text = FormatMessage(
            FormatMessage(LoadResString(kFaultMessageLongitude), {LoadResString(kRangeInsert)}),
            {FormatWith(*m_longitudeField, -std::numbers::pi),
             FormatWith(*m_longitudeField, std::numbers::pi)});
        focus = 1;
        break;
    case 3:
        text = FormatMessage(LoadResString(kFaultMessageFirst), {LoadResString(kSystemInsert)});
        focus = swapped ? 1 : 0;
        break;
    case 4:
        text = FormatMessage(LoadResString(kFaultMessageSecond), {LoadResString(kSystemInsert)});
        focus = swapped ? 0 : 1;
        break;
    default: {
        // The height's own field writes the bounds, in the units the user
        // typed in.
        text = FormatMessage(
            FormatMessage(LoadResString(kFaultMessageHeight), {LoadResString(kRangeInsert)}),
            {FormatWith(*m_heightField, kLowestHeight),
             FormatWith(*m_heightField, kHighestHeight)});
        focus = 2;
        break;
    }
    }
    // Calling an empty std::function would throw, so without a reporter only the focus moves.
    if (m_reporter) {
        m_reporter(text);
    }
    FocusEdit(focus);
}

void CPositionEntryPanel::FocusFaultyEdit()
{
    // The index is that of the last failed parse; a later good read does not reset it.
    FocusEdit(m_faultyEdit);
}

void CPositionEntryPanel::FocusEdit(int index)
{
    if (index >= 0 && index < 3) {
        m_controls.at(kEdits[index])->SetFocus();
    }
}
