/*
 * Turns the raw bytes of a drawing's strings into QString. The drawing's version decides whether
 * they are UTF-8; otherwise the code page name selects a converter, and without a valid converter
 * the Windows-1252 table here does the work. Either way the decoded text then has its \U+XXXX
 * escapes replaced. The decoder object keeps its converter between strings, and SetUtf8 must come
 * before SetCodePage, which does nothing under UTF-8 and whose choice is dropped when the UTF-8
 * setting changes.
 */
#include "readers/dxf/DXFTextDecoding.h"

#include <QStringDecoder>

#include <array>
#include <cstdint>
#include <string_view>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Windows-1252 at 0x80..0x9F; the five unassigned bytes are no text.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC,       kReplacement, 0x201A, 0x0192, 0x201E, 0x2026,       0x2020, 0x2021,
    0x02C6,       0x2030,       0x0160, 0x2039, 0x0152, kReplacement, 0x017D, kReplacement,
    kReplacement, 0x2018,       0x2019, 0x201C, 0x201D, 0x2022,       0x2013, 0x2014,
    0x02DC,       0x2122,       0x0161, 0x203A, 0x0153, kReplacement, 0x017E, 0x0178,
};

// Accepts both letter cases; -1 marks a character that is no hex digit.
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
    // Text without an escape is returned without the character-by-character copy. Only the capital
    // U form counts.
    if (!text.contains(QStringLiteral("\\U+"))) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // An escape is seven characters, i to i + 6, so the bound keeps the last digit inside the
        // text. One cut short at the end is copied as it stands.
        if (text[i] == u'\\' && i + 6 < text.size() && text[i + 1] == u'U' && text[i + 2] == u'+') {
            int code = 0;
            bool hex = true;
            // A bad digit counts as 0 but clears hex, so the sum is used only when all four are
            // valid: 00E9 gives 14 * 16 + 9 = 233.
            for (qsizetype k = 3; k < 7; ++k) {
                const int digit = HexValue(text[i + k]);
                hex = hex && digit >= 0;
                code = code * 16 + (digit < 0 ? 0 : digit);
            }
            if (hex) {
                const auto unit = static_cast<char16_t>(code);
                // Four digits reach 0xFFFF at most, so the cast loses nothing. A surrogate becomes
                // U+FFFD, even where two escapes in a row would form a pair.
                out.append(QChar::isSurrogate(unit) ? QChar(kReplacement) : QChar(unit));
                i += 7;
                continue;
            }
        }
        // Moves on by one character only, so an escape that starts inside a malformed one is still
        // found.
        out.append(text[i]);
        ++i;
    }
    return out;
}

// Both members point to string literals, so the encoding name handed out by the lookup stays valid
// for the whole run.
struct CodePageName
{
    std::string_view dwg;
    const char* encoding;
};

// The code pages a drawing names in $DWGCODEPAGE, as GDAL's reader knows
// them; ANSI_1252 and the names not here are Windows-1252.
constexpr std::array<CodePageName, 38> kCodePages = {{
    {"ANSI_874", "windows-874"},   {"ANSI_932", "windows-31j"},   {"ANSI_936", "windows-936"},
    {"ANSI_949", "windows-949"},   {"ANSI_950", "windows-950"},   {"ANSI_1250", "windows-1250"},
    {"ANSI_1251", "windows-1251"}, {"ANSI_1253", "windows-1253"}, {"ANSI_1254", "windows-1254"},
    {"ANSI_1255", "windows-1255"}, {"ANSI_1256", "windows-1256"}, {"ANSI_1257", "windows-1257"},
    {"ANSI_1258", "windows-1258"}, {"DOS437", "IBM437"},          {"DOS850", "IBM850"},
    {"DOS852", "IBM852"},          {"DOS855", "IBM855"},          {"DOS857", "IBM857"},
    {"DOS860", "IBM860"},          {"DOS861", "IBM861"},          {"DOS863", "IBM863"},
    {"DOS864", "IBM864"},          {"DOS865", "IBM865"},          {"DOS866", "IBM866"},
    {"DOS869", "IBM869"},          {"DOS932", "windows-31j"},     {"MACINTOSH", "macintosh"},
    {"BIG5", "windows-950"},       {"KSC5601", "windows-949"},    {"GB2312", "windows-936"},
    {"ISO8859-1", "ISO-8859-1"},   {"ISO8859-2", "ISO-8859-2"},   {"ISO8859-3", "ISO-8859-3"},
    {"ISO8859-4", "ISO-8859-4"},   {"ISO8859-5", "ISO-8859-5"},   {"ISO8859-6", "ISO-8859-6"},
    {"ISO8859-7", "ISO-8859-7"},   {"ISO8859-9", "ISO-8859-9"},
}};

// Ignores case for ASCII letters only and does not depend on the locale.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto upper = [](char c) {
            return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        };
        if (upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

// Windows-1252, its unassigned bytes U+FFFD.
QString DecodeCp1252(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char c : bytes) {
        // char may be signed; without the cast, bytes from 0x80 up could be negative and miss the
        // table. 0x80 reads entry 0, U+20AC, while 0xE9 lies past the table and is U+00E9
        // directly.
        const auto b = static_cast<std::uint8_t>(c);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return text;
}

}  // namespace

// Null is an ordinary answer, meaning Windows-1252. ANSI_1252, unlisted names and names of blanks
// alone all end there.
const char* DXFCodePageEncoding(std::string_view dwgCodePage)
{
    // Some writers put blanks around the name.
    while (!dwgCodePage.empty() && (dwgCodePage.front() == ' ' || dwgCodePage.front() == '\t')) {
        dwgCodePage.remove_prefix(1);
    }
    while (!dwgCodePage.empty() && (dwgCodePage.back() == ' ' || dwgCodePage.back() == '\t')) {
        dwgCodePage.remove_suffix(1);
    }
    for (const CodePageName& page : kCodePages) {
        if (SameName(page.dwg, dwgCodePage)) {
            return page.encoding;
        }
    }
    return nullptr;
}

void tDXFTextDecoder::SetUtf8(bool utf8)
{
    // Only a change replaces the converter, so repeating the current setting keeps the one
    // SetCodePage chose. Stateless makes each string stand alone: a sequence cut off at the end of
    // one does not run into the next.
    if (utf8 != m_utf8) {
        m_utf8 = utf8;
        m_decoder = utf8 ? QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)
                         : QStringDecoder();
    }
}

void tDXFTextDecoder::SetCodePage(std::string_view dwgCodePage)
{
    if (m_utf8) {
        return;  // the version decides
    }
    const char* encoding = DXFCodePageEncoding(dwgCodePage);
    // A default-constructed decoder is not valid, and that is what sends Decode to the built-in
    // table.
    m_decoder = encoding != nullptr ? QStringDecoder(encoding, QStringDecoder::Flag::Stateless)
                                    : QStringDecoder();
}

// Escapes are replaced after the bytes are decoded, since in a multi-byte code page a backslash
// byte can be the second half of a character. The converted text is held as a QString because
// decode() returns a proxy that converts only on assignment.
QString tDXFTextDecoder::Decode(std::string_view bytes)
{
    // A code page the converter does not have reads as Windows-1252 too.
    if (!m_decoder.isValid()) {
        return DecodeEscapes(DecodeCp1252(bytes));
    }
    // The decoder puts U+FFFD for every byte that is no text.
    const QString text =
        m_decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return DecodeEscapes(text);
}

// Does one string with a fresh decoder; use tDXFTextDecoder for many, as it keeps the converter.
QString DXFDecodeText(std::string_view bytes, bool utf8, std::string_view dwgCodePage)
{
    tDXFTextDecoder decoder;
    decoder.SetUtf8(utf8);
    decoder.SetCodePage(dwgCodePage);
    return decoder.Decode(bytes);
}

bool DXFVersionIsUtf8(std::string_view version)
{
    // "AC" and a number: AC1021 (2007) switched the files to UTF-8.
    if (version.size() < 3 || (version[0] != 'A' && version[0] != 'a')
        || (version[1] != 'C' && version[1] != 'c')) {
        return false;
    }
    int number = 0;
    // Reads six digits at most, so the number stays below 1000000 and cannot overflow. Reading
    // stops at the first other character, and no digits at all leave 0: AC1015 gives false, AC1032
    // true.
    for (std::size_t i = 2; i < version.size() && i < 8; ++i) {
        if (version[i] < '0' || version[i] > '9') {
            break;
        }
        number = number * 10 + (version[i] - '0');
    }
    return number >= 1021;
}
