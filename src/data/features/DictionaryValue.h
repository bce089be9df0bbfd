/*
 * Joins one menu value's record to its place in the dictionary: the attribute and feature type
 * above it and the next value in the attribute's chain. The dictionary writer follows that chain
 * from the attribute's first value to write the values out in order.
 */
#pragma once

#include "data/rvx/RVXDictItemRecord.h"

#include <cstdint>
#include <string>
#include <string_view>

class tDataDictionary;
class tDictionaryAttribute;
class tDictionaryFeatureType;

/// A menu value of an attribute: its type-52 record. Owned by the dictionary.
class tDictionaryValue
{
public:
    explicit tDictionaryValue(const tRVXDictItemRecord& record)
        : m_record(record)
    {}

    // Not copyable, since the attribute and the neighbouring value link to it by plain pointer.
    tDictionaryValue(const tDictionaryValue&) = delete;
    tDictionaryValue& operator=(const tDictionaryValue&) = delete;

    [[nodiscard]] const tRVXDictItemRecord& GetRecord() const { return m_record; }
    [[nodiscard]] std::string_view GetName() const { return m_record.GetName().substr(0, 21); }
    [[nodiscard]] std::string GetCode() const { return m_record.GetCode(); }

    [[nodiscard]] std::int32_t GetIndex() const { return m_index; }
    [[nodiscard]] tDataDictionary* GetDictionary() const { return m_dictionary; }
    [[nodiscard]] tDictionaryAttribute* GetAttribute() const { return m_attribute; }
    [[nodiscard]] tDictionaryFeatureType* GetFeatureType() const { return m_featureType; }
    [[nodiscard]] tDictionaryValue* GetNext() const { return m_next; }

private:
    // There are no setters; the dictionary sets the index and links directly.
    friend class tDataDictionary;

    tRVXDictItemRecord m_record;
    std::int32_t m_index = -1;
    tDataDictionary* m_dictionary = nullptr;
    tDictionaryAttribute* m_attribute = nullptr;
    tDictionaryFeatureType* m_featureType = nullptr;
    // Null at the end of the chain, which is what stops the writer's loop.
    tDictionaryValue* m_next = nullptr;
};
