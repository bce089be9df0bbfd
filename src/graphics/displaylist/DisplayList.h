#pragma once

#include "graphics/displaylist/DisplayListBase.h"
#include "graphics/displaylist/ExportContext.h"
#include "graphics/displaylist/Item.h"
#include "graphics/displaylist/ItemFilter.h"
#include "graphics/displaylist/SpatialIndex.h"
#include "graphics/geometry/Extents.h"
#include "graphics/geometry/ViewTransform.h"
#include "platform/user/WindowHandle.h"

#include <QString>

#include <array>
#include <cstdint>
#include <forward_list>
#include <memory>
#include <vector>

class tBitmapSymbolStyle;
class tLayer;
class tPortView;
class tStyle;

/// Items a display list let go of all together, with the index that held
/// them: deleting it deletes them. It is only memory, touching neither the
/// list nor its styles and layers, and may be deleted on any thread.
class tRemovedItems
{
public:
    tRemovedItems(tItem* first, std::unique_ptr<tSpatialIndex> index);
    ~tRemovedItems();
    tRemovedItems(tRemovedItems&& other) noexcept;
    tRemovedItems& operator=(tRemovedItems&& other) = delete;
    tRemovedItems(const tRemovedItems&) = delete;
    tRemovedItems& operator=(const tRemovedItems&) = delete;

private:
    tItem* m_first;
    std::unique_ptr<tSpatialIndex> m_index;
};

/// The vector display list: the items of one drawing, the layers that
/// group them, the style clones they share, an index of the items by
/// extents, up to 16 ports (views it draws into) and the queue of draw
/// requests that its drawing thread works off (RunDrawingLoop).
///
/// Every change takes the list's lock (see tDisplayListBase): the drawing
/// thread stops after the item it is drawing, puts the rest of its request
/// back and lets go. The list owns its index and style clones, not its
/// items or layers: RemoveAllItems and RemoveAllLayers delete those, and
/// owners call them, after stopping the drawing thread, before the list
/// goes.
class tDisplayList : public tDisplayListBase
{
public:
    static constexpr int kPortSlots = 16;
    /// The slot GetPortBit answers for a port that is not registered.
    static constexpr int kNoSlot = 16;

    /// Index and layer transforms scaled by 0.001, 0.001, 1; no ports.
    tDisplayList();
    /// Drops every queued request (their ports' windows hear "cancelled")
    /// and deletes the style clones. The drawing thread has stopped.
    ~tDisplayList() override;

    /// The first free slot takes the view; drawing for it is told to the
    /// window. False, with nothing changed, when all 16 are taken.
    [[nodiscard]] bool AddPort(tPortView* port, plat::HWND window);
    /// Frees the port's slot, drops its queued requests and forgets its
    /// window; the items drop what they kept for the slot.
    void RemovePort(tPortView* port);
    /// The port's bit (1 << slot), with the slot; 0 and kNoSlot for a port
    /// that is not registered.
    [[nodiscard]] std::uint16_t GetPortBit(const tPortView* port, int& slot) const;
    [[nodiscard]] int GetPortIndex(const tPortView* port, bool& found) const;
    [[nodiscard]] std::uint16_t GetPortMask() const { return m_portMask; }
    [[nodiscard]] tPortView* GetPort(int slot) const;

    /// The layer joins the list (newest first); not owned until
    /// RemoveAllLayers deletes it.
    void AddLayer(tLayer* layer);
    /// Stores a clone of the style bound to this list and answers it; the
    /// caller keeps its style.
    tStyle* AddStyle(const tStyle& style);
    /// Indexes the item under its extents (unset when it has none or they
    /// are not finite), links it in and, with `draw`, queues its drawing.
    /// The item stays the caller's to delete after it is removed.
    void AddItem(tItem* item, bool draw);
    /// Takes the item off the ports and out of the list, into the caller's
    /// list (at its head) or vector with the items attached to it. An item
    /// that is in no list is left alone.
    void RemoveItem(tItemList& removed, tItem* item);
    void RemoveItemToVector(std::vector<tItem*>& removed, tItem* item);
    /// Deletes every item, empties the index and drops every request.
    void RemoveAllItems();
    /// As RemoveAllItems, but the items and the index that held them are
    /// handed to the caller to delete (the list takes a fresh index).
    [[nodiscard]] tRemovedItems TakeAllItems();
    void RemoveAllLayers();
    void RemoveAllStyles();

    /// Queued: a request per port the item shows in, for this item alone.
    /// Not queued: drawn at once into those ports on the calling thread.
    void InvalidateItem(tItem* item, bool queued);
    /// Queued: a request for the port's items in the rectangle; with
    /// `cancelFirst` the port's waiting requests are dropped first. Not
    /// queued: drawn at once on the calling thread.
    void QueueDraw(tPortView* port, const tExtents& rect, bool queued, bool cancelFirst);
    void EnqueueRequest(tDrawRequest request) { Enqueue(std::move(request)); }
    /// The port's items in the rectangle drawn at once on the calling
    /// thread under the lock, as one request of the drawing loop would draw
    /// them but without being interrupted and without telling the port's
    /// window: printing draws this way, whether the drawing thread runs or
    /// not.
    void DrawPortNow(tPortView* port, const tExtents& rect) { QueueDraw(port, rect, false, false); }
    /// Drops the port's requests (null: every request); a port whose
    /// drawing was open hears "cancelled".
    void CancelRequests(tPortView* port);

    /// Items of the index in the rectangle that hit it and that the filter
    /// accepts, each put at the head of the caller's list.
    void FindItemsInRect(tItemList& found,
                         const tViewTransform& transform,
                         const tExtents& rect,
                         tItemFilter filter,
                         void* data);
    /// The items (newest first) that the filter accepts; all without one.
    void CollectItems(std::vector<tItem*>& items, tItemFilter filter, void* data);
    [[nodiscard]] std::size_t GetItemCount() const { return m_index->Count(); }
    /// With `fromLayers` while layer extents are kept: the union of the
    /// layers' extents; otherwise the index's bounds.
    [[nodiscard]] tExtents GetExtents(bool fromLayers);
    /// The extents of what the port shows: of its items through its
    /// viewport, or of its visible layers while layer extents are kept.
    [[nodiscard]] tExtents GetPortExtents(tPortView* port);
    [[nodiscard]] tExtents GetItemExtentsInPort(tPortView* port);
    void RecomputeLayerExtents();
    void RecomputeLayerExtentsOf(tLayer* layer);
    void SetKeepLayerExtents(bool keep) { m_keepLayerExtents = keep; }
    [[nodiscard]] bool GetKeepLayerExtents() const { return m_keepLayerExtents; }
    /// Layer extents are computed through the layer transform from now on.
    tViewTransform& UseLayerTransform();
    [[nodiscard]] const std::forward_list<tLayer*>& GetLayerList() const { return m_layers; }
    /// The widest item of the rectangle, in units of a 0.001 scale.
    [[nodiscard]] double GetMaxItemWidth(const tExtents& rect);
    /// Every item into the index under its extents through the index
    /// transform.
    void IndexItemsInto(tSpatialIndex& index);

    /// The most layers the export's layer table lists; objects of further
    /// layers refer to none.
    static constexpr std::size_t kMaxExportLayers = 255;
    /// The most bitmap symbol styles the export's bitmap table lists.
    static constexpr std::size_t kMaxExportBitmaps = 255;

    /// The tables an export of the rectangle refers to: the layers of its
    /// items in the order they are met (with copies of their names, their
    /// extents and user values) and the bitmap symbol styles of its symbol
    /// and marker items. With a port and `onlyVisible`, items of layers
    /// hidden in that port take no part. Answers the number of items.
    std::size_t CollectExportTables(std::vector<tLayer*>& layers,
                                    std::vector<QString>& names,
                                    std::vector<tExtents>& extents,
                                    std::vector<std::int32_t>& userValues,
                                    std::vector<tBitmapSymbolStyle*>& bitmaps,
                                    const tExtents& rect,
                                    const tPortView* port,
                                    bool onlyVisible);
    /// Under the lock, every item of the rectangle in index order writes
    /// its records into the output. False when the progress callback
    /// stopped it or a write failed (the export ends at the first); what
    /// was written stays.
    [[nodiscard]] bool ExportItems(QIODevice& output,
                                   const tExtents& rect,
                                   tExportProgress progress,
                                   void* progressData,
                                   const tPortView* port,
                                   bool onlyVisible,
                                   const std::vector<tLayer*>& layers,
                                   const std::vector<tBitmapSymbolStyle*>& bitmaps,
                                   std::uint32_t* recordCount);

    /// Draws the item into each of its ports in the background colour.
    void EraseItem(tItem* item);
    /// While set (under the lock), item changes only re-index their items:
    /// nothing is erased or queued, so that a change of every item (a
    /// conversion of the coordinates) redraws each port once, at its end.
    void SetQuietChanges(bool quiet) { m_quietChanges = quiet; }
    /// The change notifications of items, by change kind.
    void BeforeItemChange(tItem* item, int kind);
    void AfterItemChange(tItem* item, int kind);
    /// An item's look changed without a notification: the runs of repeating
    /// symbols are worked out again before they are used. Under the lock.
    void ForgetRepeatRuns() { m_runsValid = false; }

private:
    /// Appends a layer the table does not hold yet, while it has room.
    void CollectItemLayer(tLayer* layer,
                          std::vector<tLayer*>& layers,
                          std::vector<QString>& names,
                          std::vector<tExtents>& extents,
                          std::vector<std::int32_t>& userValues);
    /// Appends the bitmap symbol style of a symbol or marker item.
    static void CollectItemBitmapStyle(tItem& item, std::vector<tBitmapSymbolStyle*>& bitmaps);
    /// The extents an item is indexed under: unset when it reports none or
    /// they are not finite.
    [[nodiscard]] tExtents IndexExtents(const tItem& item) const;
    /// Widens the item's layer by its extents while layer extents are kept.
    void WidenLayer(const tItem& item, const tExtents& indexed);
    void Unlink(tItem* item);
    /// Steps 2 to 5 of removing, once the item left the ports.
    void RemoveFromIndex(tItem* item);
    /// Draws the item at once into the ports of the mask.
    void DrawNow(tItem* item, std::uint16_t mask, bool erase);
    /// The drawing loop's walk over the index, and its drawing of one item.
    [[nodiscard]] std::unique_ptr<tRangeIterator> WalkRequest(const tIndexQuery& query) override;
    void DrawRequestItem(const tDrawRequest& request, void* item) override;
    [[nodiscard]] void* NextRequestItem(const tDrawRequest& request, void* drawn) override;
    /// The walk's next item to draw into the view after `drawn`, its
    /// current item, which was just drawn. The symbols that follow it in
    /// the index and would only repeat the port's last drawing are passed
    /// over without being visited.
    [[nodiscard]] void* StepPast(tRangeIterator& walk, const tPortView& view, void* drawn);
    /// Each of the index's ordered keys in its run: symbols of one look on
    /// one row (tRepeatPlace) that follow each other in the index at
    /// non-decreasing x. Worked out again after the index or an item's look
    /// changed.
    struct tRunKey
    {
        double x = 0.0;
        std::uint32_t end = 0;  // the place after the run's last key
        std::uint32_t row = 0;  // in m_runRows; 0: no run
    };
    [[nodiscard]] const std::vector<tRunKey>& RepeatRuns();

    tViewTransform m_layerTransform;
    std::unique_ptr<tSpatialIndex> m_index;
    std::forward_list<tLayer*> m_layers;
    std::forward_list<std::unique_ptr<tStyle>> m_styles;
    std::array<tPortView*, kPortSlots> m_ports{};
    std::uint16_t m_portMask = 0;
    tItem* m_firstItem = nullptr;
    std::vector<tRunKey> m_runKeys;       // by the index's ordered keys
    std::vector<tRepeatPlace> m_runRows;  // the look and row of each run; first none
    std::uint64_t m_runsVersion = 0;      // of the ordered keys they were made from
    bool m_runsValid = false;
    bool m_keepLayerExtents = false;
    bool m_useLayerTransform = false;
    bool m_quietChanges = false;
};
