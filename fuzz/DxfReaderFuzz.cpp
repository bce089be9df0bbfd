// Feeds bytes to the DXF reader as a drawing file, in flat and in full mode,
// as they stand and behind the binary sentinel, with a small buffer for odd
// sizes so that lines and values straddle its blocks. Every path must end
// with a status; the first entity point must leave the reading state as it
// was.
#include "ScratchFolder.h"
#include "readers/dxf/DXFReader.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class CountingReader : public tDXFReader
{
public:
    using tDXFReader::tDXFReader;
    std::int64_t entities = 0;

protected:
    void OnLine2D(tDXFLine2D&, std::int32_t&) override { ++entities; }
    void OnLine3D(tDXFLine3D&, std::int32_t&) override { ++entities; }
    void OnText(tDXFTextBase& text, std::int32_t&) override
    {
        entities += static_cast<std::int64_t>(!text.text.empty());
        (void)text.GetRotation();
        (void)text.GetAnchorPoint();
    }
    void OnLwPolyline(tDXFLwPolyline& r, std::int32_t&) override
    {
        if (r.vertices.size() != r.bulges.size()) {
            std::abort();
        }
    }
};

// One file per process, rewritten for every input.
const std::string& FilePath()
{
    static const std::string s_path = (fuzz::ScratchFolder("fuzz_dxf") / "input.dxf").string();
    return s_path;
}

void Write(const std::string& bytes)
{
    FILE* file = std::fopen(FilePath().c_str(), "wb");
    if (file == nullptr) {
        std::abort();
    }
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        std::abort();
    }
    std::fclose(file);
}

void ReadOnce(std::int32_t mode, std::size_t buffer)
{
    CountingReader reader(QString::fromStdString(FilePath()), buffer, mode,
                          tDXFReader::kFormatDetect);
    if (reader.Read() != kDXFStatusOk) {
        return;
    }
    const std::int64_t groups = reader.GetGroupCount();
    tDXFPoint3 first;
    reader.GetFirstEntityPoint(first);
    if (reader.GetGroupCount() != groups || first.z != 0.0) {
        std::abort();
    }
    (void)reader.ReadBody();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t buffer = size % 2 == 1 ? 7 : 10240;
    Write(bytes);
    ReadOnce(tDXFReader::kRecordFlat, buffer);
    ReadOnce(tDXFReader::kRecordFull, buffer);
    static const std::string kSentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);
    if (bytes.compare(0, kSentinel.size(), kSentinel) != 0) {
        Write(kSentinel + bytes);
        ReadOnce(size % 3 == 0 ? tDXFReader::kRecordFull : tDXFReader::kRecordFlat, buffer);
    }
    return 0;
}
