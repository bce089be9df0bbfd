#pragma once

#include "core/values/Point3.h"
#include "graphics/geometry/Extents.h"
#include "graphics/paint/Color.h"
#include "graphics/paint/Style.h"

#include <QPointF>

#include <vector>

class tPortView;

/// The base of the line styles: line items hand their points to their style,
/// which draws them into the port view its drawing pass began with. The
/// base turns 2-D calls, polylines and arcs into its own 3-D moves and lines.
/// A style that is not visible draws nothing.
class tLineStyleBase : public tStyle
{
public:
    [[nodiscard]] tStyle* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kLineStyleBase; }

    virtual bool LineTo(double x, double y, double z) = 0;
    virtual void MoveTo(double x, double y, double z) = 0;
    /// From the current point round the centre to the end point, in steps
    /// of about a pixel's sagitta, by 3-D lines.
    virtual void Arc(const tPoint3& end,
                     const tPoint3& centre,
                     bool clockwise,
                     double startAngle,
                     double endAngle,
                     double radius);
    [[nodiscard]] virtual tExtents SegmentExtents(const tPortView* view,
                                                  const tPoint3& first,
                                                  const tPoint3& second) const = 0;
    virtual bool LineTo(double x, double y) { return LineTo(x, y, 0.0); }
    virtual void MoveTo(double x, double y) { MoveTo(x, y, 0.0); }
    /// A move to the start point, then the 3-D arc in z = 0.
    virtual void Arc(const QPointF& end,
                     const QPointF& centre,
                     bool clockwise,
                     double startAngle,
                     double endAngle,
                     double radius,
                     const QPointF& start);
    /// A move to the first point and lines to the others; true.
    virtual bool Polyline(const std::vector<QPointF>& points);
    virtual bool Polyline(const std::vector<tPoint3>& points);
    /// A shape's outline: a move to the first point, lines to the others
    /// and a line back to the first. Nothing for no points.
    virtual void Outline(const std::vector<QPointF>& points);
    [[nodiscard]] virtual tExtents SegmentExtents(const tPortView* view,
                                                  const QPointF& first,
                                                  const QPointF& second) const;
    /// Sets the port's pen for the pass (0 normal, 1 erase, 2 highlight, 3
    /// erase a highlight) and keeps the view (not owned).
    virtual void BeginDraw(tPortView* view, int drawMode) = 0;

    /// The view of the current pass; null before the first.
    [[nodiscard]] virtual tPortView* GetPortView() const { return nullptr; }
    /// The last point moved or drawn to, in input coordinates.
    [[nodiscard]] const tPoint3& GetCurrentPoint() const { return m_current; }

    /// The angular step of an arc of that radius when one pixel is `pixel`
    /// input units: the chord whose sagitta is a pixel, between a tenth and
    /// a thousandth of a turn.
    [[nodiscard]] static double ArcStep(double pixel, double radius);
    /// The steps of an arc between the angles with that step; negative steps
    /// turn clockwise.
    [[nodiscard]] static int ArcSteps(double startAngle,
                                      double endAngle,
                                      bool clockwise,
                                      double& step);
    /// The points Arc draws lines to from `start`, with that step: the
    /// start turned round the centre step by step, z going evenly to the
    /// end's, then the end itself.
    [[nodiscard]] static std::vector<tPoint3> ArcWay(const tPoint3& start,
                                                     const tPoint3& end,
                                                     const tPoint3& centre,
                                                     bool clockwise,
                                                     double startAngle,
                                                     double endAngle,
                                                     double step);
    /// The outline a circle item draws with that step: the rightmost point,
    /// then the ways of its two half arcs counter-clockwise.
    [[nodiscard]] static std::vector<tPoint3> CircleWay(const tPoint3& centre,
                                                        double radius,
                                                        double step);

protected:
    tLineStyleBase() = default;
    tLineStyleBase(const tLineStyleBase&) = default;
    tLineStyleBase& operator=(const tLineStyleBase&) = default;

    void SetCurrentPoint(const tPoint3& point) { m_current = point; }
    /// The step for the current view (a tenth of a turn without one).
    [[nodiscard]] double ArcStepFor(double radius) const;

private:
    tPoint3 m_current{0.0, 0.0, 0.0};
};

/// A line in a colour, a pen width in device pixels and a dash pattern, each
/// taken from the parent style when not set here. Lines are clipped in
/// device space to the range the port can draw; polylines go through the
/// port view, which clips them to its viewport.
class tLineStyle : public tLineStyleBase
{
public:
    tLineStyle() = default;

    [[nodiscard]] tStyle* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kLineStyle; }
    [[nodiscard]] std::unique_ptr<tStyle> Clone() const override;

    using tLineStyleBase::Arc;
    using tLineStyleBase::LineTo;
    using tLineStyleBase::MoveTo;
    using tLineStyleBase::Polyline;
    using tLineStyleBase::SegmentExtents;

    bool LineTo(double x, double y, double z) override;
    void MoveTo(double x, double y, double z) override;
    bool LineTo(double x, double y) override;
    void MoveTo(double x, double y) override;
    /// Device points of the arc to the port's polyline; an arc shorter than
    /// a step is one straight line. The current point stays.
    void Arc(const QPointF& end,
             const QPointF& centre,
             bool clockwise,
             double startAngle,
             double endAngle,
             double radius,
             const QPointF& start) override;
    /// Through the port view: false for no points; one point is a line to
    /// itself; otherwise whether any line drew.
    bool Polyline(const std::vector<QPointF>& points) override;
    bool Polyline(const std::vector<tPoint3>& points) override;
    /// With a pen the port draws as one-pixel lines, and every point within
    /// the range the port can draw, the port's one polyline through the
    /// device points and back: the same pixels as the lines one by one.
    void Outline(const std::vector<QPointF>& points) override;
    [[nodiscard]] tExtents SegmentExtents(const tPortView* view,
                                          const tPoint3& first,
                                          const tPoint3& second) const override;
    /// Pen colour, width and pattern by the mode: 0 the style's own, 1 the
    /// port's background, 2 the highlight colour two pixels wider, 3 the
    /// background two pixels wider.
    void BeginDraw(tPortView* view, int drawMode) override;

    [[nodiscard]] tPortView* GetPortView() const override { return m_portView; }
    [[nodiscard]] int GetDrawMode() const { return m_drawMode; }
    [[nodiscard]] QPointF GetCurrentDevicePoint() const { return m_device; }

    void SetColor(const tColor& colour);
    /// The colour here or up the parents; black when none sets it.
    [[nodiscard]] tColor GetColor() const;
    void SetWidth(int width);
    /// Device pixels; 0 when none sets it.
    [[nodiscard]] int GetWidth() const;
    /// 1 dot, 2 dash, 3 dash-dot, 4 dash-dot-dot, other solid.
    void SetPattern(int pattern);
    /// 0 (solid) when none sets it.
    [[nodiscard]] int GetPattern() const;

private:
    static constexpr std::uint8_t kColorSet = 1;
    static constexpr std::uint8_t kWidthSet = 2;
    static constexpr std::uint8_t kPatternSet = 4;

    /// The first style up the chain, this one included, that sets the bit.
    [[nodiscard]] const tLineStyle* Setter(std::uint8_t bit) const;
    /// Moves the current points to the input point and its device image.
    void SetCurrent(const tPoint3& point, const QPointF& device);
    /// Draws the device segment within the port's range.
    bool DrawDeviceSegment(const QPointF& from, const QPointF& to);

    tPortView* m_portView = nullptr;  // not owned
    int m_drawMode = 0;
    QPointF m_device;
    std::uint8_t m_setFlags = 0;
    tColor m_colour;
    int m_width = 0;
    int m_pattern = 0;
};

/// A line style another program writes, with a colour and a width in
/// metres; the export reads it. It is never drawn.
class tLineStyle33 : public tStyle
{
public:
    tLineStyle33() = default;

    [[nodiscard]] tStyle* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kLineStyle33; }
    [[nodiscard]] std::unique_ptr<tStyle> Clone() const override;

    void SetColor(const tColor& colour);
    /// The colour here or up the parents; black when none sets it.
    [[nodiscard]] tColor GetColor() const;
    void SetWidth(double width);
    /// 0 when none sets it.
    [[nodiscard]] double GetWidth() const;

private:
    static constexpr std::uint8_t kColorSet = 2;
    static constexpr std::uint8_t kWidthSet = 4;

    [[nodiscard]] const tLineStyle33* Setter(std::uint8_t bit) const;

    std::uint8_t m_setFlags = 0;
    tColor m_colour;
    double m_width = 0.0;
};
