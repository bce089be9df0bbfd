#pragma once

#include "graphics/items/ItemGeometry.h"
#include "mapview/artists/SurveyDrawable.h"

#include <cstdint>
#include <memory>
#include <vector>

class tDisplayList;
class tLayer;
class tMapPointItem;
class tMapPolylineItem;
struct tArtistStyleSet;

/// The pixel of a world point in the port: (-1, -1) when x or y is unset
/// or when the pixel falls outside -32767 .. 32766 on either axis (no
/// clamping: such a point is not drawn).
[[nodiscard]] plat::POINT SurveyWorldToPixel(tPortView& port, const tPoint3& world);

/// The part the point and line drawables share: the item they own until
/// the display list deletes it (ForgetItem) or they go themselves.
class tSurveyItemDrawable : public tSurveyDrawable
{
public:
    /// Takes the item out of its list (which queues a redraw of where it
    /// was), has the list recompute its layer's extents and deletes it.
    ~tSurveyItemDrawable() override;
    tSurveyItemDrawable(const tSurveyItemDrawable&) = delete;
    tSurveyItemDrawable& operator=(const tSurveyItemDrawable&) = delete;

    void ForgetItem() override { m_item = nullptr; }
    [[nodiscard]] tItem* GetItem() const override { return m_item; }

    /// On: the item is selected without notification and drawn again in
    /// its list; off: it is deselected with notification (the list queues
    /// its redraw).
    void SetHighlight(bool on);
    /// The item's selected bit.
    [[nodiscard]] bool IsHighlighted() const;

protected:
    tSurveyItemDrawable(std::int32_t key, tDisplayList& list);
    /// The item joins the layer and the list hidden, owned by this
    /// drawable, and is then shown (which queues its drawing once).
    void Adopt(tItem* item, tLayer& layer);
    [[nodiscard]] tDisplayList& GetList() const { return m_list; }

private:
    tDisplayList& m_list;
    tItem* m_item = nullptr;  // owned until forgotten
};

/// A point feature (or waypoint): a symbol with its precision circle.
class tSurveyPointDrawable final : public tSurveyItemDrawable
{
public:
    static constexpr std::uint16_t kType = 2;

    /// A radius of 1e308 draws no circle.
    tSurveyPointDrawable(std::int32_t key,
                         tDisplayList& list,
                         tLayer& layer,
                         double x,
                         double y,
                         double radius,
                         const tArtistStyleSet& styles);

    [[nodiscard]] tSurveyDrawable* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kType; }
    /// The point, z 0.
    [[nodiscard]] tPoint3 GetFirstPoint() const override;
    /// The symbol's pixels around the point's pixel, by the symbol's hot
    /// spot and size, 2 more on every side while highlighted; (-1, -1, -1,
    /// -1) when the point has no pixel.
    [[nodiscard]] plat::RECT GetDeviceRect(tPortView& port) const override;

private:
    [[nodiscard]] tMapPointItem* Point() const;
};

/// A line, an area (closed) or a run of positions: a polyline with vertex
/// markers, larger markers for averaged vertices and precision circles.
/// The item's points are (x, y, radius); a closed line, and one made of a
/// single point, end with a copy of their first point (and flag).
class tSurveyLineDrawable final : public tSurveyItemDrawable
{
public:
    static constexpr std::uint16_t kType = 1;

    /// One flag per point (missing ones are 0).
    tSurveyLineDrawable(std::int32_t key,
                        tDisplayList& list,
                        tLayer& layer,
                        std::unique_ptr<tPointVector> points,
                        std::unique_ptr<std::vector<std::uint8_t>> flags,
                        const tArtistStyleSet& styles,
                        bool closed);

    [[nodiscard]] tSurveyDrawable* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kType; }
    /// The item's first point; unset without points.
    [[nodiscard]] tPoint3 GetFirstPoint() const override;
    /// The nearest vertex by planar distance; the lower number of two
    /// equally near.
    [[nodiscard]] int NearestVertex(const tPoint3& point) const override;
    /// The union of the pixels of the line's corners (without precision
    /// circles) grown by the line's width, 2 more while highlighted; (-1,
    /// -1, -1, -1) when no corner has a pixel.
    [[nodiscard]] plat::RECT GetDeviceRect(tPortView& port) const override;
    /// The points without the closing copy.
    [[nodiscard]] int VertexCount() const override;

    /// The list without the vertex; nothing for a number out of range.
    void RemoveVertex(int number);
    /// The point before vertex `number` (appended at the count); a number
    /// out of range appends.
    void InsertVertex(int number, const tPoint3& point, bool averaged);
    /// Appends the points with their flags. An open line of more than one
    /// point draws the new segments at once into the port when it shows
    /// there; the others take the new list whole (a queued redraw).
    void AppendVertices(const tPointVector& points,
                        const std::vector<std::uint8_t>& flags,
                        tPortView* port);

    [[nodiscard]] bool IsClosed() const { return m_closed; }
    [[nodiscard]] bool IsSingle() const { return m_single; }

private:
    [[nodiscard]] tMapPolylineItem* Line() const;
    /// The vertices and their flags, without the closing copy.
    void Vertices(tPointVector& points, std::vector<std::uint8_t>& flags) const;
    /// Gives the item a new vertex list, with the closing copy as the list
    /// needs it.
    void Replace(std::unique_ptr<tPointVector> points,
                 std::unique_ptr<std::vector<std::uint8_t>> flags);
    /// Sets `single` from the list and adds the closing copy for a closed
    /// or single line.
    void Close(tPointVector& points, std::vector<std::uint8_t>& flags);

    bool m_single = false;
    bool m_closed = false;
};
