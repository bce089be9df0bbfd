#pragma once

#include "graphics/displaylist/Artist.h"
#include "graphics/paint/Color.h"
#include "platform/kernel/Unset.h"

#include <QRect>

#include <optional>

class CtPosition;
class tArtistView;

/// The selection highlight of the map: a cross of one-pixel strokes drawn
/// with an exclusive-or pen at the selected point. It is an overlay of its
/// view: painted over the picture at every paint, so a change only tells
/// the window which pixels to show again (the old cross and the new).
///
/// User-interface thread.
class tSelectionArtist : public tArtist
{
public:
    /// The artist of that view; the caller adds it to the view. It starts
    /// visible, with no point.
    explicit tSelectionArtist(tArtistView& view);

    /// The position through the current coordinate system into display
    /// coordinates (null: none). With `redraw` the window shows the old and
    /// the new cross.
    void SetPoint(const CtPosition* position, bool redraw);
    /// The point in display coordinates; 1e308 in either: none.
    void SetDisplayPoint(double x, double y, bool redraw);
    void SetVisible(bool visible);

    [[nodiscard]] double GetX() const { return m_x; }
    [[nodiscard]] double GetY() const { return m_y; }
    [[nodiscard]] bool IsVisible() const { return m_visible; }
    /// The colour of the last cross drawn.
    [[nodiscard]] const tColor& GetHighlightColour() const { return m_colour; }

    /// Draws the cross on the device context when visible and placed: the
    /// highlight colour is taken again first.
    void DrawDirect(tPortView* layer,
                    const tExtents& rect,
                    bool erase,
                    plat::DeviceContext* dc) override;

private:
    /// The device pixel of the point in the artist's layer; none when
    /// there is no point or it lies outside the drawable range.
    [[nodiscard]] std::optional<QPoint> Pixel(const tPortView* layer) const;
    /// The pixels the cross covers now (empty when none is drawn).
    [[nodiscard]] QRect CrossRect() const;
    /// Changes the state under the view's draw lock and shows the old and
    /// the new cross.
    template <class TChange>
    void Change(TChange change, bool redraw);

    tArtistView& m_view;
    double m_x = kUnset;
    double m_y = kUnset;
    bool m_visible = true;
    tColor m_colour;
};
