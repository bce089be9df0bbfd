#pragma once

#include "mapview/ui/StylePreviewPainter.h"

/// The preview of the precision circles: an unfilled circle of radius 7
/// pixels, whatever the size of the control, around grid point (21, 8).
class tCirclePreviewPainter : public tStylePreviewPainter
{
public:
    static constexpr int kRadius = 7;

    /// Window mode over the control of `id` of the parent.
    tCirclePreviewPainter(QWidget* parent, int id);

protected:
    /// The flag is not used.
    void Draw(const tColor& colour,
              int width,
              bool flag,
              const plat::RECT& rect,
              tPort& port) override;
};
