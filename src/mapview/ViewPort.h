#pragma once

#include "graphics/paint/WindowPort.h"

class tArtistView;

/// The port of an artist view's layer: it draws into the view's window (the
/// surface shared by the view's ports) and tells the view when a drawing
/// pass begins and ends, so that the view counts the drawings under way.
class tViewPort : public tWindowPort
{
public:
    /// The window becomes the view's window.
    explicit tViewPort(tArtistView& view);

    [[nodiscard]] tArtistView& GetView() const { return m_view; }

protected:
    void AttachDC() override;
    void DetachDC() override;

private:
    tArtistView& m_view;
    bool m_told = false;  // the view heard the begin of this pass
};
