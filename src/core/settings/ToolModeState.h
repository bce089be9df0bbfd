#pragma once

#include "core/notify/IdRefNotifier.h"

/// The main frame's current map tool mode, which the map views follow:
/// 0 select, 1 zoom in, 2 zoom out, 3 pan, 4 measure, 5 delete in a rectangle.
/// A change is sent as the pair (previous mode, new mode), after the new
/// mode is stored, so subscribers that read GetMode see the new one.
class tToolModeState : public tIdRefNotifier
{
public:
    enum : int
    {
        kSelect = 0,
        kZoomIn = 1,
        kZoomOut = 2,
        kPan = 3,
        kMeasure = 4,
        kDeleteInRectangle = 5,
    };

    [[nodiscard]] int GetMode() const { return m_mode; }

    /// An equal mode sends nothing.
    void SetMode(int mode);

private:
    int m_mode = kSelect;
};
