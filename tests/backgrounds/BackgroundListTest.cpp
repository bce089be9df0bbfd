#include "backgrounds/BackgroundList.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using plat::RegistryStore;
using plat::RegistryValue;

const QString kList = QString::fromLatin1(CBackgroundList::kListKey);
const QString kVelmor = QStringLiteral("Velmor");

QString StorePath()
{
    return velmor::test::MakeTempDir(QStringLiteral("bglist")) + QStringLiteral("/registry.txt");
}

QString Sub(const QString& name)
{
    return kList + u'\\' + name;
}

void Put(RegistryStore& store, const QString& key, const QString& name, const RegistryValue& v)
{
    ASSERT_TRUE(store.SetValue(Sub(key), name, v));
}

QStringList FileNames(const CBackgroundList& list)
{
    QStringList names;
    for (std::size_t i = 0; i < list.GetCount(); ++i) {
        names.append(list.At(i).fileName);
    }
    return names;
}

void SaveNames(CBackgroundList& list, const QStringList& names)
{
    list.Clear();
    for (const QString& name : names) {
        list.Append(list.CreateRecord(name, true));
    }
    ASSERT_TRUE(list.SaveToRegistry());
}

TEST(BackgroundList, LoadsByTheNumberOfTheSubkeyName)
{
    RegistryStore store(StorePath());
    Put(store, u"Background10"_qs, u"File Name"_qs, RegistryValue::String(u"/ten"_qs));
    Put(store, u"Background2"_qs, u"File Name"_qs, RegistryValue::String(u"/two"_qs));
    Put(store, u"Background0"_qs, u"File Name"_qs, RegistryValue::String(u"/zero"_qs));
    Put(store, u"Background3"_qs, u"File Name"_qs, RegistryValue::String(u"/three"_qs));
    CBackgroundList list(kVelmor, store);
    list.LoadFromRegistry();
    EXPECT_EQ(FileNames(list), (QStringList{u"/zero"_qs, u"/two"_qs, u"/three"_qs, u"/ten"_qs}));
    EXPECT_EQ(list.At(3).order, 10u);

    for (const auto& [name, order] :
         std::vector<std::pair<QString, unsigned>>{{u"Background7"_qs, 7},
                                                   {u"Background12x"_qs, 12},
                                                   {u"Background"_qs, 0},
                                                   {u"background4"_qs, 0},
                                                   {u"Other"_qs, 0},
                                                   {u"Background-3"_qs, 0},
                                                   {u"Background99999999999"_qs, 0}}) {
        EXPECT_EQ(CBackgroundList::OrderOfKeyName(name), order) << name.toStdString();
    }
}

TEST(BackgroundList, SavingThreeAfterFiveLeavesSubkeysZeroToTwo)
{
    RegistryStore store(StorePath());
    CBackgroundList list(kVelmor, store);
    SaveNames(list, {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs});
    SaveNames(list, {u"x"_qs, u"y"_qs, u"z"_qs});
    QStringList keys = store.SubKeys(kList);
    keys.sort();
    EXPECT_EQ(keys, (QStringList{u"Background0"_qs, u"Background1"_qs, u"Background2"_qs}));
    CBackgroundList again(kVelmor, store);
    again.LoadFromRegistry();
    EXPECT_EQ(FileNames(again), (QStringList{u"x"_qs, u"y"_qs, u"z"_qs}));
}

TEST(BackgroundList, ValuesOfOtherProgramsSurviveALoadAndASave)
{
    RegistryStore store(StorePath());
    const QString key = u"Background0"_qs;
    Put(store, key, u"File Name"_qs, RegistryValue::String(u"/maps/\u00e4rea.dxf"_qs));
    Put(store, key, u"File Type"_qs, RegistryValue::Dword(42));  // not a kind of ours
    Put(store, key, u"Ticked Velmor"_qs, RegistryValue::Dword(2));
    Put(store, key, u"Ticked Other"_qs, RegistryValue::Dword(1));
    Put(store, key, u"Units"_qs, RegistryValue::Dword(3));
    Put(store, key, u"Coordinate System"_qs, RegistryValue::String(u"garbage ]["_qs));
    Put(store, key, u"IMS URL"_qs, RegistryValue::String(u"http://localhost/"_qs));
    Put(store, u"Odd name"_qs, u"Units"_qs, RegistryValue::Dword(1));  // no file name

    CBackgroundList list(kVelmor, store);
    list.LoadFromRegistry();
    ASSERT_EQ(list.GetCount(), 2u);
    const CBackgroundRecord& first = list.At(0);  // order 0 both: file order kept
    EXPECT_EQ(first.fileName, u"/maps/\u00e4rea.dxf"_qs);
    EXPECT_EQ(first.kind, 42);
    EXPECT_FALSE(first.shown);  // 2 is not 1
    EXPECT_EQ(first.units, 3);
    EXPECT_EQ(first.GetCoordinateSystem(), nullptr);
    EXPECT_TRUE(list.At(1).fileName.isEmpty());
    EXPECT_FALSE(list.At(1).shown);

    ASSERT_TRUE(list.SaveToRegistry());
    const QString saved = Sub(key);
    EXPECT_EQ(store.GetValue(saved, u"Ticked Velmor"_qs)->number, 0u);
    EXPECT_EQ(store.GetValue(saved, u"Ticked Other"_qs)->number, 1u);
    EXPECT_EQ(store.GetValue(saved, u"File Type"_qs)->number, 42u);
    EXPECT_EQ(store.GetValue(saved, u"Coordinate System"_qs)->text, u"garbage ]["_qs);
    EXPECT_EQ(store.GetValue(saved, u"IMS URL"_qs)->text, u"http://localhost/"_qs);
    EXPECT_EQ(store.GetValue(Sub(u"Background1"_qs), u"Units"_qs)->number, 1u);
}

TEST(BackgroundList, ACoordinateSystemAndTwoListsShownFlagsRoundTrip)
{
    RegistryStore store(StorePath());
    const CtCoordinateSystem utm = CtCoordinateSystem::Utm(33, true);
    ASSERT_TRUE(utm.IsDefined());
    {
        CBackgroundList list(kVelmor, store);
        auto record = list.CreateRecord(u"/maps/a.fbk"_qs, true);
        record->kind = 19;
        record->units = 1;
        record->SetCoordinateSystem(utm);
        list.Append(std::move(record));
        ASSERT_TRUE(list.SaveToRegistry());
    }
    CBackgroundList other(u"Other"_qs, store);
    other.LoadFromRegistry();
    ASSERT_EQ(other.GetCount(), 1u);
    EXPECT_FALSE(other.At(0).shown);  // no "Ticked Other" yet
    other.At(0).shown = false;
    ASSERT_TRUE(other.SaveToRegistry());

    CBackgroundList list(kVelmor, store);
    list.LoadFromRegistry();
    ASSERT_EQ(list.GetCount(), 1u);
    const CBackgroundRecord& record = list.At(0);
    EXPECT_TRUE(record.shown);
    EXPECT_EQ(record.kind, 19);
    EXPECT_EQ(record.units, 1);
    ASSERT_NE(record.GetCoordinateSystem(), nullptr);
    EXPECT_TRUE(*record.GetCoordinateSystem() == utm);
}

TEST(BackgroundList, MergeTakesNewRecordsAndRemovesAdjacentGoneOnes)
{
    RegistryStore store(StorePath());
    CBackgroundList writer(kVelmor, store);
    SaveNames(writer, {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs});
    CBackgroundList list(kVelmor, store);
    list.LoadFromRegistry();
    CBackgroundRecord* kept = &list.At(0);
    SaveNames(writer, {u"a"_qs, u"d"_qs, u"e"_qs});  // b and c gone, e new
    list.MergeFromRegistry();
    EXPECT_EQ(FileNames(list), (QStringList{u"a"_qs, u"d"_qs, u"e"_qs}));
    EXPECT_EQ(&list.At(0), kept);  // not read again
    EXPECT_EQ(list.FindByFileName(*list.CreateRecord(u"d"_qs, true)), &list.At(1));
    EXPECT_EQ(list.DetachAt(3), nullptr);
}

TEST(BackgroundList, ChildSavesFiveAndThreeInALoop)
{
    if (!velmor::test::IsChildProcess()) {
        GTEST_SKIP() << "child of AReaderInAnotherProcessNeverSeesAPartialList";
    }
    RegistryStore store(qEnvironmentVariable("VELMOR_TEST_STORE"));
    CBackgroundList list(kVelmor, store);
    const QString stop = qEnvironmentVariable("VELMOR_TEST_STOP");
    for (int round = 0; round < 2000 && !QFile::exists(stop); ++round) {
        SaveNames(list, round % 2 == 0 ? QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs}
                                       : QStringList{u"1"_qs, u"2"_qs, u"3"_qs});
    }
}

TEST(BackgroundList, AReaderInAnotherProcessNeverSeesAPartialList)
{
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("bgproc"));
    const QString path = folder + QStringLiteral("/registry.txt");
    const QString stop = folder + QStringLiteral("/stop");
    {
        RegistryStore store(path);
        CBackgroundList list(kVelmor, store);
        SaveNames(list, {u"1"_qs, u"2"_qs, u"3"_qs});
    }
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("VELMOR_TEST_STORE"), path);
    extra.insert(QStringLiteral("VELMOR_TEST_STOP"), stop);
    const std::unique_ptr<QProcess> child = velmor::test::StartChildTest(
        QStringLiteral("BackgroundList.ChildSavesFiveAndThreeInALoop"), extra);
    RegistryStore store(path);
    const QStringList five{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs};
    int fives = 0;
    int reads = 0;
    // Reads until the child's lists have been seen a while: its start costs
    // what the machine makes it cost, so the time is a failsafe only.
    QDeadlineTimer failsafe(velmor::test::kWindowWait);
    while ((fives < 20 || reads < 200) && !failsafe.hasExpired()
           && child->state() != QProcess::NotRunning) {
        CBackgroundList list(kVelmor, store);
        list.LoadFromRegistry();
        const QStringList names = FileNames(list);
        ASSERT_TRUE(names == five || names == five.mid(0, 3)) << names.join(u',').toStdString();
        fives += names.size() == 5 ? 1 : 0;
        ++reads;
    }
    velmor::test::WriteFile(stop, "stop");
    ASSERT_TRUE(child->waitForFinished(60000));
    EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    EXPECT_GT(fives, 0);
}

}  // namespace
