/*
 * Derives a feature type's kind from its record's flags.
 */
#include "data/features/DictionaryFeatureType.h"

std::int32_t tDictionaryFeatureType::GetKind() const
{
    // Flags 0x03 give kPoint.
    const std::uint8_t flags = m_record.GetFlags();
    if ((flags & tRVXDictItemRecord::kPointType) != 0) {
        return kPoint;
    }
    return (flags & tRVXDictItemRecord::kLineType) != 0 ? kLine : kArea;
}
