/*
 * Holds the primitives, layers and symbols of a backdrop and draws them into the attached ports.
 * The primitives come in through CreatePrimitiveList and then AddPrimitive; without that first
 * call there is nothing to draw, style or write. A queued draw goes from QueueDraw through
 * WalkRequest to DrawRequestItem, while DrawPortNow draws on the calling thread. The contents are
 * shared between threads under the list's lock, and the walks rely on primitives sorted by left
 * edge and on a largest width that is not too small.
 */
#include "graphics/fastbackdrop/BackdropDisplayList.h"

#include "graphics/fastbackdrop/FastBackdropText.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/PortView.h"
#include "platform/gdi/GdiBitmap.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

tExtents Ordered(const tExtents& extent)
{
    // Works on a copy, so the caller's extent keeps its corners as they were given.
    tExtents ordered = extent;
    ordered.Normalize(0);
    return ordered;
}

/// The kinds that take line attributes, and those that take area ones.
bool TakesLineStyle(std::uint8_t tag)
{
    // Decided by exclusion: a tag not named here counts as a line kind.
    return tag != kFbkTagFilledPolyline && tag != kFbkTagArea && tag != kFbkTagSymbol;
}

bool TakesAreaStyle(std::uint8_t tag)
{
    // No tag passes both tests, and symbols pass neither, so the layer styles leave them alone.
    return tag == kFbkTagFilledPolyline || tag == kFbkTagArea;
}

/// A white 1 by 1 bitmap, for the symbol indexes below one that has a
/// bitmap.
std::shared_ptr<const tBitmap> WhiteDot()
{
    auto bitmap = std::make_shared<tBitmap>();
    // When no bitmap can be attached the result is an empty tBitmap, not a null pointer.
    if (bitmap->Attach(plat::CreateCompatibleBitmap(1, 1))) {
        bitmap->GetHandle()->image.fill(0xFFFFFFFFu);
    }
    return bitmap;
}

}  // namespace

tBackdropDisplayList::~tBackdropDisplayList()
{
    m_primitives.reset();
    m_layers.clear();
    DropRequests(nullptr);
    m_symbols.reset();
}

// ---------------------------------------------------------------------------
// Ports and requests

int tBackdropDisplayList::FindSlot(const tPortView* port) const
{
    for (int slot = 0; slot < kPortSlots; ++slot) {
        // Free slots hold null, so without the null test a null port would be found in the first
        // free slot.
        if (port != nullptr && m_ports[static_cast<std::size_t>(slot)] == port) {
            return slot;
        }
    }
    return -1;
}

// Takes the first free slot, so a detached port's slot is used again. With every slot taken it
// answers false and changes nothing.
bool tBackdropDisplayList::AttachPort(tPortView* port, plat::HWND window)
{
    const tListLock lock(*this);
    for (int slot = 0; slot < kPortSlots; ++slot) {
        if (m_ports[static_cast<std::size_t>(slot)] == nullptr) {
            m_ports[static_cast<std::size_t>(slot)] = port;
            // One bit per slot: slots 0 and 2 in use give binary 101. The mask has 16 bits, which
            // limits kPortSlots to 16.
            m_portMask = static_cast<std::uint16_t>(m_portMask | (1u << slot));
            (void)GetPortNotifiers().SetPortWindow(port, window);
            return true;
        }
    }
    return false;
}

void tBackdropDisplayList::DetachPort(tPortView* port)
{
    const tListLock lock(*this);
    const int slot = FindSlot(port);
    if (slot < 0) {
        return;
    }
    m_ports[static_cast<std::size_t>(slot)] = nullptr;
    m_portMask = static_cast<std::uint16_t>(m_portMask & ~(1u << slot));
    // Must come before the window is unregistered: that removes the port's notifier, and with it
    // the window a cancel would be posted to.
    DropRequests(port);
    (void)GetPortNotifiers().SetPortWindow(port, plat::kNoWindow);
}

void tBackdropDisplayList::QueueDraw(tPortView* port, const tExtents& extent, bool replace)
{
    if (port == nullptr) {
        return;
    }
    const tListLock lock(*this);
    // Older requests are dropped before the new one is queued; afterwards it would be dropped with
    // them.
    if (replace) {
        DropRequests(port);
    }
    tDrawRequest request(0, 0);
    request.port = port;
    request.rect = Ordered(extent);
    // Before the reader filled the list there is nothing to query: the
    // request is still queued, and the loop ends it for its port.
    if (m_primitives) {
        // Only the query is made here. The walk starts when the request is drawn, so what the
        // query records has to be renewed if the order or the largest width changes meanwhile;
        // Reorder does that.
        request.query = m_primitives->MakeQuery(request.rect);
    }
    Enqueue(std::move(request));
}

void tBackdropDisplayList::CancelRequests(tPortView* port)
{
    DropRequests(port);
}

tFbkDrawContext tBackdropDisplayList::DrawContext() const
{
    // Points into this list instead of copying, so it is meant for use under the lock. It is built
    // afresh for each use because the hook and the symbol table can change between draws; without
    // symbols the table pointer is null.
    return {&m_visibility, m_symbols.get(), m_hook, m_hookUser, 1.0};
}

// Bypasses the queue and holds the lock for the whole walk, so changes to the contents wait until
// the drawing is done.
void tBackdropDisplayList::DrawPortNow(tPortView* port, const tExtents& extent)
{
    if (port == nullptr) {
        return;
    }
    const tListLock lock(*this);
    const tRefHandle<tPort> drawn = port->GetPort();
    if (!drawn || !m_primitives) {
        return;
    }
    // A print tells how far it is and stops at a cancel.
    tDrawProgress::tCounter progress(drawn->GetDrawProgress(), m_primitives->GetCount());
    // Tested before BeginDraw, so this early return leaves no BeginDraw without its EndDraw.
    if (progress.IsCancelled()) {
        return;
    }
    const tExtents window = Ordered(extent);
    const std::unique_ptr<tRangeIterator> walk = m_primitives->IteratorForExtent(window);
    const tFbkDrawContext context = DrawContext();
    drawn->BeginDraw();
    for (void* current = walk->Current(); current != nullptr; current = walk->Advance()) {
        // The walk hands out untyped pointers; the cast holds because this list's walks run over
        // tFBKPrimitive objects only.
        auto* const primitive = static_cast<tFBKPrimitive*>(current);
        primitive->Draw(*port, window, context);
        // Progress advances by the work of each primitive, not by one. A cancel leaves the loop
        // with break, so that EndDraw still runs.
        if (!progress.Drawn(primitive->GetDrawWork())) {
            break;
        }
    }
    drawn->EndDraw();
}

std::unique_ptr<tRangeIterator> tBackdropDisplayList::WalkRequest(const tIndexQuery& query)
{
    const auto* sorted = dynamic_cast<const tSortedRangeQuery*>(&query);
    // A request queued before the primitives existed has no query, and a query of another class
    // cannot be walked here; null tells the caller there is nothing to walk.
    if (sorted == nullptr || !m_primitives) {
        return nullptr;
    }
    // The walk takes the largest width from the query, not from the list, so a query made before a
    // wider primitive arrived could start too late.
    return m_primitives->IteratorForQuery(*sorted);
}

void tBackdropDisplayList::DrawRequestItem(const tDrawRequest& request, void* item)
{
    static_cast<tFBKPrimitive*>(item)->Draw(*request.port, request.rect, DrawContext());
}

// ---------------------------------------------------------------------------
// Contents

std::unique_ptr<tRangeIterator> tBackdropDisplayList::WalkAll() const
{
    // Every primitive, not only those of the file's extent: a file of
    // another writer may keep an extent that leaves some out.
    const double most = std::numeric_limits<double>::max();
    // Takes no lock itself: the caller holds it for this call and for as long as it uses the walk.
    // Subtracting an ordinary width from the lowest double still gives the lowest double, so the
    // search starts at the first primitive.
    tExtents everything;
    everything.Set(-most, -most, most, most);
    return m_primitives ? m_primitives->IteratorForExtent(everything) : nullptr;
}

std::uint32_t tBackdropDisplayList::GetObjectCount()
{
    const tListLock lock(*this);
    return m_primitives ? static_cast<std::uint32_t>(m_primitives->GetCount()) : 0;
}

double tBackdropDisplayList::GetLargestWidth()
{
    const tListLock lock(*this);
    return m_primitives ? m_primitives->GetLargestWidth() : 0.0;
}

// Appends in walk order and does not clear the vector first. The pointers stay owned by the list
// and end when CreatePrimitiveList replaces it.
void tBackdropDisplayList::CollectAll(std::vector<tFBKPrimitive*>& primitives)
{
    const tListLock lock(*this);
    const std::unique_ptr<tRangeIterator> walk = WalkAll();
    if (!walk) {
        return;
    }
    for (void* current = walk->Current(); current != nullptr; current = walk->Advance()) {
        primitives.push_back(static_cast<tFBKPrimitive*>(current));
    }
}

tExtents tBackdropDisplayList::GetExtent(bool useLayers)
{
    const tListLock lock(*this);
    if (!useLayers) {
        // Without primitives the answer is the same tExtents(1) that the union below gives for no
        // layers.
        return m_primitives ? m_primitives->GetExtent() : tExtents(1);
    }
    tExtents all(1);
    for (const tFbkLayerEntry& layer : m_layers) {
        // Layer extents are stored as given, possibly with swapped corners, so each is put in
        // order before it joins the union.
        all.IncludeExtents(Ordered(layer.extent));
    }
    return all;
}

tExtents tBackdropDisplayList::GetVisibleExtent()
{
    const tListLock lock(*this);
    tExtents all(1);
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        // Flags and layers are matched by position, hence the loop by index.
        if (m_visibility[i] != 0) {
            all.IncludeExtents(Ordered(m_layers[i].extent));
        }
    }
    return all;
}

std::uint8_t tBackdropDisplayList::IsLayerVisible(std::uint8_t index)
{
    const tListLock lock(*this);
    return m_visibility[index];
}

void tBackdropDisplayList::SetLayerVisible(std::uint8_t index, bool visible)
{
    const tListLock lock(*this);
    // Changes the flag only and queues nothing; a port shows the difference with its next draw.
    m_visibility[index] = visible ? 1 : 0;
}

std::uint8_t tBackdropDisplayList::GetLayerCount()
{
    const tListLock lock(*this);
    return static_cast<std::uint8_t>(m_layers.size());
}

QString tBackdropDisplayList::GetLayerName(std::uint8_t index)
{
    const tListLock lock(*this);
    // Names are kept as encoded bytes and decoded on each call; PrepareWrite passes the same bytes
    // on undecoded.
    return index < m_layers.size() ? FbkDecodeText(m_layers[index].GetName()) : QString();
}

tExtents tBackdropDisplayList::GetLayerExtent(std::uint8_t index)
{
    const tListLock lock(*this);
    return index < m_layers.size() ? m_layers[index].extent : tExtents();
}

std::uint32_t tBackdropDisplayList::GetLayerUserValue(std::uint8_t index)
{
    const tListLock lock(*this);
    // A missing layer answers 0, which a caller cannot tell from a stored 0.
    return index < m_layers.size() ? m_layers[index].userValue : 0;
}

void tBackdropDisplayList::SetLayerExtent(std::uint8_t index, const tExtents& extent)
{
    const tListLock lock(*this);
    if (index < m_layers.size()) {
        // Stored without ordering the corners; the methods that unite layer extents do that. The
        // primitives and their own extent are not touched.
        m_layers[index].extent = extent;
    }
}

// ---------------------------------------------------------------------------
// Styles and symbols

std::size_t tBackdropDisplayList::SetLayerLineStyle(std::uint8_t layer,
                                                    std::uint8_t colour,
                                                    std::uint8_t width,
                                                    std::uint8_t pattern,
                                                    std::uint8_t markerShape,
                                                    std::uint8_t markerSize,
                                                    std::uint8_t markerColour,
                                                    bool showMarkers,
                                                    bool showOutline)
{
    // Markers add 1 and the outline adds 2: both give 3, neither gives 0.
    const auto mode = static_cast<std::uint8_t>((showMarkers ? 1 : 0) + (showOutline ? 2 : 0));
    // A line style has seven values; the two zeros fill the array to the nine of an area style, so
    // both kinds share one type.
    const tStyleValues values{
        {colour, width, pattern, markerShape, markerSize, markerColour, mode, 0, 0}};
    const tListLock lock(*this);
    std::optional<tStyleValues>& applied = m_lineStyles[layer];
    // Repeating the values last applied costs no pass over the primitives. AddPrimitive and
    // CreatePrimitiveList forget them, since a new primitive would otherwise be passed over here.
    if (applied == values || !m_primitives) {
        return 0;
    }
    applied = values;
    // Every primitive of the layer: a layer of mixed looks (the entities of
    // a drawing) has primitives with these values before others without.
    std::size_t changed = 0;
    for (const std::unique_ptr<tFBKPrimitive>& primitive : m_primitives->GetPrimitives()) {
        // Layer and kind are tested first, so the setter runs on matching primitives only; one
        // counts as changed when its setter answers false.
        if (primitive->GetLayer() == layer && TakesLineStyle(primitive->GetTag())
            && !primitive->SetLayerLineStyle(layer, colour, width, pattern, markerShape, markerSize,
                                             markerColour, mode)) {
            ++changed;
        }
    }
    return changed;
}

std::size_t tBackdropDisplayList::SetLayerAreaStyle(std::uint8_t layer,
                                                    std::uint8_t colour,
                                                    std::uint8_t width,
                                                    std::uint8_t pattern,
                                                    std::uint8_t fillColour,
                                                    bool solid,
                                                    bool hatched,
                                                    std::uint8_t hatchKind,
                                                    std::uint8_t markerShape,
                                                    std::uint8_t markerSize,
                                                    std::uint8_t markerColour,
                                                    bool showMarkers,
                                                    bool showOutline)
{
    const auto mode = static_cast<std::uint8_t>((showMarkers ? 1 : 0) + (showOutline ? 2 : 0));
    // Solid wins over hatched: with both set, hatchKind is ignored; with neither, there is no
    // fill.
    const std::uint8_t fillKind = solid ? kFbkFillSolid : (hatched ? hatchKind : kFbkFillNone);
    const tStyleValues values{{colour, width, pattern, fillKind, fillColour, markerShape,
                               markerSize, markerColour, mode}};
    const tListLock lock(*this);
    std::optional<tStyleValues>& applied = m_areaStyles[layer];
    // The comparison sees the fill kind worked out above, so another hatchKind under a solid fill
    // counts as no change.
    if (applied == values || !m_primitives) {
        return 0;
    }
    applied = values;
    std::size_t changed = 0;
    for (const std::unique_ptr<tFBKPrimitive>& primitive : m_primitives->GetPrimitives()) {
        // Only filled polylines and areas are reached; the layer's other primitives keep their
        // look.
        if (primitive->GetLayer() == layer && TakesAreaStyle(primitive->GetTag())
            && !primitive->SetLayerAreaStyle(layer, colour, width, pattern, fillKind, fillColour,
                                             markerShape, markerSize, markerColour, mode)) {
            ++changed;
        }
    }
    return changed;
}

bool tBackdropDisplayList::SetLayerSymbolBitmap(std::uint8_t layer,
                                                const tBitmap& bitmap,
                                                std::uint16_t hotSpotX,
                                                std::uint16_t hotSpotY,
                                                const tColor& transparent)
{
    auto copy = std::make_shared<const tBitmap>(bitmap);
    // The symbol entry stores its size in 16 bits: a side of 65535 passes, 65536 is refused, and
    // so is an empty bitmap.
    if (copy->GetWidth() <= 0 || copy->GetHeight() <= 0 || copy->GetWidth() > 0xFFFF
        || copy->GetHeight() > 0xFFFF) {
        return false;
    }
    const tListLock lock(*this);
    if (!m_primitives) {
        return false;
    }
    std::optional<std::uint8_t> symbol;
    for (const std::unique_ptr<tFBKPrimitive>& primitive : m_primitives->GetPrimitives()) {
        std::uint8_t index = 0;
        // The first primitive that yields a symbol index for the layer decides; the remaining ones
        // are not asked.
        if (primitive->GetLayerSymbol(layer, index)) {
            symbol = index;
            break;
        }
    }
    if (!symbol) {
        return false;
    }
    if (!m_symbols) {
        m_symbols = std::make_unique<tFbkSymbolTable>();
    }
    tFbkSymbolTable& table = *m_symbols;
    // Table positions are the symbol indexes, so gaps are filled first: with one entry and symbol
    // 3, dots go to 1 and 2 and the new entry lands at 3.
    while (table.size() < *symbol) {
        table.push_back(tFbkSymbolEntry{0, 0, 1, 1, WhiteDot(), tColor(255, 255, 255)});
    }
    if (table.size() == *symbol) {
        // Members in braces are evaluated from left to right, so the width and height are read
        // before the copy is moved away. Moving it earlier would leave a null pointer to read
        // from.
        table.push_back(tFbkSymbolEntry{
            hotSpotX, hotSpotY, static_cast<std::uint16_t>(copy->GetWidth()),
            static_cast<std::uint16_t>(copy->GetHeight()), std::move(copy), transparent});
    } else {
        // An entry that exists gets the new picture only; its hot spot, size and transparent
        // colour stay.
        table[*symbol].bitmap = std::move(copy);
    }
    return true;
}

void tBackdropDisplayList::SetSymbolDrawHook(tFbkSymbolHook hook, void* user)
{
    const tListLock lock(*this);
    // The hook and its user pointer change under one lock, so a draw that holds the lock does not
    // pair a new hook with an old pointer.
    m_hook = hook;
    m_hookUser = user;
}

std::vector<tFbkSymbolEntry> tBackdropDisplayList::GetSymbolEntries()
{
    const tListLock lock(*this);
    // Returns a copy of the table whose entries share the bitmaps, so it stays usable after the
    // list's own table changes.
    return m_symbols ? *m_symbols : std::vector<tFbkSymbolEntry>{};
}

// ---------------------------------------------------------------------------
// Reader, writer and conversion

void tBackdropDisplayList::CreatePrimitiveList(const tExtents& extent,
                                               std::uint32_t count,
                                               double largestWidth)
{
    const tListLock lock(*this);
    // Destroys the previous primitives. Layers, visibility flags and symbols are kept.
    m_primitives = std::make_unique<tFBKPrimitiveList>(extent, count, largestWidth);
    // Styles remembered from the old list would make the setters return early and leave the new
    // primitives unstyled.
    m_lineStyles.fill(std::nullopt);
    m_areaStyles.fill(std::nullopt);
}

void tBackdropDisplayList::AddPrimitive(std::unique_ptr<tFBKPrimitive> primitive)
{
    const tListLock lock(*this);
    // Without a primitive list the primitive is destroyed on return.
    if (!m_primitives || !primitive) {
        return;
    }
    // A new primitive may not have the looks last given to its layer.
    m_lineStyles[primitive->GetLayer()].reset();
    // The layer is read before the move below, which leaves the pointer null.
    m_areaStyles[primitive->GetLayer()].reset();
    m_primitives->Add(std::move(primitive));
}

void tBackdropDisplayList::SetLayerTable(std::vector<tFbkLayerEntry> layers)
{
    const tListLock lock(*this);
    // Layers beyond the limit are cut off from the end; the visibility flags are not reset for a
    // new table.
    if (layers.size() > kFbkMaxLayers) {
        layers.resize(kFbkMaxLayers);
    }
    m_layers = std::move(layers);
}

// Gathers what precedes the records under one lock, so the parts match each other. The vectors are
// appended to, not cleared, with names, extents and user values in step; the extent is
// overwritten. The count covers all primitives, though WritePrimitives may write fewer.
std::uint32_t tBackdropDisplayList::PrepareWrite(std::vector<QByteArray>& names,
                                                 std::vector<tExtents>& extents,
                                                 std::vector<std::uint32_t>& userValues,
                                                 std::vector<tFbkSymbolEntry>& symbols,
                                                 tExtents& extent)
{
    const tListLock lock(*this);
    for (const tFbkLayerEntry& layer : m_layers) {
        names.push_back(layer.GetName());
        extents.push_back(layer.extent);
        userValues.push_back(layer.userValue);
    }
    if (m_symbols) {
        symbols.insert(symbols.end(), m_symbols->begin(), m_symbols->end());
    }
    extent = m_primitives ? m_primitives->GetExtent() : tExtents(1);
    return m_primitives ? static_cast<std::uint32_t>(m_primitives->GetCount()) : 0;
}

bool tBackdropDisplayList::WritePrimitives(QIODevice& file,
                                           const tExtents& extent,
                                           tExportProgress progress,
                                           void* user,
                                           const tPortView* filterPort,
                                           bool filterFlag,
                                           std::uint32_t* recordCount)
{
    const tListLock lock(*this);
    // Nothing to write counts as success.
    if (!m_primitives) {
        return true;
    }
    const std::unique_ptr<tRangeIterator> walk = m_primitives->IteratorForExtent(Ordered(extent));
    std::uint32_t index = 0;
    for (void* current = walk->Current(); current != nullptr; current = walk->Advance(), ++index) {
        // Asked before each record with its place in the walk; any answer but 0 stops the export,
        // and records already written stay in the file.
        if (progress != nullptr && progress(user, index, 0.0) != 0) {
            return false;
        }
        // Kept apart from the return value: false from WriteRecord is a failure that ends the
        // export, while a record left unwritten is merely not counted.
        bool written = false;
        if (!static_cast<const tFBKPrimitive*>(current)->WriteRecord(
                file, filterPort != nullptr, filterFlag, m_visibility, &written)) {
            return false;
        }
        if (written && recordCount != nullptr) {
            // Adds to the caller's number and never sets it to 0, so the caller must start it.
            ++*recordCount;
        }
    }
    return true;
}

void tBackdropDisplayList::SetBounds(const tExtents& extent, double largestWidth)
{
    const tListLock lock(*this);
    if (m_primitives) {
        // The width decides how far before a window a walk starts. With 5 and a window from 10,
        // the search begins at 5 and would miss a primitive from 2 to 12.
        m_primitives->SetBounds(extent, largestWidth);
    }
}

void tBackdropDisplayList::Reorder(double atLeast)
{
    const tListLock lock(*this);
    if (!m_primitives) {
        return;
    }
    m_primitives->SortByLeftEdge();
    // The extent stays as it is. The larger width is taken: 12 measured and 20 asked for give 20,
    // which only makes walks start earlier.
    m_primitives->SetBounds(m_primitives->GetExtent(),
                            std::max(atLeast, m_primitives->MeasureLargestWidth()));
    // The waiting requests' queries carry the old width, and their drawn
    // counts the old order: each starts again over the new order.
    for (tDrawRequest& request : m_queue) {
        // An iterator holds a position in the old order, so it would skip or repeat primitives
        // after the sort.
        request.iterator.reset();
        // The request's rectangle was already put in order when it was queued. A request that had
        // no query gets one here.
        request.query = m_primitives->MakeQuery(request.rect);
        request.drawnCount = 0;
    }
}
