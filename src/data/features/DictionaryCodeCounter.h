#pragma once

#include <array>
#include <string>
#include <string_view>

/// The counter that makes the codes of generated dictionary items: four
/// characters whose first never changes. Increment advances the last three,
/// "0" to "9", then "A" to "Z", carrying into the one before.
class tDictionaryCodeCounter
{
public:
    /// The first four characters of start (padded with "0").
    explicit tDictionaryCodeCounter(std::string_view start);

    void Increment();
    [[nodiscard]] std::string Get() const { return {m_code.begin(), m_code.end()}; }

private:
    std::array<char, 4> m_code = {'0', '0', '0', '0'};
};
