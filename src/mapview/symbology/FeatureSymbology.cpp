/*
 * Keeps one drawing entry for each feature type of the open data file, plus four special entries,
 * and tells subscribers which of them changed. MakeEntry turns a library style into an entry,
 * CompareEntries expresses its difference from the entry in the slot as change bits, and a filled
 * slot is replaced only when a bit is set. SetShowMode and the dictionary event both run
 * ResolveAll, which gathers the bits of all types into one event. CompareEntries reads both the
 * current and the previous show mode, so SetShowMode moves the previous one forward only after
 * resolving.
 */
#include "mapview/symbology/FeatureSymbology.h"

#include "data/features/DataDictionary.h"
#include "data/file/RVXDataFile.h"
#include "mapview/symbology/ColourEntry.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/FeatureSymbols.h"
#include "mapview/symbology/LineEntry.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "mapview/symbology/PointEntry.h"
#include "mapview/symbology/StyleList.h"
#include "platform/kernel/Thread.h"

#include <QString>

#include <string_view>

namespace {

/// Longest feature type name a style takes.
constexpr qsizetype kMaxStyleName = 20;
/// The library's default that draws the precision circles.
constexpr std::int32_t kPrecisionCircleDefault = 6;

/// Whether a type was shown under a mode, by its visible flag.
bool ShownUnder(std::int32_t mode, bool visible)
{
    // CompareEntries passes the previous mode, so this answers for the time before a change, while
    // IsShown answers for the current mode. kShowNone and any unknown mode both land in the
    // default.
    switch (mode) {
    case CFeatureLibrary::kShowByStyle:
        return visible;
    case CFeatureLibrary::kShowAll:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The slots are sized from the dictionary but start out null. They fill when SetShowMode or a
// dictionary event resolves the types, and GetTypeEntry returns null until then.
CFeatureSymbology::CFeatureSymbology(tRVXDataFile& dataFile, const tFeatureSymbols& symbolSet)
    : m_dataFile(dataFile)
    , m_symbolSet(symbolSet)
    , m_typeEntries(static_cast<std::size_t>(dataFile.GetDataDictionary().GetFeatureTypeCount()))
    , m_dataFileSubscription(dataFile.SubscribeScoped(this, &CFeatureSymbology::OnDataFileEvent))
{}

CFeatureSymbology::~CFeatureSymbology()
{
    m_dataFileSubscription.Reset();
}

void CFeatureSymbology::ApplyLibraryDefaults(CFeatureLibrary& library)
{
    // The show mode goes first: when SetNotInFeatureStyle gets the same mode, m_showMode already
    // holds it, so that call adds no record for the mode. Defaults 0, 1, 4 and 6 are dereferenced,
    // so the library must have them.
    SetShowMode(library.GetStyles(), library.GetShowMode());
    SetDefaultPointStyle(*library.GetDefaultStyle(0));
    SetWaypointStyle(*library.GetDefaultStyle(1));
    SetNotInFeatureStyle(*library.GetDefaultStyle(4), library.GetShowMode());
    SetPrecisionCircleStyle(*library.GetDefaultStyle(kPrecisionCircleDefault));
}

void CFeatureSymbology::SetShowMode(tStyleList& styles, std::int32_t mode)
{
    plat::AssertUiThread();
    m_showMode = mode;
    tSymbologyChange event;
    event.kind = tSymbologyChange::kShowModeResolved;
    ResolveAll(styles, std::move(event));
    // Set only after resolving, because CompareEntries needs the mode that was in force before.
    // Going from kShowAll to kShowNone, a type with an entry counts as shown before and hidden
    // now, which gives kShown; were both modes equal by then, the change would go unnoticed.
    m_previousShowMode = mode;
}

void CFeatureSymbology::SetDefaultPointStyle(const tNamedFeature& style)
{
    SetSpecialStyle(m_defaultPointEntry, style, tSymbologyChange::kDefaultPoint, 0);
}

void CFeatureSymbology::SetWaypointStyle(const tNamedFeature& style)
{
    SetSpecialStyle(m_waypointEntry, style, tSymbologyChange::kWaypoint, 1);
}

void CFeatureSymbology::SetPrecisionCircleStyle(const tNamedFeature& style)
{
    SetSpecialStyle(m_precisionCircleEntry, style, tSymbologyChange::kPrecisionCircle,
                    kPrecisionCircleDefault);
}

void CFeatureSymbology::SetSpecialStyle(tEntry& slot,
                                        const tNamedFeature& style,
                                        std::int32_t kind,
                                        int index)
{
    plat::AssertUiThread();
    const std::uint16_t changes = UpdateEntry(slot, style);
    // UpdateEntry gives 0 for a slot filled for the first time, so the first style set after
    // construction sends no event.
    if (changes != 0) {
        tSymbologyChange event;
        event.kind = kind;
        event.Add(index, changes);
        Notify(event);
    }
}

void CFeatureSymbology::SetNotInFeatureStyle(const tNamedFeature& style, std::int32_t mode)
{
    plat::AssertUiThread();
    constexpr std::int32_t kIndex = 4;
    tSymbologyChange event;
    event.kind = tSymbologyChange::kNotInFeature;
    // Compared before m_showMode takes the new mode, so these bits do not reflect it. The mode
    // adds its own record below, and one event can carry two records with index 4.
    if (const std::uint16_t changes = UpdateEntry(m_notInFeatureEntry, style); changes != 0) {
        event.Add(kIndex, changes);
    }
    if (mode != m_showMode) {
        event.Add(kIndex, tSymbologyChange::kShown);
        // m_previousShowMode keeps its value here: after a change from 0 to 2, a SetShowMode with
        // 2 still compares with 0 and reports kShown for the types that were visible.
        m_showMode = mode;
    }
    if (!event.records.empty()) {
        Notify(event);
    }
}

bool CFeatureSymbology::IsShown(const tSymbologyEntry* entry) const
{
    // The entry matters only in kShowByStyle, where null means not shown; kShowAll answers true
    // without looking at it.
    switch (m_showMode) {
    case CFeatureLibrary::kShowAll:
        return true;
    case CFeatureLibrary::kShowByStyle:
        return entry != nullptr && entry->GetVisible() != 0;
    default:
        return false;
    }
}

bool CFeatureSymbology::IsTypeShown(std::int32_t index) const
{
    return IsShown(GetTypeEntry(index));
}

bool CFeatureSymbology::IsNotInFeatureShown() const
{
    return IsShown(m_notInFeatureEntry.get());
}

const tSymbologyEntry* CFeatureSymbology::GetTypeEntry(std::int32_t index) const
{
    if (index < 0 || index >= GetTypeEntryCount()) {
        return nullptr;
    }
    return m_typeEntries[static_cast<std::size_t>(index)].get();
}

void CFeatureSymbology::OnDataFileEvent(std::int32_t code, std::int32_t /*value*/)
{
    if (code != tRVXDataFile::kEventDictionary) {
        return;
    }
    const tDataDictionary& dictionary = m_dataFile.GetDataDictionary();
    // An index of the old dictionary says nothing about the new one, so all entries go instead of
    // being compared. With null slots, each type resolved below reports kNew.
    m_typeEntries.clear();
    m_typeEntries.resize(static_cast<std::size_t>(dictionary.GetFeatureTypeCount()));
    // A missing or damaged file has said so; its defaults serve.
    CFeatureLibrary library;
    (void)library.Load(&dictionary);
    tSymbologyChange event;
    event.kind = tSymbologyChange::kTypesResolved;
    // Resolves under the show mode already set. The library's own show mode and default styles are
    // not applied here; ApplyLibraryDefaults does that.
    ResolveAll(library.GetStyles(), std::move(event));
    // The styles made for new feature types go into the file; a file that
    // cannot be written has said so, and the entries stand all the same.
    (void)library.Save();
}

void CFeatureSymbology::ResolveAll(tStyleList& styles, tSymbologyChange event)
{
    const tDataDictionary& dictionary = m_dataFile.GetDataDictionary();
    for (const tDictionaryFeatureType* type = dictionary.GetFirstFeatureType(); type != nullptr;
         type = dictionary.GetNextFeatureType(type)) {
        const std::int32_t index = type->GetIndex();
        if (index < 0 || index >= GetTypeEntryCount()) {
            continue;  // a type added since the entries were sized
        }
        const std::uint16_t changes =
            ResolveType(*type, styles, m_typeEntries[static_cast<std::size_t>(index)]);
        if (changes != 0) {
            event.Add(index, changes);
        }
    }
    // Sent once, after the loop, so a subscriber that reads other slots finds them resolved too.
    if (!event.records.empty()) {
        Notify(event);
    }
}

std::uint16_t CFeatureSymbology::ResolveType(const tDictionaryFeatureType& type,
                                             tStyleList& styles,
                                             tEntry& slot)
{
    std::unique_ptr<tNamedFeature> made;
    // Lines and areas share the linear style; only kPoint gets a point style.
    if (type.GetKind() == tDictionaryFeatureType::kPoint) {
        made = std::make_unique<tNamedPointFeature>();
    } else {
        made = std::make_unique<tNamedLinearFeature>();
    }
    // A name of 24 characters is looked up by its first 20, so types whose names agree that far
    // are looked up under the same name.
    const std::string_view name = type.GetName();
    made->SetName(
        QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())).left(kMaxStyleName));
    tNamedFeature* style = nullptr;
    if (!styles.AdoptExisting(made, style)) {
        // The raw pointer is taken before the move, since the list takes over ownership of the new
        // style.
        style = made.get();
        styles.PushBack(std::move(made));
    }
    style->SetInUse(1);
    tEntry entry = MakeEntry(*style);
    // Unlike in UpdateEntry, a first fill is reported, as kNew, and nothing is compared.
    if (!slot) {
        slot = std::move(entry);
        return tSymbologyChange::kNew;
    }
    const std::uint16_t changes = entry ? CompareEntries(*slot, *entry) : 0;
    // Without a change bit the old entry stays, so pointers to it remain valid and the fresh one
    // is discarded.
    if (changes != 0) {
        slot = std::move(entry);
    }
    return changes;
}

std::uint16_t CFeatureSymbology::UpdateEntry(tEntry& slot, const tNamedFeature& style)
{
    tEntry entry = MakeEntry(style);
    // A style that is neither linear nor point yields no entry and leaves the slot as it was.
    if (!entry) {
        return 0;
    }
    if (!slot) {
        slot = std::move(entry);
        return 0;
    }
    const std::uint16_t changes = CompareEntries(*slot, *entry);
    if (changes != 0) {
        slot = std::move(entry);
    }
    return changes;
}

std::unique_ptr<tSymbologyEntry> CFeatureSymbology::MakeEntry(const tNamedFeature& style) const
{
    if (const auto* line = dynamic_cast<const tNamedLinearFeature*>(
            style.QueryType(tNamedLinearFeature::kTypeId))) {
        // The default index, not the class, marks the precision circle style. Its entry carries
        // colour and width but no joining, so it cannot give kJoin.
        if (line->GetDefaultIndex() == kPrecisionCircleDefault) {
            return std::make_unique<tColourEntry>(line->GetName(), line->GetVisible(),
                                                  line->GetColour(), line->GetLineWidth());
        }
        return std::make_unique<tLineEntry>(line->GetName(), line->GetVisible(), line->GetColour(),
                                            line->GetLineWidth(), line->GetJoinPositions() ? 1 : 0);
    }
    if (const auto* point =
            dynamic_cast<const tNamedPointFeature*>(style.QueryType(tNamedPointFeature::kTypeId))) {
        return std::make_unique<tPointEntry>(point->GetName(), point->GetVisible(),
                                             point->GetSymbolNumber(),
                                             m_symbolSet.GetFeatureSymbol(*point));
    }
    return nullptr;
}

std::uint16_t CFeatureSymbology::CompareEntries(const tSymbologyEntry& a,
                                                const tSymbologyEntry& b) const
{
    std::uint16_t changes = 0;
    const bool visible = b.GetVisible() != 0;
    // A changed flag is reported as kShown in every mode, even under kShowAll, where the flag does
    // not decide what is shown.
    if (a.GetVisible() != b.GetVisible()) {
        changes |= tSymbologyChange::kShown;
    } else {
        // The flag stayed: the shown state changes only with the mode.
        const bool before = ShownUnder(m_previousShowMode, visible);
        // For a type with visible flag 0, going from kShowAll to kShowByStyle makes before true
        // and visible false, so mode0 sets the bit. Coming from kShowNone, both are false and
        // nothing is reported.
        const bool mode0 = m_showMode == CFeatureLibrary::kShowByStyle && visible != before;
        const bool mode1 = m_showMode == CFeatureLibrary::kShowAll && !before;
        const bool mode2 = m_showMode == CFeatureLibrary::kShowNone && before;
        if (mode0 || mode1 || mode2) {
            changes |= tSymbologyChange::kShown;
        }
    }
    // An entry compared with itself can differ only through the mode, so the style tests are
    // skipped.
    if (&a == &b) {
        return changes;
    }
    const auto* lineA = dynamic_cast<const tLineEntry*>(a.QueryType(tLineEntry::kTypeId));
    const auto* lineB = dynamic_cast<const tLineEntry*>(b.QueryType(tLineEntry::kTypeId));
    if (b.GetType() == tLineEntry::kTypeId && lineA != nullptr && lineB != nullptr
        && lineA->GetJoinPositions() != lineB->GetJoinPositions()) {
        changes |= tSymbologyChange::kJoin;
    }
    const auto* pointA = dynamic_cast<const tPointEntry*>(a.QueryType(tPointEntry::kTypeId));
    const auto* pointB = dynamic_cast<const tPointEntry*>(b.QueryType(tPointEntry::kTypeId));
    if (pointA != nullptr && pointB != nullptr
        && pointA->GetSymbolNumber() != pointB->GetSymbolNumber()) {
        changes |= tSymbologyChange::kSymbol;
    }
    // tLineEntry derives from tColourEntry and passes other type ids on to it, so this test serves
    // line entries as well as the precision circle.
    const auto* colourA = dynamic_cast<const tColourEntry*>(a.QueryType(tColourEntry::kTypeId));
    const auto* colourB = dynamic_cast<const tColourEntry*>(b.QueryType(tColourEntry::kTypeId));
    if (colourA != nullptr && colourB != nullptr) {
        if (!(colourA->GetColour() == colourB->GetColour())) {
            changes |= tSymbologyChange::kColour;
        }
        if (colourA->GetLineWidth() != colourB->GetLineWidth()) {
            changes |= tSymbologyChange::kWidth;
        }
    }
    return changes;
}
