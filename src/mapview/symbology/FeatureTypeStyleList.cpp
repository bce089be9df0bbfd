/*
 * Holds a display copy of each feature type: name, kind and code come from the dictionary, shown
 * flag and style from the symbology, selected flag and last entry from the selection and the data
 * file's events. Build makes the entries afresh; between builds, ReadStyle, MarkSelected and the
 * entry-added case update them in place. m_ready gates the entry-added case and is off from the
 * opened or dropped event until the file has been read. GetTypes hands out pointers into the list
 * itself, which last only until the next Build.
 */
#include "mapview/symbology/FeatureTypeStyleList.h"

#include "data/features/DataDictionary.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/TypedFeature.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/SelectionManager.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/FeatureSymbols.h"
#include "mapview/symbology/LineEntry.h"
#include "mapview/symbology/PointEntry.h"
#include "platform/kernel/Thread.h"

tFeatureTypeStyleList::tFeatureTypeStyleList(tRVXDataFile& dataFile,
                                             CFeatureSymbology& symbology,
                                             CSelectionManager& selection)
    : m_dataFile(dataFile)
    , m_symbology(symbology)
    , m_selection(selection)
{
    plat::AssertUiThread();
    m_dataFileSubscription =
        dataFile.SubscribeScoped(this, &tFeatureTypeStyleList::OnDataFileEvent);
    m_selectionSubscription = selection.GetSelectionNotifier().SubscribeScoped(
        this, &tFeatureTypeStyleList::OnSelectionChanged);
    m_symbologySubscription =
        symbology.SubscribeScoped(this, &tFeatureTypeStyleList::OnSymbologyChanged);
    Build();
    // A list made for a file already read follows its new features at once.
    m_ready = dataFile.IsOpen() && !dataFile.IsReading();
}

tFeatureTypeStyleList::~tFeatureTypeStyleList()
{
    m_symbologySubscription.Reset();
    m_selectionSubscription.Reset();
    m_dataFileSubscription.Reset();
}

void tFeatureTypeStyleList::Build()
{
    // New entries start with lastEntry -1 and selected 0, so a rebuild forgets the last finished
    // features, and the current selection has to be marked again at the end.
    m_entries.clear();
    const tDataDictionary& dictionary = m_dataFile.GetDataDictionary();
    for (const tDictionaryFeatureType* type = dictionary.GetFirstFeatureType(); type != nullptr;
         type = dictionary.GetNextFeatureType(type)) {
        auto entry = std::make_unique<tFeatureTypeStyle>();
        entry->name = QString::fromLatin1(type->GetName().data(),
                                          static_cast<qsizetype>(type->GetName().size()));
        entry->kind = type->GetKind();
        entry->typeIndex = type->GetIndex();
        entry->code = QString::fromStdString(type->GetCode());
        // ReadStyle finds the style by typeIndex and branches on kind, so both must be set by now.
        ReadStyle(*entry);
        m_entries.push_back(std::move(entry));
    }
    MarkSelected(m_selection.GetSelection(), true);
}

void tFeatureTypeStyleList::ReadStyle(tFeatureTypeStyle& entry) const
{
    entry.shown = m_symbology.IsTypeShown(entry.typeIndex) ? 1 : 0;
    const tSymbologyEntry* style = m_symbology.GetTypeEntry(entry.typeIndex);
    if (entry.kind == tDictionaryFeatureType::kPoint) {
        entry.colourA = m_symbology.GetSymbolSet().GetSymbolColour();
        const auto* point =
            style != nullptr
                ? dynamic_cast<const tPointEntry*>(style->QueryType(tPointEntry::kTypeId))
                : nullptr;
        // Without a point entry the number falls back to 0; the colour above comes from the symbol
        // set and needs no entry.
        entry.symbolNumber = point != nullptr ? point->GetSymbolNumber() : 0;
        return;
    }
    const auto* line = style != nullptr
                           ? dynamic_cast<const tLineEntry*>(style->QueryType(tLineEntry::kTypeId))
                           : nullptr;
    // With no line entry, colour, width and pattern keep what they had: the defaults in a new
    // entry, the values last read on a refresh.
    if (line != nullptr) {
        entry.colourB = line->GetColour();
        entry.lineWidth = line->GetLineWidth();
        entry.linePattern = line->GetJoinPositions();
    }
}

std::vector<const tFeatureTypeStyle*> tFeatureTypeStyleList::GetTypes(bool pointsOnly,
                                                                      bool shownOnly) const
{
    std::vector<const tFeatureTypeStyle*> types;
    // Asks the symbology for the mode itself, because the copied shown flags are refreshed only by
    // Build and by the two event kinds that OnSymbologyChanged accepts.
    if (shownOnly && m_symbology.GetShowMode() == 2) {
        return types;
    }
    for (const std::unique_ptr<tFeatureTypeStyle>& entry : m_entries) {
        if ((shownOnly && entry->shown == 0)
            || (pointsOnly && entry->kind != tDictionaryFeatureType::kPoint)) {
            continue;
        }
        types.push_back(entry.get());
    }
    return types;
}

std::int32_t tFeatureTypeStyleList::GetLastEntryOfType(std::int32_t typeIndex) const
{
    for (const std::unique_ptr<tFeatureTypeStyle>& entry : m_entries) {
        if (entry->typeIndex == typeIndex) {
            return entry->lastEntry;
        }
    }
    return -1;
}

void tFeatureTypeStyleList::OnDataFileEvent(std::int32_t code, std::int32_t value)
{
    switch (code) {
    case tRVXDataFile::kEventOpened:
    case tRVXDataFile::kEventDropped:
        // From here until kEventRead, added entries do not count as finished features and leave
        // lastEntry alone.
        m_ready = false;
        break;
    case tRVXDataFile::kEventEntryAdded: {
        // The type is checked before loading, so only attribute entries are loaded.
        if (!m_ready || m_dataFile.GetEntryType(value) != tFeatureAttributes::kType) {
            break;
        }
        const std::unique_ptr<tFeatureAttributes> attributes = m_dataFile.LoadAttributeEntry(value);
        if (!attributes) {
            break;
        }
        // The event's value is the entry index: if entry 57 holds attributes of type 3,
        // GetLastEntryOfType(3) returns 57 until a later entry of that type replaces it.
        for (const std::unique_ptr<tFeatureTypeStyle>& entry : m_entries) {
            if (entry->typeIndex == attributes->GetFeatureTypeIndex()) {
                entry->lastEntry = value;
            }
        }
        break;
    }
    case tRVXDataFile::kEventRead:
        Build();
        m_ready = true;
        break;
    default:
        break;
    }
}

void tFeatureTypeStyleList::MarkSelected(const tSelection* selection, bool selected)
{
    // dynamic_cast passes null through, so no selection, a selection of another class and a
    // feature without an attribute record all reach the return below with the flags untouched.
    const auto* featureSelection = dynamic_cast<const tFeatureSelection*>(selection);
    const auto* feature = featureSelection != nullptr
                              ? dynamic_cast<const tTypedFeature*>(featureSelection->GetFeature())
                              : nullptr;
    if (feature == nullptr || feature->GetAttributeRecord() == nullptr) {
        return;
    }
    const std::int32_t typeIndex = feature->GetAttributeRecord()->GetFeatureTypeIndex();
    for (const std::unique_ptr<tFeatureTypeStyle>& entry : m_entries) {
        if (entry->typeIndex == typeIndex) {
            entry->selected = selected ? 1 : 0;
        }
    }
}

void tFeatureTypeStyleList::OnSelectionChanged(tSelection* previous)
{
    // The old selection is cleared first. If both features have the same type, the reverse order
    // would leave that type unselected.
    MarkSelected(previous, false);
    MarkSelected(m_selection.GetSelection(), true);
}

// The symbology hands every subscriber its own copy of the event.
void tFeatureTypeStyleList::OnSymbologyChanged(
    tSymbologyChange change)  // NOLINT(performance-unnecessary-value-param)
{
    // The other kinds concern the special entries, which this list does not show.
    if (change.kind != tSymbologyChange::kShowModeResolved
        && change.kind != tSymbologyChange::kTypesResolved) {
        return;
    }
    for (const std::unique_ptr<tFeatureTypeStyle>& entry : m_entries) {
        ReadStyle(*entry);
    }
}
