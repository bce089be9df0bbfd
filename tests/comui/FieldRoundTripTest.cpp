/*
 * Writes random and chosen values through the number, distance, area, angle, span and time fields
 * and checks that their texts are stable and correctly rounded. ExpectTextRoundTrips compares text
 * with text, so a value may be rounded when it is first written but must not drift after that. Two
 * tests are stricter: angles must come back within half their last digit, and numbers must match a
 * reference worked out in exact decimal arithmetic by ExactDecimalOf and RoundedText. The
 * generators have fixed seeds, so a build draws the same values on each run, and the traces name
 * the setting and value at fault.
 */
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
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// A value of a random magnitude: 1 to 10 times 10^k for k in [low, high],
// of either sign.
double RandomValue(std::mt19937_64& random, int low, int high)
{
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(low, high);
    // Drawing the exponent separately gives small and large magnitudes the same weight. A uniform
    // draw up to 1e18 would hardly ever produce a value below 1.
    const double value = mantissa(random) * std::pow(10.0, exponent(random));
    return random() % 2 == 0 ? value : -value;
}

// Writes a field's value, reads the text back into the field and writes it
// again: the two texts must be the same.
void ExpectTextRoundTrips(CtValueField& field, const std::function<void()>& setValue)
{
    // The setter comes in as a callback because the fields take different types, such as a double,
    // a span or a time, while the texts are handled through the common base.
    setValue();
    const QString text = field.GetText();
    // In a helper ASSERT_TRUE leaves only the helper, so after a refused text the calling test
    // goes on with its next value.
    ASSERT_TRUE(field.SetText(text)) << text.toStdString();
    // 1.234 at two decimals is written as 1.23. It is then read as 1.23 and has to be written as
    // 1.23 again, although the first value is gone.
    EXPECT_EQ(field.GetText(), text);
}

// Values drawn for each setting. With the 16 counts of decimals below this makes 4800 numbers,
// distances and areas.
constexpr int kValues = 300;

TEST(FieldRoundTrip, NumbersDistancesAndAreas)
{
    std::mt19937_64 random(20261214);
    for (int decimals = 0; decimals <= 15; ++decimals) {
        for (int i = 0; i < kValues; ++i) {
            // The range goes from 1e-12, which vanishes at most counts of decimals, up to 1e18,
            // where neighbouring doubles are more than 100 apart and the decimals hold nothing.
            const double value = RandomValue(random, -12, 17);
            SCOPED_TRACE(testing::Message() << decimals << " decimals, " << std::hexfloat << value);
            CtNumberField number;
            number.SetDecimals(decimals);
            number.SetOption(i % 3 == 0 ? 0 : -1);
            ExpectTextRoundTrips(number, [&] { number.SetValue(value); });

            CtDistanceField distance;
            // The remainder runs through the codes 0 to 12. Code 11 is refused by SetUnits, so 12
            // takes its place.
            ASSERT_TRUE(distance.SetUnits(i % 13 == 11 ? 12 : i % 13));
            distance.SetDecimals(decimals);
            distance.SetSignificantDigits(i % 2 == 0);
            // Every fifth distance is written with whole values stripped of their fraction, and
            // such a text must read back as well.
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
                // The plain angle reaches up to 1e10 degrees, so it is held, written and read
                // without being reduced to one turn.
                const double degrees = RandomValue(random, -9, 9);
                SCOPED_TRACE(testing::Message() << "format " << format << ", " << decimals
                                                << " decimals, " << degrees << "°");
                CtAngleField angle;
                ASSERT_TRUE(angle.SetAngleFormat(format));
                angle.SetDecimals(decimals);
                // Marks are off for every fourth value and the zeros of whole values for every
                // third, so the two meet in every combination.
                angle.SetDisplayOptions(i % 4 == 0 ? 0 : 1, i % 3 == 0 ? 0 : 1);
                ExpectTextRoundTrips(angle, [&] { angle.SetValue(degrees * kDegree); });

                CtLatitudeField latitude;
                ASSERT_TRUE(latitude.SetAngleFormat(format));
                latitude.SetDecimals(decimals);
                // A latitude beyond 90 degrees would be refused on reading. fmod keeps the sign
                // and gives a value short of the limit: 200 becomes 20 and -200 becomes -20. One
                // that rounds up to 90 in the text is still valid.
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

// Wherever a unit of the last digit written is worth several steps of the
// stored angle (neighbouring doubles of radians), the text stands for the
// angle to within half that unit: read back, it is no further away than half
// a unit and the rounding of the reading itself.
TEST(FieldRoundTrip, AnglesReadBackWithinHalfTheirLastDigit)
{
    // The last digit must be worth at least this many steps of the stored double before the
    // half-unit limit is applied.
    constexpr int kHeldSteps = 8;
    // The distance from |x| to the next larger double. It grows with the value and is about
    // 2.2e-16 for angles between 1 and 2 radians.
    const auto step = [](double radians) {
        const double magnitude = std::fabs(radians);
        return std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
    };
    const auto expectWithinHalfUnit = [&](CtAngleField& field, double radians, int format,
                                          int decimals) {
        field.SetValue(radians);
        const QString text = field.GetText();
        // The decimals count seconds in format 0, minutes in format 1 and degrees in format 2, so
        // the same count stands for a different angle in each.
        const double partsPerDegree = format == 0 ? 3600 : format == 1 ? 60 : 1;
        const double unit = std::pow(10.0, -decimals) / partsPerDegree * kDegree;
        // At 64 degrees in minutes, 11 decimals give a unit of 2.9e-15 radians, which is above 8 ×
        // 2.2e-16 = 1.8e-15, and the value is checked. With 12 decimals the unit is 2.9e-16 and
        // the value is passed over.
        if (unit < kHeldSteps * step(radians)) {
            return;  // the double does not hold that many digits
        }
        ASSERT_TRUE(field.SetText(text)) << text.toStdString();
        // Half a unit is what correct rounding may cost. The two extra steps cover the conversion
        // between radians and degrees when the text is read.
        EXPECT_LE(std::fabs(field.GetValue() - radians), unit / 2 + 2 * step(radians))
            << text.toStdString() << ", " << std::fabs(field.GetValue() - radians) / unit
            << " units off";
    };

    // 64.035519492104171° at 11 decimals of minutes: 3842.13116952625026'.
    CtLatitudeField latitude;
    ASSERT_TRUE(latitude.SetAngleFormat(CtAngleField::kDegreesMinutes));
    latitude.SetDecimals(11);
    latitude.SetValue(64.035519492104171 * kDegree);
    // 64 degrees are 3840 minutes, which leaves 2.13116952625026, and the 11 decimals end before
    // the final 026.
    EXPECT_EQ(latitude.GetText(), QStringLiteral("64°02.13116952625' N"));
    expectWithinHalfUnit(latitude, 64.035519492104171 * kDegree, 1, 11);

    std::mt19937_64 random(8406);
    for (int format = 0; format <= 2; ++format) {
        for (int decimals = 0; decimals <= 12; ++decimals) {
            for (int i = 0; i < kValues; ++i) {
                const double degrees = RandomValue(random, -9, 9);
                SCOPED_TRACE(testing::Message()
                             << "format " << format << ", " << decimals << " decimals, "
                             << std::hexfloat << degrees << "°");
                CtAngleField angle;
                ASSERT_TRUE(angle.SetAngleFormat(format));
                angle.SetDecimals(decimals);
                angle.SetDisplayOptions(i % 4 == 0 ? 0 : 1, i % 3 == 0 ? 0 : 1);
                expectWithinHalfUnit(angle, degrees * kDegree, format, decimals);

                CtLatitudeField lat;
                ASSERT_TRUE(lat.SetAngleFormat(format));
                lat.SetDecimals(decimals);
                expectWithinHalfUnit(lat, std::fmod(degrees, 90.0) * kDegree, format, decimals);

                CtLongitudeField lon;
                ASSERT_TRUE(lon.SetAngleFormat(format));
                lon.SetDecimals(decimals);
                expectWithinHalfUnit(lon, std::fmod(degrees, 180.0) * kDegree, format, decimals);
            }
        }
    }
}

TEST(FieldRoundTrip, SpansAndTimes)
{
    std::mt19937_64 random(1601);
    // Quoted parts are literal text, so d'd' is a count of days followed by the letter d. The
    // numbers in these patterns are kept apart, since a span field refuses patterns whose digits
    // would run together.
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
        // The subtraction is unsigned and wraps around for draws below half the range, and the
        // cast turns those into negative spans. A draw of 0 from the large range gives -9e18,
        // which still fits in 64 bits with a sign. The small range ends at 3e14 ticks, or about
        // 347 days.
        const auto ticks = static_cast<std::int64_t>(random() % range - range / 2);
        SCOPED_TRACE(testing::Message() << ticks << " ticks");
        for (const char* pattern : spanPatterns) {
            SCOPED_TRACE(pattern);
            CtTimeSpanField span;
            ASSERT_TRUE(span.SetPattern(QString::fromUtf8(pattern)));
            // About half the spans drawn are negative, so the option is set before the text is
            // written.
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
                // The second argument switches the option on or off, so hours and minutes are
                // tried only in the pass with 7 decimals.
                span.SetOption(CtTimeSpanField::kHoursMinutes, decimals == 7);
                ExpectTextRoundTrips(span, [&] { span.SetSpan(CtTimeSpan::FromTicks(ticks)); });
            }
        }
        // Times from 1601 to 9999.
        const std::uint64_t fileTime = random() % 2'650'000'000'000'000'000u;
        for (const char* pattern : timePatterns) {
            SCOPED_TRACE(pattern);
            CtDateTimeField time(QString::fromUtf8(pattern));
            // The constructor replaces a pattern it refuses with its default one. Without this
            // check the round trip could pass on the default and say nothing about the pattern
            // listed.
            ASSERT_EQ(time.GetPattern(), QString::fromUtf8(pattern));
            // Only texts are compared, as some patterns drop part of the time. The year 2385 under
            // d/M/yy is written as 85 and read as 1985, which again writes 85.
            ExpectTextRoundTrips(time, [&] { time.SetTime(CtTime::FromFileTime(fileTime)); });
        }
    }
}

// The exact value of a double as decimal digits and a count of decimals,
// by plain decimal arithmetic: |x| = m·2^e, and for e < 0 that is
// m·5^-e / 10^-e.
struct tExactDecimal
{
    std::string digits;  // most significant first, no point
    // The value is digits / 10^decimals. For 0.125 the digits are 125 and 52 zeros, with 55
    // decimals.
    int decimals = 0;
};

// Long multiplication in place, from the last digit to the first. 75 times 2 gives 0 carry 1, then
// 5 carry 1, and the last carry goes in front: 150.
void MultiplyDecimal(std::string& digits, int factor)
{
    int carry = 0;
    // The index is unsigned, so it is tested before it is lowered. A test for i >= 0 would never
    // end.
    for (std::size_t i = digits.size(); i-- > 0;) {
        const int product = (digits[i] - '0') * factor + carry;
        digits[i] = static_cast<char>('0' + product % 10);
        carry = product / 10;
    }
    // A carry left over can have more than one digit, so its lowest digit goes in first and the
    // higher ones in front of it.
    for (; carry != 0; carry /= 10) {
        digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
    }
}

tExactDecimal ExactDecimalOf(double x)
{
    int exponent = 0;
    // The sign is dropped here, and RoundedText puts it back from x itself.
    const double fraction = std::frexp(std::fabs(x), &exponent);
    // frexp gives a fraction from 0.5 up to 1. A double has 53 significant bits, so times 2^53 the
    // fraction is a whole number and the conversion loses nothing.
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    // Takes the 2^53 back out, so that x is again mantissa × 2^exponent.
    exponent -= 53;
    tExactDecimal exact{std::to_string(mantissa), 0};
    for (; exponent > 0; --exponent) {
        MultiplyDecimal(exact.digits, 2);
    }
    // Halving is multiplying by 5 and moving the point one place, because 1/2 = 5/10. This keeps
    // the digits whole and exact however small the value is.
    for (; exponent < 0; ++exponent) {
        MultiplyDecimal(exact.digits, 5);
        ++exact.decimals;
    }
    return exact;
}

// x rounded half away from zero to the given decimals, as the fields write
// it, and its count of significant digits.
std::string RoundedText(double x, int decimals, int& significant)
{
    tExactDecimal exact = ExactDecimalOf(x);
    // A value with fewer decimals than asked for gets zeros behind it, which leave it unchanged as
    // digits and decimals grow together.
    while (exact.decimals < decimals) {
        exact.digits.push_back('0');
        ++exact.decimals;
    }
    std::string kept = exact.digits.substr(0, exact.digits.size() - (exact.decimals - decimals));
    // The digits are exact, so the first one dropped settles the rounding. For 0.125 at two
    // decimals 12 is kept, the next digit is 5, and the result goes up to 13.
    const bool up = exact.decimals > decimals && exact.digits[kept.size()] >= '5';
    if (kept.empty()) {
        kept = "0";
    }
    if (up) {
        std::size_t i = kept.size();
        // Nines turn to zeros as the carry moves left. 9.99 at one decimal keeps 99, which becomes
        // 00, and the 1 put in front makes it 100, or 10.0 with the point.
        while (i > 0 && kept[i - 1] == '9') {
            kept[--i] = '0';
        }
        if (i == 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[i - 1];
        }
    }
    // At least one digit has to stand before the point: 13 with two decimals becomes 013 and then
    // 0.13.
    while (kept.size() < static_cast<std::size_t>(decimals) + 1) {
        kept.insert(kept.begin(), '0');
    }
    // Counted from the first digit that is not 0, so 0.13 has two. A result of nothing but zeros
    // has none.
    const std::size_t first = kept.find_first_not_of('0');
    significant = first == std::string::npos ? 0 : static_cast<int>(kept.size() - first);
    if (decimals > 0) {
        kept.insert(kept.size() - static_cast<std::size_t>(decimals), 1, '.');
    }
    // A negative value that rounds to zero has no significant digits and gets no minus: -0.004 at
    // two decimals is 0.00.
    if (std::signbit(x) && significant > 0) {
        kept.insert(kept.begin(), '-');
    }
    return kept;
}

// Texts of up to 15 significant digits are the correctly rounded ones, not
// those rounded from a shorter decimal form that was rounded already.
TEST(FieldRoundTrip, NumbersAreCorrectlyRounded)
{
    struct tCase
    {
        double value;
        int decimals;
        const char* text;
    };
    // The faults' values, with their references written out.
    const tCase known[] = {{-4632372.8972524498, 7, "-4632372.8972524"},
                           {4.6616824561674646, 14, "4.66168245616746"},
                           {1.005, 2, "1.00"},   // 1.00499999999999989...
                           {0.125, 2, "0.13"}};  // an exact half: away from zero
    for (const tCase& c : known) {
        SCOPED_TRACE(c.text);
        int significant = 0;
        // The reference is held to the literals first, so that the random comparison below does
        // not rest on an unchecked calculation.
        EXPECT_EQ(RoundedText(c.value, c.decimals, significant), c.text);
        CtNumberField number(c.value);
        number.SetDecimals(c.decimals);
        EXPECT_EQ(number.GetText().toStdString(), c.text);
    }

    std::mt19937_64 random(4632372);
    int compared = 0;
    // The counts of decimals and the magnitudes vary independently, so many draws have more than
    // 15 significant digits and are passed over.
    for (int decimals = 0; decimals <= 15; ++decimals) {
        for (int i = 0; i < kValues; ++i) {
            const double value = RandomValue(random, -8, 14);
            int significant = 0;
            const std::string reference = RoundedText(value, decimals, significant);
            if (significant > 15) {
                continue;  // beyond what the fields write
            }
            SCOPED_TRACE(testing::Message() << decimals << " decimals, " << std::hexfloat << value);
            CtNumberField number(value);
            number.SetDecimals(decimals);
            EXPECT_EQ(number.GetText().toStdString(), reference);
            ++compared;
        }
    }
    // More than half of the 16 × 300 draws must have been compared.
    EXPECT_GT(compared, kValues * 8);  // the table was not skipped
}

// The texts of the faults that made these rules, as literals.
TEST(FieldRoundTrip, KnownTexts)
{
    CtNumberField number(-7.5144169861424945);
    // The exact decimals go on with 45 after ...4249, so the text ends in 249. Rounding to 15
    // decimals first would give ...42495, and from there ...4250.
    number.SetDecimals(14);
    EXPECT_EQ(number.GetText(), QStringLiteral("-7.51441698614249"));
    ASSERT_TRUE(number.SetText(QStringLiteral("257.7613352121397")));
    // This makes 16 significant digits, and the number read from the text must still be written
    // back in full.
    number.SetDecimals(13);
    EXPECT_EQ(number.GetText(), QStringLiteral("257.7613352121397"));
    number.SetDecimals(15);  // beyond what the double holds: zeros
    EXPECT_EQ(number.GetText(), QStringLiteral("257.761335212139700"));
    number.SetValue(0.125);
    number.SetDecimals(2);
    EXPECT_EQ(number.GetText(), QStringLiteral("0.13"));  // half away from zero
    number.SetValue(-0.125);
    EXPECT_EQ(number.GetText(), QStringLiteral("-0.13"));
    // 1e22 is a whole number that a double holds exactly, and it is written in full, without an
    // exponent.
    number.SetValue(1e22);
    number.SetDecimals(3);
    EXPECT_EQ(number.GetText(), QStringLiteral("10000000000000000000000.000"));

    CtAngleField angle(123.456789 * kDegree);
    ASSERT_TRUE(angle.SetAngleFormat(CtAngleField::kDegreesMinutesSeconds));
    angle.SetDecimals(10);
    // 0.456789 degrees are 27.40734 minutes, and 0.40734 minutes are 24.4404 seconds. The
    // remaining decimals must be zeros and not the noise of the conversion from radians.
    EXPECT_EQ(angle.GetText(), QStringLiteral("123°27'24.4404000000\""));
    ASSERT_TRUE(angle.SetAngleFormat(CtAngleField::kDegreesMinutes));
    angle.SetDecimals(12);
    EXPECT_EQ(angle.GetText(), QStringLiteral("123°27.407340000000'"));
    // Over a million turns, and yet the seven decimals must stay zeros both when first written and
    // after reading the text back.
    angle.SetValue(514090097.0 * kDegree);
    ASSERT_TRUE(angle.SetAngleFormat(CtAngleField::kDecimalDegrees));
    angle.SetDecimals(7);
    EXPECT_EQ(angle.GetText(), QStringLiteral("514090097.0000000°"));
    ASSERT_TRUE(angle.SetText(angle.GetText()));
    EXPECT_EQ(angle.GetText(), QStringLiteral("514090097.0000000°"));
    angle.SetValue(12.5 * kDegree);
    ASSERT_TRUE(angle.SetAngleFormat(CtAngleField::kDegreesMinutesSeconds));
    angle.SetDecimals(2);
    // With the second option 0 whole seconds lose their decimals, so 00 is written and not 00.00.
    angle.SetDisplayOptions(1, 0);
    EXPECT_EQ(angle.GetText(), QStringLiteral("12°30'00\""));

    // A fraction alone counts tenths (here) of the whole span.
    CtTimeSpanField tenths(CtTimeSpan::FromSeconds(9.8));
    ASSERT_TRUE(tenths.SetPattern(QStringLiteral("n")));
    EXPECT_EQ(tenths.GetText(), QStringLiteral("98"));
    ASSERT_TRUE(tenths.SetText(QStringLiteral("98")));
    // Reading undoes the count: 98 tenths are 9.8 seconds.
    EXPECT_EQ(tenths.GetSpan(), CtTimeSpan::FromSeconds(9.8));
    // Patterns whose digits would run together are refused.
    for (const char* pattern : {"hhmm", "hmm", "sn", "s'1'", "h:mm:mm", "nn:n"}) {
        SCOPED_TRACE(pattern);
        EXPECT_FALSE(CtTimeSpanField::IsReadablePattern(QString::fromUtf8(pattern)));
        EXPECT_FALSE(tenths.SetPattern(QString::fromUtf8(pattern)));
        // A refused pattern leaves the one set before in place.
        EXPECT_EQ(tenths.GetPattern(), QStringLiteral("n"));
    }
    // Date patterns may join numbers of fixed width, but a single letter such as d or H writes one
    // or two digits, so nothing would show where dM or Hmm divides. A repeated part, as in HH:HH,
    // is refused here as well.
    for (const char* pattern : {"ds", "dM", "Hmm", "yMM", "HH:HH", "hh:mm:ss HH", "sn"}) {
        SCOPED_TRACE(pattern);
        EXPECT_FALSE(CtDateTimeField::IsReadablePattern(QString::fromUtf8(pattern)));
        const CtDateTimeField refused(QString::fromUtf8(pattern));
        // The constructor cannot report a refusal, so the field takes the default pattern in its
        // place.
        EXPECT_EQ(refused.GetPattern(), QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    }
    // Here four and two digits per part show where to cut, and in the next pattern separators do.
    EXPECT_TRUE(CtDateTimeField::IsReadablePattern(QStringLiteral("yyyyMMddHHmmss")));
    EXPECT_TRUE(CtDateTimeField::IsReadablePattern(QStringLiteral("d/M/yy h:mm tt")));
}

}  // namespace
