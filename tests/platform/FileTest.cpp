/*
 * Checks opening with share modes and dispositions, buffered and positioned reading and writing,
 * and the forming of temporary names, using real files in temporary directories. A refused call
 * returns false and leaves its reason in the File object, so many tests pair the refusal with a
 * look at LastError. ChildHoldsDenyWrite and ShareModesHoldBetweenProcesses work as a pair: the
 * second starts the first as a child process and synchronises with it through the child's output
 * and input. The test of missing locks swaps the lock call and the Qt message handler for
 * functions that share namespace-level variables with it, so these are reset at the start of each
 * round.
 */
#include "platform/kernel/File.h"
#include "platform/kernel/FileLocks.h"
#include "platform/kernel/TempFileName.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

namespace {

using plat::File;
using plat::FileAccess;
using plat::FileDisposition;
using plat::FileShare;
using plat::SeekFrom;

using velmor::test::ReadFile;

// The file name is the same for each call, so two files stay apart only through the directory that
// MakeTempDir returns.
QString MakeFile(const QByteArray& content)
{
    QString path = velmor::test::MakeTempDir(QStringLiteral("file")) + QStringLiteral("/f.bin");
    velmor::test::WriteFile(path, content);
    return path;
}

const char* Name(FileShare share)
{
    switch (share) {
    case FileShare::DenyNone:
        return "deny none";
    case FileShare::DenyRead:
        return "deny read";
    case FileShare::DenyWrite:
        return "deny write";
    case FileShare::DenyAll:
        return "deny all";
    }
    // Reached only by a value outside the enumerators. Without a default label, a compiler can
    // warn here when an enumerator is added.
    return "?";
}

const char* Name(FileAccess access)
{
    switch (access) {
    case FileAccess::Read:
        return "read";
    case FileAccess::Write:
        return "write";
    case FileAccess::ReadWrite:
        return "read-write";
    }
    return "?";
}

// ReadWrite must count in both HasRead and HasWrite, so each excludes the one access that lacks
// its half instead of listing those that have it.
bool HasRead(FileAccess a)
{
    return a != FileAccess::Write;
}
bool HasWrite(FileAccess a)
{
    return a != FileAccess::Read;
}
// DenyAll counts here and in DenyW, which lets the expectation below treat reading and writing as
// two independent questions.
bool DenyR(FileShare s)
{
    return s == FileShare::DenyRead || s == FileShare::DenyAll;
}
bool DenyW(FileShare s)
{
    return s == FileShare::DenyWrite || s == FileShare::DenyAll;
}

// Every pair of (access, share) for a first and a second open of one file:
// the second succeeds exactly when neither denies what the other does.
TEST(File, ShareModesBetweenTwoOpens)
{
    // One file serves all 144 combinations, 12 for the first open times 12 for the second. Both
    // File objects live in the innermost loop, so their destructors have to give up the denials
    // before the next pair starts.
    const QString path = MakeFile("data");
    const FileAccess accesses[] = {FileAccess::Read, FileAccess::Write, FileAccess::ReadWrite};
    const FileShare shares[] = {FileShare::DenyNone, FileShare::DenyRead, FileShare::DenyWrite,
                                FileShare::DenyAll};
    for (FileAccess a1 : accesses) {
        for (FileShare s1 : shares) {
            for (FileAccess a2 : accesses) {
                for (FileShare s2 : shares) {
                    SCOPED_TRACE(std::string("first ") + Name(a1) + "/" + Name(s1) + ", second "
                                 + Name(a2) + "/" + Name(s2));
                    File first;
                    // An ASSERT, because the second open says nothing about sharing unless the
                    // first one holds the file. A denial left over from the previous round could
                    // also show up here.
                    ASSERT_TRUE(first.Open(path, a1, s1)) << first.LastErrorText().toStdString();
                    // The rule works in both directions. First read/deny write, second
                    // read-write/deny none: the second wants to write, which the first denies, so
                    // it is refused. First write/deny none, second read/deny write: refused as
                    // well, since the newcomer denies what the first is already doing.
                    const bool expected =
                        !(HasRead(a2) && DenyR(s1)) && !(HasWrite(a2) && DenyW(s1))
                        && !(HasRead(a1) && DenyR(s2)) && !(HasWrite(a1) && DenyW(s2));
                    File second;
                    EXPECT_EQ(second.Open(path, a2, s2), expected);
                    // The file exists and its access is otherwise allowed, so a share conflict is
                    // the only expected reason for a refusal, and a successful open must not
                    // report one.
                    EXPECT_EQ(second.IsShareViolation(), !expected);
                    if (!expected) {
                        EXPECT_EQ(second.LastError(), EBUSY);
                        EXPECT_FALSE(second.IsOpen());
                    }
                }
            }
        }
    }
    // Once the first closes, its denial ends with it.
    File first;
    ASSERT_TRUE(first.Open(path, FileAccess::Read, FileShare::DenyAll));
    File second;
    EXPECT_FALSE(second.Open(path, FileAccess::Read));
    ASSERT_TRUE(first.Close());
    // The same object is opened again after its refusal, so a failed Open has to leave it usable
    // for another try.
    EXPECT_TRUE(second.Open(path, FileAccess::Read));
}

// RefuseLocks captures nothing, so the test passes it the error to report, and gets the number of
// calls back, through these two variables.
int s_lockCalls = 0;
int s_lockError = 0;

// A file system that refuses every lock with s_lockError.
int RefuseLocks(int, int, struct flock*)
{
    // Fails in the way fcntl does: the result is -1 and the reason is in errno.
    ++s_lockCalls;
    errno = s_lockError;
    return -1;
}

// A Qt message handler is a plain function pointer, so KeepMessage needs a place outside the test
// to store what it receives.
QStringList s_messages;

void KeepMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    s_messages << text;
}

TEST(File, OpensWithoutShareModesWhereTheFileSystemKeepsNoLocks)
{
    // These two errors mean that locks are not to be had, and the open goes on without them. The
    // EBADF case after the loop marks the limit of that tolerance.
    for (const int error : {ENOLCK, EOPNOTSUPP}) {
        SCOPED_TRACE(error);
        const QString path = MakeFile("data");
        s_lockError = error;
        s_lockCalls = 0;
        s_messages.clear();
        // Held in an optional so that the replacement can be ended by reset() in the middle of the
        // round rather than at the end of its block.
        std::optional<plat::LockControlScope> refuse(std::in_place, &RefuseLocks);
        const QtMessageHandler handler = qInstallMessageHandler(&KeepMessage);
        {
            // The inner block closes both files while the refusing lock function and the message
            // handler are still in place, so a message given on closing would be counted too.
            File first;
            File second;
            EXPECT_TRUE(first.Open(path, FileAccess::ReadWrite, FileShare::DenyAll));
            // With working locks, two opens that both deny everything could never coexist. Success
            // here shows that the share modes were given up, not merely that the first open
            // worked.
            EXPECT_TRUE(second.Open(path, FileAccess::Read, FileShare::DenyAll));
            // Three bytes over "data" make "newa", and the second File must see them while the
            // first is still open.
            ASSERT_TRUE(first.Write("new", 3));
            std::size_t done = 0;
            char buffer[4] = {};
            ASSERT_TRUE(second.Read(buffer, 4, done));
            EXPECT_EQ(QByteArray(buffer, static_cast<int>(done)), QByteArray("newa"));
        }
        // Put back before the checks below, since a failing ASSERT returns from the test at once
        // and would leave KeepMessage installed for the tests that follow.
        qInstallMessageHandler(handler);
        refuse.reset();
        EXPECT_GT(s_lockCalls, 0);        // the locks were asked for
        ASSERT_EQ(s_messages.size(), 1);  // and their absence said once
        EXPECT_TRUE(s_messages.front().contains(path));
    }
    // Any other lock failure still fails the open.
    s_lockError = EBADF;
    const plat::LockControlScope refuse(&RefuseLocks);
    File file;
    EXPECT_FALSE(file.Open(MakeFile("data"), FileAccess::Read));
    // The error of the lock call reaches the caller unchanged, unlike a share conflict, which is
    // reported as EBUSY.
    EXPECT_EQ(file.LastError(), EBADF);
}

TEST(File, RefusedTruncatingOpenLeavesTheFileAlone)
{
    const QString path = MakeFile("keep me");
    File reader;
    ASSERT_TRUE(reader.Open(path, FileAccess::Read, FileShare::DenyWrite));
    File writer;
    // CreateAlways empties an existing file, so the share check has to come before the emptying.
    // Truncating as part of the system's open call would destroy the content even though the open
    // is then refused.
    EXPECT_FALSE(
        writer.Open(path, FileAccess::Write, FileShare::DenyNone, FileDisposition::CreateAlways));
    EXPECT_EQ(ReadFile(path), QByteArray("keep me"));
}

// The child side of the cross-process test: holds the file open deny-write
// until its standard input closes.
TEST(File, ChildHoldsDenyWrite)
{
    // The test is registered like the others, so an ordinary run reaches it as well. Without this
    // skip it would have no path to open and no parent to wait for.
    if (!velmor::test::IsChildProcess()) {
        GTEST_SKIP() << "runs only as the child of ShareModesHoldBetweenProcesses";
    }
    File file;
    ASSERT_TRUE(file.Open(qEnvironmentVariable("VELMOR_TEST_FILE"), FileAccess::Read,
                          FileShare::DenyWrite));
    // Printed only after the open succeeded, because the parent takes this line as the sign that
    // the denial is in force. The flush is needed since stdout is usually fully buffered when it
    // is a pipe, and the line would otherwise stay in this process while both sides wait.
    std::fputs("open\n", stdout);
    std::fflush(stdout);
    // Blocks until the parent closes the pipe. The result does not matter, as end of file and a
    // line of input both mean that the child may finish, which then closes the file.
    char line[8];
    (void)std::fgets(line, sizeof line, stdin);
}

TEST(File, ShareModesHoldBetweenProcesses)
{
    const QString path = MakeFile("shared");
    QProcessEnvironment env;
    // The path travels in the environment, where the child test looks for it.
    env.insert(QStringLiteral("VELMOR_TEST_FILE"), path);
    const std::unique_ptr<QProcess> process =
        velmor::test::StartChildTest(QStringLiteral("File.ChildHoldsDenyWrite"), env);
    QProcess& child = *process;
    ASSERT_TRUE(child.waitForStarted());
    QByteArray out;
    // The line may arrive in pieces and among other output of the test program, so the output is
    // collected and searched as a whole. The wait gives up after 30 seconds without new data or
    // when the child ends, and the ASSERT then shows what was received.
    while (!out.contains("open\n") && child.waitForReadyRead(30000)) {
        out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("open\n")) << out.toStdString();

    File writer;
    EXPECT_FALSE(writer.Open(path, FileAccess::ReadWrite));
    EXPECT_TRUE(writer.IsShareViolation());
    // The child denies writing only, so a plain read gets in while the read-write open above fails
    // on its writing half.
    File reader;
    EXPECT_TRUE(reader.Open(path, FileAccess::Read));

    // Gives the child's fgets its end of file. The child must have finished before the writer
    // tries again, since its denial lasts as long as it holds the file.
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    // The reader is still open at this point, so success also shows that the share mode Open uses
    // by default does not deny writing.
    EXPECT_TRUE(writer.Open(path, FileAccess::ReadWrite));
}

TEST(File, Dispositions)
{
    struct Case
    {
        const char* name;
        bool exists;
        FileDisposition disposition;
        bool opens;
        // The text "" makes an empty array that is not null and is compared as zero bytes, while
        // {} makes a null one for the rows in which no file is left to compare.
        QByteArray after;  // content after open (when it opens)
    };
    const Case cases[] = {
        {"create always, missing", false, FileDisposition::CreateAlways, true, ""},
        {"create always, existing", true, FileDisposition::CreateAlways, true, ""},
        {"create new, missing", false, FileDisposition::CreateNew, true, ""},
        {"create new, existing", true, FileDisposition::CreateNew, false, "old"},
        {"open existing, missing", false, FileDisposition::OpenExisting, false, {}},
        {"open existing, existing", true, FileDisposition::OpenExisting, true, "old"},
        {"open always, missing", false, FileDisposition::OpenAlways, true, ""},
        {"open always, existing", true, FileDisposition::OpenAlways, true, "old"},
        {"truncate, missing", false, FileDisposition::TruncateExisting, false, {}},
        {"truncate, existing", true, FileDisposition::TruncateExisting, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = velmor::test::MakeTempDir(QStringLiteral("disp"));
        const QString path = dir + QStringLiteral("/x.dat");
        if (c.exists) {
            velmor::test::WriteFile(path, "old");
        }
        File file;
        // The disposition alone decides each row: nothing else has the file open, and deny none
        // with read-write access rules out the other reasons for a refusal.
        EXPECT_EQ(file.Open(path, FileAccess::ReadWrite, FileShare::DenyNone, c.disposition),
                  c.opens);
        if (c.opens) {
            EXPECT_TRUE(file.Close());
        } else {
            EXPECT_FALSE(file.LastErrorText().isEmpty());
            EXPECT_TRUE(file.LastErrorText().contains(path));
        }
        // A file is there afterwards if it was there before or if the open made it. For "open
        // existing, missing" both are false, so the refused open must not have created one.
        EXPECT_EQ(QFileInfo::exists(path), c.opens || c.exists);
        if (QFileInfo::exists(path)) {
            EXPECT_EQ(ReadFile(path), c.after.isNull() ? QByteArray("old") : c.after);
        }
    }
    File file;
    // Emptying a file changes it, so read access is not enough for this disposition.
    EXPECT_FALSE(file.Open(MakeFile("x"), FileAccess::Read, FileShare::DenyNone,
                           FileDisposition::TruncateExisting));
    // The system itself lets a directory be opened for reading, so the refusal with EISDIR has to
    // come from a check made by Open.
    EXPECT_FALSE(file.Open(velmor::test::MakeTempDir(), FileAccess::Read));
    EXPECT_EQ(file.LastError(), EISDIR);
}

// Reads, writes, seeks and the end of file, with and without a buffer: the
// caller sees the same file either way.
TEST(File, ReadWriteSeekWithAndWithoutBuffer)
{
    // Size 0 stands for no buffer. With 4 bytes both writes below are larger than the buffer, and
    // with 4096 the whole file fits into it.
    for (const std::size_t bufferSize : {std::size_t{0}, std::size_t{4}, std::size_t{4096}}) {
        SCOPED_TRACE("buffer " + std::to_string(bufferSize));
        const QString path =
            velmor::test::MakeTempDir(QStringLiteral("rw")) + QStringLiteral("/rw.bin");
        File file;
        ASSERT_TRUE(file.Open(path, FileAccess::ReadWrite, FileShare::DenyWrite,
                              FileDisposition::CreateNew));
        ASSERT_TRUE(file.SetBufferSize(bufferSize));
        ASSERT_TRUE(file.Write("hello", 5));
        ASSERT_TRUE(file.Write(" world, a longer piece", 22));
        // 5 + 22 = 27. With the large buffer these bytes may not have reached the file yet, and
        // both Tell and Size must count them all the same.
        EXPECT_EQ(file.Tell(), 27);
        EXPECT_EQ(file.Size(), 27);

        ASSERT_TRUE(file.Seek(6));
        char word[6] = {};
        ASSERT_TRUE(file.ReadExact(word, 5));
        EXPECT_STREQ(word, "world");
        EXPECT_EQ(file.Tell(), 11);
        // From 11 back to 6, the start of "world". The step counts from the caller's position,
        // which is not the descriptor's once a buffer has read ahead.
        ASSERT_TRUE(file.Seek(-5, SeekFrom::Current));
        ASSERT_TRUE(file.Write("WORLD", 5));  // overwrite after a read
        ASSERT_TRUE(file.Seek(-6, SeekFrom::End));
        char tail[7] = {};
        std::size_t done = 0;
        // Starts at 27 - 6 = 21 and asks for more than is left. Read succeeds with a short count
        // at the end of the file, whereas ReadExact below treats the missing byte as the error
        // EIO.
        ASSERT_TRUE(file.Read(tail, 10, done));
        EXPECT_EQ(done, 6u);
        EXPECT_STREQ(tail, " piece");
        EXPECT_FALSE(file.ReadExact(tail, 1));
        EXPECT_EQ(file.LastError(), EIO);

        ASSERT_TRUE(file.Seek(11));
        // The cut is made at the current position, so "hello WORLD" with its 11 bytes remains.
        ASSERT_TRUE(file.SetEndOfFile());
        EXPECT_EQ(file.Size(), 11);
        ASSERT_TRUE(file.Seek(13));  // beyond the end: the gap becomes zeros
        ASSERT_TRUE(file.Write("!", 1));
        EXPECT_FALSE(file.Seek(-1));
        EXPECT_EQ(file.LastError(), EINVAL);
        ASSERT_TRUE(file.Close());
        // The length is given because the content holds zero bytes, at which a plain C string
        // would end: 11 bytes of text, 2 of gap and the final mark make 14. It also shows that the
        // refused seek did no harm.
        EXPECT_EQ(ReadFile(path), QByteArray("hello WORLD\0\0!", 14));
    }
}

// Reads and writes at an offset leave the position where it was, also with
// a buffer holding bytes read ahead or not yet written.
TEST(File, ReadAndWriteAtAnOffsetKeepThePosition)
{
    for (const std::size_t bufferSize : {std::size_t{0}, std::size_t{4096}}) {
        SCOPED_TRACE("buffer " + std::to_string(bufferSize));
        const QString path = MakeFile("0123456789");
        File file;
        ASSERT_TRUE(file.Open(path, FileAccess::ReadWrite));
        ASSERT_TRUE(file.SetBufferSize(bufferSize));
        char byte = 0;
        ASSERT_TRUE(file.ReadExact(&byte, 1));  // a buffer reads ahead
        char got[4] = {};
        std::size_t done = 0;
        // Four bytes from offset 6 reach exactly to the end of the ten digits; the next read, from
        // 8, finds only two.
        ASSERT_TRUE(file.ReadAt(6, got, 4, done));
        EXPECT_EQ(QByteArray(got, static_cast<qsizetype>(done)), QByteArray("6789"));
        ASSERT_TRUE(file.ReadAt(8, got, 4, done));
        EXPECT_EQ(done, 2u);  // the end of the file
        EXPECT_EQ(file.Tell(), 1);
        // Goes to offsets 1 and 2, right after the byte that was read. If reading ahead has moved
        // the descriptor further on, the write must still land there.
        ASSERT_TRUE(file.Write("ab", 2));        // a buffer holds it
        ASSERT_TRUE(file.WriteAt(12, "xy", 2));  // past the end: a gap of zeros
        EXPECT_EQ(file.Tell(), 3);
        // Position 3 holds the digit 3 only if the write advanced by two and WriteAt, which worked
        // at 12, did not disturb the position.
        ASSERT_TRUE(file.ReadExact(&byte, 1));
        EXPECT_EQ(byte, '3');
        EXPECT_FALSE(file.ReadAt(-1, got, 1, done));
        EXPECT_EQ(file.LastError(), EINVAL);
        ASSERT_TRUE(file.Close());
        // Ten digits with "ab" in place of 1 and 2, zeros at offsets 10 and 11, then "xy": 14
        // bytes.
        EXPECT_EQ(ReadFile(path), QByteArray("0ab3456789\0\0xy", 14));
    }
    File reader;
    ASSERT_TRUE(reader.Open(MakeFile("abc"), FileAccess::Read));
    EXPECT_FALSE(reader.WriteAt(0, "x", 1));
    EXPECT_EQ(reader.LastError(), EBADF);
}

TEST(File, AccessIsEnforcedAndErrorsAreValues)
{
    const QString path = MakeFile("abc");
    File reader;
    ASSERT_TRUE(reader.Open(path, FileAccess::Read));
    EXPECT_FALSE(reader.Write("x", 1));
    EXPECT_FALSE(reader.SetEndOfFile());
    File writer;
    ASSERT_TRUE(writer.Open(path, FileAccess::Write));
    char c = 0;
    std::size_t done = 0;
    EXPECT_FALSE(writer.Read(&c, 1, done));
    // A File that was never opened answers with values instead of failing hard: EBADF for a read,
    // -1 as its position, and success for Close, which has nothing to do.
    File closed;
    EXPECT_FALSE(closed.Read(&c, 1, done));
    EXPECT_EQ(closed.LastError(), EBADF);
    EXPECT_EQ(closed.Tell(), -1);
    EXPECT_TRUE(closed.Close());
    // The writer opened the file without naming a disposition, so the unchanged content also shows
    // that the default does not empty an existing file.
    EXPECT_EQ(ReadFile(path), QByteArray("abc"));
}

TEST(File, OnlyRegularFilesOpenAndNothingBlocksOrIsRead)
{
    const QString dir = velmor::test::MakeTempDir(QStringLiteral("special"));
    const QString fifo = dir + QStringLiteral("/f.rvx");
    // Nobody holds the other end of this FIFO, so an ordinary blocking open for reading or for
    // writing alone would wait without end. A mistake in Open would show as a hanging test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir + QStringLiteral("/zero.rvx");
    // The link has an ordinary name, so the check must look at what the link leads to. Reading
    // from the device would never reach an end.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    struct Case
    {
        const char* name;
        QString path;
        FileAccess access;
        FileDisposition disposition;
    };
    const Case cases[] = {
        {"FIFO, read", fifo, FileAccess::Read, FileDisposition::OpenExisting},
        {"FIFO, write", fifo, FileAccess::Write, FileDisposition::OpenExisting},
        {"FIFO, read-write", fifo, FileAccess::ReadWrite, FileDisposition::OpenAlways},
        {"FIFO, emptied", fifo, FileAccess::Write, FileDisposition::CreateAlways},
        {"/dev/zero by a link, read", zero, FileAccess::Read, FileDisposition::OpenExisting},
        {"/dev/null, read-write", QStringLiteral("/dev/null"), FileAccess::ReadWrite,
         FileDisposition::OpenExisting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File file;
        EXPECT_FALSE(file.Open(c.path, c.access, FileShare::DenyNone, c.disposition));
        EXPECT_FALSE(file.IsOpen());
        // EINVAL is also the answer to a negative seek, so this flag is what tells the caller the
        // precise reason.
        EXPECT_TRUE(file.IsNotRegularFile());
        EXPECT_EQ(file.LastError(), EINVAL);
        EXPECT_TRUE(file.LastErrorText().contains(QStringLiteral("not a regular file")))
            << file.LastErrorText().toStdString();
    }
    // Neither CreateAlways nor OpenAlways may have replaced the FIFO with a regular file.
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    // A regular file still opens and reads, and the flag is cleared.
    File file;
    ASSERT_FALSE(file.Open(fifo, FileAccess::Read));
    ASSERT_TRUE(file.Open(MakeFile("abc"), FileAccess::Read));
    EXPECT_FALSE(file.IsNotRegularFile());
    char bytes[3] = {};
    EXPECT_TRUE(file.ReadExact(bytes, 3));
}

TEST(File, TempFileNames)
{
    const QString dir = velmor::test::MakeTempDir(QStringLiteral("tmpname"));
    struct Case
    {
        const char* name;
        QString prefix;
        // A number other than zero goes into the name as upper-case hexadecimal, cut to 16 bits:
        // 0x12345 leaves 2345, and 10 becomes A. Zero asks the function to find a number itself,
        // as tested further down.
        unsigned unique;
        QString expected;
    };
    const Case cases[] = {
        {"start-up write test", QStringLiteral("~TX"), 1, QStringLiteral("~TX1.tmp")},
        {"long prefix is cut to three", QStringLiteral("abcdef"), 0xBEEF,
         QStringLiteral("abcBEEF.tmp")},
        {"only the low 16 bits", QStringLiteral("p"), 0x12345, QStringLiteral("p2345.tmp")},
        {"empty prefix", QString(), 10, QStringLiteral("A.tmp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value that is neither success nor a real error, so the 0 expected below
        // proves that success is written too.
        int error = -1;
        EXPECT_EQ(plat::GetTempFileName(dir, c.prefix, c.unique, &error), dir + u'/' + c.expected);
        EXPECT_EQ(error, 0);
    }
    EXPECT_TRUE(QDir(dir).isEmpty());  // forming a name creates nothing

    // With zero the file is created along with the name. That keeps the second call from returning
    // the same name, as the first one is already taken.
    const QString a = plat::GetTempFileName(dir, QStringLiteral("~~9"), 0);
    const QString b = plat::GetTempFileName(dir, QStringLiteral("~~9"), 0);
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral("~~9")));
    EXPECT_TRUE(a.endsWith(QStringLiteral(".tmp")));

    // In a missing directory no file can be created, so the name comes back empty and the reason
    // goes into error.
    int error = 0;
    EXPECT_TRUE(
        plat::GetTempFileName(dir + QStringLiteral("/missing"), QStringLiteral("x"), 0, &error)
            .isEmpty());
    EXPECT_EQ(error, ENOENT);
}

}  // namespace
