#pragma once

#include "comui/fields/DateTimeField.h"
#include "comui/fields/IntegerField.h"
#include "comui/fields/LatitudeField.h"
#include "comui/fields/LongitudeField.h"
#include "comui/fields/NumberField.h"

#include <array>
#include <cstdint>

/// A latitude or longitude field that reads a text upper-cased, so that a
/// hemisphere letter may be typed in either case ("12.5n" is 12.5 N).
template <class Base>
class tCoordinateAngleField : public Base
{
public:
    explicit tCoordinateAngleField(double radians = kUnset)
        : Base(radians)
    {}

protected:
    [[nodiscard]] bool SetTrimmedText(const QString& trimmed) override
    {
        return Base::SetTrimmedText(trimmed.toUpper());
    }
};
using tLatitudeField = tCoordinateAngleField<CtLatitudeField>;
using tLongitudeField = tCoordinateAngleField<CtLongitudeField>;

/// A number in a column of a given width: a blank and the number (one
/// decimal at most), ">" and nines when it does not fit, "?" when unset.
class tIntValueFormat : public CtNumberField
{
public:
    explicit tIntValueFormat(int width, double value = kUnset);

    [[nodiscard]] QString FormatValue(double value) const override;
    [[nodiscard]] int GetWidth() const { return m_width; }

private:
    int m_width;
};

/// A satellite number written with at least two digits ("05").
class tSatelliteNumberFormat : public CtIntegerField
{
public:
    explicit tSatelliteNumberFormat(std::uint16_t number = 0);

    [[nodiscard]] QString GetText() const override;
};

/// A list of satellites as a record holds it: a 16-bit count and up to 33
/// 16-bit satellite numbers (68 bytes).
struct tSatelliteList
{
    static constexpr int kCapacity = 33;
    std::int16_t count = 0;
    std::array<std::uint16_t, kCapacity> numbers{};
};
static_assert(sizeof(tSatelliteList) == 68);

/// Writes the satellites 1 to 31 of a list in ascending order, each once,
/// with two digits, separated by blanks; after every n-th number (n not 0)
/// the separator text stands instead of the blank.
class tSatelliteListFormat
{
public:
    explicit tSatelliteListFormat(const tSatelliteList& list)
        : m_list(list)
    {}

    void SetBreak(int interval, const QString& separator)
    {
        m_interval = interval;
        m_separator = separator;
    }

    /// A count beyond the record's numbers is taken as all of them.
    [[nodiscard]] QString Format() const;

private:
    tSatelliteList m_list;
    int m_interval = 0;
    QString m_separator = QStringLiteral(" ");
};

/// The date of an attribute in its date style: 1 "MM/dd/yyyy", 2
/// "yyyy/MM/dd", any other "dd/MM/yyyy"; read leniently.
class tAttributeDateField : public CtDateTimeField
{
public:
    explicit tAttributeDateField(int dateStyle, const CtTime& value = {});
};

/// The time of an attribute: "HH:mm:ss" on the 24-hour clock, else
/// "h:mm:ss tt"; read leniently.
class tAttributeTimeField : public CtDateTimeField
{
public:
    explicit tAttributeTimeField(bool twentyFourHour, const CtTime& value = {});
};
