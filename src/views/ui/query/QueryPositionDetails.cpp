/*
 * Fills the text fields of the position view from two separate sources. ShowCoordinates works from
 * the point m_point, while ShowDetails works from the selected position and passes it on to the
 * helpers for time, membership, precision and quality. Captions and values follow the current
 * settings for coordinate system, coordinate order, altitude reference and confidence interval, so
 * both entry points must run again when these change. Without a selected position, ShowNoPosition
 * resets the fields that the helpers would have written.
 */
#include "core/formats/PrecisionValue.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/TimeManager.h"
#include "core/settings/UnitsSettings.h"
#include "data/features/Feature.h"
#include "data/features/Position.h"
#include "platform/kernel/Unset.h"
#include "views/ui/query/QueryPositionView.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

constexpr int kDeletedText = 5768;
constexpr double kLargestDilution = 1e38;

// Details page.
constexpr int kDate = 29144;
constexpr int kTime = 29145;
constexpr int kMemberCaption = 29126;
constexpr int kMembership = 29146;
constexpr int kAveragingCaption = 29128;
constexpr int kAveraging = 29131;
constexpr int kPrecision = 29147;
constexpr int kStatus = 29149;
constexpr int kSource = 29150;

// Coordinates.
constexpr int kFirstCaption = 29121;
constexpr int kSecondCaption = 29122;
constexpr int kHeightCaption = 29123;
constexpr int kFirstValue = 29141;
constexpr int kSecondValue = 29142;
constexpr int kHeightValue = 29143;

/// The correction status of a status word and its kind (1-3).
QString StatusText(std::int32_t s, std::int32_t k)
{
    // Stays empty for a k other than 1 to 3; withKind then trims off the leading space that
    // remains.
    QString kind;
    if (k == 1) {
        kind = LoadResString(4002);
    } else if (k == 2) {
        kind = LoadResString(4001);
    } else if (k == 3) {
        kind = LoadResString(4009);
    }
    const auto withKind = [&kind](int id) {
        return (kind + QLatin1Char(' ') + LoadResString(id)).trimmed();
    };
    const bool c = (s & 0x20) != 0;
    // The second byte of s, so b & 0x02 is bit 0x0200 of the word. For example, s = 0x0222 gives b
    // = 2 and c true, and the result is text 4033; without 0x20 it is 4036.
    const std::int32_t b = (s >> 8) & 0xFF;
    // The first match wins, so the order of the tests is their priority. With s = 0x0142 both b &
    // 0x01 and s & 0x40 hold, and the earlier test returns 4037, not 4004.
    if ((s & 0x02) != 0) {
        if ((b & 0x02) != 0) {
            return LoadResString(c ? 4033 : 4036);
        }
        if ((b & 0x01) != 0) {
            return LoadResString(c ? 4034 : 4037);
        }
        if ((s & 0x40) != 0) {
            return LoadResString(c ? 4035 : 4004);
        }
        if ((s & 0x80) != 0) {
            return withKind(4005);
        }
        if ((b & 0x08) != 0) {
            return withKind(4007);
        }
        if ((b & 0x80) != 0) {
            return withKind(4008);
        }
        // The fallback when 0x02 stands without a more special bit: s = 0x02 and k = 1 give text
        // 4002, a space and text 4006.
        return withKind(c ? 4003 : 4006);
    }
    if ((s & 0x08) != 0) {
        return LoadResString(4022);
    }
    return withKind(4021);
}

}  // namespace

void CQueryPositionView::ShowCoordinates()
{
    const tCommonSettings& settings = GetCommonSettings();
    const bool geographic = settings.GetCoordSysSettings().IsGeographic();
    const bool swapped = settings.GetDisplayStyle().IsCoordinateOrderSwapped();
    const QString null = settings.GetDisplayStyle().GetNullString();
    // Geographic captions have one fixed order; the swap setting acts on grid coordinates only.
    if (geographic) {
        SetText(kFirstCaption, LoadResString(5292));
        SetText(kSecondCaption, LoadResString(5293));
    } else {
        SetText(kFirstCaption, LoadResString(swapped ? 5295 : 5294));
        SetText(kSecondCaption, LoadResString(swapped ? 5294 : 5295));
    }
    const int reference = settings.GetUnitsSettings().GetAltitudeReference();
    SetText(kHeightCaption, LoadResString(reference != 0 ? 5297 : 5296));
    // ShowPrecision puts its values into 1020 and 1021 by the same condition. Change both
    // together, or the north figure would appear under the east caption.
    const bool northFirst = geographic || swapped;
    SetText(1014, LoadResString(northFirst ? 5295 : 5294));
    SetText(1015, LoadResString(northFirst ? 5294 : 5295));

    QString first = null;
    QString second = null;
    // Starts empty, unlike the two coordinates: an unset point leaves the height blank, while a
    // failed conversion below puts the empty-value text there.
    QString height;
    if (m_point.IsSet()) {
        double a = kUnset;
        double b = kUnset;
        double h = kUnset;
        bool has = false;
        if (geographic) {
            // Both coordinates must be finite, or neither is shown.
            has = m_point.GetSystemLatLongHeight(a, b, h) && std::isfinite(a) && std::isfinite(b);
            if (has) {
                first = m_latitude->FormatValue(a);
                second = m_longitude->FormatValue(b);
            }
        } else {
            // a northing, b easting
            has = m_point.GetGrid(a, b, h) && std::isfinite(a) && std::isfinite(b);
            if (has) {
                const QString easting = m_easting->FormatValue(b);
                const QString northing = m_northing->FormatValue(a);
                first = swapped ? northing : easting;
                second = swapped ? easting : northing;
            }
        }
        if (!has) {
            // With neither an index nor a vertex chosen, the coordinates appear but the height
            // stays blank.
            height = null;
        } else if (m_index >= 0 || m_vertex >= 0) {
            // The height comes from the point by the altitude reference, matching the caption
            // chosen above, and not from h. A non-finite height becomes kUnset before it reaches
            // the formatter.
            const double shown = reference == 0 ? m_point.GetSecondHeight() : m_point.GetHeight();
            height = m_height->FormatValue(std::isfinite(shown) ? shown : kUnset);
        }
    }
    SetText(kFirstValue, first);
    SetText(kSecondValue, second);
    SetText(kHeightValue, height);
}

void CQueryPositionView::ShowDetails()
{
    tPosition* position = SelectedPosition();
    if (position == nullptr) {
        ShowNoPosition();
        return;
    }
    ShowTime(*position);
    ShowMembership(*position);
    SetText(kStatus, StatusText(position->GetFlags(), position->GetSummary().GetMode()));
    ShowPrecision(*position);
    ShowQuality(*position);
    const QString null = GetCommonSettings().GetDisplayStyle().GetNullString();
    // The position's text counts as its source only when it has a source file entry; a negative
    // entry shows the empty-value text.
    SetText(kSource, position->GetSourceFileEntry() >= 0 ? position->GetText() : null);
}

void CQueryPositionView::ShowNoPosition()
{
    SetText(kDate, QString());
    SetText(kTime, QString());
    SetText(kAveragingCaption, LoadResString(4042));
    SetText(kAveraging, QString());
    SetText(kMemberCaption, LoadResString(4011));
    // A point can be set without a position behind it; the text then tells a vertex (4032) from
    // any other point (4020).
    SetText(kMembership, m_point.IsSet() ? LoadResString(m_vertex >= 0 ? 4032 : 4020) : QString());
    // These are the value fields that the other helpers and ShowDetails write. A field added there
    // belongs here too, or it would keep the text of the position shown before.
    for (const int id : {kPrecision, kStatus, kSource, 1020, 1021, 1022, 1023, 1024, 1025, 1031,
                         1032, 1033, 1034, 1035}) {
        SetText(id, QString());
    }
    SetQualityCaptions(false);
}

void CQueryPositionView::ShowTime(const tPosition& position)
{
    // In the program's zone.
    const CtTime& time = position.GetTime();
    if (time.IsSet()) {
        // The offset is added before either part is formatted, so the date moves with the time:
        // 23:30 with an offset of two hours shows 01:30 and the next day's date.
        const CtTime zoned = GetTimeManager().AddZoneOffset(time);
        SetText(kDate, m_date->FormatValue(zoned));
        SetText(kTime, m_time->FormatValue(zoned).trimmed());
    } else {
        SetText(kDate, QString());
        SetText(kTime, QString());
    }
}

void CQueryPositionView::SetQualityCaptions(bool averagedFixes)
{
    // The pairs are spelled out because the text numbers do not run in the order of the controls:
    // 1028 takes 10012 and 1029 takes 10011.
    const std::array<std::pair<int, int>, 4> captions =
        averagedFixes ? std::array<std::pair<int, int>, 4>{{{1027, 10014},
                                                            {1028, 10016},
                                                            {1029, 10015},
                                                            {1030, 10017}}}
                      : std::array<std::pair<int, int>, 4>{
                          {{1027, 10010}, {1028, 10012}, {1029, 10011}, {1030, 10013}}};
    for (const auto& [id, text] : captions) {
        SetText(id, LoadResString(text));
    }
}

void CQueryPositionView::ShowMembership(tPosition& position)
{
    // Null unless the position is an averaged one; the branches below use this to decide which of
    // the two lines carries the text.
    auto* averaged = static_cast<tAveragedPosition*>(position.QueryKind(tAveragedPosition::kKind));
    const std::int32_t count = averaged != nullptr ? averaged->GetAveragedCount() : 0;
    // m_current must be set whenever a position is selected, as it is used here without a test.
    const std::int32_t kind = m_current->GetKind();
    SetText(kAveragingCaption, LoadResString(4042));
    SetText(kMemberCaption, LoadResString(kind == tFeature::kNotInFeature ? 4012 : 4011));
    // Position numbers count from 0 but are shown from 1: number 4 with a next number of 12 fills
    // in 5 and 12.
    const QString numbered =
        LoadResString(4015).arg(position.GetNumber() + 1).arg(m_current->GetNextPositionNumber());
    bool manyFixes = false;
    // Tested before the feature's kind, so a deleted position shows the deleted text whatever it
    // belongs to: on the averaging line if averaged, otherwise on the membership line.
    if (position.IsDeleted()) {
        SetText(kMembership, averaged != nullptr ? QString() : LoadResString(kDeletedText));
        SetText(kAveraging, averaged != nullptr ? LoadResString(kDeletedText) : QString());
    } else if (kind == tFeature::kPoint) {
        tPosition* first = m_current->GetFirstPosition();
        auto* firstAveraged =
            first ? static_cast<tAveragedPosition*>(first->QueryKind(tAveragedPosition::kKind))
                  : nullptr;
        // For a point feature the count comes from its first position, not from the one passed in;
        // it is 0 if that is missing or not averaged. A single fix keeps the plain captions.
        const std::int32_t fixes = firstAveraged ? firstAveraged->GetAveragedCount() : 0;
        manyFixes = fixes > 1;
        SetText(kMembership, LoadResString(4013).arg(fixes));
        SetText(kAveraging, QString());
    } else if (kind == tFeature::kFlagpin) {
        tPosition* first = m_current->GetFirstPosition();
        SetText(kMembership, LoadResString(first != nullptr && first->HasPlace() ? 4010 : 4025));
        SetText(kAveraging, QString());
    } else if (kind == tFeature::kLine || kind == tFeature::kArea) {
        // An averaged position with no fixes leaves the membership blank and shows a count of 0;
        // with 5 fixes, both the position's number and the count appear.
        SetText(kMembership, averaged != nullptr && count == 0 ? QString() : numbered);
        SetText(kAveraging, averaged != nullptr ? LoadResString(4013).arg(count) : QString());
    } else {
        SetText(kMembership, numbered);
        SetText(kAveraging, QString());
    }
    // Runs after every branch, so captions left from a point with many fixes are put back for the
    // next position.
    SetQualityCaptions(manyFixes);
}

void CQueryPositionView::ShowPrecision(const tPosition& position)
{
    const tCommonSettings& settings = GetCommonSettings();
    const tPrecision* quality = position.GetQuality();
    if (quality == nullptr) {
        const QString null = settings.GetDisplayStyle().GetNullString();
        for (const int id : {kPrecision, 1020, 1021, 1022, 1023, 1024, 1025}) {
            SetText(id, null);
        }
        return;
    }
    const tPrecisionValue value(*quality, settings.GetUnitsSettings().GetConfidenceInterval());
    const bool northFirst = settings.GetCoordSysSettings().IsGeographic()
                            || settings.GetDisplayStyle().IsCoordinateOrderSwapped();
    const QString north = m_precision->FormatValue(value.GetNorthPrecision());
    const QString east = m_precision->FormatValue(value.GetEastPrecision());
    SetText(kPrecision, m_precision->FormatValue(value.GetHorizontalPrecision()));
    SetText(1020, northFirst ? north : east);
    SetText(1021, northFirst ? east : north);
    SetText(1022, m_precision->FormatValue(value.GetVerticalPrecision()));
    SetText(1023, m_precision->FormatValue(value.GetSemiMajorAxis()));
    SetText(1024, m_precision->FormatValue(value.GetSemiMinorAxis()));
    // Read straight from the record, not through value. Both a non-finite number and the record's
    // own unset marker become kUnset, the one marker handed to the formatter.
    const double orientation = quality->Get(8);
    SetText(1025, m_bearing->FormatValue(std::isfinite(orientation)
                                                 && orientation != tPrecision::kUnsetValue
                                             ? orientation
                                             : kUnset));
}

void CQueryPositionView::ShowQuality(const tPosition& position)
{
    // The dilutions below 1e38 (NaN is not), else the empty-value text.
    const QString null = GetCommonSettings().GetDisplayStyle().GetNullString();
    const std::array<float, 4>* values = position.GetValues();
    for (int k = 0; k < 4; ++k) {
        QString text = null;
        if (values != nullptr) {
            const float value = (*values)[static_cast<std::size_t>(k)];
            if (value < kLargestDilution) {
                text = QString::number(static_cast<double>(value), 'f', 1);
            }
        }
        // Entry k goes to control 1031 + k, so the four values fill 1031 to 1034 in order.
        SetText(1031 + k, text);
    }
    // The satellites, never more than the list holds.
    QStringList satellites;
    if (const tPositionValueList* list = position.GetValueList()) {
        // A negative count gives no satellites; a count of 14 in a list with room for 12 gives 12.
        const std::int32_t shown = std::clamp<std::int32_t>(
            list->count, 0, static_cast<std::int32_t>(list->values.size()));
        for (std::int32_t k = 0; k < shown; ++k) {
            satellites << QString::number(list->values[static_cast<std::size_t>(k)]);
        }
    }
    // Without a list or with none counted, the field becomes empty rather than showing the
    // empty-value text.
    SetText(1035, satellites.join(QStringLiteral(", ")));
}
