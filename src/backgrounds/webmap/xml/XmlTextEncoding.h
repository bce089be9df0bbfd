#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// How a parsed document's text holds its characters, and what a character
/// reference becomes in it. Read one byte at a time, the text keeps the
/// document's own bytes, so it is in the encoding its declaration names
/// (UTF-8 when it names none); read from two or four bytes a character, it
/// keeps one byte of each, which holds the characters up to U+00FF.
namespace xml_text {

/// The encoding name of text kept one byte per character up to U+00FF.
inline constexpr std::string_view kLatin1 = "ISO-8859-1";

/// The system's converter (iconv) between two named encodings, opened for
/// the pair last asked for: keep one per thread.
class tConverter
{
public:
    tConverter() = default;
    ~tConverter() { Close(); }
    tConverter(const tConverter&) = delete;
    tConverter& operator=(const tConverter&) = delete;

    /// Opens the converter from `from` to `to`, unless it is already open
    /// for that pair; false when the system has none for it.
    bool Open(std::string_view to, std::string_view from);

    /// Appends the bytes converted whole from the initial state, with the
    /// shift back to it at the end; false, with `out` unchanged, when any of
    /// them does not convert. Only after an Open that answered true.
    bool Convert(std::string_view in, std::string& out);

private:
    void Close();

    bool m_opened = false;
    std::string m_to;
    std::string m_from;
    void* m_handle = nullptr;  // an iconv_t while m_opened
};

/// Appends the character `code` to a text in the encoding: ASCII as
/// itself; UTF-8 (an empty name too) as its bytes; any other encoding as
/// the system's converter writes the character in it (0x80 for U+20AC in
/// windows-1252). A character the encoding lacks, and every character from
/// U+0080 in an encoding the converter does not know or that does not keep
/// ASCII as it is, becomes "?": never another character.
void AppendCharacter(std::uint32_t code, std::string_view encoding, std::string& text);

/// Appends the UTF-8 bytes of the character `code`.
void AppendUtf8(std::uint32_t code, std::string& text);

/// The text, held in the encoding, as UTF-8: bytes the encoding does not
/// give a character for become U+FFFD; an encoding the converter does not
/// know keeps ASCII and turns every other byte into U+FFFD.
[[nodiscard]] std::string ToUtf8(std::string_view text, std::string_view encoding);

}  // namespace xml_text
