#pragma once

#include <cstdint>

/// Status codes of the record library (32-bit, negative). 0 means success.
namespace rvx {

constexpr std::int32_t MakeStatus(std::uint32_t code)
{
    return static_cast<std::int32_t>(code);
}

/// The reader's file is not open or lies past its end; also a reader hook
/// that asked to stop with an error.
inline constexpr std::int32_t kStatusNotOpenOrPastEnd = MakeStatus(0x81160065u);
/// The writer's file is not open.
inline constexpr std::int32_t kStatusWriterNotOpen = MakeStatus(0x81160066u);
/// A fixed-size body could not be read (wrong length, short read, file failure).
inline constexpr std::int32_t kStatusBodyRead = MakeStatus(0x81160067u);
/// A body could not be written, or the file was in disorder after writing it.
inline constexpr std::int32_t kStatusBodyWrite = MakeStatus(0x81160068u);
/// The file was in disorder after reading a variable-size body.
inline constexpr std::int32_t kStatusFileDisorder = MakeStatus(0x81160069u);
/// Framing, body, trailer or validity failure; an empty file; a null record.
inline constexpr std::int32_t kStatusBadRecord = MakeStatus(0x8116006au);
/// The first record of the file is not acceptable.
inline constexpr std::int32_t kStatusBadFirstRecord = MakeStatus(0x8116006cu);
/// A list body holds more items than the type allows.
inline constexpr std::int32_t kStatusListTooLong = MakeStatus(0x8116006du);
/// A body longer than 256 bytes.
inline constexpr std::int32_t kStatusBodyTooLong = MakeStatus(0x8116006eu);

/// Format level of the library. With 331 every validity check applies its
/// rule in full; a level above 331 would turn the checks off.
inline constexpr std::int16_t kFormatLevel = 331;

/// The longest body the reader accepts.
inline constexpr std::int32_t kMaxBodySize = 256;

/// The type that a record of an unknown type answers from GetType.
inline constexpr std::uint16_t kRawType = 0xfff;

}  // namespace rvx
