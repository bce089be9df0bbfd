#pragma once

#include "core/settings/WindowLayout.h"
#include "gui/WindowKind.h"

#include <span>
#include <vector>

/// The program's window kinds, collected from the libraries that own their
/// views: one row each, in the order of their numbers (1 up). A new kind is
/// its view's folder with its tWindowKind and its registration, plus its
/// row here.
[[nodiscard]] std::span<const tWindowKind> GetWindowKinds();

/// The kind of that number; null for a number that names none.
[[nodiscard]] const tWindowKind* FindWindowKind(int kind);

/// The kinds as the window layout stores them, from the rows: their
/// numbers, the names of their placements and which are dialogs.
[[nodiscard]] std::vector<tLayoutKind> GetLayoutKinds();
