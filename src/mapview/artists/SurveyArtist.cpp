/*
 * Keeps the map's drawables in step with the features of the open data file. Populate walks the
 * whole file once; after that, feature, file, units and selection events change single items. Both
 * ways lead through UpdateFeature, which picks the style and builds the item from vertices that
 * ConvertPositions turns from places into display coordinates. Items are keyed by a feature's
 * entry index, so a feature whose index changes needs its item rekeyed or removed. The run of
 * positions outside features that capture still extends changes its key with each position, so
 * m_runKey and m_runFirst track it, and a posted sync redraws it when it cannot be extended in
 * place.
 */
#include "mapview/artists/SurveyArtist.h"

#include "core/formats/PrecisionValue.h"
#include "core/messages/Message.h"
#include "core/messages/Progress.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/UnitsSettings.h"
#include "data/entries/FeatureStartEntry.h"
#include "data/features/Feature.h"
#include "data/features/FeatureHost.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/features/NotInFeature.h"
#include "data/features/Position.h"
#include "data/features/TypedFeature.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/Selection.h"
#include "data/selection/SelectionManager.h"
#include "mapview/artists/ArtistHost.h"
#include "mapview/artists/SurveyDrawables.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WaitCursor.h"
#include "resources/ResourceIds.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr int kCaptionBuilding = str::kCaptionDrawing;
constexpr int kQuestionNotShown = str::kQuestionPositionNotShown;
constexpr int kMessageNoStyle = str::kMessageNoStyle;

/// Features with more positions than this, built without a progress
/// dialog, show the wait cursor.
constexpr std::int32_t kWaitCursorPositions = 500;
/// The progress dialog moves once in this many positions of a feature.
constexpr std::int32_t kProgressStep = 100;

/// The confidence level bit of the units settings: it scales every radius.
constexpr std::uint16_t kConfidenceBit = 0x800;

// These two values are compared with what GetStyleGeometry returns, so they must stay equal to the
// geometry codes of the symbology.
constexpr int kPointGeometry = 2;
constexpr int kLineGeometry = 4;

bool IsNote(const tFeature& feature)
{
    return feature.GetKind() == tFeature::kNote;
}

/// The start entry of a recorded feature; -1 for any other.
std::int32_t StartEntry(tFeature& feature)
{
    auto* typed = dynamic_cast<tTypedFeature*>(&feature);
    return typed != nullptr ? typed->GetStartEntry() : -1;
}

}  // namespace

CSurveyArtist::CSurveyArtist(CFeatureManager& featureManager,
                             CSelectionManager& selectionManager,
                             CFeatureSymbology& symbology,
                             tArtistHost& host,
                             tDisplayList& list)
    : tLarunArtist(symbology, host, list)
    , m_features(featureManager)
    , m_selection(selectionManager)
{
    m_featureSubscription = featureManager.SubscribeScoped(this, &CSurveyArtist::OnFeatureEvent);
    m_fileSubscription =
        featureManager.GetDataFile().SubscribeScoped(this, &CSurveyArtist::OnDataFileEvent);
    m_unitsSubscription = GetCommonSettings().GetUnitsSettings().SubscribeScoped(
        this, &CSurveyArtist::OnUnitsChanged);
}

// The subscriptions end first, so no event can reach a half-destroyed artist. Resetting m_context
// then drops a sync that is still queued, because a single-shot timer does not run its function
// once its context object is gone.
CSurveyArtist::~CSurveyArtist()
{
    m_unitsSubscription = {};
    m_fileSubscription = {};
    m_featureSubscription = {};
    m_context.reset();
}

// ---------------------------------------------------------------------------
// Activation and the full rebuild

bool CSurveyArtist::Activate(bool populate)
{
    // With no open file there is nothing to draw, which counts as success: callers take false as a
    // reason to close the map.
    if (!m_features.GetDataFile().IsOpen()) {
        return true;
    }
    return tLarunArtist::Activate(populate);
}

// Builds every item anew under one progress dialog whose range is the file's entry indices. The
// answer is false when the user cancels the dialog or answers No to the question about positions
// that cannot be shown; an empty file is a success.
bool CSurveyArtist::Populate()
{
    const std::int32_t entries = m_features.GetDataFile().GetEntryCount();
    if (entries <= 0) {
        return true;
    }
    CProgress progress(GetMessageOwner(), entries - 1);
    progress.SetCaption(LoadResString(kCaptionBuilding));
    progress.SetForwardOnly(true);
    m_stopRequested = false;
    // Arms the question for this walk. ConvertPositions disarms it on first use, so the user is
    // asked at most once however many positions fail to convert.
    m_askPending = true;
    bool cancelled = false;
    {
        tFeatureIterator features(m_features);
        for (tFeature* feature = features.First(); feature != nullptr; feature = features.Next()) {
            if (m_stopRequested) {
                break;
            }
            if (!IsNote(*feature) && !feature->IsDeleted()) {
                UpdateFeature(*feature, &progress);
                progress.SetPosition(feature->GetEntryIndex());
            }
            // Tested after skipped features too, so a long stretch of notes or deleted features
            // can still be cancelled.
            if (progress.IsCancelled()) {
                cancelled = true;
                break;
            }
        }
    }
    // The run that capture still grows may not be marked as ended, so the
    // walk can miss it.
    if (tNotInFeature* run = m_features.GetNotInFeature();
        !cancelled && !m_stopRequested && run != nullptr && run->GetLastEntry() >= 0
        && FindItem(run->GetEntryIndex()) == nullptr) {
        UpdateFeature(*run, &progress);
        cancelled = progress.IsCancelled();
    }
    // Disarmed even if the question never came up, so the single updates that follow the walk do
    // not ask it.
    m_askPending = false;
    progress.End();
    return !cancelled && !m_stopRequested;
}

// Gives the geometry the feature needs, for comparison with that of its style. An open feature has
// no fixed kind yet, so its type decides; one that fails the cast counts as a line, while kinds
// not listed count as points.
int CSurveyArtist::GetFeatureGeometry(tFeature& feature)
{
    switch (feature.GetKind()) {
    case tFeature::kLine:
    case tFeature::kArea:
    case tFeature::kNotInFeature:
        return kLineGeometry;
    case tFeature::kOpen: {
        auto* typed = dynamic_cast<tTypedFeature*>(&feature);
        return typed != nullptr && typed->IsPointFeature() ? kPointGeometry : kLineGeometry;
    }
    default:
        return kPointGeometry;
    }
}

// Runs outside features share one fixed key; a typed feature uses the type index in its start
// record. False means there is no start record or its index is negative, and styleKey is then left
// as it was.
bool CSurveyArtist::GetStyleKey(tFeature& feature, std::int32_t& styleKey)
{
    if (feature.GetKind() == tFeature::kNotInFeature) {
        styleKey = kRunStyleKey;
        return true;
    }
    auto* typed = feature.IsTypedFeature() ? dynamic_cast<tTypedFeature*>(&feature) : nullptr;
    const tFeatureStartEntry* start = typed != nullptr ? typed->GetStartRecord() : nullptr;
    if (start == nullptr || start->GetFeatureTypeIndex() < 0) {
        return false;
    }
    styleKey = start->GetFeatureTypeIndex();
    return true;
}

// Draws a feature from scratch, replacing the item under its current key. Only that key is
// cleared, so a caller whose feature was drawn under another key must remove or rekey that item
// itself. The old item goes before the style is checked, so a feature without a fitting style ends
// up off the map after the warning.
void CSurveyArtist::UpdateFeature(tFeature& feature, CProgress* progress)
{
    const std::int32_t key = feature.GetEntryIndex();
    if (FindItem(key) != nullptr) {
        RemoveItem(key);
    }
    std::int32_t styleKey = 0;
    // A type the dictionary does not know has no symbology entry, so its
    // geometry differs too.
    if (!GetStyleKey(feature, styleKey)
        || GetFeatureGeometry(feature) != GetStyleGeometry(styleKey)) {
        (void)CMessage::Warning(LoadResString(kMessageNoStyle), GetMessageOwner()).Show();
        return;
    }
    BuildDrawable(feature, styleKey, progress);
    // BuildDrawable reports nothing; a missing item is the sign that the feature had no vertex to
    // show or that the conversion was stopped.
    if (FindItem(key) == nullptr) {
        return;
    }
    // The kind test must come first, because IsGrowingRun casts the feature to a run without
    // checking. Remembering the key and first entry here lets OnRunGrown extend this line later.
    if (feature.GetKind() == tFeature::kNotInFeature && IsGrowingRun(feature)) {
        m_runKey = key;
        m_runFirst = static_cast<tNotInFeature&>(feature).GetFirstEntry();
    }
    // The new item replaces one that may have been highlighted, so the highlight is set again from
    // the current selection.
    if (feature.IsTypedFeature() && m_selection.GetSelectedFeatureIndex() == key) {
        SetItemHighlight(key, true);
    }
}

void CSurveyArtist::BuildDrawable(tFeature& feature, std::int32_t styleKey, CProgress* progress)
{
    const std::int32_t key = feature.GetEntryIndex();
    // A point is drawn from its first position alone. If that one is deleted, an average of
    // nothing or not convertible, no item is made, even when later positions would do.
    if (GetFeatureGeometry(feature) == kPointGeometry) {
        std::vector<tVertex> vertices;
        if (feature.GetPositionCount() < 1 || !ConvertPositions(feature, 0, 0, nullptr, vertices)
            || vertices.empty() || !vertices.front().shown) {
            return;
        }
        const tVertex& v = vertices.front();
        (void)AddPointDrawable(key, styleKey, v.x, v.y, v.radius);
        return;
    }
    const std::int32_t count = feature.GetPositionCount();
    auto points = std::make_unique<tPointVector>();
    auto flags = std::make_unique<std::vector<std::uint8_t>>();
    points->reserve(static_cast<std::size_t>(count) + 1);
    flags->reserve(static_cast<std::size_t>(count) + 1);
    // A feature without positions gives the range 0 to -1, which CollectVertices accepts as empty;
    // the test for empty points then keeps a line without vertices off the map.
    if (!CollectVertices(feature, 0, count - 1, *points, *flags, progress) || points->empty()) {
        return;
    }
    (void)AddLineDrawable(key, styleKey, std::move(points), std::move(flags),
                          feature.GetKind() == tFeature::kArea);
}

// ---------------------------------------------------------------------------
// Positions to the map

double CSurveyArtist::Radius(const tVertex& vertex, double precision) const
{
    if (!vertex.shown || !IsSet(precision)) {
        return kUnset;
    }
    const tCoordSysSettings& coordinates = GetCommonSettings().GetCoordSysSettings();
    const CtCoordinateSystem* system = coordinates.GetCurrentSystem();
    if (!coordinates.IsGeographic() || system == nullptr) {
        return precision;
    }
    // Display coordinates of a geographic system are (longitude, latitude).
    double latitude = kUnset;
    double longitude = kUnset;
    double azimuth = kUnset;
    if (!system->GeodeticForward(vertex.y, vertex.x, std::numbers::pi / 2.0, precision, latitude,
                                 longitude, azimuth)) {
        return kUnset;
    }
    // The remainder keeps the difference small across the 180 degree meridian: from 3.1415 to
    // -3.1415 the plain difference is -6.2830, but adding one full turn of 6.283185 leaves about
    // 0.000185.
    return std::fabs(std::remainder(longitude - vertex.x, 2.0 * std::numbers::pi));
}

// Converts positions first to last, both inclusive, into vertices. Deleted positions and averages
// of nothing are left out, so vertices can be fewer than the range and their order does not give
// the position index. Places that cannot be displayed stay in as vertices not shown. An empty
// range is a success; false means the user cancelled or asked to stop, and vertices may then be
// partly filled.
bool CSurveyArtist::ConvertPositions(tFeature& feature,
                                     std::int32_t first,
                                     std::int32_t last,
                                     CProgress* progress,
                                     std::vector<tVertex>& vertices)
{
    vertices.clear();
    const std::int32_t count = feature.GetPositionCount();
    // Clamping the end lets callers pass a range that runs past the list; a range starting beyond
    // it becomes empty.
    last = std::min(last, count - 1);
    if (first < 0 || first > last) {
        return true;
    }
    // The usable positions, their places converted in one go.
    std::vector<tPosition*> positions;
    std::vector<std::int32_t> indices;
    std::vector<tPoint3> places;
    positions.reserve(static_cast<std::size_t>(last) - static_cast<std::size_t>(first) + 1);
    indices.reserve(positions.capacity());
    places.reserve(positions.capacity());
    const bool offset = feature.HasOffset();
    // The three lists grow together, so entry k of each belongs to the same position, while
    // indices keeps the number it had in the feature.
    for (std::int32_t i = first; i <= last; ++i) {
        tPosition* position = feature.GetPosition(i);
        if (position == nullptr || position->IsDeleted()) {
            continue;
        }
        auto* averaged =
            static_cast<tAveragedPosition*>(position->QueryKind(tAveragedPosition::kKind));
        if (averaged != nullptr && averaged->GetAveragedCount() <= 0) {
            continue;
        }
        tPoint3 place = position->GetPoint();
        // An offset feature takes its place from the position's coordinates instead of its stored
        // point. When they cannot be had, the place is left unset rather than skipped, so the
        // position still yields a vertex that is not shown.
        if (offset) {
            double latitude = kUnset;
            double longitude = kUnset;
            double height = kUnset;
            if (!position->GetCoordinates().GetLatLongHeight(latitude, longitude, height)) {
                latitude = longitude = height = kUnset;
            }
            place = {latitude, longitude, height};
        }
        positions.push_back(position);
        indices.push_back(i);
        places.push_back(place);
    }
    std::vector<tPoint3> display;
    GetCommonSettings().GetCoordSysSettings().PlacesToDisplay(places, display);
    const int level = GetCommonSettings().GetUnitsSettings().GetConfidenceInterval();
    vertices.reserve(positions.size());
    for (std::size_t k = 0; k < positions.size(); ++k) {
        tPosition& position = *positions[k];
        // Cancelling is checked at every position, but the dialog moves only at indices 0, 100,
        // 200 and so on; if the position at such an index was left out, that step is missed.
        if (progress != nullptr) {
            if (progress->IsCancelled()) {
                return false;
            }
            if (indices[k] % kProgressStep == 0) {
                progress->SetPosition(position.GetEntryIndex());
            }
        }
        const tPoint3& point = display[k];
        tVertex vertex{point.x, point.y, kUnset, false, true, IsSet(point.x) && IsSet(point.y)};
        vertex.averaged = position.GetKind() == tAveragedPosition::kKind;
        vertex.plain = !vertex.averaged;
        // The question concerns places that are known but have no display coordinates, so a place
        // that was unset from the start does not raise it. The flag is cleared before the message
        // is shown, so events handled while it is open cannot ask a second time.
        if (!vertex.shown && IsSet(places[k].x) && IsSet(places[k].y) && m_askPending) {
            m_askPending = false;
            const int answer =
                CMessage::WarningQuestion(LoadResString(kQuestionNotShown), GetMessageOwner())
                    .Show();
            m_stopRequested = answer == plat::IDNO;
        }
        // The stop stays in force after this call: until a new file or a new Populate clears it,
        // each further conversion that reaches a usable position fails here as well.
        if (m_stopRequested) {
            return false;
        }
        if (vertex.shown) {
            if (const tPrecision* quality = position.GetQuality()) {
                vertex.radius =
                    Radius(vertex, tPrecisionValue(*quality, level).GetHorizontalPrecision());
            }
        } else {
            vertex.x = kUnset;
            vertex.y = kUnset;
        }
        vertices.push_back(vertex);
    }
    return true;
}

// Appends the vertices of a range to points and flags, which stay equal in length; a flag of 1
// marks an averaged vertex. A plain position that cannot be shown repeats the vertex before it, so
// shown A, hidden B, shown C gives A, A, C. A hidden average is left out. False means no line can
// be made from this range.
bool CSurveyArtist::CollectVertices(tFeature& feature,
                                    std::int32_t first,
                                    std::int32_t last,
                                    tPointVector& points,
                                    std::vector<std::uint8_t>& flags,
                                    CProgress* progress)
{
    // Held in an optional so that the cursor appears only for long ranges and lasts until the
    // function returns, whichever way it leaves.
    std::optional<plat::WaitCursor> wait;
    if (progress == nullptr && last - first > kWaitCursorPositions) {
        wait.emplace();
    }
    std::vector<tVertex> vertices;
    if (!ConvertPositions(feature, first, last, progress, vertices)) {
        return false;
    }
    const std::size_t before = points.size();
    for (const tVertex& v : vertices) {
        if (!v.shown) {
            // Measured against the size on entry, so only vertices added by this call can be
            // repeated. A plain hidden position ahead of them has nothing to repeat, and the whole
            // range fails.
            if (points.size() == before) {
                if (v.plain) {
                    return false;
                }
                continue;
            }
            if (v.plain) {
                // Copied first, because push_back may move the storage that back() refers to.
                const tPoint3 repeated = points.back();
                points.push_back(repeated);
                flags.push_back(0);
            }
            continue;
        }
        points.emplace_back(v.x, v.y, v.radius);
        flags.push_back(v.averaged ? 1 : 0);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Notifications

void CSurveyArtist::OnDataFileEvent(std::int32_t code, std::int32_t /*value*/)
{
    switch (code) {
    // Each opened file gets its own question and starts without the stop left by the file before
    // it.
    case tRVXDataFile::kEventOpened:
        m_askPending = true;
        m_stopRequested = false;
        break;
    case tRVXDataFile::kEventRead:
        if (m_features.GetDataFile().IsRecovered()) {
            if (!Activate(true)) {
                CloseMap();
            }
        } else {
            (void)Activate(false);
        }
        break;
    // From the close request until the file is dropped or the close is vetoed, selection changes
    // leave the highlights alone.
    case tRVXDataFile::kEventCloseRequested:
        m_selectionSuspended = true;
        break;
    case tRVXDataFile::kEventDropped:
        m_selectionSuspended = false;
        // Keys are entry indices of the dropped file and mean nothing in the next one, so the
        // tracked run is forgotten.
        m_runKey = -1;
        m_runFirst = -1;
        Deactivate();
        break;
    case tRVXDataFile::kEventCloseVetoed:
        m_selectionSuspended = false;
        break;
    default:
        break;
    }
}

void CSurveyArtist::OnFeatureEvent(std::int32_t code, tFeature* feature, std::int32_t value)
{
    if (feature == nullptr) {
        return;
    }
    switch (code) {
    case kFeatureDeleted:
        OnDeleted(*feature);
        break;
    case kFeatureUndeleted:
        OnUndeleted(*feature);
        break;
    case kFeatureChanged:
        RemoveItem(feature->GetEntryIndex());
        if (!IsNote(*feature) && !feature->IsDeleted()) {
            UpdateFeature(*feature, nullptr);
        }
        break;
    case kFeatureMoved:
        OnMoved(*feature, value);
        break;
    case kFeatureCompleted:
        if (feature->IsTypedFeature()) {
            // Until it was completed, the feature may have been drawn under its start entry.
            // UpdateFeature clears only the present key, so the older item has to go here.
            RemoveItem(StartEntry(*feature));
        }
        if (IsNote(*feature) || feature->IsDeleted()) {
            break;
        }
        UpdateFeature(*feature, nullptr);
        // The update above may have raised the question about positions that cannot be shown;
        // answering No closes the map.
        if (m_stopRequested) {
            CloseMap();
        }
        break;
    case kFeatureAbandoning:
        RemoveItem(feature->GetEntryIndex());
        // Its positions join the growing run once the manager is done.
        PostRunSync();
        break;
    case kFeaturePositionAdded:
        if (!IsNote(*feature)) {
            OnPositionAdded(*feature, value);
        }
        break;
    default:
        break;
    }
}

// Deleting a feature can join the runs on either side of it into one. The manager's delete info
// names the two old runs and the joined one; a negative key means there is none, and without a
// joined run only the feature's own item goes. The old runs are removed before the joined one is
// drawn, so it survives even if it shares a key with one of them.
void CSurveyArtist::OnDeleted(tFeature& feature)
{
    if (!feature.IsTypedFeature()) {
        return;
    }
    RemoveItem(feature.GetEntryIndex());
    const CFeatureManager::tDeleteInfo runs = m_features.GetLastDeleteInfo();
    if (runs.middle < 0) {
        return;
    }
    if (runs.previous >= 0) {
        RemoveItem(runs.previous);
    }
    if (runs.next >= 0) {
        RemoveItem(runs.next);
    }
    UpdateEntry(runs.middle);
}

// The reverse of OnDeleted: the joined run goes, then the runs before and after the feature and
// the feature itself are drawn. UpdateEntry ignores negative keys, so a side without a run needs
// no test.
void CSurveyArtist::OnUndeleted(tFeature& feature)
{
    if (!feature.IsTypedFeature()) {
        return;
    }
    const CFeatureManager::tDeleteInfo runs = m_features.GetLastDeleteInfo();
    if (runs.middle >= 0) {
        RemoveItem(runs.middle);
    }
    UpdateEntry(runs.previous);
    UpdateEntry(runs.next);
    UpdateFeature(feature, nullptr);
}

void CSurveyArtist::UpdateEntry(std::int32_t key)
{
    if (key < 0) {
        return;
    }
    tFeature* feature = m_features.GetFeature(key);
    if (feature == nullptr) {
        return;
    }
    if (!IsNote(*feature) && !feature->IsDeleted()) {
        UpdateFeature(*feature, nullptr);
    }
    // Pairs with GetFeature above, so it must also be reached when the feature is a note or
    // deleted.
    m_features.ReleaseFeature(feature);
}

tSurveyLineDrawable* CSurveyArtist::FindLine(std::int32_t key) const
{
    tSurveyDrawable* drawable = FindItem(key);
    return drawable != nullptr
               ? static_cast<tSurveyLineDrawable*>(drawable->QueryType(tSurveyLineDrawable::kType))
               : nullptr;
}

// Follows a feature whose entry index changed from oldKey. For anything but a run, moving the item
// to the new key is enough; a run may have gained positions at its end as well, and these are
// appended to the line it has.
void CSurveyArtist::OnMoved(tFeature& feature, std::int32_t oldKey)
{
    const std::int32_t key = feature.GetEntryIndex();
    tSurveyDrawable* moved = oldKey >= 0 ? Rekey(oldKey, key) : nullptr;
    if (feature.GetKind() != tFeature::kNotInFeature) {
        return;
    }
    if (m_runKey == oldKey) {
        m_runKey = key;
    }
    // The positions after the old end join the line; a run whose line was
    // never made, or that no longer holds that entry, is drawn anew.
    tSurveyLineDrawable* line = moved != nullptr ? FindLine(key) : nullptr;
    // The old key was the entry of the run's last drawn position. If that is found at index 11 of
    // 15 positions, indices 12 to 14 are appended; if it is already the last, the range is empty
    // and the line stays as it is.
    const std::int32_t after = feature.FindPositionByKey(oldKey);
    if (line == nullptr || after < 0) {
        UpdateFeature(feature, nullptr);
        return;
    }
    tPointVector points;
    std::vector<std::uint8_t> flags;
    // The lists start empty here, so a plain hidden position at the front makes this fail: the
    // vertex it would repeat is in the drawn line. The full redraw has that vertex at hand.
    if (!CollectVertices(feature, after + 1, feature.GetPositionCount() - 1, points, flags,
                         nullptr)) {
        UpdateFeature(feature, nullptr);
        return;
    }
    line->AppendVertices(points, flags, GetScreenPort());
}

// Adds one position to a drawn line without rebuilding it. The growing run takes its own path
// because its key changes with the position; points and features not yet drawn have no line and
// are built whole.
void CSurveyArtist::OnPositionAdded(tFeature& feature, std::int32_t index)
{
    if (feature.GetKind() == tFeature::kNotInFeature && IsGrowingRun(feature)) {
        OnRunGrown(feature, index);
        return;
    }
    const std::int32_t key = feature.GetEntryIndex();
    tSurveyLineDrawable* line = FindLine(key);
    // A first vertex, a feature drawn otherwise, or an index beyond the
    // list (a damaged event): the feature is drawn anew.
    if (line == nullptr || index < 0 || index >= feature.GetPositionCount()) {
        UpdateFeature(feature, nullptr);
        return;
    }
    tPosition* position = feature.GetPosition(index);
    if (position == nullptr || position->IsDeleted()) {
        return;
    }
    std::vector<tVertex> vertices;
    if (!ConvertPositions(feature, index, index, nullptr, vertices) || vertices.empty()
        || !vertices.front().shown) {
        return;
    }
    const tVertex& v = vertices.front();
    if (feature.GetNextPositionNumber() <= 1) {
        UpdateFeature(feature, nullptr);
        return;
    }
    line->InsertVertex(position->GetNumber(), tPoint3(v.x, v.y, v.radius), v.averaged);
}

// Tells whether the feature is the run still being extended, possibly as a second object for the
// same run, which is recognised by an equal first entry. Callers must have checked that the
// feature is a run, since the cast is not tested.
bool CSurveyArtist::IsGrowingRun(tFeature& feature) const
{
    tNotInFeature* run = m_features.GetNotInFeature();
    if (&feature == run) {
        return true;  // also while its first position arrives
    }
    if (run == nullptr || run->GetLastEntry() < 0) {
        return false;
    }
    auto& other = static_cast<tNotInFeature&>(feature);
    return other.GetFirstEntry() == run->GetFirstEntry();
}

void CSurveyArtist::OnRunGrown(tFeature& run, std::int32_t index)
{
    // The run's key moves to the new position when this delivery is over:
    // the line takes the vertex now and the new key with it. A run that has
    // no position list yet is drawn once the manager is done (its list,
    // made now, would miss the position that arrives).
    if (index < 0) {
        PostRunSync();
        return;
    }
    // The remembered first entry guards against extending the line of an earlier run: only when it
    // equals this run's is the item under m_runKey the right line.
    tSurveyLineDrawable* line =
        m_runKey >= 0 && m_runFirst == static_cast<tNotInFeature&>(run).GetFirstEntry()
            ? FindLine(m_runKey)
            : nullptr;
    tPosition* position =
        index >= 0 && index < run.GetPositionCount() ? run.GetPosition(index) : nullptr;
    if (line == nullptr || position == nullptr || position->IsDeleted()) {
        PostRunSync();
        return;
    }
    tPointVector points;
    std::vector<std::uint8_t> flags;
    std::vector<tVertex> vertices;
    if (!ConvertPositions(run, index, index, nullptr, vertices) || vertices.empty()
        || !vertices.front().shown) {
        PostRunSync();
        return;
    }
    const tVertex& v = vertices.front();
    points.emplace_back(v.x, v.y, v.radius);
    flags.push_back(v.averaged ? 1 : 0);
    line->AppendVertices(points, flags, GetScreenPort());
    // The line moves to the new position's entry at once: a run drawn under 57 that gains entry 58
    // is found under 58 from now on. Without this the next position would look for its line under
    // an outdated key.
    const std::int32_t key = position->GetEntryIndex();
    (void)Rekey(m_runKey, key);
    m_runKey = key;
}

// Puts the sync off to the next turn of the event loop, when the manager has finished the change
// it is reporting. The flag merges several requests made before then into one redraw.
void CSurveyArtist::PostRunSync()
{
    if (m_runSyncPosted || !m_context) {
        return;
    }
    m_runSyncPosted = true;
    QTimer::singleShot(0, m_context.get(), [this] { SyncGrowingRun(); });
}

void CSurveyArtist::SyncGrowingRun()
{
    // Cleared before the work, so a change reported during the redraw can post another sync.
    m_runSyncPosted = false;
    tNotInFeature* run = m_features.GetNotInFeature();
    if (run == nullptr || run->GetLastEntry() < 0 || !m_features.GetDataFile().IsOpen()) {
        return;
    }
    const std::int32_t key = run->GetEntryIndex();
    const std::int32_t first = run->GetFirstEntry();
    // The line may have been brought up to date since the sync was posted; the same run, under the
    // same key and with an item, needs nothing more.
    if (first == m_runFirst && key == m_runKey && FindItem(key) != nullptr) {
        return;
    }
    // The same run under an older key: that drawable goes.
    if (first == m_runFirst && m_runKey >= 0 && m_runKey != key) {
        RemoveItem(m_runKey);
    }
    // UpdateFeature sets the key again only if it makes an item. When it does not, -1 stays, and
    // the next position posts a new sync instead of looking for a line.
    m_runKey = -1;
    m_runFirst = first;
    UpdateFeature(*run, nullptr);
}

// Radii are computed at the confidence level and stored in the vertices, so a changed level needs
// a full rebuild; other unit changes do not touch the items.
void CSurveyArtist::OnUnitsChanged(std::uint16_t bits)
{
    if ((bits & kConfidenceBit) != 0 && !Rebuild()) {
        CloseMap();
    }
}

void CSurveyArtist::OnSelectionChanged(const tSelection* previous, const tSelection* current)
{
    if (m_selectionSuspended) {
        return;
    }
    const auto feature = [](const tSelection* selection) -> tFeature* {
        auto* chosen =
            selection != nullptr ? dynamic_cast<const tFeatureSelection*>(selection) : nullptr;
        return chosen != nullptr && chosen->GetKind() == tSelection::kFeature ? chosen->GetFeature()
                                                                              : nullptr;
    };
    tFeature* before = feature(previous);
    tFeature* now = feature(current);
    // Moving between parts of one feature gives two selections with the same entry index, and the
    // highlight then stays as it is.
    if (before != nullptr && now != nullptr && before->GetEntryIndex() == now->GetEntryIndex()) {
        return;
    }
    // Runs outside features are not highlighted, in line with UpdateFeature, which restores the
    // highlight of typed features only.
    if (before != nullptr && before->GetKind() != tFeature::kNotInFeature) {
        SetItemHighlight(before->GetEntryIndex(), false);
    }
    if (now != nullptr && now->GetKind() != tFeature::kNotInFeature) {
        SetItemHighlight(now->GetEntryIndex(), true);
    }
}

void CSurveyArtist::SelectVertex(tSurveyDrawable* drawable, int vertex)
{
    if (drawable == nullptr) {
        return;
    }
    tFeature* feature = m_features.GetFeature(drawable->GetKey());
    if (feature == nullptr) {
        return;  // a key that no longer gives a feature
    }
    // The feature is released only after the selection has been given it, and the vertex number is
    // first turned into the segment start that the selection expects.
    m_selection.SelectFeature(feature, feature->FindNextSegmentStart(vertex));
    m_features.ReleaseFeature(feature);
}

void CSurveyArtist::CloseMap()
{
    GetHost().CloseMapWindow();
}
