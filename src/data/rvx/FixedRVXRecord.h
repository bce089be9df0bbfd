#pragma once

#include "data/rvx/RVXEndian.h"
#include "data/rvx/RVXRanges.h"
#include "data/rvx/RVXRecord.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

/// Base of the record classes with a fixed body size: the body is held raw,
/// exactly as on disk, and read and written as one block. TDerived is the
/// concrete class (for Clone), TType its type code and TSize its body size.
///
/// The typed accessors and the checks below read the body at byte offsets
/// little-endian, so record classes state their layout as offsets and their
/// validity rule as a few checks:
///
///     bool IsValid() const override
///     {
///         return IsInRange<float>(0, 0.0f, 604800.0f) && IsInRange<std::int16_t>(4, 1, 2080)
///             && IsFiniteAt<float>(6);
///     }
template <typename TDerived, std::uint16_t TType, std::size_t TSize>
class tFixedRVXRecord : public tRVXRecord
{
public:
    static constexpr std::uint16_t kType = TType;
    static constexpr std::size_t kBodySize = TSize;

    [[nodiscard]] std::int32_t GetBodySize() const override
    {
        return static_cast<std::int32_t>(TSize);
    }

    [[nodiscard]] std::int32_t ReadBody(tRVXFile& file, std::int32_t length) override
    {
        return ReadBlock(file, length, m_body.data(), TSize);
    }

    [[nodiscard]] std::int32_t WriteBody(tRVXFile& file) override
    {
        return WriteBlock(file, m_body.data(), TSize);
    }

    [[nodiscard]] std::uint16_t GetType() const override { return TType; }

    [[nodiscard]] std::unique_ptr<tRVXRecord> Clone() const override
    {
        return std::make_unique<TDerived>(static_cast<const TDerived&>(*this));
    }

    /// Valid unless the concrete class gives a rule.
    [[nodiscard]] bool IsValid() const override { return true; }

    /// The raw body, as on disk.
    [[nodiscard]] std::span<const std::uint8_t, TSize> GetBody() const { return m_body; }
    [[nodiscard]] std::span<std::uint8_t, TSize> GetBody() { return m_body; }

    void SetBody(std::span<const std::uint8_t, TSize> body)
    {
        std::memcpy(m_body.data(), body.data(), TSize);
    }

    /// The value at a body offset. The offset and width must lie within the body.
    template <rvx::BodyValue T>
    [[nodiscard]] T Get(std::size_t offset) const
    {
        assert(offset + sizeof(T) <= TSize);
        return offset + sizeof(T) <= TSize ? rvx::LoadLE<T>(m_body.data() + offset) : T{};
    }

    template <rvx::BodyValue T>
    void Set(std::size_t offset, T value)
    {
        assert(offset + sizeof(T) <= TSize);
        if (offset + sizeof(T) <= TSize) {
            rvx::StoreLE(m_body.data() + offset, value);
        }
    }

    /// The NUL-terminated text at a body offset. A text that fills its field
    /// without a NUL runs on into the next fields, as on disk; it ends at the
    /// end of the body at the latest.
    [[nodiscard]] std::string_view GetText(std::size_t offset) const
    {
        const std::string_view rest = RestOfBody(offset);
        return rest.substr(0, rvx::TextLength(rest));
    }

    /// Stores at most maxChars characters of text at offset, then a NUL when
    /// the field of fieldSize bytes has room for it; the rest of the field
    /// is zeroed.
    void SetText(std::size_t offset,
                 std::size_t fieldSize,
                 std::size_t maxChars,
                 std::string_view text)
    {
        assert(offset + fieldSize <= TSize);
        if (offset + fieldSize > TSize) {
            return;
        }
        std::memset(m_body.data() + offset, 0, fieldSize);
        const std::size_t count = std::min({text.size(), maxChars, fieldSize});
        if (count > 0) {  // an empty view may have no data at all
            std::memcpy(m_body.data() + offset, text.data(), count);
        }
    }

protected:
    tFixedRVXRecord() = default;

    /// The length of the NUL-terminated text at offset, bounded by the body.
    [[nodiscard]] std::size_t TextLength(std::size_t offset) const
    {
        return rvx::TextLength(RestOfBody(offset));
    }

    /// The test of a 4-character code: the text at offset is at least 4
    /// characters long.
    [[nodiscard]] bool HasCode(std::size_t offset) const { return TextLength(offset) >= 4; }

    template <std::floating_point T>
    [[nodiscard]] bool IsFiniteAt(std::size_t offset) const
    {
        return std::isfinite(Get<T>(offset));
    }

    /// The value at offset lies from low to high, both included; floating
    /// values must also be finite. Bounds are compared in the field's width.
    template <rvx::BodyValue T>
    [[nodiscard]] bool IsInRange(std::size_t offset, T low, T high) const
    {
        const T value = Get<T>(offset);
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(value)) {
                return false;
            }
        }
        return low <= value && value <= high;
    }

    std::array<std::uint8_t, TSize> m_body{};

private:
    /// The body bytes from offset to the end, as characters.
    [[nodiscard]] std::string_view RestOfBody(std::size_t offset) const
    {
        if (offset >= TSize) {
            return {};
        }
        return {reinterpret_cast<const char*>(m_body.data() + offset), TSize - offset};
    }
};
