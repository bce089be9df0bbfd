#include "readers/dxf/DXFTextDecoding.h"

#include <QStringDecoder>

#include <array>
#include <cstdint>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Windows-1252 at 0x80..0x9F; the five unassigned bytes are no text.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC,       kReplacement, 0x201A, 0x0192, 0x201E, 0x2026,       0x2020, 0x2021,
    0x02C6,       0x2030,       0x0160, 0x2039, 0x0152, kReplacement, 0x017D, kReplacement,
    kReplacement, 0x2018,       0x2019, 0x201C, 0x201D, 0x2022,       0x2013, 0x2014,
    0x02DC,       0x2122,       0x0161, 0x203A, 0x0153, kReplacement, 0x017E, 0x0178,
};

int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

// Replaces each "\U+XXXX" of the decoded text by its character.
QString DecodeEscapes(const QString& text)
{
    if (!text.contains(QStringLiteral("\\U+"))) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u'\\' && i + 6 < text.size() && text[i + 1] == u'U' && text[i + 2] == u'+') {
            int code = 0;
            bool hex = true;
            for (qsizetype k = 3; k < 7; ++k) {
                const int digit = HexValue(text[i + k]);
                hex = hex && digit >= 0;
                code = code * 16 + (digit < 0 ? 0 : digit);
            }
            if (hex) {
                const auto unit = static_cast<char16_t>(code);
                out.append(QChar::isSurrogate(unit) ? QChar(kReplacement) : QChar(unit));
                i += 7;
                continue;
            }
        }
        out.append(text[i]);
        ++i;
    }
    return out;
}

}  // namespace

QString DXFDecodeText(std::string_view bytes, bool utf8)
{
    QString text;
    if (utf8) {
        // The decoder puts U+FFFD for every byte that is not UTF-8.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    } else {
        text.reserve(static_cast<qsizetype>(bytes.size()));
        for (const char c : bytes) {
            const auto b = static_cast<std::uint8_t>(c);
            text.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
        }
    }
    return DecodeEscapes(text);
}

bool DXFVersionIsUtf8(std::string_view version)
{
    // "AC" and a number: AC1021 (2007) switched the files to UTF-8.
    if (version.size() < 3 || (version[0] != 'A' && version[0] != 'a')
        || (version[1] != 'C' && version[1] != 'c')) {
        return false;
    }
    int number = 0;
    for (std::size_t i = 2; i < version.size() && i < 8; ++i) {
        if (version[i] < '0' || version[i] > '9') {
            break;
        }
        number = number * 10 + (version[i] - '0');
    }
    return number >= 1021;
}
