#pragma once

namespace background_kind {
class tRegistry;
}

/// Internet maps as backgrounds: kind 15, a map service's images.
namespace internet_kind {

/// Registers the internet map kind.
void Register(background_kind::tRegistry& registry);

}  // namespace internet_kind
