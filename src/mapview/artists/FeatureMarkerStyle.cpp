/*
 * Draws vertex markers as dots that BeginDraw prepares once per pass; Draw does nothing unless
 * that preparation succeeded, and EndDraw ends its use.
 */
#include "mapview/artists/FeatureMarkerStyle.h"

tStyle* tFeatureMarkerStyle::QueryType(std::uint16_t type)
{
    return type == kType ? this : tMarkerStyle::QueryType(type);
}

std::unique_ptr<tStyle> tFeatureMarkerStyle::Clone() const
{
    auto clone = std::make_unique<tFeatureMarkerStyle>(*this);
    // The copy has had no BeginDraw, so it must prepare its own dot first.
    clone->m_dotReady = false;
    return clone;
}

void tFeatureMarkerStyle::BeginDraw(tPortView* view, int drawMode)
{
    tMarkerStyle::BeginDraw(view, drawMode);
    SetPrepared();
    m_dotReady = view != nullptr && m_dot.Prepare(*view, drawMode, m_pixelSize, GetColor());
}

void tFeatureMarkerStyle::Draw(double x, double y, double /*z*/)
{
    if (!IsVisible() || !m_dotReady) {
        return;
    }
    m_dot.Draw(x, y);
}

void tFeatureMarkerStyle::EndDraw()
{
    m_dotReady = false;
    tMarkerStyle::EndDraw();
}
