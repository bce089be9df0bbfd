#pragma once

#include <QString>

#include <cstdint>

/// The count of changes to the suite-wide background list, kept per user in
/// the private runtime folder: a backgrounds dialog that changed the list
/// (after saving it) counts one more, and every open backgrounds dialog of
/// every process compares the count with the one it last saw and reloads
/// the list when it differs. A count, unlike an event that a listener
/// resets, reaches every dialog, also one that was not yet waiting.
class tBackgroundListChanges
{
public:
    /// The counter file; empty without a private runtime folder.
    [[nodiscard]] static QString GetPath();
    /// The count now; 0 when there is none or it cannot be read.
    [[nodiscard]] static std::uint64_t Read();
    /// One more change; the new count (0 when it could not be written).
    static std::uint64_t Announce();
};
