/*
 * Checks the working files a data file keeps beside its work, a store, a dictionary and a state
 * file, and what can be recovered from them after a crash. Leftovers builds such a folder, and
 * SetWorkingFolder points the data file at it before the calls under test find, keep or remove the
 * files. Other tests write the state and dictionary files and compare the bytes or read them back.
 * The rest cover the events of a close request, the messages for read errors and a dictionary that
 * starts in the middle of a file.
 */
#include "comui/ProgressHost.h"
#include "core/messages/Progress.h"
#include "core/messages/ResString.h"
#include "data/entries/TimeEntry.h"
#include "data/features/DataDictionary.h"
#include "data/features/DictionaryReader.h"
#include "data/file/RVXDataFile.h"
#include "data/rvx/RVXGpsTimeRecord.h"
#include "data/rvx/RVXMemoryFile.h"
#include "data/rvx/RVXStatus.h"
#include "platform/kernel/Services.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/DictionaryBytes.h"
#include "support/FakeProgress.h"
#include "support/FeatureStoreFill.h"
#include "support/ProgramStrings.h"
#include "support/RvxBytes.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

namespace {

using velmor::test::Bytes;
using velmor::test::MakeTempDir;
using velmor::test::ReadFile;
using velmor::test::RvxBody;
using velmor::test::RvxBytes;
using velmor::test::tProgramStrings;
using velmor::test::tTestFeatureHost;
using velmor::test::WriteFile;

using Events = std::vector<std::pair<std::int32_t, std::int32_t>>;

/// Records the data file's events; may veto a close while event 6 arrives.
class tEventLog
{
public:
    explicit tEventLog(tRVXDataFile& file)
        : m_file(file)
    {}

    // Stores the event before any veto, so the close request stands in the log ahead of the events
    // that CancelClose raises from inside this call.
    void OnEvent(std::int32_t code, std::int32_t value)
    {
        m_events.emplace_back(code, value);
        if (code == tRVXDataFile::kEventCloseRequested) {
            for (int i = 0; i < m_vetoes; ++i) {
                m_file.CancelClose();
            }
        }
    }

    // A reference, so the log must not outlive the data file. The tests declare the host first,
    // then the log, then the subscription, and they are destroyed in the opposite order.
    tRVXDataFile& m_file;
    // How many times CancelClose is called for one close request; 0 lets the close go on.
    int m_vetoes = 0;
    Events m_events;
};

/// A state file's bytes: state flag, access mode (little-endian), path, and
/// the zero byte unless left out.
QByteArray StateBytes(std::uint8_t state,
                      std::int32_t mode,
                      const QByteArray& path,
                      bool terminated = true)
{
    // State 1, mode 2 and the path "/a.rvx" give 01, then 02 00 00 00, six bytes of path and a
    // zero: 12 bytes in all.
    QByteArray bytes;
    bytes.append(static_cast<char>(state));
    for (int i = 0; i < 4; ++i) {
        // Converted to unsigned before the shift, so that a negative mode also splits into its
        // four plain bytes.
        bytes.append(static_cast<char>((static_cast<std::uint32_t>(mode) >> (8 * i)) & 0xff));
    }
    bytes.append(path);
    if (terminated) {
        bytes.append('\0');
    }
    return bytes;
}

/// A folder with what a crash leaves behind: a working store with one
/// entry, a dictionary file and a state file.
class Leftovers
{
public:
    Leftovers()
        : m_folder(MakeTempDir(QStringLiteral("leftovers")))
    {
        // A store that is not held by any open of the program: a copy of a
        // live one.
        const QString live = MakeTempDir(QStringLiteral("live")) + QStringLiteral("/store.dat");
        // The clock is a fixed date, which keeps the store independent of the day the test runs.
        tFeatureStore store(10, [] { return CtTime::FromParts(2030, 6, 1); });
        EXPECT_FALSE(store.CreateStore(live).IsError());
        tTimeEntry entry;
        std::int32_t index = -1;
        EXPECT_FALSE(store.AddEntry(entry, index, false).IsError());
        // The store is still open when it is copied, so its entry has to be on disk by then.
        EXPECT_FALSE(store.Flush().IsError());
        EXPECT_TRUE(QFile::copy(live, Path("wdvel~db.dat")));
        // 974 bytes is the smallest size that counts as a dictionary; the table in the first test
        // shows 973 being turned down.
        Dictionary(974);
        State(StateBytes(1, 2, "/data/survey.rvx"));
    }

    [[nodiscard]] QString Path(const char* name) const
    {
        return QDir(m_folder).filePath(QString::fromLatin1(name));
    }
    // Replaces the dictionary file with one of the given size. The content is mere filling, as the
    // search for leftovers is tested by size.
    void Dictionary(int size) const { WriteFile(Path("wdvel~dd.dat"), QByteArray(size, 'd')); }
    void State(const QByteArray& bytes) const { WriteFile(Path("wdvel~sv.dat"), bytes); }

    [[nodiscard]] const QString& Folder() const { return m_folder; }

private:
    QString m_folder;
};

TEST(DataFileWorkingFiles, FindRecoverableReadsTheStateOfACrash)
{
    tTestFeatureHost host;
    tRVXDataFile& file = host.m_file;

    // One folder state and the expected answer. The last three fields are compared only where
    // found is true, so the rows that fail leave them empty or 0.
    struct Case
    {
        const char* name;
        int dictionarySize;  // 0: none
        QByteArray state;
        bool store;
        bool found;
        QString path;
        std::uint8_t stateFlag;
        std::int32_t mode;
    };
    // As long as PATH_MAX without its zero byte, so path and zero together are one byte too long.
    const QByteArray longPath(PATH_MAX, 'p');
    // Each failing row spoils one thing and leaves the others usable, so a failure points to a
    // single condition. The row cut inside the access mode holds 3 bytes where flag and mode need
    // 5, and gives its length outright because it contains a zero byte.
    const Case cases[] = {
        {"all there", 974, StateBytes(1, 2, "/data/survey.rvx"), true, true,
         QStringLiteral("/data/survey.rvx"), 1, 2},
        {"a path in UTF-8", 974, StateBytes(0, 2, "/data/M\xc3\xbcller.rvx"), true, true,
         QStringLiteral("/data/M\u00fcller.rvx"), 0, 2},
        {"the smallest dictionary is nothing",
         973,
         StateBytes(1, 2, "/a.rvx"),
         true,
         false,
         {},
         0,
         0},
        {"no dictionary", 0, StateBytes(1, 2, "/a.rvx"), true, false, {}, 0, 0},
        {"no store", 974, StateBytes(1, 2, "/a.rvx"), false, false, {}, 0, 0},
        {"access mode 0", 974, StateBytes(1, 0, "/a.rvx"), true, false, {}, 0, 0},
        {"no zero byte", 974, StateBytes(1, 2, "/a.rvx", false), true, false, {}, 0, 0},
        {"a path of PATH_MAX bytes", 974, StateBytes(1, 2, longPath), true, false, {}, 0, 0},
        {"an empty path", 974, StateBytes(1, 2, ""), true, false, {}, 0, 0},
        {"cut inside the access mode", 974, QByteArray("\x01\x02\x00", 3), true, false, {}, 0, 0},
        {"empty", 974, QByteArray(), true, false, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew in each round, so that files removed or replaced for one case are back for
        // the next.
        Leftovers left;
        if (c.dictionarySize == 0) {
            ASSERT_TRUE(QFile::remove(left.Path("wdvel~dd.dat")));
        } else {
            left.Dictionary(c.dictionarySize);
        }
        if (!c.store) {
            ASSERT_TRUE(QFile::remove(left.Path("wdvel~db.dat")));
        }
        left.State(c.state);
        file.SetWorkingFolder(left.Folder());

        QString path;
        // Start values that none of the cases expects: a successful search has to write all of
        // them, even a state flag of 0. The marker starts as true, so it must be cleared whether
        // or not anything is found.
        std::uint8_t stateFlag = 9;
        std::int32_t mode = 9;
        bool marker = true;
        EXPECT_EQ(file.FindRecoverable(path, stateFlag, mode, marker), c.found);
        EXPECT_FALSE(marker);
        if (c.found) {
            EXPECT_EQ(path, c.path);
            EXPECT_EQ(stateFlag, c.stateFlag);
            EXPECT_EQ(mode, c.mode);
        }
    }
}

TEST(DataFileWorkingFiles, TheMarkerOfAnInterruptedRecoveryIsReported)
{
    tTestFeatureHost host;
    tRVXDataFile& file = host.m_file;
    Leftovers left;
    // An empty file is enough, since its presence is the whole message.
    WriteFile(left.Path("wdvel~ck.bak"), {});
    file.SetWorkingFolder(left.Folder());
    QString path;
    std::uint8_t stateFlag = 0;
    std::int32_t mode = 0;
    bool marker = false;
    EXPECT_TRUE(file.FindRecoverable(path, stateFlag, mode, marker));
    EXPECT_TRUE(marker);

    // A store that another open holds is no leftover: the marker is still
    // reported.
    file.SetWorkingFolder(QFileInfo(file.GetFeatureStore().GetPath()).path());
    WriteFile(file.GetWorkingPath("wdvel~ck.bak"), {});
    // Well above the smallest size, and the state file is complete too, which leaves the held
    // store as the one reason for finding nothing.
    WriteFile(file.GetWorkingPath("wdvel~dd.dat"), QByteArray(2000, 'd'));
    WriteFile(file.GetWorkingPath("wdvel~sv.dat"), StateBytes(0, 2, "/b.rvx"));
    // Still true from the first search; without the reset the last check would pass even if the
    // call never set it.
    marker = false;
    EXPECT_FALSE(file.FindRecoverable(path, stateFlag, mode, marker));
    EXPECT_TRUE(marker);
}

TEST(DataFileWorkingFiles, KeepCopiesAndRemoveDeletesTheWorkingFiles)
{
    tTestFeatureHost host;
    tRVXDataFile& file = host.m_file;
    Leftovers left;
    file.SetWorkingFolder(left.Folder());
    // The marker stands for a recovery that broke off, and the state copy written next for the
    // part of its work that was done.
    WriteFile(left.Path("wdvel~ck.bak"), {});
    WriteFile(left.Path("wdvel~sv.bak"), "old");
    const QByteArray state = ReadFile(left.Path("wdvel~sv.dat"));

    // The copy the interrupted recovery made stays; the files without one
    // are copied.
    EXPECT_TRUE(file.KeepWorkingFiles());
    // Once the copies are complete the marker has to go, or the next start would report an
    // interrupted recovery again.
    EXPECT_FALSE(QFile::exists(left.Path("wdvel~ck.bak")));
    EXPECT_EQ(ReadFile(left.Path("wdvel~sv.bak")), "old");
    EXPECT_NE(ReadFile(left.Path("wdvel~sv.dat")), "old");
    EXPECT_EQ(ReadFile(left.Path("wdvel~dd.bak")), QByteArray(974, 'd'));
    EXPECT_EQ(ReadFile(left.Path("wdvel~db.bak")), ReadFile(left.Path("wdvel~db.dat")));

    WriteFile(left.Path("~~comb~~.rvx"), "combined");
    // Written again because keeping the files has just removed it, so the deletion is tested with
    // every kind of file present.
    WriteFile(left.Path("wdvel~ck.bak"), {});
    EXPECT_TRUE(file.RemoveWorkingFiles());
    // The listing is sorted by name to match the expected order. The copies made before must
    // survive, since they are all that is left of the crashed session.
    const QStringList rest = QDir(left.Folder()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(rest, (QStringList{QStringLiteral("wdvel~db.bak"), QStringLiteral("wdvel~dd.bak"),
                                 QStringLiteral("wdvel~sv.bak")}));
    // Nothing left to delete is no failure.
    EXPECT_TRUE(file.RemoveWorkingFiles());
}

TEST(DataFileWorkingFiles, TheStateFileIsWrittenAnew)
{
    tTestFeatureHost host;
    tRVXDataFile& file = host.m_file;
    const QString folder = MakeTempDir(QStringLiteral("state"));
    file.SetWorkingFolder(folder);
    // A state file left from another run must not survive the write.
    WriteFile(file.GetWorkingPath("wdvel~sv.dat"), StateBytes(1, 2, "/old/path.rvx"));
    file.SetHeaderMark(1);
    file.WriteStateFile();
    // State, access mode, the (empty) path and its zero, the header's mark.
    EXPECT_EQ(ReadFile(file.GetWorkingPath("wdvel~sv.dat")),
              QByteArray("\x00\x02\x00\x00\x00\x00\x01", 7));
}

TEST(DataFileWorkingFiles, AVetoDuringTheCloseRequestIsAnnouncedOnce)
{
    tTestFeatureHost host;
    tRVXDataFile& file = host.m_file;
    tEventLog log(file);
    const tSubscription subscription = file.SubscribeScoped(&log, &tEventLog::OnEvent);

    // Two vetoes within one request still lead to a single event 9, and the close is refused.
    log.m_vetoes = 2;
    EXPECT_FALSE(file.QueryClose());
    EXPECT_EQ(log.m_events, (Events{{6, -1}, {9, -1}}));

    log.m_events.clear();
    // The same object is asked again, which shows that an earlier veto does not carry over to the
    // next request.
    log.m_vetoes = 0;
    EXPECT_TRUE(file.QueryClose());
    EXPECT_EQ(log.m_events, (Events{{6, -1}}));
}

TEST(DataFileWorkingFiles, TheDictionaryFileReadsBackAsTheDictionary)
{
    tProgramStrings strings;
    tTestFeatureHost host;
    tRVXDataFile& file = host.m_file;
    tEventLog log(file);
    const tSubscription subscription = file.SubscribeScoped(&log, &tEventLog::OnEvent);
    file.SetWorkingFolder(MakeTempDir(QStringLiteral("dictionary")));
    // Content that is no dictionary; if any of it survived the write, the reading back below would
    // suffer.
    WriteFile(file.GetWorkingPath("wdvel~dd.dat"), "stale");

    const Bytes records =
        RvxBytes()
            .Record(51, velmor::test::DictHeader("Trees"))
            .Record(52, velmor::test::DictItem("TREE", "Tree", 0x21, "    "))
            .Record(52, velmor::test::DictItem("HGHT", "Height", 0x41, "TREE", 1, 1))
            .Record(54, velmor::test::DictDefinition(1, 0xcb, 1, 0))
            .Record(53, velmor::test::kDictEnd)
            .Get();
    tRVXMemoryFile source(records);
    tDictionaryReader reader(source, file.GetDataDictionary(), nullptr, true);
    // The log is already subscribed here, yet the events checked later hold just the one from the
    // write, so filling the dictionary raises none.
    ASSERT_EQ(reader.ReadAll(), 0);

    EXPECT_TRUE(file.WriteDictionaryFile());
    EXPECT_EQ(log.m_events, (Events{{11, -1}}));
    const QByteArray written = ReadFile(file.GetWorkingPath("wdvel~dd.dat"));
    tRVXMemoryFile back(Bytes(written.begin(), written.end()));
    // An empty dictionary of its own, so the counts and the name can come from nowhere but the
    // written file.
    tDataDictionary again;
    tDictionaryReader againReader(back, again, nullptr, true);
    ASSERT_EQ(againReader.ReadAll(), 0);
    EXPECT_EQ(again.GetFeatureTypeCount(), 1);
    EXPECT_EQ(again.GetAttributeCount(), 1);
    EXPECT_EQ(again.GetDictionaryName(), "Trees");
}

TEST(DataFileWorkingFiles, ReadFailuresShowTheirMessage)
{
    tProgramStrings strings;
    // Three groups: damaged or overlong content gives message 5792, a wrong first record 5180, and
    // a file that is not open or cannot be read on 5791.
    const std::pair<std::int32_t, int> cases[] = {
        {rvx::kStatusBodyRead, 5792},         {rvx::kStatusBadRecord, 5792},
        {rvx::MakeStatus(0x8116006bU), 5792}, {rvx::kStatusListTooLong, 5792},
        {rvx::kStatusBodyTooLong, 5792},      {rvx::kStatusBadFirstRecord, 5180},
        {rvx::kStatusNotOpenOrPastEnd, 5791}, {rvx::MakeStatus(0x81060005U), 5791},
    };
    for (const auto& [status, message] : cases) {
        SCOPED_TRACE(message);
        // A new recorder for each status, so exactly one box is expected each time.
        plat::MessageBoxRecorder boxes;
        tRVXDataFile::ReportReadError(status, nullptr);
        ASSERT_EQ(boxes.Boxes().size(), 1U);
        EXPECT_EQ(boxes.Boxes()[0].text, LoadResString(message));
        // Guards the comparison above, which two empty texts would pass as well if the string were
        // not there.
        EXPECT_FALSE(boxes.Boxes()[0].text.isEmpty());
        // The mask picks the icon bits out of the box type; the buttons sit in the lower four bits
        // and are not checked.
        EXPECT_EQ(boxes.Boxes()[0].type & 0xf0U, plat::MB_ICONSTOP);
    }
}

TEST(DataFileWorkingFiles, TheDictionaryReaderCanStartInTheMiddleOfAFile)
{
    tProgramStrings strings;
    velmor::test::tFakeProgressHost host;
    const plat::ServiceScope<CtProgressHost> scope(host);
    // A position, then the dictionary: what the reader of a data file meets
    // when a feature starts before the dictionary came.
    const Bytes records = RvxBytes()
                              .Record(29, RvxBody(18).Get())
                              .Record(51, velmor::test::DictHeader("Late"))
                              .Record(52, velmor::test::DictItem("POLE", "Pole", 0x21, "    "))
                              .Record(53, velmor::test::kDictEnd)
                              .Get();
    {
        // In its own block with its own file, because reading moves the file on and the second
        // attempt has to start at the first record again.
        tRVXMemoryFile file(records);
        tDataDictionary dictionary;
        tDictionaryReader reader(file, dictionary, nullptr, false);
        EXPECT_EQ(reader.ReadAll(), rvx::kStatusBadFirstRecord);
    }
    tRVXMemoryFile file(records);
    tDataDictionary dictionary;
    CProgress progress(nullptr, 100.0);
    tDictionaryReader reader(file, dictionary, &progress, false);
    // Must be set before reading: the reader then passes over the position in front of the
    // dictionary, which it has just refused as a bad first record.
    reader.SetMidFile(true);
    EXPECT_EQ(reader.ReadAll(), 0);
    EXPECT_EQ(dictionary.GetFeatureTypeCount(), 1);
    // Checked while the progress object is still alive, so an end counted here could only have
    // come from the reader.
    EXPECT_EQ(host.m_ended, 0);  // the progress is the whole file's
}

}  // namespace
