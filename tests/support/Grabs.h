#pragma once

#include "support/TestEnv.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

/// Saves a widget's picture as grabs/<name>.png in the tests' output folder,
/// for a person to look at.
inline QImage SaveGrab(QWidget& widget, const QString& name)
{
    const QImage image = widget.grab().toImage();
    const QString folder = velmor::test::OutputFolder() + QStringLiteral("/grabs/");
    QDir().mkpath(folder);
    (void)image.save(folder + name + QStringLiteral(".png"));
    return image;
}
