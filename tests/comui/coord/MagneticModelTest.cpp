/*
 * Checks a magnetic field model and a table of whole-degree declinations against recorded values.
 * ReadReferences parses a tab-separated fixture afresh for the two tests that need it: one runs
 * the rows through Evaluate, the other picks the rows on the 10° grid and compares them with the
 * table's entries. The remaining model tests cover refused positions and refused coefficient text.
 * The remaining table tests cover the byte encoding, and use a hand-made table whose entries
 * follow a simple formula, so that interpolation and wrapping can be worked out by hand.
 */
#include "comui/coord/DeclinationTable.h"
#include "comui/coord/MagneticModel.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

/// One row of the fixture made with the npm package magvar 2.2.0.
struct Reference
{
    // The order of the fields is the order of the fixture's columns, since ReadReferences fills
    // the struct by position. Height is in kilometres, angles are in degrees and x, y and z in
    // nanotesla.
    double year = 0.0;
    double height = 0.0;
    double latitude = 0.0;
    double longitude = 0.0;
    double declination = 0.0;
    double inclination = 0.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

std::vector<Reference> ReadReferences()
{
    QFile file(velmor::test::FixtureDir(QStringLiteral("comui")) + QStringLiteral("/wmm2025.tsv"));
    // A fatal assertion cannot be used in a function that returns a value. If the file does not
    // open, atEnd is true at once and the empty result fails the row counts in the callers.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<Reference> rows;
    while (!file.atEnd()) {
        const std::string line = file.readLine().trimmed().toStdString();
        if (line.empty() || line[0] == '#') {
            continue;
        }
        double values[9] = {};
        const char* at = line.data();
        const char* const end = line.data() + line.size();
        for (double& value : values) {
            // from_chars does not skip leading white space, so the tabs between columns are
            // stepped over here.
            while (at < end && *at == '\t') {
                ++at;
            }
            // from_chars ignores the locale, so the decimal point is read alike everywhere. With a
            // column missing it reports an error and leaves the value at 0, and the expectation
            // below names the line.
            const auto result = std::from_chars(at, end, value);
            EXPECT_EQ(result.ec, std::errc()) << line;
            at = result.ptr;
        }
        rows.push_back({values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                        values[7], values[8]});
    }
    return rows;
}

/// The rows at the model's test points: the first twelve of the fixture.
constexpr std::size_t kTestPoints = 12;

TEST(MagneticModel, ReproducesTheModelsTestPointsAndFurtherPoints)
{
    const std::vector<Reference> rows = ReadReferences();
    // Fatal, because with no rows the loop below would check nothing and still pass.
    ASSERT_EQ(rows.size(), 630U);
    const CtMagneticModel& model = CtMagneticModel::Wmm2025();
    EXPECT_EQ(model.GetEpoch(), 2025.0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Reference& row = rows[i];
        SCOPED_TRACE(testing::Message() << row.year << " " << row.height << " km " << row.latitude
                                        << " " << row.longitude);
        // The arguments run latitude, longitude, height, year, while the fixture's columns begin
        // with year and height.
        const auto field = model.Evaluate(row.latitude, row.longitude, row.height, row.year);
        ASSERT_TRUE(field.has_value());
        // The reference is rounded to 0.01° and 0.1 nT.
        EXPECT_NEAR(field->declination, row.declination, 0.01 + 1e-9);
        EXPECT_NEAR(field->inclination, row.inclination, 0.01 + 1e-9);
        EXPECT_NEAR(field->x, row.x, 0.1 + 1e-9);
        EXPECT_NEAR(field->y, row.y, 0.1 + 1e-9);
        EXPECT_NEAR(field->z, row.z, 0.1 + 1e-9);
        // The fixture has no column for h, so it is derived from x and y. An error of 0.1 in both
        // moves the hypotenuse by at most about 0.14, which is within the 0.2 allowed.
        if (i < kTestPoints) {
            EXPECT_NEAR(field->h, std::hypot(row.x, row.y), 0.2);
        }
    }
}

// The tolerances are half a unit of the last printed digit: 1.28 allows 0.005 and 6521.6 allows
// 0.05. The figures also fit each other, as the hypotenuse of 6521.6 and 145.9 is 6523.2, the
// expected h.
TEST(MagneticModel, FieldExampleOfThePackagesReadme)
{
    const auto field = CtMagneticModel::Wmm2025().Evaluate(80.0, 0.0, 0.0, 2025.0);
    ASSERT_TRUE(field.has_value());
    EXPECT_NEAR(field->declination, 1.28, 0.005);
    EXPECT_NEAR(field->inclination, 83.21, 0.005);
    EXPECT_NEAR(field->x, 6521.6, 0.05);
    EXPECT_NEAR(field->y, 145.9, 0.05);
    EXPECT_NEAR(field->z, 54791.5, 0.05);
    EXPECT_NEAR(field->h, 6523.2, 0.05);
    EXPECT_NEAR(field->f, 55178.5, 0.05);
}

TEST(MagneticModel, NoFieldWhereThereIsNoDirection)
{
    const CtMagneticModel& model = CtMagneticModel::Wmm2025();
    // At a pole there is no single direction to north from which a declination could be measured,
    // so the result is empty although the latitude is in range.
    EXPECT_FALSE(model.Evaluate(90.0, 0.0, 0.0, 2025.0).has_value());
    EXPECT_FALSE(model.Evaluate(-90.0, 10.0, 0.0, 2025.0).has_value());
    EXPECT_FALSE(model.Evaluate(std::nan(""), 0.0, 0.0, 2025.0).has_value());
    EXPECT_FALSE(model.Evaluate(0.0, INFINITY, 0.0, 2025.0).has_value());
}

TEST(MagneticModel, ParseRefusesWhatIsNoCoefficientFile)
{
    EXPECT_FALSE(CtMagneticModel::Parse("").has_value());
    EXPECT_FALSE(CtMagneticModel::Parse("WMM\n").has_value());
    // A coefficient line with four numbers, where the accepted text below has six. The next two
    // cases have six but are refused for their indices: degree 13, and an order of 3 above its
    // degree of 2.
    EXPECT_FALSE(CtMagneticModel::Parse("2025.0 WMM\n 1 0 -29351.8 0.0\n").has_value());
    EXPECT_FALSE(CtMagneticModel::Parse("2025.0 WMM\n13 0 1 0 0 0\n").has_value());
    EXPECT_FALSE(CtMagneticModel::Parse("2025.0 WMM\n 2 3 1 0 0 0\n").has_value());
    // A dipole alone: the declination is 0 along the prime meridian.
    const auto dipole = CtMagneticModel::Parse(
        "2020.0 TEST\n 1 0 -30000.0 0.0 10.0 0.0\n999999999\n 1 1 5 5 5 5\n");
    // Accepted although most coefficients are absent. The line of nines ends the data: had the 1 1
    // line after it been read, its order-1 terms would give a y other than 0 at longitude 0.
    ASSERT_TRUE(dipole.has_value());
    EXPECT_EQ(dipole->GetEpoch(), 2020.0);
    const auto field = dipole->Evaluate(45.0, 0.0, 0.0, 2020.0);
    ASSERT_TRUE(field.has_value());
    EXPECT_NEAR(field->declination, 0.0, 1e-12);
    EXPECT_NEAR(field->y, 0.0, 1e-9);
}

TEST(DeclinationTable, ModelEntriesAreThePublishedDeclinationsRounded)
{
    const std::vector<Reference> rows = ReadReferences();
    const CtDeclinationTable& table = CtDeclinationTable::Wmm2025();
    int compared = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Reference& row = rows[i];
        // Keeps the rows that coincide with a table entry: the table's year, height 0 and
        // multiples of 10° up to 80° north and south.
        if (row.year != 2025.0 || row.height != 0.0 || std::fmod(row.latitude, 10.0) != 0.0
            || std::fmod(row.longitude, 10.0) != 0.0 || std::abs(row.latitude) > 80.0) {
            continue;
        }
        // A reference within its rounding of a half could round either way.
        const double fraction = std::abs(row.declination - std::trunc(row.declination));
        // A reference of 2.50 may stand for 2.496 or 2.504, which round to 2 and 3, so it cannot
        // decide the entry.
        if (std::abs(fraction - 0.5) <= 0.01) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << row.latitude << " " << row.longitude);
        // Latitudes −80, 0 and 80 give rows 0, 8 and 16. The filter left only multiples of 10, so
        // the integer division loses nothing. The column needs longitudes from 0 to 350, which
        // give 0 to 35.
        const int rowIndex = static_cast<int>(row.latitude) / 10 + 8;
        const int column = static_cast<int>(row.longitude) / 10;
        // Held to ±127 as in the table, whose bytes keep seven bits for the magnitude.
        const double expected = std::clamp(std::round(row.declination), -127.0, 127.0);
        EXPECT_EQ(table.GetEntry(rowIndex, column), static_cast<int>(expected));
        ++compared;
    }
    // Guards against a filter that skips too much. The grid has 17 rows of 36 columns, 612 places,
    // so nearly all of them must have been compared.
    EXPECT_GT(compared, 600);
    // The model's test points on the grid: 80° N 0° E and 0° 120° E.
    EXPECT_EQ(table.GetEntry(16, 0), 1);
    EXPECT_EQ(table.GetEntry(8, 12), 0);
    // 80° S 240° E: 68.78°.
    EXPECT_EQ(table.GetEntry(0, 24), 69);
    // The equator from 0° eastwards.
    const int equator[CtDeclinationTable::kColumns] = {
        -4, -1, 1, 2, 0, -2, -4, -4, -3, -2, 0,  0,   0,   0,   2,   5,   7,   9,
        10, 10, 9, 9, 9, 9,  8,  8,  6,  2,  -4, -11, -17, -20, -19, -16, -12, -8};
    for (int column = 0; column < CtDeclinationTable::kColumns; ++column) {
        EXPECT_EQ(table.GetEntry(8, column), equator[column]) << column * 10;
    }
}

TEST(DeclinationTable, BytesAreSignAndMagnitude)
{
    struct Case
    {
        int degrees;
        std::uint8_t byte;
        int back;
    };
    // The top bit is the sign and the other seven are the magnitude, so −1 is 0x81 and not the
    // 0xFF of two's complement. The last two cases do not return to their input, since Encode
    // limits them first: 200 becomes 127 and −300 becomes −127.
    const Case cases[] = {
        {-127, 0xFF, -127}, {-1, 0x81, -1},   {0, 0x00, 0},       {1, 0x01, 1},
        {127, 0x7F, 127},   {200, 0x7F, 127}, {-300, 0xFF, -127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(CtDeclinationTable::Encode(c.degrees), c.byte);
        EXPECT_EQ(CtDeclinationTable::Decode(c.byte), c.back);
    }
    // 0x80 is a negative zero.
    EXPECT_EQ(CtDeclinationTable::Decode(0x80), 0);
}

TEST(DeclinationTable, PoleValuesBeyondTheByteAreHeld)
{
    const CtDeclinationTable& table = CtDeclinationTable::Wmm2025();
    // 80° S: −131.81° at 110° E, 171.29° at 150° E, 128.71° at 180°.
    EXPECT_EQ(table.GetEntry(0, 11), -127);
    // Columns 14 and 15 are neighbours at 140° and 150° E, yet hold opposite limits, because the
    // angle changes sign where it wraps at 180°.
    EXPECT_EQ(table.GetEntry(0, 14), -127);
    EXPECT_EQ(table.GetEntry(0, 15), 127);
    EXPECT_EQ(table.GetEntry(0, 18), 127);
    // −119.64° at 100° E and 116.54° at 190° E are not held.
    EXPECT_EQ(table.GetEntry(0, 10), -120);
    EXPECT_EQ(table.GetEntry(0, 19), 117);
}

/// A hand-made table: each entry is row − 8 + column (row 8 the equator).
CtDeclinationTable::Bytes HandMade()
{
    // Entries run from −8 to 8 + 35 = 43, so none reaches the encoding's limit of 127 and each
    // decodes to exactly what the formula gives.
    CtDeclinationTable::Bytes bytes{};
    for (int row = 0; row < CtDeclinationTable::kRows; ++row) {
        for (int column = 0; column < CtDeclinationTable::kColumns; ++column) {
            bytes[CtDeclinationTable::IndexOf(row, column)] =
                CtDeclinationTable::Encode(row - 8 + column);
        }
    }
    return bytes;
}

TEST(DeclinationTable, LookupWeighsTheFourSurroundingEntries)
{
    CtDeclinationTable::Bytes bytes = HandMade();
    // The expected sum is (35 + 0 + 36 + 1) / 4 = 18. It holds only if the column after 35 is 0
    // again.
    const CtDeclinationTable plain(bytes);
    // Latitude 5°, longitude −5°: rows 0° and 10°, columns 350° and 0°,
    // c = 35.5; the entries 35, 0 (column 0 again), 36 and 1.
    EXPECT_DOUBLE_EQ(*plain.Lookup(5.0, -5.0), 0.25 * 35 + 0.25 * 0 + 0.25 * 36 + 0.25 * 1);

    // Distinct entries around one cell show the weights.
    auto set = [&bytes](int row, int column, int value) {
        bytes[CtDeclinationTable::IndexOf(row, column)] = CtDeclinationTable::Encode(value);
    };
    set(10, 3, 10);   // 20° N 30° E
    set(10, 4, 20);   // 20° N 40° E
    set(11, 3, -40);  // 30° N 30° E
    set(11, 4, 80);   // 30° N 40° E
    // Made after the four calls of set, so that it is built from the changed bytes.
    const CtDeclinationTable table(bytes);
    struct Case
    {
        double latitude;
        double longitude;
        double expected;
    };
    // On a grid point one entry has the full weight. At 22.5, 32.5 both fractions are 0.25, so the
    // weights are 0.5625, 0.1875, 0.1875 and 0.0625, and the value is 5.625 + 3.75 − 7.5 + 5 =
    // 6.875. The last two cases add whole turns to the longitude and must give the same.
    const Case cases[] = {
        {20.0, 30.0, 10.0},
        {20.0, 40.0, 20.0},
        {30.0, 30.0, -40.0},
        {22.5, 30.0, 0.75 * 10 + 0.25 * -40},
        {20.0, 37.5, 0.25 * 10 + 0.75 * 20},
        {22.5, 32.5, 0.75 * 0.75 * 10 + 0.75 * 0.25 * 20 + 0.25 * 0.75 * -40 + 0.25 * 0.25 * 80},
        {22.5, 32.5 - 360.0,
         0.75 * 0.75 * 10 + 0.75 * 0.25 * 20 + 0.25 * 0.75 * -40 + 0.25 * 0.25 * 80},
        {22.5, 32.5 + 720.0,
         0.75 * 0.75 * 10 + 0.75 * 0.25 * 20 + 0.25 * 0.75 * -40 + 0.25 * 0.25 * 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << " " << c.longitude);
        const auto value = table.Lookup(c.latitude, c.longitude);
        ASSERT_TRUE(value.has_value());
        EXPECT_NEAR(*value, c.expected, 1e-12);
    }
}

TEST(DeclinationTable, LookupHoldsTheRowsAndLongitudesToTheTable)
{
    const CtDeclinationTable table(HandMade());
    struct Case
    {
        const char* name;
        double latitude;
        double longitude;
        double expected;
    };
    // Beyond 80° the last row is used unchanged, as there is no further row to mix in. In the last
    // case adding 360 to −1e-300 rounds to exactly 360, which has to come back to column 0 and not
    // become column 36.
    const Case cases[] = {
        {"80 reads the 80 row alone", 80.0, 20.0, 8 + 2},
        {"85 reads the 80 row", 85.0, 20.0, 8 + 2},
        {"90 reads the 80 row", 90.0, 25.0, 8 + 2.5},
        {"-80 reads the -80 row alone", -80.0, 20.0, -8 + 2},
        {"-85 reads the -80 row", -85.0, 20.0, -8 + 2},
        {"-90 reads the -80 row", -90.0, 20.0, -8 + 2},
        {"75 lies between the 70 and 80 rows", 75.0, 20.0, 7.5 + 2},
        {"longitude 360 is 0", 0.0, 360.0, 0},
        {"longitude -360 is 0", 0.0, -360.0, 0},
        {"longitude 355 lies between 350 and 0", 0.0, 355.0, 0.5 * 35},
        {"a tiny negative longitude is 0", 0.0, -1e-300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto value = table.Lookup(c.latitude, c.longitude);
        ASSERT_TRUE(value.has_value());
        EXPECT_NEAR(*value, c.expected, 1e-9);
    }
    // An infinite latitude gives no value; it is not held to the last row as 90° is.
    EXPECT_FALSE(table.Lookup(std::nan(""), 0.0).has_value());
    EXPECT_FALSE(table.Lookup(0.0, std::nan("")).has_value());
    EXPECT_FALSE(table.Lookup(INFINITY, 0.0).has_value());
    EXPECT_FALSE(table.Lookup(0.0, -INFINITY).has_value());
}

}  // namespace
