// Feeds bytes to the shapefile reader and importer as a .shp file, mapped
// and buffered. Every path must end with a status; the part starts handed
// on must lie inside the points.
#include "ScratchFolder.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/MarkerStyle.h"
#include "readers/shape/ShapefileImporter.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Checks what the reader hands on, then imports it, z shapes included.
class CheckingImporter : public tShapefileImporter
{
public:
    using tShapefileImporter::tShapefileImporter;

protected:
    void OnPolylineShape(tShapePoint2* p,
                         std::int32_t n,
                         const std::int32_t* s,
                         std::int32_t k) override
    {
        // The check comes before the base class call, so a bad part start aborts here and never
        // reaches the import.
        Check(n, s, k);
        tShapefileImporter::OnPolylineShape(p, n, s, k);
    }
    void OnPolygonShape(tShapePoint2* p,
                        std::int32_t n,
                        const std::int32_t* s,
                        std::int32_t k) override
    {
        Check(n, s, k);
        tShapefileImporter::OnPolygonShape(p, n, s, k);
    }
    void OnPolylineZShape(tShapePoint4* p,
                          std::int32_t n,
                          const std::int32_t* s,
                          std::int32_t k) override
    {
        Check(n, s, k);
        // Summing z and m reads each of the n points, so a count larger than the array becomes an
        // out-of-bounds read that a memory checker can report.
        double sum = 0.0;
        for (std::int32_t i = 0; i < n; ++i) {
            sum += p[i].z + p[i].m;
        }
        (void)sum;
    }
    void OnPolygonZShape(tShapePoint4* p,
                         std::int32_t n,
                         const std::int32_t* s,
                         std::int32_t k) override
    {
        OnPolylineZShape(p, n, s, k);
    }

private:
    // Aborts unless the k starts begin at 0, never decrease and stay below n. With n = 5, {0, 3,
    // 3} passes, since equal starts are allowed, while {0, 3, 2} and {0, 5} abort. No parts pass
    // for any n, but one part with no points aborts, because 0 >= n.
    static void Check(std::int32_t n, const std::int32_t* s, std::int32_t k)
    {
        for (std::int32_t i = 0; i < k; ++i) {
            if (s[i] < 0 || s[i] >= n || (i > 0 && s[i] < s[i - 1]) || (i == 0 && s[i] != 0)) {
                std::abort();
            }
        }
    }
};

const std::string& FilePath()
{
    static const std::string s_path =
        (fuzz::ScratchFolder("fuzz_shapefile") / "input.shp").string();
    return s_path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Mode "wb" truncates the file, so nothing of a longer previous input remains behind this one.
    // An empty input skips the write and leaves an empty file.
    FILE* file = std::fopen(FilePath().c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size)) {
        std::abort();
    }
    // Closing flushes the buffered bytes, which must be in the file before the importer opens it
    // by name.
    std::fclose(file);
    for (const bool mapped : {true, false}) {
        tDisplayList list;
        tLineStyle line;
        tMarkerStyle point;
        {
            // The inner scope destroys the importer before the list it was given is emptied. The
            // last argument is true for inputs of even size.
            CheckingImporter importer(QString::fromStdString(FilePath()), &point, &line, &list,
                                      QStringLiteral("fuzz"), mapped, 13, 2.0, 1.0, 1.0,
                                      size % 2 == 0);
            (void)importer.ReadAll();
            (void)importer.GetWorldMin();
        }
        list.RemoveAllItems();
        list.RemoveAllLayers();
    }
    return 0;
}
