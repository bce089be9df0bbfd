/*
 * Tests a store of typed values under backslash-separated keys, kept in one text file that several
 * processes may share. Many tests write through one RegistryStore and read through a fresh one on
 * the same path, so the value must have gone through the file and not just through memory. Tests
 * whose names begin with Child skip themselves unless the binary runs as a child; StartChild hands
 * them the store path in the environment. Other tests put damaged files, links, FIFOs or refused
 * locks in the way and look at return values, LastError, TakeWarnings and the copies left beside
 * the file.
 */
#include "platform/kernel/FileLocks.h"
#include "platform/registry/RegistryStore.h"
#include "support/RenameCounter.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using plat::RegistryStore;
using plat::RegistryType;
using plat::RegistryValue;

// The name is UTF-8 text. An empty one is allowed and stands for the default value of the key.
struct NamedValue
{
    const char* name;
    RegistryValue value;
};

// One value of every type, with the awkward cases of each.
std::vector<NamedValue> SampleValues()
{
    // The doubles are hard to carry through text: 0.1 has no exact binary form, 5e-324 is the
    // smallest value above zero, and a short decimal form of either huge or tiny values would lose
    // bits. The binary sample is given its length of 6 because it begins with a NUL byte, where a
    // plain char pointer would end.
    return {
        {"dword", RegistryValue::Dword(0xFFFFFFFFu)},
        {"dword zero", RegistryValue::Dword(0)},
        {"qword", RegistryValue::Qword(0xFEDCBA9876543210ull)},
        {"double tenth", RegistryValue::Double(0.1)},
        {"double tiny", RegistryValue::Double(5e-324)},
        {"double huge", RegistryValue::Double(std::numeric_limits<double>::max())},
        {"double negative zero", RegistryValue::Double(-0.0)},
        {"double hours", RegistryValue::Double(3600 * 0.0002777777777777778)},
        {"double infinity", RegistryValue::Double(-std::numeric_limits<double>::infinity())},
        {"string", RegistryValue::String(QStringLiteral("C:\\Data \"quoted\"\n\ttab\x01 é ✓"))},
        {"string empty", RegistryValue::String(QString())},
        {"binary", RegistryValue::Binary(QByteArray("\0\x01\xff\n\"\\", 6))},
        {"binary empty", RegistryValue::Binary(QByteArray())},
        {"", RegistryValue::String(QStringLiteral("the default value"))},
    };
}

const QString kKey = QStringLiteral("SOFTWARE\\Korvane\\Wendelmoor\\Common\\Units");

// The loops over cases call this once a round and expect no copies from the round before, so each
// call has to give a fresh folder. Call it once per store and keep the result.
QString StorePath()
{
    return velmor::test::MakeTempDir(QStringLiteral("reg")) + QStringLiteral("/registry.txt");
}

// The suite name is added here, so test is the bare name of a RegistryStore test. The child finds
// extra in VELMOR_TEST_EXTRA; the two writers use it to keep their names apart. The caller owns
// the process.
std::unique_ptr<QProcess> StartChild(const QString& test,
                                     const QString& storePath,
                                     const QString& extra = {})
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("VELMOR_TEST_STORE"), storePath);
    env.insert(QStringLiteral("VELMOR_TEST_EXTRA"), extra);
    // A decimal-comma locale for the child's C library and Qt.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    return velmor::test::StartChildTest(QStringLiteral("RegistryStore.") + test, env);
}

// The exit code alone is not enough: a child test that skipped itself also exits with 0, but then
// the summary counts no passed test. A failed ASSERT leaves only this function, and the calling
// test goes on.
void Finish(QProcess& child)
{
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

bool IsChild()
{
    return velmor::test::IsChildProcess();
}

// The copies of damaged files kept beside the store, oldest name first.
QStringList DamagedCopies(const QString& storePath)
{
    // The copies lie beside the real file. For a store reached through a link, pass the path of
    // the target and not that of the link.
    const QFileInfo store(storePath);
    QStringList copies;
    for (const QString& name :
         store.dir().entryList({store.fileName() + u".damaged-*"_qs}, QDir::Files, QDir::Name)) {
        copies.append(store.dir().filePath(name));
    }
    return copies;
}

// Temporary files of writes to the store that are still there.
QStringList WriteLeftovers(const QString& folder)
{
    // Gives bare names, sorted by name. The pattern matches temporary files of any file in the
    // folder, not just those of the store, which lets a test check that foreign ones stay.
    return QDir(folder).entryList({u"*.tmp-*"_qs}, QDir::Files | QDir::Hidden | QDir::System);
}

TEST(RegistryStore, ChildReadsSampleValues)
{
    if (!IsChild()) {
        GTEST_SKIP() << "child of TypedValuesRoundTripBetweenProcesses";
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    RegistryStore store(qEnvironmentVariable("VELMOR_TEST_STORE"));
    for (const NamedValue& v : SampleValues()) {
        SCOPED_TRACE(v.name);
        // The values were written with the key in mixed case and the names mostly in lower case,
        // so reading with the key lowered and the name raised succeeds only if lookup ignores
        // case.
        const auto got = store.GetValue(kKey.toLower(), QString::fromUtf8(v.name).toUpper());
        ASSERT_TRUE(got.has_value());
        EXPECT_TRUE(*got == v.value);
    }
    EXPECT_TRUE(store.TakeWarnings().isEmpty());
}

TEST(RegistryStore, TypedValuesRoundTripBetweenProcesses)
{
    // The child reads in a decimal-comma locale.
    VELMOR_REQUIRE(velmor::test::HasLocale("de_DE.UTF-8"), "The locale de_DE.UTF-8");
    // If the store turned numbers into text by the default locale, 0.1 would become 0,1. Writer
    // and reader both run with a German default, so such a dependence could show on either side.
    // The default belongs to the whole process and is therefore set back to C once the child is
    // done.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString path = StorePath();
    {
        RegistryStore store(path);
        for (const NamedValue& v : SampleValues()) {
            ASSERT_TRUE(store.SetValue(kKey, QString::fromUtf8(v.name), v.value));
        }
    }
    std::unique_ptr<QProcess> child(StartChild(QStringLiteral("ChildReadsSampleValues"), path));
    // The store of the block above is gone by now, so the child depends on what reached the file.
    Finish(*child);
    QLocale::setDefault(QLocale::c());

    // A NaN keeps its bits too, and a value changes type when written again.
    RegistryStore store(path);
    ASSERT_TRUE(store.SetValue(kKey, QStringLiteral("nan"),
                               RegistryValue::Double(std::numeric_limits<double>::quiet_NaN())));
    ASSERT_TRUE(
        store.SetValue(kKey, QStringLiteral("DWORD"), RegistryValue::String(u"now text"_qs)));
    RegistryStore again(path);
    const auto nan = again.GetValue(kKey, QStringLiteral("nan"));
    ASSERT_TRUE(nan.has_value());
    // A NaN is unequal to every number, itself included, so no plain comparison would do here.
    EXPECT_TRUE(std::isnan(nan->real));
    const auto changed = again.GetValue(kKey, QStringLiteral("dword"));
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->type, RegistryType::String);
    // The count compares exact case. The name was first written as "dword" and then as "DWORD", so
    // the list must show the spelling of the last write.
    EXPECT_EQ(again.ValueNames(kKey).count(QStringLiteral("DWORD")), 1);
}

TEST(RegistryStore, ChildWritesValues)
{
    if (!IsChild()) {
        GTEST_SKIP() << "child of TwoProcessesWritingAtOnceLoseNothing";
    }
    RegistryStore store(qEnvironmentVariable("VELMOR_TEST_STORE"));
    const QString who = qEnvironmentVariable("VELMOR_TEST_EXTRA");
    // Each round makes two changes, one under a key of the child's own and one under the key both
    // children share. The shared names begin with who; without it both children would write the
    // same 40 names and a lost write could go unseen.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(store.SetValue(QStringLiteral("Shared\\") + who, QString::number(i),
                                   RegistryValue::Dword(static_cast<std::uint32_t>(i))));
        ASSERT_TRUE(store.SetValue(QStringLiteral("Shared"), who + QString::number(i),
                                   RegistryValue::Double(i / 3.0)));
    }
}

TEST(RegistryStore, TwoProcessesWritingAtOnceLoseNothing)
{
    const QString path = StorePath();
    std::unique_ptr<QProcess> a(StartChild(QStringLiteral("ChildWritesValues"), path, u"a"_qs));
    std::unique_ptr<QProcess> b(StartChild(QStringLiteral("ChildWritesValues"), path, u"b"_qs));
    Finish(*a);
    Finish(*b);
    RegistryStore store(path);
    EXPECT_EQ(store.SubKeys(QStringLiteral("Shared")), QStringList({u"a"_qs, u"b"_qs}));
    // The names are a0 to a39 and b0 to b39. A writer that put only its own memory into the file,
    // without first taking in what the other had written, would drop some of them.
    EXPECT_EQ(store.ValueNames(QStringLiteral("Shared")).size(), 80);
    for (const QString& who : {u"a"_qs, u"b"_qs}) {
        EXPECT_EQ(store.ValueNames(QStringLiteral("Shared\\") + who).size(), 40);
        const auto last = store.GetValue(QStringLiteral("Shared"), who + u"39"_qs);
        ASSERT_TRUE(last.has_value());
        EXPECT_EQ(last->real, 39 / 3.0);
    }
}

// Two stores on one file stand for two processes: each sees the other's
// changes on its next call, and a write merges with what the other wrote.
TEST(RegistryStore, ChangesOfAnotherWriterAreMergedNotLost)
{
    const QString path = StorePath();
    RegistryStore first(path);
    RegistryStore second(path);
    ASSERT_TRUE(first.SetValue(u"K"_qs, u"one"_qs, RegistryValue::Dword(1)));
    EXPECT_TRUE(second.GetValue(u"K"_qs, u"one"_qs).has_value());  // second has read the file now
    ASSERT_TRUE(first.SetValue(u"K"_qs, u"two"_qs, RegistryValue::Dword(2)));
    // At this point the memory of second is behind the file: it has read "one" but not "two". Its
    // write has to take in "two" before it adds "three", or the change made by first would be
    // lost.
    ASSERT_TRUE(second.SetValue(u"K"_qs, u"three"_qs, RegistryValue::Dword(3)));
    ASSERT_TRUE(first.DeleteValue(u"K"_qs, u"one"_qs));
    for (RegistryStore* store : {&first, &second}) {
        // Names come sorted and not in the order of writing, so "three" stands before "two". The
        // value "one", deleted through first, must be gone for second too.
        EXPECT_EQ(store->ValueNames(u"K"_qs), QStringList({u"three"_qs, u"two"_qs}));
    }
    ASSERT_TRUE(second.DeleteKey(u"k"_qs));
    EXPECT_FALSE(first.KeyExists(u"K"_qs));
}

TEST(RegistryStore, KeysEnumerateInAStableOrderAndIgnoreCase)
{
    RegistryStore store(StorePath());
    for (const char* name : {"Project0002", "beta", "Alpha", "Project0000", "project0001"}) {
        ASSERT_TRUE(store.CreateKey(QStringLiteral("Common\\Projects\\") + QLatin1String(name)));
    }
    // Empty parts of a path are dropped: the leading, the doubled and the trailing backslash leave
    // just Common\Projects, the key the loop above has filled.
    ASSERT_TRUE(store.SetValue(u"\\Common\\\\Projects\\"_qs, u"Current"_qs,
                               RegistryValue::String(u"Project0001"_qs)));
    // Sorting ignores case. By plain character codes both Project0000 and Project0002 would come
    // before beta, and project0001 would come last.
    const QStringList expected = {u"Alpha"_qs, u"beta"_qs, u"Project0000"_qs, u"project0001"_qs,
                                  u"Project0002"_qs};
    EXPECT_EQ(store.SubKeys(u"common\\PROJECTS"_qs), expected);
    EXPECT_EQ(store.ValueNames(u"Common\\Projects"_qs), QStringList({u"Current"_qs}));
    EXPECT_TRUE(store.KeyExists(u"COMMON\\projects\\ALPHA"_qs));
    EXPECT_TRUE(store.SubKeys(u"Missing"_qs).isEmpty());
    EXPECT_FALSE(store.GetValue(u"Missing"_qs, u"x"_qs).has_value());

    // ClearKey removes the values and the keys below but leaves the key itself, unlike DeleteKey.
    // An empty key has to be kept in the file as well, which the fresh store at the end confirms.
    ASSERT_TRUE(store.ClearKey(u"Common\\Projects"_qs));
    EXPECT_TRUE(store.KeyExists(u"Common\\Projects"_qs));
    EXPECT_TRUE(store.SubKeys(u"Common\\Projects"_qs).isEmpty());
    EXPECT_TRUE(store.ValueNames(u"Common\\Projects"_qs).isEmpty());
    EXPECT_FALSE(store.DeleteKey(QString()));  // the root stays

    RegistryStore reread(store.FilePath());
    EXPECT_TRUE(reread.KeyExists(u"Common\\Projects"_qs));
}

TEST(RegistryStore, DamagedFilesStartFromDefaultsAndAreKept)
{
    // A sound file with two values. Most cases below change it in one place, so the rest of the
    // file gives no other reason to reject it.
    QByteArray good;
    {
        const QString path = StorePath();
        RegistryStore store(path);
        ASSERT_TRUE(store.SetValue(u"A\\B"_qs, u"text"_qs, RegistryValue::String(u"hello"_qs)));
        ASSERT_TRUE(store.SetValue(u"A\\B"_qs, u"n"_qs, RegistryValue::Dword(1234)));
        good = velmor::test::ReadFile(path);
    }
    struct Case
    {
        const char* name;
        QByteArray content;
    };
    // The last line of a file is "end" with a count of lines, and it catches cuts that leave sound
    // text. Cut two digits into 1234, the file ends in the valid number 12, and only the missing
    // end line shows the loss. 4294967296 is 2 to the power of 32, one more than a dword can hold.
    // The garbage literal is split after \x7f because the E that follows would be read as another
    // hex digit.
    const Case cases[] = {
        {"cut short", good.left(good.size() / 2)},
        {"cut inside the last number", good.left(good.indexOf("1234") + 2)},
        {"no end line", good.left(good.indexOf("end"))},
        {"wrong line count", good.left(good.indexOf("end")) + "end 99\n"},
        {"garbage", QByteArray("\x7f"
                               "ELF\0\0\xff binary junk",
                               17)},
        {"empty file", QByteArray()},
        {"bad number", QByteArray(good).replace("1234", "12x4")},
        {"number too big for a dword", QByteArray(good).replace("1234", "4294967296")},
        {"unknown type", QByteArray(good).replace("dword", "float")},
        {"bad escape", QByteArray(good).replace("hello", "hel\\qlo")},
        {"unclosed quote", QByteArray(good).replace("\"hello\"", "\"hello")},
        {"text after the end", good + "key \"X\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = StorePath();
        velmor::test::WriteFile(path, c.content);
        RegistryStore store(path);
        // One flaw discards the whole file. Even where only the number "n" is spoiled, the sound
        // value "text" is not returned, so a caller never gets a part of the settings.
        EXPECT_FALSE(store.GetValue(u"A\\B"_qs, u"text"_qs).has_value());
        EXPECT_FALSE(store.TakeWarnings().isEmpty());
        EXPECT_TRUE(store.SubKeys(QString()).isEmpty());

        // The next write keeps the damaged file aside and starts a sound one.
        ASSERT_TRUE(store.SetValue(u"A"_qs, u"new"_qs, RegistryValue::Dword(7)));
        // TakeWarnings empties the list. The warning about reading was taken above, so the single
        // one here comes from the write and names the copy.
        const QStringList warnings = store.TakeWarnings();
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.front().contains(u".damaged-"_qs));
        const QStringList copies = DamagedCopies(path);
        ASSERT_EQ(copies.size(), 1);
        // The copy must match byte for byte, so that a user can still recover settings from it by
        // hand.
        EXPECT_EQ(velmor::test::ReadFile(copies.front()), c.content);
        RegistryStore reread(path);
        EXPECT_EQ(reread.GetValue(u"A"_qs, u"new"_qs)->number, 7u);
        EXPECT_TRUE(reread.TakeWarnings().isEmpty());
    }
}

TEST(RegistryStore, EachDamagedFileIsKeptUnderANameOfItsOwn)
{
    const QString path = StorePath();
    RegistryStore store(path);
    const QByteArray damages[] = {"first damage\n", "second damage\n", "third damage\n"};
    for (const QByteArray& damage : damages) {
        velmor::test::WriteFile(path, damage);
        // Each round puts new damage over the file while the store stays open, from the second
        // round on over the sound file of the round before. The write has to notice this and look
        // at the file again; going by memory alone, it would overwrite the damage without keeping
        // a copy.
        ASSERT_TRUE(store.SetValue(u"A"_qs, u"n"_qs, RegistryValue::Dword(1)));
        (void)store.TakeWarnings();
    }
    // Three damages within one second: three copies, none over another.
    const QStringList copies = DamagedCopies(path);
    ASSERT_EQ(copies.size(), 3);
    QList<QByteArray> kept;
    for (const QString& copy : copies) {
        kept.append(velmor::test::ReadFile(copy));
        // The name carries eight and then six digits, followed by a further number where that name
        // is already taken.
        EXPECT_TRUE(QRegularExpression(u"^registry\\.txt\\.damaged-\\d{8}-\\d{6}(-\\d+)?$"_qs)
                        .match(QFileInfo(copy).fileName())
                        .hasMatch())
            << copy.toStdString();
    }
    // The order of the copies by name need not be the order in which they were made, so the
    // contents are sorted before they are compared.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, QList<QByteArray>({"first damage\n", "second damage\n", "third damage\n"}));
}

TEST(RegistryStore, AFileWithWindowsLineEndsLoads)
{
    const QString path = StorePath();
    {
        RegistryStore store(path);
        // This text has a carriage return of its own. After the line ends are changed below,
        // loading must drop the ones that belong to line ends and still keep this one.
        ASSERT_TRUE(store.SetValue(u"A\\B"_qs, u"text"_qs, RegistryValue::String(u"x\ry"_qs)));
        ASSERT_TRUE(store.SetValue(u"A"_qs, u"n"_qs, RegistryValue::Dword(12)));
    }
    QByteArray content = velmor::test::ReadFile(path);
    velmor::test::WriteFile(path, content.replace("\n", "\r\n"));
    RegistryStore store(path);
    EXPECT_EQ(store.GetValue(u"A\\B"_qs, u"text"_qs)->text, u"x\ry"_qs);
    EXPECT_EQ(store.GetValue(u"A"_qs, u"n"_qs)->number, 12u);
    EXPECT_TRUE(store.TakeWarnings().isEmpty());
}

TEST(RegistryStore, KeysDeeperThanTheLimitAreRefused)
{
    const QString path = StorePath();
    RegistryStore store(path);
    QStringList parts;
    for (int i = 0; i < 512; ++i) {
        parts.append(u"d"_qs);
    }
    // Each level has a key line that repeats its path, at four bytes a name as in key "d" "d".
    // That is 512 * 513 / 2 = 131328 names or about 525,000 bytes, which leaves some room below
    // the bound checked further down.
    const QString deepest = parts.join(u'\\');
    ASSERT_TRUE(store.SetValue(deepest, u"v"_qs, RegistryValue::Dword(512)));
    // One more name makes 513 levels. The refusal must leave nothing behind, neither the key
    // itself in memory nor a file that the next reader would call damaged.
    EXPECT_FALSE(store.SetValue(deepest + u"\\d"_qs, u"v"_qs, RegistryValue::Dword(513)));
    EXPECT_TRUE(store.LastError().contains(u"512"_qs)) << store.LastError().toStdString();
    EXPECT_FALSE(store.CreateKey(deepest + u"\\e"_qs));
    EXPECT_FALSE(store.KeyExists(deepest + u"\\d"_qs));

    // The deepest key that is allowed reads back, and the file stays small
    // (each key line repeats its path: about 512 * 512 / 2 names).
    EXPECT_LT(QFileInfo(path).size(), 700'000);
    RegistryStore reread(path);
    EXPECT_EQ(reread.GetValue(deepest, u"v"_qs)->number, 512u);
    EXPECT_TRUE(reread.TakeWarnings().isEmpty());
}

TEST(RegistryStore, AFileWithAFarTooDeepKeyIsDamagedAndStartsEmpty)
{
    struct Case
    {
        const char* name;
        int depth;
    };
    for (const Case c : {Case{"one past the limit", 513}, Case{"twenty thousand", 20000}}) {
        SCOPED_TRACE(c.name);
        QByteArray content = "velmor-registry 1\nkey\nkey";
        for (int i = 0; i < c.depth; ++i) {
            content += " \"d\"";
        }
        content += "\nvalue \"v\" dword 1\nend 3\n";
        const QString path = StorePath();
        velmor::test::WriteFile(path, content);
        RegistryStore store(path);
        EXPECT_TRUE(store.SubKeys(QString()).isEmpty());
        const QStringList warnings = store.TakeWarnings();
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.front().contains(u"line 3"_qs)) << warnings.front().toStdString();
        // Reading alone leaves a damaged file where it is; the first write moves it aside.
        ASSERT_TRUE(store.SetValue(u"A"_qs, u"n"_qs, RegistryValue::Dword(1)));
        EXPECT_EQ(DamagedCopies(path).size(), 1);
    }
}

TEST(RegistryStore, BytesThatAreNotUtf8SurviveARoundTrip)
{
    // A hand-made file with names and a text that are not sound UTF-8: two
    // names that differ only in such bytes stay two.
    const QByteArray content = "velmor-registry 1\n"
                               "key \"K\xc3\xbf\"\n"
                               "key \"K\xff\"\n"
                               "value \"a\xfe\" string \"x\xc3\"\n"
                               "value \"a\xfd\" string \"\xed\xa0\x80\"\n"
                               "end 4\n";
    const QString path = StorePath();
    velmor::test::WriteFile(path, content);
    // A byte that is not part of sound UTF-8 is held as the single unit 0xDC00 plus the byte, so
    // 0xFF becomes 0xDCFF. Sound text never yields such a unit, which is why these names cannot
    // collide with real ones.
    const QString key = u"K"_qs + QChar(0xDCFF);
    const QString first = u"a"_qs + QChar(0xDCFE);
    const QString second = u"a"_qs + QChar(0xDCFD);
    {
        RegistryStore store(path);
        // The bytes C3 BF are sound UTF-8 for the character 0xFF, while the lone byte FF becomes
        // 0xDCFF. The two keys therefore stay apart, and the lower code comes first.
        EXPECT_EQ(store.SubKeys(QString()), QStringList({u"K\xff"_qs, key}));
        EXPECT_EQ(store.ValueNames(key), QStringList({second, first}));
        EXPECT_EQ(store.GetValue(key, first)->text, u"x"_qs + QChar(0xDCC3));
        // An encoded surrogate is not sound UTF-8 either: three bytes kept.
        EXPECT_EQ(store.GetValue(key, second)->text,
                  QString(QChar(0xDCED)) + QChar(0xDCA0) + QChar(0xDC80));
        EXPECT_TRUE(store.TakeWarnings().isEmpty());
        // Written again: the bytes are kept in escaped form.
        ASSERT_TRUE(store.SetValue(u"Other"_qs, u"n"_qs, RegistryValue::Dword(1)));
    }
    const QByteArray written = velmor::test::ReadFile(path);
    EXPECT_TRUE(written.contains("key \"K\\udcff\"\nvalue \"a\\udcfd\" string "
                                 "\"\\udced\\udca0\\udc80\"\n"))
        << written.toStdString();
    RegistryStore reread(path);
    EXPECT_EQ(reread.ValueNames(key), QStringList({second, first}));
    EXPECT_EQ(reread.GetValue(key, first)->text, u"x"_qs + QChar(0xDCC3));
    EXPECT_EQ(reread.SubKeys(QString()), QStringList({u"K\xff"_qs, key, u"Other"_qs}));

    // Units that are half of no pair, from the program itself, are kept too.
    const QString lone = QString(QChar(0xD800)) + u"x"_qs + QChar(0xDFFF);
    const QString pair = QString(QChar(0xD83D)) + QChar(0xDE00);
    ASSERT_TRUE(reread.SetValue(lone, lone, RegistryValue::String(lone + pair)));
    ASSERT_TRUE(reread.SetValue(lone, pair, RegistryValue::String(pair)));
    RegistryStore third(path);
    EXPECT_EQ(third.ValueNames(lone), QStringList({lone, pair}));
    EXPECT_EQ(third.GetValue(lone, lone)->text, lone + pair);
    EXPECT_EQ(third.GetValue(lone, pair)->text, pair);
}

TEST(RegistryStore, ASymlinkedStoreStaysALink)
{
    const QString dir = velmor::test::MakeTempDir(QStringLiteral("linked"));
    const QString target = dir + u"/elsewhere/registry-real.txt"_qs;
    ASSERT_TRUE(QDir().mkpath(dir + u"/elsewhere"_qs));
    const QString path = dir + u"/registry.txt"_qs;
    // The link text is relative, so it counts from the folder of the link and not from the working
    // directory. The target does not exist yet, and the first write has to create it through the
    // link.
    ASSERT_TRUE(QFile::link(u"elsewhere/registry-real.txt"_qs, path));
    {
        RegistryStore store(path);
        ASSERT_TRUE(store.SetValue(u"K"_qs, u"v"_qs, RegistryValue::Dword(1)));
        ASSERT_TRUE(store.SetValue(u"K"_qs, u"w"_qs, RegistryValue::Dword(2)));
    }
    // Writes go to a temporary file that is then renamed into place. Renamed onto path itself, it
    // would replace the link with a plain file, so the rename has to aim at the target.
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(RegistryStore(target).GetValue(u"K"_qs, u"w"_qs)->number, 2u);
    EXPECT_TRUE(WriteLeftovers(dir).isEmpty());

    // A damaged target is kept beside the target, and the link stays.
    velmor::test::WriteFile(target, "damaged\n");
    {
        RegistryStore store(path);
        ASSERT_TRUE(store.SetValue(u"K"_qs, u"v"_qs, RegistryValue::Dword(3)));
    }
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    ASSERT_EQ(DamagedCopies(target).size(), 1);
    EXPECT_EQ(velmor::test::ReadFile(DamagedCopies(target).front()), "damaged\n");
    EXPECT_EQ(RegistryStore(target).GetValue(u"K"_qs, u"v"_qs)->number, 3u);
}

TEST(RegistryStore, AFifoOrADeviceInPlaceOfTheFileIsNeitherReadNorReplaced)
{
    struct Case
    {
        const char* name;
        bool fifo;  // else a link to /dev/zero
    };
    for (const Case& c : {Case{"a FIFO", true}, Case{"a link to /dev/zero", false}}) {
        SCOPED_TRACE(c.name);
        const QString path = StorePath();
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            ASSERT_TRUE(QFile::link(u"/dev/zero"_qs, path));
        }
        // Neither waits for a writer nor reads without end.
        RegistryStore store(path);
        EXPECT_FALSE(store.GetValue(u"K"_qs, u"v"_qs).has_value());
        const QStringList warnings = store.TakeWarnings();
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.front().contains(u"not a regular file"_qs))
            << warnings.front().toStdString();
        // Unlike a damaged file, these are not set aside to make room. The write fails, LastError
        // gives the reason, and the checks below see the FIFO or the link still in place with no
        // copy beside it.
        EXPECT_FALSE(store.SetValue(u"K"_qs, u"v"_qs, RegistryValue::Dword(1)));
        EXPECT_TRUE(store.LastError().contains(u"not a regular file"_qs));
        const QFileInfo after(path);
        EXPECT_EQ(after.isSymLink(), !c.fifo);
        EXPECT_FALSE(after.isFile());
        EXPECT_TRUE(DamagedCopies(path).isEmpty());
    }
}

TEST(RegistryStore, AFileLargerThanTheLimitIsDamagedAndKeptAsideUnread)
{
    const QString path = StorePath();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.write(QByteArray("velmor-registry 1\n")) > 0);
        // One byte over the limit is enough. The added length is a hole that reads as zeros and
        // takes up hardly any disk space.
        ASSERT_TRUE(file.resize(RegistryStore::kLargestFile + 1));  // sparse
    }
    RegistryStore store(path);
    EXPECT_TRUE(store.SubKeys(QString()).isEmpty());
    EXPECT_FALSE(store.TakeWarnings().isEmpty());
    ASSERT_TRUE(store.SetValue(u"K"_qs, u"v"_qs, RegistryValue::Dword(4)));
    const QStringList copies = DamagedCopies(path);
    ASSERT_EQ(copies.size(), 1);
    // The copy has the full length, so it was not cut down to the limit on the way.
    EXPECT_EQ(QFileInfo(copies.front()).size(), RegistryStore::kLargestFile + 1);
    EXPECT_EQ(RegistryStore(path).GetValue(u"K"_qs, u"v"_qs)->number, 4u);
    EXPECT_TRUE(QFile::remove(copies.front()));
}

TEST(RegistryStore, ALinkPlantedAsTheLockIsRefusedAndNotFollowed)
{
    const QString dir = velmor::test::MakeTempDir(QStringLiteral("planted"));
    const QString path = dir + u"/registry.txt"_qs;
    const QString target = dir + u"/victim"_qs;
    // The link points to a file that does not exist. Opening the lock file for creation through it
    // would make that file, and the check on target below shows that this did not happen.
    ASSERT_TRUE(QFile::link(target, path + u".lock"_qs));
    RegistryStore store(path);
    EXPECT_FALSE(store.SetValue(u"K"_qs, u"v"_qs, RegistryValue::Dword(1)));
    EXPECT_TRUE(store.LastError().contains(u"link"_qs)) << store.LastError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    // Without the lock nothing is written, so the store file is missing too. The change stays in
    // memory, and the later Flush writes it without another SetValue.
    EXPECT_FALSE(QFileInfo::exists(path));
    // Once the link is gone the change is written.
    ASSERT_TRUE(QFile::remove(path + u".lock"_qs));
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(RegistryStore(path).GetValue(u"K"_qs, u"v"_qs)->number, 1u);
}

TEST(RegistryStore, TemporaryFilesLeftByAKilledWriterAreRemoved)
{
    const QString dir = velmor::test::MakeTempDir(QStringLiteral("leftover"));
    const QString path = dir + u"/registry.txt"_qs;
    // What a writer killed before its rename leaves, and files that only
    // look alike, which stay.
    velmor::test::WriteFile(path + u".tmp-Ab3xYz"_qs, "half a file");
    // The store's own temporary names end in six characters after ".tmp-", as in Ab3xYz. This one
    // has seven, and the next belongs to another file name, so neither may be deleted.
    velmor::test::WriteFile(path + u".tmp-0123456"_qs, "not ours: longer");
    velmor::test::WriteFile(dir + u"/other.txt.tmp-Ab3xYz"_qs, "another file's");
    RegistryStore store(path);
    // The cleanup is part of a write, so a change is needed before the folder is looked at.
    ASSERT_TRUE(store.SetValue(u"K"_qs, u"v"_qs, RegistryValue::Dword(1)));
    EXPECT_EQ(WriteLeftovers(dir),
              QStringList({u"other.txt.tmp-Ab3xYz"_qs, u"registry.txt.tmp-0123456"_qs}));
}

TEST(RegistryStore, ChildWritesUntilKilled)
{
    if (!IsChild()) {
        GTEST_SKIP() << "child of NoTemporaryFilesRemainAfterKills";
    }
    RegistryStore store(qEnvironmentVariable("VELMOR_TEST_STORE"));
    // A large value makes each write long enough to be killed in.
    const QString big(1 << 20, u'x');
    // The loop has no end of its own; the parent kills the process while it runs.
    for (std::uint32_t i = 0;; ++i) {
        ASSERT_TRUE(store.SetValue(u"K"_qs, u"big"_qs, RegistryValue::String(big)));
        ASSERT_TRUE(store.SetValue(u"K"_qs, u"n"_qs, RegistryValue::Dword(i)));
        // Reported after the first full round, so the parent can count on "big" being in the file
        // whenever the kill comes.
        if (i == 0) {
            std::fputs("writing\n", stdout);
            std::fflush(stdout);
        }
    }
}

TEST(RegistryStore, NoTemporaryFilesRemainAfterKills)
{
    const QString dir = velmor::test::MakeTempDir(QStringLiteral("kills"));
    const QString path = dir + u"/registry.txt"_qs;
    // All rounds share one path, so each new child also starts from whatever the killed one before
    // it left behind.
    for (int round = 0; round < 8; ++round) {
        std::unique_ptr<QProcess> child(StartChild(QStringLiteral("ChildWritesUntilKilled"), path));
        // Killed once it has written: its next write may be half done.
        QByteArray out;
        while (!out.contains("writing") && child->waitForReadyRead(60000)) {
            out += child->readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("writing")) << out.toStdString();
        // On Unix this sends SIGKILL, which a process cannot catch. No destructor or exit handler
        // of the child gets to remove its temporary file.
        child->kill();
        ASSERT_TRUE(child->waitForFinished(60000));
    }
    RegistryStore store(path);
    // The last child has no successor to clean up after it, so this write has to do it. The checks
    // that follow also need the file to be whole: no warning, and the large text at its full
    // length of 1048576 characters.
    ASSERT_TRUE(store.SetValue(u"K"_qs, u"after"_qs, RegistryValue::Dword(1)));
    EXPECT_TRUE(WriteLeftovers(dir).isEmpty()) << WriteLeftovers(dir).join(u' ').toStdString();
    EXPECT_TRUE(store.TakeWarnings().isEmpty());
    EXPECT_EQ(store.GetValue(u"K"_qs, u"big"_qs)->text.size(), 1 << 20);
}

TEST(RegistryStore, AChangeThatCannotBeWrittenStaysAndIsWrittenLater)
{
    const QString dir = velmor::test::MakeTempDir(QStringLiteral("blocked"));
    const QString folder = dir + u"/velmor"_qs;
    {
        QFile blocker(folder);  // a file where the store's folder should be
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    RegistryStore store(folder + u"/registry.txt"_qs);
    EXPECT_FALSE(store.SetValue(u"K"_qs, u"v"_qs, RegistryValue::Dword(5)));
    EXPECT_FALSE(store.LastError().isEmpty());
    EXPECT_FALSE(store.TakeWarnings().isEmpty());
    // The failed write does not undo the change. It stays in this store until a later write
    // succeeds.
    EXPECT_EQ(store.GetValue(u"K"_qs, u"v"_qs)->number, 5u);  // still seen in this process

    ASSERT_TRUE(QFile::remove(folder));
    // With the blocking file gone, the flush has to create the folder as well as the file. Success
    // also clears LastError, so an old failure is not reported again.
    EXPECT_TRUE(store.Flush());
    EXPECT_TRUE(store.LastError().isEmpty());
    RegistryStore reread(store.FilePath());
    EXPECT_EQ(reread.GetValue(u"K"_qs, u"v"_qs)->number, 5u);
}

TEST(RegistryStore, AWriteScopeGathersEveryChangeIntoOneWrite)
{
    const QString path = StorePath();
    RegistryStore store(path);
    ASSERT_TRUE(store.SetValue(u"K"_qs, u"old"_qs, RegistryValue::Dword(1)));
    // Created after the first write, so that write does not count. From here on, each completed
    // write of the store shows up as one rename.
    velmor::test::RenameCounter renames(path);
    ASSERT_TRUE(renames.IsValid());
    {
        RegistryStore::WriteScope outer(store);
        {
            RegistryStore::WriteScope inner(store);
            for (int i = 0; i < 50; ++i) {
                ASSERT_TRUE(store.SetValue(u"K"_qs, QString::number(i), RegistryValue::Dword(i)));
            }
            ASSERT_TRUE(store.DeleteValue(u"K"_qs, u"old"_qs));
            // Ending an inner scope returns true without writing. The file is written when the
            // outermost one ends, and only that call can tell whether the write worked.
            EXPECT_TRUE(inner.End());  // the outer scope still gathers
        }
        // Seen at once by this process, not yet written.
        EXPECT_EQ(store.GetValue(u"K"_qs, u"49"_qs)->number, 49u);
        EXPECT_EQ(renames.Count(), 0);
        EXPECT_TRUE(outer.End());
    }
    EXPECT_EQ(renames.Count(), 1);
    RegistryStore reread(path);
    // The names 0 to 49 make 50. The deletion of "old" was gathered in the same write, or there
    // would be 51.
    EXPECT_EQ(reread.ValueNames(u"K"_qs).size(), 50);
    EXPECT_FALSE(reread.GetValue(u"K"_qs, u"old"_qs).has_value());

    // Without a scope, every change is a write of its own.
    ASSERT_TRUE(store.SetValue(u"K"_qs, u"a"_qs, RegistryValue::Dword(1)));
    ASSERT_TRUE(store.SetValue(u"K"_qs, u"b"_qs, RegistryValue::Dword(2)));
    // One rename came from the scope and two from the single changes.
    EXPECT_EQ(renames.Count(), 3);
}

TEST(RegistryStore, AScopeThatCannotWriteReportsItAndKeepsTheChanges)
{
    const QString path = StorePath();
    RegistryStore store(path);
    ASSERT_TRUE(store.SetValue(u"K"_qs, u"first"_qs, RegistryValue::Dword(1)));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file should be
    RegistryStore::WriteScope scope(store);
    // Within a scope the change is only recorded, so SetValue returns true although the file
    // cannot be written. The failure comes out at End, whose result must be checked.
    EXPECT_TRUE(store.SetValue(u"K"_qs, u"v"_qs, RegistryValue::Dword(5)));
    EXPECT_FALSE(scope.End());
    EXPECT_TRUE(store.LastError().contains(path));
    EXPECT_EQ(store.TakeWarnings().size(), 1);
    EXPECT_EQ(store.GetValue(u"K"_qs, u"v"_qs)->number, 5u);
    // The folder has to go before the flush, since a file cannot be renamed over a folder.
    ASSERT_TRUE(QDir(path).removeRecursively());
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(RegistryStore(path).GetValue(u"K"_qs, u"v"_qs)->number, 5u);
}

// A file system that keeps no locks, as some network and FUSE ones do.
int RefuseLocks(int, int, struct flock*)
{
    // Fails the way fcntl does, with -1 as the result and the reason in errno.
    errno = ENOLCK;
    return -1;
}

TEST(RegistryStore, WritesOnAFileSystemWithoutLocks)
{
    const QString path = StorePath();
    {
        // The replacement applies while this object lives. The store is made inside the block, so
        // its write meets the refusal; the fresh store after the block reads with the usual locks
        // again.
        const plat::LockControlScope refuse(&RefuseLocks);
        RegistryStore store(path);
        EXPECT_TRUE(store.SetValue(u"K"_qs, u"v"_qs, RegistryValue::Dword(5)));
    }
    EXPECT_EQ(RegistryStore(path).GetValue(u"K"_qs, u"v"_qs)->number, 5u);
}

TEST(RegistryStore, RootsLieInTheConfigurationFolder)
{
    const QString config = velmor::test::TempRoot() + u"/home/.config/velmor"_qs;
    EXPECT_EQ(RegistryStore::DefaultPath(plat::RegistryRoot::CurrentUser),
              config + u"/registry.txt"_qs);
    EXPECT_EQ(RegistryStore::DefaultPath(plat::RegistryRoot::LocalMachine),
              config + u"/machine/registry.txt"_qs);
    // The variable names the folder itself, so no "machine" part is added to it. DefaultPath has
    // already been called for this root above, so it has to look at the environment on each call
    // and not keep its first answer.
    qputenv("VELMOR_MACHINE_CONFIG_DIR", "/some/where");
    EXPECT_EQ(RegistryStore::DefaultPath(plat::RegistryRoot::LocalMachine),
              u"/some/where/registry.txt"_qs);
    // The environment is shared by the whole process, and a value left here would redirect the
    // machine root for tests that run later.
    qunsetenv("VELMOR_MACHINE_CONFIG_DIR");
}

}  // namespace
