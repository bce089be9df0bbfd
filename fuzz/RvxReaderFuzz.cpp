// Feeds bytes to the record reader as a record file: every record read is
// checked, cloned and written back; a file that reads without error must
// read again, from what was written, to the same bytes and to records whose
// decoded fields (times, quality values, texts) equal the first ones, bit for
// bit. The header-record
// reader reads the same bytes, and so does the dictionary reader: a
// dictionary it read must write out and read back to the same records.
#include "comui/app/LibraryServices.h"
#include "core/settings/CommonServices.h"
#include "data/features/DataDictionary.h"
#include "data/features/DictionaryReader.h"
#include "data/features/DictionaryWriter.h"
#include "data/rvx/RVXAttributeTextRecord.h"
#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RVXGpsTimeRecord.h"
#include "data/rvx/RVXHeaderRecordReader.h"
#include "data/rvx/RVXHeightOffsetRecord.h"
#include "data/rvx/RVXMemoryFile.h"
#include "data/rvx/RVXNoteRecord.h"
#include "data/rvx/RVXQualityRecord.h"
#include "data/rvx/RVXRecord.h"
#include "data/rvx/RVXRecordReader.h"
#include "data/rvx/RVXRecordWriter.h"
#include "data/rvx/RVXSatelliteListRecord.h"
#include "data/rvx/RVXSatelliteModeListRecord.h"
#include "data/rvx/RVXTimedTextRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// The decoded fields of a record as bytes: numbers by their bit patterns (so
// that a NaN equals itself and -0 differs from 0), texts with their lengths.
class Fields
{
public:
    template <typename T>
        requires std::is_arithmetic_v<T>
    Fields& operator<<(T value)
    {
        char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        m_text.append(bytes, sizeof value);
        return *this;
    }
    Fields& operator<<(std::string_view text)
    {
        *this << text.size();
        m_text.append(text);
        return *this;
    }
    template <typename T, std::size_t N>
    Fields& operator<<(const std::array<T, N>& values)
    {
        for (const T& value : values) {
            *this << value;
        }
        return *this;
    }
    [[nodiscard]] std::string Take() { return std::move(m_text); }

private:
    std::string m_text;
};

std::string DecodedFields(const tRVXRecord& record)
{
    Fields fields;
    fields << record.GetType() << record.GetBodySize() << record.IsValid();
    if (const auto* r = dynamic_cast<const tRVXGpsTimeRecord*>(&record)) {
        fields << r->GetSecondsOfWeek() << r->GetWeek() << r->GetValue() << r->GetTicks();
    }
    if (const auto* r = dynamic_cast<const tRVXQualityRecord*>(&record)) {
        fields << r->GetTimeOffset() << r->GetValues() << r->GetWords();
    }
    if (const auto* r = dynamic_cast<const tRVXFileHeaderRecord*>(&record)) {
        fields << r->GetFormatVersion() << r->GetHeaderBits() << r->GetText() << r->GetStartTicks()
               << r->GetEndTicks() << r->GetPositionCount() << r->GetWeek() << r->GetSecondsOfWeek()
               << r->GetReferenceLatitude() << r->GetReferenceLongitude()
               << r->GetReferenceHeight();
    }
    if (const auto* r = dynamic_cast<const tRVXHeightOffsetRecord*>(&record)) {
        fields << r->GetHeightValue() << r->GetHeightText() << r->GetReferenceCode()
               << r->GetKindLetter();
    }
    if (const auto* r = dynamic_cast<const tRVXTimedTextRecord*>(&record)) {
        fields << r->GetTimeOffset() << r->GetValue() << r->GetText() << r->GetStoredLength();
    }
    if (const auto* r = dynamic_cast<const tRVXNoteRecord*>(&record)) {
        fields << r->GetText();
    }
    if (const auto* r = dynamic_cast<const tRVXAttributeTextRecord*>(&record)) {
        fields << r->GetCode() << r->GetTimeOffset() << r->GetText() << r->GetStoredLength();
    }
    // Satellite slots beyond the count hold whatever was read there (an odd
    // body's last byte); only the listed ones are fields.
    if (const auto* r = dynamic_cast<const tRVXSatelliteListRecord*>(&record)) {
        fields << r->GetCount();
        for (int i = 0; i < r->GetCount(); ++i) {
            fields << r->GetSatellite(static_cast<std::size_t>(i));
        }
    }
    if (const auto* r = dynamic_cast<const tRVXSatelliteModeListRecord*>(&record)) {
        fields << r->GetMode() << r->GetCount();
        for (int i = 0; i < r->GetCount(); ++i) {
            fields << r->GetSatellite(static_cast<std::size_t>(i));
        }
    }
    return fields.Take();
}

class CopyingReader : public tRVXRecordReader
{
public:
    CopyingReader(tRVXFile& file,
                  tRVXRecordWriter& writer,
                  bool readDeleted,
                  std::vector<std::string>& decoded)
        : tRVXRecordReader(file)
        , m_writer(writer)
        , m_readDeleted(readDeleted)
        , m_decoded(decoded)
    {}

protected:
    int ProcessRecord(tRVXRecord& record, bool flag) override
    {
        static_cast<void>(record.CheckValid());
        const auto clone = record.Clone();
        if (!clone || clone->GetType() != record.GetType()
            || clone->GetBodySize() != record.GetBodySize()) {
            std::abort();
        }
        if (DecodedFields(*clone) != DecodedFields(record)) {
            std::abort();  // a clone decodes as its original
        }
        const bool written = m_writer.WriteRecord(clone.get(), flag) == 0;
        // As written: writing brings stored lengths up to date, and what is
        // read back must decode as that.
        m_decoded.push_back(DecodedFields(*clone));
        return written ? kGoOn : kStopWithError;
    }

    bool SkipRecord(std::uint16_t type, bool flag) override
    {
        return m_readDeleted ? false : tRVXRecordReader::SkipRecord(type, flag);
    }

private:
    tRVXRecordWriter& m_writer;
    bool m_readDeleted;
    std::vector<std::string>& m_decoded;
};

std::int32_t Copy(const std::vector<std::uint8_t>& in,
                  std::vector<std::uint8_t>& out,
                  std::vector<std::string>& decoded,
                  bool readDeleted,
                  bool checkValidity)
{
    tRVXMemoryFile source(in);
    tRVXMemoryFile target;
    tRVXRecordWriter writer(target);
    CopyingReader reader(source, writer, readDeleted, decoded);
    reader.SetCheckValidity(checkValidity);
    const std::int32_t status = reader.ReadAll();
    out = target.GetBytes();
    return status;
}

std::vector<std::uint8_t> WriteDictionary(const tDataDictionary& dictionary)
{
    tRVXMemoryFile file;
    tDictionaryWriter writer(file, dictionary);
    if (writer.Run() != 0) {
        std::abort();
    }
    return file.GetBytes();
}

void ReadDictionary(const std::vector<std::uint8_t>& bytes, bool dictionaryOnly)
{
    tRVXMemoryFile file(bytes);
    tDataDictionary dictionary;
    tDictionaryReader reader(file, dictionary, nullptr, dictionaryOnly);
    static_cast<void>(reader.ReadAll());
    const std::vector<std::uint8_t> written = WriteDictionary(dictionary);
    tRVXMemoryFile again(written);
    tDataDictionary second;
    tDictionaryReader rereader(again, second, nullptr, true);
    const std::int32_t status = rereader.ReadAll();
    const std::vector<std::uint8_t> rewritten = WriteDictionary(second);
    if (status != 0 || rewritten != written) {
        std::size_t at = 0;
        while (at < written.size() && at < rewritten.size() && written[at] == rewritten[at]) {
            ++at;
        }
        std::fprintf(stderr,
                     "a written dictionary reads back with status %d and writes %zu bytes "
                     "instead of %zu, differing from byte %zu\n",
                     status, rewritten.size(), written.size(), at);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Texts of the dictionary come from the library's string modules.
    static const CtLibraryServices s_services;
    static const tCommonServices s_commonServices;
    const std::vector<std::uint8_t> bytes(data, data + size);
    const bool readDeleted = size % 2 == 1;
    const bool checkValidity = size % 3 == 1;

    std::vector<std::uint8_t> first;
    std::vector<std::string> firstFields;
    if (Copy(bytes, first, firstFields, readDeleted, checkValidity) == 0 && !first.empty()) {
        // What the writer wrote must read back to the same records, and a
        // second copy must not change it.
        std::vector<std::uint8_t> second;
        std::vector<std::string> secondFields;
        const std::int32_t status = Copy(first, second, secondFields, true, false);
        if (status != 0 || second != first) {
            std::fprintf(stderr, "the copy reads with status %d, %zu bytes of %zu\n", status,
                         second.size(), first.size());
            std::abort();
        }
        for (std::size_t i = 0; i < firstFields.size() || i < secondFields.size(); ++i) {
            if (i >= firstFields.size() || i >= secondFields.size()
                || firstFields[i] != secondFields[i]) {
                const std::string& a = i < firstFields.size() ? firstFields[i] : std::string();
                const std::string& b = i < secondFields.size() ? secondFields[i] : std::string();
                std::size_t at = 0;
                while (at < a.size() && at < b.size() && a[at] == b[at]) {
                    ++at;
                }
                std::uint16_t type = 0;
                std::memcpy(&type, a.size() >= 2 ? a.data() : b.data(), 2);
                std::fprintf(stderr,
                             "record %zu (type %u) decodes differently after the round trip, "
                             "from byte %zu of its fields\n",
                             i, type, at);
                std::abort();
            }
        }
    }

    tRVXMemoryFile file(bytes);
    tRVXHeaderRecordReader headers(file, size % 5 != 0, true);
    static_cast<void>(headers.ReadAll());

    ReadDictionary(bytes, size % 7 == 1);
    return 0;
}
