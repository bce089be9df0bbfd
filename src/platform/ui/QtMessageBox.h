#pragma once

#include <QString>

class QObject;

namespace plat::ui {

/// Shows a modal QMessageBox for a box of the Windows-style type bits and
/// answers the Windows button id. Unattended runs (VELMOR_MESSAGE_ANSWERS=auto)
/// and the offscreen platform, where no user can answer, get the default
/// button and the box on standard error instead.
int ShowQtMessageBox(QObject* owner, const QString& text, const QString& caption, unsigned type);

/// Makes ShowQtMessageBox the handler of plat::MessageBox; the application
/// calls it once at start-up.
void InstallQtMessageBoxes();

}  // namespace plat::ui
