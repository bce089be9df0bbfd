#pragma once

#include "comui/coord/Position.h"
#include "core/notify/Notifier.h"
#include "graphics/displaylist/Artist.h"
#include "mapview/MapTools.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CtAreaField;
class CtDistanceField;
class CtPositionStatistics;
class tBearingField;

/// Where the measure readout goes; without one, the idle text of the main
/// window's status bar when there is one.
using tIdleTextWriter = std::function<void(const QString&)>;

/// The measuring line over a view: its fixed segments and a floating
/// segment from the last fixed point to the pointer, in model coordinates.
/// An overlay artist: painted over the picture at every paint as dotted
/// exclusive-or strokes, so a change only shows again the pixels it
/// touched (a new segment, the old and the new floating one).
/// User-interface thread.
class tRubberBand : public tArtist
{
public:
    explicit tRubberBand(tArtistView& view);

    /// Appends a fixed point; the floating segment goes.
    void AddPoint(const QPointF& point, bool draw);
    /// The free end follows the point; nothing without a fixed point.
    void SetFloating(const QPointF& point, bool draw);
    /// No points, no floating segment.
    void Clear(bool draw);

    [[nodiscard]] const std::vector<QPointF>& GetPoints() const { return m_points; }
    [[nodiscard]] bool IsFloatingShown() const { return m_floatingShown; }
    [[nodiscard]] QPointF GetFloatingPoint() const { return m_floatingPoint; }

    /// The segments and the floating one, in the colours fitted to the
    /// window colour.
    void DrawDirect(tPortView* layer,
                    const tExtents& rect,
                    bool erase,
                    plat::DeviceContext* dc) override;
    /// Never widens the view's full extents.
    [[nodiscard]] tExtents GetExtents(tPortView* layer, int mode) override;

private:
    /// The segment's ends in device pixels, clipped to the drawable range;
    /// none when an end is unset or nothing of it remains.
    [[nodiscard]] std::optional<std::pair<QPoint, QPoint>> SegmentToDevice(const tPortView* layer,
                                                                           const QPointF& a,
                                                                           const QPointF& b) const;
    /// The pixels a segment covers now; empty when it is not drawn.
    [[nodiscard]] QRect SegmentRect(const QPointF& a, const QPointF& b) const;
    [[nodiscard]] QRect FloatingRect() const;
    void Show(const QRect& rect) const;

    tArtistView& m_view;
    std::vector<QPointF> m_points;
    QPointF m_lastPoint{kUnset, kUnset};
    QPointF m_floatingPoint{kUnset, kUnset};
    bool m_floatingShown = false;
};

class tMeasureTool;

/// The measure readout: distance, direction from a reference position and
/// area, written into the status bar's idle text with the display formats
/// of the moment; the formatters are made again when the units or the
/// display style change, and a change of coordinate system ends the
/// measurement. User-interface thread.
class tMeasureStatus
{
public:
    tMeasureStatus(tMeasureTool& tool, tIdleTextWriter writer);
    ~tMeasureStatus();
    tMeasureStatus(const tMeasureStatus&) = delete;
    tMeasureStatus& operator=(const tMeasureStatus&) = delete;

    void MakeFormatters();
    /// Stores the values (the area only when set) and writes the text.
    void Set(double distance, double direction, const CtPosition& position, double area);
    void UpdateText();

    [[nodiscard]] double GetDistance() const { return m_distance; }
    [[nodiscard]] double GetDirection() const { return m_direction; }
    [[nodiscard]] double GetArea() const { return m_area; }
    [[nodiscard]] const QString& GetText() const { return m_text; }

private:
    void OnUnitsChanged(std::uint16_t bits);
    void OnDisplayStyleChanged(std::uint16_t bits);
    void OnCoordinateSystemChanged(std::uint8_t kind);
    /// The text to the writer, else to the status bar.
    void Write() const;

    tMeasureTool& m_tool;
    tIdleTextWriter m_writer;
    double m_area = kUnset;
    double m_distance = kUnset;
    double m_direction = kUnset;
    CtPosition m_position;
    std::unique_ptr<CtDistanceField> m_distanceField;
    std::unique_ptr<tBearingField> m_angleField;
    std::unique_ptr<CtAreaField> m_areaField;
    QString m_text;
    tNotifier::tSubscription m_unitsSubscription;
    tNotifier::tSubscription m_styleSubscription;
    tNotifier::tSubscription m_systemSubscription;
};

/// Mode 4, left button: each click fixes a point of a measuring line,
/// snapped to the nearest vertex of the data within the pick area; the
/// status bar shows the line's length, the direction of its last segment
/// and the area it closes, and after the first point the distance and
/// direction to the pointer. A double-click ends the line (it stays shown);
/// the next click starts a new one. Esc, another mode or the loss of the
/// view's data remove it. The tool stays captured for the whole
/// measurement but lets the pointer go, so the pointer may leave the window.
class tMeasureTool : public tMapTool
{
public:
    tMeasureTool(tArtistView& view, tArtistManagerBase& artistManager, tIdleTextWriter writer);
    /// Cancels a measurement.
    ~tMeasureTool() override;

    [[nodiscard]] int GetCursor() const override { return kMeasureCursor; }
    void OnButtonDown(unsigned flags, int x, int y) override;
    void OnDoubleClick(unsigned flags, int x, int y) override;
    void OnMove(unsigned flags, int x, int y) override;
    /// Esc cancels; no other key is taken.
    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    /// Clears the line and takes the band off the view.
    void Cancel() override;

    /// No fixed points, new statistics, not measuring.
    void Reset();
    void UpdateStatus();
    [[nodiscard]] QPointF Snap(int x, int y);
    void AddMeasurePoint(const QPointF& point);
    void FloatTo(const QPointF& point);

    [[nodiscard]] int GetPointCount() const { return m_pointCount; }
    [[nodiscard]] bool IsMeasuring() const { return m_measuring; }
    [[nodiscard]] const tRubberBand& GetRubberBand() const { return *m_rubberBand; }
    [[nodiscard]] const tMeasureStatus& GetStatus() const { return *m_status; }

private:
    /// Statistics over the current coordinate system.
    void MakeStatistics();
    /// The position of a model point in the current system; unset when it
    /// has none.
    [[nodiscard]] static CtPosition ToPosition(const QPointF& point);

    tArtistManagerBase& m_artistManager;
    std::unique_ptr<tRubberBand> m_rubberBand;
    std::unique_ptr<CtPositionStatistics> m_statistics;
    int m_pointCount = 0;
    CtPosition m_lastPosition;
    bool m_measuring = false;
    std::unique_ptr<tMeasureStatus> m_status;
};
