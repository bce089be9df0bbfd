#pragma once

#include "graphics/fastbackdrop/FastBackdropPrimitives.h"

#include <cstdint>
#include <functional>

class tBackdropDisplayList;
class tDisplayList;
class tItem;

/// Converts every coordinate of a display list or a backdrop list in place
/// through the caller's point conversion: the backgrounds bring a
/// background into the map's coordinate system with it. Made for one Run.
///
/// A display list's items convert their points (tItem::TransformPoints),
/// then the item conversion is asked of each (for what an item keeps
/// besides its points); the index follows every item, and each port is
/// redrawn once at the end. A backdrop list's primitives convert
/// themselves; the list is then sorted again by left edge and its largest
/// width taken from the converted primitives, so that its range queries
/// find every primitive.
class tDisplayListReprojector
{
public:
    /// Answers false when the item cannot be converted.
    using tItemConverter = std::function<bool(tItem& item, const tFbkPointConverter& convertPoint)>;
    /// Called after each object with the user value and its index; true
    /// cancels.
    using tProgress = bool (*)(void* user, std::uint32_t index);

    tDisplayListReprojector(tDisplayList* list,
                            tFbkPointConverter convertPoint,
                            tItemConverter convertItem,
                            tProgress progress,
                            void* user);
    tDisplayListReprojector(tBackdropDisplayList* list,
                            tFbkPointConverter convertPoint,
                            tItemConverter convertItem,
                            tProgress progress,
                            void* user);
    virtual ~tDisplayListReprojector() = default;
    tDisplayListReprojector(const tDisplayListReprojector&) = delete;
    tDisplayListReprojector& operator=(const tDisplayListReprojector&) = delete;

    /// 0; kFbkStatusNoSourceList, kFbkStatusNoConverter;
    /// kFbkStatusEmptySource (nothing done, success) for an empty or
    /// all-zero extent; kFbkStatusBadSourceExtent when the extent, the
    /// largest width or a layer extent cannot be converted;
    /// kFbkStatusObjectRefused when an object refused;
    /// kFbkStatusConversionCancelled when the progress cancelled. Objects
    /// converted before a stop stay converted.
    [[nodiscard]] std::uint32_t Run();

private:
    [[nodiscard]] std::uint32_t RunDisplayList();
    [[nodiscard]] std::uint32_t RunBackdropList();
    /// The bounding box of the four converted corners; false when one
    /// fails.
    [[nodiscard]] bool ConvertExtent(tExtents& extent) const;

    tDisplayList* m_displayList = nullptr;
    tBackdropDisplayList* m_backdropList = nullptr;
    tFbkPointConverter m_convertPoint;
    tItemConverter m_convertItem;
    tProgress m_progress;
    void* m_user;
};
