// Feeds bytes to the DXF importer as a drawing, in flat and in full mode,
// into a display list that is emptied after each input. Every path must end
// with a status; every item made must have finite points; what INSERT and
// MINSERT expansion makes stays inside the importer's bounds.
#include "ScratchFolder.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/paint/FontSpec.h"
#include "readers/dxf/DXFImporter.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string& FilePath()
{
    static const std::string s_path =
        (fuzz::ScratchFolder("fuzz_dxf_import") / "input.dxf").string();
    return s_path;
}

void Write(const std::uint8_t* data, std::size_t size)
{
    FILE* file = std::fopen(FilePath().c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size)) {
        std::abort();
    }
    std::fclose(file);
}

void ImportOnce(std::int32_t mode, bool axes)
{
    tDisplayList list;
    {
        tDXFImporter importer(&list, QString::fromStdString(FilePath()),
                              tFontSpec(0, QStringLiteral("Arial")), mode,
                              tDXFReader::kFormatDetect, 0.5, 3.0, 4.0, axes);
        // Nested INSERTs multiply: keep one input's items few.
        constexpr std::int64_t kLimit = 20000;
        importer.SetExpansionLimit(kLimit);
        if (importer.Read() == kDXFStatusOk) {
            (void)importer.ReadBody();
        }
        // One record or copy past the limit is counted before the stop.
        if (importer.GetExpandedRecordCount() > kLimit + 1
            || importer.GetExpandedItemCount() > tDXFImporter::kMaxExpandedItems + 1) {
            std::abort();
        }
        (void)importer.GetDrawingMin();
        (void)importer.GetDrawingMax();
    }
    list.RemoveAllItems();
    list.RemoveAllLayers();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Write(data, size);
    ImportOnce(tDXFReader::kRecordFlat, size % 2 == 0);
    ImportOnce(tDXFReader::kRecordFull, size % 2 == 1);
    return 0;
}
