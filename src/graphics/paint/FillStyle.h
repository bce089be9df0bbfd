#pragma once

#include "graphics/paint/Style.h"

class tPortView;

/// The base of the fill styles: the port view a drawing pass fills into and
/// the draw state it was begun with (0 normal, 1 erase, 2 selected, 3 erase a
/// selected item). Both stay stored after the pass ends.
class tFillStyle : public tStyle
{
public:
    [[nodiscard]] tStyle* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kFillStyleBase; }

    /// Stores the port view (not owned) and the draw state and sets the
    /// prepared flag; sets nothing in the port.
    virtual void BeginDraw(tPortView* portView, int drawState);

    [[nodiscard]] tPortView* GetPortView() const { return m_portView; }
    [[nodiscard]] int GetDrawState() const { return m_drawState; }

protected:
    tFillStyle() = default;
    tFillStyle(const tFillStyle&) = default;
    tFillStyle& operator=(const tFillStyle&) = default;

private:
    tPortView* m_portView = nullptr;
    int m_drawState = 0;
};
