#pragma once

#include <QString>

#include <string_view>

/// The text of a DXF value: UTF-8 for drawings of version AC1021 and later,
/// Windows-1252 before. Bytes that are not text in that encoding become
/// U+FFFD; "\U+XXXX" escapes (four hex digits) become their character, and
/// an escape of a lone surrogate becomes U+FFFD.
[[nodiscard]] QString DXFDecodeText(std::string_view bytes, bool utf8);

/// Whether an $ACADVER value ("AC1021", ...) stores its texts in UTF-8.
[[nodiscard]] bool DXFVersionIsUtf8(std::string_view version);
