#pragma once

#include "graphics/geometry/Extents.h"
#include "graphics/geometry/Matrix.h"
#include "platform/gdi/Rect.h"

#include <QPointF>
#include <QRegion>
#include <QString>

#include <memory>
#include <vector>

class CtAngleField;
class CtDistanceField;
class tDisplayFormats;
class tPort;

/// The sheet's device as the grid draws on it: page points (metres on the
/// sheet) and model points to printer pixels.
struct tGridDevice
{
    tPort& port;
    tMatrix pageToDevice;
    tMatrix modelToDevice;

    /// A point as a pixel; (-1, -1) outside -32767 .. 32766.
    [[nodiscard]] plat::POINT Page(double x, double y) const;
    [[nodiscard]] plat::POINT Model(double x, double y) const;
    /// A length on the sheet, in pixels along x.
    [[nodiscard]] double PageLength(double metres) const;
    /// The device rectangle of a page rectangle, corners ordered.
    [[nodiscard]] QRegion FrameRegion(const tExtents& page) const;
};

/// The two texts of a grid mark at a model point: the easting (or
/// longitude) and the northing (or latitude).
class tMarkLabelFormatter
{
public:
    virtual ~tMarkLabelFormatter() = default;
    virtual void SetPoint(const QPointF& model) = 0;
    [[nodiscard]] virtual QString FirstText() const = 0;
    [[nodiscard]] virtual QString SecondText() const = 0;
};

/// Labels of a projected system's grid: text 6820 and the easting, text
/// 6818 and the northing, in the "Coordinates" units with the decimals the
/// interval needs (at most 4). Model points are grid coordinates.
class tGridLabelFormatter : public tMarkLabelFormatter
{
public:
    tGridLabelFormatter(tDisplayFormats& formats, int coordinateUnit, double intervalMetres);
    ~tGridLabelFormatter() override;
    void SetPoint(const QPointF& model) override { m_point = model; }
    [[nodiscard]] QString FirstText() const override;
    [[nodiscard]] QString SecondText() const override;

    /// The decimals that show `value` exactly, at most `most`.
    [[nodiscard]] static int DecimalsFor(double value, int most);

private:
    std::unique_ptr<CtDistanceField> m_field;
    QPointF m_point;
};

/// Labels in latitude and longitude (model points: longitude, latitude in
/// radians), in the display's angle format reduced to what the interval
/// needs: whole degrees show degrees, whole minutes degrees and minutes.
class tLatLongLabelFormatter : public tMarkLabelFormatter
{
public:
    tLatLongLabelFormatter(tDisplayFormats& formats, double intervalRadians);
    ~tLatLongLabelFormatter() override;
    void SetPoint(const QPointF& model) override { m_point = model; }
    /// The longitude.
    [[nodiscard]] QString FirstText() const override;
    /// The latitude.
    [[nodiscard]] QString SecondText() const override;
    [[nodiscard]] int GetAngleFormat() const;
    [[nodiscard]] int GetDecimals() const;

private:
    std::unique_ptr<CtAngleField> m_latitude;
    std::unique_ptr<CtAngleField> m_longitude;
    QPointF m_point;
};

/// Draws one mark at a model point.
class tGridMarkDrawer
{
public:
    virtual ~tGridMarkDrawer() = default;
    virtual void DrawAt(const QPointF& model) = 0;
};

/// A cross of a half-size in page metres around the point.
class tCrossDrawer : public tGridMarkDrawer
{
public:
    tCrossDrawer(const tGridDevice& device, double halfSize);
    void DrawAt(const QPointF& model) override;

private:
    const tGridDevice& m_device;
    int m_radius;
};

/// A tick from the map frame inward, with the formatter's text at the
/// point when a formatter is given.
class tTickDrawer : public tGridMarkDrawer
{
public:
    enum Edge
    {
        kLeft,
        kRight,
        kBottom,
        kTop,
    };
    tTickDrawer(const tGridDevice& device, Edge edge, double length, tMarkLabelFormatter* labels);
    void DrawAt(const QPointF& model) override;

private:
    const tGridDevice& m_device;
    Edge m_edge;
    int m_dx = 0;
    int m_dy = 0;
    tMarkLabelFormatter* m_labels;
};

/// The model coordinates of the grid lines across the map frame: multiples
/// of the interval within the plot extents, mapped onto the frame's model
/// rectangle.
class tGridAxisValues
{
public:
    /// At most this many values an axis (the layout's check allows 500
    /// intervals): more is no grid on that axis.
    static constexpr double kMaxValues = 501.0;

    tGridAxisValues(const tExtents& modelFrame, const tExtents& extents, double interval);

    [[nodiscard]] const std::vector<double>& X() const { return m_x; }
    [[nodiscard]] const std::vector<double>& Y() const { return m_y; }

    void ApplyAlongBottom(tGridMarkDrawer& drawer) const;
    void ApplyAlongTop(tGridMarkDrawer& drawer) const;
    void ApplyAlongLeft(tGridMarkDrawer& drawer) const;
    void ApplyAlongRight(tGridMarkDrawer& drawer) const;
    void ApplyAtIntersections(tGridMarkDrawer& drawer) const;

    /// The values of one axis (exposed for tests).
    [[nodiscard]] static std::vector<double> AxisValues(double m1,
                                                        double m2,
                                                        double e1,
                                                        double e2,
                                                        double interval);

private:
    tExtents m_frame;
    std::vector<double> m_x;
    std::vector<double> m_y;
};

/// The meridians (east to west from lonStart) and parallels (north to south
/// from latStart) of a graticule, in radians.
struct tGraticuleLines
{
    double lonStart = 0.0;
    double latStart = 0.0;
    int meridians = 0;
    int parallels = 0;
};

/// The lines at multiples of `step` from one interval beyond the greatest
/// latitude and longitude to one beyond the least; the whole globe for a
/// step of a degree or more over more than 45 degrees. False when none, or
/// more than the limits allow.
[[nodiscard]] bool FindGraticuleLines(double minLat,
                                      double maxLat,
                                      double minLon,
                                      double maxLon,
                                      double step,
                                      double maxMeridians,
                                      double maxParallels,
                                      tGraticuleLines& lines);
