/*
 * Presents a single note entry as a feature. Its deleted state is read from the entry's flag in
 * the data file, while text and time come from the note held in memory.
 */
#include "data/features/NoteFeature.h"

#include "data/features/EntryFile.h"
#include "data/features/FeatureHost.h"

tNoteFeature::tNoteFeature(tFeatureHost* host,
                           CtCoordinateSystem system,
                           std::unique_ptr<tNoteEntry> note)
    : tFeature(host, std::move(system), kNote)
    , m_note(std::move(note))
{
    // Without a note the index is -1, and text and time come back empty.
    SetEntryIndex(m_note ? m_note->GetIndex() : -1);
}

bool tNoteFeature::IsDeleted() const
{
    return GetEntryFile().IsEntryFlagged(GetEntryIndex());
}

// The entry is marked before the host is notified, so the event follows the change.
void tNoteFeature::Delete()
{
    GetEntryFile().DeleteEntry(GetEntryIndex());
    GetHost()->Notify(kFeatureDeleted, this, -1);
}

void tNoteFeature::Undelete()
{
    GetEntryFile().UndeleteEntry(GetEntryIndex());
    GetHost()->Notify(kFeatureUndeleted, this, -1);
}

std::string tNoteFeature::GetNoteText() const
{
    return m_note ? m_note->GetText() : std::string();
}

CtTime tNoteFeature::GetNoteTime() const
{
    return m_note ? m_note->GetTime() : CtTime();
}

bool tNoteFeature::SetNoteText(std::string_view text)
{
    if (!m_note || !m_note->SetText(text)) {
        return false;
    }
    return !GetEntryFile().UpdateEntry(*m_note).IsError();
}
