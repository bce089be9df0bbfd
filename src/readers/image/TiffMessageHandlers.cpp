/*
 * Catches what libtiff reports and keeps it as text for the thread it was reported on. The
 * constructor swaps OnWarning and OnError in for the whole process, libtiff then calls them, both
 * build their text with Format, and a reader on the same thread collects it with one of the Take
 * methods. Each new message overwrites the one before it of its kind.
 */
#include "readers/image/TiffMessageHandlers.h"

#include <tiffio.h>

#include <array>
#include <cstdio>
#include <utility>

namespace {

thread_local QString t_lastWarning;
thread_local QString t_lastError;

QString Format(const char* module, const char* format, va_list arguments)
{
    // Zero-filled, so a null format leaves an empty text and not stray bytes.
    std::array<char, 1024> buffer{};
    if (format != nullptr) {
        // vsnprintf truncates long messages and always ends the buffer.
        std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    }
    QString text = QString::fromLocal8Bit(buffer.data());
    if (module != nullptr && *module != '\0') {
        text = QString::fromLocal8Bit(module) + QStringLiteral(": ") + text;
    }
    return text;
}

void OnWarning(const char* module, const char* format, va_list arguments)
{
    t_lastWarning = Format(module, format, arguments);
}

void OnError(const char* module, const char* format, va_list arguments)
{
    t_lastError = Format(module, format, arguments);
}

}  // namespace

tTiffMessageHandlers::tTiffMessageHandlers()
    : m_previousWarning(TIFFSetWarningHandler(&OnWarning))
    , m_previousError(TIFFSetErrorHandler(&OnError))
{}

tTiffMessageHandlers::~tTiffMessageHandlers()
{
    TIFFSetWarningHandler(m_previousWarning);
    TIFFSetErrorHandler(m_previousError);
}

QString tTiffMessageHandlers::TakeLastWarning() const
{
    return std::exchange(t_lastWarning, QString());
}

QString tTiffMessageHandlers::TakeLastError() const
{
    return std::exchange(t_lastError, QString());
}
