#pragma once

#include <cstdint>

/// The two-word event record of the data file, the waypoints and the map
/// tool mode: an event code and a 32-bit value whose meaning depends on the
/// code (an entry index, the new tool mode, ...).
class tIdRef
{
public:
    constexpr tIdRef(std::int32_t code, std::int32_t value)
        : m_code(code)
        , m_value(value)
    {}

    [[nodiscard]] constexpr std::int32_t GetCode() const { return m_code; }
    [[nodiscard]] constexpr std::int32_t GetValue() const { return m_value; }

    constexpr bool operator==(const tIdRef&) const = default;

private:
    std::int32_t m_code;
    std::int32_t m_value;
};
