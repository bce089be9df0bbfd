#pragma once

#include "graphics/geometry/Extents.h"

#include <QPointF>

#include <functional>

class CtCoordinateSystem;

/// What a map window shows in ground terms: the model rectangle, the
/// window's size in view coordinates (metres on the screen), the ground
/// width of the rectangle in metres and the scale denominator (ground metres
/// per view metre). In a geographic system the model's x unit is a radian
/// of longitude, so the ground width is measured on the ellipsoid along a
/// parallel.
///
/// The model rectangle always has the proportions of the view rectangle,
/// and the ground width and scale always belong to it. A geometry made from
/// a view rectangle without area, from a model rectangle that is empty,
/// unset or without width, or whose ground width cannot be measured, is
/// invalid: its setters answer false and its getters answer unset (kUnset,
/// or empty extents).
class tMapWindowGeometry
{
public:
    /// The system's geodetic object is used for ground widths of a
    /// geographic system; it is not owned and must outlive the geometry.
    tMapWindowGeometry(const tExtents& modelRect,
                       const tExtents& viewRect,
                       bool geographic,
                       const CtCoordinateSystem* geodetic);
    virtual ~tMapWindowGeometry() = default;
    tMapWindowGeometry(const tMapWindowGeometry&) = default;
    tMapWindowGeometry& operator=(const tMapWindowGeometry&) = default;

    [[nodiscard]] bool IsValid() const { return m_valid; }

    /// Zooms about the centre so that the scale becomes the denominator.
    /// False (nothing changes) for 0, negative or non-finite values and on
    /// an invalid geometry.
    [[nodiscard]] bool SetScale(double denominator);
    /// Zooms about the centre so that the ground width becomes the metres.
    [[nodiscard]] bool SetGroundWidth(double metres);
    /// Divides the width by the factor about the centre.
    [[nodiscard]] bool ZoomBy(double factor);
    /// Moves the rectangle, keeping its width, to be centred on the point.
    /// False for an unset or non-finite point.
    [[nodiscard]] bool SetCentre(const QPointF& centre);

    [[nodiscard]] double GetScale() const;
    [[nodiscard]] double GetGroundWidth() const;
    [[nodiscard]] tExtents GetModelRect() const;

    /// Whether the point lies in the model rectangle shrunk on every side by
    /// (1 − fraction) × half the smaller side (edges included). False for an
    /// unset point and on an invalid geometry.
    [[nodiscard]] bool IsInCentralPart(const QPointF& point, double fraction) const;

    /// Ground width in metres of a rectangle of a geographic system (x
    /// longitude, y latitude, radians), measured along the parallel nearest
    /// the equator that it covers (the equator when it reaches across).
    /// kUnset for empty or non-finite extents or when the distance cannot be
    /// computed.
    [[nodiscard]] static double GroundWidth(const tExtents& modelRect,
                                            const CtCoordinateSystem* geodetic);
    /// Ground distance in metres along the latitude between two longitudes
    /// (radians), as whole quarter turns plus the rest so that no single
    /// geodesic reaches a quarter of the globe. The longitudes may come in
    /// either order. kUnset when it cannot be computed.
    [[nodiscard]] static double ParallelDistance(double latitude,
                                                 double longitude1,
                                                 double longitude2,
                                                 const CtCoordinateSystem* geodetic);

    /// The visible-width limits of the map view in model units: metres for
    /// a projected system, radians on a sphere of the equatorial radius for
    /// a geographic one.
    [[nodiscard]] static double MinVisibleWidth(bool geographic);
    [[nodiscard]] static double MaxVisibleWidth(bool geographic);
    /// The limits of a typed visible width in metres.
    [[nodiscard]] static constexpr double MinTypedWidth() { return 0.002; }
    [[nodiscard]] static constexpr double MaxTypedWidth() { return 5e8; }

private:
    /// The centred rectangle of the width about the point, at the aspect.
    [[nodiscard]] tExtents Centred(const QPointF& centre, double width) const;
    /// Takes the rectangle when its ground width can be measured; false
    /// (nothing changes) otherwise.
    [[nodiscard]] bool Apply(const tExtents& modelRect);
    /// Zooms about the centre until `measured` (the scale or the ground
    /// width) gives `wanted`.
    [[nodiscard]] bool ZoomTo(double wanted, const std::function<double()>& measured);

    const CtCoordinateSystem* m_geodetic;  // not owned
    tExtents m_modelRect;
    tExtents m_viewRect;
    bool m_geographic;
    double m_scale = kUnset;
    double m_groundWidth = kUnset;
    double m_aspect = kUnset;
    bool m_valid = false;
};
