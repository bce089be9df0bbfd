#pragma once

#include "graphics/paint/FillStyle.h"

#include <cstdint>
#include <utility>

/// A fill that fills nothing: areas that are outlined only (by their line
/// style) carry it. Its fill value (two words, 0 and 0 at first) is kept
/// and copied, never drawn.
class tHollowFillStyle : public tFillStyle
{
public:
    tHollowFillStyle() = default;

    [[nodiscard]] tStyle* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kHollowFillStyle; }
    [[nodiscard]] std::unique_ptr<tStyle> Clone() const override;

    /// Both draw nothing.
    void FillPolygon(const std::vector<QPointF>& points) override;
    void FillPolygon3D(const std::vector<tPoint3>& points) override;

    /// Stores the two words and marks the value as set here.
    void SetFillValue(std::uint32_t first, std::uint32_t second);
    [[nodiscard]] std::pair<std::uint32_t, std::uint32_t> GetFillValue() const
    {
        return {m_first, m_second};
    }
    [[nodiscard]] bool IsFillValueSet() const { return m_valueSet; }
    /// Forgets that the value was set here (the value stays).
    void ClearSetLocally() { m_valueSet = false; }

private:
    std::uint32_t m_first = 0;
    std::uint32_t m_second = 0;
    bool m_valueSet = false;
};
