/*
 * Hands the base setter a text starting with a colon: "a" becomes ":a", empty becomes ":".
 */
#include "data/entries/ColonNoteEntry.h"

#include <string>

bool tColonNoteEntry::SetText(std::string_view text)
{
    if (!text.empty() && text.front() == ':') {
        return tNoteEntry::SetText(text);
    }
    std::string colon = ":";
    colon += text;
    return tNoteEntry::SetText(colon);
}
