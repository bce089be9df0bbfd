/*
 * Holds the values and closing data of a feature as one store entry, and moves them to and from
 * the entry's stream. Callers name an attribute by its dictionary index; its slot in m_values is
 * that index minus m_firstAttribute. Read and Write must keep the same field order, since the
 * stream is read back purely by position.
 */
#include "data/features/FeatureAttributes.h"

#include "data/entries/EntryReader.h"
#include "data/entries/EntryWriter.h"
#include "data/features/DataDictionary.h"

#include <utility>

namespace {

// The smallest stream form of one value: kind, empty flag, attribute index.
constexpr std::int64_t kSmallestValueSize = 9;

}  // namespace

tFeatureAttributes::tFeatureAttributes() = default;

// An unknown feature type is still recorded, with first attribute -1 and no values.
tFeatureAttributes::tFeatureAttributes(const tDataDictionary& dictionary, std::int32_t featureType)
{
    std::int32_t first = -1;
    std::int32_t count = 0;
    if (const tDictionaryFeatureType* type = dictionary.GetFeatureTypeAt(featureType)) {
        if (const tDictionaryAttribute* attribute = type->GetFirstAttribute()) {
            first = attribute->GetIndex();
        }
        count = type->GetAttributeCount();
    }
    std::vector<tAttributeValue> values(static_cast<std::size_t>(count));
    // The type's attributes are taken to lie side by side in the dictionary: first 12 and count 3
    // give values for 12, 13 and 14.
    for (std::int32_t i = 0; i < count; ++i) {
        values[static_cast<std::size_t>(i)].InitForAttribute(dictionary, first + i);
    }
    SetLayout(featureType, first, std::move(values));
}

tFeatureAttributes::~tFeatureAttributes() = default;

tFeatureAttributes::tFeatureAttributes(const tFeatureAttributes&) = default;

tFeatureAttributes& tFeatureAttributes::operator=(const tFeatureAttributes&) = default;

// A derived class needs its own override, or its clone would be cut down to this type.
std::unique_ptr<tStoreEntry> tFeatureAttributes::Clone() const
{
    return std::make_unique<tFeatureAttributes>(*this);
}

void tFeatureAttributes::SetLayout(std::int32_t featureType,
                                   std::int32_t firstAttribute,
                                   std::vector<tAttributeValue> values)
{
    m_featureType = featureType;
    m_firstAttribute = firstAttribute;
    m_values = std::move(values);
    // Counted from m_values, because the parameter has been moved from.
    m_attributeCount = static_cast<std::int32_t>(m_values.size());
}

void tFeatureAttributes::SetValue(std::int32_t attribute, const tAttributeValue& value)
{
    // Subtracting in 64 bits can't overflow. With first 12 and three values, 14 goes to slot 2,
    // while 15 gives 3 and is ignored.
    const std::int64_t at = static_cast<std::int64_t>(attribute) - m_firstAttribute;
    if (at >= 0 && at < static_cast<std::int64_t>(m_values.size())) {
        m_values[static_cast<std::size_t>(at)] = value;
    }
}

tAttributeValue tFeatureAttributes::GetValue(std::int32_t attribute) const
{
    const std::int64_t at = static_cast<std::int64_t>(attribute) - m_firstAttribute;
    if (at >= 0 && at < static_cast<std::int64_t>(m_values.size())) {
        return m_values[static_cast<std::size_t>(at)];
    }
    return {};
}

std::int32_t tFeatureAttributes::GetLastAttributeNumber() const
{
    return m_firstAttribute == -1 ? -1 : m_firstAttribute + m_attributeCount - 1;
}

// Once nested, a set can change between live and deleted but never returns to top level here.
void tFeatureAttributes::SetNestedState(bool live)
{
    if (live || m_nestedState != kTopLevel) {
        m_nestedState = live ? kNestedInLive : kNestedInDeleted;
    }
}

tFileStatus tFeatureAttributes::Read(tRVXFile& file)
{
    tEntryReader in(file);
    in.Bytes(m_endRecord.GetBody());
    m_time = in.Time();
    m_featureType = in.Value<std::int32_t>();
    m_firstAttribute = in.Value<std::int32_t>();
    m_point.x = in.Value<double>();
    m_point.y = in.Value<double>();
    m_point.z = in.Value<double>();
    m_pointFlags = in.Value<std::int32_t>();
    // The summary reads from the file itself, so its failure must be passed on to the reader,
    // whose status is the result.
    if (in.IsOk() && m_summary.Read(file).IsError()) {
        in.Fail();
    }
    const auto count = in.Value<std::int32_t>();
    m_values.clear();
    m_attributeCount = 0;
    // Checks the count before memory is taken for it: 3 values need at least 27 bytes. The product
    // is made in 64 bits, as a large count would overflow 32.
    if (in.Need(static_cast<std::int64_t>(count) * kSmallestValueSize)) {
        m_values.resize(static_cast<std::size_t>(count));
        for (tAttributeValue& value : m_values) {
            if (!in.IsOk() || value.Read(file).IsError()) {
                in.Fail();
                break;
            }
        }
        m_attributeCount = count;
    }
    m_linkedValue = in.Value<std::int32_t>();
    m_nestedState = in.Value<std::int32_t>();
    m_sourceFileEntry = in.Value<std::int32_t>();
    // After a failure no partly read values remain, though the other fields may already have
    // changed.
    if (!in.IsOk()) {
        m_values.clear();
        m_attributeCount = 0;
    }
    return in.GetStatus();
}

tFileStatus tFeatureAttributes::Write(tRVXFile& file) const
{
    tEntryWriter out(file);
    out.Bytes(m_endRecord.GetBody());
    out.Time(m_time);
    out.Value(m_featureType);
    out.Value(m_firstAttribute);
    out.Value(m_point.x);
    out.Value(m_point.y);
    out.Value(m_point.z);
    out.Value(m_pointFlags);
    // The summary and the values write to the file directly, so they are skipped once the writer
    // has failed, and their own errors end the write at once.
    if (out.IsOk() && m_summary.Write(file).IsError()) {
        return tFileStatus::WriteFailed();
    }
    out.Value(static_cast<std::int32_t>(m_values.size()));
    for (const tAttributeValue& value : m_values) {
        if (out.IsOk() && value.Write(file).IsError()) {
            return tFileStatus::WriteFailed();
        }
    }
    out.Value(m_linkedValue);
    out.Value(m_nestedState);
    out.Value(m_sourceFileEntry);
    return out.GetStatus();
}
