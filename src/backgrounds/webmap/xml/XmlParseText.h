#pragma once

#include <string_view>

/// Small text helpers of the XML parser: white space is tab, line feed,
/// carriage return and space.
namespace xmlparse {

inline bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline std::string_view TrimmedStart(std::string_view text)
{
    while (!text.empty() && IsWhite(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

inline std::string_view TrimmedEnd(std::string_view text)
{
    while (!text.empty() && IsWhite(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

inline std::string_view Trimmed(std::string_view text)
{
    return TrimmedEnd(TrimmedStart(text));
}

}  // namespace xmlparse
