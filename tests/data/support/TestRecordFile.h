#pragma once

// A record file of test entries, so that the working-file machinery is tested
// apart from the feature store's own entries and header.

#include "data/entries/EntryReader.h"
#include "data/entries/EntryWriter.h"
#include "data/file/RecordFile.h"
#include "data/rvx/RVXFile.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace velmor::test {

/// An entry of codes 1 to 5 whose stream form is a 16-bit length and that
/// many bytes, so entries of any size can be made.
class tTestEntry : public tStoreEntry
{
public:
    explicit tTestEntry(std::int32_t code, std::string bytes = {})
        : m_bytes(std::move(bytes))
        , m_code(code)
    {}

    std::unique_ptr<tStoreEntry> Clone() const override
    {
        return std::make_unique<tTestEntry>(*this);
    }
    std::int32_t GetType() const override { return m_code; }
    tFileStatus Read(tRVXFile& file) override
    {
        tEntryReader in(file);
        const auto length = in.Value<std::uint16_t>();
        m_bytes.clear();
        if (in.Need(length)) {
            m_bytes.resize(length);
            in.Bytes(m_bytes.data(), m_bytes.size());
        }
        return in.GetStatus();
    }
    tFileStatus Write(tRVXFile& file) const override
    {
        tEntryWriter out(file);
        out.Value(static_cast<std::uint16_t>(m_bytes.size()));
        out.Bytes(m_bytes.data(), m_bytes.size());
        return out.GetStatus();
    }

    std::string m_bytes;

private:
    std::int32_t m_code;
};

/// Header "TEST" and the modified byte; codes 1 to 5 make test entries.
class tTestRecordFile : public tRecordFile
{
public:
    explicit tTestRecordFile(std::int32_t cacheSize = 500)
        : tRecordFile(cacheSize)
    {}

    std::unique_ptr<tStoreEntry> CreateEntry(std::int32_t code) const override
    {
        return code >= 1 && code <= 5 ? std::make_unique<tTestEntry>(code) : nullptr;
    }
    bool WriteHeader() override
    {
        const std::array<std::uint8_t, 5> bytes = {'T', 'E', 'S', 'T',
                                                   static_cast<std::uint8_t>(IsModified())};
        return GetFile()->Write(bytes.data(), bytes.size());
    }
    bool ReadHeader() override
    {
        std::array<std::uint8_t, 5> bytes{};
        if (GetFile()->Read(bytes.data(), bytes.size()) != bytes.size()
            || std::memcmp(bytes.data(), "TEST", 4) != 0) {
            return false;
        }
        AdoptModified(bytes[4] != 0);
        return true;
    }
    void OnEntryRecovered(const tStoreEntry&, std::int64_t offset, std::int32_t n) override
    {
        m_recovered.push_back({n, offset});
    }

    tFileStatus CommitEachChange(bool on) { return SetCommitEachChange(on); }

    struct Recovered
    {
        std::int32_t n;
        std::int64_t offset;
    };
    std::vector<Recovered> m_recovered;
};

}  // namespace velmor::test
