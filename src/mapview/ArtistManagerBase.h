#pragma once

#include "graphics/geometry/Extents.h"

#include <QPointF>

class tArtistView;
class tMapViewLink;

/// What the Map view and its tools ask of the document's artist manager,
/// which knows the data the artists of a view draw. Rectangles are in the
/// view's model coordinates. User-interface thread.
class tArtistManagerBase
{
public:
    virtual ~tArtistManagerBase() = default;

    /// Binds the Map view to the artists of the open data: false when the
    /// data could not be shown (the view's creation fails).
    virtual bool AttachView(tMapViewLink& view) = 0;
    /// Lets the view go, deleting its artists; with `deleteBackgrounds` the
    /// backgrounds go too (the main window closes).
    virtual void DetachView(bool deleteBackgrounds) = 0;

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
