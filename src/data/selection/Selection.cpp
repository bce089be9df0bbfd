/*
 * Gives the selection classes their copies and ties feature references and queued events to object
 * lifetimes. Both constructors of a feature selection take a reference and the destructor gives it
 * back, so clones can be deleted in any order. The notifier clones the selection for a queued
 * event and deletes the clone together with the event.
 */
#include "data/selection/Selection.h"

#include "data/features/FeatureManager.h"

tSelection* tSelection::QueryKind(std::int32_t kind)
{
    return kind == 0 || kind == GetKind() ? this : nullptr;
}

std::unique_ptr<tSelection> tPointSelection::Clone() const
{
    return std::make_unique<tPointSelection>(*this);
}

std::unique_ptr<tSelection> tWaypointSelection::Clone() const
{
    return std::make_unique<tWaypointSelection>(*this);
}

tFeatureSelection::tFeatureSelection(CFeatureManager& manager,
                                     tFeature* feature,
                                     std::int32_t vertexIndex,
                                     CtPosition position)
    : tSelection(std::move(position))
    , m_manager(manager)
    , m_feature(manager.AddRefFeature(feature))
    , m_vertexIndex(vertexIndex)
{}

tFeatureSelection::tFeatureSelection(const tFeatureSelection& other)
    : tSelection(other)
    , m_manager(other.m_manager)
    , m_feature(other.m_manager.AddRefFeature(other.m_feature))
    , m_vertexIndex(other.m_vertexIndex)
{}

tFeatureSelection::~tFeatureSelection()
{
    if (m_feature != nullptr) {
        m_manager.ReleaseFeature(m_feature);
    }
}

std::unique_ptr<tSelection> tFeatureSelection::Clone() const
{
    // make_unique cannot reach the private copy constructor, so the object is made with new here.
    return std::unique_ptr<tSelection>(new tFeatureSelection(*this));
}

tSelectionNotifier::~tSelectionNotifier()
{
    // Here, while ReleaseEvent still deletes the copies' objects.
    ReleaseQueue();
}

void* tSelectionNotifier::CopyEvent(const void* event)
{
    const tSelection* selection = std::get<0>(*static_cast<const tEvent*>(event));
    // A null selection is queued as an event that holds null; ReleaseEvent can delete that without
    // effect.
    return new tEvent(selection != nullptr ? selection->Clone().release() : nullptr);
}

void tSelectionNotifier::ReleaseEvent(void* copy)
{
    auto* const event = static_cast<tEvent*>(copy);
    delete std::get<0>(*event);
    delete event;
}
