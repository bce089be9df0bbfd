/*
 * Converts window placements to and from a line of six numbers and keeps them in the registry for
 * the main frame and the numbered window kinds, with the reopening order and the active kind. The
 * constructor fixes the kinds, and with them the number of placement slots that the other methods
 * index by kind number. Load fills the slots, the sequence and the active kind; RecordOpenWindows
 * replaces the open flags of the kinds, the sequence and the active kind, so it has to run before
 * Save for Save to write the current windows. Load and Save assert the user-interface thread.
 */
#include "core/settings/WindowLayout.h"

#include "comui/app/Registry.h"
#include "comui/fields/IntegerField.h"
#include "platform/kernel/Thread.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// These strings are the storage format: after a change to one of them, values stored under the old
// name are no longer found by Load.
const QString kSection = QStringLiteral("Velmor\\Main Program\\MDI windows");
const QString kMainName = QStringLiteral("Main");
const QString kSequenceName = QStringLiteral("Sequence");
const QString kActiveName = QStringLiteral("Active");

/// One number in the forms of "%i"; nothing when it does not read.
std::optional<std::int32_t> ReadNumber(const QString& text)
{
    CtIntegerField field;
    // A text that parses but leaves the field unset counts as no number, so callers have a single
    // case to test.
    if (!field.SetText(text) || field.IsUnset()) {
        return std::nullopt;
    }
    return field.GetValue();
}

QString WriteNumber(std::int32_t value)
{
    return CtIntegerField(value).GetText();
}

}  // namespace

QString tWindowPlacement::ToText() const
{
    const QStringList numbers = {WriteNumber(left),      WriteNumber(top),
                                 WriteNumber(width),     WriteNumber(height),
                                 WriteNumber(showState), WriteNumber(wasOpen != 0 ? 1 : 0)};
    return numbers.join(u' ');
}

std::optional<tWindowPlacement> tWindowPlacement::FromText(const QString& text)
{
    // Runs of blanks count as one separator. "10 20 300 200 7 5" gives a normal window (7 is no
    // known show state) with the flag 1, while "10 20 0 200 0 1" is refused for its width of 0.
    const QStringList parts = text.trimmed().toLower().split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 6) {
        return std::nullopt;
    }
    std::array<std::int32_t, 6> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::optional<std::int32_t> number = ReadNumber(parts[static_cast<qsizetype>(i)]);
        if (!number) {
            return std::nullopt;
        }
        numbers[i] = *number;
    }
    tWindowPlacement placement;
    placement.left = numbers[0];
    placement.top = numbers[1];
    placement.width = numbers[2];
    placement.height = numbers[3];
    // A window of no size cannot be shown again.
    if (placement.width <= 0 || placement.height <= 0) {
        return std::nullopt;
    }
    placement.showState =
        numbers[4] == kMaximised || numbers[4] == kMinimised ? numbers[4] : kNormal;
    placement.wasOpen = numbers[5] != 0 ? 1 : 0;
    return placement;
}

tWindowLayout::tWindowLayout(const std::vector<tLayoutKind>& kinds)
{
    for (const tLayoutKind& kind : kinds) {
        // Kind n must land at index n - 1, because the lookups compute the index from the number.
        // With the kinds 1, 2, 4, 5 the loop stops at 4 and only 1 and 2 exist.
        if (kind.kind != static_cast<int>(m_kinds.size()) + 1) {
            break;
        }
        m_kinds.push_back(kind);
    }
    // One slot more than there are kinds, since slot 0 belongs to the main frame. The vector is
    // not resized after this, which keeps the index checks in the other methods valid.
    m_placements.resize(m_kinds.size() + 1);
}

bool tWindowLayout::IsKind(int kind) const
{
    return kind >= 1 && kind <= GetLastKind();
}

QString tWindowLayout::GetKindName(int kind) const
{
    return IsKind(kind) ? m_kinds[static_cast<std::size_t>(kind - 1)].name : QString();
}

bool tWindowLayout::IsDialogKind(int kind) const
{
    return IsKind(kind) && m_kinds[static_cast<std::size_t>(kind - 1)].dialog;
}

const tWindowPlacement& tWindowLayout::GetPlacement(int kind) const
{
    // An unknown number is clamped, not refused: a negative one gives the main frame's placement,
    // one that is too large the last kind's. The setters ignore such numbers instead.
    return m_placements[static_cast<std::size_t>(std::clamp(kind, 0, GetLastKind()))];
}

void tWindowLayout::SetPlacement(int kind, const tWindowPlacement& placement)
{
    if (kind == 0 || IsKind(kind)) {
        m_placements[static_cast<std::size_t>(kind)] = placement;
    }
}

void tWindowLayout::SetWasOpen(int kind, bool wasOpen)
{
    if (kind == 0 || IsKind(kind)) {
        m_placements[static_cast<std::size_t>(kind)].wasOpen = wasOpen ? 1 : 0;
    }
}

void tWindowLayout::RecordOpenWindows(const std::vector<int>& stacking)
{
    // With seven kinds or more, a stacking of 7, 3, 0, 3, 1 gives the active kind 7, the sequence
    // 3, 1 and the open flags of 3 and 1. The main frame's own flag in slot 0 is not touched.
    m_activeKind = !stacking.empty() && IsKind(stacking.front()) ? stacking.front() : 0;
    for (int kind = 1; kind <= GetLastKind(); ++kind) {
        SetWasOpen(kind, false);
    }
    m_sequence.clear();
    for (const int kind : stacking) {
        if (kind >= 1 && kind <= kLastReopenedKind
            && std::find(m_sequence.begin(), m_sequence.end(), kind) == m_sequence.end()) {
            m_sequence.push_back(kind);
            SetWasOpen(kind, true);
        }
    }
}

void tWindowLayout::Load(const CtRegistry& registry,
                         const tWindowPlacement& currentMain,
                         std::int32_t timeLineHeight)
{
    plat::AssertUiThread();
    const QString mainText = registry.GetString(kSection, kMainName);
    tWindowPlacement main = currentMain;
    if (!mainText.isEmpty()) {
        // A stored text that does not parse is treated like a missing one, so the main frame stays
        // where it is now.
        main = tWindowPlacement::FromText(mainText).value_or(currentMain);
    }
    // The program never starts minimised.
    if (main.showState == tWindowPlacement::kMinimised) {
        main.showState = tWindowPlacement::kNormal;
    }
    m_placements[0] = main;

    int count = 0;
    for (int kind = 1; kind <= GetLastKind(); ++kind) {
        const std::optional<tWindowPlacement> stored =
            tWindowPlacement::FromText(registry.GetString(kSection, GetKindName(kind)));
        tWindowPlacement placement = stored.value_or(tWindowPlacement());
        // Only a stored placement takes the needed height; without one the defaults stand,
        // including their height of 200.
        if (stored && kind == kTimeLineKind && timeLineHeight > 0) {
            placement.height = timeLineHeight;
        }
        SetPlacement(kind, placement);
        // Counts the open flags as read, which limits the length of the sequence below. A kind
        // whose text is missing or bad has the default flag 0 and does not count.
        count += placement.wasOpen != 0 ? 1 : 0;
    }

    // The sequence holds as many kinds as were open, each once; a text with
    // anything but numbers is left as a whole.
    m_sequence.clear();
    const QStringList parts =
        registry.GetString(kSection, kSequenceName).trimmed().split(u' ', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // With two open kinds, "3 1 3 4" gives 3, 1, and the parts after them are not looked at. A
        // repeated number or one below 1 is skipped without using up a place.
        if (static_cast<int>(m_sequence.size()) >= count) {
            break;
        }
        const std::optional<std::int32_t> kind = ReadNumber(part);
        if (!kind) {
            m_sequence.clear();
            break;
        }
        if (*kind > 0
            && std::find(m_sequence.begin(), m_sequence.end(), *kind) == m_sequence.end()) {
            m_sequence.push_back(*kind);
        }
    }

    // Only a kind that can be reopened can be the active one.
    m_activeKind = registry.GetInt(kSection, kActiveName, 0);
    // RecordOpenWindows can leave a kind above 6 active and Save stores it, but it is read back as
    // 0.
    if (m_activeKind < 0 || m_activeKind > kLastReopenedKind) {
        m_activeKind = 0;
    }
}

bool tWindowLayout::Save(CtRegistry& registry) const
{
    plat::AssertUiThread();
    CtRegistry::WriteScope scope(registry);
    bool written = registry.SetString(kSection, kMainName, m_placements[0].ToText());
    for (int kind = 1; kind <= GetLastKind(); ++kind) {
        // The write stands before "&& written" so that it still runs after an earlier one failed;
        // the other way round, one failure would skip all the remaining values.
        written =
            registry.SetString(kSection, GetKindName(kind), GetPlacement(kind).ToText()) && written;
    }
    QStringList sequence;
    for (const int kind : m_sequence) {
        if (kind != 0) {
            sequence << WriteNumber(kind);
        }
    }
    written = registry.SetString(kSection, kSequenceName, sequence.join(u' ')) && written;
    written = registry.SetInt(kSection, kActiveName, m_activeKind) && written;
    // The scope is ended first for the same reason: End must run even when a write has failed.
    return scope.End() && written;
}

std::optional<int> tWindowLayout::NextShownKind(int from,
                                                bool forward,
                                                const std::function<bool(int)>& isShown) const
{
    const int last = GetLastKind();
    // Without a valid start the walk begins just outside the range, so the first kind tried is 1
    // going forward and the last kind going back. From 3 of 5 forward the order is 4, 5, 1, 2, 3:
    // the start itself comes last and is answered when it is the only one shown.
    int kind = IsKind(from) ? from : (forward ? 0 : last + 1);
    for (int step = 0; step < last; ++step) {
        kind = forward ? (kind >= last ? 1 : kind + 1) : (kind <= 1 ? last : kind - 1);
        if (isShown(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}
