#pragma once

#include <cstdint>

/// The status code of work that stopped because the user cancelled it: the
/// same number in every reader's family, in drawing and in the data file's
/// open and save. The families' own names for it are this constant.
inline constexpr std::int32_t kCancelledStatus = static_cast<std::int32_t>(0x81060001u);
