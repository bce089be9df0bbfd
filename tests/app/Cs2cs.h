#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

namespace velmor::test {

/// PROJ's projection of places (longitude and latitude in degrees) into the
/// target system (UTM zone 14 north unless named) through its command-line
/// tool; empty when it did not run.
inline std::vector<QPointF> ProjectWithCs2cs(const std::vector<QPointF>& degrees,
                                             const QString& target = QStringLiteral("EPSG:32614"))
{
    QProcess cs2cs;
    cs2cs.start(QStringLiteral("cs2cs"), {QStringLiteral("-f"), QStringLiteral("%.6f"),
                                          QStringLiteral("EPSG:4326"), target});
    if (!cs2cs.waitForStarted()) {
        return {};
    }
    QByteArray input;
    for (const QPointF& place : degrees) {
        // EPSG:4326 takes latitude first.
        input += QByteArray::number(place.y(), 'f', 12) + ' '
                 + QByteArray::number(place.x(), 'f', 12) + '\n';
    }
    (void)cs2cs.write(input);
    cs2cs.closeWriteChannel();
    if (!cs2cs.waitForFinished(60000) || cs2cs.exitCode() != 0) {
        return {};
    }
    std::vector<QPointF> grid;
    for (const QByteArray& line : cs2cs.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> values = line.simplified().split(' ');
        if (values.size() >= 2) {
            grid.emplace_back(values[0].toDouble(), values[1].toDouble());
        }
    }
    return grid.size() == degrees.size() ? grid : std::vector<QPointF>();
}

}  // namespace velmor::test
