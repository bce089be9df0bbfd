/*
 * Turns display list items into plain values that tests can compare. DumpItems() collects the
 * items, restores the order of adding and passes them to DumpItem(), which switches on the item
 * type to read the geometry, colour and text; OfKind() then narrows the result. OwningList is the
 * list to import into: it removes its items and layers when it goes out of scope, and looks layers
 * up by name.
 */
#pragma once

// A display list as a canonical dump of its items in the order they were
// added: kind, layer, colour and points; and a list that deletes what the
// importers gave it.

#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Item.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/items/CircleItem.h"
#include "graphics/items/ItemTypes.h"
#include "graphics/items/LineStringItems.h"
#include "graphics/items/LinkItems.h"
#include "graphics/items/PointItems.h"
#include "graphics/items/PolylineItem.h"
#include "graphics/items/SegmentItems.h"
#include "graphics/items/TextItems.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/MarkerStyle.h"

#include <QString>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace velmor::test {

// Holds the layer by name and not by pointer, so that part of a dump stays readable after the list
// has gone. Fields that a kind does not use keep their defaults, such as -1 for the alignment of
// anything but text.
struct DumpedItem
{
    // OfKind() compares the whole string, so links are asked for as "linkline" or "linkarc". A
    // type without a case in DumpItem() appears as "type " and its number.
    std::string kind;  // symbol marker segment arc circle polyline linestring text mtext link
    std::string layer;
    tColor colour;
    std::vector<double> points;  // x, y of each point; a circle adds its radius
    QString text;
    double height = 0.0;
    double yaw = 0.0;
    int horizontal = -1;
    int vertical = -1;
    bool visible = true;
};

// A null style, or one that is not a tLineStyle, yields the default colour, so callers need no
// check.
inline tColor LineColour(tLineStyleBase* style)
{
    auto* line = dynamic_cast<tLineStyle*>(style);
    return line != nullptr ? line->GetColor() : tColor();
}

// The static_casts below are unchecked and rest on GetType() matching the class; a new case must
// cast to a class that the type really has.
inline DumpedItem DumpItem(tItem& item)
{
    DumpedItem d;
    d.layer = item.GetLayer() != nullptr ? item.GetLayer()->GetName().toStdString() : "";
    d.visible = item.IsVisible();
    // Points are stored flat: point i is at points[2 * i] and points[2 * i + 1].
    const auto xy = [&d](double x, double y) {
        d.points.insert(d.points.end(), {x, y});
    };
    switch (item.GetType()) {
    case kSymbolItemType:
    case kMarkerItemType: {
        auto& p = static_cast<tPointItem&>(item);
        d.kind = item.GetType() == kSymbolItemType ? "symbol" : "marker";
        const tPoint3 at = p.GetPosition();
        xy(at.x, at.y);
        // Another point style leaves the default colour in place.
        if (auto* marker = dynamic_cast<tMarkerStyle*>(p.GetPointStyle())) {
            d.colour = marker->GetColor();
        }
        break;
    }
    case kLineSegmentItemType: {
        auto& s = static_cast<tLineSegmentItem&>(item);
        d.kind = "segment";
        xy(s.GetStart().x(), s.GetStart().y());
        xy(s.GetEnd().x(), s.GetEnd().y());
        d.colour = LineColour(s.GetLineStyleBase());
        break;
    }
    case kArcItemType: {
        auto& a = static_cast<tArcItem&>(item);
        d.kind = "arc";
        xy(a.GetStart().x(), a.GetStart().y());
        xy(a.GetEnd().x(), a.GetEnd().y());
        // The centre comes after both ends, so an arc has six numbers.
        xy(a.GetCentre().x(), a.GetCentre().y());
        d.colour = LineColour(a.GetLineStyleBase());
        break;
    }
    case kCircleItemType: {
        auto& c = static_cast<tCircleItem&>(item);
        d.kind = "circle";
        xy(c.GetCentre().x, c.GetCentre().y);
        // The radius makes three numbers, an odd count; code that walks points in pairs must treat
        // circles apart.
        d.points.push_back(c.GetRadius());
        d.colour = LineColour(c.GetLineStyleBase());
        break;
    }
    case kPolylineItemType: {
        auto& p = static_cast<tPolylineItem&>(item);
        d.kind = "polyline";
        for (const tPoint3& v : p.GetPoints()) {
            xy(v.x, v.y);
        }
        d.colour = LineColour(p.GetLineStyleBase());
        break;
    }
    case kLineStringItemType: {
        auto& l = static_cast<tLineStringItem&>(item);
        d.kind = "linestring";
        for (const QPointF& v : l.GetPoints()) {
            xy(v.x(), v.y());
        }
        // Unlike the other cases, this one starts from GetLineStyle() and needs a cast to reach
        // the base that LineColour() takes.
        d.colour = LineColour(dynamic_cast<tLineStyleBase*>(l.GetLineStyle()));
        break;
    }
    case kLinkLineItemType:
    case kLinkArcItemType: {
        auto& l = static_cast<tLinkItem&>(item);
        d.kind = item.GetType() == kLinkLineItemType ? "linkline" : "linkarc";
        // A link is dumped by the current positions of the two items it joins, so both must be set
        // and still alive.
        xy(l.GetFirst()->GetPosition().x, l.GetFirst()->GetPosition().y);
        xy(l.GetSecond()->GetPosition().x, l.GetSecond()->GetPosition().y);
        d.colour = LineColour(l.GetLineStyleBase());
        break;
    }
    case kStyledTextItemType:
    case kMultiLineTextItemType: {
        auto& t = static_cast<tStyledTextItem&>(item);
        d.kind = item.GetType() == kStyledTextItemType ? "text" : "mtext";
        xy(t.GetAnchor().x, t.GetAnchor().y);
        d.text = t.GetText();
        d.colour = t.GetColour();
        d.height = t.GetHeight();
        d.yaw = t.GetYaw();
        // Passed as outputs and started at 0, so a text whose alignment is not filled in dumps 0,
        // while -1 marks an item that is no text.
        std::int32_t h = 0;
        std::int32_t v = 0;
        (void)t.GetAlignment(h, v);
        d.horizontal = h;
        d.vertical = v;
        break;
    }
    default:
        // Keeps an unhandled item in the dump, with its layer and visibility but no points, so
        // that counts and order still hold.
        d.kind = "type " + std::to_string(item.GetType());
        break;
    }
    return d;
}

/// The items in the order they were added.
inline std::vector<DumpedItem> DumpItems(tDisplayList& list)
{
    std::vector<tItem*> items;
    list.CollectItems(items, nullptr, nullptr);
    // Items added as A, B, C are collected as C, B, A; expected values in tests depend on this
    // reversal.
    std::reverse(items.begin(), items.end());  // the list keeps the newest first
    std::vector<DumpedItem> out;
    out.reserve(items.size());
    for (tItem* item : items) {
        out.push_back(DumpItem(*item));
    }
    return out;
}

/// The items of one kind.
inline std::vector<DumpedItem> OfKind(const std::vector<DumpedItem>& items, const std::string& kind)
{
    std::vector<DumpedItem> out;
    // Keeps the relative order of the matches and copies them, so the result does not depend on
    // the input vector.
    std::copy_if(items.begin(), items.end(), std::back_inserter(out),
                 [&kind](const DumpedItem& d) { return d.kind == kind; });
    return out;
}

/// A display list that deletes the items and layers handed to it.
class OwningList : public tDisplayList
{
public:
    OwningList() = default;
    ~OwningList() override
    {
        // Items go first because they refer to their layers through GetLayer(); the other order
        // would leave them with pointers to removed layers.
        RemoveAllItems();
        RemoveAllLayers();
    }
    // A copy would hold the same pointers, and both destructors would remove them.
    OwningList(const OwningList&) = delete;
    OwningList& operator=(const OwningList&) = delete;

    // Matches the exact case and returns the first hit, or null if there is none. The list still
    // owns the layer, so callers must not delete it.
    [[nodiscard]] tLayer* FindLayer(const QString& name) const
    {
        for (tLayer* layer : GetLayerList()) {
            if (layer->GetName() == name) {
                return layer;
            }
        }
        return nullptr;
    }
    // Ignores case, unlike FindLayer(): layers "Wall" and "WALL" count as 2 for either name, which
    // exposes duplicates that differ in case alone.
    [[nodiscard]] int CountLayers(const QString& name) const
    {
        int n = 0;
        for (tLayer* layer : GetLayerList()) {
            n += layer->GetName().compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
        }
        return n;
    }
};

}  // namespace velmor::test
