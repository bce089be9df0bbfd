/*
 * Ties the entries of a layer-style table to the layers drawn for them. tLayerItemMap finds an
 * item by its key, works out its visibility from the table's mode and the entry, and passes both
 * to the item's Apply. An item first pushes colours, widths or symbols into its display list, then
 * ends in the base class, whose SetVisible calls ShowLayer only on a change. Backdrop items
 * address their layer by index, while display-list items keep pointers to the layer and to the
 * styles the list returned.
 */
#include "backgrounds/LayerItems.h"

#include "backgrounds/LayerEntryStyles.h"
#include "backgrounds/LayerStyles.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/paint/FillStyle.h"
#include "mapview/artists/FeatureLineStyle.h"
#include "mapview/artists/FeatureMarkerStyle.h"
#include "mapview/artists/TransparentBitmapStyle.h"

#include <algorithm>

namespace {

/// Shape and size of the markers a line layer shows when it does not draw
/// its lines.
constexpr std::uint8_t kMarkerShape = 3;
constexpr std::uint8_t kFillHatch = 5;

// The backdrop list takes its layer colours as one-byte palette indices, so a tColor has to be
// mapped before it is passed on.
std::uint8_t PaletteIndex(const tColor& colour)
{
    return static_cast<std::uint8_t>(PaletteIndexOfColor(colour));
}

}  // namespace

// ---------------------------------------------------------------------------
// Items

tLayerItem::tLayerItem(tLayerStyle& style, bool visible)
    : m_style(style)
    , m_visible(visible)
{}

tLayerItem::~tLayerItem() = default;

// Answers whether the state changed. An equal value never reaches ShowLayer, so m_visible has to
// agree with the real layer from the start.
bool tLayerItem::SetVisible(bool visible)
{
    if (visible == m_visible) {
        return false;
    }
    m_visible = visible;
    ShowLayer(visible);
    return true;
}

// The base has no use for the entry itself; derived classes apply their styles first and then call
// this for the visibility.
void tLayerItem::Apply(const tLayerStyle& /*entry*/, bool visible)
{
    static_cast<void>(SetVisible(visible));
}

// The starting visibility is read from the list, not from the style entry, so that the first
// SetVisible compares with what the layer really shows.
tBackdropLayerItem::tBackdropLayerItem(tLayerStyle& style,
                                       tBackdropDisplayList& list,
                                       std::uint8_t index)
    : tLayerItem(style, list.IsLayerVisible(index) != 0)
    , m_list(list)
    , m_index(index)
{}

void tBackdropLayerItem::ShowLayer(bool visible)
{
    m_list.SetLayerVisible(m_index, visible);
}

tBackdropPointItem::tBackdropPointItem(tLayerStyle& style,
                                       tBackdropDisplayList& list,
                                       std::uint8_t index,
                                       const tLayerSymbols& symbols)
    : tBackdropLayerItem(style, list, index)
    , m_symbols(symbols)
{}

void tBackdropPointItem::Apply(const tLayerStyle& entry, bool visible)
{
    const auto* point = dynamic_cast<const tPointLayerStyle*>(&entry);
    // Without a point entry, a symbol source or a bitmap, the layer keeps its present symbol, and
    // the visibility is still applied below.
    const tBitmap* bitmap =
        point != nullptr && m_symbols.symbolOf ? m_symbols.symbolOf(point->symbolNumber) : nullptr;
    if (bitmap != nullptr) {
        // A layer without symbols has nothing to change.
        static_cast<void>(
            m_list.SetLayerSymbolBitmap(m_index, *bitmap, 8, 8, m_symbols.transparent));
    }
    tLayerItem::Apply(entry, visible);
}

void tBackdropLineItem::Apply(const tLayerStyle& entry, bool visible)
{
    if (const auto* line = dynamic_cast<const tLineLayerStyle*>(&entry)) {
        const std::uint8_t colour = PaletteIndex(line->colour);
        // The width serves both the line and its markers. The last two arguments show the markers
        // and the lines: a set line flag gives false and true, so only one of the two is drawn.
        m_list.SetLayerLineStyle(m_index, colour, line->width, 0, kMarkerShape, line->width, colour,
                                 !line->lineFlag, line->lineFlag);
    }
    tLayerItem::Apply(entry, visible);
}

void tBackdropAreaItem::Apply(const tLayerStyle& entry, bool visible)
{
    if (const auto* area = dynamic_cast<const tAreaLayerStyle*>(&entry)) {
        const std::uint8_t colour = PaletteIndex(area->colour);
        // At most one of these is true, since the mode has a single value; kNoFill or any other
        // mode leaves both false and the area unfilled.
        const bool solid = area->fillMode == tAreaLayerStyle::kSolidFill;
        const bool hatched = area->fillMode == tAreaLayerStyle::kHatchFill;
        m_list.SetLayerAreaStyle(m_index, colour, area->width, 0, colour, solid, hatched,
                                 kFillHatch, kMarkerShape, area->width, colour, !area->lineFlag,
                                 area->lineFlag);
    }
    tLayerItem::Apply(entry, visible);
}

tDisplayListItem::tDisplayListItem(tLayerStyle& style,
                                   tDisplayList& list,
                                   tLayer* layer,
                                   bool visible)
    : tLayerItem(style, visible)
    , m_list(list)
    , m_layer(layer)
{}

void tDisplayListItem::MakeStyles(const tLayerStyle& entry, const tLayerSymbols& symbols)
{
    // Kept because a later Apply has to look up the bitmap again when the entry's symbol number
    // changes.
    m_symbols = symbols;
    const tEntryStyles made = MakeEntryStyles(entry, symbols);
    m_list.Lock();
    if (made.symbol) {
        // The styles in `made` are destroyed when this method ends, so the item keeps the pointers
        // AddStyle returns and Apply changes those in place. The casts rely on AddStyle answering
        // with a style of the class it was given.
        m_symbol = static_cast<tTransparentBitmapStyle*>(m_list.AddStyle(*made.symbol));
    }
    if (made.marker) {
        m_marker = static_cast<tFeatureMarkerStyle*>(m_list.AddStyle(*made.marker));
    }
    if (made.line) {
        m_line = static_cast<tFeatureLineStyle*>(m_list.AddStyle(*made.line));
    }
    if (made.fill) {
        m_fill = static_cast<tFillStyle*>(m_list.AddStyle(*made.fill));
    }
    m_list.Unlock();
}

void tDisplayListItem::Apply(const tLayerStyle& entry, bool visible)
{
    m_list.Lock();
    if (m_symbol != nullptr) {
        const auto* point = dynamic_cast<const tPointLayerStyle*>(&entry);
        if (point != nullptr && m_symbols.symbolOf) {
            m_symbol->SetSymbolBitmap(m_symbols.symbolOf(point->symbolNumber));
        }
    }
    // Styles that were not made for this layer are null, and ApplyEntryStyles skips them.
    ApplyEntryStyles(entry, m_marker, m_line, m_fill);
    m_list.Unlock();
    tLayerItem::Apply(entry, visible);
}

void tDisplayListItem::ShowLayer(bool visible)
{
    // An item may still be waiting for its layer; SetVisible then only records the state, and
    // AttachWaitingLayer passes it on later.
    if (m_layer != nullptr) {
        m_layer->SetVisibility(visible, 0xFFFFU);
    }
}

// ---------------------------------------------------------------------------
// tLayerItemMap

tLayerItemMap::tLayerItemMap(CLayerStyleTable& table)
    : m_table(table)
    , m_mode(table.GetMode())
{}

tLayerItemMap::~tLayerItemMap() = default;

// The table's mode overrules the single entry: under kAllHidden an entry marked visible still
// gives false. Only the other modes let the entry decide.
bool tLayerItemMap::VisibilityFor(bool entryVisible) const
{
    switch (m_mode) {
    case CLayerStyleTable::kAllShown:
        return true;
    case CLayerStyleTable::kAllHidden:
        return false;
    default:
        return entryVisible;
    }
}

tLayerStyle* tLayerItemMap::EntryOf(const tLayerKey& key, bool visible)
{
    return m_table.GetEntry(key, visible);
}

tLayer* tLayerItemMap::AddLayer(tDisplayList& list, const tLayerKey& key, const QString& name)
{
    auto* layer = new tLayer(name);
    layer->SetUserValue(static_cast<std::int32_t>(key.GetKindWord()));
    list.AddLayer(layer);  // the list deletes it
    return layer;
}

tLayer* tLayerItemMap::PlainLayer(tDisplayList& list, const tLayerKey& key, const QString& name)
{
    // A reference into the map: a new key starts as null and the assignment below fills its slot.
    // Later calls with the same key get the same layer, and their list and name are not used.
    tLayer*& plain = m_plainLayers[key];
    if (plain == nullptr) {
        plain = AddLayer(list, key, name);
    }
    return plain;
}

void tLayerItemMap::AttachWaitingLayer(tLayer* layer)
{
    tDisplayListItem* item = m_waiting;
    if (layer == nullptr || item == nullptr) {
        return;
    }
    // Cleared so that one layer is attached per waiting item; a further call does nothing until
    // another item waits. A null layer returns earlier and leaves the item waiting.
    m_waiting = nullptr;
    // The item is matched by address to find its key, whose kind word marks the layer just as
    // AddLayer does.
    for (const auto& [key, owned] : m_items) {
        if (owned.get() == item) {
            layer->SetUserValue(static_cast<std::int32_t>(key.GetKindWord()));
            break;
        }
    }
    item->SetLayer(layer);
    // The layer starts as the item counted itself, then follows the entry.
    layer->SetVisibility(item->IsVisible(), 0xFFFFU);
    // SetVisible skips equal values, which is why the layer was first set directly. An item
    // counted as visible under kAllHidden has its layer shown by that call and hidden by this one.
    static_cast<void>(item->SetVisible(VisibilityFor(item->GetStyle().visible)));
}

void tLayerItemMap::ApplyVisibility()
{
    for (const auto& [key, item] : m_items) {
        static_cast<void>(item->SetVisible(VisibilityFor(item->GetStyle().visible)));
    }
}

bool tLayerItemMap::Apply(const CLayerStyleTable& edited)
{
    // Compared before m_mode is overwritten. A new mode can change the visibility of entries that
    // were not edited, so it makes the loop apply those as well: on a switch to kAllHidden, an
    // entry with `changed` false is still hidden.
    const bool modeChanged = m_mode != edited.GetMode();
    m_mode = edited.GetMode();
    bool applied = false;
    for (const auto& [key, item] : m_items) {
        // Items whose key the edited table lacks keep their styles and visibility. The result
        // tells whether any item was applied, so a new mode with no matching entry still answers
        // false.
        const tLayerStyle* entry = edited.Find(key);
        if (entry != nullptr && (entry->changed || modeChanged)) {
            item->Apply(*entry, VisibilityFor(entry->visible));
            applied = true;
        }
    }
    return applied;
}

void tLayerItemMap::CloneStylesInto(CLayerStyleTable& table) const
{
    for (const auto& [key, item] : m_items) {
        // Clones go in, so edits made in that table leave the items' own entries alone until they
        // are applied.
        static_cast<void>(table.Insert(item->GetStyle().Clone()));
    }
}

tLayerItem* tLayerItemMap::Find(const tLayerKey& key) const
{
    const auto found = m_items.find(key);
    return found == m_items.end() ? nullptr : found->second.get();
}
