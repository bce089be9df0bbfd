/*
 * Converts lengths, velocities and areas between a unit and the family's base unit, and matches
 * unit names in text to their codes. Each family has one constant table holding code, factor,
 * abbreviation and further names, and all lookups reach it through Table. Factors count base units
 * per unit, so FromUnit multiplies and ToUnit divides. There is no state that changes, and a new
 * unit needs only a row and its list of names.
 */
#include "comui/fields/Units.h"

#include "platform/kernel/Unset.h"

#include <span>

namespace {

struct UnitInfo
{
    int code;
    double factor;
    const char16_t* abbreviation;
    // FindUnit walks this list until it meets the null pointer, so a list without one would be
    // read past its end.
    const char16_t* const* aliases;  // null-terminated
};

// The other foot and mile factors, such as chain, rod, acre and mph, are built from these two,
// which keeps the units consistent with each other.
constexpr double kFoot = 0.3048;
constexpr double kMile = 1609.344;

constexpr const char16_t* kMetreNames[] = {u"meter", u"meters", u"metre", u"metres", nullptr};
constexpr const char16_t* kFootNames[] = {u"feet", u"foot", u"ft (intl)", nullptr};
constexpr const char16_t* kInchNames[] = {u"inch", u"inches", nullptr};
constexpr const char16_t* kSurveyFootNames[] = {u"usft",  u"ftus",        u"ft (us)",
                                                u"us ft", u"survey feet", nullptr};
constexpr const char16_t* kKmNames[] = {u"kilometer", u"kilometers", u"kilometre", u"kilometres",
                                        nullptr};
constexpr const char16_t* kMileNames[] = {u"mile", u"miles", nullptr};
constexpr const char16_t* kNauticalNames[] = {u"nm", u"nautical mile", u"nautical miles", nullptr};
constexpr const char16_t* kYardNames[] = {u"yard", u"yards", nullptr};
constexpr const char16_t* kMmNames[] = {u"millimeter", u"millimeters", u"millimetre",
                                        u"millimetres", nullptr};
constexpr const char16_t* kChainNames[] = {u"chain", u"chains", nullptr};
constexpr const char16_t* kRodNames[] = {u"rod", u"rods", nullptr};
constexpr const char16_t* kCmNames[] = {u"centimeter", u"centimeters", u"centimetre",
                                        u"centimetres", nullptr};

// The code is not the position: 12 stands at index 11, because 11 is not used. Rows stay in
// ascending order of code, since GetCodes returns them as they stand here. The survey foot is
// divided as 1200.0 / 3937.0 because whole numbers would give 0.
constexpr UnitInfo kLengths[] = {
    {0, 1.0, u"m", kMetreNames},          {1, kFoot, u"ft", kFootNames},
    {2, 0.0254, u"in", kInchNames},       {3, 1200.0 / 3937.0, u"sft", kSurveyFootNames},
    {4, 1000.0, u"km", kKmNames},         {5, kMile, u"mi", kMileNames},
    {6, 1852.0, u"nmi", kNauticalNames},  {7, 0.9144, u"yd", kYardNames},
    {8, 0.001, u"mm", kMmNames},          {9, 66 * kFoot, u"ch", kChainNames},
    {10, 16.5 * kFoot, u"rd", kRodNames}, {12, 0.01, u"cm", kCmNames},
};

constexpr const char16_t* kMpsNames[] = {u"mps", nullptr};
constexpr const char16_t* kFpsNames[] = {u"fps", nullptr};
constexpr const char16_t* kKmhNames[] = {u"kph", u"kmh", u"km/hr", nullptr};
constexpr const char16_t* kMphNames[] = {u"mi/h", nullptr};
constexpr const char16_t* kKnotNames[] = {u"kt", u"kts", u"knot", u"knots", nullptr};

// Factors are metres of the unit over seconds of the hour: 1 / 3.6 turns 90 km/h into 25 m/s.
constexpr UnitInfo kVelocities[] = {
    {0, 1.0, u"m/s", kMpsNames},
    {1, kFoot, u"ft/s", kFpsNames},
    {2, 1.0 / 3.6, u"km/h", kKmhNames},
    {3, kMile / 3600.0, u"mph", kMphNames},
    {4, 1852.0 / 3600.0, u"kn", kKnotNames},
};

// The abbreviations of square units use a superscript two, which a typed "m2" does not match even
// when case is ignored, so the plain spelling has to be listed.
constexpr const char16_t* kSqmNames[] = {u"m2", u"sq m", nullptr};
constexpr const char16_t* kSqftNames[] = {u"ft2", u"sq ft", nullptr};
constexpr const char16_t* kAcreNames[] = {u"acre", u"acres", nullptr};
constexpr const char16_t* kHectareNames[] = {u"hectare", u"hectares", nullptr};
constexpr const char16_t* kSqkmNames[] = {u"km2", u"sq km", nullptr};
constexpr const char16_t* kSqmiNames[] = {u"mi2", u"sq mi", nullptr};

constexpr UnitInfo kAreas[] = {
    {0, 1.0, u"m²", kSqmNames},
    {1, kFoot* kFoot, u"ft²", kSqftNames},
    {2, 43560 * kFoot* kFoot, u"ac", kAcreNames},
    {3, 10000.0, u"ha", kHectareNames},
    {4, 1e6, u"km²", kSqkmNames},
    {5, kMile* kMile, u"mi²", kSqmiNames},
};

std::span<const UnitInfo> Table(CtUnits::Family family)
{
    switch (family) {
    case CtUnits::Family::Length:
        return kLengths;
    case CtUnits::Family::Velocity:
        return kVelocities;
    case CtUnits::Family::Area:
        return kAreas;
    }
    // A family value outside the enumeration gets an empty table, so every code is unknown and no
    // name matches.
    return {};
}

// Searches by code, as codes have gaps. The result points into a constant table and stays valid
// for the whole run; it is null for an unknown code.
const UnitInfo* Find(CtUnits::Family family, int code)
{
    for (const UnitInfo& info : Table(family)) {
        if (info.code == code) {
            return &info;
        }
    }
    return nullptr;
}

}  // namespace

bool CtUnits::IsValid(Family family, int code)
{
    return Find(family, code) != nullptr;
}

double CtUnits::GetFactor(Family family, int code)
{
    const UnitInfo* info = Find(family, code);
    // An unknown code gives 0, so check the result before dividing by it.
    return info != nullptr ? info->factor : 0.0;
}

double CtUnits::ToUnit(Family family, int code, double baseValue)
{
    const UnitInfo* info = Find(family, code);
    // The unset mark is 1e308, and dividing it by 0.3048 would overflow to infinity and no longer
    // be recognised as unset. An unknown code also hands the value back, so only IsValid tells the
    // two cases apart.
    if (info == nullptr || !IsSet(baseValue)) {
        return baseValue;
    }
    return baseValue / info->factor;
}

double CtUnits::FromUnit(Family family, int code, double unitValue)
{
    const UnitInfo* info = Find(family, code);
    // The same guard for the other direction: 1e308 times 1000 would overflow too. For a known
    // unit, 10 ft becomes 3.048 m.
    if (info == nullptr || !IsSet(unitValue)) {
        return unitValue;
    }
    return unitValue * info->factor;
}

QString CtUnits::GetAbbreviation(Family family, int code)
{
    const UnitInfo* info = Find(family, code);
    return info != nullptr ? QString::fromUtf16(info->abbreviation) : QString();
}

int CtUnits::FindUnit(Family family, QStringView text)
{
    // All abbreviations are tried before any alias, so an abbreviation wins over an equal alias in
    // an earlier row. The whole text must match, and blanks around it are not removed here.
    for (const UnitInfo& info : Table(family)) {
        if (text.compare(QStringView(info.abbreviation), Qt::CaseInsensitive) == 0) {
            return info.code;
        }
    }
    for (const UnitInfo& info : Table(family)) {
        for (const char16_t* const* alias = info.aliases; *alias != nullptr; ++alias) {
            if (text.compare(QStringView(*alias), Qt::CaseInsensitive) == 0) {
                return info.code;
            }
        }
    }
    return -1;
}

std::vector<int> CtUnits::GetCodes(Family family)
{
    std::vector<int> codes;
    for (const UnitInfo& info : Table(family)) {
        codes.push_back(info.code);
    }
    return codes;
}
