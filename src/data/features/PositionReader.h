#pragma once

#include "data/entries/PrecisionSummary.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

class tFeature;
class tPosition;
class tPositionEntry;
class tEntryFile;
struct tPositionValueList;

/// Makes the positions of a feature from their entries: the entry's place,
/// time, flags and quality block, the summary and satellite list of the
/// precision entry it names and the first four values of its record-43
/// entry. The few precision and record-43 entries of a file are read once
/// per reader, so a list of many positions reads each only once.
class tPositionReader
{
public:
    explicit tPositionReader(tFeature& feature);
    ~tPositionReader();

    tPositionReader(const tPositionReader&) = delete;
    tPositionReader& operator=(const tPositionReader&) = delete;

    /// The position of the entry at the index, with the entry's deleted
    /// mark; null when the entry is not a readable position entry.
    [[nodiscard]] std::unique_ptr<tPosition> Read(std::int32_t index);
    /// The same from a loaded entry.
    [[nodiscard]] std::unique_ptr<tPosition> Make(const tPositionEntry& entry, bool deleted);

private:
    struct Precision
    {
        tPrecisionSummary summary;
        std::unique_ptr<tPositionValueList> list;
    };

    const Precision* FindPrecision(std::int32_t index);
    const std::optional<std::array<float, 4>>& FindValues(std::int32_t index);

    tFeature& m_feature;
    tEntryFile& m_file;
    std::unordered_map<std::int32_t, Precision> m_precisions;
    std::unordered_map<std::int32_t, std::optional<std::array<float, 4>>> m_values;
};
