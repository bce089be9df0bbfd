#pragma once

#include "graphics/displaylist/Item.h"
#include "graphics/geometry/RectCache.h"
#include "graphics/geometry/RotatedRect.h"
#include "graphics/items/ItemStyle.h"
#include "graphics/paint/TextStyle.h"
#include "platform/gdi/Rect.h"

#include <QString>

#include <cstdint>
#include <vector>

/// A text drawn by its text style. The item keeps its style shared when a
/// display list stores it, else a clone of its own; an item whose style is
/// not a text style has no extents and draws nothing.
class tTextItem : public tItem
{
public:
    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    [[nodiscard]] tStyle* GetTextStyle() const override { return m_style.Get(); }

    /// Replaces a different text between the change notifications; an
    /// equal text changes nothing.
    virtual void SetText(const QString& text);
    [[nodiscard]] virtual QString GetText() const { return m_text; }
    /// The alignments from the style where it sets them; the outputs stay
    /// as they were otherwise. False without a text style.
    virtual bool GetAlignment(std::int32_t& horizontal, std::int32_t& vertical) const;
    /// The same for the yaw and height.
    virtual bool GetYawHeight(double& yaw, double& height) const;

    /// The style as a text style; null when it is none.
    [[nodiscard]] tTextStyle* GetStyle() const;

protected:
    tTextItem(const QString& text, tStyle* style);

    /// Called inside the change pair when the text was replaced.
    virtual void OnTextChanged() {}

private:
    QString m_text;
    tItemStyle<tStyle> m_style;
};

/// One line of text at an anchor. It keeps, per port of its display list,
/// the device box where it was last drawn: the text is hit only where the
/// user sees it.
class tAnchoredTextItem : public tTextItem
{
public:
    tAnchoredTextItem(const tPoint3& anchor, const QString& text, tStyle* style);

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    /// The box of the text with every character half the height wide,
    /// placed by the alignments and turned by the yaw.
    [[nodiscard]] bool GetExtents(const tViewTransform& transform,
                                  tExtents& extents,
                                  bool world) const override;
    /// The extents meet the rectangle.
    [[nodiscard]] bool HitTest(const tViewTransform& transform,
                               const tExtents& rect) const override;
    /// The box last drawn in the view's port meets the world rectangle;
    /// false where the text was never drawn.
    [[nodiscard]] bool HitTestInView(const tPortView& view, const tExtents& rect) const override;
    /// Draws the text and records its box for the port; an erasing drawing
    /// drops the box, and so does a drawing in which the style drew
    /// nothing.
    void Draw(tPortView& view, bool erase, const tExtents& rect) override;
    /// The anchor and a point a height away along the yaw; the style takes
    /// the new height and yaw.
    bool TransformPoints(const std::function<bool(tPoint3&)>& callback) override;
    void ForgetPortSlot(int slot) override;
    /// A text record (type 41; 42 and 43 write their own).
    void WriteFastBackdrop(tExportContext& context) override;

    /// The cached device box of the view's port and true; else the world
    /// extents as a rectangle (mapped to the device unless `inWorld`) and
    /// false.
    virtual bool GetBox(const tPortView& view, tRotatedRect& box, bool inWorld) const;
    [[nodiscard]] virtual int GetLineCount() const { return 1; }
    [[nodiscard]] virtual int GetMaxLineLength() const;
    /// Prepares the style for drawing into the view.
    virtual void BeginTextDraw(tPortView& view, bool erase);
    /// The port's measure of the text between BeginTextDraw and the
    /// style's EndDraw: the corners and the drawing offset.
    virtual plat::POINT MeasureInPort(std::vector<plat::POINT>& corners) const;

    [[nodiscard]] const tPoint3& GetAnchor() const { return m_anchor; }
    /// For inspection: the boxes kept per port.
    [[nodiscard]] const tRectCache& GetPortBoxes() const { return m_portBoxes; }

protected:
    /// The style's drawing of the text; false when it drew nothing.
    virtual bool DrawWithStyle(tTextStyle& style, std::vector<plat::POINT>& corners);
    /// Whether the item draws with its style at all.
    [[nodiscard]] virtual bool CanDraw() const { return true; }
    /// The transform of the anchor and the style's height and yaw.
    bool TransformAnchor(const std::function<bool(tPoint3&)>& callback);

    tPoint3 m_anchor;

private:
    /// The list's slot of the view; false when the item is in no list or
    /// the view is not one of its ports.
    bool SlotOf(const tPortView& view, int& slot) const;

    tRectCache m_portBoxes;
};

/// A text with its own colour, yaw, height and alignments in place of the
/// style's.
class tStyledTextItem : public tAnchoredTextItem
{
public:
    /// The override bits.
    enum : std::uint8_t
    {
        kColourOverride = 0x01,
        kYawOverride = 0x02,
        kHeightOverride = 0x04,
        kHorizontalOverride = 0x08,
        kVerticalOverride = 0x10,
        kMultiLine = 0x20,
    };

    /// Every override set.
    tStyledTextItem(const tPoint3& anchor,
                    const QString& text,
                    tStyle* style,
                    const tColor& colour,
                    double yaw,
                    double height,
                    std::int32_t horizontal,
                    std::int32_t vertical);

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    bool GetAlignment(std::int32_t& horizontal, std::int32_t& vertical) const override;
    bool GetYawHeight(double& yaw, double& height) const override;
    void BeginTextDraw(tPortView& view, bool erase) override;
    /// The look record and the text record.
    void WriteFastBackdrop(tExportContext& context) override;
    /// The anchor's transform, then the override height and yaw follow the
    /// point a height away along the yaw.
    bool TransformPoints(const std::function<bool(tPoint3&)>& callback) override;

    [[nodiscard]] std::uint8_t GetOverrideFlags() const { return m_overrideFlags; }
    [[nodiscard]] const tColor& GetColour() const { return m_colour; }
    [[nodiscard]] double GetYaw() const { return m_yaw; }
    [[nodiscard]] double GetHeight() const { return m_height; }
    [[nodiscard]] tTextOverrides GetOverrides() const;

protected:
    void SetMultiLine() { m_overrideFlags |= kMultiLine; }

private:
    tColor m_colour;
    double m_yaw;
    double m_height;
    std::int32_t m_horizontal;
    std::int32_t m_vertical;
    std::uint8_t m_overrideFlags = 0x1F;
};

/// A text of several lines, split at CR-LF (or LF when it has no CR-LF).
class tMultiLineTextItem : public tStyledTextItem
{
public:
    tMultiLineTextItem(const tPoint3& anchor,
                       const QString& text,
                       tStyle* style,
                       const tColor& colour,
                       double yaw,
                       double height,
                       std::int32_t horizontal,
                       std::int32_t vertical,
                       double lineSpacing);

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    [[nodiscard]] int GetLineCount() const override;
    /// One more than the longest line; 0 for no lines.
    [[nodiscard]] int GetMaxLineLength() const override;
    plat::POINT MeasureInPort(std::vector<plat::POINT>& corners) const override;
    /// A look record and a text record for each line that is not empty,
    /// at the line's own place.
    void WriteFastBackdrop(tExportContext& context) override;

    [[nodiscard]] const std::vector<int>& GetLineStarts() const { return m_lineStarts; }
    [[nodiscard]] const std::vector<int>& GetLineEnds() const { return m_lineEnds; }
    [[nodiscard]] double GetLineSpacing() const { return m_lineSpacing; }

protected:
    bool DrawWithStyle(tTextStyle& style, std::vector<plat::POINT>& corners) override;
    [[nodiscard]] bool CanDraw() const override { return GetStyle() != nullptr; }
    void OnTextChanged() override { SplitLines(); }

private:
    void SplitLines();

    std::vector<int> m_lineStarts;
    std::vector<int> m_lineEnds;
    double m_lineSpacing;
};
