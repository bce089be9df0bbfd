#pragma once

#include "data/rvx/RVXRecord.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

/// The record of a type that the factory does not know. It keeps the type
/// from the header word and the body bytes, so that such records pass
/// through a read and a write unchanged. GetType answers rvx::kRawType; the
/// writer writes the kept type.
class tRawRVXRecord final : public tRVXRecord
{
public:
    /// An empty record (length 0) of the given 12-bit type.
    explicit tRawRVXRecord(std::uint16_t keptType);

    [[nodiscard]] std::int32_t GetBodySize() const override
    {
        return static_cast<std::int32_t>(m_body.size());
    }
    [[nodiscard]] std::int32_t ReadBody(tRVXFile& file, std::int32_t length) override;
    [[nodiscard]] std::int32_t WriteBody(tRVXFile& file) override;
    [[nodiscard]] std::uint16_t GetType() const override { return rvx::kRawType; }
    [[nodiscard]] std::unique_ptr<tRVXRecord> Clone() const override;
    [[nodiscard]] bool IsValid() const override { return true; }

    /// The type the record was read under, written back by the writer.
    [[nodiscard]] std::uint16_t GetKeptType() const { return m_keptType; }

    [[nodiscard]] std::span<const std::uint8_t> GetBody() const { return m_body; }
    void SetBody(std::span<const std::uint8_t> body) { m_body.assign(body.begin(), body.end()); }

private:
    std::uint16_t m_keptType;
    std::vector<std::uint8_t> m_body;
};
