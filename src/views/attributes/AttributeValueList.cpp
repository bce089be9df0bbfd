/*
 * Holds the editable attribute values of one feature, one node per attribute in dictionary order.
 * Load or LoadFromFeature fills the nodes from a stored entry or from defaults, and FillHistory
 * then adds the recent strings. The per-kind Store methods take a node's position, change its
 * value and, where text was entered, put it at the front of the node's history. StoreToFeature and
 * AppendHistory write the results back. The nodes point at the dictionary's attributes, so the
 * dictionary must outlive their use.
 */
#include "views/attributes/AttributeValueList.h"

#include "core/settings/TimeManager.h"
#include "data/features/DictionaryAttribute.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/DictionaryValue.h"
#include "data/features/FeatureAttributes.h"
#include "data/file/RVXDataFile.h"
#include "platform/kernel/Services.h"
#include "views/attributes/AttributeHistory.h"
#include "views/attributes/Latin1Text.h"

#include <algorithm>
#include <cmath>

namespace {

// The value kind an attribute's values have, by its dictionary type.
std::int32_t ValueKindOf(const tDictionaryAttribute& attribute)
{
    switch (attribute.GetValueKind()) {
    case tRVXAttributeDefRecord::kNumber:
        return tAttributeValue::kNumber;
    case tRVXAttributeDefRecord::kText:
        return tAttributeValue::kText;
    case tRVXAttributeDefRecord::kMenu:
        return tAttributeValue::kMenuItem;
    case tRVXAttributeDefRecord::kTime:
        return tAttributeValue::kTime;
    case tRVXAttributeDefRecord::kDate:
        return tAttributeValue::kDate;
    default:
        return tAttributeValue::kNone;
    }
}

bool IsTimeOrDate(const tDictionaryAttribute& attribute)
{
    const std::int32_t type = attribute.GetValueKind();
    return type == tRVXAttributeDefRecord::kTime || type == tRVXAttributeDefRecord::kDate;
}

}  // namespace

// The time manager is looked up each time the clock is called, so it is needed when the clock is
// read and not when it is made.
tLocalClock GetProgramLocalClock()
{
    return [] {
        return plat::Services::Get<CTimeManager>().GetLocalNow();
    };
}

tAttributeValueList::tAttributeValueList(tLocalClock clock)
    : m_clock(std::move(clock))
{}

// Entry -1 means that no entry is read, and the null source then makes LoadFromFeature use the
// defaults. The nodes are cleared before the checks, so a failed load leaves an empty list and not
// the previous feature's values.
bool tAttributeValueList::Load(tRVXDataFile& file,
                               const tFeatureAttributes& set,
                               std::int32_t entry,
                               bool isNew)
{
    m_nodes.clear();
    const tDictionaryFeatureType* const type =
        file.GetDataDictionary().GetFeatureTypeAt(set.GetFeatureTypeIndex());
    if (type == nullptr) {
        return false;
    }
    std::unique_ptr<tFeatureAttributes> stored;
    if (entry != -1) {
        stored = file.LoadAttributeEntry(entry);
        if (stored == nullptr) {
            return false;
        }
    }
    LoadFromFeature(*type, stored.get(), isNew);
    return true;
}

void tAttributeValueList::LoadFromFeature(const tDictionaryFeatureType& type,
                                          const tFeatureAttributes* source,
                                          bool isNew)
{
    m_nodes.clear();
    for (const tDictionaryAttribute* attribute = type.GetFirstAttribute(); attribute != nullptr;
         attribute = attribute->GetNext()) {
        tAttributeValueNode node;
        node.attribute = attribute;
        // Defaults are used when there is no source, and also for a new feature's time or date
        // that defaults to the current time: it takes the clock's reading even if the source holds
        // a value.
        if (source == nullptr
            || (isNew && IsTimeOrDate(*attribute) && attribute->HasCurrentTimeDefault())) {
            node.value = MakeDefault(*attribute);
        } else if (ValueKindOf(*attribute) == tAttributeValue::kNone) {
            // An attribute without a known value kind still gets a node, because StoreToFeature
            // works out attribute numbers from node positions.
            node.value = tAttributeValue(attribute->GetIndex());
        } else {
            node.value = source->GetValue(attribute->GetIndex());
        }
        m_nodes.push_back(std::move(node));
    }
}

tAttributeValue tAttributeValueList::MakeDefault(const tDictionaryAttribute& attribute) const
{
    const std::int32_t index = attribute.GetIndex();
    switch (attribute.GetValueKind()) {
    case tRVXAttributeDefRecord::kNumber: {
        const double number = attribute.GetDefaultNumber();
        tAttributeValue value = tAttributeValue::MakeNumber(kUnset, index);
        // A default that is no number leaves the value unset.
        value.SetNumber(std::isfinite(number) ? number : kUnset);
        return value;
    }
    case tRVXAttributeDefRecord::kText:
        return tAttributeValue::MakeText(attribute.GetDefaultText(),
                                         std::max(attribute.GetLength(), 0), index);
    case tRVXAttributeDefRecord::kMenu: {
        const std::int32_t item = attribute.GetDefaultItem();
        // A default item beyond the items is none.
        if (item < 1 || item > attribute.GetValueCount()) {
            return tAttributeValue::MakeMenuItem(-1, index);
        }
        // Default items count from 1, while a menu value holds a dictionary value index: with the
        // first item at 40, default item 3 becomes 40 + 3 - 1 = 42.
        return tAttributeValue::MakeMenuItem(GetFirstItem(attribute) + item - 1, index);
    }
    case tRVXAttributeDefRecord::kTime: {
        tAttributeValue value = tAttributeValue::MakeTime(CtTime(), index);
        value.SetTime(attribute.HasCurrentTimeDefault() ? m_clock() : CtTime());
        return value;
    }
    case tRVXAttributeDefRecord::kDate: {
        tAttributeValue value = tAttributeValue::MakeDate(CtDate(), index);
        value.SetDate(attribute.HasCurrentTimeDefault() ? m_clock().GetDate() : CtDate());
        return value;
    }
    default:
        return tAttributeValue(index);
    }
}

// Call this after loading, since a load rebuilds the nodes and drops their history. The history
// goes by attribute number and not by node position, so it can be shared across feature types.
void tAttributeValueList::FillHistory(const tAttributeHistory& history)
{
    for (tAttributeValueNode& node : m_nodes) {
        node.history = history.GetCopy(GetNumber(*node.attribute));
    }
}

void tAttributeValueList::AppendHistory(tAttributeHistory& history) const
{
    for (const tAttributeValueNode& node : m_nodes) {
        const std::int32_t type = node.attribute->GetValueKind();
        const bool recorded =
            type == tRVXAttributeDefRecord::kNumber || type == tRVXAttributeDefRecord::kText
            || type == tRVXAttributeDefRecord::kTime || type == tRVXAttributeDefRecord::kDate;
        // Only the front string of a node is passed on. If nothing was entered since FillHistory,
        // that is the string the history already had first.
        if (recorded && !node.history.empty()) {
            history.Append(GetNumber(*node.attribute), node.history.front());
        }
    }
}

// Attribute numbers are taken to run without gaps in node order: if the first is 10, node 2 is
// written to 12. A negative first number writes nothing.
void tAttributeValueList::StoreToFeature(tFeatureAttributes& set) const
{
    const std::int32_t first = set.GetFirstAttributeNumber();
    if (first < 0) {
        return;
    }
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        set.SetValue(first + static_cast<std::int32_t>(i), m_nodes[i].value);
    }
}

// Guards the per-kind Store methods: a position out of range, or a node whose value is of another
// kind, gives null, and the caller then changes nothing. The pointer is good only until the next
// load.
tAttributeValueNode* tAttributeValueList::NodeOfKind(std::int32_t index, std::int32_t kind)
{
    if (index < 0 || index >= GetCount()) {
        return nullptr;
    }
    tAttributeValueNode& node = m_nodes[static_cast<std::size_t>(index)];
    return node.value.GetKind() == kind ? &node : nullptr;
}

void tAttributeValueList::StoreNumber(std::int32_t index, double number, const QString& text)
{
    if (tAttributeValueNode* const node = NodeOfKind(index, tAttributeValue::kNumber)) {
        // NaN and infinity are stored as unset; the entered text goes into the history either way.
        node->value.SetNumber(std::isfinite(number) ? number : kUnset);
        node->history.insert(node->history.begin(), text);
    }
}

void tAttributeValueList::StoreText(std::int32_t index, const QString& text)
{
    if (tAttributeValueNode* const node = NodeOfKind(index, tAttributeValue::kText)) {
        // The value gets Latin-1 bytes, while the history keeps the text as it was passed in.
        node->value.SetText(ToLatin1Bytes(text));
        node->history.insert(node->history.begin(), text);
    }
}

void tAttributeValueList::StoreTimeOfDay(std::int32_t index,
                                         std::optional<CtTimeSpan> timeOfDay,
                                         const QString& text)
{
    tAttributeValueNode* const node = NodeOfKind(index, tAttributeValue::kTime);
    if (node == nullptr) {
        return;
    }
    if (!timeOfDay) {
        // No time of day clears the value and leaves the history as it was.
        node->value.SetTime(CtTime());
        return;
    }
    // The value needs a full CtTime, so the clock's current date is joined to the entered time of
    // day.
    node->value.SetTime(CtTime::FromDateAndTimeOfDay(m_clock().GetDate(), *timeOfDay));
    node->history.insert(node->history.begin(), text);
}

void tAttributeValueList::StoreDate(std::int32_t index, const CtDate& date, const QString& text)
{
    if (tAttributeValueNode* const node = NodeOfKind(index, tAttributeValue::kDate)) {
        node->value.SetDate(date);
        node->history.insert(node->history.begin(), text);
    }
}

void tAttributeValueList::StoreMenuIndex(std::int32_t index, std::int32_t selected)
{
    if (tAttributeValueNode* const node = NodeOfKind(index, tAttributeValue::kMenuItem)) {
        const std::int32_t first = GetFirstItem(*node->attribute);
        // The selection counts from 0: with five items starting at 40, selecting 2 stores 42,
        // while -1 or 5 stores -1 for no item.
        const bool none = first < 0 || selected < 0 || selected >= node->attribute->GetValueCount();
        node->value.SetMenuItem(none ? -1 : first + selected);
    }
}

std::int32_t tAttributeValueList::GetNumber(const tDictionaryAttribute& attribute)
{
    return attribute.GetRecord().GetAttributeNumber();
}

int tAttributeValueList::GetDecimals(const tDictionaryAttribute& attribute)
{
    // A negative count becomes 0, and 20 becomes 15.
    return std::clamp(attribute.GetDecimals(), 0, 15);
}

std::int32_t tAttributeValueList::GetFirstItem(const tDictionaryAttribute& attribute)
{
    // Callers reach the other items by adding an offset to this index, so an attribute's values
    // must have consecutive indexes. The result -1 means that the attribute has no values.
    const tDictionaryValue* const first = attribute.GetFirstValue();
    return first != nullptr ? first->GetIndex() : -1;
}
