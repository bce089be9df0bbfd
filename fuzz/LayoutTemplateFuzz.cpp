// The layout template reader. Any bytes are a "210X297.wdd" in the
// configuration folder: the template is chosen, and every key reads as a
// value or as not given, never a crash or a hang; what is read is finite.
#include "mapview/layout/LayoutTemplate.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Aborts in every build, where an assert would vanish under NDEBUG, so a broken rule always ends
// the run as a crash the fuzzer records.
void Require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One folder serves the whole process and is removed by its destructor at exit; each input
    // overwrites the same file in it.
    static QTemporaryDir s_folder;
    const QString path = s_folder.path() + QStringLiteral("/210X297.wdd");
    {
        // Opening empties the file, so a short input keeps no tail of a longer one before it. The
        // block ends before the path is read: closing the file flushes what QFile still buffers.
        QFile file(path);
        Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Require(file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size))
                == static_cast<qint64>(size));
    }
    // The sizes are in metres and the name in millimetres: 0.210 × 0.297 gives 210X297. The choice
    // must not depend on the content, as even an empty input has to be found.
    Require(layout_template::FindLayoutTemplate(0.210, 0.297, s_folder.path()) == path);
    static_cast<void>(layout_template::ReadLayoutName(path));

    const char* const rects[][2] = {{"Plan Window", "Best Fit"}, {"Frame", "Border 1"},
                                    {"Frame", "Border 2"},       {"Frame", "Title"},
                                    {"Frame", "North Arrow"},    {"Frame", "Scale"},
                                    {"Frame", "Logo"},           {"PWMF", "Extents"}};
    for (const auto& [section, key] : rects) {
        tExtents rect(1);
        // False means not given and passes unchecked; only a rectangle reported as read must be
        // non-empty with four finite corners.
        if (layout_template::ReadIniRect(path, section, key, rect)) {
            Require(!rect.IsEmpty() && std::isfinite(rect.x1) && std::isfinite(rect.y1)
                    && std::isfinite(rect.x2) && std::isfinite(rect.y2));
        }
    }
    const char* const points[] = {"File Label", "File Value", "Date Label", "Date Value",
                                  "Application"};
    for (const char* key : points) {
        QPointF point;
        if (layout_template::ReadIniPoint(path, "Frame", key, point)) {
            Require(std::isfinite(point.x()) && std::isfinite(point.y()));
        }
    }
    for (const char* key : {"Grid Tick Radius", "Grid Cut Radius", "Grid Divisions"}) {
        double value = 0.0;
        if (layout_template::ReadIniDouble(path, "Plan Window", key, value)) {
            Require(std::isfinite(value));
        }
    }
    for (const char* key : {"Grid Left Labels", "Grid Top Labels"}) {
        QString text;
        if (layout_template::ReadIniString(path, "Plan Window", key, text)) {
            // An empty text must be reported as not given, and a longer one may hold at most 1023
            // UTF-16 units.
            Require(!text.isEmpty() && text.size() <= 1023);
        }
    }
    tFontSpec font(0, QString());
    static_cast<void>(layout_template::ReadIniFont(path, "Planform", "Raster Font", font));
    return 0;
}
