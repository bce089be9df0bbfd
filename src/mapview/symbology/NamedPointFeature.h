#pragma once

#include "graphics/paint/Color.h"
#include "mapview/symbology/NamedFeature.h"

/// The style of a point feature type: a symbol bitmap by number. The two
/// flag-and-colour pairs are kept, copied, compared and stored with the style;
/// nothing draws them.
class tNamedPointFeature : public tNamedFeature
{
public:
    static constexpr std::uint16_t kTypeId = 2;

    /// Symbol 0, both flags clear, both colours black.
    tNamedPointFeature() = default;
    tNamedPointFeature(const tNamedPointFeature&) = default;

    [[nodiscard]] const char* GetClassName() const override;
    /// After the base: symbol number, flag A, flag B, colour A, colour B.
    void Serialize(plat::Archive& archive) override;
    [[nodiscard]] tNamedFeature* QueryType(std::uint16_t id) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kTypeId; }
    [[nodiscard]] std::unique_ptr<tNamedFeature> Clone() const override;
    void SetNumber(int number) override { SetSymbolNumber(number); }
    [[nodiscard]] int GetNumber() const override { return GetSymbolNumber(); }

    /// Zero-based: symbol number n shows symbol bitmap n + 1.
    virtual void SetSymbolNumber(int number) { m_symbolNumber = number; }
    [[nodiscard]] virtual int GetSymbolNumber() const { return m_symbolNumber; }
    virtual void SetColourA(const tColor& colour) { m_colourA = colour; }
    [[nodiscard]] virtual tColor GetColourA() const { return m_colourA; }
    virtual void SetFlagA(bool flag) { m_flagA = flag ? 1 : 0; }
    [[nodiscard]] virtual bool GetFlagA() const { return m_flagA != 0; }
    virtual void SetColourB(const tColor& colour) { m_colourB = colour; }
    [[nodiscard]] virtual tColor GetColourB() const { return m_colourB; }
    virtual void SetFlagB(bool flag) { m_flagB = flag ? 1 : 0; }
    [[nodiscard]] virtual bool GetFlagB() const { return m_flagB != 0; }

    /// Symbol, both flags, both colours and the name equal.
    [[nodiscard]] bool IsEqual(const tNamedPointFeature& other) const;

private:
    std::int32_t m_symbolNumber = 0;
    std::uint8_t m_flagA = 0;
    tColor m_colourA = tColor::FromPalette(0);
    std::uint8_t m_flagB = 0;
    tColor m_colourB;
};
