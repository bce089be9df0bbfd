// Feeds any text to every value field: the first line is the pattern of the
// date-time and time-span fields, the rest the text they parse. Every field
// must either refuse the text or take a value it can write again, never crash.
#include "comui/LibraryServices.h"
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
#include <cstdlib>

namespace {

void Exercise(CtValueField& field, const QString& text)
{
    if (field.SetText(text)) {
        const QString written = field.GetText();
        if (written.isEmpty() && !field.IsUnset()) {
            std::abort();  // a set value always writes some text
        }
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

    CtNumberField number;
    number.SetSymbolList(CtFormatSettings::kAcceptedSeparators, QStringLiteral(".\n,\n:"));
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
            Exercise(*field, text);
        }
    }
    CtDateTimeField dateTime(pattern.isEmpty() ? QStringLiteral("dd-MM-yyyy HH:mm:ss") : pattern,
                             CtTime::FromParts(2020, 1, 1));
    CtDateTimeField lenient = dateTime;
    lenient.SetLenient(true);
    CtTimeSpanField span;
    span.SetPattern(pattern);
    span.SetOption(CtTimeSpanField::kSigned);
    CtTimeSpanField decimal;
    decimal.SetUnitText(QStringLiteral("h"));
    decimal.SetOption(CtTimeSpanField::kSigned);
    CtEnumField enumeration;
    enumeration.AddItem(1, QStringLiteral("One"));

    for (CtValueField* field :
         std::initializer_list<CtValueField*>{&number, &integer, &distance, &area, &dateTime,
                                              &lenient, &span, &decimal, &enumeration}) {
        Exercise(*field, text);
    }
    return 0;
}
