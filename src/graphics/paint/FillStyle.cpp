#include "graphics/paint/FillStyle.h"

tStyle* tFillStyle::QueryType(std::uint16_t type)
{
    return type == kFillStyleBase ? this : tStyle::QueryType(type);
}

void tFillStyle::BeginDraw(tPortView* portView, int drawState)
{
    m_portView = portView;
    m_drawState = drawState;
    SetPrepared();
}
