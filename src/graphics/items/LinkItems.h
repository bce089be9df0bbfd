#pragma once

#include "graphics/displaylist/Item.h"
#include "graphics/items/ItemStyle.h"
#include "graphics/paint/LineStyle.h"

class tPointItem;

/// A line joining two point items, drawn between their positions. The link
/// follows its ends: in a display list it is attached to them, so that
/// their changes erase, re-index and redraw it, and their removal takes it
/// out of the list. The end items are not owned.
class tLinkItem : public tItem
{
public:
    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    [[nodiscard]] tStyle* GetLineStyle() const override { return m_style.Get(); }
    /// The base work, then the link joins the attachments of its ends.
    void AttachToDisplayList(tDisplayList* list) override;
    /// The link leaves its ends' attachments, then the base work.
    void DetachToVector(std::vector<tItem*>& removed) override;
    void DetachToList(tItemList& removed) override;

    [[nodiscard]] tPointItem* GetFirst() const { return m_first; }
    [[nodiscard]] tPointItem* GetSecond() const { return m_second; }
    [[nodiscard]] tLineStyleBase* GetLineStyleBase() const { return m_style.Get(); }

protected:
    tLinkItem(tPointItem* first, tPointItem* second, tLineStyleBase* style);

    /// Whether both ends are there; an item without them has no geometry.
    [[nodiscard]] bool HasEnds() const { return m_first != nullptr && m_second != nullptr; }
    /// Leaves the attachments of the items it follows.
    virtual void LeaveSources();

private:
    tPointItem* m_first;   // not owned
    tPointItem* m_second;  // not owned
    tItemStyle<tLineStyleBase> m_style;
};

/// A straight line between the two ends.
class tLinkLineItem : public tLinkItem
{
public:
    tLinkLineItem(tPointItem* first, tPointItem* second, tLineStyleBase* style);

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    /// The line style's extents of the segment.
    [[nodiscard]] bool GetExtents(const tViewTransform& transform,
                                  tExtents& extents,
                                  bool world) const override;
    [[nodiscard]] bool HitTest(const tViewTransform& transform,
                               const tExtents& rect) const override;
    void Draw(tPortView& view, bool erase, const tExtents& rect) override;
    void WriteFastBackdrop(tExportContext& context) override;
};

/// An arc round a third point item from the first end to the second,
/// clockwise or counter-clockwise; its radius is the first end's distance
/// from the centre, and the second end fixes where it stops.
class tLinkArcItem : public tLinkItem
{
public:
    tLinkArcItem(tPointItem* first,
                 tPointItem* second,
                 tPointItem* centre,
                 bool clockwise,
                 tLineStyleBase* style);

    [[nodiscard]] tItem* QueryType(std::uint16_t type) override;
    [[nodiscard]] std::uint16_t GetType() const override;
    /// The box of the ends widened by the circle's axis points on the arc;
    /// the transform takes no part.
    [[nodiscard]] bool GetExtents(const tViewTransform& transform,
                                  tExtents& extents,
                                  bool world) const override;
    [[nodiscard]] bool HitTest(const tViewTransform& transform,
                               const tExtents& rect) const override;
    void Draw(tPortView& view, bool erase, const tExtents& rect) override;
    void WriteFastBackdrop(tExportContext& context) override;
    /// The base work, and the centre's attachments too.
    void AttachToDisplayList(tDisplayList* list) override;
    /// The radius and angles follow the ends before the list hears of it.
    void OnSourceAfterChange(tItem& source, int kind) override;
    void AfterChange(int kind) override;

    [[nodiscard]] tPointItem* GetCentre() const { return m_centre; }
    [[nodiscard]] bool IsClockwise() const { return m_clockwise != 0; }
    [[nodiscard]] double GetRadius() const { return m_radius; }
    [[nodiscard]] double GetStartAngle() const { return m_startAngle; }
    [[nodiscard]] double GetEndAngle() const { return m_endAngle; }

protected:
    void LeaveSources() override;

private:
    /// Radius and angles again from the positions.
    void RefreshGeometry();

    std::uint8_t m_clockwise;
    tPointItem* m_centre;  // not owned
    double m_radius = 0.0;
    double m_endAngle = 0.0;
    double m_startAngle = 0.0;
};
