/*
 * Builds and holds a data dictionary: feature types, their attributes, the attributes' menu
 * values, and extra records tied to feature types. Records arrive one by one through AddItem and
 * AddExtraRecord, and a map from code to kind and index finds the parent that each item hangs
 * from. The Add functions put items in owning lists, number them by position and chain children to
 * their parent. AddGenericTypes comes after the records have been added, since it creates only
 * those of the point, line and area types whose names have not been seen. Changes are asserted to
 * run on the UI thread.
 */
#include "data/features/DataDictionary.h"

#include "core/messages/ResString.h"
#include "data/features/DictionaryCodeCounter.h"
#include "data/rvx/RVXTime.h"
#include "platform/kernel/Thread.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

constexpr int kStringDictionaryName = 5100;
constexpr int kStringDictionaryComment = 5101;
constexpr int kStringCommentAttribute = 5102;
constexpr int kStringPoint = 5103;
constexpr int kStringLine = 5104;
constexpr int kStringArea = 5105;

const std::string kRootCode = "    ";

// The four-character code "ZAAA" makes a point feature type, "ZAAB" a text
// attribute of 20 characters.
constexpr std::string_view kPointTypeCode = "ZAAA";
constexpr std::string_view kTextAttributeCode = "ZAAB";

constexpr std::uint8_t kDefaultDefinitionFlags = 0xCB;
constexpr std::uint8_t kGeneratedDefinitionFlags = 0x0A;
constexpr std::int16_t kDefaultTextLength = 20;
constexpr std::int16_t kGeneratedTextLength = 32;

std::string Latin1(const QString& text)
{
    return text.toLatin1().toStdString();
}

// A string resource that comes back empty matches nothing; without that test it would match an
// item with an empty name. The comparison is exact, case included.
bool IsNamed(std::string_view name, int stringId)
{
    const QString wanted = LoadResString(stringId);
    return !wanted.isEmpty() && name == Latin1(wanted);
}

}  // namespace

// Strings that differ only in case are neither less nor greater, so "zaaa" and "ZAAA" are one key
// in a container ordered this way. The casts are needed because toupper is undefined for negative
// char values.
bool tDataDictionary::CaseInsensitiveLess::operator()(const std::string& a,
                                                      const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x))
               < std::toupper(static_cast<unsigned char>(y));
    });
}

tDataDictionary::tDataDictionary()
{
    Clear();
}

tDataDictionary::~tDataDictionary() = default;

// Destroys all items, so pointers handed out earlier are no longer valid. The pending extras are
// plain pointers to items in m_extras and have to go with them.
void tDataDictionary::Clear()
{
    plat::AssertUiThread();
    m_featureTypes.clear();
    m_attributes.clear();
    m_values.clear();
    m_extras.clear();
    m_pendingExtras.clear();
    m_lastAttributeNumber = 0;
    m_codes.clear();
    // The root code must be present from the start: top-level items name it as their parent, and
    // AddItem drops an item whose parent is not found.
    m_codes.emplace(kRootCode, tDictionaryCode(kRootCode, tDictionaryCode::kRoot, -1));
    m_hasPoint = false;
    m_hasLine = false;
    m_hasArea = false;
    m_hasHeader = false;
}

// The index is the item's position in the list, which is what lets GetFeatureTypeAt find it again.
// It holds because items are only appended, and removed only all together by Clear.
std::int32_t tDataDictionary::AddFeatureType(std::unique_ptr<tDictionaryFeatureType> item)
{
    plat::AssertUiThread();
    if (!item) {
        return -1;
    }
    const auto index = static_cast<std::int32_t>(m_featureTypes.size());
    item->m_index = index;
    item->m_dictionary = this;
    m_featureTypes.push_back(std::move(item));
    return index;
}

// The feature type must already belong to this dictionary, or the attribute would be chained to an
// item with a different owner. On -1 nothing has changed here and the attribute passed in is
// destroyed.
std::int32_t tDataDictionary::AddAttribute(tDictionaryFeatureType* featureType,
                                           std::unique_ptr<tDictionaryAttribute> attribute)
{
    plat::AssertUiThread();
    if (featureType == nullptr || !attribute || featureType->m_dictionary != this) {
        return -1;
    }
    const auto index = static_cast<std::int32_t>(m_attributes.size());
    attribute->m_index = index;
    attribute->m_dictionary = this;
    attribute->m_featureType = featureType;
    tDictionaryAttribute* added = attribute.get();
    m_attributes.push_back(std::move(attribute));
    // Attributes form a singly linked chain in the order they were added, with the last one
    // remembered so that appending needs no walk. The plain pointers stay valid when the vector
    // grows, because it moves the owning pointers and not the items.
    if (featureType->m_lastAttribute != nullptr) {
        featureType->m_lastAttribute->m_next = added;
    } else {
        featureType->m_firstAttribute = added;
    }
    featureType->m_lastAttribute = added;
    ++featureType->m_attributeCount;
    return index;
}

std::int32_t tDataDictionary::AddValue(tDictionaryAttribute* attribute,
                                       std::unique_ptr<tDictionaryValue> value)
{
    plat::AssertUiThread();
    if (attribute == nullptr || !value || attribute->m_dictionary != this) {
        return -1;
    }
    const auto index = static_cast<std::int32_t>(m_values.size());
    value->m_index = index;
    value->m_dictionary = this;
    value->m_attribute = attribute;
    // The feature type is copied from the attribute, so the attribute must have been added to its
    // feature type before it gets values.
    value->m_featureType = attribute->m_featureType;
    tDictionaryValue* added = value.get();
    m_values.push_back(std::move(value));
    if (attribute->m_lastValue != nullptr) {
        attribute->m_lastValue->m_next = added;
    } else {
        attribute->m_firstValue = added;
    }
    attribute->m_lastValue = added;
    ++attribute->m_valueCount;
    return index;
}

std::int32_t tDataDictionary::AddExtra(std::unique_ptr<tDictionaryExtra> item)
{
    plat::AssertUiThread();
    if (!item) {
        return -1;
    }
    const auto index = static_cast<std::int32_t>(m_extras.size());
    item->m_index = index;
    item->m_dictionary = this;
    m_extras.push_back(std::move(item));
    return index;
}

namespace {

// Null for an index out of range, so the -1 that a failed Add returns can be passed in directly.
template <typename T>
T* ItemAt(const std::vector<std::unique_ptr<T>>& items, std::int32_t index)
{
    return index >= 0 && static_cast<std::size_t>(index) < items.size()
               ? items[static_cast<std::size_t>(index)].get()
               : nullptr;
}

}  // namespace

tDictionaryFeatureType* tDataDictionary::GetFeatureTypeAt(std::int32_t index) const
{
    return ItemAt(m_featureTypes, index);
}

tDictionaryAttribute* tDataDictionary::GetAttributeAt(std::int32_t index) const
{
    return ItemAt(m_attributes, index);
}

tDictionaryValue* tDataDictionary::GetValueAt(std::int32_t index) const
{
    return ItemAt(m_values, index);
}

tDictionaryExtra* tDataDictionary::GetExtraAt(std::int32_t index) const
{
    return ItemAt(m_extras, index);
}

tDictionaryFeatureType* tDataDictionary::GetFirstFeatureType() const
{
    return GetFeatureTypeAt(0);
}

tDictionaryFeatureType* tDataDictionary::GetNextFeatureType(
    const tDictionaryFeatureType* featureType) const
{
    // The step past the last feature type is out of range and gives null, which ends a loop over
    // them.
    return featureType == nullptr ? nullptr : GetFeatureTypeAt(featureType->GetIndex() + 1);
}

std::int32_t tDataDictionary::GetFeatureTypeCount() const
{
    return static_cast<std::int32_t>(m_featureTypes.size());
}

std::int32_t tDataDictionary::GetAttributeCount() const
{
    return static_cast<std::int32_t>(m_attributes.size());
}

std::int32_t tDataDictionary::GetValueCount() const
{
    return static_cast<std::int32_t>(m_values.size());
}

std::int32_t tDataDictionary::GetExtraCount() const
{
    return static_cast<std::int32_t>(m_extras.size());
}

std::int32_t tDataDictionary::GetItemCount() const
{
    // Extras are left out of this count.
    return GetFeatureTypeCount() + GetAttributeCount() + GetValueCount();
}

bool tDataDictionary::FindCode(std::string_view code, tDictionaryCode& entry) const
{
    const auto found = m_codes.find(std::string(code));
    if (found == m_codes.end()) {
        return false;
    }
    entry = found->second;
    return true;
}

// A code met again keeps the item it named first.
void tDataDictionary::EnterCode(const std::string& code, std::int32_t kind, std::int32_t index)
{
    // A second feature type with the same code is still in the list, but attributes naming that
    // code go to the first one, since emplace leaves an existing key alone.
    m_codes.emplace(code, tDictionaryCode(code, kind, index));
}

void tDataDictionary::NoteGenericName(std::string_view name)
{
    plat::AssertUiThread();
    if (IsNamed(name, kStringPoint)) {
        m_hasPoint = true;
    } else if (IsNamed(name, kStringLine)) {
        m_hasLine = true;
    } else if (IsNamed(name, kStringArea)) {
        m_hasArea = true;
    }
}

// The kind of the parent decides what the item becomes: a feature type under the root, an
// attribute under a feature type, a menu value under an attribute. Parents must therefore come
// before their children; an item whose parent code is unknown is dropped without a trace.
void tDataDictionary::AddItem(const tRVXDictItemRecord& item,
                              const tRVXAttributeDefRecord* definition)
{
    plat::AssertUiThread();
    tDictionaryCode parent;
    if (!FindCode(item.GetParentCode(), parent)) {
        return;
    }
    // Holds the latest non-zero number, from which AddGenericTypes goes on counting.
    if (item.GetAttributeNumber() != 0) {
        m_lastAttributeNumber = item.GetAttributeNumber();
    }
    const std::string code = item.GetCode();
    switch (parent.GetKind()) {
    case tDictionaryCode::kRoot: {
        auto featureType = std::make_unique<tDictionaryFeatureType>(item);
        if (code == kPointTypeCode) {
            featureType->m_record.SetFlags(featureType->m_record.GetFlags()
                                           | tRVXDictItemRecord::kPointType);
        }
        tDictionaryFeatureType* added = featureType.get();
        const std::int32_t index = AddFeatureType(std::move(featureType));
        // An extra record may come before its feature type; it then waits under the code and is
        // attached here.
        if (const auto pending = m_pendingExtras.find(code); pending != m_pendingExtras.end()) {
            added->m_extra = pending->second;
            m_pendingExtras.erase(pending);
        }
        EnterCode(code, tDictionaryCode::kFeatureType, index);
        NoteGenericName(added->GetName());
        break;
    }
    case tDictionaryCode::kFeatureType: {
        tRVXAttributeDefRecord made;
        // These defaults count only when no definition was passed in. The third constructor
        // argument below tells the attribute which of the two cases applied.
        if (definition == nullptr && code == kTextAttributeCode) {
            made.SetKind(tRVXAttributeDefRecord::kText);
            made.SetWord6(kDefaultTextLength);
        }
        made.SetFlags(kDefaultDefinitionFlags);
        auto attribute = std::make_unique<tDictionaryAttribute>(
            item, definition != nullptr ? *definition : made, definition != nullptr);
        const std::int32_t index =
            AddAttribute(GetFeatureTypeAt(parent.GetIndex()), std::move(attribute));
        EnterCode(code, tDictionaryCode::kAttribute, index);
        break;
    }
    case tDictionaryCode::kAttribute: {
        tDictionaryAttribute* attribute = GetAttributeAt(parent.GetIndex());
        if (attribute == nullptr) {
            return;
        }
        // An attribute of kind none turns into a menu when its first value arrives. One that
        // already has another kind, such as text, keeps it and still gets the value.
        if (attribute->m_definition.GetKind() == tRVXAttributeDefRecord::kNone) {
            attribute->m_definition.SetKind(tRVXAttributeDefRecord::kMenu);
            attribute->m_definition.SetWord6(1);
        }
        const std::int32_t index = AddValue(attribute, std::make_unique<tDictionaryValue>(item));
        EnterCode(code, tDictionaryCode::kValue, index);
        break;
    }
    default:
        break;  // a menu value or an extra is no parent
    }
}

// The extra is always added to the list, and is tied to its feature type at once if the code is
// known. For a known code a later extra replaces the earlier one, whereas among waiting extras the
// first stays, as emplace does not overwrite.
void tDataDictionary::AddExtraRecord(const tRVXFeatureTypeExtraRecord& record)
{
    plat::AssertUiThread();
    const std::string code(record.GetCode());
    auto extra = std::make_unique<tDictionaryExtra>(record);
    tDictionaryExtra* added = extra.get();
    const std::int32_t index = AddExtra(std::move(extra));
    tDictionaryCode owner;
    if (FindCode(code, owner)) {
        if (tDictionaryFeatureType* featureType = GetFeatureTypeAt(owner.GetFeatureTypeIndex())) {
            featureType->m_extra = added;
        }
    } else {
        m_pendingExtras.emplace(code, added);
    }
    EnterCode(std::string(), tDictionaryCode::kExtra, index);
}

// Feature types are made in a first pass and their comment attributes in a second, so the types
// take their codes before the attributes do. If the codes run out, the function stops and what was
// added so far stays.
void tDataDictionary::AddGenericTypes(const QString& versionText, const CtTime& now)
{
    plat::AssertUiThread();
    tDictionaryCodeCounter counter(m_featureTypes.empty() ? "0000" : "-000");
    // The next code of the counter that no item uses yet; empty when every
    // code of the counter is taken.
    const auto nextCode = [this, &counter]() -> std::string {
        // At most 46656 codes are tried, which ends the search even when all of them are in use.
        // The counter is shared between calls, so each search goes on after the code given last.
        constexpr int kCodes = 36 * 36 * 36;
        for (int i = 0; i < kCodes; ++i) {
            counter.Increment();
            tDictionaryCode entry;
            if (!FindCode(counter.Get(), entry)) {
                return counter.Get();
            }
        }
        return {};
    };

    // Tested before any type is added below, because the first AddItem would make the list
    // non-empty and the header would be skipped.
    if (m_featureTypes.empty()) {
        m_hasHeader = true;
        m_header.SetName(Latin1(LoadResString(kStringDictionaryName)));
        m_header.SetComment(Latin1(LoadResString(kStringDictionaryComment).arg(versionText)));
        if (now.IsSet()) {
            m_header.SetCreationTime(static_cast<rvx::FileTime>(now.GetFileTime()));
        }
    }

    struct Generic
    {
        bool present;
        int nameId;
        std::uint8_t kindBit;
    };
    // The flags are copied here, so the changes that AddItem makes to them through NoteGenericName
    // do not affect the loop.
    const std::array<Generic, 3> generics = {{
        {m_hasPoint, kStringPoint, tRVXDictItemRecord::kPointType},
        {m_hasLine, kStringLine, tRVXDictItemRecord::kLineType},
        {m_hasArea, kStringArea, tRVXDictItemRecord::kGeneratedArea},
    }};
    struct Made
    {
        std::string code;
        std::uint8_t kindBit;
    };
    std::vector<Made> made;
    for (const Generic& generic : generics) {
        if (generic.present) {
            continue;
        }
        const std::string code = nextCode();
        if (code.empty()) {
            return;
        }
        tRVXDictItemRecord item;
        item.SetCode(code);
        item.SetName(Latin1(LoadResString(generic.nameId)));
        item.SetFlags(generic.kindBit | tRVXDictItemRecord::kFeatureTypeItem);
        item.SetParentCode(kRootCode);
        item.SetLevel(0);
        item.SetAttributeNumber(0);
        AddItem(item, nullptr);
        made.push_back({code, generic.kindBit});
    }
    for (const Made& featureType : made) {
        const std::string code = nextCode();
        if (code.empty()) {
            return;
        }
        // AddItem stores this number as the latest one, so the attributes count upwards: after 7
        // they get 8, 9 and 10. Item and definition must carry the same number.
        const auto number = static_cast<std::int16_t>(m_lastAttributeNumber + 1);
        tRVXDictItemRecord item;
        item.SetCode(code);
        item.SetName(Latin1(LoadResString(kStringCommentAttribute)));
        item.SetParentCode(featureType.code);
        item.SetFlags(featureType.kindBit | tRVXDictItemRecord::kAttributeItem);
        item.SetLevel(1);
        item.SetAttributeNumber(number);
        tRVXAttributeDefRecord definition;
        definition.SetAttributeNumber(number);
        definition.SetFlags(kGeneratedDefinitionFlags);
        definition.SetKind(tRVXAttributeDefRecord::kText);
        definition.SetWord6(kGeneratedTextLength);
        AddItem(item, &definition);
    }
}
