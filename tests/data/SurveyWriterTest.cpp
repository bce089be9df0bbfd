/*
 * Tests that save a survey through tRVXDataFile and check what ends up on disk, in the store and
 * in the event log. The usual path builds or takes record bytes, opens them, optionally edits the
 * store, saves, and then either reopens the result and compares text dumps or reads the raw
 * records back. Dumps go through a normalising step first, because a saved file differs from its
 * source in the entries that name source files. The remaining tests cover saving through a link,
 * saves that fail or are cancelled, and closing after a save.
 */
#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"
#include "data/entries/CapturePosition.h"
#include "data/entries/FeatureStartEntry.h"
#include "data/entries/PositionEntry.h"
#include "data/features/AttributeValue.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/NoteFeature.h"
#include "data/features/TypedFeature.h"
#include "data/file/FeatureStore.h"
#include "data/rvx/RVXDiskFile.h"
#include "data/rvx/RVXFeatureEndRecord.h"
#include "data/rvx/RVXFeatureStartRecord.h"
#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RVXRecordReader.h"
#include "data/rvx/RVXStatisticsRecord.h"
#include "platform/kernel/ErrnoText.h"
#include "resources/ResourceIds.h"
#include "support/FileSizeLimit.h"
#include "support/OpenDataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace velmor::test;

/// The dump with the entries that name source files left out and the
/// entry numbers counted without them; the source-file numbers of entries
/// are dropped.
std::string Canonical(const std::string& dump)
{
    // Works in two passes. The first gives each kept entry its new number; the second rewrites the
    // lines. One pass would not do, since a line may refer to an entry that comes later in the
    // dump.
    const QStringList lines = QString::fromStdString(dump).split(u'\n', Qt::SkipEmptyParts);
    static const QRegularExpression entryLine(QStringLiteral("^(\\d+): (\\d+) (.*)$"));
    std::map<int, int> renumbered;
    int next = 0;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = entryLine.match(line);
        // Type 26 marks the entries that name source files. With entries 0 (type 26), 1 and 2, the
        // map becomes 1 to 0 and 2 to 1, and entry 0 gets no place in it.
        if (m.hasMatch() && m.captured(2) != u"26") {
            renumbered[m.captured(1).toInt()] = next++;
        }
    }
    // Maps an old entry number to its new one. Negative numbers stay as they are, and a number
    // with no kept entry becomes -2, so a reference to a dropped entry stays visible in the
    // comparison. The count comes before the subscript because std::map's operator[] would insert
    // a 0 for an unknown key.
    const auto number = [&](const QString& text) {
        const int old = text.toInt();
        return old < 0 ? text : QString::number(renumbered.count(old) ? renumbered[old] : -2);
    };
    // The two fields whose values are entry numbers, and so must follow the renumbering.
    static const QRegularExpression reference(QStringLiteral("(precision|r43)=(-?\\d+)"));
    static const QRegularExpression source(QStringLiteral(" source=-?\\d+"));
    static const QRegularExpression featureLine(QStringLiteral("^feature (\\d+): (.*)$"));
    QString text;
    for (QString line : lines) {
        if (const QRegularExpressionMatch m = entryLine.match(line); m.hasMatch()) {
            if (m.captured(2) == u"26") {
                continue;
            }
            line = QStringLiteral("%1: %2 %3")
                       .arg(number(m.captured(1)), m.captured(2), m.captured(3));
        } else if (const QRegularExpressionMatch f = featureLine.match(line); f.hasMatch()) {
            line = QStringLiteral("feature %1: %2").arg(number(f.captured(1)), f.captured(2));
        }
        // Source-file numbers go altogether rather than being mapped, since the entries they
        // belong with are left out.
        line.remove(source);
        // Rebuilds the line piece by piece: the text since the last match, the field name, then
        // the mapped number. Continuing the example above, "precision=2" comes out as
        // "precision=1". The tail after the last match is added below, which is also how a line
        // without references passes through whole.
        QString mapped;
        qsizetype at = 0;
        for (auto it = reference.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch r = it.next();
            mapped +=
                line.mid(at, r.capturedStart() - at) + r.captured(1) + u'=' + number(r.captured(2));
            at = r.capturedEnd();
        }
        text += mapped + line.mid(at) + u'\n';
    }
    return text.toStdString();
}

// Fixture for the save tests. It adds saving to a fresh path, finding features by kind and
// counting records in the last saved file to what tOpenDataFile offers.
class SurveyWrite : public tOpenDataFile
{
protected:
    QString Target(const char* name)
    {
        return QDir(MakeTempDir(QStringLiteral("saved"))).filePath(QString::fromLatin1(name));
    }

    /// Saves the open file to a new path and opens the saved file.
    std::string SaveAndReopen(const char* name)
    {
        const QString target = Target(name);
        // EXPECT is used here, not ASSERT, because GoogleTest's fatal assertions work only in
        // functions that return void.
        EXPECT_EQ(File().Save(target, nullptr), tRVXDataFile::kDone);
        // Opening the file again makes the dump show what a read of the saved bytes gives, not
        // what the store held at the time of the save.
        EXPECT_EQ(File().Open(target, nullptr, tRVXDataFile::kReadWrite, false),
                  tRVXDataFile::kDone);
        m_saved = target;
        return Canonical(Dump());
    }

    /// The first feature of the kind, with a reference the caller
    /// releases; null when there is none.
    tFeature* FirstOfKind(std::int32_t kind)
    {
        // Walks the entries in store order. Each feature that does not match is released at once,
        // so the one returned is the only reference left for the caller to give back.
        for (std::int32_t i = 0; i < File().GetEntryCount(); ++i) {
            tFeature* feature = m_manager.GetFeature(i);
            if (feature != nullptr && feature->GetKind() == kind) {
                return feature;
            }
            m_manager.ReleaseFeature(feature);
        }
        return nullptr;
    }

    /// The saved file's feature start and end records.
    std::pair<int, int> StartsAndEnds() const
    {
        // Reads from m_saved, so SaveAndReopen must have run first in the test.
        std::pair<int, int> count;
        for (const auto& item : ReadRecords(m_saved)) {
            count.first += item.record->GetType() == tRVXFeatureStartRecord::kType ? 1 : 0;
            count.second += item.record->GetType() == tRVXFeatureEndRecord::kType ? 1 : 0;
        }
        return count;
    }

    // Path of the file last written by SaveAndReopen; StartsAndEnds reads it.
    QString m_saved;
};

TEST_F(SurveyWrite, FilesReadBackAsTheyWereReadAndStayThatWay)
{
    // The first position lies 2.5 seconds before the header's start, so the whole second before it
    // is 3 seconds before that start.
    RvxBytes early = SurveyHeader();
    // A position before the header's start: the store starts between two
    // seconds, the header at the whole second before.
    SurveyDictionary(early)
        .Record(29, Position(0.001F, 0.002F, 3.0F, -2.5F))
        .Record(250, Text("Early note"))
        .Record(29, Position(0.001F, 0.002F, 3.0F, 0.25F));
    // Three sizes of input: a header alone, a full survey and the early one.
    for (const Bytes& bytes : {SurveyHeader().Get(), FullSurvey(), early.Get()}) {
        ASSERT_EQ(Open(bytes), tRVXDataFile::kDone);
        const std::string original = Canonical(Dump());
        EXPECT_EQ(SaveAndReopen("once.rvx"), original);
        // The second save starts from the file the first one wrote. A start time that was rounded
        // down again on each save would show up here as a difference from the original.
        EXPECT_EQ(SaveAndReopen("twice.rvx"), original);
        EXPECT_TRUE(BoxTexts().empty());
    }
}

// A start without its end, or an end without its start, would read back as
// a feature cut short: neither is written, and what lies between them reads
// back as positions outside features.
TEST_F(SurveyWrite, AFeatureCutShortInTheStoreIsNotWritten)
{
    ASSERT_EQ(Open(FullSurvey()), tRVXDataFile::kDone);
    const std::int32_t positions = File().GetFeatureStore().GetPositionCount();
    const CtTime at = kBaseTime + CtTimeSpan::FromSeconds(20.0);
    // Adds one position through the manager at the shared time; only the latitude differs between
    // calls.
    const auto position = [&](double latitude) {
        tCapturePosition input;
        input.x = kLatitude + latitude;
        input.y = kLongitude;
        input.z = 10.0;
        input.time = at;
        tPositionEntry entry = tPositionEntry::MakeFromInput(input, 0.0, false);
        m_manager.AddPositionRecord(entry, false);
    };
    tDataDictionary& dictionary = File().GetDataDictionary();
    std::int32_t index = -1;
    // The end goes in before the start on purpose. In the opposite order the two would enclose the
    // position between them and form a complete feature.
    tFeatureAttributes end(dictionary, 1);
    end.SetTime(at);
    ASSERT_FALSE(File().AddEntry(end, false, index).IsError());
    position(0.001);
    tFeatureStartEntry start = tFeatureStartEntry::MakeForFeatureType(dictionary, 1);
    start.SetTime(at);
    ASSERT_FALSE(File().AddEntry(start, false, index).IsError());
    position(0.002);

    SaveAndReopen("cut.rvx");
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front().toStdString();
    // Three pairs are those of the full survey; the lone end and the lone start add nothing to
    // either count, while both added positions are kept.
    EXPECT_EQ(StartsAndEnds(), std::make_pair(3, 3));
    EXPECT_EQ(File().GetFeatureStore().GetPositionCount(), positions + 2);
}

// Edits rewrite their entries in place: a store at its limit takes them, and
// the saved file opens whole under the same limit.
TEST_F(SurveyWrite, EditsAtAFullStoreAreSavedAndOpenWhole)
{
    ASSERT_EQ(Open(FullSurvey()), tRVXDataFile::kDone);
    // Set after the open, to exactly the number of entries present, so there is no room for an
    // edit that would append an entry.
    File().GetFeatureStore().LimitEntries(File().GetEntryCount());
    tFeature* pole = FirstOfKind(tFeature::kPoint);
    tFeature* road = FirstOfKind(tFeature::kLine);
    tFeature* note = FirstOfKind(tFeature::kNote);
    ASSERT_TRUE(pole != nullptr && road != nullptr && note != nullptr);
    auto* typed = static_cast<tTypedFeature*>(pole);
    typed->StoreAttributeValues({tAttributeValue::MakeNumber(99.5, 0)});
    // This is a local copy. The changed distance reaches the feature only through
    // SetFeatureRecordValues.
    tRVXOffsetRecord offset = typed->GetStartRecord()->GetOffsetRecord();
    offset.SetSlopeDistance(7.25F);
    typed->SetFeatureRecordValues(offset);
    road->Delete();
    ASSERT_TRUE(static_cast<tNoteFeature*>(note)->SetNoteText("Edited note"));
    // The references are given back before the save, because the reopen replaces the file's
    // contents; the features are looked up afresh afterwards.
    m_manager.ReleaseFeature(pole);
    m_manager.ReleaseFeature(road);
    m_manager.ReleaseFeature(note);

    SaveAndReopen("edited.rvx");
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front().toStdString();
    pole = FirstOfKind(tFeature::kPoint);
    // The deleted road is still found: deletion marks a feature and the mark is saved with it, so
    // the entry does not vanish from the file.
    road = FirstOfKind(tFeature::kLine);
    note = FirstOfKind(tFeature::kNote);
    ASSERT_TRUE(pole != nullptr && road != nullptr && note != nullptr);
    typed = static_cast<tTypedFeature*>(pole);
    EXPECT_DOUBLE_EQ(typed->GetAttributeRecord()->GetValue(0).GetNumber(), 99.5);
    EXPECT_FLOAT_EQ(typed->GetStartRecord()->GetOffsetRecord().GetSlopeDistance(), 7.25F);
    EXPECT_TRUE(road->IsDeleted());
    EXPECT_EQ(static_cast<tNoteFeature*>(note)->GetNoteText(), "Edited note");
    m_manager.ReleaseFeature(pole);
    m_manager.ReleaseFeature(road);
    m_manager.ReleaseFeature(note);
}

TEST_F(SurveyWrite, TheHeaderComesFirstThenTheDictionaryAndTheStatisticsLast)
{
    ASSERT_EQ(Open(FullSurvey()), tRVXDataFile::kDone);
    const QString target = Target("full.rvx");
    ASSERT_EQ(File().Save(target, nullptr), tRVXDataFile::kDone);
    const auto records = ReadRecords(target);
    // Sixteen is the least that keeps the fixed positions below apart: indexes 0 to 12 from the
    // front make 13 records, and the three statistics at the end make 16.
    ASSERT_GE(records.size(), 16U);

    const auto& header = static_cast<const tRVXFileHeaderRecord&>(*records[0].record);
    // The cast above is unchecked, so the type must be confirmed before any header field is read.
    ASSERT_EQ(header.GetType(), 255);
    // The store's time range starts with the measurement group's time.
    EXPECT_EQ(header.GetStartTime(), File().GetFeatureStore().GetStartTime().GetUnixSeconds());
    EXPECT_EQ(header.GetEndTime(), kStart + 14);
    // One less than the 13 the statistics count, since the header leaves out the deleted position.
    EXPECT_EQ(header.GetPositionCount(), 12U);
    EXPECT_EQ(header.GetHeaderMarkBits(), 1U);
    EXPECT_EQ(header.GetValue130(), 0);
    EXPECT_EQ(records[1].record->GetType(), 51);
    EXPECT_EQ(records[12].record->GetType(), 53);

    std::vector<int> flagged;
    for (const auto& item : records) {
        if (item.flag) {
            flagged.push_back(item.record->GetType());
        }
    }
    // The deleted note and the deleted position.
    EXPECT_EQ(flagged, (std::vector<int>{250, 29}));

    // Statistics of the 13 positions, the deleted one too; the height of positions without flag
    // 0x08 comes back without the height offset.
    const std::size_t n = records.size();
    // The last three records carry coordinates 7, 8 and 9 in that order; 9 is the height, which is
    // why the final record is read as such below.
    for (std::size_t c = 0; c < 3; ++c) {
        const auto& statistics =
            static_cast<const tRVXStatisticsRecord&>(*records[n - 3 + c].record);
        ASSERT_EQ(statistics.GetType(), 3);
        EXPECT_EQ(statistics.GetCoordinate(), 7 + static_cast<int>(c));
        EXPECT_EQ(statistics.GetCount(), 13);
    }
    const auto& height = static_cast<const tRVXStatisticsRecord&>(*records[n - 1].record);
    EXPECT_DOUBLE_EQ(height.GetMinimum(), 9.5);
    EXPECT_DOUBLE_EQ(height.GetMaximum(), 13.0);
}

// Chooses heights that a running minimum or maximum begun at a fixed value could get wrong. A
// minimum begun at 10000, for instance, would stay there instead of becoming 12010.
TEST_F(SurveyWrite, StatisticsStartFromTheFirstPosition)
{
    struct Case
    {
        const char* name;
        std::vector<float> heights;
        double minimum, maximum, mean, spread;
    };
    // Expected heights are 10 above the stored ones. The spread divides by the count less one:
    // 12010 and 12012 lie 1 either side of the mean 12011, the squares add up to 2, and 2 / 1
    // gives the root 1.414. Dividing by the count would give 1. With one position or none the
    // spread is 0.
    const Case cases[] = {
        {"no position", {}, 0.0, 0.0, 0.0, 0.0},
        {"one position above 10000 m", {12000.0F}, 12010.0, 12010.0, 12010.0, 0.0},
        {"two positions", {12000.0F, 12002.0F}, 12010.0, 12012.0, 12011.0, 1.4142135623730951},
        {"below -10000 m", {-20010.0F}, -20000.0, -20000.0, -20000.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RvxBytes file = SurveyHeader();
        float t = 1.0F;
        for (const float height : c.heights) {
            // Each position gets its own time, one second after the one before.
            file.Record(29, Position(0.0F, 0.0F, height, t++, 0x08));
        }
        ASSERT_EQ(Open(file.Get()), tRVXDataFile::kDone);
        const QString target = Target("statistics.rvx");
        ASSERT_EQ(File().Save(target, nullptr), tRVXDataFile::kDone);
        const auto records = ReadRecords(target);
        // Even a file without positions holds the header and three statistics records.
        ASSERT_GE(records.size(), 4U);
        const auto& height =
            static_cast<const tRVXStatisticsRecord&>(*records[records.size() - 1].record);
        ASSERT_EQ(height.GetCoordinate(), 9);
        EXPECT_EQ(height.GetCount(), static_cast<std::int32_t>(c.heights.size()));
        EXPECT_DOUBLE_EQ(height.GetMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ(height.GetMaximum(), c.maximum);
        EXPECT_DOUBLE_EQ(height.GetMean(), c.mean);
        EXPECT_DOUBLE_EQ(height.GetSpread(), c.spread);
    }
}

TEST_F(SurveyWrite, ASaveToAnotherPathRenamesTheSourceFileAndOpensTheNewFile)
{
    ASSERT_EQ(Open(FullSurvey()), tRVXDataFile::kDone);
    const QByteArray before = ReadFile(m_path);
    const QString target = Target("renamed.rvx");
    // Cleared after the open, so that the list compared below holds only what the save itself
    // reports.
    m_log.m_events.clear();
    ASSERT_EQ(File().Save(target, nullptr), tRVXDataFile::kDone);
    EXPECT_EQ(m_log.m_events, (Events{{12, -1}, {2, 0}, {8, -1}}));
    EXPECT_EQ(File().GetPathName(), target);
    EXPECT_FALSE(File().GetFeatureStore().IsModified());
    EXPECT_EQ(ReadFile(m_path), before);
    EXPECT_FALSE(QFile::exists(File().GetWorkingPath(tRVXDataFile::kSaveFileName)));
    // Uses the plain dump, because Canonical would drop this very entry: number 0, of type 26, now
    // carries the new file name.
    EXPECT_TRUE(Dump().starts_with("0: 26 00 \"renamed.rvx\"\n"));
    // The saved file is the open one: held against writers.
    plat::File writer;
    EXPECT_FALSE(writer.Open(target, plat::FileAccess::Write, plat::FileShare::DenyNone));
    // The state file names it.
    EXPECT_TRUE(ReadFile(File().GetWorkingPath("wdvel~sv.dat")).contains(target.toUtf8()));
}

// The file is opened and saved by the link's path, while contents and permissions are checked on
// the file behind it. A save that simply renamed its result over the given path would turn the
// link into an ordinary file.
TEST_F(SurveyWrite, ASaveThroughALinkReplacesTheFileItNamesAndKeepsItsPermissions)
{
    const QString real = Write(FullSurvey(), "real.rvx");
    const QString link = QFileInfo(real).absolutePath() + QStringLiteral("/link.rvx");
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(
        QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_EQ(File().Open(link, nullptr, tRVXDataFile::kReadWrite, false), tRVXDataFile::kDone);
    const QByteArray before = ReadFile(real);

    ASSERT_EQ(File().Save(link, nullptr), tRVXDataFile::kDone);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
    // The mask removes the file type bits and keeps the permission bits along with set-user,
    // set-group and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0640U);
    const QByteArray after = ReadFile(real);
    // Shows that the file behind the link really was rewritten; without this the permission check
    // would also pass for a save that did nothing.
    EXPECT_NE(after, before);
    // The saved file ends with the statistics.
    EXPECT_EQ(ReadRecords(real).back().record->GetType(), 3);
}

// Runs one save per fault and then checks the same things each time: the file's bytes, the open
// path, the modified state, leftover files, the message box and the hold on the old file.
TEST_F(SurveyWrite, AFailedOrCancelledSaveLeavesTheTargetAsItWas)
{
    RvxBytes file = SurveyHeader();
    file.Record(51, DictHeader("Long"))
        .Record(52, DictItem("POLE", "Pole", 0x21, "    "))
        .Record(52, DictItem("NOTE", "Note", 0x41, "POLE", 1, 1))
        .Record(54, DictDefinition(1, 0xcb, 2, 300))
        .Record(53, kDictEnd)
        .Record(48, FeatureStart(1, 1.0F))
        .Record(50, Code("POLE", 1.0F))
        .Record(29, Position(0.0F, 0.0F, 0.0F, 1.0F))
        .Record(49, FeatureEnd());
    // Thirty more positions make the file long enough to run into the size limit of the full-disk
    // case.
    for (int i = 0; i < 30; ++i) {
        file.Record(29, Position(0.0F, 0.0F, 0.0F, 2.0F + static_cast<float>(i)));
    }

    enum class Fault
    {
        Cancel,
        LongText,
        NoWorkingFolder,
        FullDisk,
        NoTargetFolder,
    };
    // A folder that does not exist. It serves both as the missing working folder and as the folder
    // of the unreachable target.
    const QString gone = QDir(m_folder).filePath(QStringLiteral("gone"));
    const QString goneTarget = QDir(gone).filePath(QStringLiteral("new.rvx"));
    // A failed save names the file, the system's reason and what to do.
    const auto expected = [&](Fault fault) {
        // This message names the open file and the folder that could not be written to; the one
        // for a missing target folder names the target path instead.
        const auto notWritten = [this](const QString& folder, int error) {
            return FormatMessage(LoadResString(5812),
                                 {QDir::toNativeSeparators(m_path),
                                  QDir::toNativeSeparators(folder), plat::ErrnoText(error)});
        };
        switch (fault) {
        case Fault::Cancel:
            return QString();
        case Fault::LongText:
            return LoadResString(str::kMessageValueTooLong);
        case Fault::NoWorkingFolder:
            return notWritten(gone, ENOENT);
        case Fault::FullDisk:
            return notWritten(m_folder, EFBIG);
        case Fault::NoTargetFolder:
            break;
        }
        return FormatMessage(LoadResString(5813),
                             {QDir::toNativeSeparators(goneTarget), plat::ErrnoText(ENOENT)});
    };
    const struct
    {
        const char* name;
        Fault fault;
        int answer;
    } cases[] = {
        {"Cancel", Fault::Cancel, tRVXDataFile::kCancelled},
        {"a text too long for a record", Fault::LongText, tRVXDataFile::kFailed},
        {"no working folder", Fault::NoWorkingFolder, tRVXDataFile::kFailed},
        {"a full disk", Fault::FullDisk, tRVXDataFile::kFailed},
        {"no target folder", Fault::NoTargetFolder, tRVXDataFile::kFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Open(file.Get()), tRVXDataFile::kDone);
        // The list of boxes grows over the cases, so each case compares against the count at its
        // own start.
        const std::size_t boxes = m_boxes.Boxes().size();
        QString target = m_path;
        const QByteArray before = ReadFile(m_path);
        std::optional<tFileSizeLimit> limit;
        if (c.fault == Fault::Cancel) {
            m_progress.m_cancelAfter = 3;
        } else if (c.fault == Fault::LongText) {
            // UpdateEntry takes the 246 characters without error, so it is the save that has to
            // refuse them.
            std::unique_ptr<tFeatureAttributes> attributes = File().LoadAttributeEntry(4);
            ASSERT_NE(attributes, nullptr);
            attributes->SetValue(0, tAttributeValue::MakeText(std::string(246, 'x'), 300, 0));
            ASSERT_FALSE(File().UpdateEntry(*attributes).IsError());
        } else if (c.fault == Fault::NoWorkingFolder) {
            File().SetWorkingFolder(gone);
        } else if (c.fault == Fault::FullDisk) {
            // The new file cannot grow past a few records.
            limit.emplace(rlim_t{256});
            ASSERT_TRUE(limit->IsSet());
        } else {
            target = goneTarget;
        }
        // Read after the fault is set up, because the long-text case edits the store first. A
        // failed save must leave this state alone, whichever value it has.
        const bool modified = File().GetFeatureStore().IsModified();

        EXPECT_EQ(File().Save(target, nullptr), c.answer);
        // The fault is lifted before the checks, so that neither they nor the next case's open run
        // under it. The working folder must also be back before GetWorkingPath is asked for a path
        // below.
        limit.reset();
        m_progress.m_cancelAfter = -1;
        File().SetWorkingFolder(m_folder);
        EXPECT_EQ(ReadFile(m_path), before);
        EXPECT_EQ(File().GetPathName(), m_path);
        EXPECT_EQ(File().GetFeatureStore().IsModified(), modified);
        EXPECT_FALSE(QFile::exists(File().GetWorkingPath(tRVXDataFile::kSaveFileName)));
        const QString message = expected(c.fault);
        if (message.isEmpty()) {
            EXPECT_EQ(m_boxes.Boxes().size(), boxes);
        } else {
            // Exactly one box per failure; the fatal form keeps back() from being read when no box
            // has appeared.
            ASSERT_EQ(m_boxes.Boxes().size(), boxes + 1);
            EXPECT_EQ(m_boxes.Boxes().back().text.toStdString(), message.toStdString());
        }
        // The old file is the open one again.
        plat::File writer;
        EXPECT_FALSE(writer.Open(m_path, plat::FileAccess::Write, plat::FileShare::DenyNone));
    }
}

// Tries a save that cannot succeed first, as the file must still be open for the second,
// successful one.
TEST_F(SurveyWrite, SaveAndCloseClosesOnlyAfterASave)
{
    ASSERT_EQ(Open(FullSurvey()), tRVXDataFile::kDone);
    m_log.m_events.clear();
    // The folder "gone" is never created, so the target cannot be written.
    EXPECT_EQ(File().SaveAndClose(QDir(m_folder).filePath(QStringLiteral("gone/x.rvx")), nullptr),
              tRVXDataFile::kFailed);
    EXPECT_EQ(m_log.m_events, (Events{{10, -1}, {12, -1}, {9, -1}}));
    EXPECT_TRUE(File().IsOpen());

    m_log.m_events.clear();
    const QString target = Target("closed.rvx");
    EXPECT_EQ(File().SaveAndClose(target, nullptr), tRVXDataFile::kDone);
    // The events 12, 2 and 8 are those of a plain save to another path. Here 10 comes before them,
    // and 7 and 8 follow once the file is closed. In the failed attempt above, 9 comes right after
    // 12.
    EXPECT_EQ(m_log.m_events, (Events{{10, -1}, {12, -1}, {2, 0}, {8, -1}, {7, -1}, {8, -1}}));
    EXPECT_FALSE(File().IsOpen());
    EXPECT_TRUE(File().GetPathName().isEmpty());
    EXPECT_TRUE(QFile::exists(target));
    // After the close no working files may remain in the folder, the state file "wdvel~sv.dat"
    // among them.
    EXPECT_TRUE(QDir(m_folder).entryList({QStringLiteral("wdvel~*")}, QDir::Files).isEmpty());
}

}  // namespace
