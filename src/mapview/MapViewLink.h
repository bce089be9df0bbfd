#pragma once

class tBufferedArtistView;

/// What the artist manager asks of the Map view it binds to the artists,
/// beyond the buffered artist view the artists draw into. The Map view
/// implements it; tests use small views of their own. User-interface thread.
class tMapViewLink
{
public:
    virtual ~tMapViewLink() = default;

    /// The view the artists are added to and draw into.
    [[nodiscard]] virtual tBufferedArtistView& GetArtistView() = 0;
    /// Whether the view shows data (an artist layer beside the selection's).
    [[nodiscard]] virtual bool HasMapData() const = 0;
    /// Carries the region the view shows into the current coordinate system,
    /// which has just changed; false when its corners cannot be converted.
    virtual bool OnCoordinateSystemChanged() = 0;
    /// Keeps the selected point in sight while the view follows the
    /// selection.
    virtual void FollowSelection() = 0;
};
