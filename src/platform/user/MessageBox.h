#pragma once

#include <QString>

#include <vector>

class QObject;

namespace plat {

// Message box types: one button set, optionally an icon, a default button and
// a modality, or-ed together.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_TYPEMASK = 0xF;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONERROR = MB_ICONSTOP;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONMASK = 0xF0;
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFMASK = 0xF00;
inline constexpr unsigned MB_APPLMODAL = 0x0000;
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000;
inline constexpr unsigned MB_TASKMODAL = 0x2000;

// Buttons a message box answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

/// What shows message boxes: the real dialogs (the user-interface layer's,
/// installed by the application) or a test's recorder. It is a service
/// (plat::Services), installed through a ServiceScope.
class MessageBoxHandler
{
public:
    virtual ~MessageBoxHandler() = default;

    /// Shows a box and answers the button chosen: owner (a window, may be
    /// null), text, caption, type.
    virtual int Show(QObject* owner,
                     const QString& text,
                     const QString& caption,
                     unsigned type) = 0;
};

/// Every message box of the program goes through here, to the installed
/// handler. Without one, only an unattended run (VELMOR_MESSAGE_ANSWERS=auto)
/// answers: the box goes to standard error and gets its default button;
/// otherwise a box without a handler is a fault of the program and ends it.
/// User-interface thread.
int MessageBox(QObject* owner, const QString& text, const QString& caption, unsigned type = MB_OK);

/// The buttons of a type in their order on the box, such as {IDYES, IDNO} for
/// MB_YESNO; MB_OK for an unknown button set.
[[nodiscard]] std::vector<int> MessageBoxButtons(unsigned type);

/// The button that the MB_DEFBUTTON bits of a type choose (the first one when
/// they point past the last button).
[[nodiscard]] int DefaultMessageBoxButton(unsigned type);

/// The unattended answer: writes the box (caption, text, type) to standard
/// error and answers its default button.
int AnswerMessageBoxUnattended(const QString& text, const QString& caption, unsigned type);

/// True when boxes must not wait for a user: the environment variable
/// VELMOR_MESSAGE_ANSWERS is "auto", or an UnattendedMessageBoxes lives.
[[nodiscard]] bool MessageBoxesUnattended();

/// While one lives, the program's boxes do not wait for a user either: it
/// is ending with no one there to answer them (the quit signal). The boxes
/// of the window system then answer as an unattended run does; a test's
/// recorder still records them. Scopes nest. User-interface thread.
class UnattendedMessageBoxes
{
public:
    UnattendedMessageBoxes();
    ~UnattendedMessageBoxes();

    UnattendedMessageBoxes(const UnattendedMessageBoxes&) = delete;
    UnattendedMessageBoxes& operator=(const UnattendedMessageBoxes&) = delete;
};

}  // namespace plat
