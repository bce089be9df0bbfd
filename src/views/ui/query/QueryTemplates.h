#pragma once

#include "platform/ui/DialogTemplate.h"

/// The layouts of the Edit Feature and Position Properties windows and of
/// their pages, by number: 28334 (the Edit Feature form), 28343 (its
/// attribute page), 28355 (its precision page), 28333 (the Position
/// Properties form) and 28352-28354 (its details, precision and quality
/// pages). An unknown number gives an empty template.
[[nodiscard]] plat::ui::DialogTemplate LoadQueryTemplate(int id);
