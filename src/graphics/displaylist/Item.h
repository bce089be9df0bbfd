#pragma once

#include "core/values/Point3.h"
#include "graphics/geometry/Extents.h"
#include "graphics/geometry/ViewTransform.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <forward_list>
#include <functional>
#include <memory>
#include <vector>

class tDisplayList;
class tExportContext;
class tLayer;
class tPointStyle;
class tPortView;
class tStyle;
class tItem;

/// A caller's list of items that a display list hands back, newest first.
using tItemList = std::forward_list<tItem*>;

/// Where and how an item that is one symbol draws: items of one style on
/// one row (equal y and z) draw the same pixels when their x lands on the
/// same pixel, so a drawing pass that just drew one of them may pass over
/// the others that the style finds would only repeat it. No style: the item
/// is not such a symbol.
struct tRepeatPlace
{
    const tPointStyle* look = nullptr;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    /// Same look, on the same row.
    [[nodiscard]] bool SameRow(const tRepeatPlace& other) const
    {
        return look == other.look && y == other.y && z == other.z;
    }
};

/// The base of everything a display list draws. It carries the item's
/// layer, its display list, its state bits and the items attached to it,
/// and turns every change into a pair of notifications to its display list,
/// so that the list takes the old image off the ports, indexes the item
/// again and queues its redraw.
///
/// Every change of an item in a list runs between BeforeChange and
/// AfterChange of the same kind; the pair holds the list's lock across the
/// change, so the drawing thread never sees half of it. Items are changed
/// on the user-interface thread; the drawing thread draws them under the
/// list's lock.
class tItem
{
public:
    /// Change kinds: what a change touches.
    enum Change : int
    {
        kGeometryAndLook = 0,
        kGeometry = 1,
        kLook = 2,
        kNothing = 3,
    };

    /// The type id of the text items, the only ones that keep something
    /// per port (their measured boxes).
    static constexpr std::uint16_t kTextItemType = 41;

    tItem() = default;
    virtual ~tItem() = default;
    tItem(const tItem&) = delete;
    tItem& operator=(const tItem&) = delete;

    /// This item when `type` is its own id or a base's; the base answers 0.
    [[nodiscard]] virtual tItem* QueryType(std::uint16_t type);
    [[nodiscard]] virtual std::uint16_t GetType() const { return 0; }
    /// The item's extents through the transform (world: a list's own
    /// transforms; not world: a port's viewport); false when it has none.
    [[nodiscard]] virtual bool GetExtents(const tViewTransform& transform,
                                          tExtents& extents,
                                          bool world) const = 0;
    /// HitTest through the view's viewport.
    [[nodiscard]] virtual bool HitTestInView(const tPortView& view, const tExtents& rect) const;
    /// Whether the item meets the rectangle.
    [[nodiscard]] virtual bool HitTest(const tViewTransform& transform,
                                       const tExtents& rect) const = 0;
    [[nodiscard]] virtual tStyle* GetSymbolStyle() const { return nullptr; }
    [[nodiscard]] virtual tStyle* GetLineStyle() const { return nullptr; }
    [[nodiscard]] virtual tStyle* GetFillStyle() const { return nullptr; }
    [[nodiscard]] virtual tStyle* GetTextStyle() const { return nullptr; }
    [[nodiscard]] virtual bool IsVisible() const { return (m_state & kVisible) != 0; }
    [[nodiscard]] virtual bool IsFlag8() const { return (m_state & kFlag8) != 0; }
    /// The ports the item shows in: its layer's mask while it is in a list,
    /// visible and on a layer; else 0.
    [[nodiscard]] virtual std::uint16_t GetPortMask() const;
    /// Hands each defining point to the callback, which may change it;
    /// false when a callback failed. The base has no points.
    virtual bool TransformPoints(const std::function<bool(tPoint3&)>& callback);
    /// The list's abort flag (null: none) for items that can stop in the
    /// middle of a long drawing.
    virtual void SetAbortFlag(const std::atomic<bool>* abort);
    /// Draws the item into the view's port within the rectangle; `erase`
    /// paints it over in the port's background colour.
    virtual void Draw(tPortView& view, bool erase, const tExtents& rect) = 0;
    /// The work of one Draw in points drawn, for a long drawing's progress:
    /// one for an item of one place.
    [[nodiscard]] virtual std::size_t GetDrawWork() const { return 1; }
    /// For an item whose Draw, not erasing, draws one symbol of the style
    /// at the place in mode 0, and nothing when the style's
    /// RepeatsLastDrawing holds there: that style and place. The base has
    /// no style.
    [[nodiscard]] virtual tRepeatPlace GetRepeatPlace() const { return {}; }
    [[nodiscard]] virtual tPoint3 MapPoint(void* context, const tPoint3& point) const;
    /// An item this one is attached to changes, or leaves its list: this
    /// one follows in its own list.
    virtual void OnSourceBeforeChange(tItem& source, int kind);
    virtual void OnSourceAfterChange(tItem& source, int kind);
    virtual void OnSourceRemovedToVector(tItem& source, std::vector<tItem*>& removed);
    virtual void OnSourceRemovedToList(tItem& source, tItemList& removed);
    /// A non-null list is stored and marks the item as in a list.
    virtual void AttachToDisplayList(tDisplayList* list);
    /// The item, then its attachments from the last to the first, leave
    /// their lists into the caller's vector or list.
    virtual void DetachToVector(std::vector<tItem*>& removed);
    virtual void DetachToList(tItemList& removed);
    virtual void BeforeChange(int kind);
    virtual void AfterChange(int kind);
    /// Writes the item's record of the fast backdrop format; the base has
    /// none.
    virtual void WriteFastBackdrop(tExportContext& context);
    /// The port of the list's slot goes: the text items (type 41) let go of
    /// what they keep for it; asked of no other item.
    virtual void ForgetPortSlot(int slot);
    /// The port view leaves the list (its window goes): an item that keeps
    /// the port of a drawing for later lets go of it. Asked of every item,
    /// under the list's lock; nothing here.
    virtual void ForgetPort(const tPortView& view);

    [[nodiscard]] tLayer* GetLayer() const { return m_layer; }
    [[nodiscard]] tDisplayList* GetDisplayList() const { return m_displayList; }
    /// The object the item stands for (not owned), so that a hit search can
    /// find it; null unless its owner set one.
    void SetOwner(void* owner) { m_owner = owner; }
    [[nodiscard]] void* GetOwner() const { return m_owner; }
    /// Null until the first attachment.
    [[nodiscard]] const std::vector<tItem*>* GetAttachments() const { return m_attachments.get(); }
    /// Attached items are not owned.
    void AddAttachment(tItem* item);
    /// The first occurrence; nothing when absent.
    void RemoveAttachment(tItem* item);
    [[nodiscard]] bool IsInList() const { return (m_state & kInList) != 0; }
    [[nodiscard]] bool IsSelected() const { return (m_state & kSelected) != 0; }
    /// Redrawn when it changes.
    void SetSelected(bool selected);
    /// Without notifications; answers the previous value.
    bool SetSelectedQuietly(bool selected);
    /// Taken off the ports or redrawn when it changes.
    void SetVisible(bool visible);
    /// Re-indexed from no layer, redrawn when the ports differ.
    void SetLayer(tLayer* layer);
    /// 0 normal, 1 erase, 2 selected, 3 erase a selected item.
    [[nodiscard]] int GetDrawState(bool erase) const;

private:
    friend class tDisplayList;
    friend class tRemovedItems;

    static constexpr std::uint8_t kInList = 1;
    static constexpr std::uint8_t kVisible = 2;
    static constexpr std::uint8_t kSelected = 4;
    static constexpr std::uint8_t kFlag8 = 8;

    void Flip(std::uint8_t bit) { m_state = static_cast<std::uint8_t>(m_state ^ bit); }
    /// The change of one state bit between the two notifications.
    void ChangeBit(std::uint8_t bit, bool on);

    tLayer* m_layer = nullptr;              // not owned
    tDisplayList* m_displayList = nullptr;  // not owned
    void* m_owner = nullptr;                // not owned
    std::unique_ptr<std::vector<tItem*>> m_attachments;
    std::uint8_t m_state = kVisible;
    // The display list's item list, newest first.
    tItem* m_next = nullptr;
    tItem* m_previous = nullptr;
};
