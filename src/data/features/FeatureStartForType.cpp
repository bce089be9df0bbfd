#include "data/entries/FeatureStartEntry.h"
#include "data/features/DataDictionary.h"

// Defined beside the dictionary, which stands above the entries: the entries
// include nothing of the features.
tFeatureStartEntry tFeatureStartEntry::MakeForFeatureType(const tDataDictionary& dictionary,
                                                          std::int32_t featureType)
{
    tFeatureStartEntry entry;
    entry.m_featureType = featureType;
    if (const tDictionaryFeatureType* type = dictionary.GetFeatureTypeAt(featureType)) {
        entry.m_start.SetKind(static_cast<std::uint8_t>(type->GetKind() + 1));
        entry.m_code.SetCode(type->GetCode());
    }
    entry.m_start.SetFlag(0);
    return entry;
}
