#pragma once

#include "graphics/fastbackdrop/FastBackdropFile.h"
#include "graphics/fastbackdrop/FastBackdropRecords.h"
#include "graphics/geometry/Extents.h"
#include "graphics/paint/Color.h"

#include <QByteArray>
#include <QIODevice>
#include <QPointF>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class tBitmap;
class tPortView;

/// The bitmap of one symbol index of a backdrop: its hot spot (pixels from
/// the top-left corner to the anchor), its size, the bitmap and the colour
/// left out when it is drawn. The bitmap is an immutable copy, shared with
/// the drawing thread and with writers that copied the entry.
struct tFbkSymbolEntry
{
    std::uint16_t hotSpotX = 0;
    std::uint16_t hotSpotY = 0;
    std::uint16_t width = 1;
    std::uint16_t height = 1;
    std::shared_ptr<const tBitmap> bitmap;
    tColor transparent{255, 255, 255};
};
using tFbkSymbolTable = std::vector<tFbkSymbolEntry>;

/// Asked before a symbol is drawn, with the entry's bitmap, the port view,
/// the anchor's device pixel, the entry's hot spot, the symbol index, the
/// entry's transparent colour and the hook's user value; false skips the
/// drawing. Called on the drawing thread under the list's lock.
using tFbkSymbolHook = bool (*)(const tBitmap& bitmap,
                                tPortView& view,
                                int x,
                                int y,
                                int hotSpotX,
                                int hotSpotY,
                                std::uint8_t symbol,
                                const tColor& transparent,
                                void* user);

/// Visibility per layer index, 0 hidden: 256 entries, so that index 255 (a
/// layer the table does not list) has its own.
using tFbkLayerVisibility = std::array<std::uint8_t, 256>;

/// Converts a point in place; false when it cannot.
using tFbkPointConverter = std::function<bool(QPointF&)>;

/// What a drawing of primitives needs besides the port view and the window.
struct tFbkDrawContext
{
    const tFbkLayerVisibility* visibility = nullptr;
    const tFbkSymbolTable* symbols = nullptr;
    tFbkSymbolHook hook = nullptr;
    void* hookUser = nullptr;
    /// Pen widths and marker sizes are multiplied by it.
    double scale = 1.0;
};

/// One primitive record of a fast backdrop file kept in memory: its fields
/// as read, drawn into a port, edged for the left-edge range query,
/// restyled by layer, converted and written back. Drawn on the drawing
/// thread and changed on the user-interface thread, always under the lock
/// of the backdrop list that owns it.
class tFBKPrimitive
{
public:
    explicit tFBKPrimitive(std::uint8_t layer)
        : m_layer(layer)
    {}
    virtual ~tFBKPrimitive() = default;
    tFBKPrimitive(const tFBKPrimitive&) = delete;
    tFBKPrimitive& operator=(const tFBKPrimitive&) = delete;

    /// Draws into the view's port when the primitive's layer is visible and
    /// the primitive meets the window (world units), which is tested before
    /// any point is converted.
    virtual void Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context) = 0;
    /// The left and right edge; an extent stored with x1 > x2 answers its
    /// smaller x as the left edge.
    [[nodiscard]] virtual double GetLeft() const = 0;
    [[nodiscard]] virtual double GetRight() const = 0;
    /// The range walks' names of the edges.
    [[nodiscard]] double GetStart() const { return GetLeft(); }
    [[nodiscard]] double GetEnd() const { return GetRight(); }
    /// The work of one Draw in points drawn, for a print's progress: one
    /// for a primitive of one place.
    [[nodiscard]] virtual std::size_t GetDrawWork() const { return 1; }

    /// On that layer: the colour (line and fill colour where both exist).
    virtual void SetLayerColour(std::uint8_t layer, std::uint8_t colour);
    /// On that layer: true when the primitive already had exactly the values
    /// it takes; otherwise it stores them and answers false. Off the layer,
    /// and for the kinds that take none of them: false.
    virtual bool SetLayerAreaStyle(std::uint8_t layer,
                                   std::uint8_t colour,
                                   std::uint8_t width,
                                   std::uint8_t pattern,
                                   std::uint8_t fillKind,
                                   std::uint8_t fillColour,
                                   std::uint8_t markerShape,
                                   std::uint8_t markerSize,
                                   std::uint8_t markerColour,
                                   std::uint8_t mode);
    virtual bool SetLayerLineStyle(std::uint8_t layer,
                                   std::uint8_t colour,
                                   std::uint8_t width,
                                   std::uint8_t pattern,
                                   std::uint8_t markerShape,
                                   std::uint8_t markerSize,
                                   std::uint8_t markerColour,
                                   std::uint8_t mode);
    /// Converts the coordinates in place; false when a conversion fails
    /// (the fields converted before it stay converted).
    [[nodiscard]] virtual bool Transform(const tFbkPointConverter& convert) = 0;
    /// Writes the record; with both filter values set, a primitive whose
    /// layer is hidden in the table writes nothing (true, `written`
    /// false). False when the device took not every byte.
    [[nodiscard]] bool WriteRecord(QIODevice& out,
                                   bool filterSwitch,
                                   bool filterFlag,
                                   const tFbkLayerVisibility& visibility,
                                   bool* written = nullptr) const;
    /// The symbol index, true, for a symbol on that layer.
    virtual bool GetLayerSymbol(std::uint8_t layer, std::uint8_t& symbol) const;

    [[nodiscard]] std::uint8_t GetLayer() const { return m_layer; }
    [[nodiscard]] virtual std::uint8_t GetTag() const = 0;

protected:
    /// The record itself, unfiltered.
    [[nodiscard]] virtual bool WriteFields(QIODevice& out) const = 0;
    [[nodiscard]] bool IsVisible(const tFbkDrawContext& context) const
    {
        return context.visibility == nullptr || (*context.visibility)[m_layer] != 0;
    }

    std::uint8_t m_layer;
};

/// A colour byte and the line bytes that follow it in most records.
struct tFbkPen
{
    std::uint8_t colour = 0;
    std::uint8_t width = 0;
    std::uint8_t pattern = 0;

    bool operator==(const tFbkPen&) const = default;
};

/// Tag 16: one pixel at a point.
class tFBKPoint : public tFBKPrimitive
{
public:
    tFBKPoint(std::uint8_t layer, std::uint8_t colour, const QPointF& point);
    void Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context) override;
    [[nodiscard]] double GetLeft() const override { return m_point.x(); }
    [[nodiscard]] double GetRight() const override { return m_point.x(); }
    void SetLayerColour(std::uint8_t layer, std::uint8_t colour) override;
    bool SetLayerLineStyle(std::uint8_t layer,
                           std::uint8_t colour,
                           std::uint8_t width,
                           std::uint8_t pattern,
                           std::uint8_t markerShape,
                           std::uint8_t markerSize,
                           std::uint8_t markerColour,
                           std::uint8_t mode) override;
    [[nodiscard]] bool Transform(const tFbkPointConverter& convert) override;
    [[nodiscard]] std::uint8_t GetTag() const override { return 16; }
    [[nodiscard]] std::uint8_t GetColour() const { return m_colour; }
    [[nodiscard]] const QPointF& GetPoint() const { return m_point; }

protected:
    [[nodiscard]] bool WriteFields(QIODevice& out) const override;

private:
    std::uint8_t m_colour;
    QPointF m_point;
};

/// The line primitives' shared pen: colour, width, pattern, restyled
/// together.
class tFBKLinePrimitive : public tFBKPrimitive
{
public:
    tFBKLinePrimitive(std::uint8_t layer, const tFbkPen& pen)
        : tFBKPrimitive(layer)
        , m_pen(pen)
    {}
    void SetLayerColour(std::uint8_t layer, std::uint8_t colour) override;
    bool SetLayerLineStyle(std::uint8_t layer,
                           std::uint8_t colour,
                           std::uint8_t width,
                           std::uint8_t pattern,
                           std::uint8_t markerShape,
                           std::uint8_t markerSize,
                           std::uint8_t markerColour,
                           std::uint8_t mode) override;
    [[nodiscard]] const tFbkPen& GetPen() const { return m_pen; }

protected:
    [[nodiscard]] tFbkLine LineBytes() const
    {
        return {m_layer, m_pen.colour, m_pen.width, m_pen.pattern};
    }

    tFbkPen m_pen;
};

/// Tag 17: a line between two points, the one with the smaller x first.
class tFBKSegment : public tFBKLinePrimitive
{
public:
    tFBKSegment(std::uint8_t layer,
                const tFbkPen& pen,
                const QPointF& first,
                const QPointF& second);
    void Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context) override;
    [[nodiscard]] double GetLeft() const override;
    [[nodiscard]] double GetRight() const override;
    [[nodiscard]] bool Transform(const tFbkPointConverter& convert) override;
    [[nodiscard]] std::uint8_t GetTag() const override { return 17; }
    [[nodiscard]] const QPointF& GetFirst() const { return m_first; }
    [[nodiscard]] const QPointF& GetSecond() const { return m_second; }

protected:
    [[nodiscard]] bool WriteFields(QIODevice& out) const override;

private:
    QPointF m_first;
    QPointF m_second;
};

/// The fields of an arc record after the pen.
struct tFbkArcGeometry
{
    QPointF start;
    QPointF end;
    QPointF centre;
    float radius = 0.0F;
    float startAngle = 0.0F;
    float endAngle = 0.0F;
    tExtents extent;
    /// 0 through increasing angles, any other value through decreasing.
    std::uint8_t direction = 0;
};

/// Tag 18: an arc drawn as a polyline whose step follows the pixel size.
class tFBKArc : public tFBKLinePrimitive
{
public:
    tFBKArc(std::uint8_t layer, const tFbkPen& pen, const tFbkArcGeometry& arc);
    void Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context) override;
    [[nodiscard]] double GetLeft() const override;
    [[nodiscard]] double GetRight() const override;
    [[nodiscard]] bool Transform(const tFbkPointConverter& convert) override;
    [[nodiscard]] std::uint8_t GetTag() const override { return 18; }
    [[nodiscard]] const tFbkArcGeometry& GetArc() const { return m_arc; }

protected:
    [[nodiscard]] bool WriteFields(QIODevice& out) const override;

private:
    tFbkArcGeometry m_arc;
};

/// Tag 19: a circle's outline.
class tFBKCircle : public tFBKLinePrimitive
{
public:
    tFBKCircle(std::uint8_t layer, const tFbkPen& pen, const QPointF& centre, double radius);
    void Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context) override;
    [[nodiscard]] double GetLeft() const override;
    [[nodiscard]] double GetRight() const override;
    [[nodiscard]] bool Transform(const tFbkPointConverter& convert) override;
    [[nodiscard]] std::uint8_t GetTag() const override { return 19; }
    [[nodiscard]] const QPointF& GetCentre() const { return m_centre; }
    [[nodiscard]] double GetRadius() const { return m_radius; }
    [[nodiscard]] const tExtents& GetExtent() const { return m_extent; }
    /// The stored extent, as a file may hold one that differs from the
    /// centre grown by the radius.
    void SetExtent(const tExtents& extent) { m_extent = extent; }

protected:
    [[nodiscard]] bool WriteFields(QIODevice& out) const override;

private:
    QPointF m_centre;
    double m_radius;
    tExtents m_extent;
};

/// The point list and extent of the list records.
class tFBKListPrimitive : public tFBKLinePrimitive
{
public:
    tFBKListPrimitive(std::uint8_t layer,
                      const tFbkPen& pen,
                      const tExtents& extent,
                      std::vector<QPointF> points);
    [[nodiscard]] double GetLeft() const override;
    [[nodiscard]] double GetRight() const override;
    [[nodiscard]] bool Transform(const tFbkPointConverter& convert) override;
    [[nodiscard]] const std::vector<QPointF>& GetPoints() const { return m_points; }
    [[nodiscard]] const tExtents& GetExtent() const { return m_extent; }
    [[nodiscard]] std::size_t GetDrawWork() const override
    {
        return std::max<std::size_t>(m_points.size(), 1);
    }

protected:
    /// One of the lines between consecutive points (with `closed` the line
    /// back to the first as well) meets the window; a single point lies in
    /// it.
    [[nodiscard]] bool EdgesMeet(const tExtents& window, bool closed) const;
    tExtents m_extent;
    std::vector<QPointF> m_points;
};

/// Tag 20: an open polyline.
class tFBKPolyline : public tFBKListPrimitive
{
public:
    using tFBKListPrimitive::tFBKListPrimitive;
    void Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context) override;
    [[nodiscard]] std::uint8_t GetTag() const override { return 20; }

protected:
    [[nodiscard]] bool WriteFields(QIODevice& out) const override;
};

/// The fill bytes of tags 21 and 26.
struct tFbkFillBytes
{
    std::uint8_t colour = 0;
    std::uint8_t kind = 255;
    std::uint8_t transparent = 0;

    bool operator==(const tFbkFillBytes&) const = default;
};

/// The vertex marker bytes of tags 25 and 26.
struct tFbkMarkerBytes
{
    std::uint8_t shape = 2;
    std::uint8_t colour = 0;
    std::uint8_t size = 0;
    std::uint8_t mode = 0;

    bool operator==(const tFbkMarkerBytes&) const = default;
};

/// Tag 21: a closed outline with a fill.
class tFBKFilledPolyline : public tFBKListPrimitive
{
public:
    tFBKFilledPolyline(std::uint8_t layer,
                       const tFbkPen& pen,
                       const tFbkFillBytes& fill,
                       const tExtents& extent,
                       std::vector<QPointF> points);
    void Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context) override;
    void SetLayerColour(std::uint8_t layer, std::uint8_t colour) override;
    bool SetLayerAreaStyle(std::uint8_t layer,
                           std::uint8_t colour,
                           std::uint8_t width,
                           std::uint8_t pattern,
                           std::uint8_t fillKind,
                           std::uint8_t fillColour,
                           std::uint8_t markerShape,
                           std::uint8_t markerSize,
                           std::uint8_t markerColour,
                           std::uint8_t mode) override;
    bool SetLayerLineStyle(std::uint8_t /*layer*/,
                           std::uint8_t /*colour*/,
                           std::uint8_t /*width*/,
                           std::uint8_t /*pattern*/,
                           std::uint8_t /*markerShape*/,
                           std::uint8_t /*markerSize*/,
                           std::uint8_t /*markerColour*/,
                           std::uint8_t /*mode*/) override
    {
        return false;
    }
    [[nodiscard]] std::uint8_t GetTag() const override { return 21; }
    [[nodiscard]] const tFbkFillBytes& GetFill() const { return m_fill; }

protected:
    [[nodiscard]] bool WriteFields(QIODevice& out) const override;

private:
    tFbkFillBytes m_fill;
};

/// The fields of a text record after the layer.
struct tFbkTextFields
{
    std::uint8_t colour = 0;
    std::uint8_t transparent = 0;
    float angle = 0.0F;
    float height = 0.0F;
    QPointF anchor;
    tExtents extent;
    QByteArray text;
};

/// Tags 22 and 27: a text at an anchor, written back as tag 22.
class tFBKText : public tFBKPrimitive
{
public:
    tFBKText(std::uint8_t layer, tFbkTextFields fields);
    void Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context) override;
    [[nodiscard]] double GetLeft() const override;
    [[nodiscard]] double GetRight() const override;
    void SetLayerColour(std::uint8_t layer, std::uint8_t colour) override;
    bool SetLayerLineStyle(std::uint8_t layer,
                           std::uint8_t colour,
                           std::uint8_t width,
                           std::uint8_t pattern,
                           std::uint8_t markerShape,
                           std::uint8_t markerSize,
                           std::uint8_t markerColour,
                           std::uint8_t mode) override;
    [[nodiscard]] bool Transform(const tFbkPointConverter& convert) override;
    [[nodiscard]] std::uint8_t GetTag() const override { return 22; }
    [[nodiscard]] const tFbkTextFields& GetFields() const { return m_fields; }
    /// Draws the text as its writer's item drew it (see tFbkTextLook); it
    /// is written before the text record again.
    void SetLook(const tFbkTextLook& look) { m_look = look; }
    [[nodiscard]] const std::optional<tFbkTextLook>& GetLook() const { return m_look; }

protected:
    [[nodiscard]] bool WriteFields(QIODevice& out) const override;

private:
    /// The drawing by the look, through a text style as items draw.
    void DrawWithLook(tPortView& view, const tFbkTextLook& look) const;

    tFbkTextFields m_fields;
    std::optional<tFbkTextLook> m_look;
};

/// Tag 24: the bitmap of a symbol index, or one pixel when it has none.
class tFBKSymbol : public tFBKPrimitive
{
public:
    tFBKSymbol(std::uint8_t layer,
               std::uint8_t symbol,
               const QPointF& anchor,
               const tExtents& extent);
    void Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context) override;
    [[nodiscard]] double GetLeft() const override;
    [[nodiscard]] double GetRight() const override;
    void SetLayerColour(std::uint8_t /*layer*/, std::uint8_t /*colour*/) override {}
    [[nodiscard]] bool Transform(const tFbkPointConverter& convert) override;
    bool GetLayerSymbol(std::uint8_t layer, std::uint8_t& symbol) const override;
    [[nodiscard]] std::uint8_t GetTag() const override { return 24; }
    [[nodiscard]] const QPointF& GetAnchor() const { return m_anchor; }

protected:
    [[nodiscard]] bool WriteFields(QIODevice& out) const override;

private:
    std::uint8_t m_symbol;
    QPointF m_anchor;
    tExtents m_extent;
};

/// Tag 25: an open outline and vertex markers, by display mode.
class tFBKPolygon : public tFBKListPrimitive
{
public:
    tFBKPolygon(std::uint8_t layer,
                const tFbkPen& pen,
                const tFbkMarkerBytes& marker,
                const tExtents& extent,
                std::vector<QPointF> points);
    void Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context) override;
    bool SetLayerLineStyle(std::uint8_t layer,
                           std::uint8_t colour,
                           std::uint8_t width,
                           std::uint8_t pattern,
                           std::uint8_t markerShape,
                           std::uint8_t markerSize,
                           std::uint8_t markerColour,
                           std::uint8_t mode) override;
    [[nodiscard]] std::uint8_t GetTag() const override { return 25; }
    [[nodiscard]] const tFbkMarkerBytes& GetMarker() const { return m_marker; }

protected:
    [[nodiscard]] bool WriteFields(QIODevice& out) const override;

private:
    tFbkMarkerBytes m_marker;
};

/// Tag 26: a closed outline, a fill and vertex markers.
class tFBKArea : public tFBKListPrimitive
{
public:
    tFBKArea(std::uint8_t layer,
             const tFbkPen& pen,
             const tFbkFillBytes& fill,
             const tFbkMarkerBytes& marker,
             const tExtents& extent,
             std::vector<QPointF> points);
    void Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context) override;
    void SetLayerColour(std::uint8_t layer, std::uint8_t colour) override;
    bool SetLayerAreaStyle(std::uint8_t layer,
                           std::uint8_t colour,
                           std::uint8_t width,
                           std::uint8_t pattern,
                           std::uint8_t fillKind,
                           std::uint8_t fillColour,
                           std::uint8_t markerShape,
                           std::uint8_t markerSize,
                           std::uint8_t markerColour,
                           std::uint8_t mode) override;
    bool SetLayerLineStyle(std::uint8_t /*layer*/,
                           std::uint8_t /*colour*/,
                           std::uint8_t /*width*/,
                           std::uint8_t /*pattern*/,
                           std::uint8_t /*markerShape*/,
                           std::uint8_t /*markerSize*/,
                           std::uint8_t /*markerColour*/,
                           std::uint8_t /*mode*/) override
    {
        return false;
    }
    [[nodiscard]] std::uint8_t GetTag() const override { return 26; }
    [[nodiscard]] const tFbkFillBytes& GetFill() const { return m_fill; }
    [[nodiscard]] const tFbkMarkerBytes& GetMarker() const { return m_marker; }

protected:
    [[nodiscard]] bool WriteFields(QIODevice& out) const override;

private:
    tFbkFillBytes m_fill;
    tFbkMarkerBytes m_marker;
};
