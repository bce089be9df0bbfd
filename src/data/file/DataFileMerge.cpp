/*
 * Builds one data dictionary in m_merged out of those of several inputs. AddFirst copies a
 * dictionary unchanged, while Merge walks a further one from feature types down to attributes and
 * values and adds just what m_merged does not hold in equal form. Rename settles the code of each
 * added item and notes a changed one in input.codes, so that the input's old codes can be
 * translated. The highest attribute number and the code counter carry over from one input to the
 * next, which keeps new numbers and codes apart from those given before.
 */
#include "data/features/DictionaryAttribute.h"
#include "data/features/DictionaryCode.h"
#include "data/features/DictionaryExtra.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/DictionaryValue.h"
#include "data/file/DataFileInputs.h"
#include "data/rvx/RVXAttributeDefRecord.h"
#include "data/rvx/RVXDictItemRecord.h"
#include "data/rvx/RVXFeatureTypeExtraRecord.h"

namespace datafiles::detail {

// Copies each parent before its children: type, extra record, attribute, then values. Codes and
// attribute numbers stay as they are, so input.codes gets no entry here.
void tDictionaryMerge::AddFirst(tInput& input)
{
    const tDataDictionary& from = input.dictionary;
    if (from.HasHeader()) {
        m_merged.SetHeader(from.GetHeader());
    }
    for (const tDictionaryFeatureType* type = from.GetFirstFeatureType(); type != nullptr;
         type = from.GetNextFeatureType(type)) {
        m_merged.AddItem(type->GetRecord(), nullptr);
        if (const tDictionaryExtra* extra = type->GetExtra()) {
            m_merged.AddExtraRecord(extra->GetRecord());
        }
        for (const tDictionaryAttribute* attribute = type->GetFirstAttribute();
             attribute != nullptr; attribute = attribute->GetNext()) {
            m_merged.AddItem(attribute->GetRecord(),
                             attribute->HasDefinition() ? &attribute->GetDefinition() : nullptr);
            // MergeAttribute numbers new attributes from this maximum upwards. Starting from 0,
            // the numbers 3, 7 and 5 leave 7, and the next new attribute gets 8.
            m_number = std::max<int>(m_number, attribute->GetRecord().GetAttributeNumber());
            for (const tDictionaryValue* value = attribute->GetFirstValue(); value != nullptr;
                 value = value->GetNext()) {
                m_merged.AddItem(value->GetRecord(), nullptr);
            }
        }
    }
}

void tDictionaryMerge::Merge(tInput& input)
{
    const tDataDictionary& from = input.dictionary;
    // The header comes from the first dictionary that has one; a later header is ignored.
    if (!m_merged.HasHeader() && from.HasHeader()) {
        m_merged.SetHeader(from.GetHeader());
    }
    for (const tDictionaryFeatureType* type = from.GetFirstFeatureType(); type != nullptr;
         type = from.GetNextFeatureType(type)) {
        tRVXDictItemRecord item = type->GetRecord();
        const tDictionaryFeatureType* same = nullptr;
        tDictionaryCode found;
        if (m_merged.FindCode(item.GetCode(), found)) {
            same = m_merged.GetFeatureTypeAt(found.GetFeatureTypeIndex());
            // An equal code is not enough: the record and the extra record must match too.
            // Otherwise the type is treated as new, and with it all its attributes and values.
            if (same != nullptr
                && (!SameItem(item, same->GetRecord(), std::string::npos)
                    || !SameExtra(type, same))) {
                same = nullptr;
            }
        }
        std::string typeCode = item.GetCode();
        if (same == nullptr) {
            typeCode = Rename(input, item.GetCode());
            item.SetCode(typeCode);
            m_merged.AddItem(item, nullptr);
            if (const tDictionaryExtra* extra = type->GetExtra()) {
                tRVXFeatureTypeExtraRecord copy = extra->GetRecord();
                // The extra record carries the code of its type in its own text, so the copy must
                // follow a renamed type.
                copy.SetText(2, 4, 4, typeCode);
                m_merged.AddExtraRecord(copy);
            }
        }
        for (const tDictionaryAttribute* attribute = type->GetFirstAttribute();
             attribute != nullptr; attribute = attribute->GetNext()) {
            MergeAttribute(input, *attribute, same, typeCode);
        }
    }
}

bool tDictionaryMerge::SameExtra(const tDictionaryFeatureType* a, const tDictionaryFeatureType* b)
{
    const tDictionaryExtra* first = a->GetExtra();
    const tDictionaryExtra* second = b->GetExtra();
    if (first == nullptr || second == nullptr) {
        // At least one pointer is null here, so they are equal just when both types lack an extra
        // record.
        return first == second;
    }
    return SameItem(first->GetRecord(), second->GetRecord(), std::string::npos);
}

void tDictionaryMerge::MergeAttribute(tInput& input,
                                      const tDictionaryAttribute& attribute,
                                      const tDictionaryFeatureType* sameType,
                                      const std::string& typeCode)
{
    tRVXDictItemRecord item = attribute.GetRecord();
    tRVXAttributeDefRecord definition = attribute.GetDefinition();
    const tDictionaryAttribute* same = nullptr;
    tDictionaryCode found;
    // Under a newly added type nothing is looked up: each attribute is added again below it, even
    // if an equal one exists under another type.
    if (sameType != nullptr && m_merged.FindCode(item.GetCode(), found)) {
        same = m_merged.GetAttributeAt(found.GetAttributeIndex());
        // A match under a different type does not count, because values merged into it would end
        // up below the wrong parent.
        if (same != nullptr
            && (same->GetFeatureType() != sameType
                || !SameItem(item, same->GetRecord(), kItemNumberOffset)
                || !SameItem(definition, same->GetDefinition(), kDefinitionNumberOffset))) {
            same = nullptr;
        }
    }
    std::string attributeCode = item.GetCode();
    if (same == nullptr) {
        attributeCode = Rename(input, item.GetCode());
        item.SetCode(attributeCode);
        item.SetParentCode(typeCode);
        // The item and its definition both hold the number and must agree, so both get the same
        // new one.
        const auto number = static_cast<std::int16_t>(++m_number);
        item.SetAttributeNumber(number);
        definition.SetAttributeNumber(number);
        m_merged.AddItem(item, attribute.HasDefinition() ? &definition : nullptr);
    }
    for (const tDictionaryValue* value = attribute.GetFirstValue(); value != nullptr;
         value = value->GetNext()) {
        tRVXDictItemRecord valueItem = value->GetRecord();
        // Values can join an attribute that is already there: values A and B merged with B and C
        // give A, B and C, if B is equal in both.
        if (same != nullptr && m_merged.FindCode(valueItem.GetCode(), found)) {
            const tDictionaryValue* existing = m_merged.GetValueAt(found.GetValueIndex());
            if (existing != nullptr && existing->GetAttribute() == same
                && SameItem(valueItem, existing->GetRecord(), std::string::npos)) {
                continue;
            }
        }
        valueItem.SetCode(Rename(input, valueItem.GetCode()));
        valueItem.SetParentCode(attributeCode);
        m_merged.AddItem(valueItem, nullptr);
    }
}

// Returns the code itself while it is free in m_merged, else a fresh one. An empty code is always
// replaced. Callers add the item right after, so the next lookup sees its code.
std::string tDictionaryMerge::Rename(tInput& input, const std::string& code)
{
    tDictionaryCode found;
    if (!code.empty() && !m_merged.FindCode(code, found)) {
        return code;
    }
    std::string fresh;
    // The counter may reach a code that some dictionary already uses, so it steps on until one is
    // free. If this input uses the fresh code further on, that later item is compared and, when
    // different, renamed in its turn.
    do {
        m_counter.Increment();
        fresh = m_counter.Get();
    } while (m_merged.FindCode(fresh, found));
    // The key is in upper case, so a lookup in input.codes must convert its code in the same way.
    input.codes[Upper(code)] = fresh;
    return fresh;
}

}  // namespace datafiles::detail
