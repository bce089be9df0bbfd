#pragma once

#include "core/messages/CodedStatus.h"

#include <cstdint>

/// The outcome of checking a captured feature before it is finished. Codes
/// 0 to 6 have the resource strings 5631 to 5637; codes 2, 4 and 6 insert
/// the argument into their text (codes 5 and 6: no positions, fewer
/// positions than the feature's kind needs, the argument being the minimum).
/// Any other code has an empty text.
class tCaptureStatus : public tCodedStatus
{
public:
    enum : std::int32_t
    {
        kNoPositions = 5,
        kTooFewPositions = 6,
    };

    tCaptureStatus() = default;

    explicit tCaptureStatus(std::int32_t code, std::int32_t argument = 0)
        : tCodedStatus(code)
        , m_argument(argument)
    {}

    [[nodiscard]] std::int32_t GetArgument() const { return m_argument; }

    [[nodiscard]] QString GetText() const override;

private:
    std::int32_t m_argument = 0;
};
