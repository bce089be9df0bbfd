/*
 * Converts between QString and the bytes of a file, cutting long texts without splitting a
 * character and falling back to a single-byte code page on input that is not UTF-8.
 */
#include "graphics/fastbackdrop/FastBackdropText.h"

#include <QStringDecoder>

#include <array>

namespace {

/// Windows-1252 at 0x80 … 0x9F; 0xFFFD where the code page has no
/// character.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

}  // namespace

QByteArray FbkEncodeText(const QString& text, std::size_t maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (static_cast<std::size_t>(bytes.size()) <= maxBytes) {
        return bytes;
    }
    // Index of the first byte to drop. With "aé" (61 C3 A9) and a limit of 2 it points at A9, a
    // continuation byte, so the cut moves back to 1 and leaves "a".
    auto cut = static_cast<qsizetype>(maxBytes);
    // Back to the lead byte of the character the limit falls into.
    while (cut > 0 && IsContinuation(bytes[cut])) {
        --cut;
    }
    bytes.truncate(cut);
    return bytes;
}

QString FbkDecodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    text.clear();
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Byte 0x80 takes entry 0, the euro sign; bytes outside 0x80 to 0x9F equal their code
        // point.
        text.append(byte >= 0x80 && byte < 0xA0 ? QChar(kHighControls[byte - 0x80u])
                                                : QChar(static_cast<char16_t>(byte)));
    }
    return text;
}
