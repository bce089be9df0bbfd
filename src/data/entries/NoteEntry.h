#pragma once

#include "comui/time/Time.h"
#include "data/entries/StoreEntry.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

/// A note (entry type 10): a text and its time. The text is kept as the
/// bytes it was made from, up to 255 of them (what a note record holds).
class tNoteEntry : public tStoreEntry
{
public:
    static constexpr std::int32_t kType = 10;
    /// The size of the text field of the stream form; the longest text is
    /// one byte shorter, so the field always holds a terminating zero.
    static constexpr std::size_t kTextFieldSize = 256;
    static constexpr std::size_t kMaxTextLength = kTextFieldSize - 1;

    /// An empty text, a cleared time.
    tNoteEntry() = default;

    [[nodiscard]] std::unique_ptr<tStoreEntry> Clone() const override;
    [[nodiscard]] std::int32_t GetType() const override { return kType; }
    /// Stream form: the text field (256 bytes), the time (8).
    tFileStatus Read(tRVXFile& file) override;
    tFileStatus Write(tRVXFile& file) const override;

    [[nodiscard]] const std::string& GetText() const { return m_text; }
    /// False, and nothing changes, for a text longer than kMaxTextLength.
    [[nodiscard]] virtual bool SetText(std::string_view text);

    [[nodiscard]] CtTime GetTime() const { return m_time; }
    void SetTime(const CtTime& time) { m_time = time; }

protected:
    std::string m_text;
    CtTime m_time;
};
