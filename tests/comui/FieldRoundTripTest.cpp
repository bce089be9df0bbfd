#include "comui/fields/AngleField.h"
#include "comui/fields/AreaField.h"
#include "comui/fields/DateTimeField.h"
#include "comui/fields/DistanceField.h"
#include "comui/fields/LatitudeField.h"
#include "comui/fields/LongitudeField.h"
#include "comui/fields/NumberField.h"
#include "comui/fields/TimeSpanField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// A value of a random magnitude: 1 to 10 times 10^k for k in [low, high],
// of either sign.
double RandomValue(std::mt19937_64& random, int low, int high)
{
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(low, high);
    const double value = mantissa(random) * std::pow(10.0, exponent(random));
    return random() % 2 == 0 ? value : -value;
}

// Writes a field's value, reads the text back into the field and writes it
// again: the two texts must be the same.
void ExpectTextRoundTrips(CtValueField& field, const std::function<void()>& setValue)
{
    setValue();
    const QString text = field.GetText();
    ASSERT_TRUE(field.SetText(text)) << text.toStdString();
    EXPECT_EQ(field.GetText(), text);
}

constexpr int kValues = 300;

TEST(FieldRoundTrip, NumbersDistancesAndAreas)
{
    std::mt19937_64 random(20261214);
    for (int decimals = 0; decimals <= 15; ++decimals) {
        for (int i = 0; i < kValues; ++i) {
            const double value = RandomValue(random, -12, 17);
            SCOPED_TRACE(testing::Message() << decimals << " decimals, " << std::hexfloat << value);
            CtNumberField number;
            number.SetDecimals(decimals);
            number.SetOption(i % 3 == 0 ? 0 : -1);
            ExpectTextRoundTrips(number, [&] { number.SetValue(value); });

            CtDistanceField distance;
            ASSERT_TRUE(distance.SetUnits(i % 13 == 11 ? 12 : i % 13));
            distance.SetDecimals(decimals);
            distance.SetSignificantDigits(i % 2 == 0);
            distance.SetDisplayOptions(1, i % 5 == 0 ? 0 : 1);
            ExpectTextRoundTrips(distance, [&] { distance.SetValue(value); });

            CtAreaField area;
            ASSERT_TRUE(area.SetUnits(i % 6));
            area.SetDecimals(decimals);
            ExpectTextRoundTrips(area, [&] { area.SetValue(value); });
        }
    }
}

TEST(FieldRoundTrip, AnglesInEveryFormat)
{
    std::mt19937_64 random(4807);
    for (int format = 0; format <= 2; ++format) {
        for (int decimals = 0; decimals <= 12; ++decimals) {
            for (int i = 0; i < kValues; ++i) {
                const double degrees = RandomValue(random, -9, 9);
                SCOPED_TRACE(testing::Message() << "format " << format << ", " << decimals
                                                << " decimals, " << degrees << "°");
                CtAngleField angle;
                ASSERT_TRUE(angle.SetAngleFormat(format));
                angle.SetDecimals(decimals);
                angle.SetDisplayOptions(i % 4 == 0 ? 0 : 1, i % 3 == 0 ? 0 : 1);
                ExpectTextRoundTrips(angle, [&] { angle.SetValue(degrees * kDegree); });

                CtLatitudeField latitude;
                ASSERT_TRUE(latitude.SetAngleFormat(format));
                latitude.SetDecimals(decimals);
                const double lat = std::fmod(degrees, 90.0);
                ExpectTextRoundTrips(latitude, [&] { latitude.SetValue(lat * kDegree); });

                CtLongitudeField longitude;
                ASSERT_TRUE(longitude.SetAngleFormat(format));
                longitude.SetDecimals(decimals);
                const double lon = std::fmod(degrees, 180.0);
                ExpectTextRoundTrips(longitude, [&] { longitude.SetValue(lon * kDegree); });
            }
        }
    }
}

TEST(FieldRoundTrip, SpansAndTimes)
{
    std::mt19937_64 random(1601);
    const char* spanPatterns[] = {"h':'mm", "hh':'mm:ss.nnn", "d'd' hh:mm:ss", "s's'",     "n",
                                  "nnn",    "m:ss.n",         "ss.nnnnnnn",    "h'h'mm'm'"};
    const char* units[] = {"", "d", "h", "min", "s"};
    const char* timePatterns[] = {"dd-MM-yyyy HH:mm:ss",
                                  "yyyyMMddHHmmss.nnnnnnn",
                                  "d/M/yy h:mm:ss.nn tt",
                                  "dd-MMM-yy HH:mm:ss",
                                  "n",
                                  "ss.nnn",
                                  "MMddHHmmssnnn"};
    for (int i = 0; i < kValues; ++i) {
        // Spans of any length up to the largest, most of them below a year.
        const std::uint64_t range = i % 3 == 0 ? 18'000'000'000'000'000'000u : 600'000'000'000'000u;
        const auto ticks = static_cast<std::int64_t>(random() % range - range / 2);
        SCOPED_TRACE(testing::Message() << ticks << " ticks");
        for (const char* pattern : spanPatterns) {
            SCOPED_TRACE(pattern);
            CtTimeSpanField span;
            ASSERT_TRUE(span.SetPattern(QString::fromUtf8(pattern)));
            span.SetOption(CtTimeSpanField::kSigned);
            ExpectTextRoundTrips(span, [&] { span.SetSpan(CtTimeSpan::FromTicks(ticks)); });
        }
        for (const char* unit : units) {
            for (int decimals = 0; decimals <= 7; ++decimals) {
                SCOPED_TRACE(testing::Message() << unit << " " << decimals);
                CtTimeSpanField span;
                span.SetUnitText(QString::fromUtf8(unit));
                span.SetDecimals(decimals);
                span.SetOption(CtTimeSpanField::kSigned);
                span.SetOption(CtTimeSpanField::kHoursMinutes, decimals == 7);
                ExpectTextRoundTrips(span, [&] { span.SetSpan(CtTimeSpan::FromTicks(ticks)); });
            }
        }
        // Times from 1601 to 9999.
        const std::uint64_t fileTime = random() % 2'650'000'000'000'000'000u;
        for (const char* pattern : timePatterns) {
            SCOPED_TRACE(pattern);
            CtDateTimeField time(QString::fromUtf8(pattern));
            ASSERT_EQ(time.GetPattern(), QString::fromUtf8(pattern));
            ExpectTextRoundTrips(time, [&] { time.SetTime(CtTime::FromFileTime(fileTime)); });
        }
    }
}

// The texts of the faults that made these rules, as literals.
TEST(FieldRoundTrip, KnownTexts)
{
    CtNumberField number(-7.5144169861424945);
    number.SetDecimals(14);
    EXPECT_EQ(number.GetText(), QStringLiteral("-7.51441698614249"));
    ASSERT_TRUE(number.SetText(QStringLiteral("257.7613352121397")));
    number.SetDecimals(13);
    EXPECT_EQ(number.GetText(), QStringLiteral("257.7613352121397"));
    number.SetDecimals(15);  // beyond what the double holds: zeros
    EXPECT_EQ(number.GetText(), QStringLiteral("257.761335212139700"));
    number.SetValue(0.125);
    number.SetDecimals(2);
    EXPECT_EQ(number.GetText(), QStringLiteral("0.13"));  // half away from zero
    number.SetValue(-0.125);
    EXPECT_EQ(number.GetText(), QStringLiteral("-0.13"));
    number.SetValue(1e22);
    number.SetDecimals(3);
    EXPECT_EQ(number.GetText(), QStringLiteral("10000000000000000000000.000"));

    CtAngleField angle(123.456789 * kDegree);
    ASSERT_TRUE(angle.SetAngleFormat(CtAngleField::kDegreesMinutesSeconds));
    angle.SetDecimals(10);
    EXPECT_EQ(angle.GetText(), QStringLiteral("123°27'24.4404000000\""));
    ASSERT_TRUE(angle.SetAngleFormat(CtAngleField::kDegreesMinutes));
    angle.SetDecimals(12);
    EXPECT_EQ(angle.GetText(), QStringLiteral("123°27.407340000000'"));
    angle.SetValue(514090097.0 * kDegree);
    ASSERT_TRUE(angle.SetAngleFormat(CtAngleField::kDecimalDegrees));
    angle.SetDecimals(7);
    EXPECT_EQ(angle.GetText(), QStringLiteral("514090097.0000000°"));
    ASSERT_TRUE(angle.SetText(angle.GetText()));
    EXPECT_EQ(angle.GetText(), QStringLiteral("514090097.0000000°"));
    angle.SetValue(12.5 * kDegree);
    ASSERT_TRUE(angle.SetAngleFormat(CtAngleField::kDegreesMinutesSeconds));
    angle.SetDecimals(2);
    angle.SetDisplayOptions(1, 0);
    EXPECT_EQ(angle.GetText(), QStringLiteral("12°30'00\""));

    // A fraction alone counts tenths (here) of the whole span.
    CtTimeSpanField tenths(CtTimeSpan::FromSeconds(9.8));
    ASSERT_TRUE(tenths.SetPattern(QStringLiteral("n")));
    EXPECT_EQ(tenths.GetText(), QStringLiteral("98"));
    ASSERT_TRUE(tenths.SetText(QStringLiteral("98")));
    EXPECT_EQ(tenths.GetSpan(), CtTimeSpan::FromSeconds(9.8));
    // Patterns whose digits would run together are refused.
    for (const char* pattern : {"hhmm", "hmm", "sn", "s'1'", "h:mm:mm", "nn:n"}) {
        SCOPED_TRACE(pattern);
        EXPECT_FALSE(CtTimeSpanField::IsReadablePattern(QString::fromUtf8(pattern)));
        EXPECT_FALSE(tenths.SetPattern(QString::fromUtf8(pattern)));
        EXPECT_EQ(tenths.GetPattern(), QStringLiteral("n"));
    }
    for (const char* pattern : {"ds", "dM", "Hmm", "yMM", "HH:HH", "hh:mm:ss HH", "sn"}) {
        SCOPED_TRACE(pattern);
        EXPECT_FALSE(CtDateTimeField::IsReadablePattern(QString::fromUtf8(pattern)));
        const CtDateTimeField refused(QString::fromUtf8(pattern));
        EXPECT_EQ(refused.GetPattern(), QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    }
    EXPECT_TRUE(CtDateTimeField::IsReadablePattern(QStringLiteral("yyyyMMddHHmmss")));
    EXPECT_TRUE(CtDateTimeField::IsReadablePattern(QStringLiteral("d/M/yy h:mm tt")));
}

}  // namespace
