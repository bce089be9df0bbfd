/*
 * Checks the text file that tFlagpinLog writes and the question it asks at the end. A log is built
 * with a pinned place, takes its lines through WriteLine, and on Finish offers to open the file if
 * any line was written. The place fixes folder, clock, zone and locale, so the file can be
 * compared byte for byte. A recorder answers the message boxes and keeps their texts.
 */
#include "core/messages/ResString.h"
#include "data/features/FlagpinLog.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/ProgramStrings.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kName = QStringLiteral("FPLOG.TXT");

/// A log place pinned for the tests: a German locale (decimal comma), a
/// zone one hour east of UTC, ':' between times and '.' between dates.
tFlagpinLogPlace PinnedPlace(const QString& folder, std::vector<QString>* opened = nullptr)
{
    tFlagpinLogPlace place;
    place.folder = folder;
    place.zone = CtTimeZone(QStringLiteral("Test"), CtTimeSpan::FromSeconds(3600));
    // The time is UTC; the zone above makes 14:05 the 03:05 PM of the header.
    place.now = CtTime::FromParts(2030, 6, 1, 14, 5);
    place.locale = QLocale(QLocale::German, QLocale::Germany);
    place.separatorSymbol = QStringLiteral(":;.");
    // Stands in for opening the file and reports success. The list is held by pointer, so it has
    // to outlive the log; with null, nothing is noted.
    place.open = [opened](const QString& path) {
        if (opened) {
            opened->push_back(path);
        }
        return true;
    };
    return place;
}

// The nine lines that open each log, with CRLF ends. The warning time has the decimal comma of the
// German locale.
QByteArray Header(const QString& dataPath)
{
    const QStringList lines = {
        QStringLiteral("Flagpin log"),
        QString(),
        QStringLiteral("Data file: ") + dataPath,
        QStringLiteral("Saturday, 01 June 2030 03:05 PM"),
        QString(),
        QStringLiteral("Flagpin warning time: 5,00s"),
        QString(),
        QStringLiteral("Feature type         Reason                         Time"),
        QStringLiteral(
            "-------------------- ----------------------------- ------------ ----------"),
    };
    QByteArray text;
    for (const QString& line : lines) {
        text += line.toUtf8() + "\r\n";
    }
    return text;
}

TEST(FlagpinLog, HeaderAndLinesByteForByte)
{
    const velmor::test::tProgramStrings strings;
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("fplog"));
    const CtTime flagpin = CtTime::FromParts(2030, 6, 1, 22, 59, 58, 250);
    std::vector<QString> opened;
    {
        // The answer Yes is what leads Finish to call the open function, which the check on opened
        // below relies on.
        plat::MessageBoxRecorder boxes({plat::IDYES});
        tFlagpinLog log(QStringLiteral("/data/run.rvx"), CtTimeSpan::FromSeconds(5), false,
                        PinnedPlace(folder, &opened));
        // The gap of 12000 s comes out as ####.## in the expected line, while the 6 s of the next
        // one are written as 6s.
        log.WriteLine(str::kFlagpinGapBefore, QStringLiteral("A feature type of 25 char"), flagpin,
                      CtTimeSpan::FromSeconds(12000));
        log.WriteLine(str::kFlagpinGapAfter, QStringLiteral("Post"), flagpin,
                      CtTimeSpan::FromSeconds(6));
        log.WriteLine(str::kFlagpinNoPositionAfter, QStringLiteral("Post"), flagpin, CtTimeSpan());
        EXPECT_EQ(log.GetLineCount(), 3);
        log.Finish();
        ASSERT_EQ(boxes.Boxes().size(), 1U);
        EXPECT_EQ(boxes.Boxes()[0].text,
                  QStringLiteral("3 Flagpins could not be placed between their neighbouring "
                                 "positions. Do you want to see the Flagpin log?"));
    }
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0], QDir(folder).filePath(kName));

    QByteArray expected = Header(QStringLiteral("/data/run.rvx"));
    // Name cut to 21 characters, reason padded to 30, the time in the zone
    // (23:59:58,250 on the 1st, an hour after 22:59:58 UTC).
    const QString time = QStringLiteral("23:59:58,250 01.06.2030");
    expected += "A feature type of 25 Gap before too long: ####.##  " + time.toUtf8() + "\r\n";
    expected += "Post                 Gap after too long: 6s        " + time.toUtf8() + "\r\n";
    expected += "Post                 No position after: ####.##    " + time.toUtf8() + "\r\n";
    EXPECT_EQ(velmor::test::ReadFile(QDir(folder).filePath(kName)), expected);
}

TEST(FlagpinLog, NoFlagpinsNineLinesAndNoQuestion)
{
    const velmor::test::tProgramStrings strings;
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("fplog"));
    // The file already exists, so the comparison also proves that the old content is replaced and
    // not added to.
    velmor::test::WriteFile(QDir(folder).filePath(kName), "old content of a longer log\r\n");
    plat::MessageBoxRecorder boxes;
    // With true as the third argument the header names combined data files and the path given here
    // does not appear.
    tFlagpinLog log(QStringLiteral("ignored"), CtTimeSpan::FromSeconds(5), true,
                    PinnedPlace(folder));
    log.Finish();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(velmor::test::ReadFile(QDir(folder).filePath(kName)),
              Header(QStringLiteral("(combined data files)")));
}

TEST(FlagpinLog, AnUnwritableFolderLeavesTheLogEmpty)
{
    // The subfolder is not created, so the log file cannot be opened for writing.
    const QString folder =
        velmor::test::MakeTempDir(QStringLiteral("fplog")) + QStringLiteral("/missing");
    plat::MessageBoxRecorder boxes;
    tFlagpinLog log(QStringLiteral("x.rvx"), CtTimeSpan::FromSeconds(5), false,
                    PinnedPlace(folder));
    // The line is dropped and not counted, so Finish has nothing to ask about.
    log.WriteLine(str::kFlagpinNoPositionAfter, QStringLiteral("Post"),
                  CtTime::FromParts(2030, 1, 1), CtTimeSpan());
    EXPECT_EQ(log.GetLineCount(), 0);
    log.Finish();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(kName)));
}

}  // namespace
