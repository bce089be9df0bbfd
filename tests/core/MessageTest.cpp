/*
 * Checks that each kind of message opens exactly one box with the right type, caption, text and
 * owner, and that Show returns the box's answer. A recorder stands in for the real box, so nothing
 * waits for a user.
 */
#include "core/messages/Message.h"
#include "platform/user/MessageBoxRecorder.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

namespace {

TEST(Message, FlavoursReachTheMessageBoxWithTheirType)
{
    // The caption comes from the application name, which is global to the process, so it is
    // restored at the end.
    const QString savedName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Velmor"));
    QObject owner;

    struct Case
    {
        const char* name;
        CMessage message;
        // The Win32 flags added together: 0x123 is Yes/No/Cancel (3), the question icon (0x20) and
        // the second button as default (0x100). 0x2000 makes the box task modal.
        unsigned type;
    };
    const Case cases[] = {
        {"error", CMessage::Error(QStringLiteral("e"), &owner), 0x10},
        {"warning", CMessage::Warning(QStringLiteral("w"), &owner), 0x30},
        {"warning question", CMessage::WarningQuestion(QStringLiteral("wq"), &owner), 0x34},
        {"warning question with cancel",
         CMessage::WarningQuestion(QStringLiteral("wq"), &owner, true), 0x33},
        {"question", CMessage::Question(QStringLiteral("q"), &owner), 0x24},
        {"question with cancel", CMessage::Question(QStringLiteral("q"), &owner, true), 0x23},
        {"information", CMessage::Information(QStringLiteral("i"), &owner), 0x40},
        // Without an owner the box blocks every window of the program.
        {"error without owner", CMessage::Error(QStringLiteral("e")), 0x2010},
        {"question without owner", CMessage::Question(QStringLiteral("q"), nullptr, true), 0x2023},
        // Enter answers No; a default the box has no button for stays the first.
        {"question defaulting to No",
         CMessage::Question(QStringLiteral("q"), &owner, true).SetDefaultButton(plat::IDNO), 0x123},
        {"error defaulting to No",
         CMessage::Error(QStringLiteral("e"), &owner).SetDefaultButton(plat::IDNO), 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that exactly one box is counted. It answers No even where
        // the box offers only OK.
        plat::MessageBoxRecorder recorder({plat::IDNO});
        EXPECT_EQ(c.message.Show(), plat::IDNO);
        ASSERT_EQ(recorder.Boxes().size(), 1u);
        const plat::MessageBoxRecorder::Box& box = recorder.Boxes().front();
        EXPECT_EQ(box.type, c.type);
        EXPECT_EQ(box.caption, QStringLiteral("Velmor"));
        EXPECT_EQ(box.text, c.message.GetText());
        EXPECT_EQ(box.owner, c.message.GetOwner());
    }
    QCoreApplication::setApplicationName(savedName);
}

}  // namespace
