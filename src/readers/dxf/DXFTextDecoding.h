#pragma once

#include <QString>
#include <QStringDecoder>

#include <string_view>

/// The texts of one drawing: UTF-8 for drawings of version AC1021 and
/// later, before that the code page its $DWGCODEPAGE names or, for
/// Windows-1252 and every name not known, Windows-1252. Bytes that are not
/// text in that encoding become U+FFFD; "\U+XXXX" escapes (four hex digits)
/// become their character, and an escape of a lone surrogate becomes U+FFFD.
class tDXFTextDecoder
{
public:
    void SetUtf8(bool utf8);
    /// The $DWGCODEPAGE value; ignored for UTF-8 drawings.
    void SetCodePage(std::string_view dwgCodePage);
    [[nodiscard]] QString Decode(std::string_view bytes);

private:
    bool m_utf8 = false;
    QStringDecoder m_decoder;  // invalid: Windows-1252
};

/// One value decoded as tDXFTextDecoder does.
[[nodiscard]] QString DXFDecodeText(std::string_view bytes,
                                    bool utf8,
                                    std::string_view dwgCodePage = {});

/// The encoding of a $DWGCODEPAGE value ("ANSI_1251", "DOS866",
/// "MACINTOSH", ..., compared without regard to case) as the text decoder
/// names it; null for Windows-1252 itself and for names not known, which
/// are read as Windows-1252.
[[nodiscard]] const char* DXFCodePageEncoding(std::string_view dwgCodePage);

/// Whether an $ACADVER value ("AC1021", ...) stores its texts in UTF-8.
[[nodiscard]] bool DXFVersionIsUtf8(std::string_view version);
