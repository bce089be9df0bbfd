/*
 * Steps through the entries of the data file and turns each one that identifies a finished feature
 * into a referenced feature object. The public moves share Step, which releases the current
 * feature, searches from the stored position and keeps the reference GetFeature returns. Returned
 * pointers are therefore borrowed: they hold only until the iterator moves on or is destroyed,
 * unless the caller adds a reference.
 */
#include "data/features/FeatureIterator.h"

#include "data/features/EntryFile.h"
#include "data/features/Feature.h"
#include "data/features/FeatureManager.h"

tFeatureIterator::tFeatureIterator(CFeatureManager& manager)
    : m_manager(manager)
{}

tFeatureIterator::~tFeatureIterator()
{
    m_manager.ReleaseFeature(m_current);
    m_manager.ReleaseFeature(m_second);
}

tFeature* tFeatureIterator::First()
{
    m_manager.ReleaseFeature(m_current);
    m_position = -1;
    return Step(1);
}

void tFeatureIterator::Start(tFeature* feature)
{
    m_manager.ReleaseFeature(m_current);
    m_current = m_manager.AddRefFeature(feature);
    m_position = feature ? feature->GetEntryIndex() : -1;
}

tFeature* tFeatureIterator::Next()
{
    return Step(1);
}

tFeature* tFeatureIterator::Previous()
{
    return Step(-1);
}

tFeature* tFeatureIterator::Advance()
{
    m_manager.ReleaseFeature(m_second);
    // The reference moves with the pointer. The current pointer has to be null before Step, which
    // would otherwise release the feature just kept as the second.
    m_second = m_current;
    m_current = nullptr;
    return Step(1);
}

bool tFeatureIterator::IsStop(std::int32_t index) const
{
    const tEntryFile& file = m_manager.GetEntryFile();
    if (file.HasSecondMark(index)) {
        return false;
    }
    switch (file.GetEntryType(index)) {
    case tFeature::kEntryEnd:
    case tFeature::kEntryNote:
        return true;
    case tFeature::kEntryPosition:
        return (file.GetEntryFlags(index) & tEntryFile::kRunEnd) != 0;
    default:
        return false;
    }
}

tFeature* tFeatureIterator::Step(int direction)
{
    m_manager.ReleaseFeature(m_current);
    const std::int32_t count = m_manager.GetEntryFile().GetEntryCount();
    std::int32_t i = m_position;
    if (i < 0 && direction < 0) {
        i = count;
    }
    for (i += direction; i >= 0 && i < count; i += direction) {
        if (!IsStop(i)) {
            continue;
        }
        // An entry can look like a stop and still give no feature; the search then goes on.
        tFeature* feature = m_manager.GetFeature(i);
        if (feature) {
            m_position = i;
            m_current = feature;
            return feature;
        }
    }
    // After running off the end, the position equals the count, so Previous begins at the last
    // entry.
    m_position = direction > 0 ? count : -1;
    return nullptr;
}
