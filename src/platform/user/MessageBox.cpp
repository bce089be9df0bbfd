#include "platform/user/MessageBox.h"

#include <QtGlobal>

#include <cstdio>
#include <mutex>
#include <utility>

namespace plat {

namespace {

std::mutex s_mutex;
MessageBoxHandler s_handler;  // guarded by s_mutex

}  // namespace

std::vector<int> MessageBoxButtons(unsigned type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

int DefaultMessageBoxButton(unsigned type)
{
    const std::vector<int> buttons = MessageBoxButtons(type);
    const std::size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

bool MessageBoxesUnattended()
{
    return qEnvironmentVariable("VELMOR_MESSAGE_ANSWERS") == QLatin1String("auto");
}

int AnswerMessageBoxUnattended(const QString& text, const QString& caption, unsigned type)
{
    const int answer = DefaultMessageBoxButton(type);
    std::fprintf(stderr, "message box [%s] type 0x%x answered %d: %s\n",
                 caption.toLocal8Bit().constData(), type, answer, text.toLocal8Bit().constData());
    std::fflush(stderr);
    return answer;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    const std::scoped_lock lock(s_mutex);
    return std::exchange(s_handler, std::move(handler));
}

int MessageBox(QObject* owner, const QString& text, const QString& caption, unsigned type)
{
    MessageBoxHandler handler;
    {
        // A copy, so that a handler may show another box or replace itself.
        const std::scoped_lock lock(s_mutex);
        handler = s_handler;
    }
    if (!handler) {
        return AnswerMessageBoxUnattended(text, caption, type);
    }
    return handler(owner, text, caption, type);
}

}  // namespace plat
