/*
 * Looks the flag up in the owning store by entry number, testing first that there is a store to
 * ask.
 */
#include "data/entries/StoreEntry.h"

bool tStoreEntry::IsFlagged() const
{
    return m_store == nullptr || m_store->IsFlagged(m_index);
}
