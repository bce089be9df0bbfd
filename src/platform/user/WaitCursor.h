#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace plat {

/// The wait cursor while an object of this class lives. Without a GUI
/// application (a command-line tool, a fuzz target) it does nothing.
class WaitCursor
{
public:
    WaitCursor()
    {
        if (QGuiApplication::instance() != nullptr) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
    ~WaitCursor()
    {
        if (QGuiApplication::instance() != nullptr) {
            QGuiApplication::restoreOverrideCursor();
        }
    }

    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace plat
