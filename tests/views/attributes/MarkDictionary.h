#pragma once

#include "data/features/DataDictionary.h"
#include "data/features/DictionaryAttribute.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/DictionaryValue.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::test {

/// The flags of an entry attribute, one that may also be left empty, and
/// one that is not entered.
inline constexpr std::uint8_t kRequired = 0xCB & ~0x08;
inline constexpr std::uint8_t kOptional = 0xCB;
inline constexpr std::uint8_t kNotEntered = 0xCB & ~0x02 & ~0x40;

/// One attribute of a test feature type: name, dictionary type, definition
/// flags (0x02 entry, 0x08 may be empty, 0x20 file name) and the fields the
/// views read.
struct tMarkAttribute
{
    tMarkAttribute(std::string_view n, std::int8_t t)
        : name(n)
        , type(t)
    {}
    tMarkAttribute& Flags(std::uint8_t f) { return flags = f, *this; }
    tMarkAttribute& Word6(std::int16_t w) { return word6 = w, *this; }
    tMarkAttribute& Range(double low, double high) { return minimum = low, maximum = high, *this; }
    tMarkAttribute& Default(double number) { return defaultNumber = number, *this; }
    tMarkAttribute& Default(std::string_view text) { return defaultText = text, *this; }
    tMarkAttribute& Decimals(std::int16_t d) { return decimals = d, *this; }
    tMarkAttribute& Items(std::vector<std::string_view> i) { return items = std::move(i), *this; }

    std::string_view name;
    std::int8_t type = 0;
    std::uint8_t flags = 0xCB;
    std::int16_t word6 = 0;  // length, default item or current-time bit
    double minimum = 0;
    double maximum = 0;
    double defaultNumber = 0;
    std::int16_t decimals = 0;
    std::string_view defaultText;
    std::vector<std::string_view> items;
};

/// Adds a point feature type of those attributes, numbered from `number`.
inline tDictionaryFeatureType* AddTestType(tDataDictionary& dictionary,
                                           std::string_view code,
                                           std::string_view name,
                                           std::initializer_list<tMarkAttribute> attributes,
                                           std::int16_t number = 1)
{
    tRVXDictItemRecord typeRecord;
    typeRecord.SetCode(code);
    typeRecord.SetName(name);
    typeRecord.SetFlags(0x21);
    typeRecord.SetParentCode("    ");
    const std::int32_t typeIndex =
        dictionary.AddFeatureType(std::make_unique<tDictionaryFeatureType>(typeRecord));
    tDictionaryFeatureType* const type = dictionary.GetFeatureTypeAt(typeIndex);
    int code4 = 0;
    for (const tMarkAttribute& line : attributes) {
        tRVXDictItemRecord record;
        const std::string attributeCode =
            std::string(code.substr(0, 2)) + char('A' + code4 / 26) + char('A' + code4 % 26);
        ++code4;
        record.SetCode(attributeCode);
        record.SetName(line.name);
        record.SetFlags(0x40);
        record.SetParentCode(code);
        record.SetLevel(1);
        record.SetAttributeNumber(number);
        tRVXAttributeDefRecord definition;
        definition.SetAttributeNumber(number);
        definition.SetFlags(line.flags);
        definition.SetKind(line.type);
        definition.SetWord6(line.word6);
        if (line.type == tRVXAttributeDefRecord::kNumber) {
            definition.SetDefaultNumber(line.defaultNumber);
        }
        definition.SetMinimum(line.minimum);
        definition.SetMaximum(line.maximum);
        definition.SetDecimals(line.decimals);
        definition.SetDefaultText(line.defaultText);
        const std::int32_t attributeIndex = dictionary.AddAttribute(
            type, std::make_unique<tDictionaryAttribute>(record, definition, true));
        tDictionaryAttribute* const attribute = dictionary.GetAttributeAt(attributeIndex);
        int valueCode = 0;
        for (const std::string_view item : line.items) {
            tRVXDictItemRecord value;
            value.SetCode(attributeCode.substr(0, 2) + char('a' + valueCode / 26)
                          + char('a' + valueCode % 26));
            ++valueCode;
            value.SetName(item);
            value.SetParentCode(attributeCode);
            (void)dictionary.AddValue(attribute, std::make_unique<tDictionaryValue>(value));
        }
        ++number;
    }
    return type;
}

/// The "Mark" feature type: a type-0 attribute, a required text of length
/// 8, a number 0-10 with 1 decimal, a date defaulting to now, a time, a
/// file name of length 64, a three-item and an item-less menu.
inline tDictionaryFeatureType* AddMarkType(tDataDictionary& dictionary, std::int16_t number = 1)
{
    return AddTestType(dictionary, "MARK", "Mark",
                       {
                           tMarkAttribute("Note", 0),
                           tMarkAttribute("Label", 2).Flags(kRequired).Word6(8).Default("Stake"),
                           tMarkAttribute("Height", 1).Range(0, 10).Default(2.5).Decimals(1),
                           tMarkAttribute("Set on", 5).Word6(2),
                           tMarkAttribute("Checked at", 4),
                           tMarkAttribute("Photo", 2).Flags(kOptional | 0x20).Word6(64),
                           tMarkAttribute("Colour", 3).Word6(2).Items({"Red", "Green", "Blue"}),
                           tMarkAttribute("Grade", 3),
                       },
                       number);
}

}  // namespace velmor::test
