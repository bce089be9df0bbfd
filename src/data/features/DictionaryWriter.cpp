/*
 * Flattens the dictionary into a list of cloned records in file order, then hands them out one at
 * a time. BeginCopy builds the list and NextRecord empties it; TakeRecord does both for a caller
 * that pulls records itself.
 */
#include "data/features/DictionaryWriter.h"

#include "data/features/DataDictionary.h"
#include "data/rvx/RVXDictEndRecord.h"

tDictionaryWriter::tDictionaryWriter(tRVXFile& sink, const tDataDictionary& dictionary)
    : tRecordPump(sink)
    , m_dictionary(dictionary)
{}

tDictionaryWriter::~tDictionaryWriter() = default;

void tDictionaryWriter::BeginCopy()
{
    m_begun = true;
    // Starting afresh lets the same writer run again.
    m_records.clear();
    m_next = 0;
    m_records.push_back(m_dictionary.GetHeader().Clone());
    for (const tDictionaryFeatureType* featureType = m_dictionary.GetFirstFeatureType();
         featureType != nullptr; featureType = m_dictionary.GetNextFeatureType(featureType)) {
        // Parents go before their children, because AddItem drops an item whose parent is unknown.
        m_records.push_back(featureType->GetRecord().Clone());
        if (const tDictionaryExtra* extra = featureType->GetExtra()) {
            m_records.push_back(extra->GetRecord().Clone());
        }
        for (const tDictionaryAttribute* attribute = featureType->GetFirstAttribute();
             attribute != nullptr; attribute = attribute->GetNext()) {
            m_records.push_back(attribute->GetRecord().Clone());
            // A definition made up for an item without one is not written. A real one must precede
            // the menu values, as the reader pairs it with the latest item.
            if (attribute->HasDefinition()) {
                m_records.push_back(attribute->GetDefinition().Clone());
            }
            for (const tDictionaryValue* value = attribute->GetFirstValue(); value != nullptr;
                 value = value->GetNext()) {
                m_records.push_back(value->GetRecord().Clone());
            }
        }
    }
    // On this record the reader adds the item it still holds.
    m_records.push_back(std::make_unique<tRVXDictEndRecord>());
}

int tDictionaryWriter::NextRecord(std::unique_ptr<tRVXRecord>& record, bool& flag)
{
    flag = false;
    if (m_next >= m_records.size()) {
        return kSourceExhausted;
    }
    record = std::move(m_records[m_next++]);
    return kSourceRecord;
}

int tDictionaryWriter::TakeRecord(std::unique_ptr<tRVXRecord>& record, bool& flag)
{
    if (!m_begun) {
        BeginCopy();
    }
    return NextRecord(record, flag);
}
