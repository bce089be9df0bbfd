/*
 * Builds a QFont from a logical font record and keeps the record beside it. The constructor does
 * all the work: it resolves the face name, applies style and weight, and finally sets the pixel
 * size, which for cell heights depends on measuring the font set up so far. The resulting fonts
 * are handed out as shared pointers to const, and the stock font goes through the same path.
 */
#include "platform/gdi/Font.h"

#include <QFontMetricsF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace plat {
namespace {

// Families of the pitch-and-family byte (its high nibble).
constexpr int kFamilyRoman = 0x10;
constexpr int kFamilySwiss = 0x20;
constexpr int kFamilyModern = 0x30;
constexpr int kFamilyScript = 0x40;
constexpr int kFamilyDecorative = 0x50;
constexpr int kFixedPitch = 1;
constexpr int kNonAntialiasedQuality = 3;
/// Character height of a logical font of height 0.
constexpr int kDefaultPixelSize = 16;

QString FaceName(const LogFont& logFont)
{
    // The name may fill its array without a terminator, so the search for the end is bounded.
    const std::size_t length = strnlen(logFont.faceName.data(), logFont.faceName.size());
    QString face = QString::fromLatin1(logFont.faceName.data(), static_cast<qsizetype>(length));
    if (face.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("Liberation Sans");
    }
    if (face.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("Liberation Serif");
    }
    return face;
}

QFont::StyleHint StyleHint(std::uint8_t pitchAndFamily)
{
    // Only the high nibble counts here; the low two bits are the pitch, read in the constructor.
    switch (pitchAndFamily & 0xF0) {
    case kFamilyRoman:
        return QFont::Serif;
    case kFamilySwiss:
        return QFont::SansSerif;
    case kFamilyModern:
        return QFont::TypeWriter;
    case kFamilyScript:
        return QFont::Cursive;
    case kFamilyDecorative:
        return QFont::Decorative;
    default:
        return QFont::AnyStyle;
    }
}

}  // namespace

Font::Font(const LogFont& logFont)
    : m_logFont(logFont)
{
    const QString face = FaceName(logFont);
    // With an empty name no family is set, and the choice is left to the style hint and Qt's
    // default.
    if (!face.isEmpty()) {
        m_font.setFamilies(QStringList{face});
    }
    m_font.setStyleHint(StyleHint(logFont.pitchAndFamily));
    m_font.setFixedPitch((logFont.pitchAndFamily & 0x03) == kFixedPitch);
    // A weight of 0 or less keeps QFont's default; others are held to 1..1000, the range Qt
    // accepts.
    if (logFont.weight > 0) {
        m_font.setWeight(static_cast<QFont::Weight>(std::clamp(logFont.weight, 1, 1000)));
    }
    m_font.setItalic(logFont.italic != 0);
    m_font.setUnderline(logFont.underline != 0);
    m_font.setStrikeOut(logFont.strikeOut != 0);
    if (logFont.quality == kNonAntialiasedQuality) {
        m_font.setStyleStrategy(QFont::NoAntialias);
    }

    // Heights beyond any screen are cut, so that a damaged record cannot ask
    // for a glyph cache of absurd size.
    constexpr int kMaxHeight = 32767;
    // The smallest 32-bit value is handled first because std::abs cannot represent its result.
    const int height = logFont.height == std::numeric_limits<std::int32_t>::min()
                           ? kMaxHeight
                           : std::min(std::abs(logFont.height), kMaxHeight);
    if (height == 0) {
        m_font.setPixelSize(kDefaultPixelSize);
    } else if (logFont.height < 0) {
        m_font.setPixelSize(height);
    } else {
        // A cell height: scale the size so that ascent plus descent match it.
        m_font.setPixelSize(height);
        // Measured after family, weight and style are set, since they affect the metrics. If
        // height 16 measures a cell of 20, the size becomes 16 * 16 / 20 = 12.8, rounded to 13.
        // The product fits an int because the height is capped at 32767.
        const QFontMetricsF metrics(m_font);
        const double cell = metrics.ascent() + metrics.descent();
        if (cell > 0.0) {
            const int size = static_cast<int>(std::lround(height * height / cell));
            // Qt needs a pixel size above 0, and rounding could otherwise give 0 for tiny cells.
            m_font.setPixelSize(std::max(1, size));
        }
    }
}

FontHandle CreateFontIndirect(const LogFont& logFont)
{
    return std::make_shared<const Font>(logFont);
}

FontHandle GetStockSystemFont()
{
    LogFont logFont;
    logFont.height = kDefaultPixelSize;
    logFont.weight = 700;
    logFont.pitchAndFamily = kFamilySwiss;
    const char face[] = "System";
    // std::end of the array lies past the terminating zero, so the terminator is copied too.
    std::copy(std::begin(face), std::end(face), logFont.faceName.begin());
    return CreateFontIndirect(logFont);
}

}  // namespace plat
