#pragma once

#include "graphics/paint/WindowPort.h"

/// The port of a time line's drawing thread: a window port over the time
/// line window's surface whose polygons are painted as regions with the
/// brush and get no outline (the bars' outlines are items of their own).
class tTimeLinePort : public tWindowPort
{
public:
    explicit tTimeLinePort(std::shared_ptr<plat::WindowSurface> window);

    void Polygon(const std::vector<plat::POINT>& points) override;
};
