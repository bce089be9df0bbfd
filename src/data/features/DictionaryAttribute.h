#pragma once

#include "data/rvx/RVXAttributeDefRecord.h"
#include "data/rvx/RVXDictItemRecord.h"

#include <cstdint>
#include <string>
#include <string_view>

class tDataDictionary;
class tDictionaryFeatureType;
class tDictionaryValue;

/// An attribute of a feature type: its type-52 record and its definition
/// (type 54), and its chain of menu values. Owned by the dictionary.
class tDictionaryAttribute
{
public:
    /// Definition flags the views test.
    static constexpr std::uint8_t kEntryFlag = 0x02;
    static constexpr std::uint8_t kMayBeEmptyFlag = 0x08;
    static constexpr std::uint8_t kFileNameFlag = 0x20;

    /// hasDefinition says whether the definition came with the item (read or
    /// generated) rather than being made up for an item without one.
    tDictionaryAttribute(const tRVXDictItemRecord& record,
                         const tRVXAttributeDefRecord& definition,
                         bool hasDefinition)
        : m_record(record)
        , m_definition(definition)
        , m_hasDefinition(hasDefinition)
    {}

    tDictionaryAttribute(const tDictionaryAttribute&) = delete;
    tDictionaryAttribute& operator=(const tDictionaryAttribute&) = delete;

    [[nodiscard]] const tRVXDictItemRecord& GetRecord() const { return m_record; }
    [[nodiscard]] const tRVXAttributeDefRecord& GetDefinition() const { return m_definition; }
    [[nodiscard]] bool HasDefinition() const { return m_hasDefinition; }

    [[nodiscard]] std::string_view GetName() const { return m_record.GetName().substr(0, 21); }
    [[nodiscard]] std::string GetCode() const { return m_record.GetCode(); }
    /// The definition's value kind: 0 none, 1 number, 2 text, 3 menu, 4 time,
    /// 5 date.
    [[nodiscard]] std::int32_t GetValueKind() const { return m_definition.GetKind(); }
    /// Bits 0x02 and 0x08 of the definition's flags.
    [[nodiscard]] std::uint8_t GetFlags() const { return m_definition.GetFlags() & 0x0a; }
    /// The text length of a text attribute (the word at definition offset 6).
    [[nodiscard]] std::int32_t GetLength() const { return m_definition.GetWord6(); }
    /// A text attribute whose value names a file (definition flag 0x20).
    [[nodiscard]] bool IsFileName() const { return (m_definition.GetFlags() & kFileNameFlag) != 0; }
    /// The bounds and default of a number attribute, as stored.
    [[nodiscard]] double GetMinimum() const { return m_definition.GetMinimum(); }
    [[nodiscard]] double GetMaximum() const { return m_definition.GetMaximum(); }
    [[nodiscard]] double GetDefaultNumber() const { return m_definition.GetDefaultNumber(); }
    /// The decimals of a number attribute as stored (the views clamp them).
    [[nodiscard]] std::int32_t GetDecimals() const { return m_definition.GetDecimals(); }
    [[nodiscard]] std::string_view GetDefaultText() const { return m_definition.GetDefaultText(); }
    /// The default item of a menu attribute, counted from 1; 0 for none.
    [[nodiscard]] std::int32_t GetDefaultItem() const { return m_definition.GetWord6(); }
    /// A time or date attribute that starts at the current local time (bit 1
    /// of the word at definition offset 6; bit 0 is a time's 24-hour clock).
    [[nodiscard]] bool HasCurrentTimeDefault() const { return (m_definition.GetWord6() & 2) != 0; }

    [[nodiscard]] std::int32_t GetIndex() const { return m_index; }
    [[nodiscard]] tDataDictionary* GetDictionary() const { return m_dictionary; }
    [[nodiscard]] tDictionaryFeatureType* GetFeatureType() const { return m_featureType; }
    [[nodiscard]] tDictionaryValue* GetFirstValue() const { return m_firstValue; }
    [[nodiscard]] tDictionaryValue* GetLastValue() const { return m_lastValue; }
    [[nodiscard]] std::int32_t GetValueCount() const { return m_valueCount; }
    [[nodiscard]] tDictionaryAttribute* GetNext() const { return m_next; }

private:
    friend class tDataDictionary;

    tRVXDictItemRecord m_record;
    tRVXAttributeDefRecord m_definition;
    bool m_hasDefinition;
    std::int32_t m_index = -1;
    tDataDictionary* m_dictionary = nullptr;
    tDictionaryFeatureType* m_featureType = nullptr;
    tDictionaryValue* m_firstValue = nullptr;
    tDictionaryValue* m_lastValue = nullptr;
    std::int32_t m_valueCount = 0;
    tDictionaryAttribute* m_next = nullptr;
};
