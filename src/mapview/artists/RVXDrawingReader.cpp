/*
 * Turns a data file's records into display-list items: points, lines, areas and flagpins, plus
 * plain lines for positions outside features. SkipRecord lets the wanted records through to
 * ProcessRecord, which hands them to the On... methods; these gather state and call DrawPoint or
 * DrawLine when a feature is complete. Between records the state lives in m_frames (enclosing
 * features), m_points, the averager and the pending quality, offset and flagpins. Places stay
 * latitude, longitude, height until ToDisplay. The header must come first, and feature names must
 * be known before the first feature is opened.
 */
#include "mapview/artists/RVXDrawingReader.h"

#include "comui/coord/Position.h"
#include "core/values/Precision.h"
#include "data/features/OffsetGeometry.h"
#include "data/features/OffsetLineBuilder.h"
#include "data/rvx/RVXDictItemRecord.h"
#include "data/rvx/RVXFeatureCodeRecord.h"
#include "data/rvx/RVXFeatureStartRecord.h"
#include "data/rvx/RVXFile.h"
#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RVXOffsetRecord.h"
#include "data/rvx/RVXPositionRecord.h"
#include "data/rvx/RVXQualityRecord.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/items/LineStringItems.h"
#include "graphics/items/PointItems.h"
#include "graphics/paint/Color.h"
#include "graphics/paint/FillStyle43.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/MarkerStyle.h"
#include "platform/kernel/Unset.h"

#include <QString>

#include <cmath>
#include <utility>

// Items and layers go to the display list, which deletes them.
// NOLINTBEGIN(cppcoreguidelines-owning-memory)

namespace {

constexpr std::uint16_t kHeaderType = 255;
constexpr std::uint16_t kQualityType = 22;
constexpr std::uint16_t kPositionType = 29;
constexpr std::uint16_t kFeatureStartType = 48;
constexpr std::uint16_t kFeatureEndType = 49;
constexpr std::uint16_t kCodeType = 50;
constexpr std::uint16_t kDictionaryHeaderType = 51;
constexpr std::uint16_t kDictionaryItemType = 52;
constexpr std::uint16_t kDictionaryEndType = 53;
constexpr std::uint16_t kOffsetType = 55;
constexpr std::uint16_t kSegmentStartType = 86;
constexpr std::uint16_t kSegmentEndType = 87;

// The feature model's rule: an offset of a millimetre or less is none.
constexpr float kLeastOffset = 0.001F;

bool IsUsable(double value)
{
    return IsSet(value) && std::isfinite(value);
}

bool HasPlace(const tPoint3& place)
{
    return IsUsable(place.x) && IsUsable(place.y);
}

// A quality value can be missing in two ways, as kUnset or as tPrecision's own marker, and neither
// may enter a precision.
bool IsQualityValue(double value)
{
    return IsUsable(value) && value != tPrecision::kUnsetValue;
}

// Kinds from kPointKind to kFlagpinKind take slot kind - 1, so kind 3 gives slot 2. A kind outside
// that range shares slot 4, which keeps the index within the five layer names.
std::size_t KindIndex(std::int32_t kind)
{
    return kind >= tRVXDrawingReader::kPointKind && kind <= tRVXDrawingReader::kFlagpinKind
               ? static_cast<std::size_t>(kind - 1)
               : 4;
}

/// The feature type names of a data dictionary, by code.
void AddName(std::map<std::string, std::string>& names, const tRVXRecord& record)
{
    const auto* item = dynamic_cast<const tRVXDictItemRecord*>(&record);
    if (item == nullptr || (item->GetFlags() & tRVXDictItemRecord::kFeatureTypeItem) == 0) {
        return;
    }
    // An item without a code is left out because features find their names by code. A later item
    // with the same code replaces the earlier name, and a name keeps at most 21 characters.
    const std::string code = item->GetCode();
    if (!code.empty()) {
        names[code] = std::string(item->GetName().substr(0, 21));
    }
}

/// Reads the dictionary items of a data file on their own.
class tNamesReader : public tRVXRecordReader
{
public:
    tNamesReader(tRVXFile& file,
                 std::map<std::string, std::string>& names,
                 std::function<bool()> cancelled)
        : tRVXRecordReader(file)
        , m_names(names)
        , m_cancelled(std::move(cancelled))
    {}

protected:
    int ProcessRecord(tRVXRecord& record, bool /*flag*/) override
    {
        if (m_cancelled()) {
            return kStop;
        }
        switch (record.GetType()) {
        case kDictionaryItemType:
            AddName(m_names, record);
            break;
        // The pass ends with the dictionary, so the rest of the file is not read for names.
        case kDictionaryEndType:
            return kStop;
        default:
            break;
        }
        return kGoOn;
    }

    bool SkipRecord(std::uint16_t type, bool flag) override
    {
        // The first record is not skipped, whatever its type. After it only unflagged records of
        // types 51 to 53 get through.
        if (GetRecordCount() <= 1) {
            return false;
        }
        return flag || type < kDictionaryHeaderType || type > kDictionaryEndType;
    }

private:
    std::map<std::string, std::string>& m_names;
    std::function<bool()> m_cancelled;
};

}  // namespace

// The averager is built from m_system because `system` has been moved from by then; m_system must
// therefore stay declared before m_averager.
tRVXDrawingReader::tRVXDrawingReader(tRVXFile& file,
                                     tDisplayList& displayList,
                                     CtCoordinateSystem system)
    : tRVXRecordReader(file)
    , m_list(displayList)
    , m_system(std::move(system))
    , m_averager(m_system)
{
    m_points.emplace();  // the run before the first feature
}

tRVXDrawingReader::~tRVXDrawingReader() = default;

std::int32_t tRVXDrawingReader::Read()
{
    m_cancelled = false;
    const std::int32_t status = ReadAll();
    // A cancel ends the reading through kStop, as other stops do, so the mark decides the answer
    // and outranks the status of ReadAll.
    return m_cancelled ? kCancelled : status;
}

tLayer* tRVXDrawingReader::GetGenericLayer(std::int32_t kind)
{
    static const char* const kNames[] = {"Point_generic", "Line_generic", "Area_generic",
                                         "Flagpin_generic", "NotInFeature_generic"};
    const std::size_t index = KindIndex(kind);
    // A layer is made when its kind first needs one, so kinds that do not occur add no empty
    // layer. The display list owns it; m_layers only keeps the pointer for the next call.
    if (m_layers[index] == nullptr) {
        auto* layer = new tLayer(QString::fromLatin1(kNames[index]));
        m_list.AddLayer(layer);
        layer->SetVisibleInPort(true, nullptr);
        m_layers[index] = layer;
    }
    return m_layers[index];
}

tStyle* tRVXDrawingReader::GetGenericStyle(std::int32_t kind)
{
    const std::size_t index = KindIndex(kind);
    // Each slot is filled once. The styles built below are local patterns, and the pointer kept is
    // the one AddStyle answers for the list's own style.
    if (m_styles[index] != nullptr) {
        return m_styles[index];
    }
    switch (index) {
    case 0:
    case 3: {
        // A marker of one pixel: device space, no size, no angle.
        tMarkerStyle marker;
        marker.SetSpace(0);
        marker.SetSize(0.0);
        marker.SetAngle(0.0);
        marker.SetColor(tColor::FromPalette(index == 0 ? 9 : 5));
        m_styles[index] = m_list.AddStyle(marker);
        break;
    }
    case 2: {
        tFillStyle43 fill;
        fill.SetColor(tColor::FromPalette(2));
        fill.SetHatch(5);
        m_styles[index] = m_list.AddStyle(fill);
        break;
    }
    // Serves slots 1 and 4: lines and positions outside features differ only in colour.
    default: {
        tLineStyle line;
        line.SetWidth(0);
        line.SetPattern(0);
        line.SetColor(index == 1 ? tColor::FromPalette(7) : tColor::FromSysColor(3));
        m_styles[index] = m_list.AddStyle(line);
        break;
    }
    }
    return m_styles[index];
}

tStyle* tRVXDrawingReader::GetGenericFillStyle()
{
    return GetGenericStyle(kAreaKind);
}

void tRVXDrawingReader::GetStyles(const std::string& /*name*/,
                                  const std::string& /*code*/,
                                  std::int32_t kind,
                                  tLayer*& layer,
                                  tPointStyle*& symbol,
                                  tLineStyleBase*& line,
                                  tFillStyle*& fill)
{
    layer = GetGenericLayer(kind);
    switch (kind) {
    case kPointKind:
    case kFlagpinKind:
        symbol = static_cast<tPointStyle*>(GetGenericStyle(kind));
        break;
    case kAreaKind:
        // The outline comes from kLineKind because the generic style of kAreaKind is a fill, which
        // must not be cast to a line style.
        line = static_cast<tLineStyleBase*>(GetGenericStyle(kLineKind));
        fill = static_cast<tFillStyle*>(GetGenericFillStyle());
        break;
    default:
        line = static_cast<tLineStyleBase*>(GetGenericStyle(kind));
        break;
    }
}

// Clears the four answers, asks GetStyles and fills the gaps with generic ones. Callers can thus
// count on a layer, a symbol for points and flagpins, a line style for the other kinds and a fill
// for areas. A symbol given for a line or an area is kept, and DrawLine picks its item type by it.
void tRVXDrawingReader::Styles(const std::string& name,
                               const std::string& code,
                               std::int32_t kind,
                               tLayer*& layer,
                               tPointStyle*& symbol,
                               tLineStyleBase*& line,
                               tFillStyle*& fill)
{
    layer = nullptr;
    symbol = nullptr;
    line = nullptr;
    fill = nullptr;
    GetStyles(name, code, kind, layer, symbol, line, fill);
    if (layer == nullptr) {
        layer = GetGenericLayer(kind);
    }
    const bool pointLike = kind == kPointKind || kind == kFlagpinKind;
    if (pointLike && symbol == nullptr) {
        symbol = static_cast<tPointStyle*>(GetGenericStyle(kind));
    }
    if (!pointLike && line == nullptr) {
        line = static_cast<tLineStyleBase*>(GetGenericStyle(kind == kAreaKind ? kLineKind : kind));
    }
    if (kind == kAreaKind && fill == nullptr) {
        fill = static_cast<tFillStyle*>(GetGenericFillStyle());
    }
}

// Places hold latitude in x and longitude in y, while the display has longitude across: (52, 4,
// 10) becomes (4, 52, 10).
tPoint3 tRVXDrawingReader::ToDisplay(const tPoint3& place) const
{
    return {place.y, place.x, place.z};
}

bool tRVXDrawingReader::SkipRecord(std::uint16_t type, bool flag)
{
    if (GetRecordCount() <= 1 || IsCancelled()) {
        return false;  // the header rule and the stop are ProcessRecord's
    }
    if (!IsDrawingRecord(type, flag)) {
        // A long stretch of records skipped still hears the progress: a stop
        // asked here is ProcessRecord's to carry out.
        if (m_progress && !m_progress(GetFile().GetPosition())) {
            m_cancelled = true;
            return false;
        }
        return true;
    }
    return false;
}

// A flagged record is not drawn, whatever its type. A type that ProcessRecord handles must be
// listed here as well, or SkipRecord passes it over before it gets there.
bool tRVXDrawingReader::IsDrawingRecord(std::uint16_t type, bool flag)
{
    if (flag) {
        return false;
    }
    switch (type) {
    case kHeaderType:
    case kQualityType:
    case kPositionType:
    case kFeatureStartType:
    case kFeatureEndType:
    case kCodeType:
    case kDictionaryHeaderType:
    case kDictionaryItemType:
    case kDictionaryEndType:
    case kOffsetType:
    case kSegmentStartType:
    case kSegmentEndType:
        return true;
    default:
        return false;
    }
}

int tRVXDrawingReader::ProcessRecord(tRVXRecord& record, bool /*flag*/)
{
    if (m_cancelled || IsCancelled()) {
        m_cancelled = true;
        return kStop;
    }
    const std::uint16_t type = record.GetType();
    // Without a header there is no reference position to add the later offsets to, so a file that
    // opens with another record is given up at once.
    if (m_firstRecord) {
        m_firstRecord = false;
        if (type != kHeaderType) {
            SetStatus(kStatusNoFeatureTypes);
            return kStop;
        }
    }
    int answer = kGoOn;
    switch (type) {
    case kHeaderType:
        if (const auto* header = dynamic_cast<const tRVXFileHeaderRecord*>(&record)) {
            m_basePoint = {header->GetReferenceLatitude(), header->GetReferenceLongitude(),
                           header->GetReferenceHeight()};
        }
        break;
    case kQualityType:
        // Copied because it is needed after this call: it waits for the next position, which uses
        // it up.
        if (const auto* quality = dynamic_cast<const tRVXQualityRecord*>(&record)) {
            m_quality = std::make_unique<tRVXQualityRecord>(*quality);
        }
        break;
    case kPositionType:
        OnPosition(record);
        break;
    case kFeatureStartType:
        answer = OnFeatureStart(record);
        break;
    case kFeatureEndType:
        OnFeatureEnd();
        break;
    case kCodeType:
        if (const auto* code = dynamic_cast<const tRVXFeatureCodeRecord*>(&record)) {
            // A code that the dictionary lacks leaves the name and code as they were, but the time
            // is taken over either way.
            const auto found = m_names.find(code->GetCode());
            if (found != m_names.end()) {
                m_name = found->second;
                m_code = found->first;
            }
            m_currentTime = code->GetTimeOffset();
        }
        break;
    case kDictionaryItemType:
        // Once ReadNames has run, the names have been collected and items met again on the main
        // pass are ignored.
        if (!m_namesPassDone) {
            AddName(m_names, record);
        }
        break;
    case kOffsetType:
        // The offset belongs to the feature now open and is applied when that feature ends; a
        // second offset record before then replaces the first.
        if (const auto* offset = dynamic_cast<const tRVXOffsetRecord*>(&record)) {
            m_offset = std::make_unique<tRVXOffsetRecord>(*offset);
        }
        break;
    case kSegmentStartType:
        // From here to the segment's end positions go to the averager instead of m_points, and the
        // end adds their mean as one vertex: a segment of 30 positions gives the open line a
        // single point.
        m_averager.Reset();
        m_averaging = true;
        break;
    case kSegmentEndType: {
        m_averaging = false;
        const CtPosition average = m_averager.GetAverage();
        tPoint3 place;
        if (m_points && average.GetLatLongHeight(place.x, place.y, place.z) && HasPlace(place)) {
            m_points->push_back(place);
        }
        break;
    }
    default:
        break;
    }
    if (answer != kGoOn) {
        return answer;
    }
    // Asked after the record has been dealt with, so a stop keeps what this record has drawn.
    if (m_progress && !m_progress(GetFile().GetPosition())) {
        m_cancelled = true;
        return kStop;
    }
    return kGoOn;
}

int tRVXDrawingReader::EndRead()
{
    // Positions after the last feature have no feature start to flush them, so their line is drawn
    // here. A feature still open at the end of the file adds no item.
    if (m_type == kOutsideKind) {
        FlushRun();
    }
    return kGoOn;
}

// Looks for the dictionary from the start of the file and then returns to the saved position, so
// that the main pass goes on where it was. The done mark is set first, which keeps this to one
// attempt even when it fails.
bool tRVXDrawingReader::ReadNames()
{
    m_namesPassDone = true;
    tRVXFile& file = GetFile();
    const std::int64_t resume = file.GetPosition();
    if (!file.Seek(0)) {
        return false;
    }
    tNamesReader names(file, m_names, [this] {
        // The pass shares m_cancelled with the main one, so OnFeatureStart sees a stop after the
        // return. Once it is set, the progress is not called again.
        m_cancelled =
            m_cancelled || IsCancelled() || (m_progress && !m_progress(GetFile().GetPosition()));
        return m_cancelled;
    });
    static_cast<void>(names.ReadAll());  // a dictionary it cannot read names nothing
    return file.Seek(resume);
}

int tRVXDrawingReader::OnFeatureStart(const tRVXRecord& record)
{
    const auto* start = dynamic_cast<const tRVXFeatureStartRecord*>(&record);
    if (start == nullptr) {
        return kGoOn;
    }
    m_currentTime = start->GetTimeOffset();
    // The dictionary may lie further on in the file than the first feature, so it is searched for
    // once before the reading gives up for want of names.
    if (m_names.empty() && !m_namesPassDone) {
        if (!ReadNames()) {
            SetStatus(rvx::kStatusBadRecord);
            return kStop;
        }
        if (m_cancelled) {
            return kStop;
        }
    }
    if (m_names.empty()) {
        SetStatus(kStatusNoFeatureTypes);
        return kStop;
    }
    // The line of loose positions ends where a feature begins; OnFeatureEnd opens a new run when
    // the outermost feature closes.
    if (m_type == kOutsideKind) {
        FlushRun();
        m_points.reset();
    }
    const std::int32_t kind = start->GetKind();
    // Puts the enclosing feature's state aside, its offset included, so the new feature starts
    // without one. The name and code stay in force until a code record changes them.
    tOpenFrame frame{m_type, m_name, m_code, std::move(m_offset), std::nullopt};
    // Only a line or an area gathers points of its own, so only these set the outer points aside.
    // A point or flagpin inside a line leaves m_points alone, and the line goes on growing once it
    // has closed.
    if (kind == kLineKind || kind == kAreaKind) {
        frame.points = std::move(m_points);
        m_points.emplace();
    }
    m_frames.push_back(std::move(frame));
    m_type = kind;
    if (kind == kPointKind) {
        m_averager.Reset();
    } else if (kind == kFlagpinKind) {
        // The time is fixed at the start because later code records may change m_currentTime
        // before the flagpin ends.
        m_flagpinTime = m_currentTime;
    }
    return kGoOn;
}

void tRVXDrawingReader::OnFeatureEnd()
{
    switch (m_type) {
    case kPointKind: {
        // A point is drawn at the mean of its positions, and not at all when the averager has no
        // place to give.
        const CtPosition average = m_averager.GetAverage();
        tPoint3 place;
        if (average.GetLatLongHeight(place.x, place.y, place.z)) {
            DrawPoint(m_name, m_code, kPointKind, place, m_offset.get(), nullptr, nullptr);
        }
        break;
    }
    case kLineKind:
    case kAreaKind:
        if (m_points) {
            DrawLine(m_name, m_code, m_type, std::move(*m_points), m_offset.get());
        }
        m_points.reset();
        break;
    case kFlagpinKind:
        // Its place is interpolated between two positions and the second has not been read yet, so
        // the flagpin waits for OnPosition and takes its offset along.
        m_flagpins.push_back({m_name, m_code, m_flagpinTime, std::move(m_offset)});
        break;
    default:
        break;
    }
    if (m_frames.empty()) {
        // An end without a start: outside features from here on.
        m_type = kOutsideKind;
        m_offset.reset();
        if (!m_points) {
            m_points.emplace();
        }
        return;
    }
    // Restored only after the drawing above, which still needs the inner feature's name, code and
    // offset. A frame without points means m_points was never put aside and is kept as it is.
    tOpenFrame frame = std::move(m_frames.back());
    m_frames.pop_back();
    m_type = frame.type;
    m_name = std::move(frame.name);
    m_code = std::move(frame.code);
    m_offset = std::move(frame.offset);
    if (frame.points) {
        m_points = std::move(frame.points);
    }
    // Back outside all features a fresh run begins, so no line joins the positions before the
    // feature to those after it.
    if (m_type == kOutsideKind) {
        m_points.emplace();
    }
}

void tRVXDrawingReader::AddToAverager(const tPoint3& place, double time)
{
    if (!HasPlace(place)) {
        return;
    }
    double precision = kUnset;
    // The quality counts only when its time equals the position's exactly. North 0.3 and east 0.4
    // give a precision of 0.5; otherwise the position is added with its precision unset.
    if (m_quality && static_cast<double>(m_quality->GetTimeOffset()) == time) {
        // The second and third values: the 1-sigma north and east errors.
        const double north = m_quality->GetValue(1);
        const double east = m_quality->GetValue(2);
        if (IsQualityValue(north) && IsQualityValue(east)) {
            precision = std::hypot(north, east);
            if (!std::isfinite(precision)) {
                precision = kUnset;
            }
        }
    }
    CtPosition position(m_system);
    // An unusable height is handed over as kUnset, so that a position without one can still be
    // averaged.
    if (!position.SetLatLongHeight(place.x, place.y, IsUsable(place.z) ? place.z : kUnset)) {
        return;
    }
    static_cast<void>(m_averager.Add(position, 0, precision));  // a refused one is not averaged
}

void tRVXDrawingReader::OnPosition(const tRVXRecord& record)
{
    const auto* position = dynamic_cast<const tRVXPositionRecord*>(&record);
    if (position == nullptr) {
        return;
    }
    // Positions are stored as offsets from the header's reference: latitude 52.5 with an offset of
    // 0.001 gives 52.501.
    tPoint3 place{m_basePoint.x + static_cast<double>(position->GetLatitudeOffset()),
                  m_basePoint.y + static_cast<double>(position->GetLongitudeOffset()),
                  m_basePoint.z + static_cast<double>(position->GetHeightOffset())};
    // A bad latitude or longitude unsets the whole place, while a bad height alone leaves the
    // horizontal place usable.
    if (!HasPlace(place)) {
        place = {kUnset, kUnset, kUnset};
    } else if (!IsUsable(place.z)) {
        place.z = kUnset;
    }
    const double time = position->GetTimeOffset();
    // Must run before m_lastPlace is overwritten below, since waiting flagpins lie between the
    // previous position and this one.
    if (!m_flagpins.empty()) {
        ResolveFlagpins(place, time);
    }
    if (m_averaging || m_type == kPointKind) {
        AddToAverager(place, time);
    } else if (m_points && HasPlace(place)) {
        m_points->push_back(place);
    }
    // A quality record serves one position and must not carry over to the next.
    m_quality.reset();
    m_haveLast = true;
    // Stored even when the place is unset, so a flagpin next to such a position is dropped rather
    // than interpolated across the gap.
    m_lastPlace = place;
    m_lastTime = time;
}

void tRVXDrawingReader::ResolveFlagpins(const tPoint3& place, double time)
{
    std::vector<tPendingFlagpin> waiting;
    // Moved out so that m_flagpins can be rebuilt from those still waiting, in their old order.
    std::vector<tPendingFlagpin> pending = std::move(m_flagpins);
    m_flagpins.clear();
    for (tPendingFlagpin& flagpin : pending) {
        // A flagpin at this position's time or later waits for another position; so does one whose
        // time compares false because it is NaN.
        if (!(flagpin.time < time)) {
            waiting.push_back(std::move(flagpin));
            continue;
        }
        // A Flagpin before the first position, or beside a position without
        // a place, is dropped.
        if (!m_haveLast || !HasPlace(m_lastPlace) || !HasPlace(place)) {
            continue;
        }
        const double before = flagpin.time - m_lastTime;
        const double after = time - flagpin.time;
        // The negated tests also drop NaN times, and a sum above 0 is needed for the division
        // below. The limit applies to each side on its own, so a flagpin near one position is
        // still dropped when the other is too far off in time.
        if (!(before >= 0.0) || !(after >= 0.0) || !(before + after > 0.0)
            || before > m_flagpinLimit || after > m_flagpinLimit) {
            continue;
        }
        // With the last position at 10, this one at 14 and the flagpin at 11, before is 1, after
        // is 3 and the ratio 0.25: a quarter of the way along. The height is interpolated only
        // when both ends have one.
        const double ratio = before / (before + after);
        tPoint3 at{m_lastPlace.x + ratio * (place.x - m_lastPlace.x),
                   m_lastPlace.y + ratio * (place.y - m_lastPlace.y), kUnset};
        if (IsUsable(m_lastPlace.z) && IsUsable(place.z)) {
            at.z = m_lastPlace.z + ratio * (place.z - m_lastPlace.z);
        }
        DrawPoint(flagpin.name, flagpin.code, kFlagpinKind, at, flagpin.offset.get(), &m_lastPlace,
                  &place);
    }
    m_flagpins = std::move(waiting);
}

// Shifts the places by one of two kinds of offset: plain coordinate differences, or a distance
// with bearing and zenith. True without a change means there was nothing to apply; on false the
// callers draw nothing, rather than show the feature unshifted.
bool tRVXDrawingReader::ApplyOffset(std::vector<tPoint3>& places,
                                    const tRVXOffsetRecord& offset,
                                    bool closed,
                                    const tPoint3* before,
                                    const tPoint3* after) const
{
    if (offset.HasExtraValues()) {
        const double dLongitude = offset.Get<float>(34);
        const double dLatitude = offset.Get<float>(38);
        const double dHeight = offset.Get<float>(42);
        if (!std::isfinite(dLongitude) || !std::isfinite(dLatitude) || !std::isfinite(dHeight)) {
            return false;
        }
        // The latitude difference goes to x and the longitude difference to y, matching the order
        // of a place. An unusable height stays as it is.
        for (tPoint3& place : places) {
            place.x += dLatitude;
            place.y += dLongitude;
            if (IsUsable(place.z)) {
                place.z += dHeight;
            }
        }
        return true;
    }
    if (!(std::fabs(offset.GetSlopeDistance()) > kLeastOffset)) {
        return true;  // no offset, or one that is not a number
    }
    tOffsetVector vector;
    OffsetRecordToSlopeVector(vector, offset);
    if (!std::isfinite(vector.distance) || !std::isfinite(vector.relativeBearing)
        || !std::isfinite(vector.zenith)) {
        return false;
    }
    // A single place without neighbours, which may also be a line of one point, is offset by
    // itself. With both neighbours, as for a flagpin, they are handed over for the direction along
    // the track. Longer runs go to the line builder, closed for areas.
    if (places.size() == 1 && (before == nullptr || after == nullptr)) {
        return OffsetPoint(places.front(), vector, m_system);
    }
    if (before != nullptr && after != nullptr) {
        return !places.empty()
               && OffsetPointAlong(places.front(), vector, *before, *after, m_system);
    }
    tOffsetLineBuilder builder(closed, vector, m_system);
    builder.SetLoopLimit(m_maxLoopSize);
    builder.SetWeightedDirection(m_offsetMethod);
    for (const tPoint3& place : places) {
        builder.AddPoint(place);
    }
    if (!builder.Run()) {
        return false;
    }
    // Replaced only after Run has succeeded.
    places = builder.GetOutput();
    return true;
}

void tRVXDrawingReader::DrawPoint(const std::string& name,
                                  const std::string& code,
                                  std::int32_t kind,
                                  const tPoint3& place,
                                  const tRVXOffsetRecord* offset,
                                  const tPoint3* before,
                                  const tPoint3* after)
{
    if (!HasPlace(place)) {
        return;
    }
    std::vector<tPoint3> places{place};
    if (offset != nullptr && !ApplyOffset(places, *offset, false, before, after)) {
        return;
    }
    const tPoint3 shown = ToDisplay(places.front());
    // Tested again because the offset has changed the place since the first check.
    if (!IsUsable(shown.x) || !IsUsable(shown.y)) {
        return;
    }
    tLayer* layer = nullptr;
    tPointStyle* symbol = nullptr;
    tLineStyleBase* line = nullptr;
    tFillStyle* fill = nullptr;
    Styles(name, code, kind, layer, symbol, line, fill);
    auto* item = new tSymbolItem(shown.x, shown.y, symbol);
    // Layer and visibility are set before AddItem, so the list receives a finished item.
    item->SetLayer(layer);
    item->SetVisible(true);
    m_list.AddItem(item, false);
}

void tRVXDrawingReader::DrawLine(const std::string& name,
                                 const std::string& code,
                                 std::int32_t kind,
                                 std::vector<tPoint3> points,
                                 const tRVXOffsetRecord* offset)
{
    if (points.empty()) {
        return;
    }
    if (offset != nullptr && !ApplyOffset(points, *offset, kind == kAreaKind, nullptr, nullptr)) {
        return;
    }
    auto shown = std::make_unique<tPoint2Vector>();
    shown->reserve(points.size());
    for (const tPoint3& place : points) {
        const tPoint3 point = ToDisplay(place);
        // Filtered after the offset and the swap, so a vertex either of them made unusable drops
        // out alone and its neighbours are joined.
        if (IsUsable(point.x) && IsUsable(point.y)) {
            shown->emplace_back(point.x, point.y);
        }
    }
    // An area needs three usable vertices, a line only one. The single vertex is then doubled,
    // giving the item a segment of length 0 instead of a line with one end.
    const std::size_t least = kind == kAreaKind ? 3 : 1;
    if (shown->size() < least) {
        return;
    }
    if (shown->size() == 1) {
        shown->push_back(shown->front());
    }
    tLayer* layer = nullptr;
    tPointStyle* symbol = nullptr;
    tLineStyleBase* line = nullptr;
    tFillStyle* fill = nullptr;
    Styles(name, code, kind, layer, symbol, line, fill);
    tItem* item = nullptr;
    // A symbol selects the item types that carry markers. The generic styles set none for lines
    // and areas, so with them the plain types are made.
    if (kind == kAreaKind) {
        item = symbol != nullptr ? new tAreaItem(std::move(shown), line, fill, symbol)
                                 : new tFilledPolylineItem(std::move(shown), line, fill);
    } else {
        item = symbol != nullptr ? new tMarkedLineStringItem(std::move(shown), line, symbol)
                                 : new tLineStringItem(std::move(shown), line);
    }
    item->SetLayer(layer);
    item->SetVisible(true);
    m_list.AddItem(item, false);
}

void tRVXDrawingReader::FlushRun()
{
    // A lone position outside features draws nothing, unlike a line feature with one vertex. The
    // run is not offset.
    if (m_points && m_points->size() >= 2) {
        DrawLine(kOutsideName, "    ", kOutsideKind, std::move(*m_points), nullptr);
    }
    // Leaves no vector behind, so positions are not gathered until a caller opens a new one.
    m_points.reset();
}

// NOLINTEND(cppcoreguidelines-owning-memory)
