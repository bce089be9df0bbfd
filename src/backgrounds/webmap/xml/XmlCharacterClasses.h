#pragma once

#include <cstdint>

// Character classes of XML 1.0 on 32-bit code points. The name classes are
// those of Appendix B of the recommendation (up to its fourth edition): each
// is a sorted table of inclusive ranges searched by halving.

/// [2] Char: tab, line feed, carriage return and the ranges 0x20-0xD7FF,
/// 0xE000-0xFFFD and 0x10000-0x10FFFF.
bool IsChar(std::uint32_t c);
/// [3] S: tab, line feed, carriage return, space.
bool IsSpace(std::uint32_t c);
/// [85] BaseChar.
bool IsBaseChar(std::uint32_t c);
/// [86] Ideographic.
bool IsIdeographic(std::uint32_t c);
/// [87] CombiningChar.
bool IsCombiningChar(std::uint32_t c);
/// [88] Digit.
bool IsDigit(std::uint32_t c);
/// [89] Extender.
bool IsExtender(std::uint32_t c);
/// [84] Letter: BaseChar or Ideographic.
bool IsLetter(std::uint32_t c);
/// [4] NameChar: Letter, Digit, '.', '-', '_', ':', CombiningChar or Extender.
bool IsNameChar(std::uint32_t c);
/// [13] PubidChar: space, carriage return, line feed, ASCII letters and
/// digits and -'()+,./:=?;!*#@$_%
bool IsPubidChar(std::uint32_t c);
