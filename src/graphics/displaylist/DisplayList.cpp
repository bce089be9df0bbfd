/*
 * Keeps items both in a linked list, for passes over everything, and in a spatial index, for
 * searches by rectangle, and draws them into the registered ports. A draw runs at once on the
 * calling thread or becomes a request holding an index query, which WalkRequest, DrawRequestItem
 * and NextRequestItem later work off. A change to an item's geometry must stand between
 * BeforeItemChange and AfterItemChange, so that its index entry is removed by the old extents and
 * made again with the new. Runs of like symbols are cached, so that a pass can skip those that
 * would only repeat the last drawing.
 */
#include "graphics/displaylist/DisplayList.h"

#include "graphics/displaylist/Layer.h"
#include "graphics/paint/PointStyle.h"
#include "graphics/paint/PortView.h"
#include "graphics/paint/Style.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

/// The port bit of each slot, and 0 for a port that is not registered:
/// the filter data of a port's requests points at its entry, so that two
/// requests of one port filter alike.
constexpr std::array<std::uint16_t, tDisplayList::kPortSlots + 1> kSlotBits = {
    0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0080, 0x0100,
    0x0200, 0x0400, 0x0800, 0x1000, 0x2000, 0x4000, 0x8000, 0x0000};

// A port that is not registered comes with kNoSlot, which must index the last entry, whose bit 0
// makes InPort accept no item. The table is static, so a queued query may keep the pointer for as
// long as it waits.
void* BitData(int slot)
{
    // The filter only reads through it.
    return const_cast<std::uint16_t*>(&kSlotBits.at(static_cast<std::size_t>(slot)));
}

/// Accepts the items that show in the port whose bit the data points at.
int InPort(void* item, void* data)
{
    // An item with mask 0x0005 shows in slots 0 and 2: bit 0x0004 gives a non-zero result and
    // accepts it, bit 0x0002 gives 0 and rejects it.
    const std::uint16_t bit = *static_cast<const std::uint16_t*>(data);
    return (static_cast<tItem*>(item)->GetPortMask() & bit) != 0 ? 1 : 0;
}

/// Accepts only the item that is the data.
int OnlyItem(void* item, void* data)
{
    return item == data ? 1 : 0;
}

bool IsFinite(const tExtents& e)
{
    return std::isfinite(e.x1) && std::isfinite(e.y1) && std::isfinite(e.x2) && std::isfinite(e.y2);
}

/// The window of a queued request's walk: the rectangle widened by the
/// port's world size of one pixel, so that an item whose extents through
/// the port's viewport and through the index transform differ by rounding
/// is still found.
tExtents QueryWindow(const tExtents& rect, const tPortView& view)
{
    tExtents window = rect;
    const double pixel = view.GetPixelSize();
    if (std::isfinite(pixel)) {
        window.Inflate(pixel);
    }
    return window;
}

/// A transform whose world matrix is scaled by 0.001, 0.001, 1.
void ScaleToMillimetres(tViewTransform& transform)
{
    tMatrix world;
    world.Scale(0.001, 0.001, 1.0);
    transform.SetWorld(world);
}

}  // namespace

tRemovedItems::tRemovedItems(tItem* first, std::unique_ptr<tSpatialIndex> index)
    : m_first(first)
    , m_index(std::move(index))
{}

tRemovedItems::tRemovedItems(tRemovedItems&& other) noexcept
    : m_first(std::exchange(other.m_first, nullptr))
    , m_index(std::move(other.m_index))
{}

tRemovedItems::~tRemovedItems()
{
    // The items first: the index's nodes, freed last, are few large blocks.
    while (m_first != nullptr) {
        tItem* next = m_first->m_next;
        delete m_first;  // NOLINT(cppcoreguidelines-owning-memory): the list gave them up
        m_first = next;
    }
}

tDisplayList::tDisplayList()
    : m_index(std::make_unique<tSpatialIndex>())
{
    ScaleToMillimetres(m_layerTransform);
}

tDisplayList::~tDisplayList()
{
    m_index.reset();
    DropRequests(nullptr);
    m_styles.clear();
    m_layers.clear();
}

// ---------------------------------------------------------------------------
// Ports

bool tDisplayList::AddPort(tPortView* port, plat::HWND window)
{
    const tListLock lock(*this);
    // The lowest free slot is taken, so one given up by RemovePort is used again. When all are
    // taken the port is refused with false.
    for (int slot = 0; slot < kPortSlots; ++slot) {
        if (m_ports[static_cast<std::size_t>(slot)] == nullptr) {
            m_ports[static_cast<std::size_t>(slot)] = port;
            m_portMask = static_cast<std::uint16_t>(m_portMask | (1u << slot));
            (void)GetPortNotifiers().SetPortWindow(port, window);
            return true;
        }
    }
    return false;
}

void tDisplayList::RemovePort(tPortView* port)
{
    const tListLock lock(*this);
    bool found = false;
    const int slot = GetPortIndex(port, found);
    if (!found) {
        return;
    }
    // Items drop what they keep for the port before its slot is freed, since a later AddPort may
    // give the same slot to another port.
    for (tItem* item = m_firstItem; item != nullptr; item = item->m_next) {
        if (item->QueryType(tItem::kTextItemType) != nullptr) {
            item->ForgetPortSlot(slot);
        }
        item->ForgetPort(*port);
    }
    m_ports[static_cast<std::size_t>(slot)] = nullptr;
    m_portMask = static_cast<std::uint16_t>(m_portMask & ~(1u << slot));
    // Waiting requests hold the view's pointer, so they must not outlast its registration.
    DropRequests(port);
    (void)GetPortNotifiers().SetPortWindow(port, plat::kNoWindow);
}

// Slot 4 gives 0x0010. A port that is not found gives 0 and sets slot to kNoSlot, so masking with
// the result selects nothing.
std::uint16_t tDisplayList::GetPortBit(const tPortView* port, int& slot) const
{
    bool found = false;
    slot = GetPortIndex(port, found);
    return found ? static_cast<std::uint16_t>(1u << slot) : 0;
}

int tDisplayList::GetPortIndex(const tPortView* port, bool& found) const
{
    for (int slot = 0; slot < kPortSlots; ++slot) {
        // Free slots hold null, so without the null test a null port would match the first free
        // one.
        if (port != nullptr && m_ports[static_cast<std::size_t>(slot)] == port) {
            found = true;
            return slot;
        }
    }
    found = false;
    return kNoSlot;
}

tPortView* tDisplayList::GetPort(int slot) const
{
    return slot >= 0 && slot < kPortSlots ? m_ports[static_cast<std::size_t>(slot)] : nullptr;
}

// ---------------------------------------------------------------------------
// Layers, styles, items

void tDisplayList::AddLayer(tLayer* layer)
{
    const tListLock lock(*this);
    layer->SetDisplayList(this);
    m_layers.push_front(layer);
}

// The list owns a clone, so the caller's style may change or go afterwards. The returned pointer
// holds until the styles are cleared: adding more does not move the clone, which lives behind its
// own unique_ptr.
tStyle* tDisplayList::AddStyle(const tStyle& style)
{
    const tListLock lock(*this);
    std::unique_ptr<tStyle> clone = style.Clone();
    clone->SetDisplayList(this);
    m_styles.push_front(std::move(clone));
    return m_styles.front().get();
}

tExtents tDisplayList::IndexExtents(const tItem& item) const
{
    tExtents extents;
    if (!item.GetExtents(const_cast<tDisplayList*>(this)->GetIndexTransform(), extents, true)
        || extents.IsEmpty() || !IsFinite(extents)) {
        // Imported geometry may be broken: such an item is listed, never
        // found by a range walk.
        return tExtents(1);
    }
    return extents;
}

// Layer extents only grow here. When an item leaves or shrinks, it takes RecomputeLayerExtents or
// RecomputeLayerExtentsOf to narrow them.
void tDisplayList::WidenLayer(const tItem& item, const tExtents& indexed)
{
    tLayer* layer = item.GetLayer();
    if (!m_keepLayerExtents || layer == nullptr || indexed.IsEmpty()) {
        return;
    }
    if (!m_useLayerTransform) {
        layer->IncludeExtents(indexed);
        return;
    }
    tExtents extents;
    if (item.GetExtents(m_layerTransform, extents, true) && IsFinite(extents)) {
        layer->IncludeExtents(extents);
    }
}

// The list takes the item over and RemoveAllItems deletes it, unless RemoveItem,
// RemoveItemToVector or TakeAllItems has given it away first. The item must not be null.
void tDisplayList::AddItem(tItem* item, bool draw)
{
    const tListLock lock(*this);
    const tExtents extents = IndexExtents(*item);
    m_index->Add(item, extents);
    item->AttachToDisplayList(this);
    item->SetAbortFlag(GetAbortFlag());
    item->m_previous = nullptr;
    item->m_next = m_firstItem;
    if (m_firstItem != nullptr) {
        m_firstItem->m_previous = item;
    }
    m_firstItem = item;
    WidenLayer(*item, extents);
    if (draw) {
        InvalidateItem(item, true);
    }
}

void tDisplayList::Unlink(tItem* item)
{
    if (item->m_previous != nullptr) {
        item->m_previous->m_next = item->m_next;
    } else if (m_firstItem == item) {
        m_firstItem = item->m_next;
    }
    if (item->m_next != nullptr) {
        item->m_next->m_previous = item->m_previous;
    }
    item->m_next = nullptr;
    item->m_previous = nullptr;
}

void tDisplayList::RemoveFromIndex(tItem* item)
{
    m_index->Remove(item, IndexExtents(*item));
    Unlink(item);
}

// The item is handed to the caller in removed and not deleted. Null, or an item that is in no
// list, is passed over.
void tDisplayList::RemoveItem(tItemList& removed, tItem* item)
{
    if (item == nullptr || !item->IsInList()) {
        return;
    }
    const tListLock lock(*this);
    // Erasing comes first, while the item is still attached to the list and its ports. It then
    // loses the list's abort flag, because in the caller's hands it may outlive the list.
    EraseItem(item);
    item->SetAbortFlag(nullptr);
    item->DetachToList(removed);
    RemoveFromIndex(item);
}

void tDisplayList::RemoveItemToVector(std::vector<tItem*>& removed, tItem* item)
{
    if (item == nullptr || !item->IsInList()) {
        return;
    }
    const tListLock lock(*this);
    EraseItem(item);
    item->SetAbortFlag(nullptr);
    item->DetachToVector(removed);
    RemoveFromIndex(item);
}

void tDisplayList::RemoveAllItems()
{
    const tListLock lock(*this);
    // The queued walks point into the index: they go first.
    DropRequests(nullptr);
    tItem* item = m_firstItem;
    m_firstItem = nullptr;
    while (item != nullptr) {
        tItem* next = item->m_next;
        // Items are deleted without being taken out of the index one by one. Until the Clear
        // below, the index holds dead pointers, and the lock must be held so that nobody walks it.
        delete item;  // NOLINT(cppcoreguidelines-owning-memory): the list deletes what it was given
        item = next;
    }
    m_index->Clear();
}

tRemovedItems tDisplayList::TakeAllItems()
{
    const tListLock lock(*this);
    DropRequests(nullptr);
    // The items and their index leave together and an empty index takes over, so the list can be
    // filled again at once. The items are deleted with the returned object, which is after this
    // lock is released.
    tRemovedItems removed(std::exchange(m_firstItem, nullptr),
                          std::exchange(m_index, std::make_unique<tSpatialIndex>()));
    // The runs were worked out over the old index's keys.
    m_runsValid = false;
    return removed;
}

void tDisplayList::RemoveAllLayers()
{
    const tListLock lock(*this);
    for (tLayer* layer : m_layers) {
        delete layer;  // NOLINT(cppcoreguidelines-owning-memory): the list deletes what it was
                       // given
    }
    m_layers.clear();
}

void tDisplayList::RemoveAllStyles()
{
    const tListLock lock(*this);
    m_styles.clear();
}

// ---------------------------------------------------------------------------
// Drawing requests

void tDisplayList::DrawNow(tItem* item, std::uint16_t mask, bool erase)
{
    for (int slot = 0; slot < kPortSlots; ++slot) {
        tPortView* view = m_ports[static_cast<std::size_t>(slot)];
        if ((mask & (1u << slot)) == 0 || view == nullptr) {
            continue;
        }
        const tRefHandle<tPort> port = view->GetPort();
        if (!port) {
            continue;
        }
        const tExtents client = view->ClientWorldExtents();
        port->BeginDraw();
        item->Draw(*view, erase, client);
        port->EndDraw();
    }
}

// RemoveItem and BeforeItemChange call this with the lock already held, so tListLock has to nest
// on one thread. The port mask leaves out slots without a port: item mask 0x0007 and port mask
// 0x0005 give slots 0 and 2.
void tDisplayList::EraseItem(tItem* item)
{
    const tListLock lock(*this);
    DrawNow(item, static_cast<std::uint16_t>(item->GetPortMask() & m_portMask), true);
}

// With queued false the item is drawn in this call, without erasing. Otherwise one request is left
// for each port that shows the item.
void tDisplayList::InvalidateItem(tItem* item, bool queued)
{
    const tListLock lock(*this);
    const auto mask = static_cast<std::uint16_t>(item->GetPortMask() & m_portMask);
    if (mask == 0) {
        return;
    }
    if (!queued) {
        DrawNow(item, mask, false);
        return;
    }
    for (int slot = 0; slot < kPortSlots; ++slot) {
        tPortView* view = m_ports[static_cast<std::size_t>(slot)];
        if ((mask & (1u << slot)) == 0 || view == nullptr) {
            continue;
        }
        tExtents extents;
        // The box is measured through the port's own viewport, not the index transform, because it
        // becomes the rectangle to draw in that port. An item without a usable box there gets no
        // request.
        if (!item->GetExtents(*view->GetViewport(), extents, false) || extents.IsEmpty()
            || !IsFinite(extents)) {
            continue;
        }
        tDrawRequest request(0, 0);
        request.port = view;
        request.query = m_index->MakeQuery(QueryWindow(extents, *view), &OnlyItem, item);
        request.rect = extents;
        Enqueue(std::move(request));
    }
    (void)m_workEvent.Set();
}

// With queued false the items are drawn in this call under the lock, and cancelFirst plays no
// part. Otherwise one request stands for the whole rectangle. A null port is ignored.
void tDisplayList::QueueDraw(tPortView* port, const tExtents& rect, bool queued, bool cancelFirst)
{
    if (port == nullptr) {
        return;
    }
    const tListLock lock(*this);
    bool found = false;
    const int slot = GetPortIndex(port, found);  // kNoSlot, whose bit is 0, when not registered
    const tExtents window = QueryWindow(rect, *port);
    if (!queued) {
        const tRefHandle<tPort> drawn = port->GetPort();
        if (!drawn) {
            return;
        }
        // A long list tells how far it is and stops at a cancel (a print's
        // Cancel, the program's end).
        tDrawProgress::tCounter progress(drawn->GetDrawProgress(), m_index->Count());
        if (progress.IsCancelled()) {
            return;
        }
        std::unique_ptr<tRangeIterator> walk =
            m_index->IteratorForExtents(window, &InPort, BitData(slot));
        drawn->BeginDraw();
        for (void* item = walk->Current(); item != nullptr; item = StepPast(*walk, *port, item)) {
            auto* const current = static_cast<tItem*>(item);
            current->Draw(*port, false, rect);
            // A cancel ends the loop but not the method, so EndDraw still closes BeginDraw.
            if (!progress.Drawn(current->GetDrawWork())) {
                break;
            }
        }
        drawn->EndDraw();
        return;
    }
    if (cancelFirst) {
        // This comes before the new request is added, or that one would be dropped too.
        DropRequests(port);
    }
    tDrawRequest request(0, 0);
    request.port = port;
    request.query = m_index->MakeQuery(window, &InPort, BitData(slot));
    request.rect = rect;
    Enqueue(std::move(request));
}

void tDisplayList::CancelRequests(tPortView* port)
{
    DropRequests(port);
}

std::unique_ptr<tRangeIterator> tDisplayList::WalkRequest(const tIndexQuery& query)
{
    return m_index->IteratorForQuery(query);
}

void tDisplayList::DrawRequestItem(const tDrawRequest& request, void* item)
{
    // A request for one item selects it by its address alone: the item may
    // have been hidden, or its layer hidden in this port, since it was
    // queued. What the port no longer shows is passed over, not drawn.
    int slot = kNoSlot;
    auto* drawn = static_cast<tItem*>(item);
    if ((drawn->GetPortMask() & GetPortBit(request.port, slot)) != 0) {
        drawn->Draw(*request.port, false, request.rect);
    }
}

void* tDisplayList::NextRequestItem(const tDrawRequest& request, void* drawn)
{
    return StepPast(*request.iterator, *request.port, drawn);
}

// Tells for each key, in index order, where the run of like symbols it belongs to ends. The answer
// is kept until an item changes or the index's version or key count differs, so StepPast can ask
// for it at every item.
const std::vector<tDisplayList::tRunKey>& tDisplayList::RepeatRuns()
{
    const std::vector<RangeKey>& keys = m_index->OrderedKeys();
    if (m_runsValid && m_runsVersion == m_index->GetOrderedVersion()
        && m_runKeys.size() == keys.size()) {
        return m_runKeys;
    }
    m_runKeys.assign(keys.size(), tRunKey{});
    // Row 0 is a filler: a key with row 0 belongs to no run, and real rows count from 1.
    m_runRows.assign(1, tRepeatPlace{});
    // A run's end is held in 32 bits, so an index too long for that keeps row 0 throughout.
    if (keys.size() >= std::numeric_limits<std::uint32_t>::max()) {
        return m_runKeys;  // no runs
    }
    tRepeatPlace after;
    // Going backwards, the end of a run is known before its earlier keys join it. If places 4 to 6
    // have one look and row with x of 10, 12 and 12, and place 7 does not fit, key 6 gets end 7
    // and a new row, and keys 5 and 4 copy both.
    for (std::size_t i = keys.size(); i-- > 0;) {
        const tRepeatPlace place = static_cast<const tItem*>(keys[i].item)->GetRepeatPlace();
        tRunKey& key = m_runKeys[i];
        key.x = place.x;
        key.end = static_cast<std::uint32_t>(i + 1);
        if (place.look != nullptr) {
            // Equal x still joins. A falling x starts a new run, because the search in StepPast
            // needs x never to fall within one.
            const bool joins = after.look != nullptr && place.SameRow(after) && place.x <= after.x;
            if (joins) {
                key.end = m_runKeys[i + 1].end;
                key.row = m_runKeys[i + 1].row;
            } else {
                key.row = static_cast<std::uint32_t>(m_runRows.size());
                m_runRows.push_back(place);
            }
        }
        after = place;
    }
    m_runsVersion = m_index->GetOrderedVersion();
    m_runsValid = true;
    return m_runKeys;
}

// Moves the walk past the item just drawn and past the symbols after it that would only repeat the
// port's last drawing. Where that cannot be judged it falls back to a single Advance, which may
// cost a needless draw but misses no item.
void* tDisplayList::StepPast(tRangeIterator& walk, const tPortView& view, void* /*drawn*/)
{
    // Most ports remember no blit: their passes only move on.
    const tPort* port = view.PeekPort();
    if (port == nullptr || !port->RemembersKeyedBlits() || !port->MayRepeatKeyedBlits()) {
        return walk.Advance();
    }
    const std::size_t at = walk.GetPlace();
    if (at == tRangeIterator::kNoPlace) {
        return walk.Advance();
    }
    const std::vector<tRunKey>& runs = RepeatRuns();
    const std::size_t next = at + 1;
    if (next >= runs.size() || runs[next].row == 0) {
        return walk.Advance();
    }
    // The next keys begin, or go on with, a run of symbols of one look on
    // one row at non-decreasing x. Such a symbol repeats the port's last
    // drawing exactly when its x lands on one pixel, which holds for an
    // interval of x: the symbols that repeat it are a prefix of the run,
    // found from their x alone (the run's last, then steps that double,
    // then halving), and none of them is visited.
    const tRepeatPlace& row = m_runRows[runs[next].row];
    if (!row.look->RepeatsLastDrawing(view, 0, runs[next].x, row.y, row.z)) {
        return walk.Advance();
    }
    // The others of the run repeat it where they fall on its pixel: the
    // look, its row and the port's last drawing are the same for all.
    QPoint pixel;
    // Where the look can name its target pixel, comparing pixels replaces the full test. Otherwise
    // RepeatsLastDrawing is asked at each probe.
    const bool placed = row.look->PlacingPixel(view, runs[next].x, row.y, row.z, pixel);
    const auto repeats = [&view, &row, placed, pixel](const tRunKey& key) {
        QPoint other;
        return placed ? row.look->PlacingPixel(view, key.x, row.y, row.z, other) && other == pixel
                      : row.look->RepeatsLastDrawing(view, 0, key.x, row.y, row.z);
    };
    const std::size_t end = runs[next].end;
    // As x never falls within the run, a last symbol that repeats means that those before it do
    // too.
    if (repeats(runs[end - 1])) {
        return walk.SkipTo(end);
    }
    std::size_t low = next + 1;  // all before it repeat
    std::size_t high = end - 1;  // does not repeat
    // The steps double from the near end, so a short prefix takes few probes. With next 10 and end
    // 30, low is 11 and high 29. Probes at 11, 13 and 17 that repeat bring low to 18, and one at
    // 25 that does not sets high to 25.
    for (std::size_t step = 1; low < high; step *= 2) {
        const std::size_t probe = std::min(low + step, high) - 1;
        if (!repeats(runs[probe])) {
            high = probe;
            break;
        }
        low = probe + 1;
    }
    const auto base = runs.begin();
    // Halves what is left, places 18 to 24 in that example. If all of them repeat, the result is
    // high, which is already known not to repeat.
    const auto beyond = std::partition_point(base + static_cast<std::ptrdiff_t>(low),
                                             base + static_cast<std::ptrdiff_t>(high), repeats);
    return walk.SkipTo(static_cast<std::size_t>(beyond - base));
}

// ---------------------------------------------------------------------------
// Queries

void tDisplayList::FindItemsInRect(tItemList& found,
                                   const tViewTransform& transform,
                                   const tExtents& rect,
                                   tItemFilter filter,
                                   void* data)
{
    const tListLock lock(*this);
    std::unique_ptr<tRangeIterator> walk = m_index->IteratorForExtents(rect, nullptr, nullptr);
    for (void* current = walk->Current(); current != nullptr; current = walk->Advance()) {
        auto* item = static_cast<tItem*>(current);
        if (item->HitTest(transform, rect) && (filter == nullptr || filter(item, data) != 0)) {
            found.push_front(item);
        }
    }
}

void tDisplayList::CollectItems(std::vector<tItem*>& items, tItemFilter filter, void* data)
{
    const tListLock lock(*this);
    // This goes by the linked list and not the index, so items with broken extents are met too,
    // the newest first.
    for (tItem* item = m_firstItem; item != nullptr; item = item->m_next) {
        if (filter == nullptr || filter(item, data) != 0) {
            items.push_back(item);
        }
    }
}

tExtents tDisplayList::GetExtents(bool fromLayers)
{
    const tListLock lock(*this);
    if (!fromLayers || !m_keepLayerExtents) {
        return m_index->GetExtents();
    }
    tExtents united;
    bool any = false;
    for (const tLayer* layer : m_layers) {
        if (layer->HasExtents()) {
            if (any) {
                united.IncludeExtents(layer->GetExtents());
            } else {
                united = layer->GetExtents();
                any = true;
            }
        }
    }
    return any ? united : tExtents();
}

tExtents tDisplayList::GetItemExtentsInPort(tPortView* port)
{
    const tListLock lock(*this);
    int slot = kNoSlot;
    const std::uint16_t bit = GetPortBit(port, slot);
    // Starting empty lets the first item set the box alone. If nothing widens it, the default
    // extents are returned in place of the empty ones.
    tExtents united(1);
    if (bit == 0) {
        return tExtents();
    }
    const tRefHandle<tViewport> viewport = port->GetViewport();
    for (tItem* item = m_firstItem; item != nullptr; item = item->m_next) {
        tExtents extents;
        if ((item->GetPortMask() & bit) != 0 && item->GetExtents(*viewport, extents, false)
            && IsFinite(extents)) {
            united.IncludeExtents(extents);
        }
    }
    return united.IsEmpty() ? tExtents() : united;
}

// When layer extents are kept, the visible layers answer without any item being measured. The box
// may then be wider than the items need, since WidenLayer does not shrink it.
tExtents tDisplayList::GetPortExtents(tPortView* port)
{
    if (!m_keepLayerExtents) {
        return GetItemExtentsInPort(port);
    }
    const tListLock lock(*this);
    tExtents united(1);
    for (const tLayer* layer : m_layers) {
        if (layer->IsVisibleInPort(port) && layer->HasExtents()) {
            united.IncludeExtents(layer->GetExtents());
        }
    }
    return united.IsEmpty() ? tExtents() : united;
}

// Measures all items again, which is how layer boxes shrink after removals. The reset has to come
// first because including extents only widens a box.
void tDisplayList::RecomputeLayerExtents()
{
    const tListLock lock(*this);
    for (tLayer* layer : m_layers) {
        layer->ResetExtents();
    }
    for (tItem* item = m_firstItem; item != nullptr; item = item->m_next) {
        tExtents extents;
        if (item->GetLayer() != nullptr && item->GetExtents(m_layerTransform, extents, true)
            && IsFinite(extents)) {
            item->GetLayer()->IncludeExtents(extents);
        }
    }
    tExtents united(1);
    for (const tLayer* layer : m_layers) {
        if (layer->HasExtents()) {
            united.IncludeExtents(layer->GetExtents());
        }
    }
    m_index->SetExtents(united);
}

void tDisplayList::RecomputeLayerExtentsOf(tLayer* layer)
{
    if (!m_keepLayerExtents) {
        return;
    }
    const tListLock lock(*this);
    layer->ResetExtents();
    for (tItem* item = m_firstItem; item != nullptr; item = item->m_next) {
        tExtents extents;
        if (item->GetLayer() == layer && item->GetExtents(m_layerTransform, extents, true)
            && IsFinite(extents)) {
            layer->IncludeExtents(extents);
        }
    }
}

// From here on WidenLayer measures items through this transform instead of taking their index
// boxes. Extents gathered earlier stay as they were, so a caller that changes the transform has to
// recompute them afterwards.
tViewTransform& tDisplayList::UseLayerTransform()
{
    m_useLayerTransform = true;
    return m_layerTransform;
}

// Widths are measured in the scaled world, where 2500 units count as 2.5. Items are taken by their
// index box without a hit test, and 0 is returned when there are none.
double tDisplayList::GetMaxItemWidth(const tExtents& rect)
{
    const tListLock lock(*this);
    tViewTransform scaled;
    ScaleToMillimetres(scaled);
    double widest = 0.0;
    std::unique_ptr<tRangeIterator> walk = m_index->IteratorForExtents(rect, nullptr, nullptr);
    for (void* current = walk->Current(); current != nullptr; current = walk->Advance()) {
        tExtents extents;
        if (static_cast<tItem*>(current)->GetExtents(scaled, extents, true) && IsFinite(extents)) {
            widest = std::max(widest, extents.x2 - extents.x1);
        }
    }
    return widest;
}

// Adds to what the given index already holds and leaves the list's own index alone. Items with
// broken geometry go in with empty extents, as in AddItem.
void tDisplayList::IndexItemsInto(tSpatialIndex& index)
{
    const tListLock lock(*this);
    for (tItem* item = m_firstItem; item != nullptr; item = item->m_next) {
        index.Add(item, IndexExtents(*item));
    }
}

// ---------------------------------------------------------------------------
// Item changes

void tDisplayList::BeforeItemChange(tItem* item, int kind)
{
    // The runs are dropped even for a kind of kNothing, since an item's look may change without
    // the index's version showing it.
    m_runsValid = false;
    if (m_quietChanges) {
        // Quiet changes keep the index up to date but draw nothing: kGeometryAndLook becomes
        // kGeometry, and kLook becomes kNothing.
        kind = kind == tItem::kGeometryAndLook || kind == tItem::kGeometry ? tItem::kGeometry
                                                                           : tItem::kNothing;
    }
    if (kind == tItem::kNothing) {
        return;
    }
    const tListLock lock(*this);
    if (kind == tItem::kGeometryAndLook || kind == tItem::kLook) {
        EraseItem(item);
    }
    if (kind == tItem::kGeometryAndLook || kind == tItem::kGeometry) {
        // The box measured now still matches the entry made with the old geometry. AfterItemChange
        // must follow with the same kind, or the item stays in the list but out of the index,
        // where no rectangle search finds it.
        m_index->Remove(item, IndexExtents(*item));
    }
}

void tDisplayList::AfterItemChange(tItem* item, int kind)
{
    m_runsValid = false;
    if (m_quietChanges) {
        kind = kind == tItem::kGeometryAndLook || kind == tItem::kGeometry ? tItem::kGeometry
                                                                           : tItem::kNothing;
    }
    if (kind == tItem::kNothing) {
        return;
    }
    const tListLock lock(*this);
    if (kind == tItem::kGeometryAndLook || kind == tItem::kGeometry) {
        const tExtents extents = IndexExtents(*item);
        m_index->Add(item, extents);
        WidenLayer(*item, extents);
    }
    if (kind == tItem::kGeometryAndLook || kind == tItem::kLook) {
        // The old picture was erased at once, but the new one is queued. The request finds the
        // item through the index, so the entry above has to be made first.
        InvalidateItem(item, true);
    }
}
