#pragma once

#include <QString>

#include <string>
#include <string_view>

// The texts of the data file's records are single bytes, read as Latin-1:
// what the views show and store goes through these.

/// The text of record bytes.
[[nodiscard]] inline QString FromLatin1Bytes(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

/// Whether every character of the text has a Latin-1 byte.
[[nodiscard]] inline bool IsLatin1(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xff) {
            return false;
        }
    }
    return true;
}

/// The record bytes of a text; a character without a Latin-1 byte is left
/// out (the editors never let one in).
[[nodiscard]] inline std::string ToLatin1Bytes(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        if (c.unicode() <= 0xff) {
            bytes.push_back(static_cast<char>(c.unicode()));
        }
    }
    return bytes;
}
