/*
 * Turns a drawing described as pairs of group code and value into a DXF file on disk, imports it
 * and hands back what the display list then holds. The builders each return a list of groups, so
 * sections, tables and blocks nest by plain concatenation. The finished list is serialised with
 * its end-of-file record, saved under a temporary path and read in two steps, header first and
 * body second. The result keeps the list and the importer alive together, so a test can question
 * both after the run.
 */
#pragma once

// Drawings for the importer tests, written group by group, and their
// import into a display list.

#include "DXFGroupWriter.h"
#include "ItemDump.h"
#include "readers/dxf/DXFImporter.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmor::test {

using Groups = std::vector<std::pair<int, std::string>>;

inline Groups Cat(std::initializer_list<Groups> parts)
{
    Groups out;
    for (const Groups& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

inline Groups Section(const char* name, const Groups& body)
{
    return Cat({{{0, "SECTION"}, {2, name}}, body, {{0, "ENDSEC"}}});
}

// The entry count in group 70 stays 1 however many entries follow, so a test must not lean on it.
inline Groups Table(const char* name, const Groups& entries)
{
    return Cat({{{0, "TABLE"}, {2, name}, {70, "1"}}, entries, {{0, "ENDTAB"}}});
}

inline Groups LayerEntry(const std::string& name, int colour, int flags = 0)
{
    return {{0, "LAYER"},
            {2, name},
            {70, std::to_string(flags)},
            {62, std::to_string(colour)},
            {6, "CONTINUOUS"}};
}

inline Groups Block(const std::string& name, double baseX, double baseY, const Groups& body)
{
    return Cat({{{0, "BLOCK"},
                 {8, "0"},
                 {2, name},
                 {70, "0"},
                 {10, std::to_string(baseX)},
                 {20, std::to_string(baseY)},
                 {30, "0"}},
                body,
                {{0, "ENDBLK"}}});
}

inline Groups Version(const char* acadver)
{
    return Section("HEADER", {{9, "$ACADVER"}, {1, acadver}});
}

inline std::string Bytes(const Groups& groups,
                         DXFGroupWriter::Form form = DXFGroupWriter::Form::Ascii)
{
    DXFGroupWriter w(form);
    for (const auto& [code, value] : groups) {
        w.Group(code, value);
    }
    return w.Eof().Bytes();
}

inline QString SaveDrawing(const std::string& bytes)
{
    // The counter numbers the files of one test process, i1.dxf, then i2.dxf, so names differ even
    // within one directory.
    static int s_count = 0;
    QString path = MakeTempDir() + QStringLiteral("/i%1.dxf").arg(++s_count);
    WriteFile(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return path;
}

struct ImportOptions
{
    double factor = 1.0;
    double north = 0.0;
    double east = 0.0;
    bool axes = true;
    std::int32_t mode = tDXFReader::kRecordFlat;
};

// The list is declared before the importer, which holds a plain pointer to it, so the importer is
// destroyed first.
struct Imported
{
    std::unique_ptr<OwningList> list = std::make_unique<OwningList>();
    std::unique_ptr<tDXFImporter> importer;
    std::int32_t status = 0;
    std::vector<DumpedItem> items;
};

inline Imported ImportFile(const QString& path, const ImportOptions& o = {})
{
    Imported run;
    run.importer = std::make_unique<tDXFImporter>(
        run.list.get(), path, tFontSpec(0, QStringLiteral("Arial")), o.mode,
        tDXFReader::kFormatDetect, o.factor, o.north, o.east, o.axes);
    run.status = run.importer->Read();
    // The body is read only after a header read that returned 0. The items are dumped either way,
    // so a refused import can be checked for leftovers.
    if (run.status == 0) {
        run.status = run.importer->ReadBody();
    }
    run.items = DumpItems(*run.list);
    return run;
}

inline Imported Import(const Groups& groups, const ImportOptions& o = {})
{
    return ImportFile(SaveDrawing(Bytes(groups)), o);
}

}  // namespace velmor::test
