#pragma once

#include "backgrounds/LayerKey.h"
#include "graphics/paint/Color.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class CLayerStyleTable;
class tBackdropDisplayList;
class tDisplayList;
class tFeatureLineStyle;
class tFeatureMarkerStyle;
class tFillStyle;
class tLayer;
class tTransparentBitmapStyle;
class tLayerStyle;
class tBitmap;
class tLineStyleBase;
class tPointStyle;

/// What the point layers of backgrounds draw with: the bitmap of a symbol
/// number (1 .. count; the symbol set's GetSymbol), and the colour the
/// symbols' bitmaps keep transparent.
struct tLayerSymbols
{
    std::function<const tBitmap*(int number)> symbolOf;
    tColor transparent = tColor::FromPalette(1);
};

/// Binds one layer of one loaded background to its style entry and pushes
/// the entry's look and visibility into the drawing.
class tLayerItem
{
public:
    tLayerItem(tLayerStyle& style, bool visible);
    virtual ~tLayerItem();
    tLayerItem(const tLayerItem&) = delete;
    tLayerItem& operator=(const tLayerItem&) = delete;

    /// Shows or hides the layer; false, doing nothing, when unchanged.
    bool SetVisible(bool visible);
    [[nodiscard]] bool IsVisible() const { return m_visible; }
    /// The entry of the table the item was made with.
    [[nodiscard]] tLayerStyle& GetStyle() const { return m_style; }
    /// The entry's look into the drawing, then the visibility.
    virtual void Apply(const tLayerStyle& entry, bool visible);

protected:
    virtual void ShowLayer(bool visible) = 0;

private:
    tLayerStyle& m_style;
    bool m_visible;
};

/// A layer of a fast backdrop list: shown or hidden as a whole. The setters
/// of the list take its lock, so the drawing thread may be drawing.
class tBackdropLayerItem : public tLayerItem
{
public:
    tBackdropLayerItem(tLayerStyle& style, tBackdropDisplayList& list, std::uint8_t index);

protected:
    void ShowLayer(bool visible) override;
    tBackdropDisplayList& m_list;
    const std::uint8_t m_index;
};

/// Point layers take the entry's symbol bitmap, its hot spot at (8, 8).
class tBackdropPointItem : public tBackdropLayerItem
{
public:
    tBackdropPointItem(tLayerStyle& style,
                       tBackdropDisplayList& list,
                       std::uint8_t index,
                       const tLayerSymbols& symbols);
    void Apply(const tLayerStyle& entry, bool visible) override;

private:
    tLayerSymbols m_symbols;
};

/// Line layers take the palette index of the colour, the width, and lines
/// (the line flag) or markers.
class tBackdropLineItem : public tBackdropLayerItem
{
public:
    using tBackdropLayerItem::tBackdropLayerItem;
    void Apply(const tLayerStyle& entry, bool visible) override;
};

/// Area layers take the palette index of the line colour for every colour,
/// the width, the fill (254 solid for fill mode 1, hatch 5 for fill mode 2,
/// 255 none otherwise) and lines or markers.
class tBackdropAreaItem : public tBackdropLayerItem
{
public:
    using tBackdropLayerItem::tBackdropLayerItem;
    void Apply(const tLayerStyle& entry, bool visible) override;
};

/// A layer of a display list (a DXF layer, an image, or a feature type's
/// layer): shown or hidden in every port. Its styles, when it has them, are
/// the display list's (added to it, owned by it) and change under the
/// list's lock.
class tDisplayListItem : public tLayerItem
{
public:
    tDisplayListItem(tLayerStyle& style, tDisplayList& list, tLayer* layer, bool visible);

    [[nodiscard]] tLayer* GetLayer() const { return m_layer; }
    /// The layer the item shows and hides from now on (a shapefile's layer
    /// comes after its item).
    void SetLayer(tLayer* layer) { m_layer = layer; }
    [[nodiscard]] tTransparentBitmapStyle* GetSymbolStyle() const { return m_symbol; }
    [[nodiscard]] tFeatureMarkerStyle* GetMarkerStyle() const { return m_marker; }
    [[nodiscard]] tFeatureLineStyle* GetLineStyle() const { return m_line; }
    [[nodiscard]] tFillStyle* GetFillStyle() const { return m_fill; }

    /// Makes the entry's styles (tEntryStyles) in the list and applies them.
    void MakeStyles(const tLayerStyle& entry, const tLayerSymbols& symbols);
    void Apply(const tLayerStyle& entry, bool visible) override;

protected:
    void ShowLayer(bool visible) override;

private:
    tDisplayList& m_list;
    tLayer* m_layer;
    tLayerSymbols m_symbols;
    tTransparentBitmapStyle* m_symbol = nullptr;  // the list's
    tFeatureMarkerStyle* m_marker = nullptr;      // the list's
    tFeatureLineStyle* m_line = nullptr;          // the list's
    tFillStyle* m_fill = nullptr;                 // the list's
};

/// The layer items of one loaded background, by key, over the layer-style
/// table (not owned), with the table's visibility mode as last applied.
class tLayerItemMap
{
public:
    explicit tLayerItemMap(CLayerStyleTable& table);
    ~tLayerItemMap();
    tLayerItemMap(const tLayerItemMap&) = delete;
    tLayerItemMap& operator=(const tLayerItemMap&) = delete;

    /// Mode 1: true, mode 2: false, mode 0: the entry's flag.
    [[nodiscard]] bool VisibilityFor(bool entryVisible) const;

    // Each format keys and styles its own layers (backgrounds/kinds/) with
    // what follows.

    /// The table's entry of the key, made when missing with the given
    /// visible flag; null for a layer kind above 4.
    [[nodiscard]] tLayerStyle* EntryOf(const tLayerKey& key, bool visible);
    /// The map keeps the item under the key (several items may share one).
    template <typename tItem>
    tItem& Add(const tLayerKey& key, std::unique_ptr<tItem> item)
    {
        tItem& added = *item;
        m_items.emplace(key, std::move(item));
        return added;
    }
    /// A new layer named `name` in the list (which deletes it), its user
    /// value the key's kind word.
    static tLayer* AddLayer(tDisplayList& list, const tLayerKey& key, const QString& name);
    /// The layer of a key that gets no item: made (AddLayer) on first use,
    /// the same one after.
    tLayer* PlainLayer(tDisplayList& list, const tLayerKey& key, const QString& name);
    /// The item, kept by the map, waits for the layer its reader makes after
    /// it (AttachWaitingLayer).
    void WaitForLayer(tDisplayListItem& item) { m_waiting = &item; }
    /// The layer (may be null) joins the waiting item: it takes the item's
    /// key's kind word as user value and the item's visibility. Nothing
    /// without a layer or an item.
    void AttachWaitingLayer(tLayer* layer);
    /// Every item shown or hidden as its entry and the mode say.
    void ApplyVisibility();
    /// The edited table's mode; every item whose edited entry is marked
    /// changed (every item when the mode changed) takes it. True when any
    /// item did.
    bool Apply(const CLayerStyleTable& edited);
    /// A clone of each item's entry into the table (none where the key is
    /// there already).
    void CloneStylesInto(CLayerStyleTable& table) const;

    [[nodiscard]] std::size_t GetCount() const { return m_items.size(); }
    /// The first item of the key, or null.
    [[nodiscard]] tLayerItem* Find(const tLayerKey& key) const;

private:
    std::multimap<tLayerKey, std::unique_ptr<tLayerItem>> m_items;
    std::map<tLayerKey, tLayer*> m_plainLayers;  // layers without items
    tDisplayListItem* m_waiting = nullptr;       // waiting for its layer
    CLayerStyleTable& m_table;
    int m_mode;
};
