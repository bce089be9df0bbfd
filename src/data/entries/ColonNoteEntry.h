#pragma once

#include "data/entries/NoteEntry.h"

#include <memory>
#include <string_view>

/// A colon note (entry type 12): a note whose text always begins with ":".
class tColonNoteEntry : public tNoteEntry
{
public:
    static constexpr std::int32_t kType = 12;

    tColonNoteEntry() = default;

    [[nodiscard]] std::unique_ptr<tStoreEntry> Clone() const override
    {
        return std::make_unique<tColonNoteEntry>(*this);
    }
    [[nodiscard]] std::int32_t GetType() const override { return kType; }

    /// Puts ":" in front of a text that does not begin with one; false, and
    /// nothing changes, when the result would be too long.
    [[nodiscard]] bool SetText(std::string_view text) override;
};
