#pragma once

#include "core/values/CancelledStatus.h"

#include <cstdint>

/// Statuses of the DXF reader; 0 is success.
inline constexpr std::int32_t kDXFStatusOk = 0;
/// The file is not open or its position lies past its end; also a cancel
/// through the progress callback.
inline constexpr std::int32_t kDXFStatusCancelled = kCancelledStatus;
inline constexpr std::int32_t kDXFStatusNotDXF = static_cast<std::int32_t>(0x81060259u);
/// A group value could not be read, is too long, or its code has no type.
inline constexpr std::int32_t kDXFStatusBadValue = static_cast<std::int32_t>(0x8106025Au);
/// A group code could not be read or lies outside 0..1079.
inline constexpr std::int32_t kDXFStatusBadCode = static_cast<std::int32_t>(0x8106025Bu);
inline constexpr std::int32_t kDXFStatusUnknownTable = static_cast<std::int32_t>(0x8106025Cu);
/// The section looked for is absent.
inline constexpr std::int32_t kDXFStatusNoSection = static_cast<std::int32_t>(0x8106025Eu);
/// The drawing's blocks expand beyond the importer's bounds (items,
/// vertices, records or nesting depth).
inline constexpr std::int32_t kDXFStatusTooLarge = static_cast<std::int32_t>(0x81060260u);
