#include "gui/DroppedFiles.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

std::optional<QStringList> CollectDroppedFiles(const QMimeData& data)
{
    if (!data.hasUrls()) {
        return std::nullopt;
    }
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) {
            return std::nullopt;
        }
        // The canonical path follows every link; it is empty for a link that
        // leads nowhere or round in a circle, and for a missing file.
        const QString target = QFileInfo(url.toLocalFile()).canonicalFilePath();
        if (target.isEmpty() || !QFileInfo(target).isFile()) {
            return std::nullopt;
        }
        paths << target;
    }
    if (paths.isEmpty()) {
        return std::nullopt;
    }
    return paths;
}
