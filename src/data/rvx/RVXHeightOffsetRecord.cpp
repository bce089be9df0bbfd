/*
 * Turns the height offset into short padded text and back, and packs the reference code and kind
 * letter into bytes 8 to 10. The number conversions rely on to_chars and from_chars, which ignore
 * the locale but neither pad nor skip white space, so those steps are done by hand.
 */
#include "data/rvx/RVXHeightOffsetRecord.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace {

constexpr std::size_t kTextField = 8;
constexpr std::size_t kMaxTextChars = 7;
constexpr int kTextWidth = 7;
constexpr int kDecimals = 3;

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

void tRVXHeightOffsetRecord::SetHeightValue(double metres)
{
    // "%7.3f" without the locale: fixed with three decimals, right-aligned
    // in at least seven characters.
    char digits[400] = {};
    // The largest double has 309 integer digits; with sign, point and three decimals that makes
    // 314 characters, which fit in the buffer.
    const auto result = std::to_chars(std::begin(digits), std::end(digits), metres,
                                      std::chars_format::fixed, kDecimals);
    std::string text(digits, result.ec == std::errc{} ? result.ptr : digits);
    if (static_cast<int>(text.size()) < kTextWidth) {
        text.insert(0, static_cast<std::size_t>(kTextWidth) - text.size(), ' ');
    }
    // 1.5 is stored as "1.500" behind two spaces. -1234.5678 formats to the nine characters
    // "-1234.568", and its first seven read back as -1234.5.
    SetText(0, kTextField, kMaxTextChars, text);
}

double tRVXHeightOffsetRecord::GetHeightValue() const
{
    // As the C library's decimal conversion in the C locale: leading white
    // space, an optional sign, then as much of a number as there is.
    std::string_view text = GetText(0);
    std::size_t start = 0;
    while (start < text.size() && IsCSpace(text[start])) {
        ++start;
    }
    text.remove_prefix(start);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars accepts a minus sign itself, so without this test "+-5" would read as -5.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        return 0.0;
    }
    double value = 0.0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Trailing text is no error: "12.5m" gives 12.5. from_chars also accepts "inf" and "nan",
    // which the isfinite test turns into 0.
    if (result.ec != std::errc{} || !std::isfinite(value)) {
        return 0.0;
    }
    return negative ? -value : value;
}

void tRVXHeightOffsetRecord::SetReferenceCode(std::string_view code)
{
    Set<std::uint8_t>(8, !code.empty() ? static_cast<std::uint8_t>(code[0]) : std::uint8_t{0});
    Set<std::uint8_t>(9, code.size() > 1 ? static_cast<std::uint8_t>(code[1]) : std::uint8_t{0});
}

std::string tRVXHeightOffsetRecord::GetReferenceCode() const
{
    std::string code;
    // A zero in byte 8 ends the code at once, even when byte 9 is set.
    for (std::size_t offset = 8; offset < 10 && Get<std::uint8_t>(offset) != 0; ++offset) {
        code.push_back(static_cast<char>(Get<std::uint8_t>(offset)));
    }
    return code;
}

void tRVXHeightOffsetRecord::SetKindLetter(char letter)
{
    if (letter >= 'a' && letter <= 'z') {
        letter = static_cast<char>(letter - 'a' + 'A');
    }
    const bool kept = (letter >= '0' && letter <= '9') || letter == 'S' || letter == 'V';
    Set<std::uint8_t>(10, static_cast<std::uint8_t>(kept ? letter : 'S'));
}
