#pragma once

#include "graphics/paint/Color.h"
#include "mapview/symbology/NamedFeature.h"

/// The style of a line or area feature type: a coloured line of a width in
/// pixels, or, with joinPositions clear, a marker at each position instead.
class tNamedLinearFeature : public tNamedFeature
{
public:
    static constexpr std::uint16_t kTypeId = 1;

    /// Width 1, black, positions joined.
    tNamedLinearFeature() = default;
    tNamedLinearFeature(const tNamedLinearFeature&) = default;

    [[nodiscard]] const char* GetClassName() const override;
    /// After the base: width, joinPositions, colour.
    void Serialize(plat::Archive& archive) override;
    [[nodiscard]] tNamedFeature* QueryType(std::uint16_t id) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kTypeId; }
    [[nodiscard]] std::unique_ptr<tNamedFeature> Clone() const override;
    void SetNumber(int number) override { SetLineWidth(number); }
    [[nodiscard]] int GetNumber() const override { return GetLineWidth(); }

    virtual void SetLineWidth(int width) { m_lineWidth = width; }
    [[nodiscard]] virtual int GetLineWidth() const { return m_lineWidth; }
    virtual void SetColour(const tColor& colour) { m_colour = colour; }
    [[nodiscard]] virtual tColor GetColour() const { return m_colour; }
    virtual void SetJoinPositions(bool join) { m_joinPositions = join ? 1 : 0; }
    [[nodiscard]] virtual bool GetJoinPositions() const { return m_joinPositions != 0; }

    /// Width, colour, joinPositions and the name equal.
    [[nodiscard]] bool IsEqual(const tNamedLinearFeature& other) const;

private:
    std::int32_t m_lineWidth = 1;
    tColor m_colour;
    std::uint8_t m_joinPositions = 1;
};
