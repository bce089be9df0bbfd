/*
 * Stores one half-typed waypoint as a JSON object and rebuilds it from that object. The writer and
 * the reader share the key names and the version number, so a key renamed on one side must be
 * renamed on the other. The reader checks the size, the version, the waypoint file's name and the
 * number of coordinates before it fills in the rest.
 */
#include "views/waypoints/KeptWaypoint.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

/// The largest file taken: a name of 12 characters and three coordinates
/// need a few hundred bytes.
constexpr qint64 kLargestFile = qint64{64} * 1024;
constexpr int kVersion = 1;

}  // namespace

bool WriteKeptWaypoint(const QString& path, const tKeptWaypoint& kept, QString* reason)
{
    QJsonArray coordinates;
    for (const QString& coordinate : kept.coordinates) {
        coordinates.append(coordinate);
    }
    QJsonObject object;
    object[QStringLiteral("version")] = kVersion;
    object[QStringLiteral("file")] = kept.file;
    object[QStringLiteral("new")] = kept.newWaypoint;
    object[QStringLiteral("liveIndex")] = kept.liveIndex;
    object[QStringLiteral("name")] = kept.name;
    object[QStringLiteral("coordinates")] = coordinates;
    // File-time ticks as text: a JSON number holds 53 bits.
    object[QStringLiteral("time")] =
        kept.time.IsSet() ? QString::number(kept.time.GetFileTime()) : QString();
    // Written beside and moved over: a stop half-way leaves no file cut short.
    QSaveFile file(path);
    const QByteArray bytes = QJsonDocument(object).toJson();
    // The order matters: commit() moves the temporary file over the target, so it must be reached
    // only after every byte was taken.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
        return true;
    }
    // The file goes with its temporary file unmoved.
    if (reason != nullptr) {
        *reason = file.errorString();
    }
    return false;
}

std::optional<tKeptWaypoint> ReadKeptWaypoint(const QString& path)
{
    QFile file(path);
    // The size is tested before readAll(), so an oversized file is never loaded. One of exactly
    // 65536 bytes is still read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestFile) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject object = document.object();
    const QJsonArray coordinates = object.value(QStringLiteral("coordinates")).toArray();
    tKeptWaypoint kept;
    kept.file = object.value(QStringLiteral("file")).toString();
    // Damaged text gives a null document with an empty object, so the lookups above yield
    // defaults. A missing version reads as 0, which is not 1.
    if (!document.isObject() || object.value(QStringLiteral("version")).toInt() != kVersion
        || kept.file.isEmpty() || coordinates.size() != 3) {
        return std::nullopt;
    }
    kept.newWaypoint = object.value(QStringLiteral("new")).toBool(true);
    kept.liveIndex = object.value(QStringLiteral("liveIndex")).toInt(-1);
    kept.name = object.value(QStringLiteral("name")).toString();
    for (qsizetype i = 0; i < coordinates.size(); ++i) {
        kept.coordinates[static_cast<std::size_t>(i)] = coordinates.at(i).toString();
    }
    // The empty text written for an unset time does not parse as a number, so kept.time then keeps
    // its default.
    bool ticksRead = false;
    const qulonglong ticks =
        object.value(QStringLiteral("time")).toString().toULongLong(&ticksRead);
    if (ticksRead) {
        kept.time = CtTime::FromFileTime(ticks);
    }
    return kept;
}
