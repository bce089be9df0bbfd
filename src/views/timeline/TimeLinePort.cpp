#include "views/timeline/TimeLinePort.h"

#include <utility>

tTimeLinePort::tTimeLinePort(std::shared_ptr<plat::WindowSurface> window)
{
    (void)SetWindow(std::move(window));  // a closed or missing window draws nothing
}

void tTimeLinePort::Polygon(const std::vector<plat::POINT>& points)
{
    FillPolygonRegion(points, false);
}
