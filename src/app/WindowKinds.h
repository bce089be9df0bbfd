#pragma once

#include "gui/WindowKind.h"

#include <span>

/// The program's window kinds, collected from the libraries that own their
/// views: one row each, in the order of their numbers (1..14). A new kind is
/// its view's folder with its tWindowKind and its registration, plus its
/// row here.
[[nodiscard]] std::span<const tWindowKind> GetWindowKinds();

/// The kind of that number; null for a number that names none.
[[nodiscard]] const tWindowKind* FindWindowKind(int kind);
