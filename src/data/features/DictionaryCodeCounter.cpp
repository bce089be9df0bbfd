/*
 * Counts a code up in place, from the rightmost character leftwards.
 */
#include "data/features/DictionaryCodeCounter.h"

tDictionaryCodeCounter::tDictionaryCodeCounter(std::string_view start)
{
    for (std::size_t i = 0; i < m_code.size() && i < start.size(); ++i) {
        m_code[i] = start[i];
    }
}

void tDictionaryCodeCounter::Increment()
{
    // Index 0 is left alone: "A19Z" becomes "A1A0", and "AZZZ" wraps to "A000".
    for (std::size_t i = m_code.size() - 1; i >= 1; --i) {
        char& c = m_code[i];
        // Tested first, since '9' plus one is ':'.
        if (c == '9') {
            c = 'A';
            return;
        }
        if (c < 'Z') {
            ++c;
            return;
        }
        c = '0';  // past 'Z': carry into the character before
    }
}
