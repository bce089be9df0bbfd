/*
 * Decides who answers a message box: a registered handler, or else the unattended default answer.
 * The button list of a type also fixes its default, so an unattended answer is a button that the
 * box would have shown.
 */
#include "platform/user/MessageBox.h"

#include "platform/kernel/Services.h"
#include "platform/kernel/Thread.h"

#include <QtGlobal>

#include <cstdio>

namespace plat {

// The order matters, since the default button is picked by its index here. An unlisted type gets a
// lone OK.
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
    // With MB_YESNO, index 1 gives IDNO; index 2 is past the end and falls back to IDYES.
    return index < buttons.size() ? buttons[index] : buttons.front();
}

namespace {

// The UnattendedMessageBoxes that live; user-interface thread.
int s_unattendedScopes = 0;

}  // namespace

bool MessageBoxesUnattended()
{
    return s_unattendedScopes > 0
           || qEnvironmentVariable("VELMOR_MESSAGE_ANSWERS") == QLatin1String("auto");
}

UnattendedMessageBoxes::UnattendedMessageBoxes()
{
    AssertUiThread();
    // A count, not a flag, so that an inner scope's end leaves the outer one in force.
    ++s_unattendedScopes;
}

UnattendedMessageBoxes::~UnattendedMessageBoxes()
{
    --s_unattendedScopes;
}

int AnswerMessageBoxUnattended(const QString& text, const QString& caption, unsigned type)
{
    const int answer = DefaultMessageBoxButton(type);
    std::fprintf(stderr, "message box [%s] type 0x%x answered %d: %s\n",
                 caption.toLocal8Bit().constData(), type, answer, text.toLocal8Bit().constData());
    std::fflush(stderr);
    return answer;
}

int MessageBox(QObject* owner, const QString& text, const QString& caption, unsigned type)
{
    AssertUiThread();
    // The handler is looked up first, so it answers even while boxes are unattended.
    if (MessageBoxHandler* handler = Services::Find<MessageBoxHandler>()) {
        return handler->Show(owner, text, caption, type);
    }
    if (MessageBoxesUnattended()) {
        return AnswerMessageBoxUnattended(text, caption, type);
    }
    return Services::Get<MessageBoxHandler>().Show(owner, text, caption, type);
}

}  // namespace plat
