/*
 * Fills the texts of the details and precision pages and the title for the object the view holds
 * in m_current. ShowDetails is the entry: it writes the offset and status lines, then chooses by
 * kind which figures method runs, and that method hands six texts to SetFigures and four captions
 * and values to SetPrecisions. The values are formatted by the view's field objects, so those must
 * exist before ShowDetails runs. The methods write texts and never change the feature's stored
 * values. GetItemText reads the page texts back.
 */
#include "comui/fields/AreaField.h"
#include "comui/fields/DistanceField.h"
#include "comui/fields/TimeSpanField.h"
#include "core/formats/BearingField.h"
#include "core/formats/PrecisionValue.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ConfidenceFactors.h"
#include "core/settings/UnitsSettings.h"
#include "data/features/AreaFeature.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/FlagpinFeature.h"
#include "data/features/LineFeature.h"
#include "data/features/PointFeature.h"
#include "data/features/TypedFeature.h"
#include "gui/FeatureDetailsPage.h"
#include "platform/kernel/Unset.h"
#include "views/attributes/Latin1Text.h"
#include "views/ui/query/FeatureViewParts.h"
#include "views/ui/query/PrecisionPage.h"
#include "views/ui/query/QueryFeatureView.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include <array>
#include <cmath>
#include <numbers>

namespace {

using feature_view::IsPositional;
using feature_view::StatusFlags;

// Added in brackets after the title of a deleted object.
constexpr int kDeletedText = 5768;

// Details page statics.
constexpr int kOffsetLine = 506;
// The line that tells the state of the two status bits tested in ShowDetails.
constexpr int kFlagsLine = 1051;
constexpr int kDescription = 1041;
// Three pairs of caption and value, filled by SetFigures in the order A, B, C. What a pair means
// depends on the kind of object shown, so a figures method has to set all three.
constexpr int kCaptionA = 504;
constexpr int kValueA = 507;
constexpr int kCaptionB = 505;
constexpr int kValueB = 508;
constexpr int kCaptionC = 1055;
constexpr int kValueC = 1056;

// In radians, about 0.06 of a degree. A line's bearing has to be this near to a right angle before
// the offset line names a side.
constexpr double kSideTolerance = 0.001;

}  // namespace

// Picks a format string by the kind of object, puts the feature type's name into it where the
// object is positional, and adds the deleted mark last. Without an object, or for a kind not
// listed, the title is empty. A note gets its string unchanged, because it has no dictionary type
// to name.
QString CQueryFeatureView::GetTitleText() const
{
    const tFeature* feature = m_current;
    if (feature == nullptr) {
        return {};
    }
    int format = 0;
    switch (feature->GetKind()) {
    case tFeature::kNote:
        format = 5769;
        break;
    case tFeature::kPoint:
        format = 5763;
        break;
    case tFeature::kFlagpin: {
        // The cast is there because GetFirstPosition is not const; the feature is only read here.
        // A Flagpin without a position, or with one that has no place, gets string 5773 in place
        // of 5767.
        tPosition* first = const_cast<tFeature*>(feature)->GetFirstPosition();
        format = first == nullptr || !first->HasPlace() ? 5773 : 5767;
        break;
    }
    case tFeature::kLine:
        format = 5764;
        break;
    case tFeature::kArea:
        format = 5765;
        break;
    default:
        return {};
    }
    QString text = LoadResString(format);
    if (IsPositional(feature)) {
        const auto* typed = dynamic_cast<const tTypedFeature*>(feature);
        // A positional object may still lack a dictionary type. The name is then empty and the
        // rest of the title stands.
        const tDictionaryFeatureType* type = typed ? typed->GetDictionaryFeature() : nullptr;
        // The type's name is shown as it is, "%" and "&" included.
        const QString name = type != nullptr ? FromLatin1Bytes(type->GetName()) : QString();
        // The name goes in as the argument, not as part of the format, so a name such as "50%1" is
        // not expanded again.
        text = text.arg(name);
    }
    if (feature->IsDeleted()) {
        text += QStringLiteral(" (") + LoadResString(kDeletedText) + QStringLiteral(")");
    }
    return text;
}

// Reads a text back from the page the control lies on. The same ids occur on both pages, 506 for
// one, so the id alone would not tell which control is meant; every other page number reads from
// the form itself.
QString CQueryFeatureView::GetItemText(int page, int id) const
{
    switch (page) {
    case kDetailsPage:
        return m_attributes->GetDetailsPage()->GetDlgItemText(id);
    case kPrecisionPage:
        return m_attributes->GetPrecisionPage()->GetDlgItemText(id);
    default:
        return m_form->GetDlgItemText(id);
    }
}

// ShowObject calls this for a newly shown object, and OnUnitsChanged and RefreshAll call it again
// when the formats change. An object that is not a tTypedFeature leaves both pages as they are.
void CQueryFeatureView::ShowDetails()
{
    auto* typed = dynamic_cast<tTypedFeature*>(m_current);
    if (typed == nullptr) {
        return;
    }
    CFeatureDetailsPage& d = *m_attributes->GetDetailsPage();
    ShowOffsetLine(*typed);
    const std::uint8_t flags = StatusFlags(*typed);
    // Bit 0x02 decides first and bit 0x04 counts only when it is set: flags 0 and 4 both give
    // string 4038, 2 gives 4039 and 6 gives 4040. A feature without a start record reads as 0 and
    // so gets 4038.
    d.SetDlgItemText(kFlagsLine, LoadResString((flags & 0x02U) == 0   ? 4038
                                               : (flags & 0x04U) != 0 ? 4040
                                                                      : 4039));
    d.SetDlgItemText(kDescription, typed->GetFeatureText());
    switch (typed->GetKind()) {
    case tFeature::kPoint:
        ShowPointFigures(*typed);
        break;
    case tFeature::kLine:
    case tFeature::kArea:
        // Areas take the same path as lines, and ShowLineFigures tells the two apart by kind.
        if (auto* line = dynamic_cast<tLineFeature*>(typed)) {
            ShowLineFigures(*line);
        }
        break;
    case tFeature::kFlagpin:
        if (auto* flagpin = dynamic_cast<tFlagpinFeature*>(typed)) {
            ShowFlagpinFigures(*flagpin);
        }
        break;
    default:
        break;
    }
}

// Writes the offset as one line of text. A point shows a distance and a bearing, a line or an area
// a distance and a side. HasOffset is asked first, and the start record is read without a null
// test after it.
void CQueryFeatureView::ShowOffsetLine(tTypedFeature& typed)
{
    CFeatureDetailsPage& d = *m_attributes->GetDetailsPage();
    if (!typed.HasOffset()) {
        d.SetDlgItemText(kOffsetLine, LoadResString(6490));
    } else {
        const tRVXOffsetRecord& offset = typed.GetStartRecord()->GetOffsetRecord();
        const double distanceValue = offset.GetHorizontalDistance();
        // A distance that is not finite is turned into kUnset, the value the formatter is given
        // throughout this view for a missing number.
        const QString distance =
            m_distance->FormatValue(std::isfinite(distanceValue) ? distanceValue : kUnset);
        const double bearing = offset.GetBearing();
        if (typed.GetKind() == tFeature::kPoint) {
            // A magnetic north worked out where the point stands.
            if (m_bearing->GetNorthMode() == 1) {
                // The bearing field needs a place for this north mode. The first position serves
                // when there is one; a point without any falls back on its averaged position. If
                // neither exists, the field keeps the position it had before.
                auto* point = dynamic_cast<tPointFeature*>(&typed);
                // Owns the averaged position for as long as the plain pointer below may refer to
                // it.
                std::unique_ptr<tAveragedPosition> averaged;
                const tPosition* reference = typed.GetFirstPosition();
                if (reference == nullptr && point != nullptr) {
                    averaged = point->GetAveragedPosition();
                    reference = averaged.get();
                }
                if (reference != nullptr) {
                    m_bearing->SetPosition(reference->GetPoint());
                }
            }
            d.SetDlgItemText(kOffsetLine,
                             LoadResString(4028).arg(distance, m_bearing->FormatValue(bearing)));
        } else {
            // The side of the direction of travel, when the bearing says one.
            const double right = std::numbers::pi / 2;
            // Bearings are in radians. With the tolerance of 0.001, a bearing of 1.5712 is 0.0004
            // from pi/2 (1.5708) and counts as right, while 1.6 is 0.0292 away and counts as
            // neither side.
            const double left = 3 * std::numbers::pi / 2;
            // Stands when the bearing is not finite or is near neither right angle; the distance
            // is still shown.
            QString format = QStringLiteral(" ??? %1");
            if (std::isfinite(bearing) && std::abs(bearing - right) <= kSideTolerance) {
                format = LoadResString(4023);
            } else if (std::isfinite(bearing) && std::abs(bearing - left) <= kSideTolerance) {
                format = LoadResString(4024);
            }
            d.SetDlgItemText(kOffsetLine, format.arg(distance));
        }
    }
    // Repeated here because a change of units calls ShowDetails without SetDeletedState, and the
    // line of a deleted object must stay disabled.
    d.EnableDlgItem(kOffsetLine, !typed.IsDeleted());
}

// Takes the texts in the order caption A, value A, caption B, value B, caption C, value C. All six
// controls are written on each call, so an empty string is what clears a pair left by the object
// shown before.
void CQueryFeatureView::SetFigures(const std::array<QString, 6>& figures)
{
    CFeatureDetailsPage& d = *m_attributes->GetDetailsPage();
    // The order must match that of the array passed in, as the two are paired by index.
    const std::array<int, 6> ids = {kCaptionA, kValueA, kCaptionB, kValueB, kCaptionC, kValueC};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        d.SetDlgItemText(ids[i], figures[i]);
    }
}

// Captions come as string ids and values as finished text. A caption id of 0 clears the caption,
// so a kind with two precisions passes 0 and an empty text for the other two places.
void CQueryFeatureView::SetPrecisions(const std::array<int, 4>& captions,
                                      const std::array<QString, 4>& values)
{
    CPrecisionPage& p = *m_attributes->GetPrecisionPage();
    const std::array<int, 4> captionIds = {
        CPrecisionPage::kFirstCaption, CPrecisionPage::kSecondCaption,
        CPrecisionPage::kThirdCaption, CPrecisionPage::kFourthCaption};
    const std::array<int, 4> valueIds = {CPrecisionPage::kFirstValue, CPrecisionPage::kSecondValue,
                                         CPrecisionPage::kThirdValue, CPrecisionPage::kFourthValue};
    for (std::size_t i = 0; i < captionIds.size(); ++i) {
        // Zero is tested here so that it is never looked up as a string.
        p.SetDlgItemText(captionIds[i], captions[i] != 0 ? LoadResString(captions[i]) : QString());
        p.SetDlgItemText(valueIds[i], values[i]);
    }
}

// Shows the averaging figures and the two precisions of the point's first position. Without a
// position the captions go as well; with one that is not averaged the captions stay and their
// values are empty.
void CQueryFeatureView::ShowPointFigures(tTypedFeature& point)
{
    const int level = GetCommonSettings().GetUnitsSettings().GetConfidenceInterval();
    tPosition* first = point.GetFirstPosition();
    // QueryKind answers whether the position is an averaged one. Its result is cast without a
    // further check, so the kind asked for and the type cast to must stay the same.
    auto* averaged =
        first != nullptr
            ? static_cast<tAveragedPosition*>(first->QueryKind(tAveragedPosition::kKind))
            : nullptr;
    SetFigures({first ? LoadResString(5776) : QString(),
                averaged ? QString::number(averaged->GetAveragedCount()) : QString(),
                first ? LoadResString(4014) : QString(),
                averaged ? m_precision->FormatValue(averaged->GetWeightSum()) : QString(),
                QString(), QString()});
    // Both precisions at the confidence level, or the empty-value text.
    double horizontal = kUnset;
    double vertical = kUnset;
    // The quality is optional too. Without it both numbers stay kUnset and are formatted as such.
    if (const tPrecision* quality = first ? first->GetQuality() : nullptr) {
        const tPrecisionValue value(*quality, level);
        horizontal = value.GetHorizontalPrecision();
        vertical = value.GetVerticalPrecision();
    }
    SetPrecisions({8056, 8057, 0, 0}, {m_precision->FormatValue(horizontal),
                                       m_precision->FormatValue(vertical), QString(), QString()});
}

// Serves lines and areas. A line fills two pairs of figures; an area puts its surface first and
// moves the two lengths down by one pair. The four precisions are the same for both.
void CQueryFeatureView::ShowLineFigures(tLineFeature& line)
{
    const int level = GetCommonSettings().GetUnitsSettings().GetConfidenceInterval();
    const double length = line.GetLength();
    const double slope = line.GetSlopeLength();
    // An unset slope length becomes an empty text, whereas the other figures leave the unset case
    // to the formatter.
    const QString slopeText = IsSet(slope) ? m_distance->FormatValue(slope) : QString();
    if (line.GetKind() == tFeature::kLine) {
        SetFigures({LoadResString(4019), m_distance->FormatValue(length), LoadResString(4041),
                    slopeText, QString(), QString()});
    } else {
        // The cast is unchecked. ShowDetails passes only lines and areas here, so what is not a
        // line is an area; another kind added to that case would break this.
        auto& area = static_cast<tAreaFeature&>(line);
        SetFigures({LoadResString(4016), m_area->FormatValue(area.GetArea()), LoadResString(4017),
                    m_distance->FormatValue(length), LoadResString(4029), slopeText});
    }
    // The mean and the worst precision, horizontal and vertical.
    SetPrecisions(
        {8058, 8039, 8040, 8041},
        {m_precision->FormatValue(ScaleHorizontalPrecision(line.GetHorizontalPrecision(), level)),
         m_precision->FormatValue(
             ScaleHorizontalPrecision(line.GetWorstHorizontalPrecision(), level)),
         m_precision->FormatValue(ScalePositionalPrecision(line.GetVerticalPrecision(), level)),
         m_precision->FormatValue(
             ScalePositionalPrecision(line.GetWorstVerticalPrecision(), level))});
}

// Shows how far in time the Flagpin lies from its neighbouring positions. Its precisions are
// always formatted from kUnset.
void CQueryFeatureView::ShowFlagpinFigures(tFlagpinFeature& flagpin)
{
    // The times from the position before and to the position after; a
    // missing neighbour gives an unset span.
    CtTimeSpanField span;
    span.SetUnitText(QStringLiteral("s's'"));
    span.SetDisplayOptions(CtTimeSpanField::kNoUnitText, 1);
    CtTimeSpan before;
    CtTimeSpan after;
    // Both spans start as cleared, so a side without a neighbour is formatted as unset and not as
    // zero seconds.
    before.Clear();
    after.Clear();
    // The search runs only when neither neighbour is known. One known side is enough to skip it,
    // as at the start or end of the data, where the other side may have nothing to find.
    if (flagpin.GetPositionBefore() == nullptr && flagpin.GetPositionAfter() == nullptr) {
        flagpin.FindNeighbours();
    }
    if (flagpin.GetPositionBefore() != nullptr) {
        before = flagpin.GetTimeBefore();
    }
    if (flagpin.GetPositionAfter() != nullptr) {
        after = flagpin.GetTimeAfter();
    }
    // All six figures: a third one of the feature shown before goes.
    SetFigures({LoadResString(4026), span.FormatValue(before), LoadResString(4027),
                span.FormatValue(after), QString(), QString()});
    SetPrecisions({8056, 8057, 0, 0}, {m_precision->FormatValue(kUnset),
                                       m_precision->FormatValue(kUnset), QString(), QString()});
}
