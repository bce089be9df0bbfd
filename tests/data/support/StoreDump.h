/*
 * Flattens a feature manager's data file into text in two passes over the entry indexes. The first
 * loads each entry by its index, and DumpEntry adds the fields that suit its dynamic type to the
 * index, type and flags. The second asks the manager for the feature at entries that can end one,
 * prints it and hands it back. Times are written relative to a base the caller passes in, so an
 * expected text holds only for the same base.
 */
#pragma once

// A canonical text of what a read put into a data file: one line per entry
// of the store, then one line per feature the manager makes of them. Tests
// compare it with the text they expect.

#include "data/entries/DoubleItemGroupEntry.h"
#include "data/entries/FeatureStartEntry.h"
#include "data/entries/ItemGroupEntry.h"
#include "data/entries/NoteEntry.h"
#include "data/entries/PositionEntry.h"
#include "data/entries/SourceFileEntry.h"
#include "data/features/AttributeValue.h"
#include "data/features/Feature.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureManager.h"
#include "data/file/RVXDataFile.h"
#include "platform/kernel/Unset.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

namespace velmor::test {

/// Seconds of a time after the base, "-" when unset.
inline QString SecondsAfter(const CtTime& time, const CtTime& base)
{
    // An unset base gives "-" too, and the test comes before the subtraction so that no difference
    // is taken from an unset time.
    if (time.IsUnset() || base.IsUnset()) {
        return QStringLiteral("-");
    }
    // The 'g' format drops trailing zeros: 5.5 seconds gives "5.5" and 14.0 gives "14". A time
    // before the base comes out negative.
    return QString::number((time - base).GetSeconds(), 'g', 10);
}

// Nine significant digits, so 0.907571211037051 reads "0.907571211"; a difference beyond them does
// not show in the dump.
inline QString Coordinate(double value)
{
    return IsSet(value) ? QString::number(value, 'g', 9) : QStringLiteral("unset");
}

// The part of an entry's line after its flags, starting with a space. An entry of a type not
// tested here gives an empty text, so its line ends after the flags.
inline QString DumpEntry(tStoreEntry& entry, const CtTime& base)
{
    QString text;
    // The first cast that succeeds decides the format, so a type derived from another one listed
    // here has to be tested before its base.
    if (auto* position = dynamic_cast<tPositionEntry*>(&entry)) {
        const tPoint3 point = position->GetPoint();
        // Only the first quality value is shown, and -1 stands for a position that has none.
        text = QStringLiteral(" %1 %2 %3 t=%4 flags=%5 quality=%6 precision=%7 r43=%8 source=%9")
                   .arg(Coordinate(point.x), Coordinate(point.y), Coordinate(point.z),
                        SecondsAfter(position->GetTime(), base))
                   .arg(position->GetFlags())
                   .arg(position->HasQuality() ? position->GetQuality().values[0] : -1.0)
                   .arg(position->GetPrecisionEntry())
                   .arg(position->GetRecord43Entry())
                   .arg(position->GetSourceFileEntry());
    } else if (auto* start = dynamic_cast<tFeatureStartEntry*>(&entry)) {
        text = QStringLiteral(" kind=%1 t=%2 type=%3")
                   .arg(start->GetStartRecord().GetKind())
                   .arg(SecondsAfter(start->GetTime(), base))
                   .arg(start->GetFeatureTypeIndex());
    } else if (auto* attributes = dynamic_cast<tFeatureAttributes*>(&entry)) {
        const tPoint3 point = attributes->GetPoint();
        text = QStringLiteral(" type=%1 t=%2 source=%3 at %4 %5 %6")
                   .arg(attributes->GetFeatureTypeIndex())
                   .arg(SecondsAfter(attributes->GetTime(), base))
                   .arg(attributes->GetSourceFileEntry())
                   .arg(Coordinate(point.x), Coordinate(point.y), Coordinate(point.z));
        // Both ends are inclusive. A negative first number ends the loop at once, so such an entry
        // shows no brackets.
        for (std::int32_t a = attributes->GetFirstAttributeNumber();
             a >= 0 && a <= attributes->GetLastAttributeNumber(); ++a) {
            const tAttributeValue value = attributes->GetValue(a);
            text += QStringLiteral(" [%1:").arg(a);
            if (value.IsEmpty()) {
                text += QStringLiteral("empty");
            } else if (value.GetKind() == tAttributeValue::kNumber) {
                text += QString::number(value.GetNumber(), 'g', 10);
            } else if (value.GetKind() == tAttributeValue::kText) {
                text += QStringLiteral("\"%1\"").arg(QString::fromStdString(value.GetText()));
            } else if (value.GetKind() == tAttributeValue::kMenuItem) {
                text += QStringLiteral("menu %1").arg(value.GetMenuItem());
            } else {
                // A kind without a format of its own still leaves its number in the text, so the
                // value does not vanish from the comparison.
                text += QStringLiteral("kind %1").arg(value.GetKind());
            }
            text += QLatin1Char(']');
        }
    } else if (auto* note = dynamic_cast<tNoteEntry*>(&entry)) {
        // Both values go into one arg call, which fills the places in a single pass: a note that
        // itself contains "%2" stays as written.
        text = QStringLiteral(" \"%1\" t=%2")
                   .arg(QString::fromLatin1(note->GetText().c_str()),
                        SecondsAfter(note->GetTime(), base));
    } else if (auto* source = dynamic_cast<tSourceFileEntry*>(&entry)) {
        text = QStringLiteral(" \"%1\"").arg(QString::fromLatin1(source->GetName().c_str()));
    } else if (auto* group = dynamic_cast<tDoubleItemGroupEntry*>(&entry)) {
        text = QStringLiteral(" items=%1").arg(group->GetItemCount());
    } else if (auto* items = dynamic_cast<tItemGroupEntry*>(&entry)) {
        text = QStringLiteral(" items=%1").arg(items->GetItemCount());
    }
    return text;
}

/// Every entry "index: type flags ..." and every feature "feature index:
/// kind positions deleted" by the entry that identifies it.
inline std::string DumpStore(CFeatureManager& manager, const CtTime& base)
{
    tRVXDataFile& file = manager.GetDataFile();
    QString text;
    for (std::int32_t i = 0; i < file.GetEntryCount(); ++i) {
        std::unique_ptr<tStoreEntry> entry;
        // Flags are hexadecimal, padded to two digits: 8 is written "08".
        text += QStringLiteral("%1: %2 %3")
                    .arg(i)
                    .arg(file.GetEntryType(i))
                    .arg(file.GetEntryFlags(i), 2, 16, QLatin1Char('0'));
        // An entry that fails to load keeps its line with index, type and flags, so the numbering
        // of the dump has no gaps.
        if (!file.LoadEntry(i, entry).IsError() && entry) {
            text += DumpEntry(*entry, base);
        }
        text += QLatin1Char('\n');
    }
    for (std::int32_t i = 0; i < file.GetEntryCount(); ++i) {
        // Features are known by their last entry: the attribute entry of a
        // typed feature, a note's own entry, a run's last position.
        const std::int32_t type = file.GetEntryType(i);
        const bool runEnd = (file.GetEntryFlags(i) & tRVXDataFile::kRunEnd) != 0;
        if (type != tFeatureAttributes::kType && type != tNoteEntry::kType && !runEnd) {
            continue;
        }
        tFeature* feature = manager.GetFeature(i);
        if (feature == nullptr) {
            continue;
        }
        // The feature found through entry i may be identified by another entry. Printing it only
        // where the two match keeps it from appearing again under an entry that merely belongs to
        // it.
        if (feature->GetEntryIndex() == i) {
            text += QStringLiteral("feature %1: kind=%2 positions=%3%4\n")
                        .arg(i)
                        .arg(feature->GetKind())
                        .arg(feature->GetPositionCount())
                        .arg(feature->IsDeleted() ? QStringLiteral(" deleted") : QString());
        }
        // Each feature obtained is released, including one that was not printed, and is not used
        // after this.
        manager.ReleaseFeature(feature);
    }
    return text.toStdString();
}

}  // namespace velmor::test
