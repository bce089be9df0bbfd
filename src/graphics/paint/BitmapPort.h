#pragma once

#include "graphics/paint/Port.h"

/// A port that draws into a memory device context (and reads the device's
/// attributes from a second context when one is given, as a print preview
/// does). Neither context is owned.
class tBitmapPort : public tPort
{
public:
    static constexpr std::uint16_t kType = 20;

    [[nodiscard]] tPort* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kType; }
    [[nodiscard]] plat::DeviceContext* GetAttribHDC() const override { return m_attribute; }

    /// True when the memory context is not null.
    bool SetDCs(plat::DeviceContext* memory, plat::DeviceContext* attribute);

    /// From (0, 0): the size of the bitmap selected into the attribute (else
    /// the memory) context, or the resolution of a plotter or printer; the
    /// zero rectangle without a context.
    [[nodiscard]] plat::RECT GetClientRect() const override;

    bool BlitToDC(plat::DeviceContext& destination,
                  const plat::RECT& sourceRect,
                  const plat::RECT& destinationRect,
                  std::uint32_t rop) override;

protected:
    void AttachDC() override;
    void DetachDC() override;

private:
    plat::DeviceContext* m_memory = nullptr;
    plat::DeviceContext* m_attribute = nullptr;
};
