#pragma once

#include "backgrounds/webmap/ui/MapServiceReplyDialogs.h"
#include "backgrounds/webmap/ui/MapServiceTemplates.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

// The hands of a test inside the program's waits: the windows a wait shows,
// and the password question answered as a user answers it.

namespace velmor::test {

/// What the user types into the password question.
inline constexpr const char* kTypedUser = "mapuser";
inline constexpr const char* kTypedPassword = "s3cret word";

/// The Authorization header of a request that brings what the user typed.
inline std::string TypedAuthorization()
{
    return "Basic "
           + QByteArray(std::string(kTypedUser).append(":").append(kTypedPassword).c_str())
                 .toBase64()
                 .toStdString();
}

/// The visible top-level window of type T, if any.
template <class T>
T* Visible()
{
    for (QWidget* const window : QApplication::topLevelWidgets()) {
        if (auto* const shown = dynamic_cast<T*>(window); shown != nullptr && shown->isVisible()) {
            return shown;
        }
    }
    return nullptr;
}

/// The active modal window of type T once its own loop runs (a dialog ended
/// before its loop would leave the loop waiting): a call queued when it is
/// first seen comes once a loop takes events again, and its show comes just
/// before its loop.
template <class T>
T* ModalRunning()
{
    static QPointer<QWidget> seen;
    static bool running = false;
    auto* const modal = dynamic_cast<T*>(QApplication::activeModalWidget());
    if (modal == nullptr) {
        return nullptr;
    }
    if (seen != modal) {
        seen = modal;
        running = false;
        QMetaObject::invokeMethod(
            modal,
            [modal = QPointer<QWidget>(modal)] {
                if (seen == modal) {
                    running = true;
                }
            },
            Qt::QueuedConnection);
        return nullptr;
    }
    return running ? modal : nullptr;
}

/// The password question answered as a user answers it: the name and the
/// password typed, then OK; or Cancel. A question that takes no input fails
/// the test and is ended, so that the test goes on.
inline void AnswerPasswordQuestion(CCredentialsDlg& question, bool ok)
{
    auto* const user = question.GetItem<QLineEdit>(map_service_ui::kCredentialsUser);
    auto* const password = question.GetItem<QLineEdit>(map_service_ui::kCredentialsPassword);
    ASSERT_NE(user, nullptr);
    ASSERT_NE(password, nullptr);
    if (ok) {
        QTest::mouseClick(user, Qt::LeftButton);
        QTest::keyClicks(user, QString::fromLatin1(kTypedUser));
        QTest::keyClick(user, Qt::Key_Tab);
        QTest::keyClicks(password, QString::fromLatin1(kTypedPassword));
        EXPECT_EQ(user->text(), QString::fromLatin1(kTypedUser)) << "the typing did not reach it";
        EXPECT_EQ(password->text(), QString::fromLatin1(kTypedPassword));
    }
    QTest::mouseClick(
        question.GetItem<QAbstractButton>(ok ? plat::ui::IDC_OK : plat::ui::IDC_CANCEL),
        Qt::LeftButton);
    if (question.isVisible()) {
        ADD_FAILURE() << "the question took no answer";
        user->setText(QString::fromLatin1(kTypedUser));
        password->setText(QString::fromLatin1(kTypedPassword));
        question.EndDialog(ok ? plat::ui::IDC_OK : plat::ui::IDC_CANCEL);
    }
}

}  // namespace velmor::test
