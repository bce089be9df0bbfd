#pragma once

#include "core/values/Point3.h"

#include <cstdint>

class tDisplayList;
class tFillStyle;
class tItem;
class tLayer;
class tLineStyleBase;
class tPointStyle;
class tPointListItem;
class tSymbolItem;

/// What a time line shows of one feature, one note or one feature being
/// captured: one or two items of the time line's display list, which the
/// bar adds when it is made. x is seconds after the time line's origin, y
/// pixels upward from its base line. Capture bars have the entry index -1
/// and leave their items' owner empty, so that a hit search never finds
/// them. User-interface thread.
class tTimeBar
{
public:
    /// y of a raised bar's span: a flagged feature, or a capture opened
    /// inside another.
    static constexpr double kRaisedY = 28.0;

    /// `draw`: the items are drawn as they are added; a rebuild adds them
    /// quietly and draws the whole window once at its end.
    explicit tTimeBar(std::int32_t entryIndex, bool draw = true)
        : m_entryIndex(entryIndex)
        , m_draw(draw)
    {}
    virtual ~tTimeBar() = default;
    tTimeBar(const tTimeBar&) = delete;
    tTimeBar& operator=(const tTimeBar&) = delete;

    [[nodiscard]] std::int32_t GetEntryIndex() const { return m_entryIndex; }
    void SetEntryIndex(std::int32_t index) { m_entryIndex = index; }

    virtual void Select() = 0;
    virtual void Deselect() = 0;
    /// Seconds of the bar's middle.
    [[nodiscard]] virtual double GetMiddle() const = 0;
    /// Widens [first, last] by the bar's seconds when it is shown in some
    /// port; `has` says whether the range was set before and becomes true.
    virtual void ExtendRange(bool& has, double& first, double& last) const = 0;
    /// The point of the bar's symbol; unset (1e308 each) without one.
    [[nodiscard]] virtual tPoint3 GetReferencePoint() const;
    [[nodiscard]] virtual bool IsVisible() const = 0;
    /// Takes the bar's items out of the list and deletes them.
    virtual void Remove() = 0;

    /// [first, last] widened by [a, b].
    static void Widen(bool& has, double& first, double& last, double a, double b);

protected:
    /// Sets the item's owner (none for a capture bar) and layer and adds it.
    void AddItem(tDisplayList& list, tLayer* layer, tItem& item);
    /// Takes the item out of its list and deletes it.
    static void RemoveItem(tItem*& item);

private:
    std::int32_t m_entryIndex;
    bool m_draw;
};

/// The symbol of a note at its time, at y 64.
class tPositionBar final : public tTimeBar
{
public:
    static constexpr double kY = 64.0;

    tPositionBar(std::int32_t entryIndex,
                 tDisplayList& list,
                 tLayer* layer,
                 double seconds,
                 tPointStyle* symbol,
                 bool draw = true);
    ~tPositionBar() override;

    void Select() override;
    void Deselect() override;
    [[nodiscard]] double GetMiddle() const override;
    void ExtendRange(bool& has, double& first, double& last) const override;
    [[nodiscard]] tPoint3 GetReferencePoint() const override;
    [[nodiscard]] bool IsVisible() const override;
    void Remove() override;

private:
    tSymbolItem* m_item;
};

/// The 3-pixel-tall rectangle from start to end (y0 .. y0 + 3), in the bar
/// line and fill styles; a capture bar is just this.
class tSpanBar : public tTimeBar
{
public:
    tSpanBar(std::int32_t entryIndex,
             tDisplayList& list,
             tLayer* layer,
             double start,
             double end,
             bool raised,
             tLineStyleBase* barLine,
             tFillStyle* barFill,
             bool draw = true);
    ~tSpanBar() override;

    void Select() override {}
    void Deselect() override {}
    [[nodiscard]] double GetMiddle() const override;
    void ExtendRange(bool& has, double& first, double& last) const override;
    [[nodiscard]] bool IsVisible() const override;
    void Remove() override;
    /// The right edge moves to the seconds; the marker stays.
    virtual void SetEnd(double seconds);

    [[nodiscard]] double GetStart() const;
    [[nodiscard]] double GetEnd() const;
    [[nodiscard]] double GetY0() const { return m_y0; }
    [[nodiscard]] const tPointListItem* GetSpanItem() const { return m_span; }

protected:
    [[nodiscard]] tDisplayList& GetList() const { return m_list; }
    [[nodiscard]] tLayer* GetLayer() const { return m_layer; }

private:
    tDisplayList& m_list;
    tLayer* m_layer;
    tPointListItem* m_span;
    double m_y0;
};

/// A span with a marker (the feature's own look), which shows the
/// selection.
class tMarkedSpanBar : public tSpanBar
{
public:
    using tSpanBar::tSpanBar;
    ~tMarkedSpanBar() override;

    void Select() override;
    void Deselect() override;
    void Remove() override;
    [[nodiscard]] const tItem* GetMarker() const { return m_marker; }

protected:
    /// Adds the marker after the span, on the same layer.
    void AddMarker(tItem* marker);

private:
    tItem* m_marker = nullptr;
};

/// A point feature: the type's symbol above the middle (y0 + 14).
class tPointFeatureBar final : public tMarkedSpanBar
{
public:
    tPointFeatureBar(std::int32_t entryIndex,
                     tDisplayList& list,
                     tLayer* layer,
                     double start,
                     double end,
                     bool raised,
                     tLineStyleBase* barLine,
                     tFillStyle* barFill,
                     tPointStyle* symbol,
                     bool draw = true);
    [[nodiscard]] tPoint3 GetReferencePoint() const override;
};

/// A line feature: a line in the type's line style at y0 + 8.
class tLineFeatureBar final : public tMarkedSpanBar
{
public:
    tLineFeatureBar(std::int32_t entryIndex,
                    tDisplayList& list,
                    tLayer* layer,
                    double start,
                    double end,
                    bool raised,
                    tLineStyleBase* barLine,
                    tFillStyle* barFill,
                    tLineStyleBase* typeLine,
                    bool draw = true);
};

/// An area feature: an outlined rectangle y0 + 11 .. y0 + 17 in the type's
/// line style with a hollow fill.
class tAreaFeatureBar final : public tMarkedSpanBar
{
public:
    tAreaFeatureBar(std::int32_t entryIndex,
                    tDisplayList& list,
                    tLayer* layer,
                    double start,
                    double end,
                    bool raised,
                    tLineStyleBase* barLine,
                    tFillStyle* barFill,
                    tLineStyleBase* typeLine,
                    tFillStyle* hollowFill,
                    bool draw = true);
};
