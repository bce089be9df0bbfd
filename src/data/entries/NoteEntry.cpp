/*
 * Sets a note's text within its length limit and moves the note to and from the stream. Read and
 * Write share kTextFieldSize, so the time is found right behind the text field.
 */
#include "data/entries/NoteEntry.h"

#include "data/entries/EntryReader.h"
#include "data/entries/EntryWriter.h"

std::unique_ptr<tStoreEntry> tNoteEntry::Clone() const
{
    return std::make_unique<tNoteEntry>(*this);
}

bool tNoteEntry::SetText(std::string_view text)
{
    // The limit counts bytes, not characters: 255 pass, 256 do not.
    if (text.size() > kMaxTextLength) {
        return false;
    }
    m_text = text;
    return true;
}

tFileStatus tNoteEntry::Read(tRVXFile& file)
{
    tEntryReader in(file);
    m_text = in.TextField(kTextFieldSize);
    m_time = in.Time();
    return in.GetStatus();
}

tFileStatus tNoteEntry::Write(tRVXFile& file) const
{
    tEntryWriter out(file);
    out.TextField(m_text, kTextFieldSize);
    out.Time(m_time);
    return out.GetStatus();
}
