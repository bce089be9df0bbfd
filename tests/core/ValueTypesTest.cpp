/*
 * Checks small value types and the texts built from the program's string table. The first tests
 * cover results, optional strings, points and the filling of numbered inserts, and need no set-up.
 * The ProgramStrings tests first point the resource directory at the source tree and load the
 * string module, because the texts they compare come from that table. Warnings about unknown ids
 * are given once per process, so that test picks new ids on each run.
 */
#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "core/geo/PositionEntryData.h"
#include "core/messages/CaptureStatus.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"
#include "core/values/OptionalString.h"
#include "core/values/Point3.h"
#include "core/values/Result.h"
#include "support/WarningCatcher.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(Result, ErrorFlagFollowsTheCode)
{
    struct Case
    {
        const char* name;
        tResult result;
        bool error;
        std::int32_t code;
        const char* message;
    };
    // The code alone decides the flag: any value but 0 is an error, a positive one too, and a text
    // with code 0 is none. A text given without a code takes kEFail.
    const Case cases[] = {
        {"default", tResult(), false, 0, ""},
        {"text only", tResult(QStringLiteral("no file")), true, kEFail, "no file"},
        {"code 0 with a text", tResult(0, QStringLiteral("ignored")), false, 0, "ignored"},
        {"text then code",
         tResult(QStringLiteral("Cancelled"), static_cast<std::int32_t>(0x81190003u)), true,
         static_cast<std::int32_t>(0x81190003u), "Cancelled"},
        {"failure code", tResult(-5), true, -5, ""},
        {"positive code", tResult(1), true, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks read a copy, so flag, code and text must all survive copying.
        const tResult copy = c.result;
        EXPECT_EQ(copy.IsError(), c.error);
        EXPECT_EQ(copy.GetCode(), c.code);
        EXPECT_EQ(copy.GetMessage(), QString::fromUtf8(c.message));
    }
    // The usual E_FAIL of Windows; as a signed 32-bit number it is -2147467259.
    EXPECT_EQ(kEFail, static_cast<std::int32_t>(0x80004005u));
}

TEST(OptionalString, SetOnlyWhenMadeFromAText)
{
    const tOptionalString none;
    EXPECT_FALSE(none.IsSet());
    EXPECT_TRUE(none.GetText().isEmpty());
    tOptionalString error(QStringLiteral("cannot load"));
    EXPECT_TRUE(error.IsSet());
    // Even a null string counts as set, since the flag records that a text was given, not that it
    // has characters. With round brackets this line would declare a function.
    const tOptionalString empty{QString()};
    EXPECT_TRUE(empty.IsSet());
    // Assigning an unset value has to clear the text as well as the flag, or "cannot load" would
    // remain readable.
    error = none;
    EXPECT_FALSE(error.IsSet());
    EXPECT_TRUE(error.GetText().isEmpty());
}

TEST(Point3, UnsetAndSetValues)
{
    const tPoint3 unset;
    EXPECT_EQ(unset.x, 1e308);
    EXPECT_EQ(unset.y, 1e308);
    EXPECT_EQ(unset.z, 1e308);
    EXPECT_FALSE(IsSet(unset.x));

    tPoint3 point(1.5, -2.0, 300.25);
    EXPECT_EQ(point, tPoint3(1.5, -2.0, 300.25));
    EXPECT_NE(point, unset);
    point.SetZero();
    // Zero is a real position; only 1e308 stands for unset.
    EXPECT_EQ(point, tPoint3(0.0, 0.0, 0.0));
    point.SetUnset();
    EXPECT_EQ(point, unset);
}

TEST(FormatMessage, ReplacesNumberedInserts)
{
    struct Case
    {
        const char* name;
        const char* pattern;
        QStringList inserts;
        const char* expected;
    };
    // Inserts count from 1, so %0 stays as it is, and so does a percent sign without a number. The
    // pattern is read once: in the last case %1 becomes the text "%2", which a second pass would
    // turn into "x".
    const Case cases[] = {
        {"one insert", "needs %1 positions", {QStringLiteral("2")}, "needs 2 positions"},
        {"order and repeats", "%2-%1-%2", {QStringLiteral("a"), QStringLiteral("b")}, "b-a-b"},
        {"missing insert left out", "[%3]", {QStringLiteral("a")}, "[]"},
        {"lone and trailing percent", "100% %", {}, "100% %"},
        {"percent zero kept", "%0", {QStringLiteral("a")}, "%0"},
        {"insert not scanned again", "%1 %2", {QStringLiteral("%2"), QStringLiteral("x")}, "%2 x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatMessage(QString::fromUtf8(c.pattern), c.inserts),
                  QString::fromUtf8(c.expected));
    }
}

/// Loads the program's real string table from the source tree.
class ProgramStrings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must be set before Load, which finds the table through it. VELMOR_SOURCE_DIR has to come
        // from the test run; if it is unset, the path starts at /src.
        qputenv("VELMOR_RESOURCE_DIR", qgetenv("VELMOR_SOURCE_DIR") + "/src/resources/data");
        // A fatal failure here keeps the test body from running, so no test compares texts without
        // a table.
        ASSERT_TRUE(m_modules.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                                   &CtModuleState::Application()))
            << m_modules.GetLastError().toStdString();
    }

    // Runs even when SetUp failed, so the variable does not leak into later tests.
    void TearDown() override { qunsetenv("VELMOR_RESOURCE_DIR"); }

    CtResourceModules m_modules;
};

TEST_F(ProgramStrings, AMissingIdShowsAPlaceholderWithItsNumber)
{
    EXPECT_EQ(LoadResString(101), QStringLiteral("The resource libraries of the program could "
                                                 "not be loaded. Reinstall Velmor to repair it."));
    // Ids not asked for before in this process (a repeated run asks anew):
    // -1 and 999999 the first time.
    static int s_run = 0;
    // The counter outlives a repeated run in one process: the second run asks for -2 and 999998,
    // which have not been warned about yet.
    ++s_run;
    const int negative = -s_run;
    const int large = 1000000 - s_run;
    const QString largeText = QString::number(large);
    velmor::test::WarningCatcher warnings;
    EXPECT_EQ(LoadResString(negative), QStringLiteral("[missing text %1]").arg(negative));
    EXPECT_EQ(LoadResString(large), QStringLiteral("[missing text %1]").arg(large));
    // The second request for the same id still gives the placeholder but may add no third warning.
    EXPECT_EQ(LoadResString(large), QStringLiteral("[missing text %1]").arg(large));
    // Standard error names the id and the file, once for each id.
    ASSERT_EQ(warnings.Caught().size(), 2) << warnings.Caught().join(u'\n').toStdString();
    EXPECT_TRUE(warnings.Caught()[1].contains(largeText));
    EXPECT_TRUE(warnings.Caught()[1].contains(QStringLiteral("WDVelRes.strings")));
}

TEST_F(ProgramStrings, CaptureStatusTextsByCode)
{
    // Only the default status is no error. Code 0 below is one, although its text says that the
    // feature is complete.
    const tCaptureStatus success;
    EXPECT_FALSE(success.IsError());

    // The index is the status code. The second argument, 17, appears only in the texts for codes
    // 2, 4 and 6.
    const char* const texts[] = {
        "The feature is complete.",
        "A required attribute has no value.",
        "The attribute 17 needs a value.",
        "An attribute value is not valid.",
        "The value of attribute 17 is not valid.",
        "No positions have been logged for this feature.",
        "This feature needs at least 17 positions.",
    };
    for (std::int32_t code = 0; code <= 6; ++code) {
        SCOPED_TRACE(code);
        const tCaptureStatus status(code, 17);
        EXPECT_TRUE(status.IsError());
        EXPECT_EQ(status.GetText(), QString::fromUtf8(texts[code]));
    }
    // Codes on either side of 0 to 6 have no text, not a placeholder.
    EXPECT_TRUE(tCaptureStatus(7).GetText().isEmpty());
    EXPECT_TRUE(tCaptureStatus(-1).GetText().isEmpty());

    // Read through the base class, the text must be the same, with its number filled in.
    const tCaptureStatus four(4, 17);
    const tCodedStatus& base = four;
    EXPECT_EQ(base.GetText(), QStringLiteral("The value of attribute 17 is not valid."));
}

TEST_F(ProgramStrings, PositionEntryDataDefaults)
{
    // The default time is the current UTC time, so it is held between two clock readings. Equality
    // is allowed, as the clock may not advance between the calls.
    const CtTime before = CtTime::GetUtcNow();
    const tPositionEntryData entry;
    const CtTime after = CtTime::GetUtcNow();
    EXPECT_EQ(entry.point, tPoint3());
    EXPECT_EQ(entry.name, QStringLiteral("Waypoint"));
    EXPECT_EQ(entry.index, -1);
    ASSERT_TRUE(entry.time.IsSet());
    EXPECT_LE(before.GetFileTime(), entry.time.GetFileTime());
    EXPECT_LE(entry.time.GetFileTime(), after.GetFileTime());
    EXPECT_EQ(entry.kind, 8);
    EXPECT_EQ(entry.flag, 0);
}

}  // namespace
