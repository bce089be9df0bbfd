#pragma once

#include "core/messages/CodedStatus.h"

#include <QString>

#include <cstdint>

/// Outcome of a working-file operation: success, or failure with code 0
/// (the working file cannot be created or opened), 1 (reading failed) or
/// 2 (writing failed).
class [[nodiscard]] tFileStatus : public tCodedStatus
{
public:
    static constexpr std::int32_t kOpenFailed = 0;
    static constexpr std::int32_t kReadFailed = 1;
    static constexpr std::int32_t kWriteFailed = 2;

    /// The codes that an entry's read and write report when they fail.
    static constexpr std::int32_t kEntryReadCode = static_cast<std::int32_t>(0x81060005u);
    static constexpr std::int32_t kEntryWriteCode = static_cast<std::int32_t>(0x81060004u);

    /// Success.
    tFileStatus() = default;

    /// Failure with the code.
    explicit tFileStatus(std::int32_t code)
        : tCodedStatus(code)
    {}

    /// The status of an entry's read: kEntryReadCode gives a read failure,
    /// any other code success.
    static tFileStatus FromReadCode(std::int32_t code)
    {
        return code == kEntryReadCode ? tFileStatus(kReadFailed) : tFileStatus();
    }

    /// The status of an entry's write: kEntryWriteCode gives a write
    /// failure, any other code success.
    static tFileStatus FromWriteCode(std::int32_t code)
    {
        return code == kEntryWriteCode ? tFileStatus(kWriteFailed) : tFileStatus();
    }

    static tFileStatus ReadFailed() { return tFileStatus(kReadFailed); }
    static tFileStatus WriteFailed() { return tFileStatus(kWriteFailed); }

    /// Messages 5562, 5560 and 5561 for the codes 0, 1 and 2; empty for a
    /// success and for any other code.
    [[nodiscard]] QString GetText() const override;
};
