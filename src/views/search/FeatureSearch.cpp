/*
 * Walks the features of the data file in either direction, tests each one and selects the first
 * that passes. Find validates the criteria and picks the starting feature, FindFrom does the walk
 * and the messages, and the derived searches supply the test and the not-found text. For
 * attributes, Validate also turns the typed text into the number, time or date that the test
 * compares with, so it has to run before any matching. Deleting and restoring repeat FindFrom from
 * the feature last found, which a counted reference keeps held between steps.
 */
#include "views/search/FeatureSearch.h"

#include "comui/fields/DateTimeField.h"
#include "comui/fields/NumberField.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/Progress.h"
#include "core/messages/ResString.h"
#include "core/messages/StatusBarText.h"
#include "data/features/DictionaryAttribute.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/features/NoteFeature.h"
#include "data/features/TypedFeature.h"
#include "data/selection/SelectionManager.h"
#include "platform/kernel/Thread.h"
#include "platform/user/MessageBeep.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WaitCursor.h"

#include <QCoreApplication>

#include <optional>
#include <utility>

namespace {

constexpr int kNoteNotFound = 6079;
constexpr int kFeatureNotFound = 6080;
constexpr int kIncomplete = 6081;
constexpr int kFoundStatus = 6083;
constexpr int kNoMoreNotes = 6084;
constexpr int kDeletingCaption = 6090;
constexpr int kRestoringCaption = 6091;
constexpr int kUnreadableValue = 7673;

// The value kinds as GetValueKind answers them; Validate and MatchesValue must treat the same
// kinds alike.
enum : std::int32_t
{
    kNumberAttribute = 1,
    kTextAttribute = 2,
    kMenuAttribute = 3,
    kTimeAttribute = 4,
    kDateAttribute = 5,
};

QString Latin1(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString Latin1(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

/// Operators 1 to 4 over an ordering: equal, not equal, less, greater.
template <class T>
bool Compare(std::int32_t op, const T& value, const T& wanted)
{
    // The feature's value stands on the left: operator 3 with value 5 and wanted 8 is true.
    // Equality is exact, for doubles too, and an operator outside 1 to 4 matches nothing.
    switch (op) {
    case 1:
        return value == wanted;
    case 2:
        return value != wanted;
    case 3:
        return value < wanted;
    case 4:
        return value > wanted;
    default:
        return false;
    }
}

/// The feature's attribute set when it is a typed feature with one.
const tFeatureAttributes* AttributesOf(const tFeature& feature)
{
    // The cast below is valid only for a typed feature, so this test has to come first.
    if (!feature.IsTypedFeature()) {
        return nullptr;
    }
    return static_cast<const tTypedFeature&>(feature).GetAttributeRecord();
}

const tDictionaryFeatureType* TypeOf(const tFeature& feature)
{
    if (!feature.IsTypedFeature()) {
        return nullptr;
    }
    return static_cast<const tTypedFeature&>(feature).GetDictionaryFeature();
}

}  // namespace

// Takes a reference of its own through the manager, which Reset later gives back to the same
// manager.
tHeldFeature::tHeldFeature(CFeatureManager& manager, tFeature* feature)
    : m_manager(&manager)
    , m_feature(manager.AddRefFeature(feature))
{}

tHeldFeature::~tHeldFeature()
{
    Reset();
}

// The source loses its pointer, so the one reference is released once, by the new holder.
tHeldFeature::tHeldFeature(tHeldFeature&& other) noexcept
    : m_manager(other.m_manager)
    , m_feature(std::exchange(other.m_feature, nullptr))
{}

tHeldFeature& tHeldFeature::operator=(tHeldFeature&& other) noexcept
{
    // Without this test a self-move would release the very reference it is meant to keep.
    if (this != &other) {
        Reset();
        m_manager = other.m_manager;
        m_feature = std::exchange(other.m_feature, nullptr);
    }
    return *this;
}

void tHeldFeature::Reset()
{
    if (m_feature != nullptr && m_manager != nullptr) {
        m_manager->ReleaseFeature(m_feature);
    }
    // Cleared after the release so that a second Reset, or the destructor after a Reset, does
    // nothing.
    m_feature = nullptr;
}

tFeatureSearch::tFeatureSearch(CFeatureManager& features,
                               CSelectionManager& selection,
                               QObject* owner)
    : m_features(features)
    , m_selection(selection)
    , m_owner(owner)
{}

tFeatureSearch::~tFeatureSearch() = default;

void tFeatureSearch::ShowBox(const QString& text, unsigned type) const
{
    (void)plat::MessageBox(m_owner, text, QCoreApplication::applicationName(), plat::MB_OK | type);
}

int tFeatureSearch::Find(int mode, bool& found, bool showMessages, tHeldFeature* feature)
{
    plat::AssertUiThread();
    found = false;
    // Runs before the walk because it also prepares the values Matches reads. Its error is shown
    // even when showMessages is false.
    if (const tOptionalString error = Validate(); error.IsSet()) {
        ShowBox(error.GetText(), plat::MB_ICONEXCLAMATION);
        return mode;
    }
    tFeature* start =
        mode == kPrevious || mode == kNext ? m_selection.GetSelectedFeature() : nullptr;
    return FindFrom(mode, start, found, showMessages, feature);
}

int tFeatureSearch::FindFrom(int mode,
                             tFeature* start,
                             bool& found,
                             bool showMessages,
                             tHeldFeature* feature)
{
    found = false;
    // An unknown mode comes back unchanged with found false, and nothing is walked.
    if (mode < kFirst || mode > kLast) {
        return mode;
    }
    const bool forward = mode == kFirst || mode == kNext;
    std::optional<tHeldFeature> match;
    {
        // This block ends the wait cursor and the iterator before a box is shown or the selection
        // changes.
        const plat::WaitCursor wait;
        tFeatureIterator walk(m_features);
        // A null start stands for an end of the file: the first feature when Next follows, the
        // last when Previous does.
        walk.Start(mode == kPrevious || mode == kNext ? start : nullptr);
        for (tFeature* candidate = forward ? walk.Next() : walk.Previous(); candidate != nullptr;
             candidate = forward ? walk.Next() : walk.Previous()) {
            if (Matches(*candidate)) {
                // The match gets its own reference here, so it stays held after the iterator is
                // gone.
                match.emplace(m_features, candidate);
                break;
            }
        }
    }
    if (!match) {
        if (showMessages) {
            ShowBox(GetNotFoundText(), plat::MB_ICONINFORMATION);
        }
        return mode;
    }
    // The outcome of the selection is not looked at; found becomes true for the match either way.
    m_selection.SelectFeature(match->Get(), 0);
    if (showMessages) {
        plat::MessageBeep(plat::MB_OK);
        if (tStatusBarText* status = tStatusBarText::Find()) {
            // Shown while the pointer stays on the searching window; the
            // idle text stays the coordinate system.
            status->ShowTimedText(m_owner, LoadResString(kFoundStatus));
        }
    }
    found = true;
    // Assigned only on a match; after a fruitless walk the caller's holder keeps what it had.
    // Without a holder the reference ends with this call.
    if (feature != nullptr) {
        *feature = std::move(*match);
    }
    // Repeating the search with the returned mode moves on: first (0) becomes next (2) and last
    // (3) becomes previous (1), so the same end is not found again.
    if (mode == kFirst) {
        return kNext;
    }
    return mode == kLast ? kPrevious : mode;
}

int tAttributeSearch::FindFeature(const tCriteria& criteria, int mode, tHeldFeature* feature)
{
    m_criteria = criteria;
    // An earlier count or restore pass may have left this true, and the search would then match
    // deleted features only.
    m_includeDeleted = false;
    bool found = false;
    return Find(mode, found, true, feature);
}

// Checks that the criteria are complete and converts the value text once, so that the walk
// compares ready values instead of parsing for each feature. The converted member is written only
// on success.
tOptionalString tAttributeSearch::Validate()
{
    if (m_criteria.featureType == nullptr) {
        return tOptionalString(LoadResString(kIncomplete));
    }
    const tDictionaryAttribute* attribute = m_criteria.attribute;
    if (attribute == nullptr) {
        // Without an attribute there is nothing to compare, and operator 0 makes MatchesValue
        // accept every feature of the type that has an attribute record.
        m_criteria.operatorIndex = 0;
        return {};
    }
    const std::int32_t type = attribute->GetValueKind();
    // A menu criterion is given by its item number, where a negative one means no choice; the
    // other kinds need text that is more than blanks.
    const bool missing = type == kMenuAttribute ? m_criteria.menuItemNumber < 0
                                                : m_criteria.valueText.trimmed().isEmpty();
    if (missing) {
        return tOptionalString(LoadResString(kIncomplete));
    }
    switch (type) {
    case kNumberAttribute: {
        CtNumberField field;
        // Text can be accepted and still leave the field without a value, so both are tested.
        if (!field.SetText(m_criteria.valueText) || field.IsUnset()) {
            return tOptionalString(LoadResString(kUnreadableValue));
        }
        m_numberValue = field.GetValue();
        return {};
    }
    case kTimeAttribute: {
        std::unique_ptr<CtDateTimeField> field = GetDisplayFormats().CreateDurationField();
        field->SetLenient(true);
        if (!field->SetText(m_criteria.valueText) || field->IsUnset()) {
            return tOptionalString(LoadResString(kUnreadableValue));
        }
        // Only the time of day is kept, the same part MatchesValue takes from the feature.
        m_timeValue = field->GetTime().GetTimeOfDay();
        return {};
    }
    case kDateAttribute: {
        std::unique_ptr<CtDateTimeField> field = GetDisplayFormats().CreateDateField();
        field->SetLenient(true);
        if (!field->SetText(m_criteria.valueText) || field->IsUnset()) {
            return tOptionalString(LoadResString(kUnreadableValue));
        }
        m_dateValue = field->GetDate();
        return {};
    }
    // Text and menu criteria are compared as they stand and need no conversion.
    default:
        return {};
    }
}

bool tAttributeSearch::Matches(tFeature& feature)
{
    const tDictionaryFeatureType* type = TypeOf(feature);
    // The deleted state must equal the flag, so a restoring pass sees deleted features only and
    // the others see live ones only. Types are compared by index, not by address.
    if (type == nullptr || feature.IsDeleted() != m_includeDeleted
        || m_criteria.featureType == nullptr
        || type->GetIndex() != m_criteria.featureType->GetIndex()) {
        return false;
    }
    return MatchesValue(feature);
}

bool tAttributeSearch::MatchesValue(const tFeature& feature) const
{
    const tFeatureAttributes* attributes = AttributesOf(feature);
    if (attributes == nullptr) {
        return false;
    }
    const std::int32_t op = m_criteria.operatorIndex;
    // Operator 0 is true without looking at a value; any other operator without an attribute is
    // false.
    if (op == 0 || m_criteria.attribute == nullptr) {
        return op == 0;
    }
    const tAttributeValue value = attributes->GetValue(m_criteria.attribute->GetIndex());
    // A feature with no value counts as different: "not equal to 5" finds it, while equal, less
    // and greater do not.
    if (value.IsEmpty()) {
        return op == 2;
    }
    switch (m_criteria.attribute->GetValueKind()) {
    case kNumberAttribute:
        // A value of another kind fails for every operator, "not equal" included.
        return value.GetKind() == tAttributeValue::kNumber
               && Compare(op, value.GetNumber(), m_numberValue);
    case kTextAttribute: {
        if (op != 1 && op != 2) {
            return false;
        }
        const bool contains =
            Latin1(value.GetText()).contains(m_criteria.valueText, Qt::CaseInsensitive);
        // For operator 2 the right side is false, so the feature matches exactly when the text is
        // not contained.
        return contains == (op == 1);
    }
    case kMenuAttribute:
        if (op == 1) {
            return value.GetMenuItem() == m_criteria.menuItemNumber;
        }
        return op == 2 && value.GetMenuItem() != m_criteria.menuItemNumber;
    case kTimeAttribute:
        // An unset time or date that is not an empty value matches nothing, not even with operator
        // 2.
        return value.GetTime().IsSet() && Compare(op, value.GetTime().GetTimeOfDay(), m_timeValue);
    case kDateAttribute:
        return value.GetDate().IsSet() && Compare(op, value.GetDate(), m_dateValue);
    default:
        return false;
    }
}

QString tAttributeSearch::GetNotFoundText() const
{
    const QString name =
        m_criteria.featureType != nullptr ? Latin1(m_criteria.featureType->GetName()) : QString();
    return LoadResString(kFeatureNotFound).arg(name);
}

// Counts with a walk of its own, so the selection stays as it is. On invalid criteria the count is
// 0 and the error is returned, not shown.
tOptionalString tAttributeSearch::CountMatches(const tCriteria& criteria,
                                               bool includeDeleted,
                                               std::int32_t& count)
{
    plat::AssertUiThread();
    count = 0;
    m_criteria = criteria;
    m_includeDeleted = includeDeleted;
    if (tOptionalString error = Validate(); error.IsSet()) {
        return error;
    }
    const plat::WaitCursor wait;
    tFeatureIterator walk(Features());
    for (tFeature* feature = walk.First(); feature != nullptr; feature = walk.Next()) {
        count += Matches(*feature) ? 1 : 0;
    }
    return {};
}

tOptionalString tAttributeSearch::DeleteMatches(const tCriteria& criteria, std::int32_t& count)
{
    return RunPass(criteria, false, count);
}

tOptionalString tAttributeSearch::RestoreMatches(const tCriteria& criteria, std::int32_t& count)
{
    return RunPass(criteria, true, count);
}

// Deletes or restores one match per turn, each time searching on from the feature before. The
// count comes in as the total for the progress dialog and goes out as the number changed.
tOptionalString tAttributeSearch::RunPass(const tCriteria& criteria,
                                          bool restore,
                                          std::int32_t& count)
{
    plat::AssertUiThread();
    // Read before the next line clears it, as the same variable carries the result.
    const std::int32_t total = count;
    count = 0;
    m_criteria = criteria;
    // Deleting looks for live features and restoring for deleted ones, so a changed feature no
    // longer matches.
    m_includeDeleted = restore;
    if (tOptionalString error = Validate(); error.IsSet()) {
        return error;
    }
    const plat::WaitCursor wait;
    CProgress progress(Owner(), total);
    progress.SetCaption(LoadResString(restore ? kRestoringCaption : kDeletingCaption));
    // The pass goes on from the feature it found, not from the selection:
    // a refused selection change must neither act on the old selection nor
    // start the next step from it again.
    tHeldFeature current;
    // FindFrom turns this into kNext after the first match; from then on the held feature is the
    // starting point.
    int mode = kFirst;
    while (!progress.IsCancelled()) {
        bool found = false;
        tHeldFeature next;
        mode = FindFrom(mode, current.Get(), found, false, &next);
        if (!found) {
            break;
        }
        // The previous feature is released only here, after the step that started from it.
        current = std::move(next);
        tFeature& feature = *current.Get();
        // FindFrom has changed the selection since the match was tested, so the state is checked
        // again. Skipping is no endless loop, as the next step starts beyond this feature.
        if (TypeOf(feature) == nullptr || feature.IsDeleted() != restore) {
            continue;
        }
        if (restore) {
            Features().UndeleteFeature(feature);
        } else {
            Features().DeleteFeature(feature);
        }
        // A feature the manager could not change (it said why) is not
        // counted; the walk goes on past it all the same.
        if (feature.IsDeleted() != restore) {
            // Reached only when the deleted state has really flipped, for example from false to
            // true while deleting.
            ++count;
            progress.SetPosition(count);
        }
    }
    // Cancelling also ends here without an error; what was changed stays changed and the count
    // tells how many.
    progress.End();
    return {};
}

int tNoteSearch::FindNote(const QString& text, int searchMode)
{
    // Matches and GetNotFoundText read the text from this member, so it is set before Find. The
    // next mode is only returned; the member mode is left alone.
    searchText = text;
    bool found = false;
    return Find(searchMode, found, true);
}

bool tNoteSearch::Matches(tFeature& feature)
{
    // The cast doubles as the type test: features that are not notes give null and are passed
    // over.
    const auto* note = dynamic_cast<const tNoteFeature*>(&feature);
    if (note == nullptr || note->IsDeleted()) {
        return false;
    }
    // The text is not trimmed, so a search for a single blank finds only notes containing one.
    return searchText.isEmpty()
           || Latin1(note->GetNoteText()).contains(searchText, Qt::CaseInsensitive);
}

QString tNoteSearch::GetNotFoundText() const
{
    // With no text there is nothing to quote, so a message without an argument is used.
    return searchText.isEmpty() ? LoadResString(kNoMoreNotes)
                                : LoadResString(kNoteNotFound).arg(searchText);
}
