#pragma once

#include "graphics/paint/Color.h"
#include "graphics/paint/FontSpec.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Rect.h"

#include <QRegion>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class tBitmap;
class tBitmapSource;
class tPalette;

/// What a long drawing on the user-interface thread (a print) reports as it
/// goes. The drawing steps it now and then and stops once it answers false
/// (cancelled); a part that waits for something (an internet map's image)
/// names it while it waits.
class tDrawProgress
{
public:
    virtual ~tDrawProgress() = default;
    /// `done` of `count` items of the part being drawn: shows it and lets
    /// the user's Cancel in. False: cancelled, the drawing stops.
    [[nodiscard]] virtual bool Step(std::size_t done, std::size_t count) = 0;
    [[nodiscard]] virtual bool IsCancelled() const = 0;
    /// Names what the drawing waits for; empty: it waits no longer.
    virtual void SetWaitingFor(const QString& what) = 0;

    /// The work drawn between two reports, in points drawn (an item of
    /// many points, a long line, is as much work as as many dots): a few
    /// milliseconds' work.
    static constexpr std::size_t kWorkPerStep = 1024;

    /// The items of one part as a drawing loop counts them: reports to the
    /// progress each time another kWorkPerStep of work is drawn (none:
    /// nothing is counted). The report tells items done of the part's
    /// items.
    class tCounter
    {
    public:
        tCounter(tDrawProgress* progress, std::size_t count)
            : m_progress(progress)
            , m_count(count)
        {}
        /// Cancelled already: the part is not begun.
        [[nodiscard]] bool IsCancelled() const
        {
            return m_progress != nullptr && m_progress->IsCancelled();
        }
        /// One more item drawn, of `work` points; false: cancelled, the
        /// loop stops.
        [[nodiscard]] bool Drawn(std::size_t work = 1)
        {
            ++m_done;
            if (m_progress == nullptr) {
                return true;
            }
            m_work += work;
            if (m_work < kWorkPerStep) {
                return true;
            }
            m_work = 0;
            return m_progress->Step(m_done, m_count);
        }

    private:
        tDrawProgress* m_progress;
        std::size_t m_count;
        std::size_t m_done = 0;
        std::size_t m_work = 0;
    };
};

/// A drawing surface over a device context: items, styles and drawing threads
/// draw into it in integer device coordinates. It keeps the current pen,
/// brush, font, colours and clip region, and makes a pen or font only when a
/// setting really changes; everything it made is let go in EndDraw.
///
/// Drawing calls need a device context: they draw between BeginDraw and
/// EndDraw and do nothing outside. One thread at a time.
class tPort
{
public:
    tPort();
    virtual ~tPort() = default;
    tPort(const tPort&) = delete;
    tPort& operator=(const tPort&) = delete;

    /// This port when `type` is its own id or a base's (0 for every port).
    [[nodiscard]] virtual tPort* QueryType(std::uint16_t type);
    [[nodiscard]] virtual std::uint16_t GetType() const { return 0; }

    /// The output context while drawing, else null.
    [[nodiscard]] plat::DeviceContext* GetHDC() const { return m_dc; }
    /// The attribute context, or null.
    [[nodiscard]] virtual plat::DeviceContext* GetAttribHDC() const { return nullptr; }
    [[nodiscard]] const std::optional<QRegion>& GetClipRegion() const { return m_clip; }
    /// The device's technology; -1 without a device context.
    [[nodiscard]] int GetTechnology() const;
    [[nodiscard]] bool IsDrawing() const { return m_drawing; }

    /// The drawing threads bracket each drawing with these; the base begins
    /// and ends drawing (BeginPortDraw, EndPortDraw), a port may tell others.
    virtual void BeginDraw() { BeginPortDraw(); }
    virtual void EndDraw() { EndPortDraw(); }
    /// A drawing that tells nobody (an overlay drawing itself); the base's
    /// is the plain pair.
    virtual void BeginDrawQuiet() { BeginDraw(); }
    virtual void EndDrawQuiet() { EndDraw(); }
    void Begin() { BeginDraw(); }
    void End() { EndDraw(); }

    /// Device pixels; none for no limit. Applied while drawing.
    void SetClipRegion(std::optional<QRegion> region);

    /// The progress of a drawing made on the user-interface thread (a
    /// print's), not owned; none for the drawing threads' ports.
    void SetDrawProgress(tDrawProgress* progress) { m_progress = progress; }
    [[nodiscard]] tDrawProgress* GetDrawProgress() const { return m_progress; }

    [[nodiscard]] int GetPenWidth() const { return m_penWidth; }
    /// The setters of the pen make a new pen only when the value changes and
    /// answer whether it could be selected.
    bool SetPenWidth(int width);
    /// 1 dot, 2 dash, 3 dash-dot, 4 dash-dot-dot, any other solid.
    bool SetPenStyle(int code);
    /// The code back; 0 for solid.
    [[nodiscard]] int GetPenStyle() const;
    [[nodiscard]] tColor GetPenColor() const { return tColor::FromColorRef(m_penColour); }
    bool SetPenColor(const tColor& colour);

    [[nodiscard]] tColor GetBackgroundColor() const { return tColor::FromColorRef(m_background); }
    void SetBackgroundColorRef(plat::ColorRef colour);
    void SetBackgroundColor(const tColor& colour) { SetBackgroundColorRef(colour.ToColorRef()); }
    /// The device context's text colour; black without one.
    [[nodiscard]] tColor GetTextColor() const;
    void SetTextColor(const tColor& colour);
    /// The text colour, and a solid brush of it unless a pattern brush is in
    /// use; the solid brush is made only when its colour changes.
    bool SetFillColor(const tColor& colour);
    /// One colour that pens, texts, fills, pixels and the keyed blits' opaque
    /// pixels take instead of their own (drawing in one colour); none: each
    /// its own. Colours set afterwards follow it.
    void SetSubstituteColour(std::optional<tColor> colour) { m_substitute = colour; }
    [[nodiscard]] const std::optional<tColor>& GetSubstituteColour() const { return m_substitute; }
    /// A pattern brush of the bitmap; null: a solid brush of the text colour.
    bool SetBrush(const tBitmap* pattern);
    /// Null takes the port's font away. A size in points becomes a pixel
    /// height by the device's vertical resolution.
    void SetFont(const tFontSpec* description);
    /// Set while the port's font is under 6 pixels high.
    [[nodiscard]] bool IsSmallFont() const { return m_smallFont; }
    void SetTransparent(bool transparent);
    void SetXorMode(bool xorMode);
    /// 1 vertical, 2 forward diagonal, 3 backward diagonal, 4 cross, 5
    /// diagonal cross, any other horizontal: a hatch brush in the pen colour.
    bool SetHatch(int code);

    [[nodiscard]] double GetMetresPerPixelX() const { return MetresPerPixel(plat::kCapLogPixelsX); }
    [[nodiscard]] double GetMetresPerPixelY() const { return MetresPerPixel(plat::kCapLogPixelsY); }
    /// The drawable rectangle in device pixels; the base has none.
    [[nodiscard]] virtual plat::RECT GetClientRect() const { return {}; }

    [[nodiscard]] plat::POINT GetCurrentPosition() const;
    /// Lines are overridable so that a port can follow or record them.
    virtual void MoveTo(int x, int y);
    virtual bool LineTo(int x, int y);
    virtual void SetPixel(int x, int y, const tColor& colour);
    virtual void SetPenPixel(int x, int y);
    virtual void Polyline(const std::vector<plat::POINT>& points);
    /// Filled: an ellipse over the box of the radius; else its outline only.
    virtual void Circle(int cx, int cy, int radius, bool filled);
    /// 0 nothing, 1 a pixel, 2 two pixels one above the other, in the text
    /// colour; larger a filled ellipse of that size.
    virtual void Dot(int x, int y, int size);
    /// Lines through the points and back to the first; a list whose lines
    /// all fail is drawn as the first point in the pen colour.
    virtual void ClosedPolyline(const std::vector<plat::POINT>& points);
    virtual void Polygon(const std::vector<plat::POINT>& points);
    void FrameRect(const plat::RECT& rect);
    virtual void Rectangle(int left, int top, int right, int bottom);
    /// Paints the polygon's region (alternate rule) with the brush; the gaps
    /// of a hatch are left when transparent.
    virtual void FillPolygonRegion(const std::vector<plat::POINT>& points, bool transparent);

    /// Blits and DIB drawing hold the port lock (GetPortLock) throughout and
    /// select the palette into the device context for their duration; a
    /// keyed blit that copies a true-colour symbol's pixels straight into a
    /// true-colour picture takes no lock.
    /// Rectangles are left, top, right, bottom.

    /// The source rectangle copied (or stretched by the nearest pixel) onto
    /// the destination rectangle.
    virtual void BlitPort(const tBitmap& source,
                          const plat::RECT& sourceRect,
                          const plat::RECT& destinationRect,
                          const tPalette* palette);
    /// The same, drawn only into pixels that still show the background
    /// colour, so that earlier drawing stays on top.
    virtual void BlitPortMasked(const tBitmap& source,
                                const plat::RECT& sourceRect,
                                const plat::RECT& destinationRect,
                                const tPalette* palette);
    /// The source stretched onto the destination, which stays visible where
    /// the source has the key colour; with `behind` only where it also shows
    /// the background colour. The background and text colours are the port's
    /// afterwards.
    virtual void BlitPortKeyed(const tBitmap& source,
                               const plat::RECT& sourceRect,
                               const plat::RECT& destinationRect,
                               const tColor& key,
                               bool behind,
                               const tPalette* palette);
    /// Whether RepeatsKeyedBlit may answer true now: never here, so that
    /// a caller need not work out its arguments.
    [[nodiscard]] virtual bool MayRepeatKeyedBlits() const { return false; }
    /// Whether the port remembers keyed blits at all, so that
    /// MayRepeatKeyedBlits may ever answer true: a drawing pass over many
    /// items asks no more of a port that does not.
    [[nodiscard]] bool RemembersKeyedBlits() const { return m_remembersKeyedBlits; }
    /// Whether BlitPortKeyed with these arguments would change no pixel,
    /// known without drawing: none here; a port that remembers its last
    /// blit knows when one repeats it.
    [[nodiscard]] virtual bool RepeatsKeyedBlit(const tBitmap& /*source*/,
                                                const plat::RECT& /*sourceRect*/,
                                                const plat::RECT& /*destinationRect*/,
                                                const tColor& /*key*/,
                                                bool /*behind*/,
                                                const tPalette* /*palette*/) const
    {
        return false;
    }
    /// Draws a packed DIB's source rectangle (top row first, whichever way
    /// the DIB's rows run) onto the destination rectangle; an empty block or
    /// one this layer does not read draws nothing.
    virtual void StretchDIB(std::span<const std::uint8_t> packed,
                            const plat::RECT& sourceRect,
                            const plat::RECT& destinationRect,
                            const tPalette* palette);
    /// StretchDIB of the source's packed DIB for the palette.
    void DrawDIBFrom(tBitmapSource& source,
                     const plat::RECT& sourceRect,
                     const plat::RECT& destinationRect,
                     const tPalette* palette);
    /// Copies of this port's pixels into another context: nothing here; the
    /// bitmap port copies from (source left, top) into the destination
    /// rectangle. Whether the copy was made.
    virtual bool BlitToDC(plat::DeviceContext& destination,
                          const plat::RECT& sourceRect,
                          const plat::RECT& destinationRect,
                          std::uint32_t rop);
    bool BlitToPort(tPort& destination,
                    const plat::RECT& sourceRect,
                    const plat::RECT& destinationRect,
                    std::uint32_t rop);

    /// Text is drawn at the current position, which it leaves where it was,
    /// turned counter-clockwise by the font's escapement about that point.
    /// Text does not take the port lock.

    /// The stored alignment to the device context, always updating the
    /// current position: horizontal 1 centre, 2 right, other left; vertical
    /// 1 baseline, 3 bottom, other top (2, the centre, is the measured
    /// offset's business).
    virtual void ApplyTextAlignment();
    /// Horizontal 0 left, 1 centre, 2 right; vertical 0 top, 1 baseline,
    /// 2 centre, 3 bottom.
    virtual void SetTextAlignment(int horizontal, int vertical);
    [[nodiscard]] int GetHorizontalAlignment() const { return m_textHorizontal; }
    [[nodiscard]] int GetVerticalAlignment() const { return m_textVertical; }
    /// DrawTextLines, or the outline of the box's corners in the text colour
    /// while the font is under 6 pixels high.
    virtual void DrawTextLinesOrBox(const QString& text,
                                    const std::vector<int>& starts,
                                    const std::vector<int>& ends,
                                    double spacing,
                                    const std::vector<plat::POINT>& corners);
    /// Line i is the text from starts[i] up to ends[i] (a space when that is
    /// empty; nothing, its place kept, when starts[i] is negative); each line
    /// lies `spacing` pixels further down the turned text than the one
    /// before. No lines: a space.
    virtual void DrawTextLines(const QString& text,
                               const std::vector<int>& starts,
                               const std::vector<int>& ends,
                               double spacing);
    /// DrawText, or the outline as DrawTextLinesOrBox.
    virtual void DrawTextOrBox(const QString& text, const std::vector<plat::POINT>& corners);
    virtual void DrawText(const QString& text);
    /// The four device corners of the box the lines take when drawn from
    /// the offset answered, relative to the current position, with the
    /// current font and alignment; nothing is drawn.
    virtual plat::POINT MeasureTextLines(const QString& text,
                                         const std::vector<int>& starts,
                                         const std::vector<int>& ends,
                                         std::vector<plat::POINT>& corners,
                                         double spacing);
    /// The same for one line.
    virtual plat::POINT MeasureText(const QString& text, std::vector<plat::POINT>& corners);
    /// The corners of a text rectangle (its top left at the reference point
    /// when measured there) placed by the alignment and turned by `angle`
    /// (radians, counter-clockwise on the screen) about its top left; answers
    /// the offset from the reference point at which to draw the text.
    virtual plat::POINT ComputeTextBox(plat::POINT reference,
                                       const plat::RECT& rect,
                                       double angle,
                                       std::vector<plat::POINT>& corners);

protected:
    /// Set by a port whose MayRepeatKeyedBlits may answer true.
    void SetRemembersKeyedBlits(bool remembers) { m_remembersKeyedBlits = remembers; }
    /// Attaches the device context, sets the alternate fill mode, resets the
    /// pen to black, solid, width 0, and applies the background colour.
    void BeginPortDraw();
    /// Lets go of the font, pen and brush the port made (the context's own
    /// come back), then detaches the device context.
    void EndPortDraw();
    /// Obtains the device context (SetDC) and selects the clip region.
    virtual void AttachDC() = 0;
    /// Deselects the clip region and gives the device context back.
    virtual void DetachDC() = 0;
    void SetDC(plat::DeviceContext* dc) { m_dc = dc; }

private:
    /// From the device's pixels per inch (the screen's when it reports 0).
    [[nodiscard]] double MetresPerPixel(int capability) const;
    bool MakePen();
    bool SelectBrush(plat::BrushHandle brush);

    plat::DeviceContext* m_dc = nullptr;  // not owned
    tDrawProgress* m_progress = nullptr;  // not owned
    std::optional<QRegion> m_clip;
    bool m_drawing = false;
    bool m_patternBrush = false;
    // The colour of the solid brush the port selected last, while it is
    // still the selected brush.
    std::optional<plat::ColorRef> m_solidBrushColour;
    bool m_smallFont = false;
    int m_penWidth = 0;
    int m_penStyle = plat::kPsSolid;
    int m_hatchStyle = plat::kHsHorizontal;
    plat::ColorRef m_penColour = 0;
    plat::ColorRef m_background = 0;
    std::optional<tColor> m_substitute;
    // What the context had before the port's first pen, brush and font.
    plat::PenHandle m_savedPen;
    plat::BrushHandle m_savedBrush;
    // The pass's last pens: bars that go from one pen to another and back
    // take the pens made before instead of new ones.
    struct tRecentPen
    {
        int style = 0;
        int width = 0;
        plat::ColorRef colour = 0;
        plat::PenHandle pen;
    };
    static constexpr std::size_t kRecentPens = 4;
    std::array<tRecentPen, kRecentPens> m_recentPens;
    std::size_t m_nextRecentPen = 0;
    bool m_remembersKeyedBlits = false;
    plat::FontHandle m_savedFont;
    bool m_fontMade = false;
    tFontSpec m_currentFont;
    int m_textHorizontal = 0;
    int m_textVertical = 0;
};
