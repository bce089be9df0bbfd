#pragma once

#include "core/values/CancelledStatus.h"

#include <cstdint>

/// Status codes of the image decoders and the raster image file: 0 is
/// success, every failure is negative (HRESULT style).
inline constexpr std::int32_t kImageStatusOk = 0;
inline constexpr auto kImageStatusCancelled = kCancelledStatus;
/// The file cannot be opened or read, or a chunk cannot be read.
inline constexpr auto kImageStatusReadFailed = static_cast<std::int32_t>(0x81060003u);
/// The colour table is shorter than the header says.
inline constexpr auto kImageStatusShortPalette = static_cast<std::int32_t>(0x81060006u);
inline constexpr auto kImageStatusCompression = static_cast<std::int32_t>(0x81060008u);
/// Sample layout or photometric interpretation not supported.
inline constexpr auto kImageStatusLayout = static_cast<std::int32_t>(0x81060009u);
/// The bitmap header is not the 40-byte form.
inline constexpr auto kImageStatusHeaderForm = static_cast<std::int32_t>(0x8106000Bu);
/// Requested rows outside the image, or an image that has no place.
inline constexpr auto kImageStatusOutside = static_cast<std::int32_t>(0x8106000Cu);
inline constexpr auto kImageStatusNoMemory = static_cast<std::int32_t>(0x8106000Du);
inline constexpr auto kImageStatusNoDecoder = static_cast<std::int32_t>(0x810602BEu);
inline constexpr auto kImageStatusNoWorldFile = static_cast<std::int32_t>(0x810602C1u);
/// World file incomplete, not numeric, or rotated.
inline constexpr auto kImageStatusBadWorldFile = static_cast<std::int32_t>(0x810602C2u);
/// The file ends inside the image's header: cut short before its pixels.
inline constexpr auto kImageStatusHeaderCut = static_cast<std::int32_t>(0x81060010u);
/// A JPEG of more scans than any real encoder writes.
inline constexpr auto kImageStatusTooManyScans = static_cast<std::int32_t>(0x8106000Fu);
/// JPEG library errors: this bitwise-or the library's message code.
inline constexpr auto kImageStatusJpegBase = static_cast<std::int32_t>(0x81170000u);
/// The rotated copy of a tile could not be made.
inline constexpr auto kImageStatusCopyFailed = static_cast<std::int32_t>(0x8106000Eu);
/// The view reaches beyond the image: the image is drawn, the rest is not.
inline constexpr auto kImageStatusPartlyOutside = static_cast<std::int32_t>(0x810602BFu);
/// The view does not meet the image: nothing is drawn.
inline constexpr auto kImageStatusNothingToDraw = static_cast<std::int32_t>(0x810602C0u);
