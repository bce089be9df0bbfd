/*
 * Fills a folder with the starting files it lacks, in three independent steps: symbol bitmap,
 * style library, layout templates. A step that fails is passed over and the next still runs, so
 * the result tells how many files were written, not whether something went wrong.
 */
#include "mapview/symbology/DisplayFileDefaults.h"

#include "comui/files/Path.h"
#include "mapview/layout/LayoutTemplate.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "platform/kernel/AtomicFile.h"

namespace {

/// Whether the folder holds a file of that name, without regard to case.
bool Exists(const QString& folder, const char* name)
{
    return CtPath::FileExists(CtPath::ResolveCase(CtPath::Join(folder, QString::fromLatin1(name))));
}

}  // namespace

namespace DisplayFileDefaults {

int Place(const QString& folder, const QString& resourceFolder)
{
    int placed = 0;
    QString error;
    const QString symbols = CtPath::Join(resourceFolder, QString::fromLatin1(kSymbolFileName));
    if (!Exists(folder, kSymbolFileName) && CtPath::FileExists(symbols)
        && plat::CopyFileAtomically(
            symbols, CtPath::Join(folder, QString::fromLatin1(kSymbolFileName)), error)) {
        ++placed;
    }
    if (!Exists(folder, CFeatureLibrary::kFileName)) {
        // A freshly constructed library already holds its defaults, so its bytes can be written
        // with no Load before.
        const CFeatureLibrary library;
        const std::optional<std::vector<std::uint8_t>> bytes = library.Write();
        if (bytes
            && plat::WriteFileAtomically(
                CtPath::Join(folder, QString::fromLatin1(CFeatureLibrary::kFileName)),
                QByteArray(reinterpret_cast<const char*>(bytes->data()),
                           static_cast<qsizetype>(bytes->size())),
                error)) {
            ++placed;
        }
    }
    // The layout templates, all of them, unless the user has any.
    QStringList templates;
    const QString pattern = QString::fromLatin1(layout_template::kPattern);
    // One template already in the folder is enough to stop the copying. The second listing runs
    // only when the first succeeded and came back empty, and fills the same list with the sources.
    if (CtPath::ListFiles(folder, pattern, templates) && templates.isEmpty()
        && CtPath::ListFiles(resourceFolder, pattern, templates)) {
        for (const QString& source : templates) {
            if (plat::CopyFileAtomically(source, CtPath::Join(folder, CtPath::GetFileName(source)),
                                         error)) {
                ++placed;
            }
        }
    }
    return placed;
}

}  // namespace DisplayFileDefaults
