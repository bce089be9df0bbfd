#pragma once

#include "graphics/geometry/RotatedRect.h"
#include "graphics/paint/Color.h"
#include "graphics/paint/FontSpec.h"
#include "graphics/paint/Port.h"
#include "graphics/paint/RefHandle.h"
#include "graphics/paint/Style.h"
#include "platform/gdi/Rect.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <vector>

class tPortView;

/// Per-item values that take the place of a text style's own while an item
/// draws; each with its set byte.
struct tTextOverrides
{
    std::uint8_t colourSet = 0;
    tColor colour;
    std::uint8_t yawSet = 0;
    double yaw = 0.0;
    std::uint8_t heightSet = 0;
    double height = 0.0;
    std::uint8_t horizontalSet = 0;
    std::int32_t horizontal = 0;
    std::uint8_t verticalSet = 0;
    std::int32_t vertical = 0;
};

/// The drawing state of the text styles: the port view a text is drawn
/// into, the draw state, the anchor in device pixels and the font prepared
/// for it. A drawing runs BeginDraw (or BeginDrawWith), SetOrigin (or
/// SetOriginWithHeight), DrawText (or DrawTextLines), EndDraw.
class tTextStyleBase : public tStyle
{
public:
    [[nodiscard]] tStyle* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kTextStyleBase; }

    virtual void BeginDrawWith(tPortView* view, int drawState, const tTextOverrides& overrides) = 0;
    virtual void BeginDraw(tPortView* view, int drawState) = 0;
    virtual void SetOriginWithHeight(double x, double y, double z, double height) = 0;
    virtual void SetOrigin(double x, double y, double z) = 0;
    /// Draws one line at the origin and writes the four device corners of
    /// its box. False, with the corners left as they were, when nothing was
    /// drawn.
    virtual bool DrawText(const QString& text, std::vector<plat::POINT>& corners) = 0;
    [[nodiscard]] virtual double GetHeight() const = 0;
    virtual void SetHeight(double height) = 0;

    [[nodiscard]] tPortView* GetPortView() const { return m_portView; }
    [[nodiscard]] int GetDrawState() const { return m_drawState; }
    [[nodiscard]] QPointF GetDeviceOrigin() const { return m_deviceOrigin; }
    [[nodiscard]] const tFontSpec& GetDrawFont() const { return m_drawFont; }

protected:
    tTextStyleBase() = default;
    tTextStyleBase(const tTextStyleBase&) = default;
    tTextStyleBase& operator=(const tTextStyleBase&) = default;

    tPortView* m_portView = nullptr;  // not owned
    int m_drawState = 0;
    QPointF m_deviceOrigin;
    tFontSpec m_drawFont{0, QString()};
};

/// How a text is drawn: coordinate space of the height, colour, font, yaw,
/// height, both alignments and transparency. Each attribute is set here or
/// taken from the nearest parent of the same class that sets it. The style
/// draws the text: it selects the font turned by the yaw and the view's
/// rotation, sized in pixels from the height in its space, and reports the
/// device corners of the text's box.
class tTextStyle : public tTextStyleBase
{
public:
    /// The bits of the attributes.
    enum : std::uint8_t
    {
        kSpaceSet = 0x01,
        kColourSet = 0x02,
        kFontSet = 0x04,
        kYawSet = 0x08,
        kHeightSet = 0x10,
        kHorizontalSet = 0x20,
        kVerticalSet = 0x40,
        kTransparencySet = 0x80,
    };
    /// The units of the height: device pixels, metres on the output
    /// surface, view units, world units.
    enum : std::int32_t
    {
        kDeviceSpace = 0,
        kMetreSpace = 1,
        kViewSpace = 2,
        kWorldSpace = 3,
    };

    /// Nothing set: black, an empty font, the system highlight colour.
    tTextStyle();

    [[nodiscard]] tStyle* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override { return kTextStyle; }
    [[nodiscard]] std::unique_ptr<tStyle> Clone() const override;

    void BeginDrawWith(tPortView* view, int drawState, const tTextOverrides& overrides) override;
    void BeginDraw(tPortView* view, int drawState) override;
    void SetOriginWithHeight(double x, double y, double z, double height) override;
    void SetOrigin(double x, double y, double z) override;
    bool DrawText(const QString& text, std::vector<plat::POINT>& corners) override;
    [[nodiscard]] double GetHeight() const override;
    void SetHeight(double height) override;
    /// The frame of a rectangle given in the style's coordinate space.
    virtual void DrawFrame(const tRotatedRect& rect);
    /// Several lines: line i runs from starts[i] up to ends[i]; lines lie
    /// `spacing` font heights apart. False when nothing was drawn.
    virtual bool DrawTextLines(const QString& text,
                               const std::vector<int>& starts,
                               const std::vector<int>& ends,
                               std::vector<plat::POINT>& corners,
                               double spacing);
    virtual void SetHighlightColour(const tColor& colour) { m_highlightColour = colour; }
    [[nodiscard]] virtual tColor GetHighlightColour() const { return m_highlightColour; }

    void SetCoordinateSpace(std::int32_t space);
    void SetColour(const tColor& colour);
    void SetFont(const tFontSpec& font);
    void SetYaw(double yaw);
    void SetHorizontalAlignment(std::int32_t alignment);
    void SetVerticalAlignment(std::int32_t alignment);
    void SetTransparency(std::int32_t transparency);
    [[nodiscard]] std::int32_t GetCoordinateSpace() const;
    [[nodiscard]] tColor GetColour() const;
    [[nodiscard]] tFontSpec GetFont() const;
    [[nodiscard]] double GetYaw() const;
    [[nodiscard]] std::int32_t GetHorizontalAlignment() const;
    [[nodiscard]] std::int32_t GetVerticalAlignment() const;
    [[nodiscard]] std::int32_t GetTransparency() const;
    /// Whether this style or a parent of its class sets the attribute.
    [[nodiscard]] bool IsSet(std::uint8_t bit) const;
    /// The port of the view while the style is prepared; empty otherwise.
    [[nodiscard]] tRefHandle<tPort> GetPort() const;
    /// The same port borrowed, without a handle: for the drawing of an
    /// item, while the pass's view holds the port. Null as above.
    [[nodiscard]] tPort* PeekPort() const;

    /// The name each attribute's getter carries.
    static constexpr const char* kSpaceName = "coordinate space";
    static constexpr const char* kColourName = "colour";
    static constexpr const char* kFontName = "font";
    static constexpr const char* kYawName = "yaw";
    static constexpr const char* kHeightName = "height";
    static constexpr const char* kHorizontalName = "horizontal text alignment";
    static constexpr const char* kVerticalName = "vertical text alignment";
    static constexpr const char* kTransparencyName = "transparency";

private:
    /// The nearest style of the chain that sets the bit; null when none.
    [[nodiscard]] const tTextStyle* Setter(std::uint8_t bit) const;
    /// The common part of both beginnings; the font is prepared with the
    /// yaw and height given.
    void Begin(tPortView* view, int drawState, double yaw, double height, const tColor& colour);
    /// The prepared font turned by the view's rotation, into the port.
    void SelectFont(tPort& port) const;
    /// The pen (and for draw state 2 the text) in the selection colours.
    void ApplySelectionColours(tPort& port, const tColor& highlight) const;
    /// The drawing of one or several lines at the origin: a pixel for a
    /// font of no height, else the measure (which gives the corners and the
    /// offset to draw at), the selection frame and the text.
    template <class Measure, class Draw>
    bool DrawAtOrigin(const tColor& highlight, Measure measure, Draw draw);
    /// The origin in whole pixels; false when it lies beyond the range the
    /// port can draw.
    [[nodiscard]] bool DeviceOrigin(plat::POINT& origin) const;

    tColor m_highlightColour;
    std::uint8_t m_setFlags = 0;
    std::int32_t m_space = 0;
    tColor m_colour;
    tFontSpec m_font{0, QString()};
    double m_yaw = 0.0;
    double m_height = 0.0;
    std::int32_t m_horizontal = 0;
    std::int32_t m_vertical = 0;
    std::int32_t m_transparency = 0;
};
