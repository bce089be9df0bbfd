#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

/// Little-endian loads and stores of the record bodies, whatever the host's
/// byte order. T is an integer of 1 to 8 bytes, float or double.
namespace rvx {

template <typename T>
concept BodyValue = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

template <BodyValue T>
[[nodiscard]] T LoadLE(const std::uint8_t* bytes)
{
    std::array<std::uint8_t, sizeof(T)> raw{};
    std::memcpy(raw.data(), bytes, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i) {
            std::swap(raw[i], raw[sizeof(T) - 1 - i]);
        }
    }
    return std::bit_cast<T>(raw);
}

template <BodyValue T>
void StoreLE(std::uint8_t* bytes, T value)
{
    auto raw = std::bit_cast<std::array<std::uint8_t, sizeof(T)>>(value);
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i) {
            std::swap(raw[i], raw[sizeof(T) - 1 - i]);
        }
    }
    std::memcpy(bytes, raw.data(), sizeof(T));
}

}  // namespace rvx
