#pragma once

#include "data/entries/PrecisionEntry.h"

#include <cstdint>
#include <memory>

class tRVXSatelliteModeListRecord;

/// The satellites in use with a mode byte (entry type 20).
class tPrecisionModeEntry : public tPrecisionEntry
{
public:
    static constexpr std::int32_t kType = 20;

    tPrecisionModeEntry() = default;
    explicit tPrecisionModeEntry(const tRVXSatelliteModeListRecord& record);

    [[nodiscard]] std::unique_ptr<tStoreEntry> Clone() const override;
    [[nodiscard]] std::int32_t GetType() const override { return kType; }
    /// Stream form: as type 4, then the mode byte.
    tFileStatus Read(tRVXFile& file) override;
    tFileStatus Write(tRVXFile& file) const override;

    /// (count, mode AND 7).
    [[nodiscard]] tPrecisionSummary GetSummary() const override;

    [[nodiscard]] std::uint8_t GetMode() const { return m_mode; }

private:
    std::uint8_t m_mode = 0;
};
