/*
 * Checks the waypoint list from outside: its return values, the events it raises, the message
 * boxes it shows and the exact bytes it leaves on disk. ScratchHeader and ScratchRecord build the
 * expected scratch file without using the list's own writer, and the first list test compares the
 * whole file with what they give. The later tests save through a temporary file, make that save
 * fail or kill it midway, and look at what is left on disk. Events pile up in one vector, so a
 * test clears it before a step it wants to see alone.
 */
#include "data/support/FakeProgress.h"
#include "data/support/RvxBytes.h"
#include "platform/kernel/File.h"
#include "platform/kernel/Services.h"
#include "views/waypoints/WaypointFile.h"
#include "views/waypoints/WaypointTestSupport.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

using namespace velmor::test;

namespace {

constexpr std::int64_t kBase = 1'906'545'600;

using EventList = std::vector<std::pair<int, int>>;

/// The scratch file's header for a waypoint file path.
Bytes ScratchHeader(const QString& path)
{
    // The path starts at byte 8, right after the two-byte value at 6, and ends with one zero byte,
    // so the header's length follows the path. A 20-byte path gives 8 + 20 + 1 = 29 bytes, and the
    // first record then starts at offset 29.
    RvxBody header;
    header.U8(0, 0xEF).Chars(1, "larun").U16(6, 0x0221).Append(path.toStdString()).AppendU8(0);
    return header.Get();
}

/// A scratch record as the layout table gives it.
Bytes ScratchRecord(const CWaypoint& waypoint, std::string_view nameBytes)
{
    const std::uint64_t ticks = waypoint.time.GetFileTime();
    // The fields leave no gaps: three doubles fill bytes 0 to 23, the name 24 to 44, the time 45
    // to 52, the code 53 to 56 and the deleted flag 57. The name has 21 bytes, so the caller must
    // pass it already cut to that.
    return RvxBody(58)
        .F64(0, waypoint.point.x)
        .F64(8, waypoint.point.y)
        .F64(16, waypoint.point.z)
        .Chars(24, nameBytes)
        .U32(45, static_cast<std::uint32_t>(ticks))
        .U32(49, static_cast<std::uint32_t>(ticks >> 32))
        .I32(53, waypoint.GetCode())
        .U8(57, waypoint.IsDeleted() ? 1 : 0)
        .Get();
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// gtest makes a new object for each test, so the event and message box records start empty every
// time.
class WaypointListTest
    : public ::testing::Test
    , public WaypointListFixture
{
protected:
    [[nodiscard]] Bytes Scratch() const { return ReadBytes(List().GetScratchPath()); }
    // Scratch() is const and needs this overload, but declaring it hides the fixture's own List().
    // The using line brings that one back; without it, List().Add would be called on a const list.
    [[nodiscard]] const CWaypointList& List() const
    {
        return const_cast<WaypointListTest*>(this)->WaypointListFixture::List();
    }
    using WaypointListFixture::List;
};

}  // namespace

TEST(WaypointTest, SamenessIgnoresTimeAndCode)
{
    tProgramStrings strings;
    const CWaypoint base = MakeWaypoint(1, 2, 3, u"A"_qs, kBase);
    // Each row changes one member of a fresh copy, so a failure names the member at fault. The
    // name row differs only in case, "A" against "a", so the comparison must be case-sensitive.
    const struct
    {
        const char* name;
        void (*change)(CWaypoint&);
        bool same;
    } cases[] = {
        {"time", [](CWaypoint& w) { w.time = w.time + CtTimeSpan::FromSeconds(5); }, true},
        {"code", [](CWaypoint& w) { w.SetCode(1); }, true},
        {"x", [](CWaypoint& w) { w.point.x = 1.5; }, false},
        {"z", [](CWaypoint& w) { w.point.z = 0; }, false},
        {"name", [](CWaypoint& w) { w.name = u"a"_qs; }, false},
        {"index", [](CWaypoint& w) { w.index = 4; }, false},
        {"deleted", [](CWaypoint& w) { w.SetDeleted(true); }, false},
    };
    for (const auto& c : cases) {
        CWaypoint changed = base;
        c.change(changed);
        EXPECT_EQ(base.IsSameAs(changed), c.same) << c.name;
    }
    const CWaypoint made;
    EXPECT_EQ(made.name, u"Waypoint"_qs);
    EXPECT_EQ(made.GetCode(), 8);
    // An index of -1 marks a waypoint that has no place in a list; Update refuses it in the next
    // test.
    EXPECT_EQ(made.index, -1);
    EXPECT_FALSE(made.IsDeleted());
}

TEST_F(WaypointListTest, EveryChangeIsMirroredIntoTheScratchFile)
{
    const QString path = File(u"list.wpt"_qs);
    ASSERT_TRUE(List().New(path));
    // Index -1 goes with events about the whole list. Adding, updating and deleting raise codes 1,
    // 2 and 3 with the waypoint's own index.
    EXPECT_EQ(Events(), (EventList{{0, -1}, {5, -1}}));
    EXPECT_TRUE(List().IsOpen());
    EXPECT_FALSE(List().IsModified());
    EXPECT_EQ(List().GetScratchPath(), Root() + u"/data/wdvel~wp.dat"_qs);
    const Bytes header = ScratchHeader(path);
    EXPECT_EQ(Scratch(), header);
    Events().clear();

    // The 1234 ticks and the code 5 differ from MakeWaypoint's defaults, so the record must carry
    // the part of the time below a second and the real code.
    CWaypoint first = MakeWaypoint(0.5, -0.25, 12.5, u"North gate"_qs, kBase, 1234, 5);
    // 25 bytes: the field keeps 21 of them and no NUL; a name of two-byte
    // characters is cut before a character, not inside it.
    CWaypoint second = MakeWaypoint(1, 2, 3, u"abcdefghijklmnopqrstuvwxy"_qs, kBase + 1);
    CWaypoint third = MakeWaypoint(1, 2, 3, QString(11, QChar(0xE9)), kBase + 2);
    ASSERT_TRUE(List().Add(first));
    ASSERT_TRUE(List().Add(second));
    ASSERT_TRUE(List().Add(third));
    EXPECT_EQ(Events(), (EventList{{1, 0}, {1, 1}, {1, 2}}));
    EXPECT_TRUE(List().IsModified());
    EXPECT_EQ(List().GetLiveCount(), 3);
    // Eleven two-byte characters take 22 bytes, one more than the field holds, so ten of them, 20
    // bytes, are expected.
    std::string e20;
    for (int i = 0; i < 10; ++i) {
        e20 += "\xC3\xA9";
    }
    EXPECT_EQ(Scratch(),
              Join({header, ScratchRecord(first, "North gate"),
                    ScratchRecord(second, "abcdefghijklmnopqrstu"), ScratchRecord(third, e20)}));
    Events().clear();

    // A change of time or code alone is no change: no event, no write.
    CWaypoint timeOnly;
    // GetWaypoint also fills in the index, which Update needs to find the entry to compare with.
    ASSERT_TRUE(List().GetWaypoint(timeOnly, 0));
    timeOnly.time = timeOnly.time + CtTimeSpan::FromSeconds(60);
    timeOnly.SetCode(9);
    const Bytes before = Scratch();
    EXPECT_TRUE(List().Update(timeOnly));
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Scratch(), before);

    CWaypoint renamed;
    ASSERT_TRUE(List().GetWaypoint(renamed, 1));
    renamed.name = u"Gate"_qs;
    EXPECT_TRUE(List().Update(renamed));
    // Deleting only marks the entry: the live count drops from 3 to 2, the count stays 3 and the
    // record keeps its place with flag 1. A second delete succeeds and raises its event again, but
    // does not lower the live count further.
    ASSERT_TRUE(List().Delete(2));
    ASSERT_TRUE(List().Delete(2));
    EXPECT_EQ(Events(), (EventList{{2, 1}, {3, 2}, {3, 2}}));
    EXPECT_EQ(List().GetLiveCount(), 2);
    EXPECT_EQ(List().GetCount(), 3);
    CWaypoint deleted = third;
    deleted.index = 2;
    deleted.SetDeleted(true);
    EXPECT_EQ(Scratch(), Join({header, ScratchRecord(first, "North gate"),
                               ScratchRecord(renamed, "Gate"), ScratchRecord(deleted, e20)}));

    CWaypoint model;
    ASSERT_TRUE(List().GetWaypoint(model, CWaypointList::kTemplateIndex));
    EXPECT_EQ(model.name, u"Waypoint"_qs);
    // The deleted entry still counts, so 0 to 2 are valid and 3 is the first index past the end.
    EXPECT_FALSE(List().GetWaypoint(model, 3));
    EXPECT_FALSE(List().Update(MakeWaypoint(0, 0, 0, u"x"_qs, kBase)));  // index -1

    Events().clear();
    // Closing a modified list saves it first. The deleted waypoint is not written, which is why
    // the list comes back with 2 entries instead of 3.
    ASSERT_TRUE(List().Close());
    EXPECT_EQ(Events(), (EventList{{6, -1}, {7, -1}}));
    EXPECT_FALSE(QFile::exists(List().GetScratchPath()));
    ASSERT_TRUE(List().Open(path));
    EXPECT_EQ(List().GetCount(), 2);
    EXPECT_EQ(List().GetLiveCount(), 2);
}

TEST_F(WaypointListTest, AnOpenFileIsHeldAgainstWritersAndReadsBack)
{
    const QString path = File(u"held.wpt"_qs);
    ASSERT_TRUE(List().New(path));
    ASSERT_TRUE(List().Add(MakeWaypoint(0.1, 0.2, 0.3, u"one"_qs, kBase)));
    ASSERT_TRUE(List().Save());
    EXPECT_FALSE(List().IsModified());
    EXPECT_FALSE(QFile::exists(File(u"~~988xyz.tmp"_qs)));
    plat::File writer;
    EXPECT_FALSE(writer.Open(path, plat::FileAccess::Write));
    EXPECT_TRUE(writer.IsShareViolation());

    List().CloseFile();
    Events().clear();
    tFakeProgressHost host;
    {
        // The host is installed for this one Open and is declared before the scope, so it outlives
        // it.
        const plat::ServiceScope<CtProgressHost> scope(host);
        ASSERT_TRUE(List().Open(path));
    }
    ASSERT_FALSE(host.m_captions.empty());
    EXPECT_EQ(host.m_captions.back(), u"Reading held.wpt"_qs);
    EXPECT_TRUE(host.m_cancelDisabled);
    EXPECT_GE(host.m_ended, 1);
    EXPECT_EQ(Events(), (EventList{{0, -1}, {5, -1}}));
    EXPECT_EQ(List().GetPath(), path);
    EXPECT_FALSE(List().IsModified());
    // Opening builds the scratch file anew: the header and one 58-byte record for the single
    // waypoint.
    EXPECT_EQ(Scratch().size(), ScratchHeader(path).size() + 58);
    EXPECT_FALSE(writer.Open(path, plat::FileAccess::Write));

    List().CloseFile();
    EXPECT_FALSE(List().Open(File(u"missing.wpt"_qs)));
    // Exactly one box also shows that the steps before the missing file raised none.
    ASSERT_EQ(Boxes().Boxes().size(), 1U);
    EXPECT_EQ(Boxes().Boxes()[0].text, LoadResString(5797));
    EXPECT_FALSE(List().IsOpen());
}

TEST_F(WaypointListTest, AFailedSaveKeepsTheOldFileTheEditsAndTheLock)
{
    const QString path = File(u"keep.wpt"_qs);
    ASSERT_TRUE(List().New(path));
    ASSERT_TRUE(List().Add(MakeWaypoint(0.1, 0.2, 0.3, u"one"_qs, kBase)));
    ASSERT_TRUE(List().Save());
    const Bytes saved = ReadBytes(path);
    // These edits stay unsaved, and they make the next save larger than the 600-byte limit set
    // below.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(List().Add(MakeWaypoint(0.1, 0.2, 0.3, u"more"_qs, kBase + i)));
    }
    const Bytes scratch = Scratch();

    // A failed save must leave all of this untouched: the file's bytes, the modified state, the
    // scratch records and the hold on the file.
    const auto expectKept = [&](const QString& message) {
        ASSERT_FALSE(Boxes().Boxes().empty());
        EXPECT_EQ(Boxes().Boxes().back().text, message);
        EXPECT_EQ(ReadBytes(path), saved);
        EXPECT_TRUE(List().IsModified());
        EXPECT_TRUE(List().IsOpen());
        EXPECT_EQ(Scratch(), scratch);
        plat::File writer;
        EXPECT_FALSE(writer.Open(path, plat::FileAccess::Write));
    };

    // The temporary file cannot be made (its name is taken by a folder).
    ASSERT_TRUE(QDir().mkpath(File(u"~~988xyz.tmp"_qs)));
    EXPECT_FALSE(List().Save());
    expectKept(LoadResString(5799));
    // Close has to save the pending edits first; as that fails, it returns false and the list
    // stays open.
    EXPECT_FALSE(List().Close());
    expectKept(LoadResString(5799));
    ASSERT_TRUE(QDir().rmdir(File(u"~~988xyz.tmp"_qs)));

    // The disk refuses the new file halfway (a file-size limit in a child).
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With the signal ignored, a write past the limit returns an error instead of ending the
        // process, so Save can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{600, 600};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::size_t boxes = Boxes().Boxes().size();
        // The message box exists only in the child's copy of memory, so it is checked here and the
        // verdict travels as the exit status.
        const bool written = List().Save();
        const bool ok = !written && Boxes().Boxes().size() == boxes + 1
                        && Boxes().Boxes().back().text == LoadResString(5799) && List().IsModified()
                        && !QFile::exists(File(u"~~988xyz.tmp"_qs));
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expectKept(LoadResString(5799));

    // And with room again it saves.
    EXPECT_TRUE(List().Save());
    EXPECT_FALSE(List().IsModified());
    EXPECT_GT(ReadBytes(path).size(), saved.size());
}

TEST_F(WaypointListTest, WhatAKilledSaveLeftGoesWhenTheFileIsOpenedAgain)
{
    const QString path = File(u"killed.wpt"_qs);
    ASSERT_TRUE(List().New(path));
    ASSERT_TRUE(List().Add(MakeWaypoint(0.1, 0.2, 0.3, u"one"_qs, kBase)));
    ASSERT_TRUE(List().Save());
    const Bytes saved = ReadBytes(path);
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(List().Add(MakeWaypoint(0.1, 0.2, 0.3, u"more"_qs, kBase + i)));
    }
    // Files of the user's beside it, some with names much like ours.
    const QStringList others = {u"~~988xyz.tmp.keep"_qs, u"~~988xyz.tmpx"_qs, u"x~~988xyz.tmp"_qs,
                                u"notes.tmp"_qs, u"killed.wpt.tmp-ABCDEF"_qs};
    for (const QString& name : others) {
        WriteFile(File(name), "mine");
    }

    // The save is killed halfway: the disk's size limit ends the process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // The default action ends the process at the write that passes the limit, so no clean-up
        // code in Save can run. The core limit of 0 keeps that from leaving a core dump.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{600, 600};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        static_cast<void>(List().Save());
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Had Save returned, the child would have exited normally with 0 and this would fail.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    const QString temporary = File(u"~~988xyz.tmp"_qs);
    // The left-over must exist here, or its absence after the reopening would prove nothing.
    ASSERT_TRUE(QFile::exists(temporary));
    EXPECT_EQ(ReadBytes(path), saved);

    // The next start opens the file: the left-over goes, the user's stay.
    List().CloseFile();
    ASSERT_TRUE(List().Open(path));
    EXPECT_FALSE(QFile::exists(temporary));
    for (const QString& name : others) {
        EXPECT_EQ(ReadFile(File(name)), "mine") << name.toStdString();
    }
}
