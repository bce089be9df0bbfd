/*
 * Builds and edits a logical font together with a size in points. Only one of the two sizes
 * applies at a time, so setting either clears the other. Since descriptions are compared as raw
 * bytes, the bytes behind the face name matter too.
 */
#include "graphics/paint/FontSpec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr std::int32_t kWeightLight = 300;
constexpr std::int32_t kWeightNormal = 400;
constexpr std::int32_t kWeightBold = 700;

std::uint8_t PitchAndFamily(int familyCode)
{
    switch (familyCode) {
    case 1:
        return 0x50;  // decorative
    case 2:
        return 0x30;  // modern
    case 3:
        return 0x10;  // roman
    case 4:
        return 0x40;  // script
    case 5:
        return 0x20;  // swiss
    default:
        return 0;  // don't care
    }
}

}  // namespace

tFontSpec::tFontSpec(int familyCode, const QString& faceName)
{
    m_logFont.weight = kWeightNormal;
    m_logFont.pitchAndFamily = PitchAndFamily(familyCode);
    const QByteArray face = faceName.toLatin1();
    // One byte is held back so that the name always ends in a zero.
    const auto length =
        std::min(face.size(), static_cast<qsizetype>(m_logFont.faceName.size()) - 1);
    std::copy_n(face.constData(), length, m_logFont.faceName.begin());
}

tFontSpec tFontSpec::FromFont(const plat::Font& font)
{
    tFontSpec description;
    // The point size stays 0, so the font's own logical height applies.
    description.m_logFont = font.GetLogFont();
    return description;
}

void tFontSpec::SetPointSize(int points)
{
    m_pointSize = points;
    m_logFont.height = 0;
}

void tFontSpec::SetHeight(int height)
{
    m_logFont.height = height;
    m_pointSize = 0;
}

void tFontSpec::SetWeight(int code)
{
    m_logFont.weight = code == 0 ? kWeightLight : code == 2 ? kWeightBold : kWeightNormal;
}

void tFontSpec::SetEscapement(double radians)
{
    // 0.3 radians is 17.1887 degrees and is stored as 171 tenths; GetEscapement then returns about
    // 0.29845.
    const double tenths = std::trunc(radians * 180.0 / std::numbers::pi * 10.0);
    // A non-finite or huge angle cannot be a 32-bit count of tenths.
    m_logFont.escapement =
        std::isfinite(tenths)
            ? static_cast<std::int32_t>(std::clamp(tenths, -2147483648.0, 2147483647.0))
            : 0;
}

double tFontSpec::GetEscapement() const
{
    return m_logFont.escapement * std::numbers::pi / 1800.0;
}

bool tFontSpec::Differs(const tFontSpec& other) const
{
    // Comparing bytes makes the face name case-sensitive: two spellings of one name count as
    // different.
    return m_pointSize != other.m_pointSize
           || std::memcmp(&m_logFont, &other.m_logFont, sizeof(plat::LogFont)) != 0;
}
