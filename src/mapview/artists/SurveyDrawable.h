#pragma once

#include "core/values/Point3.h"
#include "platform/gdi/Rect.h"

#include <cstdint>

class tItem;
class tPortView;

/// The artist-side handle of one feature or waypoint on the map: it owns
/// the display item the drawing thread renders, remembers the data key it
/// stands for (feature entry index or waypoint index) and answers what the
/// artists ask about the item. The point and line drawables derive from it;
/// the base has no item and answers "nothing" to every question.
class tSurveyDrawable
{
public:
    explicit tSurveyDrawable(std::int32_t key)
        : m_key(key)
    {}
    virtual ~tSurveyDrawable() = default;
    tSurveyDrawable(const tSurveyDrawable&) = delete;
    tSurveyDrawable& operator=(const tSurveyDrawable&) = delete;

    /// This drawable for its own type id and its bases' (0 for every one).
    [[nodiscard]] virtual tSurveyDrawable* QueryType(std::uint16_t type)
    {
        return type == 0 ? this : nullptr;
    }
    /// 0 here; 2 a point drawable, 1 a line drawable.
    [[nodiscard]] virtual std::uint16_t GetType() const { return 0; }
    /// The first point; unset (kUnset) in all three here.
    [[nodiscard]] virtual tPoint3 GetFirstPoint() const { return {}; }
    /// The number of the vertex nearest to the point; 0 here.
    [[nodiscard]] virtual int NearestVertex(const tPoint3& /*point*/) const { return 0; }
    /// The display list has deleted the item: the drawable lets go of it
    /// without touching it. Nothing here.
    virtual void ForgetItem() {}
    /// The rectangle the drawable covers in the port, device pixels; (-1,
    /// -1, -1, -1) for none, which the base always answers.
    [[nodiscard]] virtual plat::RECT GetDeviceRect(tPortView& /*port*/) const
    {
        return {-1, -1, -1, -1};
    }
    /// The vertices of a line, without a closing copy; 0 here.
    [[nodiscard]] virtual int VertexCount() const { return 0; }
    /// The display item; null here and once forgotten.
    [[nodiscard]] virtual tItem* GetItem() const { return nullptr; }

    [[nodiscard]] std::int32_t GetKey() const { return m_key; }
    /// Rekeying moves a drawable to another entry of its artist.
    void SetKey(std::int32_t key) { m_key = key; }

private:
    std::int32_t m_key;
};
