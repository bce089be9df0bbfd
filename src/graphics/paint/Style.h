#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class tDisplayList;

/// Type ids of styles (a name space of their own, apart from item ids).
enum tStyleType : std::uint16_t
{
    kStyleBase = 0,
    kTextStyleBase = 10,
    kTextStyle = 11,
    kPointStyleBase = 20,
    kProgramPointStyle = 21,
    kMarkerStyle = 22,
    kBitmapSymbolStyle = 23,
    kLineStyleBase = 30,
    kLineStyle = 32,
    kLineStyle33 = 33,
    kFillStyleBase = 40,
    kHollowFillStyle = 41,
    kSolidFillStyle = 42,
    kHatchedFillStyle = 43,
};

/// The base of every style: how an item draws (colour, pen, hatch, font).
/// Many items can share one style, and a style can take the attributes it
/// does not set from a parent style of its own class.
///
/// A style bound to a display list is shared by its items and changed and
/// drawn only under that list's lock; an unbound style belongs to the one
/// item that holds it.
class tStyle
{
public:
    tStyle() = default;
    virtual ~tStyle() = default;

    /// This style when `type` is its own id or the id of one of its bases;
    /// null otherwise. Every style answers kStyleBase.
    [[nodiscard]] virtual tStyle* QueryType(std::uint16_t type);
    [[nodiscard]] const tStyle* QueryType(std::uint16_t type) const
    {
        return const_cast<tStyle*>(this)->QueryType(type);
    }
    [[nodiscard]] virtual std::uint16_t GetType() const { return kStyleBase; }
    /// A new style of the same class with every field copied: name, parent,
    /// display list, user value and both flags.
    [[nodiscard]] virtual std::unique_ptr<tStyle> Clone() const = 0;

    /// Ends a drawing pass: clears the prepared flag.
    virtual void EndDraw() { m_prepared = false; }
    /// Not owned; null for none.
    virtual void SetParent(tStyle* parent) { m_parent = parent; }
    [[nodiscard]] tStyle* GetParent() const { return m_parent; }

    /// Not owned; set when a display list keeps the style.
    void SetDisplayList(tDisplayList* displayList) { m_displayList = displayList; }
    [[nodiscard]] tDisplayList* GetDisplayList() const { return m_displayList; }

    void SetName(const QString& name) { m_name = name; }
    [[nodiscard]] const QString& GetName() const { return m_name; }
    /// A value for the program; drawing never reads it.
    void SetUserValue(std::int32_t value) { m_userValue = value; }
    [[nodiscard]] std::int32_t GetUserValue() const { return m_userValue; }

    /// A style that is not visible draws nothing.
    void SetVisible(bool visible) { m_visible = visible ? 1 : 0; }
    [[nodiscard]] bool IsVisible() const { return m_visible != 0; }
    /// Set while a drawing pass is under way.
    [[nodiscard]] bool IsPrepared() const { return m_prepared != 0; }

protected:
    tStyle(const tStyle&) = default;
    tStyle& operator=(const tStyle&) = default;

    void SetPrepared() { m_prepared = 1; }

private:
    QString m_name;
    tStyle* m_parent = nullptr;
    tDisplayList* m_displayList = nullptr;
    std::int32_t m_userValue = 0;
    std::uint8_t m_visible = 1;
    std::uint8_t m_prepared = 0;
};
