/*
 * Checks how a time zone is kept in an ini file and in the registry, and how times are converted
 * with it. The first tests cover the layers below: changing one key of an ini file, the zone list
 * file, and offsets written as hours and minutes ("5:45") or as decimal hours ("5.75"). The
 * manager tests build on them: Load merges the two stores, SetTimeZone writes both, and
 * StartupCheck compares the zone with the computer's bias and asks through an interface. The ini
 * file and the list lie at fixed paths, so tests remove them before use.
 */
#include "comui/app/Registry.h"
#include "core/settings/TimeManager.h"
#include "core/text/TimeZoneList.h"
#include "platform/kernel/Profile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

const QString kSection = QStringLiteral("Common\\Time Zone");

// Negative offsets are written as -Hours(0, 30), because a minus sign on an hour of 0 would be
// lost.
CtTimeSpan Hours(int hours, int minutes = 0)
{
    return CtTimeSpan::FromParts(0, hours, minutes, 0);
}

TEST(Profile, ChangesOneKeyAndKeepsEveryOtherLine)
{
    const QString path = velmor::test::MakeTempDir() + QStringLiteral("/korvsurv.ini");
    // The same key also stands in [Other], ahead of the right section, so a search that ignored
    // sections would read or change the wrong line.
    velmor::test::WriteFile(path,
                            "; suite settings\r\n[Other]\r\ntimezone=keep\r\n\r\n[projman]\r\n"
                            "Folder = C:\\data\r\nTimeZone = Old : 1.00\r\n[Last]\r\nx=1\r\n");
    // Section and key are found whatever their case, and the blanks around the equals sign are not
    // part of the value.
    EXPECT_EQ(plat::GetProfileString(path, QStringLiteral("PROJMAN"), QStringLiteral("timezone"),
                                     QString(), 64),
              QStringLiteral("Old : 1.00"));
    // The last argument limits the length of the result: 3 characters of "Old : 1.00" are "Old".
    EXPECT_EQ(plat::GetProfileString(path, QStringLiteral("PROJMAN"), QStringLiteral("timezone"),
                                     QString(), 3),
              QStringLiteral("Old"));
    ASSERT_TRUE(plat::WriteProfileString(path, QStringLiteral("PROJMAN"),
                                         QStringLiteral("timezone"),
                                         QStringLiteral("Nepal : 5.75")));
    // The line is replaced in its place and takes the caller's spelling of the key without blanks.
    // Every other line, with its CRLF, stays byte for byte.
    EXPECT_EQ(velmor::test::ReadFile(path),
              QByteArray("; suite settings\r\n[Other]\r\ntimezone=keep\r\n\r\n[projman]\r\n"
                         "Folder = C:\\data\r\ntimezone=Nepal : 5.75\r\n[Last]\r\nx=1\r\n"));
    // A section that does not exist is added at the end, with the line breaks the file already
    // uses.
    ASSERT_TRUE(plat::WriteProfileString(path, QStringLiteral("New"), QStringLiteral("k"),
                                         QStringLiteral("v")));
    EXPECT_TRUE(velmor::test::ReadFile(path).endsWith("x=1\r\n[New]\r\nk=v\r\n"));

    // Neither the folder nor the file exists yet. Both are created, and a new file gets plain LF
    // line breaks.
    const QString fresh = velmor::test::MakeTempDir() + QStringLiteral("/sub/fresh.ini");
    ASSERT_TRUE(plat::WriteProfileString(fresh, QStringLiteral("A"), QStringLiteral("b"),
                                         QStringLiteral("c")));
    EXPECT_EQ(velmor::test::ReadFile(fresh), QByteArray("[A]\nb=c\n"));
    EXPECT_EQ(plat::GetProfileString(fresh + QStringLiteral(".none"), QStringLiteral("A"),
                                     QStringLiteral("b"), QStringLiteral("d"), 64),
              QStringLiteral("d"));
}

TEST(TimeZoneList, ParseRules)
{
    struct Case
    {
        const char* name;
        QByteArray content;
        std::vector<tZoneListEntry> expected;
    };
    // Decimal hours become hours and minutes: 5.75 is 5 hours and 0.75 * 60 = 45 minutes. The sign
    // has to survive an hour of 0, so -0.50 gives "-0:30". A line without a colon is skipped, but
    // an empty or unreadable offset ends the reading, so the valid Cc line after it is lost. A
    // name of one letter is filled up to two characters, which turns "Z" into "Z ".
    const std::vector<Case> cases = {
        {"padded name", "   Berlin    :  1.00\n", {{"Berlin", "1:00"}}},
        {"hundredths", "India:5.50\r\nNepal:5.75\r\n", {{"India", "5:30"}, {"Nepal", "5:45"}}},
        {"decimal hours", "A zone:3.5\n", {{"A zone", "3:30"}}},
        {"negative below one", "West:-0.50\n", {{"West", "-0:30"}}},
        {"negative", "Eastern:-5.00\n", {{"Eastern", "-5:00"}}},
        {"short name", "Z:0.00\n", {{"Z ", "0:00"}}},
        {"no colon skipped", "heading line\nUTC:0\n", {{"UTC", "0:00"}}},
        {"empty offset ends", "Aa:1.00\nBb:\nCc:2.00\n", {{"Aa", "1:00"}}},
        {"garbled offset ends", "Aa:1.00\nBb:x1\nCc:2.00\n", {{"Aa", "1:00"}}},
        {"long name",
         "A name much longer than twenty:2.00\n",
         {{"A name much longer than twenty", "2:00"}}},
        {"no final line break", "Aa:1.00", {{"Aa", "1:00"}}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseTimeZoneList(c.content), c.expected) << c.name;
    }
}

TEST(TimeZoneList, WriterOutputReadsBack)
{
    const std::vector<tZoneListEntry> entries = {
        {"Nepal", "5:45"}, {"West", "-0:30"}, {"Eastern", "-5:00"}, {"Far", "13:00"}};
    // Names are padded to one width so that the colons line up, and offsets are aligned to the
    // right. 45 minutes are written as 45 / 60 = 0.75 of an hour.
    EXPECT_EQ(FormatTimeZoneList(entries), QByteArray("Nepal               :  5.75\n"
                                                      "West                : -0.50\n"
                                                      "Eastern             : -5.00\n"
                                                      "Far                 : 13.00\n"));
    EXPECT_EQ(ParseTimeZoneList(FormatTimeZoneList(entries)), entries);
    // The built-in list has to survive the same round trip, or an installed list would read back
    // differently.
    const std::vector<tZoneListEntry> shipped = DefaultTimeZoneList();
    EXPECT_EQ(ParseTimeZoneList(FormatTimeZoneList(shipped)), shipped);

    // The default list is installed only where none exists, so the file has to go first.
    QFile::remove(TimeZoneListPath());
    ASSERT_TRUE(InstallDefaultTimeZoneList());
    std::vector<tZoneListEntry> read;
    ASSERT_TRUE(ReadTimeZoneList(TimeZoneListPath(), read));
    EXPECT_EQ(read, shipped);
    // An existing list is left as it is.
    velmor::test::WriteFile(TimeZoneListPath(), "Mine:2.00\n");
    ASSERT_TRUE(InstallDefaultTimeZoneList());
    EXPECT_EQ(velmor::test::ReadFile(TimeZoneListPath()), QByteArray("Mine:2.00\n"));
    QFile::remove(TimeZoneListPath());
    // A failed read also empties the vector, which still holds the entries of the read before.
    EXPECT_FALSE(ReadTimeZoneList(TimeZoneListPath(), read));
    EXPECT_TRUE(read.empty());
}

TEST(TimeZoneList, OffsetTexts)
{
    EXPECT_EQ(FormatZoneOffset(Hours(5, 45)), QStringLiteral("5:45"));
    EXPECT_EQ(FormatZoneOffset(-Hours(0, 30)), QStringLiteral("-0:30"));
    // A default span gives an empty text, not "0:00".
    EXPECT_EQ(FormatZoneOffset(CtTimeSpan()), QString());
    EXPECT_EQ(ParseZoneOffset(QStringLiteral("-3:30")), -Hours(3, 30));
    EXPECT_EQ(ParseZoneOffset(QStringLiteral("12:00")), Hours(12));
    EXPECT_TRUE(ParseZoneOffset(QStringLiteral("x")).IsUnset());
    EXPECT_EQ(ParseIniOffset(QStringLiteral("5.75")), Hours(5, 45));
    // A comma is accepted as the decimal sign too: 5,5 is five and a half hours.
    EXPECT_EQ(ParseIniOffset(QStringLiteral("5,5")), Hours(5, 30));
    EXPECT_EQ(ParseIniOffset(QStringLiteral("-2.00")), -Hours(2));
    EXPECT_TRUE(ParseIniOffset(QStringLiteral("")).IsUnset());
    EXPECT_TRUE(ParseIniOffset(QStringLiteral("abc")).IsUnset());
    EXPECT_EQ(FormatIniOffset(-Hours(0, 30)), QStringLiteral("-0.50"));
}

class TimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // What an earlier test left in these files would otherwise be loaded as a stored zone.
        QFile::remove(plat::ProfilePath(QStringLiteral("korvsurv.ini")));
        QFile::remove(TimeZoneListPath());
    }

    // Gives an empty text both when the file is missing and when it has no such entry.
    QString IniEntry() const
    {
        return plat::GetProfileString(QStringLiteral("korvsurv.ini"), QStringLiteral("PROJMAN"),
                                      QStringLiteral("timezone"), QString(), 64);
    }

public:
    // Public because a test body belongs to a derived class, which may not form
    // &TimeManagerTest::OnZone for a protected member.
    void OnZone(std::uint8_t event) { m_events.push_back(event); }

protected:
    // Declared before the registry, which is built on it and must not outlive it.
    plat::RegistryStore m_store{velmor::test::MakeTempDir() + QStringLiteral("/registry.txt")};
    CtRegistry m_registry{QStringLiteral("Wendelmoor"), QString(), m_store};
    std::vector<std::uint8_t> m_events;
};

TEST_F(TimeManagerTest, LoadTable)
{
    struct Case
    {
        const char* name;
        // Without a value neither the name nor the offset is put into the registry.
        std::optional<double> registryHours;
        const char* ini;  // null: no entry
        bool known;
        const char* zoneName;
        CtTimeSpan offset;
        const char* iniAfter;
    };
    const Case cases[] = {
        {"nothing", std::nullopt, nullptr, false, "", Hours(0), ""},
        {"registry", 2.0, nullptr, true, "Reg", Hours(2), ""},
        {"ini", std::nullopt, "Nepal : 5.75", true, "Nepal", Hours(5, 45), "Nepal : 5.75"},
        {"both, ini wins", -5.0, "  Tokyo  :  9.00 ", true, "Tokyo", Hours(9), "Tokyo : 9.00"},
        {"bad ini offset, registry", 2.0, "Mine : ??", true, "Mine", Hours(2), "Mine : 2.00"},
        {"bad ini offset alone", std::nullopt, "Mine : ", false, "", Hours(0), "Mine :"},
        {"no colon", std::nullopt, "Mine", false, "", Hours(0), "Mine"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_registry.ClearKey());
        QFile::remove(plat::ProfilePath(QStringLiteral("korvsurv.ini")));
        if (c.registryHours) {
            ASSERT_TRUE(m_registry.SetString(kSection, QStringLiteral("Local time name"),
                                             QStringLiteral("Reg")));
            ASSERT_TRUE(m_registry.SetDouble(kSection, QStringLiteral("Local time offset"),
                                             *c.registryHours));
        }
        if (c.ini) {
            ASSERT_TRUE(
                plat::WriteProfileString(QStringLiteral("korvsurv.ini"), QStringLiteral("PROJMAN"),
                                         QStringLiteral("timezone"), QString::fromUtf8(c.ini)));
        }
        CTimeManager manager(&m_registry);
        manager.Load();
        EXPECT_EQ(manager.IsZoneKnown(), c.known) << c.name;
        EXPECT_EQ(manager.GetTimeZone().GetName().toStdString(), c.zoneName) << c.name;
        EXPECT_EQ(manager.GetTimeZone().GetOffset(), c.offset) << c.name;
        // This speaks of the registry alone, so it is true even when the ini file has supplied the
        // zone.
        EXPECT_EQ(manager.HasNoStoredOffset(), !c.registryHours.has_value()) << c.name;
        EXPECT_EQ(IniEntry().toStdString(), c.iniAfter) << c.name;
        if (!c.known) {
            // Never an unset offset in the registry.
            EXPECT_FALSE(m_registry.ValueExists(kSection, QStringLiteral("Local time offset")))
                << c.name;
        }
    }
}

TEST_F(TimeManagerTest, SetTimeZoneWritesBothStoresOnlyOnChange)
{
    CTimeManager manager(&m_registry);
    // Kept in a variable, because a scoped subscription ends when its object goes.
    auto subscription = manager.SubscribeScoped(this, &TimeManagerTest::OnZone);
    manager.SetTimeZone(CtTimeZone(QStringLiteral("West"), -Hours(0, 30)));
    EXPECT_EQ(m_events, std::vector<std::uint8_t>{1});
    EXPECT_EQ(IniEntry(), QStringLiteral("West : -0.50"));
    // The registry holds decimal hours, so minus 30 minutes is stored as -0.5.
    EXPECT_DOUBLE_EQ(m_registry.GetDouble(kSection, QStringLiteral("Local time offset"), 0.0),
                     -0.5);
    // With the file removed, a second write would show. Setting an equal zone must neither send an
    // event nor create the file again.
    QFile::remove(plat::ProfilePath(QStringLiteral("korvsurv.ini")));
    manager.SetTimeZone(CtTimeZone(QStringLiteral("West"), -Hours(0, 30)));
    EXPECT_EQ(m_events.size(), 1U);
    EXPECT_TRUE(IniEntry().isEmpty());
}

TEST_F(TimeManagerTest, ConversionsUseTheZoneAndTheComputersRules)
{
    CTimeManager manager(&m_registry);
    // A fixed rule in place of the machine's own, so that the expected times hold wherever the
    // test runs.
    manager.SetLocalRule(CtTimeZoneRule(QByteArrayLiteral("Europe/Berlin")));
    manager.SetTimeZone(CtTimeZone(QStringLiteral("Nepal"), Hours(5, 45)));
    // Summer: Berlin is UTC+2, so 12:00 there is 15:45 in the zone.
    const CtTime summer = CtTime::FromParts(2024, 7, 1, 12, 0, 0);
    EXPECT_EQ(manager.LocalToZone(summer), CtTime::FromParts(2024, 7, 1, 15, 45, 0));
    EXPECT_EQ(manager.ZoneToLocal(CtTime::FromParts(2024, 7, 1, 15, 45, 0)), summer);
    // Winter: UTC+1.
    const CtTime winter = CtTime::FromParts(2024, 1, 10, 12, 0, 0);
    // 12:00 in Berlin is 11:00 UTC, and 5:45 more is 16:45, an hour later than in summer because
    // Berlin's offset is an hour smaller.
    EXPECT_EQ(manager.LocalToZone(winter), CtTime::FromParts(2024, 1, 10, 16, 45, 0));
    // The zone offset is added directly, without taking off the local one first: 12:00 + 5:45 =
    // 17:45. The call below adds the computer's winter hour instead and gives 13:00.
    EXPECT_EQ(manager.AddZoneOffset(winter), CtTime::FromParts(2024, 1, 10, 17, 45, 0));
    EXPECT_EQ(manager.ConvertWithOffset(winter), CtTime::FromParts(2024, 1, 10, 13, 0, 0));
}

// Takes the place of the startup dialogs: it gives a preset answer and records each question and
// each run of the zone list, with its first-run flag.
class RecordingUi : public CTimeManager::tStartupUi
{
public:
    bool AskYesNo(int stringId) override
    {
        asked.push_back(stringId);
        return answer;
    }
    void RunZoneList(bool firstRun) override { runs.push_back(firstRun); }
    bool IsEnding() const override { return ending; }

    bool answer = false;
    // Read through IsEnding, so a test can act as if the program had been told to end while the
    // check was waiting.
    bool ending = false;
    std::vector<int> asked;
    std::vector<bool> runs;
};

TEST_F(TimeManagerTest, StartupCheckTable)
{
    struct Case
    {
        const char* name;
        std::optional<double> zoneHours;  // registry offset
        const char* ini;
        int lastOffset;
        // Minutes with the sign opposite to the zone offset: UTC+2 is -120 and UTC-5 is 300. No
        // value means that the computer's bias is not available.
        std::optional<int> bias;
        std::vector<int> asked;
        std::vector<bool> runs;
        int lastAfter;
        bool ending = false;  // the program is asked to end during the check
    };
    // Without a zone the list opens at once as a first run. With one, a question comes only if the
    // zone differs from the bias and the bias also differs from the last one stored, so a mismatch
    // seen before stays quiet. The question is 7450 when the registry has the offset and 7472 when
    // only the ini file does. Afterwards the bias is stored as the last one, unless it is
    // unavailable or the program is ending. 5.75 hours are 345 minutes and match -345.
    const Case cases[] = {
        {"no zone: first run", std::nullopt, nullptr, 0, 60, {}, {true}, 60},
        {"+2:00 at UTC+2", 2.0, nullptr, 0, -120, {}, {}, -120},
        {"-5:00 at UTC-5", -5.0, nullptr, 300, 300, {}, {}, 300},
        {"differs, same as last", 2.0, nullptr, -60, -60, {}, {}, -60},
        {"differs, stored offset", 2.0, nullptr, 0, -60, {7450}, {false}, -60},
        {"differs, ini only", std::nullopt, "Ini : 3.00", 0, -60, {7472}, {false}, -60},
        {"no bias", 2.0, nullptr, 0, std::nullopt, {}, {}, 0},
        {"5:45 truncated minutes", 5.75, nullptr, 0, -345, {}, {}, -345},
        // Unanswered, the question comes again at the next start.
        {"differs, the program ends", 2.0, nullptr, 0, -60, {7450}, {false}, 0, true},
        {"no zone, the program ends", std::nullopt, nullptr, 0, 60, {}, {true}, 0, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_registry.ClearKey());
        QFile::remove(plat::ProfilePath(QStringLiteral("korvsurv.ini")));
        if (c.zoneHours) {
            ASSERT_TRUE(
                m_registry.SetDouble(kSection, QStringLiteral("Local time offset"), *c.zoneHours));
            // Written only along with a zone offset. In the other rows the entry is missing and
            // reads as the fallback 0.
            ASSERT_TRUE(m_registry.SetInt(kSection, QStringLiteral("Last system time offset"),
                                          c.lastOffset));
        }
        if (c.ini) {
            ASSERT_TRUE(
                plat::WriteProfileString(QStringLiteral("korvsurv.ini"), QStringLiteral("PROJMAN"),
                                         QStringLiteral("timezone"), QString::fromUtf8(c.ini)));
        }
        CTimeManager manager(&m_registry);
        // Replaces the computer's own bias, so that each row decides what the check sees.
        manager.SetBiasSource([&c] { return c.bias; });
        // Must come before the check, which compares the loaded zone and the last stored bias.
        manager.Load();
        RecordingUi ui;
        // Every question is answered with yes, which is why each recorded question is followed by
        // a run of the list.
        ui.answer = true;
        ui.ending = c.ending;
        manager.StartupCheck(ui);
        EXPECT_EQ(ui.asked, c.asked) << c.name;
        EXPECT_EQ(ui.runs, c.runs) << c.name;
        EXPECT_EQ(manager.GetLastSystemOffset(), c.lastAfter) << c.name;
        // No Save is called here, so the check itself has to bring the new value to the registry.
        EXPECT_EQ(m_registry.GetInt(kSection, QStringLiteral("Last system time offset"), 0),
                  c.lastAfter)
            << c.name;
    }
}

TEST_F(TimeManagerTest, WithoutAZoneSaveWritesNothing)
{
    ASSERT_TRUE(m_registry.ClearKey());
    CTimeManager manager(&m_registry);
    manager.Load();
    // Saving with no known zone must leave both stores without an entry, so that the next start
    // still sees a first run.
    manager.Save();
    EXPECT_FALSE(m_registry.ValueExists(kSection, QStringLiteral("Local time offset")));
    EXPECT_TRUE(IniEntry().isEmpty());
    manager.SetTimeZone(CtTimeZone(QStringLiteral("Nepal"), Hours(5, 45)));
    EXPECT_TRUE(manager.IsZoneKnown());
    // SetTimeZone writes by itself; no further Save is needed.
    EXPECT_EQ(IniEntry(), QStringLiteral("Nepal : 5.75"));
}

TEST_F(TimeManagerTest, NoRegistryHelperDoesNothing)
{
    // A null registry is accepted. Load and SetTimeZone then do nothing, and even the ini file,
    // which needs no registry, stays without an entry.
    CTimeManager manager(nullptr);
    manager.Load();
    manager.SetTimeZone(CtTimeZone(QStringLiteral("X"), Hours(1)));
    EXPECT_TRUE(IniEntry().isEmpty());
    // Called without a manager, so it does not depend on a registry or a loaded zone.
    EXPECT_TRUE(CTimeManager::GetSystemBias().has_value());
}

}  // namespace
