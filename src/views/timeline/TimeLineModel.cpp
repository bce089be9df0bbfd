/*
 * Holds the bars of a time line in a display list and keeps them in step with the data file, its
 * features, the selection and the symbology. A read event leads to Rebuild, which sets the origin,
 * makes styles and layers and fills m_bars; a dropped file leads to Clear. In between, feature
 * events add, remove or rekey bars by entry index. Bar positions are seconds from m_origin, so the
 * origin has to be set before bars are made, and the device matrix turns those seconds into
 * pixels. A separate thread draws from the same list, so matrix and style changes take the list's
 * lock.
 */
#include "views/timeline/TimeLineModel.h"

#include "core/messages/Progress.h"
#include "core/messages/ResString.h"
#include "core/settings/TimeManager.h"
#include "data/capture/DataCapture.h"
#include "data/entries/PositionEntry.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/Feature.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/features/NoteFeature.h"
#include "data/features/OpenFeature.h"
#include "data/features/TypedFeature.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/Selection.h"
#include "data/selection/SelectionManager.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/displaylist/RedrawPortView.h"
#include "graphics/paint/BitmapSymbolStyle.h"
#include "graphics/paint/FillStyle42.h"
#include "graphics/paint/HollowFillStyle.h"
#include "graphics/paint/LineStyle.h"
#include "mapview/artists/ArtistThread.h"
#include "mapview/symbology/ColourEntry.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/FeatureSymbols.h"
#include "mapview/symbology/PointEntry.h"
#include "mapview/symbology/SymbologyChange.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/SysColors.h"
#include "platform/kernel/DeletionThread.h"
#include "views/timeline/TimeBars.h"
#include "views/timeline/TimeLinePort.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr double kInchesPerMetre = 39.37007874015748;
// File times count units of 100 nanoseconds.
constexpr double kTicksPerSecond = 10'000'000.0;
constexpr std::uint8_t kFlaggedFeature = 0x02;  // the start record's "Checked" bit
constexpr int kSymbolHotSpot = 7;
constexpr int kProgressCaption = 5002;
constexpr int kRepaintMargin = 10;
/// The capture layer's name.
const QString kPendingLayer = QStringLiteral("<<PendingFeature>>");

tExtents Box(double x1, double y1, double x2, double y2)
{
    tExtents box;
    box.Set(x1, y1, x2, y2);
    return box;
}

/// The graphics library's code of the window-text colour.
constexpr int kWindowTextColour = 3;

tColor WindowText()
{
    return tColor::FromSysColor(kWindowTextColour);
}

/// What a model lets go of: its bars, then the items they drew with, then
/// (when the model goes) the list. Out of the list and its ports, it is only
/// memory; a large file's hundreds of thousands of bars and items are freed
/// on the deletion thread instead of holding up the window that closes or
/// clears.
struct tDropped
{
    // Members are destroyed in the reverse of this order, which is what makes the bars go first
    // and the list last. Keep the order when adding a member.
    std::unique_ptr<tDisplayList> list;
    tRemovedItems items;
    std::unordered_map<std::int32_t, std::unique_ptr<tTimeBar>> bars;
};

}  // namespace

tTimeLineModel::tTimeLineModel(tTimeLineHost& host, const tTimeLineDocument& document)
    : m_host(host)
    , m_document(document)
    , m_list(std::make_unique<tDisplayList>())
{
    const std::shared_ptr<plat::WindowSurface> surface = host.GetSurface();
    m_port = tRefHandle<tPort>(new tTimeLinePort(surface));
    // The list is given a plain pointer to this view, so the destructor has to take the port out
    // of the list before it frees the view.
    m_portView = std::make_unique<tRedrawPortView>(*m_list, m_port);
    (void)m_list->AddPort(m_portView.get(), host.GetWindowHandle());  // the first slot is free
    // Metres covered by one pixel: at 96 pixels per inch, 1 / (96 * 39.37) is about 0.000265.
    // Without a surface 96 is assumed, and a reported 0 is raised to 1 to keep the division valid.
    m_metresPerPixelX =
        1.0 / ((surface ? std::max(surface->GetLogPixels(), 1) : 96) * kInchesPerMetre);
    auto thread = std::make_unique<tArtistThread>(*m_list, m_port);
    // A thread that fails to start is dropped, and m_thread stays null; the destructor checks for
    // that.
    if (thread->Start()) {
        m_thread = std::move(thread);
    }
    tRVXDataFile& file = m_document.features.GetDataFile();
    // Feature events are not subscribed to here: Rebuild does that once the bars exist, and Clear
    // ends it.
    m_dataFileSubscription = file.SubscribeScoped(this, &tTimeLineModel::OnDataFileEvent);
    m_captureSubscription =
        m_document.capture.SubscribeScoped(this, &tTimeLineModel::OnCaptureEvent);
    m_selectionSubscription = m_document.selection.GetSelectionNotifier().SubscribeScoped(
        this, &tTimeLineModel::OnSelectionEvent);
    m_symbologySubscription =
        m_document.symbology.SubscribeScoped(this, &tTimeLineModel::OnSymbologyEvent);
    if (m_document.timeManager != nullptr) {
        m_timeZoneSubscription =
            m_document.timeManager->SubscribeScoped(this, &tTimeLineModel::OnTimeZoneEvent);
    }
}

tTimeLineModel::~tTimeLineModel()
{
    // The thread ends before anything it draws goes; the wait has no
    // time-out, so the thread object never outlives its list.
    if (m_thread) {
        StopDrawingThread(*m_list, *m_thread);
        m_thread.reset();
    }
    // The subscriptions end before the bars and the list go, so that no event arrives at a model
    // already partly taken down.
    m_dataFileSubscription = {};
    m_featureSubscription = {};
    m_captureSubscription = {};
    m_selectionSubscription = {};
    m_symbologySubscription = {};
    m_timeZoneSubscription = {};
    // Remove isn't called on these bars: their items are still in the list and leave it with
    // TakeAllItems below.
    for (auto& bar : m_captureBars) {
        bar.reset();
    }
    m_list->RemovePort(m_portView.get());
    m_portView.reset();
    m_list->RemoveAllLayers();
    tRemovedItems items = m_list->TakeAllItems();
    plat::DeleteLater(tDropped{std::move(m_list), std::move(items), std::exchange(m_bars, {})});
}

// --- time

double tTimeLineModel::SecondsFromOrigin(const CtTime& time) const
{
    // NaN stands for "no time". Callers test with isfinite, so unset times drop out without a
    // separate flag.
    if (time.IsUnset() || m_origin.IsUnset()) {
        return std::nan("");
    }
    // Both values are made signed before the subtraction, so a time before the origin comes out
    // negative: 25,000,000 units after it gives 2.5, 10,000,000 before it gives -1.0.
    return static_cast<double>(static_cast<std::int64_t>(time.GetFileTime())
                               - static_cast<std::int64_t>(m_origin.GetFileTime()))
           / kTicksPerSecond;
}

CtTime tTimeLineModel::TimeAtSeconds(double seconds) const
{
    // The counterpart of SecondsFromOrigin: without an origin, or for NaN or infinity, the time is
    // unset.
    if (m_origin.IsUnset() || !std::isfinite(seconds)) {
        return {};
    }
    return m_origin + CtTimeSpan::FromSeconds(seconds);
}

// --- building

void tTimeLineModel::Rebuild()
{
    tRVXDataFile& file = m_document.features.GetDataFile();
    // A model already built is left alone, so Clear has to come before another file can be shown.
    if (m_built || !file.IsOpen()) {
        return;
    }
    // Set before the bars are made, because AddFeatureBar and PushCaptureBar return at once while
    // it is false.
    m_built = true;
    // The origin comes before UpdateDeviceMatrix, which needs it to turn the view's start into
    // seconds, and the bar styles come before the bars that point to them.
    m_origin = file.GetFeatureStore().GetStartTime();
    UpdateDeviceMatrix();
    m_host.SetTimeRange();
    MakeBarStyles();
    m_captureLayer = AddLayer(kPendingLayer, true);

    // Data file events stay unsubscribed while the bars are made, and are taken up again after the
    // capture bars are restored.
    m_dataFileSubscription = {};
    m_highestIndex = -1;
    bool cancelled = false;
    // The notes' symbols are made after the features' bars: a drawing pass
    // passes over most symbols, and finds the bars it draws close together
    // in memory instead of one among every few hundred symbols.
    struct tNote
    {
        std::int32_t index;
        double seconds;
    };
    std::vector<tNote> notes;
    {
        CProgress progress(m_host.GetProgressOwner(), file.GetEntryCount());
        progress.SetCaption(LoadResString(kProgressCaption));
        tFeatureIterator features(m_document.features);
        // While this is set, new bars join the list without being drawn; RepaintAll at the end
        // shows them together.
        m_rebuilding = true;
        for (tFeature* feature = features.First(); feature != nullptr; feature = features.Next()) {
            // Cancelling keeps what has been made so far. The notes already collected still get
            // their bars, but the capture bars are not restored.
            if (progress.IsCancelled()) {
                cancelled = true;
                break;
            }
            if (feature->GetKind() == tFeature::kNote) {
                // Deleted notes are left out here because MakeNoteBar, called directly below,
                // doesn't check for them. The seconds are worked out now, so the second loop needs
                // no feature.
                if (!feature->IsDeleted()) {
                    notes.push_back({feature->GetEntryIndex(), NoteSeconds(*feature)});
                }
            } else {
                AddFeatureBar(*feature);
            }
            // Counts features that get no bar as well. The progress total is the file's entry
            // count, so the entry index serves directly as the position, and it moves only
            // forward.
            if (feature->GetEntryIndex() > m_highestIndex) {
                m_highestIndex = feature->GetEntryIndex();
                progress.SetPosition(m_highestIndex);
            }
        }
        for (const tNote& note : notes) {
            KeepBar(note.index, MakeNoteBar(note.index, note.seconds));
        }
        m_rebuilding = false;
        progress.End();
    }
    if (!cancelled) {
        RestoreCaptureBars();
    }
    m_dataFileSubscription = file.SubscribeScoped(this, &tTimeLineModel::OnDataFileEvent);
    m_featureSubscription =
        m_document.features.SubscribeScoped(this, &tTimeLineModel::OnFeatureEvent);
    RepaintAll();
}

void tTimeLineModel::Clear()
{
    if (!m_built) {
        return;
    }
    m_built = false;
    m_featureSubscription = {};
    m_highestIndex = -1;
    // The bars only forget their items; both go together, after the bars
    // that are being captured into.
    tRemovedItems items = m_list->TakeAllItems();
    auto bars = std::exchange(m_bars, {});
    for (int level = m_captureCount - 1; level >= 0; --level) {
        m_captureBars[static_cast<std::size_t>(level)].reset();
    }
    m_captureCount = 0;
    // The list is passed as null because the model keeps its own for the next file.
    plat::DeleteLater(tDropped{nullptr, std::move(items), std::move(bars)});
    // Comes after the items have left the list, since they refer to these layers and styles.
    ClearStylesAndLayers();
    // From here until the next Rebuild, SecondsFromOrigin gives NaN and TimeAtSeconds an unset
    // time.
    m_origin.Clear();
    m_host.ClearTimeRange();
}

void tTimeLineModel::MakeBarStyles()
{
    tLineStyle line;
    line.SetColor(WindowText());
    line.SetWidth(1);
    line.SetPattern(0);
    // The local styles end with this method; the bars must use the pointers that AddStyle returns.
    m_barLine = m_list->AddStyle(line);
    tFillStyle42 fill;
    fill.SetColor(WindowText());
    m_barFill = static_cast<tFillStyle*>(m_list->AddStyle(fill));
    m_areaFill = static_cast<tFillStyle*>(m_list->AddStyle(tHollowFillStyle()));
}

// The caches hold plain pointers to what the list has just removed. Leaving one filled would let
// the next Rebuild hand a stale layer or style to new bars.
void tTimeLineModel::ClearStylesAndLayers()
{
    m_list->RemoveAllLayers();
    m_list->RemoveAllStyles();
    m_barLine = nullptr;
    m_barFill = nullptr;
    m_areaFill = nullptr;
    m_typeSymbols.clear();
    m_typeLines.clear();
    m_typeLayers.clear();
    m_positionStyle = nullptr;
    m_positionLayer = nullptr;
    m_captureLayer = nullptr;
}

tLayer* tTimeLineModel::AddLayer(const QString& name, bool visible)
{
    auto* layer = new tLayer(name);
    // The mask has one bit for each port, and 0xFFFF sets the visibility for all sixteen.
    layer->SetVisibility(visible, 0xFFFF);
    m_list->AddLayer(layer);
    return layer;
}

// Made on first use and then shared by the bars of this type, which is why ApplyTypeStyleChange
// can alter the one stored style and needn't touch the bars. A type without a point entry gets no
// bitmap.
tBitmapSymbolStyle* tTimeLineModel::GetTypeSymbolStyle(std::int32_t type)
{
    if (const auto found = m_typeSymbols.find(type); found != m_typeSymbols.end()) {
        return found->second;
    }
    tBitmapSymbolStyle style;
    style.SetColor(m_document.symbology.GetSymbolSet().GetSymbolColour());
    if (const auto* point =
            dynamic_cast<const tPointEntry*>(m_document.symbology.GetTypeEntry(type))) {
        style.SetBitmap(point->GetSymbol());
    }
    style.SetOffset(kSymbolHotSpot, kSymbolHotSpot);
    auto* stored = static_cast<tBitmapSymbolStyle*>(m_list->AddStyle(style));
    m_typeSymbols.emplace(type, stored);
    return stored;
}

tLineStyle* tTimeLineModel::GetTypeLineStyle(std::int32_t type)
{
    if (const auto found = m_typeLines.find(type); found != m_typeLines.end()) {
        return found->second;
    }
    tLineStyle style;
    // A type whose entry carries no colour, or that has no entry, is drawn in the window-text
    // colour.
    if (const auto* colour =
            dynamic_cast<const tColourEntry*>(m_document.symbology.GetTypeEntry(type))) {
        style.SetColor(colour->GetColour());
    } else {
        style.SetColor(WindowText());
    }
    style.SetWidth(2);
    style.SetPattern(0);
    auto* stored = static_cast<tLineStyle*>(m_list->AddStyle(style));
    m_typeLines.emplace(type, stored);
    return stored;
}

tBitmapSymbolStyle* tTimeLineModel::GetPositionStyle()
{
    // One style serves the notes together. It is made when the first note needs it, so a file
    // without notes has none.
    if (m_positionStyle == nullptr) {
        tBitmapSymbolStyle style;
        style.SetColor(m_document.symbology.GetSymbolSet().GetSymbolColour());
        if (const auto* point =
                dynamic_cast<const tPointEntry*>(m_document.symbology.GetDefaultPointEntry())) {
            style.SetBitmap(point->GetSymbol());
        }
        style.SetOffset(kSymbolHotSpot, kSymbolHotSpot);
        m_positionStyle = static_cast<tBitmapSymbolStyle*>(m_list->AddStyle(style));
    }
    return m_positionStyle;
}

// Bars of one type share a layer, so showing or hiding the type is a single change of visibility.
// A type missing from the dictionary still gets a layer, with an empty name.
tLayer* tTimeLineModel::GetTypeLayer(std::int32_t type)
{
    if (const auto found = m_typeLayers.find(type); found != m_typeLayers.end()) {
        return found->second;
    }
    const tDictionaryFeatureType* dictionary =
        m_document.features.GetDataFile().GetDataDictionary().GetFeatureTypeAt(type);
    const QString name =
        dictionary != nullptr ? QString::fromLatin1(
            dictionary->GetName().data(), static_cast<qsizetype>(dictionary->GetName().size()))
                              : QString();
    tLayer* layer = AddLayer(name, m_document.symbology.IsTypeShown(type));
    m_typeLayers.emplace(type, layer);
    return layer;
}

bool tTimeLineModel::IsPositionLayerShown() const
{
    const tSymbologyEntry* entry = m_document.symbology.GetDefaultPointEntry();
    // Without a default point entry the notes are shown.
    return entry == nullptr || entry->GetVisible() != 0;
}

tLayer* tTimeLineModel::GetPositionLayer()
{
    if (m_positionLayer == nullptr) {
        const tSymbologyEntry* entry = m_document.symbology.GetDefaultPointEntry();
        m_positionLayer =
            AddLayer(entry != nullptr ? entry->GetName() : QString(), IsPositionLayerShown());
    }
    return m_positionLayer;
}

tTimeBar* tTimeLineModel::Bar(std::int32_t index) const
{
    // Gives null for an index that has no bar; callers use this as their test.
    const auto found = m_bars.find(index);
    return found != m_bars.end() ? found->second.get() : nullptr;
}

const tTimeBar* tTimeLineModel::FindBar(std::int32_t entryIndex) const
{
    return Bar(entryIndex);
}

const tSpanBar* tTimeLineModel::GetCaptureBar(int level) const
{
    return level >= 0 && level < m_captureCount
               ? m_captureBars[static_cast<std::size_t>(level)].get()
               : nullptr;
}

// Also serves as an update. An existing bar is removed first, before the check for deletion, so a
// feature deleted meanwhile ends up with no bar.
void tTimeLineModel::AddFeatureBar(tFeature& feature)
{
    if (!m_built) {
        return;
    }
    const std::int32_t index = feature.GetEntryIndex();
    if (Bar(index) != nullptr) {
        RemoveBar(index);
    }
    if (feature.IsDeleted()) {
        return;
    }
    KeepBar(index, feature.GetKind() == tFeature::kNote ? MakeNoteBar(index, NoteSeconds(feature))
                                                        : MakeFeatureBar(feature));
}

void tTimeLineModel::KeepBar(std::int32_t index, std::unique_ptr<tTimeBar> bar)
{
    if (!bar) {
        return;
    }
    // Carries the selection over to a bar that was removed and made anew, as happens for feature
    // codes 4 and 6.
    if (m_document.selection.GetSelectedFeatureIndex() == index) {
        bar->Select();
    }
    // A bar already under this index must be removed beforehand: overwriting it would destroy the
    // bar but leave its items in the list.
    m_bars[index] = std::move(bar);
}

double tTimeLineModel::NoteSeconds(const tFeature& feature) const
{
    const auto* note = dynamic_cast<const tNoteFeature*>(&feature);
    return note != nullptr ? SecondsFromOrigin(note->GetNoteTime()) : std::nan("");
}

std::unique_ptr<tTimeBar> tTimeLineModel::MakeNoteBar(std::int32_t index, double seconds)
{
    // A note without a usable time gets no bar, and KeepBar accepts the null.
    if (!std::isfinite(seconds)) {
        return nullptr;
    }
    return std::make_unique<tPositionBar>(index, *m_list, GetPositionLayer(), seconds,
                                          GetPositionStyle(), !m_rebuilding);
}

// Returns null unless the feature has both its records, a dictionary type of the matching kind and
// two usable times. The start comes from the start record, the end from the attribute record.
std::unique_ptr<tTimeBar> tTimeLineModel::MakeFeatureBar(tFeature& feature)
{
    auto* typed = dynamic_cast<tTypedFeature*>(&feature);
    if (typed == nullptr || typed->GetStartRecord() == nullptr
        || typed->GetAttributeRecord() == nullptr) {
        return nullptr;
    }
    const tDictionaryFeatureType* type = typed->GetDictionaryFeature();
    if (type == nullptr) {
        return nullptr;
    }
    std::int32_t wanted = -1;
    switch (feature.GetKind()) {
    case tFeature::kPoint:
    case tFeature::kFlagpin:
        wanted = tDictionaryFeatureType::kPoint;
        break;
    case tFeature::kLine:
        wanted = tDictionaryFeatureType::kLine;
        break;
    case tFeature::kArea:
        wanted = tDictionaryFeatureType::kArea;
        break;
    default:
        return nullptr;  // runs and open features get no bar
    }
    // The feature and its dictionary type have to agree on the kind. A flagpin counts as a point
    // here.
    if (type->GetKind() != wanted) {
        return nullptr;
    }
    const double start = SecondsFromOrigin(typed->GetStartRecord()->GetTime());
    const double end = SecondsFromOrigin(typed->GetAttributeRecord()->GetTime());
    if (!std::isfinite(start) || !std::isfinite(end)) {
        return nullptr;
    }
    // Tests one bit, whatever the others are: a flag of 0x03 raises the bar, 0x01 doesn't.
    const bool raised =
        (typed->GetStartRecord()->GetStartRecord().GetFlag() & kFlaggedFeature) != 0;
    // This type number is the key for the layer, symbol and line style caches, while the bar
    // itself is filed under the feature's entry index.
    const std::int32_t number = typed->GetStartRecord()->GetFeatureTypeIndex();
    tLayer* layer = GetTypeLayer(number);
    auto* barLine = static_cast<tLineStyleBase*>(m_barLine);
    const std::int32_t index = feature.GetEntryIndex();
    switch (wanted) {
    case tDictionaryFeatureType::kPoint:
        return std::make_unique<tPointFeatureBar>(index, *m_list, layer, start, end, raised,
                                                  barLine, m_barFill, GetTypeSymbolStyle(number),
                                                  !m_rebuilding);
    case tDictionaryFeatureType::kLine:
        return std::make_unique<tLineFeatureBar>(index, *m_list, layer, start, end, raised, barLine,
                                                 m_barFill, GetTypeLineStyle(number),
                                                 !m_rebuilding);
    // Can only be an area: the switch above has returned for other kinds.
    default:
        return std::make_unique<tAreaFeatureBar>(index, *m_list, layer, start, end, raised, barLine,
                                                 m_barFill, GetTypeLineStyle(number), m_areaFill,
                                                 !m_rebuilding);
    }
}

void tTimeLineModel::RemoveBar(std::int32_t index)
{
    const auto found = m_bars.find(index);
    if (found == m_bars.end()) {
        return;
    }
    // The bar leaves the map before its items leave the list, so the map holds no bar whose items
    // are gone.
    std::unique_ptr<tTimeBar> bar = std::move(found->second);
    m_bars.erase(found);
    bar->Remove();
}

void tTimeLineModel::MoveBar(std::int32_t from, std::int32_t to)
{
    const auto found = m_bars.find(from);
    if (found == m_bars.end() || from == to) {
        return;
    }
    // Only the key and the bar's stored index change. The bar object stays where it is, so its
    // items' owner pointer remains valid, and a later click reads the new index through it.
    std::unique_ptr<tTimeBar> bar = std::move(found->second);
    m_bars.erase(found);
    bar->SetEntryIndex(to);
    // A bar already at the target is removed with its items before the moved one takes its place.
    RemoveBar(to);
    m_bars[to] = std::move(bar);
}

// --- events

void tTimeLineModel::OnDataFileEvent(std::int32_t code, std::int32_t value)
{
    switch (code) {
    case tRVXDataFile::kEventEntryAdded:
        // An entry at or below the highest index seen so far doesn't lengthen the capture bar.
        if (value > m_highestIndex) {
            ExtendCaptureBar(value);
        }
        break;
    case tRVXDataFile::kEventRead:
        // Does nothing if the bars are already built, but the view is still set below.
        Rebuild();
        // A file captured into shows from its start, where capture began.
        if (m_document.features.GetDataFile().IsCaptureFile()) {
            m_host.ShowFromStart();
        } else {
            m_host.FitAll();
        }
        break;
    case tRVXDataFile::kEventDropped:
        Clear();
        break;
    default:
        break;
    }
}

void tTimeLineModel::OnFeatureEvent(std::int32_t code, tFeature* feature, std::int32_t value)
{
    if (feature == nullptr) {
        return;
    }
    switch (code) {
    case 0:
        RemoveBar(feature->GetEntryIndex());
        break;
    case 1:
        AddFeatureBar(*feature);
        break;
    case 4:
    case 6:
        RemoveBar(feature->GetEntryIndex());
        AddFeatureBar(*feature);
        break;
    case 5:
        // The feature already carries its new index; value is the one its bar is still filed
        // under.
        MoveBar(value, feature->GetEntryIndex());
        break;
    case 7:
        // Adds just those features that lie beyond what has been seen, so a feature handled before
        // isn't made a second time.
        if (feature->GetEntryIndex() > m_highestIndex) {
            AddFeatureBar(*feature);
        }
        break;
    default:
        break;
    }
    // Follows the switch because code 7 compares with the former value. It runs for the other
    // codes too, and the index never goes down here.
    m_highestIndex = std::max(m_highestIndex, feature->GetEntryIndex());
}

void tTimeLineModel::OnCaptureEvent(std::int32_t code, std::int32_t entry)
{
    switch (code) {
    case CDataCapture::kEventStarted:
        PushCaptureBar(entry);
        break;
    case CDataCapture::kEventFinished:
    case CDataCapture::kEventAbandoned:
        PopCaptureBar();
        break;
    default:
        break;
    }
}

std::int32_t tTimeLineModel::SelectedIndex(const tSelection* selection) const
{
    const auto* feature = dynamic_cast<const tFeatureSelection*>(selection);
    return feature != nullptr && feature->GetFeature() != nullptr
               ? feature->GetFeature()->GetEntryIndex()
               : -1;
}

bool tTimeLineModel::PointToPixel(const tPoint3& point, QPoint& pixel) const
{
    // Written as negated comparisons so that NaN fails as well. The unset point, 1e308, is turned
    // down here, which is how bars without a symbol are left out.
    if (!(std::fabs(point.x) < 1e300) || !(std::fabs(point.y) < 1e300)) {
        return false;
    }
    const QPointF device = m_portView->GetViewport()->GetFull().TransformPoint(point.x, point.y);
    // Keeps the conversion to int, and the margins callers add, within a small range. A point far
    // outside the window counts as having no pixel.
    if (!(device.x() > -32767.0 && device.x() < 32766.0 && device.y() > -32767.0
          && device.y() < 32766.0)) {
        return false;
    }
    pixel = QPoint(static_cast<int>(device.x()), static_cast<int>(device.y()));
    return true;
}

void tTimeLineModel::OnSelectionEvent(tSelection* previous)
{
    if (!m_built) {
        return;
    }
    const std::int32_t before = SelectedIndex(previous);
    const std::int32_t now = m_document.selection.GetSelectedFeatureIndex();
    // The same feature selected again leaves bars and view as they are.
    if (before == now) {
        return;
    }
    if (tTimeBar* old = Bar(before)) {
        old->Deselect();
        QPoint pixel;
        // Repaints a 20-pixel square around the old symbol: for a symbol at (100, 50) it starts at
        // (90, 40). Bars whose reference point is unset ask for no repaint here.
        if (PointToPixel(old->GetReferencePoint(), pixel)) {
            m_host.InvalidatePixels(QRect(pixel.x() - kRepaintMargin, pixel.y() - kRepaintMargin,
                                          2 * kRepaintMargin, 2 * kRepaintMargin));
        }
    }
    if (tTimeBar* bar = Bar(now)) {
        bar->Select();
    }
    if (m_host.GetTrackingMode() == 0) {
        m_host.FollowSelection();
    }
}

void tTimeLineModel::OnSymbologyEvent(tSymbologyChange change)
{
    if (!m_built) {
        return;
    }
    // For the default point just the first record is read; for types, each record names its own
    // type. Either way one repaint follows after the styles are changed.
    if (change.kind == tSymbologyChange::kDefaultPoint && !change.records.empty()) {
        ApplyDefaultStyleChange(change.records.front().changes);
        RepaintAll();
    } else if (change.kind == tSymbologyChange::kShowModeResolved
               || change.kind == tSymbologyChange::kTypesResolved) {
        for (const tSymbologyChangeRecord& record : change.records) {
            ApplyTypeStyleChange(record.index, record.changes);
        }
        RepaintAll();
    }
}

void tTimeLineModel::ApplyDefaultStyleChange(std::uint16_t changes)
{
    // Held while layer and style change, because the drawing thread works on the same list.
    const tListLock lock(*m_list);
    // A layer or style not made yet needs no update, as it reads the current symbology when it is
    // first asked for.
    if ((changes & tSymbologyChange::kShown) != 0 && m_positionLayer != nullptr) {
        m_positionLayer->SetVisibility(IsPositionLayerShown(), 0xFFFF);
    }
    if ((changes & tSymbologyChange::kSymbol) != 0 && m_positionStyle != nullptr) {
        if (const auto* point =
                dynamic_cast<const tPointEntry*>(m_document.symbology.GetDefaultPointEntry())) {
            m_positionStyle->SetBitmap(point->GetSymbol());
        }
    }
}

void tTimeLineModel::ApplyTypeStyleChange(std::int32_t type, std::uint16_t changes)
{
    const tListLock lock(*m_list);
    if ((changes & tSymbologyChange::kShown) != 0) {
        if (const auto layer = m_typeLayers.find(type); layer != m_typeLayers.end()) {
            layer->second->SetVisibility(m_document.symbology.IsTypeShown(type), 0xFFFF);
        }
    }
    // A change of visibility alone ends here; the styles are looked up just for a new colour or
    // symbol.
    if ((changes & (tSymbologyChange::kColour | tSymbologyChange::kSymbol)) == 0) {
        return;
    }
    // A type without an entry gives null, both casts fail, and the styles keep their look.
    const tSymbologyEntry* entry = m_document.symbology.GetTypeEntry(type);
    if (const auto* colour = dynamic_cast<const tColourEntry*>(entry)) {
        if (const auto line = m_typeLines.find(type); line != m_typeLines.end()) {
            line->second->SetColor(colour->GetColour());
        }
    } else if (const auto* point = dynamic_cast<const tPointEntry*>(entry)) {
        if (const auto symbol = m_typeSymbols.find(type); symbol != m_typeSymbols.end()) {
            symbol->second->SetBitmap(point->GetSymbol());
        }
    }
}

void tTimeLineModel::OnTimeZoneEvent(std::uint8_t /*event*/)
{
    // Bars stay where they are: only the strip's labels move.
    m_host.InvalidatePixels({});
}

// --- the window

void tTimeLineModel::RepaintAll()
{
    m_host.InvalidatePixels({});
}

void tTimeLineModel::UpdateDeviceMatrix()
{
    const double startSeconds = SecondsFromOrigin(m_viewStart);
    const double pixelsPerSecond = m_metresPerSecond / m_metresPerPixelX;
    // Without an origin, a view start or a positive scale the previous matrix stays in force. This
    // is the case when SetTransform is called before a file is built.
    if (!std::isfinite(startSeconds) || !std::isfinite(pixelsPerSecond) || pixelsPerSecond <= 0.0) {
        return;
    }
    m_viewStartSeconds = startSeconds;
    m_pixelsPerSecond = pixelsPerSecond;
    tMatrix device;
    device.Translate(-startSeconds, 0.0, 0.0);
    device.Scale(pixelsPerSecond, -1.0, 1.0);
    device.Translate(0.0, m_clientHeight - m_baseLine, 0.0);
    const tListLock lock(*m_list);
    m_portView->GetViewport()->SetDevice(device);
    // Until OnResize has given a size there is no area to set.
    if (m_clientWidth > 0 && m_clientHeight > 0) {
        (void)m_portView->GetViewport()->SetWorldExtents(tViewport::kDeviceSpace,
                                                         Box(0, 0, m_clientWidth, m_clientHeight));
    }
}

void tTimeLineModel::SetTransform(const CtTime& start, double metresPerSecond)
{
    if (start.IsUnset() || !std::isfinite(metresPerSecond) || metresPerSecond <= 0.0) {
        return;
    }
    // Stored even when no file is built yet; Rebuild calls UpdateDeviceMatrix again once the
    // origin is known. Rejected values leave the earlier view in place.
    m_viewStart = start;
    m_metresPerSecond = metresPerSecond;
    UpdateDeviceMatrix();
}

void tTimeLineModel::OnResize(int width, int height)
{
    // Redraws asked for under the old size are cancelled before the matrix changes.
    m_list->CancelRequests(m_portView.get());
    m_clientWidth = width;
    m_clientHeight = height;
    UpdateDeviceMatrix();
}

void tTimeLineModel::Draw(const QRect& pixels)
{
    if (pixels.isEmpty()) {
        return;
    }
    // QRect's right and bottom are the last pixels inside, RECT's are one past them: left 10 and
    // width 5 give right() 14, so 15 is passed.
    m_portView->RequestRedraw(
        plat::RECT{pixels.left(), pixels.top(), pixels.right() + 1, pixels.bottom() + 1});
}

void tTimeLineModel::EraseAndDraw(const QRect& pixels)
{
    if (pixels.isEmpty()) {
        return;
    }
    if (const std::shared_ptr<plat::WindowSurface> surface = m_host.GetSurface()) {
        // The lock covers the clearing alone and is released before Draw asks for the new picture.
        const tListLock lock(*m_list);
        // The window keeps showing the bars drawn last until the new
        // drawing presents the whole picture.
        surface->ClearBack(pixels, plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindow)));
    }
    Draw(pixels);
}

// --- questions

namespace {

// Accepts whatever the list finds in the rectangle; SelectAt does the finer tests itself.
int AnyItem(void* /*item*/, void* /*data*/)
{
    return 1;
}

}  // namespace

void tTimeLineModel::SelectAt(int x, int y)
{
    // Two pixels of tolerance on either side of the click, turned into seconds and bar height to
    // match the items' coordinates.
    const tExtents world = m_portView->PixelRectToWorldExtents(x - 2, y - 2, x + 2, y + 2);
    int slot = 0;
    const std::uint16_t bit = m_list->GetPortBit(m_portView.get(), slot);
    tItemList found;
    m_list->FindItemsInRect(found, *m_portView->GetViewport(), world, &AnyItem, nullptr);
    for (tItem* item : found) {
        // The item must be shown in this view's port and pass its own hit test; otherwise the next
        // one found is tried.
        if ((item->GetPortMask() & bit) == 0 || !item->HitTestInView(*m_portView, world)) {
            continue;
        }
        if (const auto* bar = static_cast<const tTimeBar*>(item->GetOwner())) {
            m_document.selection.SelectFeatureByIndex(bar->GetEntryIndex(), 0);
            return;
        }
        break;  // the first item found decides: a capture bar selects nothing
    }
    // Reached when nothing was hit and also after a capture bar, whose items have no owner.
    m_document.selection.ClearSelection();
}

CtTime tTimeLineModel::GetSelectedTime() const
{
    const tTimeBar* bar = Bar(m_document.selection.GetSelectedFeatureIndex());
    // A selected feature whose layer is hidden has no time to offer, just like no selection.
    if (bar == nullptr || !bar->IsVisible()) {
        return {};
    }
    return TimeAtSeconds(bar->GetMiddle());
}

bool tTimeLineModel::GetBarsTimeRange(CtTime& first, CtTime& last) const
{
    bool has = false;
    double from = 0.0;
    double to = 0.0;
    // Hidden bars add nothing, and capture bars are not in m_bars, so they don't count either. If
    // no bar contributes, first and last are left untouched.
    for (const auto& [index, bar] : m_bars) {
        bar->ExtendRange(has, from, to);
    }
    if (!has) {
        return false;
    }
    first = TimeAtSeconds(from);
    last = TimeAtSeconds(to);
    return first.IsSet() && last.IsSet();
}
