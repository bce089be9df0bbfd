/*
 * Checks the making of default file names from a prefix letter, the month, day and hour, and a
 * running letter. A settable clock is handed to the namer, so tests can move the time between
 * calls and watch when the letter goes on and when it starts again. The last test adds real files
 * in temporary folders, where names already taken have to be skipped.
 */
#include "core/formats/DefaultFileNamer.h"
#include "support/TestEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

/// A clock the test sets.
struct tClock
{
    CtTime now = CtTime::FromParts(2026, 12, 14, 9, 5, 0);
    // The function reads the member at each call, so changing it moves the namer's time. It holds
    // a pointer to this object, which must therefore outlive the namer.
    CDefaultFileNamer::tClock Get()
    {
        return [this] {
            return now;
        };
    }
};

TEST(DefaultFileNamer, NamesWithinAnHourAndTheNext)
{
    tClock clock;
    CDefaultFileNamer namer(clock.Get());
    // R, month 12, day 14, hour 09, letter a. Minutes and seconds are not part of the name, so
    // 09:59:59 still belongs to the same series and gets b.
    EXPECT_EQ(namer.NextName(), u"R121409a"_qs);
    clock.now = CtTime::FromParts(2026, 12, 14, 9, 59, 59);
    EXPECT_EQ(namer.NextName(), u"R121409b"_qs);
    clock.now = CtTime::FromParts(2026, 12, 14, 10, 0, 0);
    EXPECT_EQ(namer.NextName(), u"R121410a"_qs);
    // The same hour of another day is another series.
    clock.now = CtTime::FromParts(2026, 12, 15, 10, 0, 0);
    EXPECT_EQ(namer.NextName(), u"R121510a"_qs);
    namer.SetRunningLetter(u'z');
    EXPECT_EQ(namer.NextName(), u"R121510z"_qs);
    // After z the letter wraps round to a.
    EXPECT_EQ(namer.GetRunningLetter(), QChar(u'a'));
}

TEST(DefaultFileNamer, PrefixAndRunningLetter)
{
    struct Case
    {
        char16_t given;
        char16_t prefix;
    };
    // Letters are stored in lower case and digits as they are; other characters fall back to a
    // capital R.
    const Case prefixes[] = {{u'W', u'w'}, {u'#', u'R'}, {u'7', u'7'}, {u' ', u'R'}};
    for (const Case& c : prefixes) {
        CDefaultFileNamer namer;
        namer.SetPrefix(QChar(c.given));
        EXPECT_EQ(namer.GetPrefix(), QChar(c.prefix)) << char(c.given);
    }
    CDefaultFileNamer namer;
    namer.SetRunningLetter(u'Q');
    EXPECT_EQ(namer.GetRunningLetter(), QChar(u'q'));
    namer.SetRunningLetter(u'5');
    EXPECT_EQ(namer.GetRunningLetter(), QChar(u'a'));
    // Stepping back from a stays at a and does not wrap to z.
    namer.StepBackLetter();
    EXPECT_EQ(namer.GetRunningLetter(), QChar(u'a'));
    namer.SetRunningLetter(u'c');
    namer.StepBackLetter();
    EXPECT_EQ(namer.GetRunningLetter(), QChar(u'b'));
}

TEST(DefaultFileNamer, UniqueNamesSkipExistingFilesAndFailWhenAllAreTaken)
{
    tClock clock;
    CDefaultFileNamer namer(clock.Get());
    const QString dir = velmor::test::MakeTempDir(u"names"_qs);
    velmor::test::WriteFile(dir + u"/w121409a.wpt"_qs, "x");
    velmor::test::WriteFile(dir + u"/w121409b.wpt"_qs, "x");
    EXPECT_EQ(namer.MakeUniqueName(dir + u"/any.wpt"_qs, u'W', u"wpt"_qs),
              dir + u"/w121409c.wpt"_qs);
    // The same folder goes on with the series.
    EXPECT_EQ(namer.MakeUniqueName(dir + u"/any.wpt"_qs, u'W', u"wpt"_qs),
              dir + u"/w121409d.wpt"_qs);
    // Another folder starts at 'a'.
    const QString other = velmor::test::MakeTempDir(u"names"_qs);
    EXPECT_EQ(namer.MakeUniqueName(other + u"/any.wpt"_qs, u'W', u"wpt"_qs),
              other + u"/w121409a.wpt"_qs);

    // With every letter taken there is no name to give.
    for (char16_t letter = u'a'; letter <= u'z'; ++letter) {
        velmor::test::WriteFile(other + u"/w121409"_qs + QChar(letter) + u".wpt"_qs, "x");
    }
    // An empty result tells the caller that all 26 letters are taken.
    EXPECT_EQ(namer.MakeUniqueName(other + u"/any.wpt"_qs, u'W', u"wpt"_qs), QString());
    // One letter free again, wherever the series stands: it is found.
    ASSERT_TRUE(QFile::remove(other + u"/w121409m.wpt"_qs));
    // The search has to go round the whole alphabet from wherever the series stands, or a free m
    // could be missed.
    EXPECT_EQ(namer.MakeUniqueName(other + u"/any.wpt"_qs, u'W', u"wpt"_qs),
              other + u"/w121409m.wpt"_qs);
}

}  // namespace
