#include "backgrounds/LayerItems.h"

#include "backgrounds/LayerEntryStyles.h"
#include "backgrounds/LayerStyles.h"
#include "core/messages/ResString.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/paint/FillStyle.h"
#include "mapview/artists/FeatureLineStyle.h"
#include "mapview/artists/FeatureMarkerStyle.h"
#include "mapview/artists/TransparentBitmapStyle.h"
#include "readers/shape/ShapefileReader.h"

#include <QFileInfo>

#include <algorithm>

namespace {

/// Shape and size of the markers a line layer shows when it does not draw
/// its lines.
constexpr std::uint8_t kMarkerShape = 3;
constexpr std::uint8_t kFillHatch = 5;

/// A name ending in ".SHP" (any case) cut to its base name, the folder
/// gone whichever separator it was written with; other names as they are.
QString ShapefileBaseName(const QString& name)
{
    if (!name.endsWith(QStringLiteral(".shp"), Qt::CaseInsensitive)) {
        return name;
    }
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    return name.mid(slash + 1).chopped(4);
}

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

bool tLayerItem::SetVisible(bool visible)
{
    if (visible == m_visible) {
        return false;
    }
    m_visible = visible;
    ShowLayer(visible);
    return true;
}

void tLayerItem::Apply(const tLayerStyle& /*entry*/, bool visible)
{
    static_cast<void>(SetVisible(visible));
}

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
        m_list.SetLayerLineStyle(m_index, colour, line->width, 0, kMarkerShape, line->width, colour,
                                 !line->lineFlag, line->lineFlag);
    }
    tLayerItem::Apply(entry, visible);
}

void tBackdropAreaItem::Apply(const tLayerStyle& entry, bool visible)
{
    if (const auto* area = dynamic_cast<const tAreaLayerStyle*>(&entry)) {
        const std::uint8_t colour = PaletteIndex(area->colour);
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
    m_symbols = symbols;
    const tEntryStyles made = MakeEntryStyles(entry, symbols);
    m_list.Lock();
    if (made.symbol) {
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
    ApplyEntryStyles(entry, m_marker, m_line, m_fill);
    m_list.Unlock();
    tLayerItem::Apply(entry, visible);
}

void tDisplayListItem::ShowLayer(bool visible)
{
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

void tLayerItemMap::AddBackdropLayers(tBackdropDisplayList& list, const tLayerSymbols& symbols)
{
    const std::uint8_t count = list.GetLayerCount();
    for (unsigned i = 0; i < count; ++i) {
        const auto index = static_cast<std::uint8_t>(i);
        const QString name = ShapefileBaseName(list.GetLayerName(index));
        const tLayerKey key(list.GetLayerUserValue(index), name.toUtf8());
        tLayerStyle* entry = m_table.GetEntry(key, list.IsLayerVisible(index) != 0);
        if (entry == nullptr) {
            continue;  // a kind of layer without a style
        }
        std::unique_ptr<tLayerItem> item;
        switch (static_cast<tLayerKind>(key.GetLayerKind())) {
        case tLayerKind::kPoint:
            item = std::make_unique<tBackdropPointItem>(*entry, list, index, symbols);
            break;
        case tLayerKind::kLine:
            item = std::make_unique<tBackdropLineItem>(*entry, list, index);
            break;
        case tLayerKind::kArea:
            item = std::make_unique<tBackdropAreaItem>(*entry, list, index);
            break;
        case tLayerKind::kLayer:
            item = std::make_unique<tBackdropLayerItem>(*entry, list, index);
            break;
        case tLayerKind::kImage:
            continue;
        }
        if (!item) {
            continue;
        }
        item->Apply(*entry, VisibilityFor(entry->visible));
        m_items.emplace(key, std::move(item));
    }
}

void tLayerItemMap::AddDxfLayers(tDisplayList& list)
{
    for (tLayer* layer : list.GetLayerList()) {
        const tLayerKey key(static_cast<int>(tLayerKind::kLayer), 2, layer->GetName(), false);
        layer->SetUserValue(static_cast<std::int32_t>(key.GetKindWord()));
        const bool shown = layer->GetPortMask() != 0;
        tLayerStyle* entry = m_table.GetEntry(key, shown);
        auto item = std::make_unique<tDisplayListItem>(*entry, list, layer, shown);
        static_cast<void>(item->SetVisible(VisibilityFor(entry->visible)));
        m_items.emplace(key, std::move(item));
    }
}

tLayer* tLayerItemMap::GetFeatureLayer(tDisplayList& list,
                                       const QString& name,
                                       int featureType,
                                       const tLayerSymbols& symbols,
                                       tDisplayListItem** item)
{
    constexpr int kUnknownType = 999;
    constexpr int kUnknownTypeName = 6877;
    tLayerKind kind = tLayerKind::kLayer;
    switch (featureType) {
    case 1:
    case 4:
        kind = tLayerKind::kPoint;
        break;
    case 2:
    case kUnknownType:
        kind = tLayerKind::kLine;
        break;
    case 3:
        kind = tLayerKind::kArea;
        break;
    default:
        break;
    }
    const bool unknown = featureType == kUnknownType;
    const QString layerName = unknown ? LoadResString(kUnknownTypeName) : name;
    const tLayerKey key(static_cast<int>(kind), 0, layerName, unknown);
    if (item != nullptr) {
        *item = nullptr;
    }
    if (kind == tLayerKind::kLayer) {
        tLayer*& plain = m_plainLayers[key];
        if (plain == nullptr) {
            plain = new tLayer(layerName);
            plain->SetUserValue(static_cast<std::int32_t>(key.GetKindWord()));
            list.AddLayer(plain);  // the list deletes it
        }
        return plain;
    }
    if (auto* found = dynamic_cast<tDisplayListItem*>(Find(key))) {
        if (item != nullptr) {
            *item = found;
        }
        return found->GetLayer();
    }
    auto* layer = new tLayer(layerName);
    layer->SetUserValue(static_cast<std::int32_t>(key.GetKindWord()));
    list.AddLayer(layer);  // the list deletes it
    tLayerStyle* entry = m_table.GetEntry(key, true);
    auto made = std::make_unique<tDisplayListItem>(*entry, list, layer, layer->GetPortMask() != 0);
    made->MakeStyles(*entry, symbols);
    made->Apply(*entry, VisibilityFor(entry->visible));
    if (item != nullptr) {
        *item = made.get();
    }
    m_items.emplace(key, std::move(made));
    return layer;
}

tLayer* tLayerItemMap::AddImage(tDisplayList& list, const QString& path, int sourceKind)
{
    const QString base = QFileInfo(path).completeBaseName();
    const tLayerKey key(static_cast<int>(tLayerKind::kImage), sourceKind, base, false);
    auto* layer = new tLayer(base);
    layer->SetUserValue(static_cast<std::int32_t>(key.GetKindWord()));
    list.AddLayer(layer);  // the list deletes it
    tLayerStyle* entry = m_table.GetEntry(key, true);
    auto item = std::make_unique<tDisplayListItem>(*entry, list, layer, layer->GetPortMask() != 0);
    static_cast<void>(item->SetVisible(VisibilityFor(entry->visible)));
    m_items.emplace(key, std::move(item));
    return layer;
}

void tLayerItemMap::AddShapefile(tDisplayList& list,
                                 const QString& path,
                                 int shapeKind,
                                 const tLayerSymbols& symbols,
                                 tPointStyle** pointStyle,
                                 tLineStyleBase** lineStyle)
{
    constexpr int kShapefileSource = 6;
    if (pointStyle != nullptr) {
        *pointStyle = nullptr;
    }
    if (lineStyle != nullptr) {
        *lineStyle = nullptr;
    }
    tLayerKind kind = tLayerKind::kLayer;
    switch (shapeKind) {
    case tShapefileReader::kKindPoint:
    case tShapefileReader::kKindPointZ:
    case tShapefileReader::kKindMultiPoint:
    case tShapefileReader::kKindMultiPointZ:
        kind = tLayerKind::kPoint;
        break;
    case tShapefileReader::kKindPolyline:
    case tShapefileReader::kKindPolylineZ:
    case tShapefileReader::kKindPolygon:
    case tShapefileReader::kKindPolygonZ:
        kind = tLayerKind::kLine;
        break;
    default:
        return;  // measured shapes and unknown kinds draw nothing
    }
    const QString base = QFileInfo(path).completeBaseName();
    const tLayerKey key(static_cast<int>(kind), kShapefileSource, base, false);
    tLayerStyle* entry = m_table.GetEntry(key, true);
    if (entry == nullptr) {
        return;
    }
    auto item = std::make_unique<tDisplayListItem>(*entry, list, nullptr, true);
    item->MakeStyles(*entry, symbols);
    item->Apply(*entry, true);
    if (pointStyle != nullptr && kind == tLayerKind::kPoint) {
        *pointStyle = item->GetSymbolStyle();
    }
    if (lineStyle != nullptr && kind == tLayerKind::kLine) {
        *lineStyle = item->GetLineStyle();
    }
    m_shapefileItem = item.get();
    m_items.emplace(key, std::move(item));
}

void tLayerItemMap::AttachShapefileLayer(tLayer* layer)
{
    tDisplayListItem* item = m_shapefileItem;
    if (layer == nullptr || item == nullptr) {
        return;
    }
    m_shapefileItem = nullptr;
    for (const auto& [key, owned] : m_items) {
        if (owned.get() == item) {
            layer->SetUserValue(static_cast<std::int32_t>(key.GetKindWord()));
            break;
        }
    }
    item->SetLayer(layer);
    // The layer starts as the item counted itself, then follows the entry.
    layer->SetVisibility(item->IsVisible(), 0xFFFFU);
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
    const bool modeChanged = m_mode != edited.GetMode();
    m_mode = edited.GetMode();
    bool applied = false;
    for (const auto& [key, item] : m_items) {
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
        static_cast<void>(table.Insert(item->GetStyle().Clone()));
    }
}

tLayerItem* tLayerItemMap::Find(const tLayerKey& key) const
{
    const auto found = m_items.find(key);
    return found == m_items.end() ? nullptr : found->second.get();
}
