/*
 * Keeps the drawables, layers and styles that show map features in one display list, in step with
 * the symbology and the coordinate system. Populating adds drawables by feature key and style key;
 * the style key leads to a symbology entry, from which a style set and a layer are made on first
 * use. A symbology change alters those shared objects in place, while a change of system clears
 * and populates again. The port attached without a window is the screen port, which hit tests and
 * partial redraws need. Symbology changes and hit tests hold the list's lock, because the drawing
 * thread reads the same styles.
 */
#include "mapview/artists/LarunArtist.h"

#include "comui/coord/Position.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "data/features/Feature.h"
#include "data/features/FeatureManager.h"
#include "data/features/Position.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/paint/PortView.h"
#include "mapview/artists/ArtistHost.h"
#include "mapview/artists/FeatureLineStyle.h"
#include "mapview/artists/FeatureMarkerStyle.h"
#include "mapview/artists/MapGeometry.h"
#include "mapview/artists/MapPolylineItem.h"
#include "mapview/artists/SurveyDrawables.h"
#include "mapview/artists/TransparentBitmapStyle.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/FeatureSymbols.h"
#include "mapview/symbology/LineEntry.h"
#include "mapview/symbology/PointEntry.h"
#include "platform/kernel/Services.h"

namespace {

// Style keys from 0 up are feature type indices, so the fixed entries take negative keys; -1 names
// no entry, and GetEntry answers null for it.
constexpr std::int32_t kNotInFeatureKey = -2;
constexpr std::int32_t kWaypointKey = -3;
constexpr std::int32_t kDefaultPointKey = -4;
constexpr std::int32_t kPrecisionKey = -5;

/// The hot spot of the 16 × 16 symbols: the pixel placed on the point.
constexpr int kHotSpot = 7;

/// Accepts the items that show in the port whose bit the data points at.
int ShownInPort(void* item, void* data)
{
    const std::uint16_t bit = *static_cast<const std::uint16_t*>(data);
    return (static_cast<tItem*>(item)->GetPortMask() & bit) != 0 ? 1 : 0;
}

template <class S>
S* Stored(tDisplayList& list, const S& style)
{
    // The list's own style is what the sets keep, not the argument: callers pass locals that end
    // with their block.
    return static_cast<S*>(list.AddStyle(style));
}

/// A line entry's vertex marker of the size.
tFeatureMarkerStyle VertexMarker(const tLineEntry& entry, int size)
{
    tFeatureMarkerStyle marker;
    marker.SetName(entry.GetName());
    marker.SetColor(entry.GetColour());
    marker.SetPixelSize(size);
    marker.SetVisible(entry.GetJoinPositions() == 0);
    return marker;
}

/// The point of a line drawable's vertex; unset without a map polyline.
tPoint3 VertexPoint(const tSurveyDrawable& drawable, int vertex)
{
    tItem* item = drawable.GetItem();
    auto* line = item != nullptr
                     ? static_cast<tMapPolylineItem*>(item->QueryType(tMapPolylineItem::kType))
                     : nullptr;
    // A negative number or one past the end gives the unset point instead of reading outside the
    // vector.
    if (line == nullptr || vertex < 0
        || static_cast<std::size_t>(vertex) >= line->GetPoints().size()) {
        return {};
    }
    const tPoint3& p = line->GetPoints()[static_cast<std::size_t>(vertex)];
    // The stored z is a radius, not a height, so it is left out of the point.
    return {p.x, p.y, 0.0};
}

constexpr std::uint16_t kPointDrawable = 2;
constexpr std::uint16_t kLineDrawable = 1;

}  // namespace

tLarunArtist::tLarunArtist(CFeatureSymbology& symbology, tArtistHost& host, tDisplayList& list)
    : tThreadedArtist(list)
    , m_symbology(symbology)
    , m_host(host)
{
    m_symbologySubscription = symbology.SubscribeScoped(this, &tLarunArtist::OnSymbologyChanged);
}

tLarunArtist::~tLarunArtist()
{
    // The subscription goes first, so no change reaches an artist whose sets are half gone. The
    // drawables go while the base class, with its display list, is still in place.
    m_symbologySubscription = {};
    m_items.clear();
    m_layers.clear();
    m_styleSets.clear();
}

// ---------------------------------------------------------------------------
// Ports

bool tLarunArtist::AttachPort(tPortView* layer, plat::HWND window)
{
    if (window == plat::kNoWindow) {
        m_screenPort = layer;
    }
    return tThreadedArtist::AttachPort(layer, window);
}

void tLarunArtist::DetachPort(tPortView* layer)
{
    tThreadedArtist::DetachPort(layer);
    if (layer == m_screenPort) {
        m_screenPort = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Activation

bool tLarunArtist::Activate(bool populate)
{
    // A second call leaves the drawables as they are. Otherwise the system is noted before
    // populating, so that later comparisons are with the one the points were made in. A failed
    // populate is wiped and the artist stays inactive.
    if (m_active) {
        return true;
    }
    RememberSystem();
    if (populate && !Populate()) {
        Clear();
        return false;
    }
    m_active = true;
    Announce(true);
    return true;
}

void tLarunArtist::SelectVertex(tSurveyDrawable* /*drawable*/, int /*vertex*/) {}

void tLarunArtist::OnSelectionChanged(const tSelection* /*previous*/, const tSelection* /*current*/)
{}

bool tLarunArtist::Populate()
{
    return false;
}

void tLarunArtist::Announce(bool fit)
{
    // During Populate the artist is not active yet, so registered items stay silent until the end.
    // An empty artist waits for its first item, and once a screen port is attached further calls
    // do nothing.
    if (m_active && m_screenPort == nullptr && GetDisplayList().GetItemCount() > 0) {
        m_host.OnArtistAdded(this, fit);
    }
}

void tLarunArtist::Deactivate()
{
    m_active = false;
    Clear();
}

void tLarunArtist::Clear()
{
    if (m_screenPort != nullptr) {
        m_host.OnArtistRemoved(this);
    }
    tDisplayList& list = GetDisplayList();
    // Items refer to their layer and styles, so they go first, then the layers, then the styles.
    // The maps of raw pointers are emptied as the list drops what they point at, since nothing in
    // them may be used afterwards.
    list.RemoveAllItems();
    // The items are gone: each drawable lets go of its own unread.
    for (auto& [key, drawable] : m_items) {
        drawable->ForgetItem();
    }
    m_items.clear();
    list.RemoveAllLayers();
    m_layers.clear();
    list.RemoveAllStyles();
    m_styleSets.clear();
}

bool tLarunArtist::Rebuild()
{
    // An inactive artist has nothing to renew and counts as done. The flag is down while Populate
    // runs, which keeps registrations from announcing half a set. A failure ends in Deactivate,
    // which wipes whatever was made before it.
    if (!m_active) {
        return true;
    }
    Clear();
    m_active = false;
    RememberSystem();
    if (Populate()) {
        m_active = true;
        Announce(false);
        return true;
    }
    Deactivate();
    return false;
}

bool tLarunArtist::OnCoordinateSystemChanged()
{
    // The settings tell of every change after both sides of their transform
    // took the new system, so what counts is the system the drawables were
    // made in.
    const CtCoordinateSystem* current =
        GetCommonSettings().GetCoordSysSettings().GetCurrentSystem();
    // A notice that leaves the remembered system in force costs no rebuild, and neither does one
    // that finds no current system.
    if (current == nullptr || current->Equals(m_system)) {
        return true;
    }
    return Rebuild();
}

void tLarunArtist::RememberSystem()
{
    // Before start-up made the current system there is none.
    const CtCoordinateSystem* current =
        plat::Services::Get<tCommonSettings>().GetCoordSysSettings().GetCurrentSystem();
    m_system = current != nullptr ? *current : CtCoordinateSystem();
}

// ---------------------------------------------------------------------------
// Drawables

tSurveyDrawable* tLarunArtist::FindItem(std::int32_t key) const
{
    const auto found = m_items.find(key);
    return found != m_items.end() ? found->second.get() : nullptr;
}

void tLarunArtist::RegisterItem(std::unique_ptr<tSurveyDrawable> drawable)
{
    if (!drawable) {
        return;
    }
    // The key is read before the move empties the pointer. A drawable already under that key is
    // replaced and deleted.
    const std::int32_t key = drawable->GetKey();
    m_items[key] = std::move(drawable);
    Announce(false);
}

void tLarunArtist::RemoveItem(std::int32_t key)
{
    const auto found = m_items.find(key);
    if (found == m_items.end()) {
        return;
    }
    std::unique_ptr<tSurveyDrawable> drawable = std::move(found->second);
    m_items.erase(found);
    // Without a screen port there is nothing to repaint, and the drawable is deleted on return.
    // Otherwise its rectangle is measured while the item still exists, and the repaint is asked
    // for after the drawable is deleted, so that it is not drawn again.
    if (m_screenPort == nullptr) {
        return;
    }
    const plat::RECT rect = drawable->GetDeviceRect(*m_screenPort);
    drawable.reset();
    m_host.RedrawRect(rect);
}

tSurveyDrawable* tLarunArtist::Rekey(std::int32_t oldKey, std::int32_t newKey)
{
    const auto found = m_items.find(oldKey);
    if (found == m_items.end()) {
        return nullptr;
    }
    // The object itself stays, so pointers to it remain valid; what changes is the key it is found
    // by. A drawable already under the new key is replaced and deleted.
    std::unique_ptr<tSurveyDrawable> drawable = std::move(found->second);
    m_items.erase(found);
    drawable->SetKey(newKey);
    tSurveyDrawable* moved = drawable.get();
    m_items[newKey] = std::move(drawable);
    return moved;
}

void tLarunArtist::SetItemHighlight(std::int32_t key, bool on)
{
    tSurveyDrawable* drawable = FindItem(key);
    tItem* item = drawable != nullptr ? drawable->GetItem() : nullptr;
    if (item == nullptr) {
        return;
    }
    if (on) {
        (void)item->SetSelectedQuietly(true);
        GetDisplayList().InvalidateItem(item, true);
        return;
    }
    // The rectangle is taken before the flag drops, so that what the highlighted drawing covered
    // gets repainted. Without a screen port the flag still changes, but the -1 rectangle is not
    // used.
    const plat::RECT rect = m_screenPort != nullptr ? drawable->GetDeviceRect(*m_screenPort)
                                                    : plat::RECT{-1, -1, -1, -1};
    item->SetSelected(false);
    if (m_screenPort != nullptr) {
        m_host.RedrawRect(rect);
    }
}

tSurveyDrawable* tLarunArtist::AddPointDrawable(std::int32_t key,
                                                std::int32_t styleKey,
                                                double x,
                                                double y,
                                                double radius)
{
    // The set is asked for first: an unknown style key ends here, before GetLayer would make a
    // layer for it. The returned pointer is borrowed, as the item map owns the drawable.
    const tArtistStyleSet* set = GetStyleSet(styleKey);
    if (set == nullptr) {
        return nullptr;
    }
    auto drawable = std::make_unique<tSurveyPointDrawable>(key, GetDisplayList(),
                                                           *GetLayer(styleKey), x, y, radius, *set);
    tSurveyDrawable* made = drawable.get();
    RegisterItem(std::move(drawable));
    return made;
}

tSurveyDrawable* tLarunArtist::AddLineDrawable(
    std::int32_t key,
    std::int32_t styleKey,
    std::unique_ptr<std::vector<tPoint3>> points,
    std::unique_ptr<std::vector<std::uint8_t>> vertexFlags,
    bool closed)
{
    // The point and flag vectors were handed over with the call, so they are freed even when the
    // style key is unknown.
    const tArtistStyleSet* set = GetStyleSet(styleKey);
    if (set == nullptr) {
        return nullptr;
    }
    auto drawable = std::make_unique<tSurveyLineDrawable>(key, GetDisplayList(),
                                                          *GetLayer(styleKey), std::move(points),
                                                          std::move(vertexFlags), *set, closed);
    tSurveyDrawable* made = drawable.get();
    RegisterItem(std::move(drawable));
    return made;
}

// ---------------------------------------------------------------------------
// Styles and layers

const tSymbologyEntry* tLarunArtist::GetEntry(std::int32_t styleKey) const
{
    switch (styleKey) {
    case kNotInFeatureKey:
        return m_symbology.GetNotInFeatureEntry();
    case kWaypointKey:
        return m_symbology.GetWaypointEntry();
    case kDefaultPointKey:
        return m_symbology.GetDefaultPointEntry();
    case kPrecisionKey:
        return m_symbology.GetPrecisionCircleEntry();
    default:
        return styleKey >= 0 ? m_symbology.GetTypeEntry(styleKey) : nullptr;
    }
}

int tLarunArtist::GetStyleGeometry(std::int32_t styleKey) const
{
    const tSymbologyEntry* entry = GetEntry(styleKey);
    return entry != nullptr ? entry->GetGeometryKind() : 0;
}

bool tLarunArtist::IsShown(std::int32_t styleKey) const
{
    // Circles, default points and waypoints go by the visible flag of their entry; for the types
    // and the not-in-feature key the symbology is asked instead.
    switch (styleKey) {
    case kPrecisionKey:
    case kDefaultPointKey:
    case kWaypointKey: {
        const tSymbologyEntry* entry = GetEntry(styleKey);
        return entry != nullptr && entry->GetVisible() != 0;
    }
    case kNotInFeatureKey:
        return m_symbology.IsNotInFeatureShown();
    default:
        return styleKey >= 0 && m_symbology.IsTypeShown(styleKey);
    }
}

tFeatureLineStyle* tLarunArtist::GetPrecisionStyle()
{
    // The circles share one style, filed under -5 in a set whose other members stay null.
    // GetStyleSet copies the pointer into the sets it makes, so one change here shows in the
    // circles of them all. A missing entry stores nothing, and the next call tries again.
    const auto found = m_styleSets.find(kPrecisionKey);
    if (found != m_styleSets.end()) {
        return found->second->precisionStyle;
    }
    const auto* entry = static_cast<const tColourEntry*>(
        GetEntry(kPrecisionKey) != nullptr
            ? GetEntry(kPrecisionKey)->QueryType(tColourEntry::kTypeId)
            : nullptr);
    if (entry == nullptr) {
        return nullptr;
    }
    tFeatureLineStyle circle;
    circle.SetName(entry->GetName());
    circle.SetColor(entry->GetColour());
    circle.SetWidth(entry->GetLineWidth());
    circle.SetPattern(0);
    circle.SetVisible(entry->GetVisible() != 0);
    auto set = std::make_unique<tArtistStyleSet>();
    set->precisionStyle = Stored(GetDisplayList(), circle);
    tFeatureLineStyle* stored = set->precisionStyle;
    m_styleSets[kPrecisionKey] = std::move(set);
    return stored;
}

tArtistStyleSet* tLarunArtist::GetStyleSet(std::int32_t styleKey)
{
    const auto found = m_styleSets.find(styleKey);
    if (found != m_styleSets.end()) {
        return found->second.get();
    }
    const tSymbologyEntry* entry = GetEntry(styleKey);
    if (entry == nullptr) {
        return nullptr;
    }
    tDisplayList& list = GetDisplayList();
    auto set = std::make_unique<tArtistStyleSet>();
    if (const auto* line = static_cast<const tLineEntry*>(entry->QueryType(tLineEntry::kTypeId))) {
        // A line entry gets its line and both markers up front, though the join setting shows
        // either the line or the markers. With a width of 3 the vertex marker is 3 pixels and the
        // averaged one 5.
        const int width = line->GetLineWidth();
        set->symbolStyle = Stored(list, VertexMarker(*line, width));
        set->averagedStyle = Stored(list, VertexMarker(*line, width + 2));
        tFeatureLineStyle style;
        style.SetName(line->GetName());
        style.SetColor(line->GetColour());
        style.SetWidth(width);
        style.SetPattern(0);
        style.SetVisible(line->GetJoinPositions() != 0);
        set->lineStyle = Stored(list, style);
    } else if (const auto* point =
                   static_cast<const tPointEntry*>(entry->QueryType(tPointEntry::kTypeId))) {
        tTransparentBitmapStyle symbol;
        symbol.SetName(point->GetName());
        symbol.SetColor(m_symbology.GetSymbolSet().GetSymbolColour());
        symbol.SetSymbolBitmap(point->GetSymbol());
        // The offset puts pixel 7, 7 of the bitmap on the point: a symbol at device 100, 50 has
        // its corner at 93, 43.
        symbol.SetOffset(kHotSpot, kHotSpot);
        set->symbolStyle = Stored(list, symbol);
    } else {
        return nullptr;
    }
    set->precisionStyle = GetPrecisionStyle();
    tArtistStyleSet* made = set.get();
    m_styleSets[styleKey] = std::move(set);
    return made;
}

tLayer* tLarunArtist::GetLayer(std::int32_t styleKey)
{
    const auto found = m_layers.find(styleKey);
    if (found != m_layers.end()) {
        return found->second;
    }
    const tSymbologyEntry* entry = GetEntry(styleKey);
    auto* layer = new tLayer(entry != nullptr ? entry->GetName() : QString());
    // The mask covers all 16 port bits. A hidden style key still gets its layer and items, so
    // showing it later flips the layer and needs no rebuild.
    layer->SetVisibility(IsShown(styleKey), 0xFFFF);
    GetDisplayList().AddLayer(layer);  // the list deletes it in RemoveAllLayers
    m_layers[styleKey] = layer;
    return layer;
}

// ---------------------------------------------------------------------------
// Symbology changes

bool tLarunArtist::ApplyChange(std::int32_t styleKey, std::uint16_t bits)
{
    // Updates what has already been made for the key and answers whether something was touched. A
    // missing set or layer is skipped, because GetStyleSet and GetLayer read the new entry when
    // they make it. The caller must hold the list's lock.
    const tSymbologyEntry* entry = GetEntry(styleKey);
    const auto setFound = m_styleSets.find(styleKey);
    tArtistStyleSet* set = setFound != m_styleSets.end() ? setFound->second.get() : nullptr;
    const auto layerFound = m_layers.find(styleKey);
    tLayer* layer = layerFound != m_layers.end() ? layerFound->second : nullptr;
    if (entry == nullptr) {
        return false;
    }
    bool changed = false;
    const auto* line = static_cast<const tLineEntry*>(entry->QueryType(tLineEntry::kTypeId));
    const auto* point = static_cast<const tPointEntry*>(entry->QueryType(tPointEntry::kTypeId));
    const auto* colour = static_cast<const tColourEntry*>(entry->QueryType(tColourEntry::kTypeId));
    tFeatureLineStyle* precision =
        styleKey == kPrecisionKey && set != nullptr ? set->precisionStyle : nullptr;
    // symbolStyle is a vertex marker for a line entry but a bitmap symbol for a point entry, so
    // these casts depend on the entry being a line.
    auto* vertex = set != nullptr && line != nullptr
                       ? static_cast<tFeatureMarkerStyle*>(set->symbolStyle)
                       : nullptr;
    auto* averaged = set != nullptr && line != nullptr
                         ? static_cast<tFeatureMarkerStyle*>(set->averagedStyle)
                         : nullptr;
    tFeatureLineStyle* lineStyle = set != nullptr && line != nullptr ? set->lineStyle : nullptr;

    if ((bits & tSymbologyChange::kShown) != 0) {
        // Circles are switched through their shared style; for the other keys the layer carries
        // the visibility.
        if (styleKey == kPrecisionKey) {
            if (precision != nullptr) {
                precision->SetVisible(entry->GetVisible() != 0);
                changed = true;
            }
        } else if (layer != nullptr) {
            layer->SetVisibility(IsShown(styleKey), 0xFFFF);
            changed = true;
        }
    }
    if ((bits & tSymbologyChange::kColour) != 0) {
        if (lineStyle != nullptr) {
            lineStyle->SetColor(line->GetColour());
            vertex->SetColor(line->GetColour());
            averaged->SetColor(line->GetColour());
            changed = true;
        } else if (precision != nullptr && colour != nullptr) {
            precision->SetColor(colour->GetColour());
            changed = true;
        }
    }
    if ((bits & tSymbologyChange::kWidth) != 0) {
        if (lineStyle != nullptr) {
            lineStyle->SetWidth(line->GetLineWidth());
            vertex->SetPixelSize(line->GetLineWidth());
            // Keeps the margin set in GetStyleSet: a width going from 3 to 4 takes the averaged
            // marker from 5 to 6.
            averaged->SetPixelSize(line->GetLineWidth() + 2);
            changed = true;
        } else if (precision != nullptr && colour != nullptr) {
            precision->SetWidth(colour->GetLineWidth());
            changed = true;
        }
    }
    constexpr std::uint16_t kSymbolBits = tSymbologyChange::kColour | tSymbologyChange::kSymbol
                                          | tSymbologyChange::kJoin | tSymbologyChange::kWidth;
    if (point != nullptr && set != nullptr && (bits & kSymbolBits) != 0) {
        // The colour of a symbol is part of its bitmap.
        static_cast<tTransparentBitmapStyle*>(set->symbolStyle)
            ->SetSymbolBitmap(point->GetSymbol());
        changed = true;
    }
    if ((bits & tSymbologyChange::kJoin) != 0 && lineStyle != nullptr) {
        const bool join = line->GetJoinPositions() != 0;
        lineStyle->SetVisible(join);
        vertex->SetVisible(!join);
        averaged->SetVisible(!join);
        changed = true;
    }
    return changed;
}

void tLarunArtist::OnSymbologyChanged(tSymbologyChange change)
{
    // For the fixed kinds the key comes from the kind and the record's index is ignored; a
    // resolved show mode names its key in each record. Other kinds return before the lock is
    // taken.
    std::int32_t fixedKey = 0;
    switch (change.kind) {
    case tSymbologyChange::kWaypoint:
        fixedKey = kWaypointKey;
        break;
    case tSymbologyChange::kDefaultPoint:
        fixedKey = kDefaultPointKey;
        break;
    case tSymbologyChange::kNotInFeature:
        fixedKey = kNotInFeatureKey;
        break;
    case tSymbologyChange::kPrecisionCircle:
        fixedKey = kPrecisionKey;
        break;
    case tSymbologyChange::kShowModeResolved:
        break;
    default:
        return;
    }
    const std::vector<tSymbologyChangeRecord> records = std::move(change.records);
    bool changed = false;
    {
        // The drawing thread reads these styles and layers.
        const tListLock lock(GetDisplayList());
        for (const tSymbologyChangeRecord& record : records) {
            const std::int32_t key =
                change.kind == tSymbologyChange::kShowModeResolved ? record.index : fixedKey;
            // ApplyChange stands on the left because || stops at the first true: the other way
            // round, records after the first success would be skipped.
            changed = ApplyChange(key, record.changes) || changed;
        }
    }
    if (changed) {
        m_host.InvalidateView(true);
    }
}

// ---------------------------------------------------------------------------
// Hit tests

std::vector<tSurveyDrawable*> tLarunArtist::HitDrawables(const tExtents& worldRect, bool circles)
{
    std::vector<tSurveyDrawable*> drawables;
    if (m_screenPort == nullptr) {
        return drawables;
    }
    tDisplayList& list = GetDisplayList();
    tItemList found;
    {
        // The precision style is shared with the drawing thread: its flag is
        // cleared and restored inside the list's lock, or the thread would
        // leave circles out meanwhile.
        const tListLock lock(list);
        // With circles wanted the style is left alone. Otherwise they are hidden for the query, so
        // that a click inside a wide circle, far from its point, does not count as a hit.
        const auto circleSet = circles ? m_styleSets.end() : m_styleSets.find(kPrecisionKey);
        tFeatureLineStyle* precision =
            circleSet != m_styleSets.end() ? circleSet->second->precisionStyle : nullptr;
        const bool shown = precision != nullptr && precision->IsVisible();
        if (precision != nullptr) {
            precision->SetVisible(false);
        }
        int slot = tDisplayList::kNoSlot;
        std::uint16_t bit = list.GetPortBit(m_screenPort, slot);
        list.FindItemsInRect(found, *m_screenPort->GetViewport(), worldRect, &ShownInPort, &bit);
        if (precision != nullptr) {
            precision->SetVisible(shown);
        }
    }
    for (tItem* item : found) {
        if (auto* drawable = static_cast<tSurveyDrawable*>(item->GetOwner())) {
            drawables.push_back(drawable);
        }
    }
    return drawables;
}

bool tLarunArtist::FindNearest(const tExtents& worldRect,
                               tSurveyDrawable*& drawable,
                               int& vertex,
                               tPoint3& point)
{
    const QPointF centre = worldRect.Centre();
    bool any = false;
    double nearest = 0.0;
    // Each hit offers one point: a point drawable its own, a line the vertex nearest the centre. A
    // line can be hit between its vertices, so that point may lie outside the rectangle: a square
    // from 0, 0 to 10, 10 crossed by a line from -100, 5 to 100, 5 yields the vertex at 100, 5,
    // which is 95 from the centre. The callers decide whether that counts.
    for (tSurveyDrawable* candidate : HitDrawables(worldRect, false)) {
        int candidateVertex = 0;
        tPoint3 candidatePoint;
        if (candidate->GetType() == kPointDrawable) {
            candidatePoint = candidate->GetFirstPoint();
        } else if (candidate->GetType() == kLineDrawable) {
            candidateVertex = candidate->NearestVertex(tPoint3(centre.x(), centre.y(), 0.0));
            candidatePoint = VertexPoint(*candidate, candidateVertex);
        } else {
            continue;
        }
        const double distance =
            PlanarDistance(centre.x(), centre.y(), candidatePoint.x, candidatePoint.y);
        // The strict comparison keeps the earlier of two equally near hits. Without a hit the
        // outputs stay as the caller set them.
        if (!any || distance < nearest) {
            any = true;
            nearest = distance;
            drawable = candidate;
            vertex = candidateVertex;
            point = candidatePoint;
        }
    }
    return any;
}

bool tLarunArtist::SelectNearest(const tExtents& worldRect, tPortView* /*port*/, bool anyVertex)
{
    tSurveyDrawable* drawable = nullptr;
    int vertex = 0;
    tPoint3 point;
    // anyVertex accepts the nearest vertex wherever it lies; without it, the crossing line in
    // FindNearest's example gives no selection.
    if (!FindNearest(worldRect, drawable, vertex, point)
        || (!anyVertex && !worldRect.ContainsPoint(point.x, point.y))) {
        return false;
    }
    SelectVertex(drawable, vertex);
    return true;
}

bool tLarunArtist::FindNearestPoint(const tExtents& worldRect, tPortView* /*port*/, tPoint3& point)
{
    tSurveyDrawable* drawable = nullptr;
    int vertex = 0;
    tPoint3 found;
    if (!FindNearest(worldRect, drawable, vertex, found)
        || !worldRect.ContainsPoint(found.x, found.y)) {
        return false;
    }
    point = found;
    return true;
}

int tLarunArtist::CollectInRect(const tExtents& worldRect,
                                tPortView* /*port*/,
                                tHitList& out,
                                CFeatureManager& featureManager)
{
    // The list is emptied before the checks, so a refused rectangle leaves no old hits behind. The
    // negated comparisons turn away a NaN side as well as a rectangle of no width or height.
    out.clear();
    if (worldRect.IsEmpty() || !(worldRect.x2 > worldRect.x1) || !(worldRect.y2 > worldRect.y1)
        || m_screenPort == nullptr) {
        return 0;
    }
    int count = 0;
    for (tSurveyDrawable* drawable : HitDrawables(worldRect, true)) {
        if (drawable->GetType() == kPointDrawable) {
            tFeature* feature = featureManager.GetFeature(drawable->GetKey());
            if (feature == nullptr) {
                continue;
            }
            bool inside = false;
            if (tPosition* position = feature->GetFirstPosition()) {
                // The data file's position is tested, not the drawn one. GetGrid gives northing
                // before easting, while the rectangle has easting along x, hence the swap; without
                // a grid, longitude is x and latitude y.
                const CtPosition coordinates = position->GetCoordinates();
                double northing = 0.0;
                double easting = 0.0;
                double height = 0.0;
                if (coordinates.HasGrid() && coordinates.GetGrid(northing, easting, height)) {
                    inside = worldRect.ContainsPoint(easting, northing);
                } else {
                    const tPoint3 place = position->GetPoint();  // latitude, longitude
                    inside = worldRect.ContainsPoint(place.y, place.x);
                }
            }
            featureManager.ReleaseFeature(feature);
            if (inside) {
                out.push_back({drawable->GetKey(), {}});
                ++count;
            }
        } else if (drawable->GetType() == kLineDrawable) {
            std::vector<std::int32_t> numbers;
            // Walking down from the last vertex puts the numbers in falling order, so deleting
            // them in turn does not shift those still to come: vertices 2, 5 and 6 inside give 6,
            // 5, 2 and add 3 to the count.
            for (int vertex = drawable->VertexCount() - 1; vertex >= 0; --vertex) {
                const tPoint3 p = VertexPoint(*drawable, vertex);
                if (worldRect.ContainsPoint(p.x, p.y)) {
                    numbers.push_back(vertex);
                }
            }
            if (!numbers.empty()) {
                count += static_cast<int>(numbers.size());
                out.push_back({drawable->GetKey(), std::move(numbers)});
            }
        }
    }
    return count;
}
