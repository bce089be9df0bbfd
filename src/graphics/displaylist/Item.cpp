/*
 * Implements the parts that items share: state bits, layer, attachments and the notifications
 * around a change. A notifying setter calls BeforeChange, alters its field, then calls
 * AfterChange; the two must be paired, since the first locks the display list and the second
 * unlocks it. Both calls, and the Detach methods, also run through the attached items, whose
 * OnSource handlers report to the list each of them is in. The remaining virtuals are neutral
 * defaults for derived items to override.
 */
#include "graphics/displaylist/Item.h"

#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/paint/PortView.h"

#include <algorithm>

tItem* tItem::QueryType(std::uint16_t type)
{
    return type == 0 ? this : nullptr;
}

bool tItem::HitTestInView(const tPortView& view, const tExtents& rect) const
{
    return HitTest(*view.PeekViewport(), rect);
}

std::uint16_t tItem::GetPortMask() const
{
    if (!IsInList() || !IsVisible() || m_layer == nullptr) {
        return 0;
    }
    return m_layer->GetPortMask();
}

bool tItem::TransformPoints(const std::function<bool(tPoint3&)>& /*callback*/)
{
    return true;
}

void tItem::SetAbortFlag(const std::atomic<bool>* /*abort*/) {}

tPoint3 tItem::MapPoint(void* /*context*/, const tPoint3& point) const
{
    return point;
}

// Reports this item, not the source, to its own list. It takes no lock itself, and kNothing is
// dropped here, although BeforeChange passes that kind to the changed item's own list.
void tItem::OnSourceBeforeChange(tItem& /*source*/, int kind)
{
    if (kind != kNothing && m_displayList != nullptr) {
        m_displayList->BeforeItemChange(this, kind);
    }
}

void tItem::OnSourceAfterChange(tItem& /*source*/, int kind)
{
    if (kind != kNothing && m_displayList != nullptr) {
        m_displayList->AfterItemChange(this, kind);
    }
}

void tItem::OnSourceRemovedToVector(tItem& /*source*/, std::vector<tItem*>& removed)
{
    if (m_displayList != nullptr) {
        m_displayList->RemoveItemToVector(removed, this);
    }
}

void tItem::OnSourceRemovedToList(tItem& /*source*/, tItemList& removed)
{
    if (m_displayList != nullptr) {
        m_displayList->RemoveItem(removed, this);
    }
}

// Null is ignored rather than treated as leaving: only the Detach methods clear the list and its
// bit.
void tItem::AttachToDisplayList(tDisplayList* list)
{
    if (list != nullptr) {
        m_displayList = list;
        m_state = static_cast<std::uint8_t>(m_state | kInList);
    }
}

void tItem::DetachToVector(std::vector<tItem*>& removed)
{
    if (!IsInList()) {
        return;
    }
    removed.push_back(this);
    if (m_attachments) {
        // A copy: each attached item leaves its list, which may change ours.
        const std::vector<tItem*> attached = *m_attachments;
        for (auto it = attached.rbegin(); it != attached.rend(); ++it) {
            (*it)->OnSourceRemovedToVector(*this, removed);
        }
    }
    m_state = static_cast<std::uint8_t>(m_state & ~kInList);
    m_displayList = nullptr;
}

void tItem::DetachToList(tItemList& removed)
{
    if (!IsInList()) {
        return;
    }
    // Pushed to the front before the attachments are told, so whatever they add to the front ends
    // up ahead of this item.
    removed.push_front(this);
    if (m_attachments) {
        const std::vector<tItem*> attached = *m_attachments;
        for (auto it = attached.rbegin(); it != attached.rend(); ++it) {
            (*it)->OnSourceRemovedToList(*this, removed);
        }
    }
    m_state = static_cast<std::uint8_t>(m_state & ~kInList);
    m_displayList = nullptr;
}

void tItem::BeforeChange(int kind)
{
    if (m_displayList != nullptr) {
        // Held until AfterChange: the drawing thread sees the item before
        // or after the change, never in the middle of it.
        m_displayList->Lock();
        m_displayList->BeforeItemChange(this, kind);
    }
    if (m_attachments) {
        // Walks the live vector, not a copy as the Detach methods do, so a handler must not add or
        // remove attachments of this item.
        for (auto it = m_attachments->rbegin(); it != m_attachments->rend(); ++it) {
            (*it)->OnSourceBeforeChange(*this, kind);
        }
    }
}

void tItem::AfterChange(int kind)
{
    // Kept in a local so that the list unlocked at the end is the one notified here, even if a
    // handler changes the member. The unlock comes last, so the attachments are also told under
    // the lock.
    tDisplayList* list = m_displayList;
    if (list != nullptr) {
        list->AfterItemChange(this, kind);
    }
    if (m_attachments) {
        for (auto it = m_attachments->rbegin(); it != m_attachments->rend(); ++it) {
            (*it)->OnSourceAfterChange(*this, kind);
        }
    }
    if (list != nullptr) {
        list->Unlock();
    }
}

void tItem::WriteFastBackdrop(tExportContext& /*context*/) {}

void tItem::ForgetPortSlot(int /*slot*/) {}

void tItem::ForgetPort(const tPortView& /*view*/) {}

void tItem::AddAttachment(tItem* item)
{
    if (!m_attachments) {
        m_attachments = std::make_unique<std::vector<tItem*>>();
    }
    // Duplicates are not checked: an item added twice is notified twice and needs two removals.
    m_attachments->push_back(item);
}

void tItem::RemoveAttachment(tItem* item)
{
    if (!m_attachments) {
        return;
    }
    const auto it = std::find(m_attachments->begin(), m_attachments->end(), item);
    if (it != m_attachments->end()) {
        m_attachments->erase(it);
    }
}

void tItem::ChangeBit(std::uint8_t bit, bool on)
{
    // Flip toggles, so it sets the wanted value only because equal values return here. With state
    // 2, turning on bit 4 gives 6; asking again changes nothing and notifies nobody.
    if (((m_state & bit) != 0) == on) {
        return;
    }
    BeforeChange(kLook);
    Flip(bit);
    AfterChange(kLook);
}

void tItem::SetSelected(bool selected)
{
    ChangeBit(kSelected, selected);
}

bool tItem::SetSelectedQuietly(bool selected)
{
    const bool previous = IsSelected();
    if (previous != selected) {
        Flip(kSelected);
        if (m_displayList != nullptr) {
            // A selected symbol draws otherwise: it is no repeat of another.
            m_displayList->ForgetRepeatRuns();
        }
    }
    return previous;
}

void tItem::SetVisible(bool visible)
{
    ChangeBit(kVisible, visible);
}

void tItem::SetLayer(tLayer* layer)
{
    if (layer == m_layer) {
        return;
    }
    if (!IsInList()) {
        m_layer = layer;
        return;
    }
    // From no layer the kind is kGeometry. Between layers with masks 0x0003 and 0x0001 it is
    // kLook; with equal masks it stays kNothing, yet the pair below still runs, so the pointer
    // changes under the list's lock.
    int kind = kNothing;
    if (m_layer == nullptr) {
        kind = kGeometry;
    } else if (layer == nullptr || layer->GetPortMask() != m_layer->GetPortMask()) {
        kind = kLook;
    }
    BeforeChange(kind);
    m_layer = layer;
    AfterChange(kind);
}

int tItem::GetDrawState(bool erase) const
{
    return (erase ? 1 : 0) + (IsSelected() ? 2 : 0);
}
