#pragma once

#include "comui/coord/Position.h"
#include "core/notify/EventNotifier.h"

#include <cstdint>
#include <memory>

class CFeatureManager;
class tFeature;

/// One selection: a point on the map, a waypoint, or a feature with one of
/// its vertices. Each holds the selected point as a position object and
/// copies itself whole.
class tSelection
{
public:
    enum Kind : std::int32_t
    {
        kPoint = 0,
        kWaypoint = 1,
        kFeature = 2,
    };

    explicit tSelection(CtPosition position)
        : m_position(std::move(position))
    {}
    virtual ~tSelection() = default;
    tSelection& operator=(const tSelection&) = delete;

    /// This selection when it is of the kind or the kind is 0, else null.
    [[nodiscard]] virtual tSelection* QueryKind(std::int32_t kind);
    [[nodiscard]] virtual std::int32_t GetKind() const = 0;
    [[nodiscard]] virtual std::unique_ptr<tSelection> Clone() const = 0;

    [[nodiscard]] CtPosition& GetPosition() { return m_position; }
    [[nodiscard]] const CtPosition& GetPosition() const { return m_position; }

protected:
    tSelection(const tSelection&) = default;

private:
    CtPosition m_position;
};

class tPointSelection : public tSelection
{
public:
    using tSelection::tSelection;

    [[nodiscard]] std::int32_t GetKind() const override { return kPoint; }
    [[nodiscard]] std::unique_ptr<tSelection> Clone() const override;
};

class tWaypointSelection : public tSelection
{
public:
    tWaypointSelection(CtPosition position, std::int32_t waypointIndex)
        : tSelection(std::move(position))
        , m_waypointIndex(waypointIndex)
    {}

    [[nodiscard]] std::int32_t GetKind() const override { return kWaypoint; }
    [[nodiscard]] std::unique_ptr<tSelection> Clone() const override;

    [[nodiscard]] std::int32_t GetWaypointIndex() const { return m_waypointIndex; }

private:
    std::int32_t m_waypointIndex;
};

/// A feature with a vertex (-1: none). It holds one reference on the
/// feature through the feature manager, so the feature stays while it is
/// selected; a copy takes a reference of its own.
class tFeatureSelection : public tSelection
{
public:
    /// Takes a new reference on the feature.
    tFeatureSelection(CFeatureManager& manager,
                      tFeature* feature,
                      std::int32_t vertexIndex,
                      CtPosition position);
    ~tFeatureSelection() override;

    [[nodiscard]] std::int32_t GetKind() const override { return kFeature; }
    [[nodiscard]] std::unique_ptr<tSelection> Clone() const override;

    [[nodiscard]] tFeature* GetFeature() const { return m_feature; }
    [[nodiscard]] std::int32_t GetVertexIndex() const { return m_vertexIndex; }

private:
    tFeatureSelection(const tFeatureSelection& other);

    CFeatureManager& m_manager;
    tFeature* m_feature;  // one reference held
    std::int32_t m_vertexIndex;
};

/// The notifiers of the selection: the event is a selection object or
/// null. Each queued event owns a copy of the object, so that a delivery
/// that comes after a later change still sees a living object (and its
/// feature).
class tSelectionNotifier : public tEventNotifier<tSelection*>
{
public:
    tSelectionNotifier() = default;
    ~tSelectionNotifier() override;
    tSelectionNotifier(const tSelectionNotifier&) = delete;
    tSelectionNotifier& operator=(const tSelectionNotifier&) = delete;

protected:
    [[nodiscard]] void* CopyEvent(const void* event) override;
    void ReleaseEvent(void* copy) override;
};
