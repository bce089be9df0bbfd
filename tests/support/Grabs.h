#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

/// Saves a widget's picture as grabs/<name>.png below the test's working
/// folder (the build tree under ctest), for a person to look at.
inline QImage SaveGrab(QWidget& widget, const QString& name)
{
    const QImage image = widget.grab().toImage();
    QDir().mkpath(QStringLiteral("grabs"));
    (void)image.save(QStringLiteral("grabs/") + name + QStringLiteral(".png"));
    return image;
}
