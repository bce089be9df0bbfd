#pragma once

#include "graphics/geometry/Extents.h"

#include <QPointF>

class tArtistView;

/// What the map tools ask of the document's artist manager, which knows
/// the data the artists of a view draw. Rectangles are in the view's model
/// coordinates. User-interface thread.
class tArtistManagerBase
{
public:
    virtual ~tArtistManagerBase() = default;

    /// Selects what the rectangle hits; with `anyVertex` a vertex of any
    /// feature, else only what the open capture allows.
    virtual void SelectAt(const tExtents& rect, tArtistView& view, bool anyVertex) = 0;
    /// Opens the selected feature for editing; -1 when nothing is selected.
    virtual int OpenSelection() = 0;
    /// The nearest vertex of the data inside the rectangle, else its centre;
    /// the unset point for an empty rectangle.
    [[nodiscard]] virtual QPointF SnapToData(const tExtents& rect, tArtistView& view) = 0;
    /// Deletes the positions inside the rectangle after asking the user.
    virtual void DeleteFeaturesInRect(const tExtents& rect, tArtistView& view) = 0;
};
