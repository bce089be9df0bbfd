#pragma once

#include "graphics/paint/Style.h"

#include <memory>

/// A style as an item keeps it: a style stored in a display list is shared
/// (only the pointer is kept); any other style is cloned, and the clone is
/// the item's and goes with it. Null stays null.
template <class S>
class tItemStyle
{
public:
    tItemStyle() = default;
    explicit tItemStyle(S* style) { Reset(style); }
    tItemStyle(const tItemStyle&) = delete;
    tItemStyle& operator=(const tItemStyle&) = delete;

    void Reset(S* style)
    {
        m_owned.reset();
        m_style = style;
        if (style != nullptr && style->GetDisplayList() == nullptr) {
            std::unique_ptr<tStyle> clone = style->Clone();
            // A clone is of the style's own class.
            m_style = static_cast<S*>(clone.get());
            m_owned = std::move(clone);
        }
    }
    [[nodiscard]] S* Get() const { return m_style; }
    [[nodiscard]] bool IsOwned() const { return m_owned != nullptr; }

private:
    S* m_style = nullptr;
    std::unique_ptr<tStyle> m_owned;
};
