/*
 * Feeds small text files to CAsciiWaypointImporter and compares the resulting waypoints and
 * message boxes with fixed expectations. The parsing tests go through Import(), which writes the
 * given bytes to a file and runs a new importer on it; the last tests work on the fixture's
 * waypoint list, where ImportAscii() reads the file and FinishImport() completes or drops the
 * import. Points are held in radians with latitude in x and longitude in y, while a plain line
 * gives the longitude first. Recorded boxes pile up during a test, so a check must allow for the
 * earlier ones.
 */
#include "comui/coord/Position.h"
#include "core/messages/FormatMessage.h"
#include "resources/ResourceIds.h"
#include "views/waypoints/AsciiWaypointImporter.h"
#include "views/waypoints/WaypointTestSupport.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace velmor::test;

namespace {

// Radians in one degree. Dividing a stored coordinate by it gives degrees; multiplying goes the
// other way.
constexpr double kDegree = std::numbers::pi / 180;

CtCoordinateSystem Wgs84()
{
    return CtCoordinateSystem::FromEpsg(4326);
}

CtCoordinateSystem Utm14North()
{
    return CtCoordinateSystem::Utm(14, true);
}

// The zone of the program, 5:30 ahead of UTC.
CtTimeZone Zone()
{
    // The arguments are days, hours, minutes and seconds. A clock time in a file lies ahead of UTC
    // by this span, so the importer has to subtract it: 06:00 becomes 00:30 UTC.
    return CtTimeZone(QStringLiteral("India"), CtTimeSpan::FromParts(0, 5, 30, 0));
}

class AsciiImportTest
    : public ::testing::Test
    , public WaypointListFixture
{
protected:
    // Truncates an existing file, so a second call with the same name replaces the first text. The
    // QFile closes when it leaves scope, which puts the bytes on disk before the caller passes the
    // path to an importer. EXPECT is used because ASSERT cannot return from a function that has a
    // result.
    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("list.txt"))
    {
        QString path = File(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // Uses the default name list.txt on each call, so two imports in one test read the same path
    // with new content. Tests reuse one vector for several calls and rely on Run() replacing what
    // it held.
    bool Import(const QByteArray& bytes,
                std::vector<CWaypoint>& out,
                const CtCoordinateSystem& system = Wgs84())
    {
        CAsciiWaypointImporter importer(nullptr, Zone());
        return importer.Run(Write(bytes), system, out);
    }

    [[nodiscard]] QString LastBox() const
    {
        // Without a box the result is an empty string, as back() on an empty container is
        // undefined.
        return m_boxes.Boxes().empty() ? QString() : m_boxes.Boxes().back().text;
    }

    // Binding to Boxes() here is possible because the base classes are constructed before the
    // members.
    plat::MessageBoxRecorder& m_boxes = Boxes();
};

// The degrees of a waypoint's point.
double LatitudeOf(const CWaypoint& waypoint)
{
    return waypoint.point.x / kDegree;
}
double LongitudeOf(const CWaypoint& waypoint)
{
    return waypoint.point.y / kDegree;
}

// Runs a table of single lines and checks that a good one gives one waypoint and a bad one gives
// one box and an empty result. Two or three numbers are accepted, with an optional quoted name
// after them.
TEST_F(AsciiImportTest, PlainLinesReadTheirNumbersWhateverTheLocaleAndRefuseTheRest)
{
    struct Case
    {
        const char* line;
        bool ok;
        double longitude;
        double latitude;
    };
    // Columns are the line, whether it is accepted, longitude and latitude. Tabs, leading blanks
    // and a trailing comma do no harm, and 1:5 reads as 1.5. Because a comma separates, "1,5 2,5"
    // yields 1, 5, 2 and 5, which is one number too many. 1e400 lies beyond the range of a double
    // and is refused like nan and inf.
    const Case cases[] = {
        {"1 2", true, 1, 2},
        {"  -100.5\t25.25  \"Monterrey\",", true, -100.5, 25.25},
        {"1:5 2.5 10", true, 1.5, 2.5},
        {"1.5,2.5,10", true, 1.5, 2.5},  // commas are blanks
        {"1,5 2,5", false, 0, 0},        // so four numbers
        {"1", false, 0, 0},              // a single number
        {"1 2 3 4", false, 0, 0},
        {"1 2 \"open", false, 0, 0},  // unbalanced quote
        {"nan 2", false, 0, 0},
        {"1 inf", false, 0, 0},
        {"1e400 2", false, 0, 0},
        {"1 2 x", false, 0, 0},
        {"\"Only a name\"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<CWaypoint> out;
        // Taken before the import, since the boxes of earlier refused lines are still in the
        // recorder.
        const std::size_t boxes = m_boxes.Boxes().size();
        ASSERT_EQ(Import(QByteArray(c.line) + "\n", out), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(out.empty());
            // Line 1 shows the first text alone.
            ASSERT_EQ(m_boxes.Boxes().size(), boxes + 1);
            EXPECT_EQ(LastBox(), LoadResString(str::kMessageWaypointLineFaulty));
            continue;
        }
        ASSERT_EQ(out.size(), 1U);
        EXPECT_NEAR(LongitudeOf(out[0]), c.longitude, 1e-9);
        EXPECT_NEAR(LatitudeOf(out[0]), c.latitude, 1e-9);
    }
}

// Trimming has to come before cutting: the first name starts with two blanks, and cutting first
// would leave just "Aguascalie". A name that is empty after trimming is treated like a missing one
// and gets the default text.
TEST_F(AsciiImportTest, NamesAreTrimmedCutToTwelveCharactersOrDefaulted)
{
    std::vector<CWaypoint> out;
    ASSERT_TRUE(Import("1 2 \"  Aguascalientes  \"\n"
                       "1 2 \"   \"\n"
                       "1 2\n"
                       "1 2 \"Zürich-Höngg-Ost\"\n"
                       "1 2 \"abcdefghijk\xF0\x9F\x98\x80z\"\n",
                       out));
    ASSERT_EQ(out.size(), 5U);
    EXPECT_EQ(out[0].name, QStringLiteral("Aguascalient"));
    EXPECT_EQ(out[1].name, LoadResString(str::kTextWaypoint));
    EXPECT_EQ(out[2].name, LoadResString(str::kTextWaypoint));
    // The limit counts characters, not bytes: these twelve take fourteen bytes in UTF-8.
    EXPECT_EQ(out[3].name, QString::fromUtf8("Zürich-Höngg"));
    // Twelve characters, the last one outside the basic plane.
    EXPECT_EQ(out[4].name, QString::fromUtf8("abcdefghijk\xF0\x9F\x98\x80"));
}

// Checks how bytes become text and lines. The encoding is chosen from the content: valid UTF-8 is
// read as such, and anything else falls back to Windows-1252.
TEST_F(AsciiImportTest, TextIsUtf8OrWindows1252WithAnyLineEnds)
{
    std::vector<CWaypoint> out;
    // A byte-order mark, then CR, CR LF and LF line ends.
    ASSERT_TRUE(Import("\xEF\xBB\xBF"
                       "1 2 \"Caf\xC3\xA9\"\r3 4\r\n\r\n5 6\n",
                       out));
    // The lone CR ends the first line and the CR LF pair counts as one end. The empty line between
    // the two pairs gives no waypoint and no error, so 5 6 is the third entry.
    ASSERT_EQ(out.size(), 3U);
    EXPECT_EQ(out[0].name, QString::fromUtf8("Café"));
    EXPECT_NEAR(LongitudeOf(out[2]), 5, 1e-9);
    // Not valid UTF-8: Windows-1252.
    ASSERT_TRUE(Import("1 2 \"Caf\xE9 \x80\"\n", out));
    ASSERT_EQ(out.size(), 1U);
    EXPECT_EQ(out[0].name, QString::fromUtf8("Café €"));
    // An empty file is an empty list.
    ASSERT_TRUE(Import("", out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(AsciiImportTest, AFaultyLineLaterOnNamesItsNumberAndTheFile)
{
    struct Case
    {
        QByteArray bytes;
        int line;
    };
    const Case cases[] = {
        {"1 2\r3 4\r5\r", 3},
        {"1 2\n\n1 2 \"x\0y\"\n", 3},
        {"1 2\n" + QByteArray(CAsciiWaypointImporter::kMaxLineBytes + 1, '1') + "\n", 1},
    };
    for (const Case& c : cases) {
        std::vector<CWaypoint> out;
        // Must be the same path that Import() writes to by default, because the expected message
        // contains it.
        const QString path = File(QStringLiteral("list.txt"));
        ASSERT_FALSE(Import(c.bytes, out));
        EXPECT_TRUE(out.empty());
        QString expected = LoadResString(str::kMessageWaypointLineFaulty);
        if (c.line > 1) {
            expected += FormatMessage(LoadResString(str::kMessageWaypointLineAt),
                                      {QString::number(c.line), path});
        }
        EXPECT_EQ(LastBox(), expected);
    }
}

// Calls Run() directly, as Import() would create the file first. A path that does not exist and a
// path that exists but cannot be read as a file have separate messages, and each of them names the
// path.
TEST_F(AsciiImportTest, AMissingOrUnreadableFileIsReported)
{
    std::vector<CWaypoint> out;
    CAsciiWaypointImporter importer(nullptr, Zone());
    const QString missing = File(QStringLiteral("nowhere.txt"));
    EXPECT_FALSE(importer.Run(missing, Wgs84(), out));
    EXPECT_EQ(LastBox(), FormatMessage(LoadResString(str::kMessageImportMissing), {missing}));
    const QString folder = Root() + QStringLiteral("/files");
    EXPECT_FALSE(importer.Run(folder, Wgs84(), out));
    EXPECT_EQ(LastBox(), FormatMessage(LoadResString(str::kMessageImportUnreadable), {folder}));
}

// Checks the lines that start with # and carry a date. Each coordinate is a hemisphere letter,
// whole degrees and minutes: N,25,30 is 25 + 30/60 = 25.5, and W,100,15 is -(100 + 15/60) =
// -100.25. The name follows the five digits after the #.
TEST_F(AsciiImportTest, DatedGeographicLinesTakeHemispheresInEitherCaseAndTheProgramsZone)
{
    std::vector<CWaypoint> out;
    ASSERT_TRUE(Import("#12345North,N,25,30,W,100,15,100,01-JAN-99,06:00:00,$\n"
                       "#12345South,s,10,0,e,20,30,0,29-feb-04,23:59:59,x,$\n"
                       "#12345Zero ,S,0,45,E,0,6,0,15-Dec-68,05:30:00,$\n",
                       out));
    ASSERT_EQ(out.size(), 3U);
    EXPECT_EQ(out[0].name, QStringLiteral("North"));
    EXPECT_NEAR(LatitudeOf(out[0]), 25.5, 1e-9);
    EXPECT_NEAR(LongitudeOf(out[0]), -100.25, 1e-9);
    EXPECT_NEAR(LatitudeOf(out[1]), -10, 1e-9);
    EXPECT_NEAR(LongitudeOf(out[1]), 20.5, 1e-9);
    // The sign has to come from the letter and be applied to the sum: the degrees are 0 here, and
    // a sign put on them alone would be lost, giving +0.75.
    EXPECT_NEAR(LatitudeOf(out[2]), -0.75, 1e-9);
    EXPECT_NEAR(LongitudeOf(out[2]), 0.1, 1e-9);
    // Read on the program's clock, 5:30 ahead of UTC; 99 is 1999, 68 2068.
    EXPECT_EQ(out[0].time, CtTime::FromParts(1999, 1, 1, 0, 30, 0));
    // 23:59:59 less 5:30 is 18:29:59 on the same day. 2004 is a leap year, so 29 February is
    // accepted, while 31-Feb below is not.
    EXPECT_EQ(out[1].time, CtTime::FromParts(2004, 2, 29, 18, 29, 59));
    EXPECT_EQ(out[2].time, CtTime::FromParts(2068, 12, 15, 0, 0, 0));

    // Anything but N, S, E or W, a bad date, or no comma after the time.
    for (const char* line : {"#12345A,X,25,30,W,100,15,0,01-Jan-99,06:00:00,$",
                             "#12345A,N,25,30,Q,100,15,0,01-Jan-99,06:00:00,$",
                             "#12345A,N,25,30,W,100,15,0,31-Feb-99,06:00:00,$",
                             "#12345A,N,25,30,W,100,15,0,01-Jxn-99,06:00:00,$",
                             "#12345A,N,25,30,W,100,15,0,01-Jan-99,06:00:00$"}) {
        SCOPED_TRACE(line);
        ASSERT_FALSE(
            Import(QByteArray("#12345B,N,1,0,E,1,0,0,01-Jan-99,06:00:00,$\n") + line + "\n", out));
        EXPECT_TRUE(LastBox().startsWith(LoadResString(str::kMessageWaypointLineFaulty)));
    }
}

// In a grid line a hyphen stands where the hemisphere letter would be, and northing comes before
// easting. The test also checks that a file whose first line does not fit the chosen coordinate
// system is refused with a message of its own.
TEST_F(AsciiImportTest, DatedGridLinesAndTheKindOfSystem)
{
    std::vector<CWaypoint> out;
    ASSERT_TRUE(Import("#00000Grid,-,2840611.857,-,367823.882,512,01-Jan-05,12:00:00,$\n", out,
                       Utm14North()));
    ASSERT_EQ(out.size(), 1U);
    CtPosition position(Utm14North());
    // The imported point is geographic, in radians, so it is converted back to the grid and must
    // meet the numbers of the file within a millimetre.
    ASSERT_TRUE(position.SetLatLongHeight(out[0].point.x, out[0].point.y, out[0].point.z));
    double northing = 0;
    double easting = 0;
    double height = 0;
    ASSERT_TRUE(position.GetGrid(northing, easting, height));
    EXPECT_NEAR(northing, 2840611.857, 1e-3);
    EXPECT_NEAR(easting, 367823.882, 1e-3);

    // A geographic file read with a grid system, and the other way round.
    const std::size_t boxes = m_boxes.Boxes().size();
    EXPECT_FALSE(Import("#12345A,n,25,30,W,100,15,0,01-Jan-99,06:00:00,$\n", out, Utm14North()));
    EXPECT_FALSE(Import("#12345A,E,25,30,W,100,15,0,01-Jan-99,06:00:00,$\n", out, Wgs84()));
    EXPECT_FALSE(Import("#12345A$\n", out, Wgs84()));
    // Three refused files give one box each; the loop then checks that none of them was reported
    // as a faulty line.
    ASSERT_EQ(m_boxes.Boxes().size(), boxes + 3);
    for (std::size_t i = boxes; i < boxes + 3; ++i) {
        EXPECT_EQ(m_boxes.Boxes()[i].text, LoadResString(str::kMessageImportWrongSystem));
    }
}

// A latitude of 95 or -95 lies outside the range of 90 degrees, so such a waypoint has no place.
// The line is still well formed, and the user decides: Yes keeps the waypoint with unset
// coordinates, No drops the whole import.
TEST_F(AsciiImportTest, UnplacedWaypointsAreAskedAboutOnce)
{
    const QByteArray bytes = "1 95 \"High\"\n1 2\n1 -95 \"Low\"\n";
    std::vector<CWaypoint> out;
    // The answer has to be set before the import, because the question is answered while Run() is
    // still working.
    m_boxes.Answer(plat::IDYES);
    ASSERT_TRUE(Import(bytes, out));
    // Two waypoints have no place, yet there is one question, asked for the file as a whole.
    ASSERT_EQ(m_boxes.Boxes().size(), 1U);
    EXPECT_EQ(LastBox(), LoadResString(str::kMessageWaypointNotShown)
                             + LoadResString(str::kQuestionImportUnplaced));
    ASSERT_EQ(out.size(), 3U);
    EXPECT_FALSE(IsSet(out[0].point.x));
    EXPECT_TRUE(IsSet(out[1].point.x));
    EXPECT_FALSE(IsSet(out[2].point.x));

    m_boxes.Answer(plat::IDNO);
    EXPECT_FALSE(Import(bytes, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(m_boxes.Boxes().size(), 2U);
}

// The shapelib "mexico" cities as GDAL wrote them to CSV (tests/fixtures).
struct tCsvCity
{
    QString name;
    // Longitude in the WGS 84 file, easting in the UTM file; y is latitude or northing
    // accordingly.
    double x;
    double y;
};

// Reads the fixture without the importer, so the expected values are independent of the code under
// test. Lines with fewer than three fields are skipped, and a file that cannot be opened gives an
// empty list, which the caller's check for 36 cities then catches.
std::vector<tCsvCity> ReadCsv(const QString& path)
{
    std::vector<tCsvCity> cities;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return cities;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(u',');
        if (parts.size() >= 3) {
            // The third field is quoted; mid() drops its first and last character. Splitting at
            // commas is enough as long as no name contains one.
            cities.push_back(
                {parts[2].mid(1, parts[2].size() - 2), parts[0].toDouble(), parts[1].toDouble()});
        }
    }
    return cities;
}

// Runs the same cities through both kinds of coordinate system. The first two columns are x and y,
// which matches the longitude-first order of plain lines.
TEST_F(AsciiImportTest, TheMexicanCitiesComeInAtTheirPlacesGeographicAndInUtm14North)
{
    const QString folder = FixtureDir(QStringLiteral("views/waypoints"));
    for (const bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "UTM 14N" : "WGS 84");
        const QString path = folder
                             + (grid ? QStringLiteral("/mexico-cities-utm14n.csv")
                                     : QStringLiteral("/mexico-cities.csv"));
        const std::vector<tCsvCity> cities = ReadCsv(path);
        ASSERT_EQ(cities.size(), 36U);
        std::vector<CWaypoint> out;
        CAsciiWaypointImporter importer(nullptr, Zone());
        const CtCoordinateSystem system = grid ? Utm14North() : Wgs84();
        ASSERT_TRUE(importer.Run(path, system, out));
        // A faulty line or a city without a place would have left a box here.
        EXPECT_TRUE(m_boxes.Boxes().empty());
        ASSERT_EQ(out.size(), cities.size());
        for (std::size_t i = 0; i < cities.size(); ++i) {
            SCOPED_TRACE(cities[i].name.toStdString());
            EXPECT_EQ(out[i].name, cities[i].name.left(12));
            CtPosition position(system);
            ASSERT_TRUE(position.SetLatLongHeight(out[i].point.x, out[i].point.y, 0));
            double a = 0;
            double b = 0;
            double c = 0;
            if (grid) {
                ASSERT_TRUE(position.GetGrid(a, b, c));
                // GetGrid() returns the northing first, so a is compared with y and b with x.
                EXPECT_NEAR(b, cities[i].x, 1e-3);
                EXPECT_NEAR(a, cities[i].y, 1e-3);
            } else {
                // 1 mm is about 1e-8 of a degree.
                EXPECT_NEAR(LongitudeOf(out[i]), cities[i].x, 1e-8);
                EXPECT_NEAR(LatitudeOf(out[i]), cities[i].y, 1e-8);
            }
        }
    }
}

// Covers the two stages of an append. ImportAscii() changes the list in memory, and the scratch
// file follows in FinishImport(). A failure in the first stage must leave count, scratch file and
// events untouched.
TEST_F(AsciiImportTest, AFailedAppendLeavesListAndScratchAsTheyWere)
{
    const QString wpt = File(QStringLiteral("open.wpt"));
    ASSERT_TRUE(List().New(wpt));
    ASSERT_TRUE(List().Add(MakeWaypoint(0.1, 0.2, 3, QStringLiteral("Kept"), 1'906'545'600)));
    const Bytes scratch = ReadBytes(List().GetScratchPath());
    // Events from creating and filling the list would otherwise hide whether the failed import
    // sent any.
    Events().clear();

    // The fault comes on the third line, after two good waypoints that must not stay in the list.
    const QString text = Write("1 2 \"good\"\n3 4 \"good too\"\n5\n");
    EXPECT_FALSE(List().ImportAscii(text, true, Wgs84(), Zone(), nullptr));
    EXPECT_EQ(List().GetCount(), 1);
    EXPECT_EQ(ReadBytes(List().GetScratchPath()), scratch);
    EXPECT_TRUE(Events().empty());

    // A whole file is appended, in the scratch file once finished.
    const QString good = Write("1 2 \"One\"\n3 4 \"Two\"\n", QStringLiteral("good.txt"));
    ASSERT_TRUE(List().ImportAscii(good, true, Wgs84(), Zone(), nullptr));
    EXPECT_EQ(List().GetCount(), 3);
    EXPECT_EQ(ReadBytes(List().GetScratchPath()), scratch);
    EXPECT_TRUE(List().FinishImport(true, true, QString()));
    EXPECT_EQ(Events(), (std::vector<std::pair<int, int>>{{7, -1}, {5, -1}}));
    // The scratch file grows by 58 bytes for each of the two new waypoints, 116 in total; what was
    // in it stays.
    EXPECT_EQ(ReadBytes(List().GetScratchPath()).size(), scratch.size() + std::size_t{2} * 58);
    EXPECT_TRUE(List().IsModified());
    EXPECT_EQ(List().GetPath(), wpt);
}

// An append needs an open list, and that has to be checked before the file is read. Otherwise the
// user would answer questions about an import that cannot succeed.
TEST_F(AsciiImportTest, AnAppendWithoutAnOpenListReadsNothingAndAsksNothing)
{
    ASSERT_FALSE(List().IsOpen());
    // A faulty line and an unplaced waypoint would each show a box if read.
    for (const QByteArray& bytes : {QByteArray("1 2\n1\n"), QByteArray("1 2\n1 95\n")}) {
        EXPECT_FALSE(List().ImportAscii(Write(bytes), true, Wgs84(), Zone(), nullptr));
        EXPECT_TRUE(m_boxes.Boxes().empty());
        EXPECT_FALSE(List().IsOpen());
        EXPECT_EQ(List().GetCount(), 0);
    }
}

// With append off, the import replaces the open list once the text has been read without a fault.
// The new list has no path until FinishImport() is given one.
TEST_F(AsciiImportTest, ANewListIsCreatedOnlyWhenNamedAndAFailedOneKeepsTheOpenFile)
{
    const QString wpt = File(QStringLiteral("open.wpt"));
    ASSERT_TRUE(List().New(wpt));
    ASSERT_TRUE(List().Add(MakeWaypoint(0.1, 0.2, 3, QStringLiteral("Kept"), 1'906'545'600)));

    EXPECT_FALSE(List().ImportAscii(Write("1 2\n1\n"), false, Wgs84(), Zone(), nullptr));
    EXPECT_TRUE(List().IsOpen());
    EXPECT_EQ(List().GetPath(), wpt);
    EXPECT_EQ(List().GetCount(), 1);

    const QString text = Write("1 2 \"One\"\n3 4 \"Two\"\n", QStringLiteral("good.txt"));
    // Cancel on the file name drops the imported list.
    ASSERT_TRUE(List().ImportAscii(text, false, Wgs84(), Zone(), nullptr));
    EXPECT_TRUE(List().GetPath().isEmpty());
    EXPECT_EQ(List().GetCount(), 2);
    // Dropping the import counts as success. The list is closed and its scratch file removed, and
    // the list that was open before the import does not come back.
    EXPECT_TRUE(List().FinishImport(false, false, QString()));
    EXPECT_FALSE(List().IsOpen());
    EXPECT_FALSE(QFile::exists(List().GetScratchPath()));

    const QString named = File(QStringLiteral("imported.wpt"));
    ASSERT_TRUE(List().ImportAscii(text, false, Wgs84(), Zone(), nullptr));
    Events().clear();
    ASSERT_TRUE(List().FinishImport(false, true, named));
    EXPECT_EQ(Events(), (std::vector<std::pair<int, int>>{{5, -1}}));
    EXPECT_EQ(List().GetPath(), named);
    EXPECT_TRUE(List().IsModified());
    // The named file exists but is still empty, and the list counts as modified. The waypoints
    // must have reached the file by the time Close() returns, since opening it again finds both.
    EXPECT_EQ(QFileInfo(named).size(), 0);
    ASSERT_TRUE(List().Close());
    ASSERT_TRUE(List().Open(named));
    EXPECT_EQ(List().GetCount(), 2);
}

}  // namespace
