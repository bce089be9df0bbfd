#pragma once

#include "graphics/paint/Style.h"

#include <cstdint>

/// The first style up the parent chain, `style` included, for which `isSet`
/// holds; null when none does. Only parents of the same class (found by its
/// type id) are asked: another class keeps other fields.
template <class S, class IsSet>
[[nodiscard]] const S* FirstSetter(const S* style, std::uint16_t type, IsSet isSet)
{
    while (style != nullptr && !isSet(*style)) {
        const tStyle* parent = style->GetParent();
        style = parent != nullptr ? static_cast<const S*>(parent->QueryType(type)) : nullptr;
    }
    return style;
}
