/*
 * Puts the shapes of time line bars into a display list and takes them out again. A bar's
 * constructor allocates its items and hands them to AddItem, which sets owner and layer before the
 * list gets them; Remove goes the other way, taking the items out and deleting them. The
 * destructors delete no items, so whoever drops a bar must call Remove first or take the items
 * from the list some other way. After Remove the item pointers are null, and the query methods
 * fall back to neutral answers such as 0.0, false or the unset point.
 */
#include "views/timeline/TimeBars.h"

#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/items/LineStringItems.h"
#include "graphics/items/PointItems.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The corner order matters: points 0 and 1 lie at x0, points 2 and 3 at x1. GetStart, GetEnd and
// SetEnd pick corners by these indices, and their size checks expect exactly four points.
std::unique_ptr<tPoint2Vector> Rectangle(double x0, double x1, double bottom, double top)
{
    return std::make_unique<tPoint2Vector>(
        tPoint2Vector{{x0, bottom}, {x0, top}, {x1, top}, {x1, bottom}});
}

// Asks the layer's port mask, not the item's own, which is what ExtendRange looks at.
bool LayerShown(const tItem* item)
{
    return item != nullptr && item->GetLayer() != nullptr && item->GetLayer()->GetPortMask() != 0;
}

}  // namespace

// --- tTimeBar

tPoint3 tTimeBar::GetReferencePoint() const
{
    return {kUnset, kUnset, kUnset};
}

void tTimeBar::Widen(bool& has, double& first, double& last, double a, double b)
{
    // The first pair is taken as it is, so the caller's starting values of first and last don't
    // matter. Example: (5, 8) gives [5, 8], then (3, 6) gives [3, 8].
    if (!has) {
        first = a;
        last = b;
        has = true;
        return;
    }
    first = std::min(first, a);
    last = std::max(last, b);
}

void tTimeBar::AddItem(tDisplayList& list, tLayer* layer, tItem& item)
{
    // The items keep a plain pointer to the bar, so the bar must stay at its address while they
    // are in the list. Moving the unique_ptr that holds it doesn't change that address.
    item.SetOwner(m_entryIndex == -1 ? nullptr : this);
    item.SetLayer(layer);
    list.AddItem(&item, m_draw);
}

// Clears the caller's pointer before deleting, and does nothing on null, so a second Remove of the
// same bar has no effect.
void tTimeBar::RemoveItem(tItem*& item)
{
    if (item == nullptr) {
        return;
    }
    tItem* const removing = std::exchange(item, nullptr);
    // An item that is in no list has nothing to be taken out of and is just deleted.
    if (tDisplayList* list = removing->GetDisplayList(); list != nullptr && removing->IsInList()) {
        // A bar's items carry no attachments: the list hands back only the
        // item itself.
        tItemList removed;
        list->RemoveItem(removed, removing);
    }
    delete removing;
}

// --- tPositionBar

tPositionBar::tPositionBar(std::int32_t entryIndex,
                           tDisplayList& list,
                           tLayer* layer,
                           double seconds,
                           tPointStyle* symbol,
                           bool draw)
    : tTimeBar(entryIndex, draw)
    , m_item(new tSymbolItem(seconds, kY, symbol))
{
    AddItem(list, layer, *m_item);
}

tPositionBar::~tPositionBar() = default;

void tPositionBar::Select()
{
    if (m_item != nullptr) {
        m_item->SetSelected(true);
    }
}

void tPositionBar::Deselect()
{
    if (m_item != nullptr) {
        m_item->SetSelected(false);
    }
}

double tPositionBar::GetMiddle() const
{
    return m_item != nullptr ? m_item->GetPosition().x : 0.0;
}

void tPositionBar::ExtendRange(bool& has, double& first, double& last) const
{
    // A note is a single instant, so both ends passed to Widen are the same x.
    if (m_item != nullptr && m_item->GetPortMask() != 0) {
        const double x = m_item->GetPosition().x;
        Widen(has, first, last, x, x);
    }
}

tPoint3 tPositionBar::GetReferencePoint() const
{
    return m_item != nullptr ? m_item->GetPosition() : tTimeBar::GetReferencePoint();
}

bool tPositionBar::IsVisible() const
{
    return LayerShown(m_item);
}

void tPositionBar::Remove()
{
    // RemoveItem needs a reference to a tItem pointer, to which the member of a derived pointer
    // type can't bind; hence the local.
    tItem* item = std::exchange(m_item, nullptr);
    RemoveItem(item);
}

// --- tSpanBar

tSpanBar::tSpanBar(std::int32_t entryIndex,
                   tDisplayList& list,
                   tLayer* layer,
                   double start,
                   double end,
                   bool raised,
                   tLineStyleBase* barLine,
                   tFillStyle* barFill,
                   bool draw)
    : tTimeBar(entryIndex, draw)
    , m_list(list)
    , m_layer(layer)
    , m_y0(raised ? kRaisedY : 0.0)
{
    // The rectangle covers y 0 to 3, or 28 to 31 when raised. Start and end may be equal: a
    // capture bar begins with no width and grows through SetEnd.
    auto* span = new tFilledPolylineItem(Rectangle(start, end, m_y0, m_y0 + 3.0), barLine, barFill);
    m_span = span;
    AddItem(list, layer, *span);
}

tSpanBar::~tSpanBar() = default;

double tSpanBar::GetStart() const
{
    return m_span != nullptr && m_span->GetPoints().size() == 4 ? m_span->GetPoints()[0].x() : 0.0;
}

double tSpanBar::GetEnd() const
{
    return m_span != nullptr && m_span->GetPoints().size() == 4 ? m_span->GetPoints()[2].x() : 0.0;
}

double tSpanBar::GetMiddle() const
{
    return (GetStart() + GetEnd()) / 2.0;
}

void tSpanBar::ExtendRange(bool& has, double& first, double& last) const
{
    if (m_span != nullptr && m_span->GetPortMask() != 0) {
        // An end before its start: the span covers both.
        Widen(has, first, last, std::min(GetStart(), GetEnd()), std::max(GetStart(), GetEnd()));
    }
}

bool tSpanBar::IsVisible() const
{
    return LayerShown(m_span);
}

void tSpanBar::Remove()
{
    tItem* item = std::exchange(m_span, nullptr);
    RemoveItem(item);
}

// Works on a copy of the points and hands the item a complete new set. Example: a bar from 10 to
// 10, extended to 12.5, gets the corners (10, 0), (10, 3), (12.5, 3), (12.5, 0). An end before the
// start is accepted.
void tSpanBar::SetEnd(double seconds)
{
    if (m_span == nullptr) {
        return;
    }
    auto points = std::make_unique<tPoint2Vector>(m_span->GetPoints());
    if (points->size() != 4) {
        return;
    }
    (*points)[2].setX(seconds);
    (*points)[3].setX(seconds);
    m_span->SetPoints(std::move(points));
}

// --- tMarkedSpanBar

tMarkedSpanBar::~tMarkedSpanBar() = default;

// Meant for the constructors of derived bars: by then the span is in the list and GetY0, GetList
// and GetLayer are set. The marker must not be null.
void tMarkedSpanBar::AddMarker(tItem* marker)
{
    m_marker = marker;
    AddItem(GetList(), GetLayer(), *marker);
}

void tMarkedSpanBar::Select()
{
    if (m_marker != nullptr) {
        m_marker->SetSelected(true);
    }
}

void tMarkedSpanBar::Deselect()
{
    if (m_marker != nullptr) {
        m_marker->SetSelected(false);
    }
}

// Takes both items out, the marker first; the base class knows just the span.
void tMarkedSpanBar::Remove()
{
    tItem* marker = std::exchange(m_marker, nullptr);
    RemoveItem(marker);
    tSpanBar::Remove();
}

// --- the feature bars

tPointFeatureBar::tPointFeatureBar(std::int32_t entryIndex,
                                   tDisplayList& list,
                                   tLayer* layer,
                                   double start,
                                   double end,
                                   bool raised,
                                   tLineStyleBase* barLine,
                                   tFillStyle* barFill,
                                   tPointStyle* symbol,
                                   bool draw)
    : tMarkedSpanBar(entryIndex, list, layer, start, end, raised, barLine, barFill, draw)
{
    // Example: a raised bar from 10 to 20 has its symbol at x 15, y 28 + 14 = 42.
    AddMarker(new tSymbolItem((start + end) / 2.0, GetY0() + 14.0, symbol));
}

tPoint3 tPointFeatureBar::GetReferencePoint() const
{
    // The marker is held as a plain tItem. After Remove it is null, the cast gives null too, and
    // the unset point is returned.
    const auto* symbol = dynamic_cast<const tSymbolItem*>(GetMarker());
    return symbol != nullptr ? symbol->GetPosition() : tTimeBar::GetReferencePoint();
}

tLineFeatureBar::tLineFeatureBar(std::int32_t entryIndex,
                                 tDisplayList& list,
                                 tLayer* layer,
                                 double start,
                                 double end,
                                 bool raised,
                                 tLineStyleBase* barLine,
                                 tFillStyle* barFill,
                                 tLineStyleBase* typeLine,
                                 bool draw)
    : tMarkedSpanBar(entryIndex, list, layer, start, end, raised, barLine, barFill, draw)
{
    // y is 8, or 36 on a raised bar.
    const double y = GetY0() + 8.0;
    AddMarker(new tLineStringItem(
        std::make_unique<tPoint2Vector>(tPoint2Vector{{start, y}, {end, y}}), typeLine));
}

tAreaFeatureBar::tAreaFeatureBar(std::int32_t entryIndex,
                                 tDisplayList& list,
                                 tLayer* layer,
                                 double start,
                                 double end,
                                 bool raised,
                                 tLineStyleBase* barLine,
                                 tFillStyle* barFill,
                                 tLineStyleBase* typeLine,
                                 tFillStyle* hollowFill,
                                 bool draw)
    : tMarkedSpanBar(entryIndex, list, layer, start, end, raised, barLine, barFill, draw)
{
    // The outline spans y 11 to 17, or 39 to 45 when raised, clear of the 3-pixel span below it.
    AddMarker(new tFilledPolylineItem(Rectangle(start, end, GetY0() + 11.0, GetY0() + 17.0),
                                      typeLine, hollowFill));
}
