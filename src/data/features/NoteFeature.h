#pragma once

#include "data/entries/NoteEntry.h"
#include "data/features/Feature.h"

#include <memory>
#include <string>
#include <string_view>

/// A note of the data file (an entry of kind 10). It has no positions.
class tNoteFeature : public tFeature
{
public:
    /// The note at its entry; its entry index is the note's.
    tNoteFeature(tFeatureHost* host, CtCoordinateSystem system, std::unique_ptr<tNoteEntry> note);

    /// The note's entry is flagged.
    [[nodiscard]] bool IsDeleted() const override;
    /// Marks the note's entry deleted and sends event 0.
    void Delete() override;
    /// Clears the mark and sends event 1.
    void Undelete() override;

    [[nodiscard]] std::string GetNoteText() const;
    [[nodiscard]] CtTime GetNoteTime() const;
    /// Rewrites the note in the data file; false when the text is too long
    /// or the rewrite failed.
    [[nodiscard]] bool SetNoteText(std::string_view text);

private:
    std::unique_ptr<tNoteEntry> m_note;
};
