#pragma once

#include "data/entries/FileStatus.h"

#include <cstdint>

class tRVXFile;

/// What a precision entry says of the satellites in use, merged over the
/// positions of a feature: the largest count, whether fewer were used than
/// seen, and the mode (0 none, 1, 2, 3 mixed).
class tPrecisionSummary
{
public:
    tPrecisionSummary() = default;

    /// From a count c and a mode value v: flag 1 when v is below c; mode 1
    /// for v 3, 2 for v 4, else 0.
    tPrecisionSummary(std::uint8_t count, std::uint8_t modeValue);

    tPrecisionSummary(std::uint8_t count, std::uint8_t flag, std::int32_t mode)
        : m_count(count)
        , m_flag(flag)
        , m_mode(mode)
    {}

    virtual ~tPrecisionSummary() = default;
    tPrecisionSummary(const tPrecisionSummary&) = default;
    tPrecisionSummary& operator=(const tPrecisionSummary&) = default;

    /// Nothing when other has mode 0; a summary of mode 0 takes other whole;
    /// otherwise the larger count, either flag, and mode 3 when the modes
    /// differ.
    void Merge(const tPrecisionSummary& other);

    /// Stream form: count (1), flag (1), mode (4).
    virtual tFileStatus Read(tRVXFile& file);
    virtual tFileStatus Write(tRVXFile& file) const;

    [[nodiscard]] std::uint8_t GetCount() const { return m_count; }
    [[nodiscard]] std::uint8_t GetFlag() const { return m_flag; }
    [[nodiscard]] std::int32_t GetMode() const { return m_mode; }

    friend bool operator==(const tPrecisionSummary& a, const tPrecisionSummary& b)
    {
        return a.m_count == b.m_count && a.m_flag == b.m_flag && a.m_mode == b.m_mode;
    }

private:
    std::uint8_t m_count = 0;
    std::uint8_t m_flag = 0;
    std::int32_t m_mode = 0;
};
