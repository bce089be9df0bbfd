#pragma once

#include "data/rvx/RVXRecord.h"

#include <cstdint>
#include <memory>

/// Base of the record classes of a variable body size: the type code and a
/// copy of the concrete class (TDerived). The classes read and write their
/// bodies field by field and end with the file-state test.
template <typename TDerived, std::uint16_t TType>
class tVariableRVXRecord : public tRVXRecord
{
public:
    static constexpr std::uint16_t kType = TType;

    [[nodiscard]] std::uint16_t GetType() const override { return TType; }

    [[nodiscard]] std::unique_ptr<tRVXRecord> Clone() const override
    {
        return std::make_unique<TDerived>(static_cast<const TDerived&>(*this));
    }

protected:
    tVariableRVXRecord() = default;
};
