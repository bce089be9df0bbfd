/*
 * Runs whole data files through Open and checks what comes of them: store entries, the features
 * built from them, events, message boxes and working files. Most files are built record by record
 * in memory, written to disk and opened through the fixture, whose log, box recorder and fake
 * progress note what the read does. Further tests save and read again, cancel, recover after a
 * crash, and run into limits on file size and entry count. Log and boxes grow throughout a test,
 * so checks after a second open clear the log or count from what was there before.
 */
#include "comui/ui/ProgressDialog.h"
#include "comui/ui/WidgetProgressHost.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"
#include "core/settings/ProgramSettings.h"
#include "data/features/Feature.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/features/Position.h"
#include "data/file/EntryIndex.h"
#include "data/file/FeatureStore.h"
#include "data/file/RVXDataFile.h"
#include "data/rvx/RVXStatus.h"
#include "platform/kernel/ErrnoText.h"
#include "platform/kernel/File.h"
#include "platform/kernel/Services.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/FakeProgress.h"
#include "support/FeatureStoreFill.h"
#include "support/FileSizeLimit.h"
#include "support/MillionPositionFile.h"
#include "support/OpenDataFile.h"
#include "support/ProgramStrings.h"
#include "support/StoreDump.h"
#include "support/SurveyFixtures.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace velmor::test;

using SurveyRead = tOpenDataFile;

// The dump lists the entries by index with their type first, then the features. A feature goes by
// the index of its closing entry, so the one started at 8 is feature 11. A run of positions
// outside features goes by its last position: entries 4 to 7 are feature 7.
TEST_F(SurveyRead, AFileReadsIntoTheStoreAndItsFeatures)
{
    ASSERT_EQ(Open(FullSurvey()), tRVXDataFile::kDone);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(m_log.m_events, (Events{{0, -1}, {11, -1}, {5, -1}, {8, -1}}));
    EXPECT_TRUE(File().IsOpen());
    EXPECT_EQ(File().GetPathName(), m_path);
    EXPECT_EQ(File().GetAccessMode(), tRVXDataFile::kReadWrite);
    EXPECT_EQ(File().GetHeaderMark(), 1);
    EXPECT_FALSE(File().GetFeatureStore().IsModified());
    // The entry for the source file is stored ahead of the file's own header, so it is entry 0 and
    // the positions name it with source=0. Once the marker for day2.rvx has made entry 26, the
    // next position names 26.
    EXPECT_EQ(File().GetSourceFileEntry(), 0);
    // The height offset of 1.5 m is taken off heights without flag 0x08;
    // the quality record of another time is dropped; the name is cut to
    // its attribute's six characters; the stray satellite item is ignored.
    EXPECT_EQ(Dump(), R"(0: 26 00 "survey.rvx"
1: 1 00
2: 3 00
3: 21 00
4: 8 00 0.908571211 0.0892664627 11.5 t=1 flags=0 quality=-1 precision=-1 r43=-1 source=0
5: 8 00 0.908571211 0.0892664627 11.5 t=2 flags=0 quality=1.5 precision=-1 r43=-1 source=0
6: 8 00 0.908571211 0.0892664627 11.5 t=3 flags=0 quality=-1 precision=-1 r43=-1 source=0
7: 8 08 0.908571211 0.0892664627 13 t=4 flags=8 quality=-1 precision=-1 r43=-1 source=0
8: 2 00 kind=1 t=5 type=0
9: 8 00 0.910571211 0.0912664628 9.5 t=5.5 flags=0 quality=-1 precision=-1 r43=-1 source=0
10: 8 00 0.910571211 0.0912664628 9.5 t=6 flags=0 quality=-1 precision=-1 r43=-1 source=0
11: 9 00 type=0 t=6 source=0 at unset unset unset [0:12.5] [1:"Old oa"]
12: 2 00 kind=2 t=7 type=1
13: 27 00
14: 8 00 0.912571211 0.0932664627 9.5 t=8 flags=0 quality=-1 precision=-1 r43=-1 source=0
15: 8 00 0.912571211 0.0932664627 9.5 t=9 flags=0 quality=-1 precision=-1 r43=-1 source=0
16: 28 00
17: 8 00 0.914571211 0.095266463 9.5 t=10 flags=0 quality=-1 precision=-1 r43=-1 source=0
18: 9 00 type=1 t=10 source=0 at unset unset unset [2:menu 1]
19: 2 00 kind=3 t=11 type=2
20: 8 00 0.907571211 0.0872664626 9.5 t=11 flags=0 quality=-1 precision=-1 r43=-1 source=0
21: 8 00 0.908571211 0.0872664626 9.5 t=12 flags=0 quality=-1 precision=-1 r43=-1 source=0
22: 8 00 0.907571211 0.0882664626 9.5 t=13 flags=0 quality=-1 precision=-1 r43=-1 source=0
23: 9 00 type=2 t=13 source=0 at unset unset unset
24: 10 00 "A plain note" t=13
25: 12 00 ":a colon note" t=13
26: 26 00 "day2.rvx"
27: 10 00 "Source file: day2.rvx" t=13
28: 10 01 "Deleted note" t=13
29: 8 09 0.907571211 0.0872664626 9.5 t=14 flags=0 quality=-1 precision=-1 r43=-1 source=26
30: 17 00 items=2
31: 25 00 items=2
32: 999 00
feature 7: kind=6 positions=4
feature 11: kind=2 positions=1
feature 18: kind=4 positions=2
feature 23: kind=5 positions=3
feature 24: kind=1 positions=0
feature 27: kind=1 positions=0
feature 28: kind=1 positions=0 deleted
feature 29: kind=6 positions=1
)");
}

TEST_F(SurveyRead, AHeaderAloneOpens)
{
    ASSERT_EQ(Open(SurveyHeader().Get()), tRVXDataFile::kDone);
    // Compared with the full survey, event 11 is missing, as this file brings no dictionary.
    EXPECT_EQ(m_log.m_events, (Events{{0, -1}, {5, -1}, {8, -1}}));
    EXPECT_EQ(Dump(), "0: 26 00 \"survey.rvx\"\n1: 1 00\n");
    // The state file names the open file and keeps the header's mark bits.
    const QByteArray state = ReadFile(File().GetWorkingPath("wdvel~sv.dat"));
    // The lengths are given because the bytes contain zeros, at which a plain literal would end.
    // The path stands between the two pieces in UTF-8, with no length of its own.
    EXPECT_EQ(state,
              QByteArray("\x00\x02\x00\x00\x00", 5) + m_path.toUtf8() + QByteArray("\x00\x01", 2));
}

TEST_F(SurveyRead, AFileThatCannotBeReadEndsClosedWithItsMessage)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        int message;
    };
    // The reads fail at different depths: on a dictionary where a survey is expected, inside a
    // record whose body ends too soon, and on a file with no record at all. Each must end in the
    // same closed state, with one message.
    const Case cases[] = {
        {"a dictionary first", RvxBytes().Record(51, DictHeader("D")).Record(53, kDictEnd).Get(),
         5180},
        {"a waypoint dictionary", WaypointFile(), 5180},
        {"a body cut short", SurveyHeader().Record(29, Position(0, 0, 0, 1), CutFrame(10)).Get(),
         5792},
        {"an empty file", Bytes(), 5792},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.m_events.clear();
        // The boxes of earlier cases are still listed, so the count is compared with the one
        // before this open.
        const std::size_t boxes = m_boxes.Boxes().size();
        EXPECT_EQ(Open(c.bytes), tRVXDataFile::kFailed);
        ASSERT_EQ(m_boxes.Boxes().size(), boxes + 1);
        EXPECT_EQ(m_boxes.Boxes().back().text, LoadResString(c.message));
        EXPECT_FALSE(File().IsOpen());
        EXPECT_TRUE(File().GetPathName().isEmpty());
        EXPECT_EQ(File().GetEntryCount(), 0);
        // What comes before the last three events depends on how far the read got, so just the end
        // of the log is compared. The size check is an ASSERT because end() - 3 would lie outside
        // a shorter log.
        ASSERT_GE(m_log.m_events.size(), 3U);
        EXPECT_EQ(Events(m_log.m_events.end() - 3, m_log.m_events.end()),
                  (Events{{10, -1}, {7, -1}, {8, -1}}));
        // A failed open has to take its working files with it, since files left in this folder are
        // what a later recovery looks for.
        EXPECT_TRUE(QDir(m_folder).entryList({QStringLiteral("wdvel~*")}, QDir::Files).isEmpty());
    }
}

TEST_F(SurveyRead, AFileThatIsNotThereIsNotOpened)
{
    EXPECT_EQ(File().Open(QDir(m_folder).filePath(QStringLiteral("none.rvx")), nullptr,
                          tRVXDataFile::kReadWrite, false),
              tRVXDataFile::kFailed);
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{LoadResString(str::kMessageOpenFailed)}));
    // With no file open, a missing path is turned down before any event is sent. When another file
    // is open, the same call closes that one first and sends the events of closing.
    EXPECT_TRUE(m_log.m_events.empty());
    EXPECT_FALSE(File().IsOpen());
}

TEST_F(SurveyRead, AYesSilencesItsQuestionsForTheRead)
{
    RvxBytes file = SurveyHeader();
    // The boxes answer Yes, and the answer stands for the rest of the read. It reaches beyond the
    // record that raised it: the Yes to 8046 covers 5183 as well, and the one for code XXXX in
    // record 50 also covers the value in record 251. The point left open at the end does not stop
    // the read.
    SurveyDictionary(file)
        .Record(86, SegmentStart())                   // 8046, Yes
        .Record(49, FeatureEnd())                     // 5183: silenced
        .Record(87, SegmentEnd())                     // 8046: silenced
        .Record(50, Code("XXXX", 1.0F))               // 5184, Yes
        .Record(251, NumberValue("HGHT", 1.0F, 2.0))  // 5184: silenced
        .Record(48, FeatureStart(1, 2.0F))
        .Record(86, SegmentStart())            // 8046 in a point feature: silenced
        .Record(29, Position(0, 0, 0, 2.0F));  // the point is never ended
    ASSERT_EQ(Open(file.Get()), tRVXDataFile::kDone);
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{LoadResString(str::kQuestionSegmentOutOfPlace),
                                                LoadResString(str::kQuestionUnknownCode)}));
    for (const auto& box : m_boxes.Boxes()) {
        EXPECT_EQ(box.owner, nullptr);
        // The low four bits of the box type choose the buttons and the bits above them hold the
        // icon and other options, so the mask compares the buttons alone.
        EXPECT_EQ(box.type & 0xfU, plat::MB_YESNO);
    }
}

TEST_F(SurveyRead, ANoOrCancelEndsTheOpenQuietly)
{
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file).Record(29, Position(0, 0, 0, 1.0F)).Record(86, SegmentStart());
    // Set ahead of the open, because the box comes up and is answered inside it. The No leads to
    // no second box, so the question stays the one text in the list.
    m_boxes.Answer(plat::IDNO);
    EXPECT_EQ(Open(file.Get()), tRVXDataFile::kCancelled);
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{LoadResString(str::kQuestionSegmentOutOfPlace)}));
    EXPECT_FALSE(File().IsOpen());
    EXPECT_EQ(m_log.m_events, (Events{{0, -1}, {11, -1}, {10, -1}, {7, -1}, {8, -1}}));

    m_log.m_events.clear();
    // This time the stop comes from the progress and not from a box, so the count of boxes stays
    // at the one left by the first half. The main window has to be enabled again afterwards,
    // although the read did not reach its end.
    m_progress.m_cancelAfter = 2;
    RvxBytes many = SurveyHeader();
    SurveyDictionary(many);
    for (int i = 0; i < 20; ++i) {
        many.Record(29, Position(0, 0, 0, static_cast<float>(i)));
    }
    EXPECT_EQ(Open(many.Get()), tRVXDataFile::kCancelled);
    EXPECT_EQ(m_boxes.Boxes().size(), 1U);
    EXPECT_FALSE(File().IsOpen());
    EXPECT_TRUE(m_progress.m_mainWindowEnabled);
}

/// Clicks the progress dialog's Cancel as the window system delivers a
/// click, through the dialog's window, once the read is a fifth done. It
/// acts from an object timer, which runs while the work does, as the
/// widgets' own timers do.
class tCancelClicker : public QObject
{
public:
    explicit tCancelClicker(QWidget& mainWindow)
        : m_mainWindow(mainWindow)
    {
        // A tick each 5 ms is frequent enough to meet the dialog between a fifth and the end of a
        // long read. The ticks arrive while Open is still running, because the read lets events be
        // handled.
        m_timer = startTimer(5);
    }

    // Stays -1 until the click. The timer sees from it whether the work is done, and the test
    // whether the click came at all.
    int m_percentAtClick = -1;
    int m_lastPercent = -1;
    std::chrono::steady_clock::time_point m_clickedAt;

protected:
    void timerEvent(QTimerEvent* /*event*/) override
    {
        // The dialog comes and goes with the open, so it is looked up again at each tick. While it
        // is missing, hidden, below 20 percent or without a native window to send the click to,
        // the tick does nothing and the next one tries again.
        auto* dialog = m_mainWindow.findChild<CProgressDialog*>();
        if (m_percentAtClick >= 0 || dialog == nullptr || !dialog->isVisible()
            || dialog->GetPercentComplete() < 20 || dialog->windowHandle() == nullptr) {
            return;
        }
        // Set before the click is sent, since sending it may handle further timer events; those
        // then return at the check above and cannot click twice.
        m_percentAtClick = dialog->GetPercentComplete();
        m_lastPercent = m_percentAtClick;
        // Connected ahead of the click, so that progress made after it is caught. With this object
        // as the context, the connection ends when the clicker is destroyed.
        connect(dialog->findChild<QProgressBar*>(), &QProgressBar::valueChanged, this,
                [this](int value) { m_lastPercent = value; });
        QPushButton* cancel = dialog->GetCancelButton();
        // The click goes to the window, not to the button, so the centre of the button is turned
        // into coordinates of the dialog, which are those of its window.
        const QPoint at = cancel->mapTo(dialog, cancel->rect().center());
        // Taken before the click is sent, so the time printed by the test includes its delivery.
        m_clickedAt = std::chrono::steady_clock::now();
        QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, at);
        killTimer(m_timer);
    }

private:
    QWidget& m_mainWindow;
    int m_timer = 0;
};

TEST_F(SurveyRead, ARealClickOnCancelEndsALongReadAtOnce)
{
    QWidget mainWindow;
    mainWindow.show();
    // The widget host takes the place of the fixture's fake progress for this test, so the read
    // shows a true dialog under mainWindow. The scope is declared after the window and the host
    // and is therefore undone before either is destroyed.
    CtWidgetProgressHost host;
    host.SetMainWindow(&mainWindow);
    const plat::ServiceScope<CtProgressHost> scope(host);
    m_path = GenerateSurvey(QStringLiteral("cancel-100k.rvx"), false, 100000, 1600000000);

    // Has to exist before Open is called, since Open returns only when the read has ended, and the
    // timer must fire while it runs.
    tCancelClicker clicker(mainWindow);
    EXPECT_EQ(File().Open(m_path, nullptr, tRVXDataFile::kReadWrite, false),
              tRVXDataFile::kCancelled);
    const auto ended = std::chrono::steady_clock::now();
    ASSERT_GE(clicker.m_percentAtClick, 20) << "the click never came";
    // The read stopped at the click, far from the end of the file.
    EXPECT_LE(clicker.m_lastPercent, clicker.m_percentAtClick + 1);
    std::printf("Cancel: %.1f ms from the click to the end of the open\n",
                std::chrono::duration<double, std::milli>(ended - clicker.m_clickedAt).count());
    // Closed, with no message, and no working file of the read left.
    EXPECT_FALSE(File().IsOpen());
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(QDir(m_folder).entryList({QStringLiteral("wdvel~*")}, QDir::Files), QStringList());
    EXPECT_TRUE(mainWindow.isEnabled());
}

/// A data file from a plan: r a position outside features, l a line of two
/// positions, and L, A, P a deleted line, area and point of three.
Bytes PlannedSurvey(std::string_view plan)
{
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file);
    float seconds = 1.0F;
    // Each position takes the next whole second and a first coordinate made from it, so no two are
    // alike. Features use the same counter without moving it, so a feature starts at the second of
    // its first position.
    const auto position = [&] {
        file.Record(29, Position(0.001F * seconds, 0.001F, 1.0F, seconds));
        seconds += 1.0F;
    };
    for (const char step : plan) {
        if (step == 'r') {
            position();
            continue;
        }
        // The deleted frame goes on the start, the code and the end, while the positions between
        // them are written as live. They have no live feature of their own and must turn up in a
        // run outside features: in the plan rrA the last three of five positions are of this kind.
        const bool deleted = step != 'l';
        const RvxFrame frame = deleted ? DeletedFrame() : RvxFrame();
        const std::uint8_t kind = step == 'P' ? 1 : step == 'A' ? 3 : 2;
        const char* code = kind == 1 ? "POLE" : kind == 3 ? "PARK" : "ROAD";
        file.Record(48, FeatureStart(kind, seconds), frame).Record(50, Code(code, seconds), frame);
        for (int i = 0; i < (deleted ? 3 : 2); ++i) {
            position();
        }
        file.Record(49, FeatureEnd(), frame);
    }
    return file.Get();
}

/// Every live position entry of the file is in exactly one list of a live
/// feature (the runs outside features among them); deleted features list
/// none.
void ExpectEachPositionOnce(CFeatureManager& manager)
{
    tRVXDataFile& file = manager.GetDataFile();
    // Counts how often each position entry is listed. An index never seen gives 0, so the check
    // for exactly 1 fails for a position in no list as well as for one in two lists.
    std::map<std::int32_t, int> found;
    tFeatureIterator features(manager);
    for (tFeature* feature = features.First(); feature != nullptr; feature = features.Next()) {
        if (feature->IsDeleted()) {
            EXPECT_EQ(feature->GetPositionCount(), 0) << "deleted " << feature->GetEntryIndex();
            continue;
        }
        for (const auto& position : feature->GetPositions()) {
            ++found[position->GetEntryIndex()];
        }
    }
    // This pass goes through the store and not through the features, because a position that no
    // feature lists could not be found from their side. Flagged entries are left out.
    for (std::int32_t i = 0; i < file.GetEntryCount(); ++i) {
        if (file.GetEntryType(i) == tFeature::kEntryPosition && !file.IsEntryFlagged(i)) {
            EXPECT_EQ(found[i], 1) << "position entry " << i;
        }
    }
    // The reverse check: an index that a feature lists must belong to a position entry.
    for (const auto& [entry, count] : found) {
        EXPECT_EQ(file.GetEntryType(entry), tFeature::kEntryPosition) << entry;
    }
}

TEST_F(SurveyRead, EveryLivePositionIsInOneFeatureWhateverTheCacheSize)
{
    // The plans put deleted features first, last, side by side, and next to runs and live lines.
    // In rrLrrlr there are ten positions; the line keeps those at 8 s and 9 s, and the other
    // eight, the three inside the deleted line among them, have to be in runs.
    for (const char* plan :
         {"rrLrrlr", "rrArrlrr", "rrPrrlr", "LrrArrPrr", "rrLPr", "rrlLl", "rrA"}) {
        SCOPED_TRACE(plan);
        const QString source = Write(PlannedSurvey(plan));
        const QString saved = QDir(MakeTempDir(QStringLiteral("saved"))).filePath("saved.rvx");
        // Read, saved by the program, read again: the same lists.
        for (const QString& path : {source, saved}) {
            SCOPED_TRACE(path.toStdString());
            // The lists must not depend on whether a feature is still held in the cache or has to
            // be made again from the store.
            for (const int cacheSize : {0, 10, 1000}) {
                SCOPED_TRACE(cacheSize);
                m_settings.SetFeatureCacheSize(cacheSize);
                ASSERT_EQ(File().Open(path, nullptr, tRVXDataFile::kReadWrite, false),
                          tRVXDataFile::kDone);
                ExpectEachPositionOnce(m_manager);
                // The saved file is made once, during the pass over the source. The outer loop
                // opens it in its second pass, so the source has to come first in the list.
                if (path == source && cacheSize == 10) {
                    ASSERT_EQ(File().Save(saved, nullptr), tRVXDataFile::kDone);
                }
                File().DoClose();
            }
        }
    }
}

/// Each feature the file reads into, in entry order: its kind and the
/// seconds of its positions.
std::vector<std::string> FeatureSummary(CFeatureManager& manager, const CtTime& base)
{
    std::vector<std::string> summary;
    tFeatureIterator features(manager);
    for (tFeature* feature = features.First(); feature != nullptr; feature = features.Next()) {
        std::string line = "kind " + std::to_string(feature->GetKind()) + ":";
        for (const auto& position : feature->GetPositions()) {
            // The blank goes in front of each number, so a feature without positions, such as a
            // note, ends at its colon.
            line += ' ' + SecondsAfter(position->GetTime(), base).toStdString();
        }
        summary.push_back(line);
    }
    return summary;
}

TEST_F(SurveyRead, ACombinedFilesRunsStaySplitAfterASave)
{
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file)
        .Record(29, Position(0.001F, 0.001F, 1.0F, 1.0F))
        .Record(29, Position(0.002F, 0.001F, 1.0F, 2.0F))
        .Record(250, Text("***C:\\GPS\\day2.ssf***"))
        .Record(29, Position(0.003F, 0.001F, 1.0F, 3.0F))
        .Record(29, Position(0.004F, 0.001F, 1.0F, 4.0F));
    ASSERT_EQ(Open(file.Get()), tRVXDataFile::kDone);
    // Kept as text, so it outlives the close below and can be compared with the features of the
    // saved file.
    const std::vector<std::string> first = FeatureSummary(m_manager, kBaseTime);
    // The marker ends the first input's run; its note stands between.
    EXPECT_EQ(first, (std::vector<std::string>{"kind 6: 1 2", "kind 1:", "kind 6: 3 4"}));

    const QString saved = QDir(MakeTempDir(QStringLiteral("saved"))).filePath("saved.rvx");
    ASSERT_EQ(File().Save(saved, nullptr), tRVXDataFile::kDone);
    File().DoClose();
    ASSERT_EQ(File().Open(saved, nullptr, tRVXDataFile::kReadWrite, false), tRVXDataFile::kDone);
    // For this to hold, the saved file must still mark the place where day2.ssf begins.
    EXPECT_EQ(FeatureSummary(m_manager, kBaseTime), first);
    // The note reads as it did, and the positions name their source again.
    const std::string dump = Dump();
    EXPECT_NE(dump.find("10 00 \"Source file: day2.ssf\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("26 00 \"day2.ssf\""), std::string::npos) << dump;
}

TEST_F(SurveyRead, MeasurementGroupsCarryTheTimeIntoTheNextWeek)
{
    // The base time is Saturday 12:00, second 561600 of its GPS week.
    RvxBytes file = SurveyHeader();
    // The header counts milliseconds of the week. 562600000 is second 562600, 1000 s after the
    // base. 3600000 is second 3600, less than the one before it, so it is taken to lie in the next
    // week: 604800 - 561600 + 3600 = 46800 s after the base. The notes take on the time then in
    // force, which makes it visible in the dump.
    file.Record(29, Position(0, 0, 0, 0.0F))
        .Record(70, MeasurementHeader(562600000.0, 0))  // later in the week
        .Record(250, Text("same week"))
        .Record(70, MeasurementHeader(3600000.0, 0))  // earlier: the next week
        .Record(250, Text("next week"));
    ASSERT_EQ(Open(file.Get()), tRVXDataFile::kDone);
    const std::string dump = Dump();
    EXPECT_NE(dump.find("\"same week\" t=1000\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"next week\" t=46800\n"), std::string::npos) << dump;
}

TEST_F(SurveyRead, BadNumbersGiveUnsetValues)
{
    RvxBytes file;
    // The first base coordinate is not a number and the second offset is infinite, so both sums
    // come out unset, while the height of 10 + 0 is kept. A time of 3e38 s is beyond what a time
    // can hold and is dumped as a dash. The open itself still succeeds.
    file.Record(255, FileHeader(kStart, std::nan(""), kLongitude, 10.0))
        .Record(29, Position(0.001F, std::numeric_limits<float>::infinity(), 0, 3e38F));
    ASSERT_EQ(Open(file.Get()), tRVXDataFile::kDone);
    const std::string dump = Dump();
    EXPECT_NE(dump.find("2: 8 08 unset unset 10 t=- flags=0"), std::string::npos) << dump;
}

/// The point stored for the first Flagpin of the store; unset when none.
tPoint3 FlagpinPoint(CFeatureManager& manager)
{
    tRVXDataFile& file = manager.GetDataFile();
    for (std::int32_t i = 0; i < file.GetEntryCount(); ++i) {
        // Each index is tried, and null comes back where it names no feature. A feature obtained
        // this way has to be released, so the point is copied out first and the release stands
        // ahead of the return.
        tFeature* feature = manager.GetFeature(i);
        tPoint3 point;
        const bool found = feature != nullptr && feature->GetKind() == tFeature::kFlagpin;
        if (found) {
            // The cast relies on the kind checked just before; another kind of feature need not be
            // of this class.
            point = static_cast<tTypedFeature*>(feature)->GetAttributeRecord()->GetPoint();
        }
        manager.ReleaseFeature(feature);
        if (found) {
            return point;
        }
    }
    return {};
}

TEST_F(SurveyRead, AFlagpinWaitsPastDeletedPositions)
{
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file)
        .Record(29, Position(0.001F, 0, 0, 1.0F))
        .Record(48, FeatureStart(4, 2.0F))
        .Record(50, Code("POLE", 2.0F))
        .Record(49, FeatureEnd())
        .Record(29, Position(0.002F, 0, 0, 3.0F), DeletedFrame())
        .Record(29, Position(0.005F, 0, 0, 5.0F));
    ASSERT_EQ(Open(file.Get()), tRVXDataFile::kDone);
    // Between the live positions at 1 s and 5 s, a quarter of the way.
    const tPoint3 point = FlagpinPoint(m_manager);
    // One second of four gives 0.001 + 0.25 * 0.004 = 0.002. Had the deleted position at 3 s been
    // used, the Flagpin would lie halfway between 0.001 and 0.002, at 0.0015, far outside the
    // tolerance.
    EXPECT_NEAR(point.x, kLatitude + 0.002, 1e-6);
    EXPECT_NEAR(point.y, kLongitude, 1e-9);
}

TEST_F(SurveyRead, AnInternalOpenNamesNoFileAndLetsItGo)
{
    // The last argument makes the open internal. The caption then shows a fixed text where the
    // path would stand.
    ASSERT_EQ(Open(SurveyHeader().Get(), tRVXDataFile::kReadOnly, true), tRVXDataFile::kDone);
    ASSERT_FALSE(m_progress.m_captions.empty());
    EXPECT_EQ(m_progress.m_captions.front(),
              LoadResString(str::kCaptionReading)
                  .replace(QStringLiteral("%1"), LoadResString(str::kTextCombinedFiles)));
    EXPECT_EQ(File().GetAccessMode(), tRVXDataFile::kReadOnly);
    plat::File writer;
    // A writer gets in while the data file still counts as open, so the source is not held. After
    // an ordinary open the same call fails, as the next test shows.
    EXPECT_TRUE(writer.Open(m_path, plat::FileAccess::Write, plat::FileShare::DenyNone));
}

TEST_F(SurveyRead, OpeningAnotherFileClosesTheFirst)
{
    ASSERT_EQ(Open(SurveyHeader().Get()), tRVXDataFile::kDone);
    plat::File writer;
    // An open file is held against writers. The same writer succeeds at the end, because the first
    // file is closed before the new path is tried, and the failure of the new one does not bring
    // it back.
    EXPECT_FALSE(writer.Open(m_path, plat::FileAccess::Write, plat::FileShare::DenyNone));
    const QString first = m_path;
    m_log.m_events.clear();
    EXPECT_EQ(File().Open(QDir(m_folder).filePath(QStringLiteral("none.rvx")), nullptr,
                          tRVXDataFile::kReadWrite, false),
              tRVXDataFile::kFailed);
    // The close of the first file accounts for these events; the missing file adds none.
    EXPECT_EQ(m_log.m_events, (Events{{6, -1}, {10, -1}, {7, -1}, {8, -1}}));
    EXPECT_FALSE(File().IsOpen());
    EXPECT_TRUE(writer.Open(first, plat::FileAccess::Write, plat::FileShare::DenyNone));
}

TEST_F(SurveyRead, ACrashedOpenIsRecoveredFromItsWorkingFiles)
{
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file)
        .Record(29, Position(0.001F, 0.002F, 3.0F, 1.0F))
        .Record(48, FeatureStart(1, 5.0F))
        .Record(50, Code("POLE", 5.0F))
        .Record(251, NumberValue("HGHT", 5.0F, 12.5))
        .Record(29, Position(0.003F, 0.004F, 1.0F, 5.5F))
        .Record(49, FeatureEnd())
        .Record(250, Text("A note"));
    ASSERT_EQ(Open(file.Get()), tRVXDataFile::kDone);
    const std::string before = Dump();
    const std::int32_t types = File().GetDataDictionary().GetFeatureTypeCount();

    // What a crash leaves: the working files, as they are.
    const QString left = MakeTempDir(QStringLiteral("crash"));
    for (const char* name : {"wdvel~db.dat", "wdvel~dd.dat", "wdvel~sv.dat"}) {
        ASSERT_TRUE(QFile::copy(File().GetWorkingPath(name),
                                QDir(left).filePath(QString::fromLatin1(name))));
    }

    // A second manager with settings of its own plays the next start of the program, while the
    // first keeps its file open for the comparisons at the end. The working folder has to be set
    // before FindRecoverable, which looks for the files there.
    tProgramSettings settings;
    CFeatureManager manager(settings, nullptr, nullptr, [] { return kBaseTime; });
    tRVXDataFile& again = manager.GetDataFile();
    again.SetWorkingFolder(left);
    tEventLog log;
    const tSubscription subscription = again.SubscribeScoped(&log, &tEventLog::OnEvent);
    QString path;
    // Preset to values that the search has to replace: 9, 9 and true must come back as 0,
    // read-write and false.
    std::uint8_t state = 9;
    std::int32_t mode = 9;
    bool marker = true;
    ASSERT_TRUE(again.FindRecoverable(path, state, mode, marker));
    EXPECT_EQ(path, m_path);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(mode, tRVXDataFile::kReadWrite);
    EXPECT_FALSE(marker);

    // Read ahead of Recover, which works on these files in place, so that the copies it makes can
    // be compared with them.
    std::vector<QByteArray> crashed;
    for (const char* name : {"wdvel~db.dat", "wdvel~dd.dat", "wdvel~sv.dat"}) {
        crashed.push_back(ReadFile(again.GetWorkingPath(name)));
    }
    // Copies of an earlier recovery give way to those of this one.
    WriteFile(again.GetWorkingPath("wdvel~db.bak"), "earlier");

    // Set back to false, so the check after the recovery shows that Recover itself turned Cancel
    // off.
    m_progress.m_cancelDisabled = false;
    ASSERT_TRUE(again.Recover(path, state, mode, nullptr));
    // The files as the crash left them were copied before the store was
    // rebuilt.
    EXPECT_EQ(ReadFile(again.GetWorkingPath("wdvel~db.bak")), crashed[0]);
    EXPECT_EQ(ReadFile(again.GetWorkingPath("wdvel~dd.bak")), crashed[1]);
    EXPECT_EQ(ReadFile(again.GetWorkingPath("wdvel~sv.bak")), crashed[2]);
    EXPECT_TRUE(m_progress.m_cancelDisabled);
    // The same events in the same order as for an ordinary open, so listeners need no separate
    // path for a recovery.
    EXPECT_EQ(log.m_events, (Events{{0, -1}, {11, -1}, {5, -1}, {8, -1}}));
    EXPECT_TRUE(again.IsOpen());
    EXPECT_TRUE(again.IsRecovered());
    EXPECT_EQ(again.GetPathName(), m_path);
    EXPECT_EQ(again.GetDataDictionary().GetFeatureTypeCount(), types);
    EXPECT_FALSE(QFile::exists(again.GetWorkingPath("wdvel~ck.bak")));
    // Entries and features must agree with the dump taken before the copies, indexes included,
    // since features and positions refer to other entries by index.
    EXPECT_EQ(DumpStore(manager, kBaseTime), before);

    // Saved after the recovery, the file is what a save of the file as it
    // was read writes, byte for byte: the header's mark bits included.
    const QString normal = MakeTempDir(QStringLiteral("normal")) + QStringLiteral("/saved.rvx");
    const QString recovered =
        MakeTempDir(QStringLiteral("recovered")) + QStringLiteral("/saved.rvx");
    // The first manager still has the file as it was read, so its save serves as the model for the
    // save after the recovery.
    ASSERT_EQ(File().Save(normal, nullptr), tRVXDataFile::kDone);
    ASSERT_EQ(again.Save(recovered, nullptr), tRVXDataFile::kDone);
    EXPECT_EQ(again.GetHeaderMark(), 1);
    EXPECT_EQ(ReadFile(recovered), ReadFile(normal));
}

TEST_F(SurveyRead, AFifoOrADeviceIsRefusedWithoutBlockingOrReading)
{
    const QString folder = MakeTempDir(QStringLiteral("special"));
    const QString fifo = QDir(folder).filePath(QStringLiteral("f.rvx"));
    // Opening a pipe for reading waits until someone writes to it, and reading /dev/zero never
    // comes to an end, so both must be recognised first. The device is reached through a link, so
    // what counts is where a path leads and not how it is named. A mistake here shows as a test
    // that hangs.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = QDir(folder).filePath(QStringLiteral("zero.rvx"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    std::size_t shown = 0;
    for (const QString& path : {fifo, zero}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(File().Open(path, nullptr, tRVXDataFile::kReadWrite, false),
                  tRVXDataFile::kFailed);
        EXPECT_FALSE(File().IsOpen());
        const std::vector<QString> texts = BoxTexts();
        // Each path adds one box, so the expected number goes up by one per pass.
        ASSERT_EQ(texts.size(), ++shown);
        EXPECT_TRUE(texts.back().contains(path) && texts.back().contains(QStringLiteral("pipe")))
            << texts.back().toStdString();
        EXPECT_FALSE(QFile::exists(File().GetWorkingPath("wdvel~db.dat")));
    }
}

/// 400 lines with codes, values and segments, two positions each: entries
/// that the store fails to keep must not turn into questions about segments
/// or unknown codes.
Bytes SegmentedLines()
{
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file);
    // Each line uses a whole second and the half second after it, so no two positions share a
    // time. The 400 lines give 800 positions, the number expected once the file opens whole.
    for (int i = 0; i < 400; ++i) {
        const auto t = static_cast<float>(i);
        file.Record(48, FeatureStart(2, t))
            .Record(50, Code("ROAD", t))
            .Record(50, Code("GRVL", t))
            .Record(86, SegmentStart())
            .Record(29, Position(0.005F, 0.006F, 1.0F, t))
            .Record(29, Position(0.005F, 0.006F, 1.0F, t + 0.5F))
            .Record(87, SegmentEnd())
            .Record(49, FeatureEnd());
    }
    return file.Get();
}

TEST_F(SurveyRead, AStoreThatCannotBeWrittenEndsTheReadWithTheSystemsReason)
{
    m_path = Write(SegmentedLines());
    const QByteArray before = ReadFile(m_path);
    // Preset to the answer that must not come, so an open that was skipped could not pass.
    int answer = tRVXDataFile::kDone;
    {
        // The store of these features is several times this size.
        const tFileSizeLimit limit(rlim_t{16} * 1024);
        ASSERT_TRUE(limit.IsSet());
        answer = File().Open(m_path, nullptr, tRVXDataFile::kReadWrite, false);
    }
    EXPECT_EQ(answer, tRVXDataFile::kFailed);
    EXPECT_FALSE(File().IsOpen());
    // One message, naming the working folder and the system's reason; no
    // question was asked.
    const std::vector<QString> texts = BoxTexts();
    ASSERT_EQ(texts.size(), 1U) << (texts.empty() ? std::string() : texts.back().toStdString());
    EXPECT_TRUE(texts.front().contains(QDir::toNativeSeparators(m_folder)))
        << texts.front().toStdString();
    EXPECT_TRUE(texts.front().contains(plat::ErrnoText(EFBIG))) << texts.front().toStdString();
    EXPECT_EQ(ReadFile(m_path), before);
    EXPECT_FALSE(QFile::exists(File().GetWorkingPath("wdvel~db.dat")));

    // With room again, the same file opens whole.
    ASSERT_EQ(File().Open(m_path, nullptr, tRVXDataFile::kReadWrite, false), tRVXDataFile::kDone);
    // Still the one box of the failed open; the second open asks and reports nothing.
    EXPECT_EQ(BoxTexts().size(), 1U);
    EXPECT_EQ(File().GetFeatureStore().GetPositionCount(), 800);
}

/// A Flagpin between two positions: the read moves it after the second,
/// two entries more at the end of the store.
Bytes FlagpinBetweenPositions()
{
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file)
        .Record(29, Position(0.001F, 0, 0, 1.0F))
        .Record(48, FeatureStart(4, 2.0F))
        .Record(50, Code("POLE", 2.0F))
        .Record(49, FeatureEnd())
        .Record(29, Position(0.005F, 0, 0, 5.0F));
    return file.Get();
}

TEST_F(SurveyRead, AFileWithMoreEntriesThanTheStoreHoldsEndsTheReadAndSaysSo)
{
    // The store's limit lowered to part of the file (as a file past the
    // store's two million entries meets it), to all of it but its last
    // entry or two, and to all of it. The Flagpin's move is the last
    // thing the read writes.
    const struct
    {
        const char* name;
        Bytes bytes;
        std::int32_t shortBy;  // -1: half the entries
        int answer;
    } cases[] = {
        {"lines, half", SegmentedLines(), -1, tRVXDataFile::kFailed},
        {"lines, one short", SegmentedLines(), 1, tRVXDataFile::kFailed},
        {"lines, all", SegmentedLines(), 0, tRVXDataFile::kDone},
        {"Flagpin, its move's start", FlagpinBetweenPositions(), 2, tRVXDataFile::kFailed},
        {"Flagpin, its move's end", FlagpinBetweenPositions(), 1, tRVXDataFile::kFailed},
        {"Flagpin, all", FlagpinBetweenPositions(), 0, tRVXDataFile::kDone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit of the case before is still in force and would spoil the count, so it goes
        // back to the full capacity. The open that follows tells how many entries this file makes,
        // those added by the read itself among them.
        File().GetFeatureStore().LimitEntries(tEntryIndex::kCapacity);
        ASSERT_EQ(Open(c.bytes), tRVXDataFile::kDone);
        const std::int32_t whole = File().GetEntryCount();
        ASSERT_EQ(File().Close(), tRVXDataFile::kDone);
        const QByteArray before = ReadFile(m_path);

        // Half is rounded down. The limit is a number of entries, not a last index: with shortBy 0
        // it equals whole and the file still fits, while one less already fails.
        const std::int32_t limit = c.shortBy < 0 ? whole / 2 : whole - c.shortBy;
        File().GetFeatureStore().LimitEntries(limit);
        // The boxes of earlier failing cases are still listed, so this case counts from here.
        const std::size_t shown = BoxTexts().size();
        EXPECT_EQ(File().Open(m_path, nullptr, tRVXDataFile::kReadWrite, false), c.answer);
        const std::vector<QString> texts = BoxTexts();
        EXPECT_EQ(ReadFile(m_path), before);
        if (c.answer == tRVXDataFile::kDone) {
            EXPECT_EQ(texts.size(), shown);
            EXPECT_EQ(File().GetEntryCount(), whole);
            ASSERT_EQ(File().Close(), tRVXDataFile::kDone);
            continue;
        }
        // One message, naming the file and the limit; no question was asked.
        ASSERT_EQ(texts.size(), shown + 1)
            << (texts.empty() ? std::string() : texts.back().toStdString());
        EXPECT_EQ(texts.back(),
                  FormatMessage(LoadResString(str::kMessageTooManyEntries),
                                {QDir::toNativeSeparators(m_path), QString::number(limit)}));
        EXPECT_FALSE(File().IsOpen());
        EXPECT_FALSE(QFile::exists(File().GetWorkingPath("wdvel~db.dat")));
    }
}

/// The satellites in use (45): a mode byte and the numbers.
Bytes Satellites(std::uint8_t mode, std::initializer_list<std::uint16_t> numbers)
{
    // The body starts as the mode and a zero byte and grows by two bytes per number. It holds no
    // count, which follows from its length: the numbers 2 and 5 give 6 bytes.
    RvxBody body(2);
    body.U8(0, mode);
    std::size_t at = 2;
    for (const std::uint16_t number : numbers) {
        body.U16(at, number);
        at += 2;
    }
    return body.Get();
}

/// Six receiver values (43) from first on by one.
Bytes ReceiverValues(float first)
{
    RvxBody body(24);
    // Counting up lets a value tell its place. From 1 on the six are 1 to 6, of which a position
    // later shows the first four.
    for (std::size_t i = 0; i < 6; ++i) {
        body.F32(4 * i, first + static_cast<float>(i));
    }
    return body.Get();
}

// The positions a read hands to a line name the precision and record-43
// entries of the satellites and values in force; the line knows them as the
// store gives them back when the list is made anew from it.
TEST_F(SurveyRead, PositionsKnowTheirPrecisionAsTheStoreGivesItBack)
{
    RvxBytes file = SurveyHeader();
    // The first satellites and values stand before the line and hold for its first two positions;
    // the second ones arrive in mid-line and hold for the last two. The two records come in one
    // order first and in the other later, so a position cannot depend on which of them was last.
    SurveyDictionary(file)
        .Record(43, ReceiverValues(1.0F))
        .Record(45, Satellites(3, {2, 5, 7, 9, 12, 15}))
        .Record(48, FeatureStart(2, 7.0F))
        .Record(50, Code("ROAD", 7.0F))
        .Record(29, Position(0.001F, 0.001F, 1.0F, 8.0F))
        .Record(29, Position(0.002F, 0.001F, 1.0F, 9.0F))
        .Record(45, Satellites(4, {2, 5, 7, 9, 12, 15, 21, 24, 30}))
        .Record(43, ReceiverValues(10.0F))
        .Record(29, Position(0.003F, 0.001F, 1.0F, 10.0F))
        .Record(29, Position(0.004F, 0.001F, 1.0F, 11.0F))
        .Record(49, FeatureEnd());
    ASSERT_EQ(Open(file.Get()), tRVXDataFile::kDone);
    // A feature is fetched by the index of its attributes entry. The file has a single line and no
    // other feature with attributes, so the last match is the line.
    std::int32_t end = -1;
    for (std::int32_t i = 0; i < File().GetEntryCount(); ++i) {
        if (File().GetEntryType(i) == tFeatureAttributes::kType) {
            end = i;
        }
    }
    tFeature* line = m_manager.GetFeature(end);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetPositionCount(), 4);

    struct Known
    {
        tPrecisionSummary summary;
        std::vector<std::int16_t> satellites;
        std::array<float, 4> values{};
    };
    // Copies the values out of the positions, since the pointers handed out need not stay good
    // after ForgetDerivedData. Where a position has no satellite list or no values, the item keeps
    // its empty list or its zeros.
    const auto known = [](tFeature& feature) {
        std::vector<Known> list;
        for (std::int32_t i = 0; i < feature.GetPositionCount(); ++i) {
            const tPosition* position = feature.GetPosition(i);
            Known item;
            item.summary = position->GetSummary();
            if (const tPositionValueList* satellites = position->GetValueList()) {
                // The list is an array with a count beside it; what lies behind the count is left
                // out.
                item.satellites.assign(satellites->values.begin(),
                                       satellites->values.begin() + satellites->count);
            }
            if (const std::array<float, 4>* values = position->GetValues()) {
                item.values = *values;
            }
            list.push_back(item);
        }
        return list;
    };
    const std::vector<Known> read = known(*line);
    EXPECT_EQ(read[1].satellites, (std::vector<std::int16_t>{2, 5, 7, 9, 12, 15}));
    EXPECT_EQ(read[1].values, (std::array<float, 4>{1.0F, 2.0F, 3.0F, 4.0F}));
    EXPECT_EQ(read[2].satellites.size(), 9u);
    EXPECT_EQ(read[3].values, (std::array<float, 4>{10.0F, 11.0F, 12.0F, 13.0F}));
    // If both sets gave the same summary, the comparison below could not tell a position that
    // names the wrong entry from one that names the right one.
    EXPECT_NE(read[0].summary, read[3].summary);

    // Makes the line drop what it worked out, so the next call has to take it from the store.
    // Without this both lists could come from the same data in memory, and their agreement would
    // prove nothing.
    line->ForgetDerivedData();
    const std::vector<Known> stored = known(*line);
    ASSERT_EQ(stored.size(), read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored[i].summary, read[i].summary);
        EXPECT_EQ(stored[i].satellites, read[i].satellites);
        EXPECT_EQ(stored[i].values, read[i].values);
    }
    m_manager.ReleaseFeature(line);
}

// What a kill at any moment of an open leaves of the working store, taken
// as copies while the file is read: each recovers to the entries the open
// had written by then, every one as the open wrote it.
TEST_F(SurveyRead, AnOpenKilledAtAnyMomentLeavesAStoreRecoveryReads)
{
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file).Record(43, ReceiverValues(1.0F));
    // 300 lines of 80 positions with 20 more after each make 30000 positions, enough for many
    // copies during one read. Satellites for each line, quality at every fourth position inside it
    // and a note now and then mix entries of different type and size, so the copies can break off
    // in different surroundings.
    float seconds = 1.0F;
    for (int line = 0; line < 300; ++line) {
        file.Record(45, Satellites(3, {2, 5, 7, 9}))
            .Record(48, FeatureStart(2, seconds))
            .Record(50, Code("ROAD", seconds));
        for (int i = 0; i < 80; ++i) {
            if (i % 4 == 0) {
                file.Record(22, Quality(seconds));
            }
            file.Record(29, Position(0.001F * static_cast<float>(i), 0.001F, 1.0F, seconds));
            seconds += 1.0F;
        }
        file.Record(49, FeatureEnd());
        for (int i = 0; i < 20; ++i) {
            file.Record(29, Position(0.0F, 0.002F, 1.0F, seconds));
            seconds += 1.0F;
        }
        if (line % 7 == 0) {
            file.Record(250, Text("A note"));
        }
    }
    const QString copies = MakeTempDir(QStringLiteral("killed"));
    std::vector<QString> taken;
    int asked = 0;
    // The read asks the progress again and again, which gives a way into the middle of it. At each
    // 3000th question the store is copied from disk, so a copy holds what has reached the file and
    // not what the program still keeps in memory, as after a kill.
    m_progress.m_onAsked = [&] {
        if (++asked % 3000 == 0) {
            const QString copy = QDir(copies).filePath(QString::number(taken.size()));
            // The ASSERT leaves just this callback. The read goes on, and the copy is then missing
            // from the list.
            ASSERT_TRUE(QFile::copy(File().GetWorkingPath("wdvel~db.dat"), copy));
            taken.push_back(copy);
        }
    };
    ASSERT_EQ(Open(file.Get()), tRVXDataFile::kDone);
    // The callback works on local variables of this test, so it is taken off as soon as the read
    // is over.
    m_progress.m_onAsked = nullptr;
    ASSERT_GE(taken.size(), 8u);

    std::int32_t before = 0;
    for (const QString& copy : taken) {
        SCOPED_TRACE(copy.toStdString());
        tFeatureStore store(0, [] { return kBaseTime; });
        // The answer is set aside on purpose, as a copy may break off in the middle of an entry.
        // What counts is that the store is open afterwards and what it holds.
        static_cast<void>(store.RecoverStore(copy, nullptr));
        ASSERT_TRUE(store.IsOpen());
        const std::int32_t count = store.GetEntryCount();
        // The copies are in the order in which they were taken, so a later one may not recover to
        // fewer entries than the one before it.
        EXPECT_GE(count, before);
        ASSERT_LE(count, File().GetEntryCount());
        for (std::int32_t n = 0; n < count; ++n) {
            std::unique_ptr<tStoreEntry> recovered;
            std::unique_ptr<tStoreEntry> written;
            ASSERT_FALSE(store.LoadEntry(n, recovered).IsError()) << n;
            // The entry with the same index in the finished store is the model. The check
            // therefore also fails if the read renumbers or changes an entry after it has been
            // written.
            ASSERT_FALSE(File().LoadEntry(n, written).IsError()) << n;
            ASSERT_EQ(recovered->GetType(), written->GetType()) << n;
            ASSERT_EQ(DumpEntry(*recovered, kBaseTime), DumpEntry(*written, kBaseTime)) << n;
        }
        before = count;
    }
    // Keeps the test from passing on copies that recover to next to nothing.
    EXPECT_GT(before, 1000);
}

TEST(SurveyFixtures, FilesMatchTheirBuilders)
{
    // VELMOR_WRITE_FIXTURES=1 writes them anew.
    const QString folder =
        qEnvironmentVariable("VELMOR_SOURCE_DIR") + QStringLiteral("/tests/fixtures/data/survey");
    // Being set is what counts: any value turns the writing on, 0 and an empty one included. In
    // such a run the comparison below is with the bytes just written, so it does not show whether
    // the older files still matched.
    const bool write = qEnvironmentVariableIsSet("VELMOR_WRITE_FIXTURES");
    for (const tSurveyFixture& fixture : SurveyFixtures()) {
        SCOPED_TRACE(fixture.name);
        const QString path = QDir(folder).filePath(QString::fromStdString(fixture.name));
        // The size is passed along because the contents are binary and may hold zeros, at which a
        // plain string would end.
        const QByteArray bytes(reinterpret_cast<const char*>(fixture.bytes.data()),
                               static_cast<qsizetype>(fixture.bytes.size()));
        if (write) {
            WriteFile(path, bytes);
        }
        EXPECT_EQ(ReadFile(path), bytes);
    }
}

}  // namespace
