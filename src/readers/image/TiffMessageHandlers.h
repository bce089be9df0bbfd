#pragma once

#include <QString>

#include <cstdarg>

/// Installs the program's libtiff warning and error handlers for as long as
/// it lives and puts the previous ones back when it goes. The program's
/// handlers format the library's message and show nothing (libtiff would
/// otherwise print to stderr); the last message of each kind is kept per
/// thread so that a reader can name the cause of a failure.
///
/// Made once by start-up on the user-interface thread, before any reader
/// runs, and installed as a service (plat::Services) through which readers
/// ask for the last messages; the handlers themselves may run on any thread.
class tTiffMessageHandlers
{
public:
    /// libtiff's handler type (TIFFErrorHandler), spelled out so that this
    /// header need not include tiffio.h.
    using tHandler = void (*)(const char* module, const char* format, va_list arguments);

    tTiffMessageHandlers();
    ~tTiffMessageHandlers();

    tTiffMessageHandlers(const tTiffMessageHandlers&) = delete;
    tTiffMessageHandlers& operator=(const tTiffMessageHandlers&) = delete;

    /// The last warning or error the library reported on this thread while
    /// the program's handlers were installed ("module: text"), and clears it.
    [[nodiscard]] QString TakeLastWarning() const;
    [[nodiscard]] QString TakeLastError() const;

private:
    tHandler m_previousWarning = nullptr;
    tHandler m_previousError = nullptr;
};
