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
