#pragma once

#include "data/entries/StoreEntry.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

/// The name of the source file that the following positions and features
/// came from (entry type 26), taken from a text record "***name***".
class tSourceFileEntry : public tStoreEntry
{
public:
    static constexpr std::int32_t kType = 26;
    static constexpr std::size_t kTextFieldSize = 256;
    static constexpr std::size_t kMaxNameLength = kTextFieldSize - 1;

    tSourceFileEntry() = default;

    /// The entry of a marker text: three asterisks, a name without three
    /// asterisks in a row, three asterisks. The name is reduced to its
    /// file-name part (after the last "\" or "/"). Null for any other text,
    /// or a name too long to keep.
    [[nodiscard]] static std::unique_ptr<tSourceFileEntry> FromMarker(std::string_view text);

    [[nodiscard]] std::unique_ptr<tStoreEntry> Clone() const override;
    [[nodiscard]] std::int32_t GetType() const override { return kType; }
    /// Stream form: the name field (256 bytes).
    tFileStatus Read(tRVXFile& file) override;
    tFileStatus Write(tRVXFile& file) const override;

    [[nodiscard]] const std::string& GetName() const { return m_name; }
    /// False, and nothing changes, for a name longer than kMaxNameLength.
    [[nodiscard]] bool SetName(std::string_view name);

    /// Message 8042 with the name, or empty for an empty name. The name's
    /// bytes are taken as Latin-1.
    [[nodiscard]] QString GetDisplayText() const;

private:
    std::string m_name;
};
