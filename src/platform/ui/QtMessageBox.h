#pragma once

#include "platform/user/MessageBeep.h"
#include "platform/user/MessageBox.h"

#include <QString>

class QObject;

namespace plat::ui {

/// The real message boxes: a modal QMessageBox for a box of the
/// Windows-style type bits, answering the Windows button id. An unattended
/// run (VELMOR_MESSAGE_ANSWERS=auto) gets the default button and the box on
/// standard error instead. The application installs one as the message-box
/// handler (plat::ServiceScope<plat::MessageBoxHandler>).
class QtMessageBoxes final : public MessageBoxHandler
{
public:
    int Show(QObject* owner, const QString& text, const QString& caption, unsigned type) override;
};

/// The window system's bell for every beep. The application installs one as
/// the beep handler (plat::ServiceScope<plat::BeepHandler>).
class QtBeeps final : public BeepHandler
{
public:
    void Beep(unsigned type) override;
};

}  // namespace plat::ui
