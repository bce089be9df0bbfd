// Feeds bytes to the record reader as a record file: every record read is
// checked, cloned and written back; a file that reads without error must
// read again, from what was written, to the same bytes. The header-record
// reader reads the same bytes, and so does the dictionary reader: a
// dictionary it read must write out and read back to the same records.
#include "comui/LibraryServices.h"
#include "data/features/DataDictionary.h"
#include "data/features/DictionaryReader.h"
#include "data/features/DictionaryWriter.h"
#include "data/rvx/RVXHeaderRecordReader.h"
#include "data/rvx/RVXMemoryFile.h"
#include "data/rvx/RVXRecord.h"
#include "data/rvx/RVXRecordReader.h"
#include "data/rvx/RVXRecordWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

class CopyingReader : public tRVXRecordReader
{
public:
    CopyingReader(tRVXFile& file, tRVXRecordWriter& writer, bool readDeleted)
        : tRVXRecordReader(file)
        , m_writer(writer)
        , m_readDeleted(readDeleted)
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
        return m_writer.WriteRecord(clone.get(), flag) == 0 ? kGoOn : kStopWithError;
    }

    bool SkipRecord(std::uint16_t type, bool flag) override
    {
        return m_readDeleted ? false : tRVXRecordReader::SkipRecord(type, flag);
    }

private:
    tRVXRecordWriter& m_writer;
    bool m_readDeleted;
};

std::int32_t Copy(const std::vector<std::uint8_t>& in,
                  std::vector<std::uint8_t>& out,
                  bool readDeleted,
                  bool checkValidity)
{
    tRVXMemoryFile source(in);
    tRVXMemoryFile target;
    tRVXRecordWriter writer(target);
    CopyingReader reader(source, writer, readDeleted);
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
    if (rereader.ReadAll() != 0 || WriteDictionary(second) != written) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Texts of the dictionary come from the library's string modules.
    static const CtLibraryServices s_services;
    const std::vector<std::uint8_t> bytes(data, data + size);
    const bool readDeleted = size % 2 == 1;
    const bool checkValidity = size % 3 == 1;

    std::vector<std::uint8_t> first;
    if (Copy(bytes, first, readDeleted, checkValidity) == 0 && !first.empty()) {
        // What the writer wrote must read back, and a second copy must not
        // change it.
        std::vector<std::uint8_t> second;
        if (Copy(first, second, true, false) != 0 || second != first) {
            std::abort();
        }
    }

    tRVXMemoryFile file(bytes);
    tRVXHeaderRecordReader headers(file, size % 5 != 0, true);
    static_cast<void>(headers.ReadAll());

    ReadDictionary(bytes, size % 7 == 1);
    return 0;
}
