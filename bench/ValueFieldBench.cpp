// Formatting and parsing a million coordinates, distances and times with the
// value fields, as a coordinate list or an import of a waypoint file does.
#include "comui/fields/DateTimeField.h"
#include "comui/fields/DistanceField.h"
#include "comui/fields/LatitudeField.h"
#include "comui/fields/LongitudeField.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <numbers>
#include <vector>

namespace {

// Shared by the loops and by SetItemsProcessed, so the reported rate stays per item whatever the
// count is.
constexpr int kCount = 1'000'000;

// Spread over the globe, with fractions that need every decimal.
double Latitude(int i)
{
    // Steps of 0.001 degree from -89.9995 to 89.9995, in radians. The half step keeps every value
    // off the poles and the equator; at i = 180,000 the latitudes start again.
    return (static_cast<double>(i % 180'000) / 1000.0 - 89.9995) * std::numbers::pi / 180.0;
}

double Longitude(int i)
{
    // The same steps from -179.9995 to 179.9995, repeating only after 360,000, so a latitude that
    // comes round again first meets another longitude: i = 0 gives -179.9995, i = 180,000 gives
    // 0.0005.
    return (static_cast<double>(i % 360'000) / 1000.0 - 179.9995) * std::numbers::pi / 180.0;
}

/// Both fields in one angle form, with more decimals for the finer forms.
void SetAngleForm(CtAngleField& latitude, CtAngleField& longitude, int form)
{
    for (CtAngleField* field : {&latitude, &longitude}) {
        // The forms measured are the field's own four: none is refused.
        static_cast<void>(field->SetAngleFormat(form));
        // 5, 7 and 9 decimals for the forms 0, 1 and 2 that the benchmarks ask for.
        field->SetDecimals(5 + 2 * form);
    }
}

void FormatCoordinates(benchmark::State& state)
{
    CtLatitudeField latitude;
    CtLongitudeField longitude;
    SetAngleForm(latitude, longitude, static_cast<int>(state.range(0)));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        for (int i = 0; i < kCount; ++i) {
            QString lat = latitude.FormatValue(Latitude(i));
            QString lon = longitude.FormatValue(Longitude(i));
            benchmark::DoNotOptimize(lat);
            benchmark::DoNotOptimize(lon);
        }
    }
    // An item is a coordinate pair, so one item stands for two formatted strings.
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(FormatCoordinates)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void ParseCoordinates(benchmark::State& state)
{
    CtLatitudeField latitude;
    CtLongitudeField longitude;
    // The same fields write the texts and read them back, so both directions share one form and
    // one number of decimals.
    SetAngleForm(latitude, longitude, static_cast<int>(state.range(0)));
    std::vector<QString> texts;
    texts.reserve(std::size_t{2} * kCount);
    for (int i = 0; i < kCount; ++i) {
        // Written before the timed loop, so that only parsing is measured. Pairs lie side by side:
        // pair 3 has its latitude at index 6 and its longitude at 7.
        texts.push_back(latitude.FormatValue(Latitude(i)));
        texts.push_back(longitude.FormatValue(Longitude(i)));
    }
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        for (int i = 0; i < kCount; ++i) {
            if (!latitude.SetText(texts[2 * static_cast<std::size_t>(i)])
                || !longitude.SetText(texts[2 * static_cast<std::size_t>(i) + 1])) {
                state.SkipWithError("a coordinate did not parse");
                return;
            }
            benchmark::DoNotOptimize(latitude.GetValue());
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(ParseCoordinates)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void FormatAndParseDistances(benchmark::State& state)
{
    CtDistanceField field;
    static_cast<void>(field.SetUnits(1));
    field.SetDecimals(3);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        for (int i = 0; i < kCount; ++i) {
            // Multiples of 0.123 up to 122,999.877 need no more than the three decimals set above.
            const QString text = field.FormatValue(i * 0.123);
            // Only acceptance of the text is checked; the value read back is not compared with the
            // one written.
            if (!field.SetText(text)) {
                state.SkipWithError("a distance did not parse");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(FormatAndParseDistances)->Unit(benchmark::kMillisecond);

void FormatAndParseTimes(benchmark::State& state)
{
    CtDateTimeField field(QStringLiteral("dd-MM-yyyy HH:mm:ss.nnn"));
    const CtTime start = CtTime::FromParts(2024, 1, 1);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        for (int i = 0; i < kCount; ++i) {
            // The LL suffix makes the product 64-bit; in a 32-bit int it would overflow from i =
            // 174 on.
            const QString text = field.FormatValue(start + CtTimeSpan::FromTicks(i * 12'345'678LL));
            if (!field.SetText(text)) {
                state.SkipWithError("a time did not parse");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(FormatAndParseTimes)->Unit(benchmark::kMillisecond);

}  // namespace
