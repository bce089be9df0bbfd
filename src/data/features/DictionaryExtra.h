/*
 * Keeps a copy of one extra record, with the index and dictionary pointer that tDataDictionary
 * fills in as a friend.
 */
#pragma once

#include "data/rvx/RVXFeatureTypeExtraRecord.h"

#include <cstdint>

class tDataDictionary;

/// The extra record (type 248) of a feature type. Owned by the dictionary.
class tDictionaryExtra
{
public:
    explicit tDictionaryExtra(const tRVXFeatureTypeExtraRecord& record)
        : m_record(record)
    {}

    // Not copyable, since the feature type refers to its extra by plain pointer.
    tDictionaryExtra(const tDictionaryExtra&) = delete;
    tDictionaryExtra& operator=(const tDictionaryExtra&) = delete;

    [[nodiscard]] const tRVXFeatureTypeExtraRecord& GetRecord() const { return m_record; }
    [[nodiscard]] std::int32_t GetIndex() const { return m_index; }
    [[nodiscard]] tDataDictionary* GetDictionary() const { return m_dictionary; }

private:
    friend class tDataDictionary;

    tRVXFeatureTypeExtraRecord m_record;
    // Stays -1 until the dictionary sets it.
    std::int32_t m_index = -1;
    tDataDictionary* m_dictionary = nullptr;
};
