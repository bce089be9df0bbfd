#include "backgrounds/LayerItems.h"

#include "backgrounds/LayerStyles.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"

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
