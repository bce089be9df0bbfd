// Feeds any text to every value field: the first line is the pattern of the
// date-time and time-span fields, the rest the text they parse. Every field
// must either refuse the text or take a value it can write again, never crash;
// what it writes must read back, and write again, to the same text. The size
// of the input picks the accepted decimal separators and display options, so
// that every field kind meets every set.
#include "comui/app/LibraryServices.h"
#include "comui/fields/AngleField.h"
#include "comui/fields/AreaField.h"
#include "comui/fields/DateTimeField.h"
#include "comui/fields/DistanceField.h"
#include "comui/fields/EnumField.h"
#include "comui/fields/IntegerField.h"
#include "comui/fields/LatitudeField.h"
#include "comui/fields/LongitudeField.h"
#include "comui/fields/NumberField.h"
#include "comui/fields/TimeSpanField.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <typeinfo>

namespace {

// Accepted decimal separators, one per line break. Each set holds the "."
// that the fields write.
const char* const kSeparatorSets[] = {".", ".\n,", ".\n,\n:", ".\n:", ":\n."};

struct Variant
{
    QString separators;
    int displayA = 1;
    int displayB = 1;
};

Variant PickVariant(std::size_t size)
{
    constexpr std::size_t kSets = std::size(kSeparatorSets);
    Variant variant;
    variant.separators = QString::fromLatin1(kSeparatorSets[size % kSets]);
    variant.displayA = static_cast<int>((size / kSets) % 2);
    variant.displayB = static_cast<int>((size / kSets / 2) % 2);
    return variant;
}

void Exercise(CtValueField& field, const QString& text, const Variant& variant)
{
    field.SetSymbolList(CtFormatSettings::kAcceptedSeparators, variant.separators);
    field.SetDisplayOptions(variant.displayA, variant.displayB);
    if (!field.SetText(text)) {
        return;
    }
    const QString written = field.GetText();
    if (written.isEmpty() && !field.IsUnset()) {
        std::abort();  // a set value always writes some text
    }
    // Write, read, write: the text written reads back to a value that
    // writes the same text.
    const bool read = field.SetText(written);
    if (!read || field.GetText() != written) {
        std::fprintf(stderr, "%s: \"%s\" wrote \"%s\", which %s\n", typeid(field).name(),
                     qPrintable(text), qPrintable(written),
                     read ? qPrintable(QStringLiteral("wrote \"%1\"").arg(field.GetText()))
                          : "did not read back");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The fields take their symbols from the library's current settings.
    static const CtLibraryServices s_services;
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype lineEnd = input.indexOf(u'\n');
    const QString pattern = lineEnd < 0 ? QString() : input.left(lineEnd);
    const QString text = lineEnd < 0 ? input : input.mid(lineEnd + 1);
    const Variant variant = PickVariant(size);

    CtNumberField number;
    CtIntegerField integer;
    CtDistanceField distance;
    static_cast<void>(distance.SetUnits(3));
    CtAreaField area;
    for (int format = 0; format <= 2; ++format) {
        CtAngleField angle;
        CtLatitudeField latitude;
        CtLongitudeField longitude;
        for (CtAngleField* field : {&angle, static_cast<CtAngleField*>(&latitude),
                                    static_cast<CtAngleField*>(&longitude)}) {
            static_cast<void>(field->SetAngleFormat(format));
            field->SetDecimals(5 + 2 * format);
            Exercise(*field, text, variant);
        }
    }
    CtDateTimeField dateTime(pattern.isEmpty() ? QStringLiteral("dd-MM-yyyy HH:mm:ss") : pattern,
                             CtTime::FromParts(2020, 1, 1));
    CtDateTimeField lenient = dateTime;
    lenient.SetLenient(true);
    CtTimeSpanField span;
    // A refused pattern leaves the default one, which is exercised then.
    static_cast<void>(span.SetPattern(pattern));
    span.SetOption(CtTimeSpanField::kSigned);
    CtTimeSpanField decimal;
    decimal.SetUnitText(QStringLiteral("h"));
    decimal.SetOption(CtTimeSpanField::kSigned);
    CtEnumField enumeration;
    enumeration.AddItem(1, QStringLiteral("One"));

    for (CtValueField* field :
         std::initializer_list<CtValueField*>{&number, &integer, &distance, &area, &dateTime,
                                              &lenient, &span, &decimal, &enumeration}) {
        Exercise(*field, text, variant);
    }
    return 0;
}
