#pragma once

#include "data/rvx/RVXFile.h"

#include <cstdint>
#include <vector>

/// A record file held in memory: the fuzz target, the tests and callers that
/// build a body of records before saving it use it. It never fails.
class tRVXMemoryFile final : public tRVXFile
{
public:
    explicit tRVXMemoryFile(std::vector<std::uint8_t> bytes = {});
    ~tRVXMemoryFile() override;

    /// The bytes of the file, flushed first.
    [[nodiscard]] const std::vector<std::uint8_t>& GetBytes();

protected:
    bool DeviceIsOpen() const override { return m_open; }
    std::int64_t DeviceLength() override;
    std::int64_t DeviceRead(std::int64_t position, std::uint8_t* data, std::size_t size) override;
    bool DeviceWrite(std::int64_t position, const std::uint8_t* data, std::size_t size) override;
    void DeviceClose() override { m_open = false; }

private:
    std::vector<std::uint8_t> m_bytes;
    bool m_open = true;
};
