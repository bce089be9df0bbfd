#pragma once

#include "data/rvx/RVXDictItemRecord.h"

#include <cstdint>
#include <string>
#include <string_view>

class tDataDictionary;
class tDictionaryAttribute;
class tDictionaryExtra;

/// A feature type of the data dictionary: its type-52 record, its chain of
/// attributes and the extra record attached to it. Owned by the dictionary.
class tDictionaryFeatureType
{
public:
    /// Kinds of feature.
    static constexpr std::int32_t kPoint = 0;
    static constexpr std::int32_t kLine = 1;
    static constexpr std::int32_t kArea = 2;

    explicit tDictionaryFeatureType(const tRVXDictItemRecord& record)
        : m_record(record)
    {}

    tDictionaryFeatureType(const tDictionaryFeatureType&) = delete;
    tDictionaryFeatureType& operator=(const tDictionaryFeatureType&) = delete;

    [[nodiscard]] const tRVXDictItemRecord& GetRecord() const { return m_record; }
    /// The name field, at most 21 characters.
    [[nodiscard]] std::string_view GetName() const { return m_record.GetName().substr(0, 21); }
    [[nodiscard]] std::string GetCode() const { return m_record.GetCode(); }
    /// Point for flag 0x01, else line for flag 0x02, else area.
    [[nodiscard]] std::int32_t GetKind() const;

    [[nodiscard]] std::int32_t GetIndex() const { return m_index; }
    [[nodiscard]] tDataDictionary* GetDictionary() const { return m_dictionary; }
    [[nodiscard]] tDictionaryAttribute* GetFirstAttribute() const { return m_firstAttribute; }
    [[nodiscard]] tDictionaryAttribute* GetLastAttribute() const { return m_lastAttribute; }
    [[nodiscard]] std::int32_t GetAttributeCount() const { return m_attributeCount; }
    [[nodiscard]] tDictionaryExtra* GetExtra() const { return m_extra; }

private:
    friend class tDataDictionary;

    tRVXDictItemRecord m_record;
    std::int32_t m_index = -1;
    tDataDictionary* m_dictionary = nullptr;
    tDictionaryAttribute* m_firstAttribute = nullptr;
    tDictionaryAttribute* m_lastAttribute = nullptr;
    std::int32_t m_attributeCount = 0;
    tDictionaryExtra* m_extra = nullptr;
};
