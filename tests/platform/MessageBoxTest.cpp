#include "platform/ui/QtMessageBox.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

using namespace plat;

TEST(MessageBox, ButtonsAndDefaultButtonOfEachType)
{
    struct Case
    {
        const char* name;
        unsigned type;
        std::vector<int> buttons;
        int defaultButton;
    };
    const Case cases[] = {
        {"ok", MB_OK | MB_ICONSTOP, {IDOK}, IDOK},
        {"ok/cancel, second", MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
        {"abort/retry/ignore, third",
         MB_ABORTRETRYIGNORE | MB_DEFBUTTON3,
         {IDABORT, IDRETRY, IDIGNORE},
         IDIGNORE},
        {"yes/no/cancel", MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDYES},
        {"yes/no, second", MB_YESNO | MB_DEFBUTTON2 | MB_TASKMODAL, {IDYES, IDNO}, IDNO},
        {"retry/cancel", MB_RETRYCANCEL | MB_ICONEXCLAMATION, {IDRETRY, IDCANCEL}, IDRETRY},
        {"default past the last button", MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES},
        {"unknown set", 0xE, {IDOK}, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageBoxButtons(c.type), c.buttons);
        EXPECT_EQ(DefaultMessageBoxButton(c.type), c.defaultButton);
    }
}

TEST(MessageBox, TheRecorderAnswersAndRecordsEachBox)
{
    QObject owner;
    {
        MessageBoxRecorder outer;
        {
            MessageBoxRecorder recorder({IDNO});
            EXPECT_EQ(MessageBox(&owner, QStringLiteral("Save changes?"), QStringLiteral("Velmor"),
                                 MB_YESNOCANCEL | MB_ICONQUESTION),
                      IDNO);
            EXPECT_EQ(MessageBox(nullptr, QStringLiteral("Retry?"), QString(),
                                 MB_RETRYCANCEL | MB_DEFBUTTON2),
                      IDCANCEL);  // answers used up: the default button
            recorder.Answer(IDOK);
            EXPECT_EQ(MessageBox(nullptr, QStringLiteral("Done"), QString()), IDOK);
            ASSERT_EQ(recorder.Boxes().size(), 3u);
            EXPECT_EQ(recorder.Boxes()[0].owner, &owner);
            EXPECT_EQ(recorder.Boxes()[0].text, QStringLiteral("Save changes?"));
            EXPECT_EQ(recorder.Boxes()[0].caption, QStringLiteral("Velmor"));
            EXPECT_EQ(recorder.Boxes()[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
        }
        // The inner recorder put the outer one back.
        EXPECT_EQ(MessageBox(nullptr, QStringLiteral("again"), QString(), MB_OK), IDOK);
        EXPECT_EQ(outer.Boxes().size(), 1u);
    }
    // No handler: the unattended answer, never a wait.
    EXPECT_EQ(
        MessageBox(nullptr, QStringLiteral("nobody listens"), QString(), MB_YESNO | MB_DEFBUTTON2),
        IDNO);
}

// Under the offscreen platform the real boxes answer at once: a test that
// forgets its recorder still ends.
TEST(MessageBox, RealBoxesNeverBlockWithoutAUser)
{
    const MessageBoxHandler previous = SetMessageBoxHandler(nullptr);
    ui::InstallQtMessageBoxes();
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("Quit?"), QStringLiteral("Velmor"),
                         MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION),
              IDCANCEL);
    (void)SetMessageBoxHandler(previous);
}

}  // namespace
