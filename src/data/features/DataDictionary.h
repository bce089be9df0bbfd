#pragma once

#include "comui/time/Time.h"
#include "data/features/DictionaryAttribute.h"
#include "data/features/DictionaryCode.h"
#include "data/features/DictionaryExtra.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/DictionaryValue.h"
#include "data/rvx/RVXDictHeaderRecord.h"
#include "platform/kernel/Thread.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// The data dictionary of the open data file: the feature types, their
/// attributes with definitions, the menu values of menu attributes and the
/// extra records of feature types, linked by four-character codes. Filled by
/// the dictionary reader, written back by the dictionary writer.
///
/// The code map finds an item by its code without regard to case; a code met
/// again keeps the item it named first. User-interface thread only.
class tDataDictionary
{
public:
    tDataDictionary();
    ~tDataDictionary();

    tDataDictionary(const tDataDictionary&) = delete;
    tDataDictionary& operator=(const tDataDictionary&) = delete;

    /// Each answers the new item's index, or -1 (the item is dropped) for a
    /// null item, or a parent that is null or belongs to another dictionary.
    std::int32_t AddFeatureType(std::unique_ptr<tDictionaryFeatureType> item);
    std::int32_t AddAttribute(tDictionaryFeatureType* featureType,
                              std::unique_ptr<tDictionaryAttribute> attribute);
    std::int32_t AddValue(tDictionaryAttribute* attribute, std::unique_ptr<tDictionaryValue> value);
    std::int32_t AddExtra(std::unique_ptr<tDictionaryExtra> item);

    /// The item at the index, or null (for -1 or beyond the end).
    [[nodiscard]] tDictionaryFeatureType* GetFeatureTypeAt(std::int32_t index) const;
    [[nodiscard]] tDictionaryAttribute* GetAttributeAt(std::int32_t index) const;
    [[nodiscard]] tDictionaryValue* GetValueAt(std::int32_t index) const;
    [[nodiscard]] tDictionaryExtra* GetExtraAt(std::int32_t index) const;
    [[nodiscard]] tDictionaryFeatureType* GetFirstFeatureType() const;
    [[nodiscard]] tDictionaryFeatureType* GetNextFeatureType(
        const tDictionaryFeatureType* featureType) const;

    [[nodiscard]] std::int32_t GetFeatureTypeCount() const;
    [[nodiscard]] std::int32_t GetAttributeCount() const;
    [[nodiscard]] std::int32_t GetValueCount() const;
    [[nodiscard]] std::int32_t GetExtraCount() const;
    /// Feature types, attributes and menu values.
    [[nodiscard]] std::int32_t GetItemCount() const;

    void SetHeader(const tRVXDictHeaderRecord& header)
    {
        plat::AssertUiThread();
        m_header = header;
        m_hasHeader = true;
    }
    /// Whether a header was read or made (the dictionary is written with the
    /// file only then).
    [[nodiscard]] bool HasHeader() const { return m_hasHeader; }
    [[nodiscard]] const tRVXDictHeaderRecord& GetHeader() const { return m_header; }
    /// The header's name field, at most 21 characters.
    [[nodiscard]] std::string_view GetDictionaryName() const
    {
        return m_header.GetName().substr(0, 21);
    }

    /// The code map's entry for the code (compared without regard to case).
    [[nodiscard]] bool FindCode(std::string_view code, tDictionaryCode& entry) const;

    /// Adds a type-52 item, with its definition when it has one, under the
    /// item its parent code names: a feature type under the root, an
    /// attribute under a feature type, a menu value under an attribute. An
    /// item whose parent is unknown, or a menu value or extra, is dropped.
    void AddItem(const tRVXDictItemRecord& item, const tRVXAttributeDefRecord* definition);

    /// Adds a type-248 record: attached to the feature type its code names,
    /// or kept until that feature type arrives.
    void AddExtraRecord(const tRVXFeatureTypeExtraRecord& record);

    /// Gives the dictionary a generic point, line and area feature type, each
    /// with a text attribute, where it lacks one; an empty dictionary also
    /// gets its name, a comment with the version text and the creation time.
    void AddGenericTypes(const QString& versionText, const CtTime& now);

    /// Empties the dictionary; the code map keeps its root entry only.
    void Clear();

    /// Whether a generic point, line or area feature type is present.
    [[nodiscard]] bool HasGenericPoint() const { return m_hasPoint; }
    [[nodiscard]] bool HasGenericLine() const { return m_hasLine; }
    [[nodiscard]] bool HasGenericArea() const { return m_hasArea; }
    [[nodiscard]] std::int16_t GetLastAttributeNumber() const { return m_lastAttributeNumber; }

private:
    struct CaseInsensitiveLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    void EnterCode(const std::string& code, std::int32_t kind, std::int32_t index);
    void NoteGenericName(std::string_view name);

    std::vector<std::unique_ptr<tDictionaryFeatureType>> m_featureTypes;
    std::vector<std::unique_ptr<tDictionaryAttribute>> m_attributes;
    std::vector<std::unique_ptr<tDictionaryValue>> m_values;
    std::vector<std::unique_ptr<tDictionaryExtra>> m_extras;
    tRVXDictHeaderRecord m_header;
    std::map<std::string, tDictionaryCode, CaseInsensitiveLess> m_codes;
    std::int16_t m_lastAttributeNumber = 0;
    bool m_hasPoint = false;
    bool m_hasLine = false;
    bool m_hasArea = false;
    bool m_hasHeader = false;
    // Extras waiting for their feature type, found as the code map finds a
    // code: without regard to case.
    std::map<std::string, tDictionaryExtra*, CaseInsensitiveLess> m_pendingExtras;
};
