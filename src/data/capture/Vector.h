#pragma once

#include "data/rvx/RVXOffsetRecord.h"

#include <cstdint>

/// An offset from where the receiver stood: a bearing (point features) or a
/// side of the direction of travel (line and area features) with a distance,
/// whose vertical part is either an inclination with a slope distance (the
/// slope form) or a horizontal and a vertical distance. Distances in metres,
/// angles in degrees.
class tVector
{
public:
    /// A bearing offset.
    static constexpr std::int32_t kKindBearing = 0;
    /// Left-or-right offsets: capture uses 1 for lines, 2 for areas and 3
    /// for points asked for a side.
    static constexpr std::int32_t kKindLine = 1;
    static constexpr std::int32_t kKindArea = 2;
    static constexpr std::int32_t kKindPointSide = 3;

    tVector() = default;
    tVector(const tVector&) = default;
    tVector& operator=(const tVector&) = default;
    virtual ~tVector() = default;

    /// Sets the form and the kind; the components and the side become 0.
    void Reset(std::int32_t slopeForm, std::int32_t offsetKind);
    /// Converts the components into the other form.
    void ToggleSlopeForm();

    [[nodiscard]] std::int32_t GetOffsetKind() const { return m_offsetKind; }
    [[nodiscard]] std::int32_t GetSlopeForm() const { return m_slopeForm; }
    [[nodiscard]] bool IsSlopeForm() const { return m_slopeForm != 0; }

    [[nodiscard]] bool IsRight() const { return m_bearingOrSide != 0.0; }
    /// Right for every value but 0.
    void SetRight(std::int32_t right) { m_bearingOrSide = right != 0 ? 1.0 : 0.0; }
    [[nodiscard]] double GetBearing() const { return m_bearingOrSide; }
    void SetBearing(double degrees) { m_bearingOrSide = degrees; }

    [[nodiscard]] double GetInclination() const;
    [[nodiscard]] double GetSlopeDistance() const;
    [[nodiscard]] double GetHorizontal() const;
    [[nodiscard]] double GetVertical() const;

    /// Store a component of the current form as it stands.
    void SetFirst(double value) { m_first = value; }
    void SetSecond(double value) { m_second = value; }
    [[nodiscard]] double GetFirst() const { return m_first; }
    [[nodiscard]] double GetSecond() const { return m_second; }

    /// The first component in the horizontal form, or the second, is not 0.
    [[nodiscard]] bool IsNonZero() const;

    /// The offset record of the data file for this vector.
    [[nodiscard]] tRVXOffsetRecord ToOffsetRecord() const;

private:
    std::int32_t m_offsetKind = kKindBearing;
    std::int32_t m_slopeForm = 1;
    double m_bearingOrSide = 0.0;
    double m_first = 0.0;
    double m_second = 0.0;
};
