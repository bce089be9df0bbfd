/*
 * Keeps the union of extents in step around the derived class's storage hooks, which only store
 * items.
 */
#include "graphics/displaylist/ItemCollection.h"

void tItemCollection::Add(void* item, const tExtents& extents)
{
    m_extents.IncludeExtents(extents);
    DoAdd(item, extents);
}

void tItemCollection::Remove(void* item, const tExtents& extents)
{
    DoRemove(item, extents);
}

void tItemCollection::Clear()
{
    DoClear();
    m_extents.SetEmpty();
}
