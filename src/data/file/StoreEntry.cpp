/*
 * An entry that belongs to no store counts as flagged; otherwise the store answers by index.
 */
#include "data/file/StoreEntry.h"

#include "data/file/RecordFile.h"

bool tStoreEntry::IsFlagged() const
{
    return m_store == nullptr || m_store->IsFlagged(m_index);
}
