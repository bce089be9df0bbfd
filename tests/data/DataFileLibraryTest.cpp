/*
 * Writes small RVX files built in memory into a test folder, combines them with DoMultiRVX and
 * checks the result against what each input gives when opened alone. The comparison runs on text
 * dumps: Piece cuts out a range of entries and renumbers it from 0, so that a part of the combined
 * file can equal the dump of a single file. The fixture's Run sets the output path and error text
 * that the tests and Pieces read, so it has to come before them. The remaining tests cover the
 * header, statistics, clashing dictionaries, unusable inputs and cancelling.
 */
#include "core/messages/ResString.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/file/DataFileLibrary.h"
#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RVXStatisticsRecord.h"
#include "support/OpenDataFile.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace velmor::test;

// Start times and the times within a file are both in seconds, so this one constant serves for
// either.
constexpr std::int32_t kHour = 3600;

/// The entries first to last of a dump, numbered from 0, with the features
/// they hold; entry numbers outside them show as "out", source-file numbers
/// are left out.
std::string Piece(const std::string& dump, int first, int last)
{
    const QStringList lines = QString::fromStdString(dump).split(u'\n', Qt::SkipEmptyParts);
    static const QRegularExpression entryLine(QStringLiteral("^(\\d+): (.*)$"));
    static const QRegularExpression featureLine(QStringLiteral("^feature (\\d+): (.*)$"));
    // The values after these names are entry numbers, so they shift with the start of the piece
    // just as the line numbers do.
    static const QRegularExpression reference(QStringLiteral("(precision|r43)=(\\d+)"));
    static const QRegularExpression source(QStringLiteral(" source=-?\\d+"));
    // With first 2 and last 9, entry 5 becomes "3" and entry 12 becomes "out". A reference that
    // leaves the piece thus compares as equal wherever the piece stood in its file.
    const auto number = [&](int index) {
        return index >= first && index <= last ? QString::number(index - first)
                                               : QStringLiteral("out");
    };
    QString text;
    for (const QString& line : lines) {
        QString kept;
        if (const auto m = entryLine.match(line); m.hasMatch()) {
            const int index = m.captured(1).toInt();
            if (index < first || index > last) {
                continue;
            }
            kept = number(index) + QStringLiteral(": ") + m.captured(2);
        } else if (const auto f = featureLine.match(line); f.hasMatch()) {
            const int index = f.captured(1).toInt();
            if (index < first || index > last) {
                continue;
            }
            kept =
                QStringLiteral("feature ") + number(index) + QStringLiteral(": ") + f.captured(2);
        }
        // Taken out before the references are looked up, because the match positions used below
        // have to fit the text as it is now.
        kept.remove(source);
        QString mapped;
        qsizetype at = 0;
        // Copies the line from left to right into a new string instead of replacing in place, so a
        // number that changes its length, such as 12 becoming 9, cannot shift the positions of
        // later matches. The variable at is the end of the last match, and the rest of the line
        // from there is added after the loop.
        for (auto it = reference.globalMatch(kept); it.hasNext();) {
            const auto r = it.next();
            mapped += kept.mid(at, r.capturedStart() - at) + r.captured(1) + u'='
                      + number(r.captured(2).toInt());
            at = r.capturedEnd();
        }
        text += mapped + kept.mid(at) + u'\n';
    }
    return text.toStdString();
}

/// The entry numbers of the source-file entries of a dump.
std::vector<int> SourceEntries(const std::string& dump)
{
    std::vector<int> found;
    // With the multiline option ^ matches at the start of every line and not just at the start of
    // the dump. The numbers come back in dump order, which Pieces relies on.
    static const QRegularExpression line(QStringLiteral("^(\\d+): 26 "),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromStdString(dump)); it.hasNext();) {
        found.push_back(it.next().captured(1).toInt());
    }
    return found;
}

// Counts the lines that begin with a number and a colon; feature lines begin with a word and stay
// out. Entries are numbered from 0, so callers take the count less 1 as the last entry.
int EntryCount(const std::string& dump)
{
    static const QRegularExpression line(QStringLiteral("^\\d+: "),
                                         QRegularExpression::MultilineOption);
    int count = 0;
    // The match itself is not needed, but next() has to be called in each round, or hasNext()
    // would stay true forever.
    for (auto it = line.globalMatch(QString::fromStdString(dump)); it.hasNext(); it.next()) {
        ++count;
    }
    return count;
}

// Starts a file with its header record. The height is the reference that the height differences of
// the positions add to: a difference of 3 with the default 10 gives 13 m before any offset.
RvxBytes Header(std::int32_t start, double height = 10.0)
{
    RvxBytes file;
    file.Record(255, FileHeader(start, kLatitude, kLongitude, height));
    return file;
}

/// A file with a height offset, a quality record that no position of it
/// takes, and a line still open at its end.
Bytes First()
{
    // Feature 1 is closed by its end record, feature 2 is not, which makes the open line. The last
    // quality record lies 3600 s after the start, exactly where Second begins.
    RvxBytes file = Header(kStart);
    SurveyDictionary(file)
        .Record(69, HeightOffset("  1.500"))
        .Record(29, Position(0.001F, 0.002F, 3.0F, 1.0F))
        .Record(22, Quality(2.0F, 1.5F))
        .Record(29, Position(0.001F, 0.002F, 3.0F, 2.0F))
        .Record(48, FeatureStart(1, 3.0F))
        .Record(50, Code("POLE", 3.0F))
        .Record(251, NumberValue("HGHT", 3.0F, 12.5))
        .Record(249, TextValue("NAME", 3.0F, "Oak"))
        .Record(29, Position(0.003F, 0.004F, 1.0F, 3.0F))
        .Record(49, FeatureEnd())
        .Record(250, Text("A note"))
        .Record(250, Text("Deleted note"), DeletedFrame())
        .Record(48, FeatureStart(2, 4.0F))
        .Record(50, Code("ROAD", 4.0F))
        .Record(29, Position(0.005F, 0.006F, 1.0F, 4.5F))
        .Record(22, Quality(static_cast<float>(kHour), 2.5F));
    return file.Get();
}

/// A file an hour later without a height offset: its first position has
/// the time of the first file's last quality record.
Bytes Second(std::int32_t start = kStart + kHour)
{
    // With the default start the position at 0 s falls on the same moment as the last quality
    // record of First. A combination that carried quality over from one file to the next would
    // show it here, and the piece would differ from the file read alone.
    RvxBytes file = Header(start);
    SurveyDictionary(file)
        .Record(29, Position(0.002F, 0.001F, 2.0F, 0.0F))
        .Record(48, FeatureStart(2, 1.0F))
        .Record(50, Code("ROAD", 1.0F))
        .Record(50, Code("GRVL", 1.25F))
        .Record(29, Position(0.005F, 0.006F, 1.0F, 1.5F))
        .Record(29, Position(0.005F, 0.007F, 1.0F, 2.0F))
        .Record(49, FeatureEnd())
        .Record(0x123, RvxBody(6).U16(0, 7).Get());
    return file.Get();
}

/// A file whose "POLE" is a line with an attribute of another kind.
Bytes Clashing()
{
    // Two hours after kStart, so the file sorts behind First and its codes are the ones that have
    // to give way. PARK is in both dictionaries with the same meaning and must not be added twice.
    RvxBytes file = Header(kStart + 2 * kHour);
    file.Record(51, DictHeader("Other"))
        .Record(52, DictItem("POLE", "Power line", 0x22, "    "))
        .Record(52, DictItem("HGHT", "Voltage", 0x41, "POLE", 1, 1))
        .Record(54, DictDefinition(1, 0xcb, 1, 0))
        .Record(52, DictItem("PARK", "Park", 0x24, "    "))
        .Record(53, kDictEnd)
        .Record(48, FeatureStart(2, 1.0F))
        .Record(50, Code("POLE", 1.0F))
        .Record(251, NumberValue("HGHT", 1.0F, 380.0))
        .Record(29, Position(0.0F, 0.0F, 0.0F, 1.0F))
        .Record(29, Position(0.0F, 0.001F, 0.0F, 2.0F))
        .Record(49, FeatureEnd())
        .Record(48, FeatureStart(3, 3.0F))
        .Record(50, Code("PARK", 3.0F))
        .Record(29, Position(0.0F, 0.0F, 0.0F, 3.0F))
        .Record(49, FeatureEnd());
    return file.Get();
}

struct tProgressLog
{
    std::vector<int> percents;
    // The number of progress calls let through before cancelling: 0 cancels at the first call, 1
    // at the second, and a negative value never does.
    int cancelAt = -1;
};

// The context must point to a tProgressLog. The percentage is stored before the test, so the size
// already counts the present call: with cancelAt 1 the first call gives 1 > 1, which is false, and
// the second 2 > 1, which sets the flag.
void OnProgress(std::int32_t* cancel, std::int16_t percent, const char* /*caption*/, void* context)
{
    auto* log = static_cast<tProgressLog*>(context);
    log->percents.push_back(percent);
    if (log->cancelAt >= 0 && static_cast<int>(log->percents.size()) > log->cancelAt) {
        *cancel = 1;
    }
}

class Combine : public tOpenDataFile
{
protected:
    /// Combines the files; the answer and the error text.
    std::uint16_t Run(const std::vector<QString>& paths, std::uint8_t firstDictionary = 0)
    {
        const datafiles::tPathList list(paths);
        m_output = QDir(m_folder).filePath(QStringLiteral("~~comb~~.rvx"));
        // A text the call has to replace: a test that finds the error empty knows that the buffer
        // was cleared and not just left alone.
        char error[datafiles::kErrorTextSize] = "unchanged";
        const std::uint16_t answer = DoMultiRVX(
            list.GetPaths(), list.GetCount(), m_output.toUtf8().constData(),
            datafiles::MakeOptions(1, 2, firstDictionary, 1), error, &OnProgress, &m_progressLog);
        m_error = QString::fromUtf8(error);
        return answer;
    }

    // Gives back the answer bits alone and drops the result text. Its progress goes into the same
    // log as that of Run.
    std::uint16_t Compare(const std::vector<QString>& paths)
    {
        const datafiles::tPathList list(paths);
        char result[datafiles::kErrorTextSize] = {};
        return DoCompareDD(list.GetPaths(), list.GetCount(), result, &OnProgress, &m_progressLog);
    }

    /// The dump of a file opened alone, its own entries only.
    std::string Alone(const QString& path)
    {
        // The dump must be taken while the file is open, and the close lets the next call open
        // another file with the same object.
        EXPECT_EQ(File().Open(path, nullptr, tRVXDataFile::kReadOnly, false), tRVXDataFile::kDone);
        const std::string dump = Dump();
        File().DoClose();
        // Its source-file entry and header entry come first.
        return Piece(dump, 2, EntryCount(dump) - 1);
    }

    /// The pieces of the combined file, one per input.
    std::vector<std::string> Pieces()
    {
        // The combined file stays open on return, so a test can go on to look at its dictionary
        // through File().
        EXPECT_EQ(File().Open(m_output, nullptr, tRVXDataFile::kReadOnly, true),
                  tRVXDataFile::kDone);
        const std::string dump = Dump();
        std::vector<int> sources = SourceEntries(dump);
        std::vector<std::string> pieces;
        // The first source entry names the combined file itself; each later
        // one is followed by the note that shows it.
        for (std::size_t i = 1; i < sources.size(); ++i) {
            // A piece starts two entries after its source entry, past the note, and ends just
            // before the next source entry. Sources at 0, 5 and 12 among 20 entries give the
            // pieces 7 to 11 and 14 to 19.
            const int end = i + 1 < sources.size() ? sources[i + 1] - 1 : EntryCount(dump) - 1;
            pieces.push_back(Piece(dump, sources[i] + 2, end));
        }
        return pieces;
    }

    QString m_output;
    QString m_error;
    // Grows with each Run and Compare; a test that counts calls has to reset it between runs.
    tProgressLog m_progressLog;
};

TEST_F(Combine, EachFilesPieceReadsAsTheFileAlone)
{
    const QString second = Write(Second(), "second.rvx");
    const QString first = Write(First(), "first.rvx");
    const QString week = Write(Second(kStart + 8 * 24 * kHour), "week.rvx");
    const std::vector<std::string> alone = {Alone(first), Alone(second), Alone(week)};
    // Has to be read before the combining, since the recorder goes on collecting boxes from every
    // later read.
    const std::size_t askedAlone = m_boxes.Boxes().size();

    // Given out of order: the combined file takes them by start time.
    ASSERT_EQ(Run({week, second, first}), datafiles::kCombined) << m_error.toStdString();
    EXPECT_TRUE(m_error.isEmpty());
    // Opens and reads the combined file, so the box count checked next includes whatever that read
    // asks.
    EXPECT_EQ(Pieces(), alone);
    // The line the first file leaves open is abandoned, with the question
    // its own read asks.
    EXPECT_EQ(m_boxes.Boxes().size(), 2 * askedAlone);
    EXPECT_EQ(m_progressLog.percents.back(), 100);
    EXPECT_FALSE(QFile::exists(m_output + QStringLiteral(".part")));
}

TEST_F(Combine, TheHeaderAndStatisticsCoverEveryFile)
{
    const QString first = Write(First(), "first.rvx");
    const QString second = Write(Second(), "second.rvx");
    ASSERT_EQ(Run({first, second}), datafiles::kCombined) << m_error.toStdString();
    const auto records = ReadRecords(m_output);
    ASSERT_GE(records.size(), 4U);
    const auto& header = static_cast<const tRVXFileHeaderRecord&>(*records.front().record);
    EXPECT_EQ(header.GetStartTime(), kStart);
    // The expected end is the start of the later file; its positions, which run on to 2 s after
    // that, do not move it.
    EXPECT_EQ(header.GetEndTime(), kStart + kHour);
    EXPECT_EQ(header.GetText(), "Survey");
    // Six positions in the first file, three in the second; heights above
    // the reference of 10 m, the first file's less its 1.5 m offset.
    const double heights[] = {11.5, 11.5, 9.5, 9.5, 12.0, 11.0, 11.0};
    // The heights are reference plus difference less offset, such as 10 + 3 - 1.5 = 11.5 in the
    // first file and 10 + 2 = 12 in the second. They add up to 76 and their squares to 831.
    double sum = 0.0;
    double squares = 0.0;
    for (const double h : heights) {
        sum += h;
        squares += h * h;
    }
    const auto& statistics =
        static_cast<const tRVXStatisticsRecord&>(*records[records.size() - 1].record);
    EXPECT_EQ(statistics.GetCoordinate(), 9);
    EXPECT_EQ(statistics.GetCount(), 7);
    EXPECT_NEAR(statistics.GetMinimum(), 9.5, 1e-6);
    EXPECT_NEAR(statistics.GetMaximum(), 12.0, 1e-6);
    EXPECT_NEAR(statistics.GetMean(), sum / 7.0, 1e-6);
    // The spread divides by the count less one: (831 - 76 * 76 / 7) / 6 is about 0.976, and its
    // root about 0.988.
    EXPECT_NEAR(statistics.GetSpread(), std::sqrt((squares - sum * sum / 7.0) / 6.0), 1e-6);
    // Flags are kept: the deleted note stays deleted.
    int flagged = 0;
    for (const auto& item : records) {
        flagged += item.flag ? 1 : 0;
    }
    EXPECT_EQ(flagged, 1);
}

TEST_F(Combine, ACodeThatMeansSomethingElseGetsANewOne)
{
    const QString first = Write(First(), "first.rvx");
    const QString clashing = Write(Clashing(), "clashing.rvx");
    EXPECT_EQ(Compare({first, clashing}), datafiles::kDictionariesDiffer);
    EXPECT_EQ(Compare({first, Write(Second(), "second.rvx")}), 0);

    ASSERT_EQ(Run({first, clashing}), datafiles::kCombined) << m_error.toStdString();
    const std::vector<std::string> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 2U);
    // Valid because Pieces has left the combined file open.
    const tDataDictionary& dictionary = File().GetDataDictionary();
    // Pole, road and park of the first file; the power line anew; the
    // equal park once.
    ASSERT_EQ(dictionary.GetFeatureTypeCount(), 4);
    EXPECT_EQ(dictionary.GetFeatureTypeAt(3)->GetName(), "Power line");
    EXPECT_EQ(dictionary.GetAttributeCount(), 4);
    // The time 7201 is 2 * 3600 + 1, the two hours of the file's start and the 1 s of its line.
    // Type 3 is the power line added last, so the line no longer points to the pole of the first
    // file.
    EXPECT_NE(pieces[1].find("kind=2 t=7201 type=3"), std::string::npos) << pieces[1];
    EXPECT_NE(pieces[1].find("[3:380]"), std::string::npos) << pieces[1];
    // The park at 3 s, 2 * 3600 + 3 = 7203, is mapped to the type the first file already had.
    EXPECT_NE(pieces[1].find("kind=3 t=7203 type=2"), std::string::npos) << pieces[1];
    EXPECT_TRUE(BoxTexts().size() <= 1U);  // only the first file's open line
}

TEST_F(Combine, FilesThatCannotBeCombinedAreNamed)
{
    const QString good = Write(First(), "good.rvx");
    struct Case
    {
        // Serves as the file name too, and the error text has to contain it so that the user
        // learns which input is to blame.
        const char* name;
        Bytes bytes;
        const char* says;
    };
    const Case cases[] = {
        {"waypoints.rvx", WaypointFile(), "waypoint file"},
        {"cut.rvx", Header(kStart).Record(29, Position(0, 0, 0, 1), CutFrame(10)).Get(), "damaged"},
        {"empty.rvx", Bytes(), "damaged"},
        {"dictionary.rvx", RvxBytes().Record(51, DictHeader("D")).Record(53, kDictEnd).Get(),
         "not a data file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = Write(c.bytes, c.name);
        EXPECT_EQ(Run({good, bad}), datafiles::kFailed);
        EXPECT_TRUE(m_error.contains(QString::fromLatin1(c.name))) << m_error.toStdString();
        EXPECT_TRUE(m_error.contains(QString::fromLatin1(c.says))) << m_error.toStdString();
        EXPECT_FALSE(QFile::exists(m_output));
        // Masked, because the answer is a set of bits and others may be set beside this one.
        EXPECT_EQ(Compare({good, bad}) & datafiles::kUnreadable, datafiles::kUnreadable);
    }
    EXPECT_EQ(Run({good, QDir(m_folder).filePath(QStringLiteral("none.rvx"))}), datafiles::kFailed);
    EXPECT_TRUE(m_error.contains(QStringLiteral("none.rvx")));

    // One path more than the limit of 1000 that the error text names. Each path leads to a usable
    // file, so the number alone is the reason to fail.
    const std::vector<QString> many(1001, good);
    EXPECT_EQ(Run(many), datafiles::kFailed);
    EXPECT_TRUE(m_error.contains(QStringLiteral("1000")));
    EXPECT_FALSE(QFile::exists(m_output));
}

TEST_F(Combine, CancelWritesNothing)
{
    const QString first = Write(First(), "first.rvx");
    const QString second = Write(Second(), "second.rvx");
    // The same name that Run gives its output. Finding the old content afterwards shows that a
    // cancelled run neither replaces nor removes an earlier result.
    WriteFile(QDir(m_folder).filePath(QStringLiteral("~~comb~~.rvx")), "before");
    for (const int at : {0, 1}) {
        SCOPED_TRACE(at);
        // Without the reset the percentages of the previous round would count as calls of this
        // one. The limit is set afterwards, since the reset puts it back to -1.
        m_progressLog = {};
        m_progressLog.cancelAt = at;
        EXPECT_EQ(Run({first, second}), datafiles::kCancelled);
        EXPECT_TRUE(m_error.isEmpty());
        EXPECT_EQ(ReadFile(m_output), "before");
        EXPECT_FALSE(QFile::exists(m_output + QStringLiteral(".part")));
    }
}

}  // namespace
