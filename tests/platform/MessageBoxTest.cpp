/*
 * Checks which buttons a message box type gives, which of them is the default, and how a box is
 * answered by a recorder, by an unattended run or by a key pressed on a real Qt box. The calls all
 * go through MessageBox; what differs is the handler in force, which lasts for the scope of a
 * recorder or a ServiceScope. Real boxes block their caller, so DriveRealBox queues a timer
 * callback beforehand that reads the box and closes it from inside the box's own event loop.
 */
#include "platform/kernel/Services.h"
#include "platform/ui/QtMessageBox.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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
    // Two rows cover values that do not fit. A third-button default on a box with two buttons
    // falls back to the first, IDYES, and an unknown button set is treated as a lone OK.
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
        // Stays empty while the inner recorder is alive: the innermost recorder takes the boxes.
        MessageBoxRecorder outer;
        {
            // Holds one prepared answer, which the first box uses up although its default button
            // would have been IDYES.
            MessageBoxRecorder recorder({IDNO});
            EXPECT_EQ(MessageBox(&owner, QStringLiteral("Save changes?"), QStringLiteral("Velmor"),
                                 MB_YESNOCANCEL | MB_ICONQUESTION),
                      IDNO);
            EXPECT_EQ(MessageBox(nullptr, QStringLiteral("Retry?"), QString(),
                                 MB_RETRYCANCEL | MB_DEFBUTTON2),
                      IDCANCEL);  // answers used up: the default button
            // Answers can be added after the earlier ones have run out, and the next box takes
            // them.
            recorder.Answer(IDOK);
            EXPECT_EQ(MessageBox(nullptr, QStringLiteral("Done"), QString()), IDOK);
            // The box that was answered by its default is recorded as well, hence three entries.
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
}

TEST(MessageBox, WithoutAHandlerOnlyAnUnattendedRunAnswers)
{
    // No handler is installed here, so the setting decides. The answer is the default button, the
    // second one of yes/no, not simply the first.
    qputenv("VELMOR_MESSAGE_ANSWERS", "auto");
    EXPECT_EQ(
        MessageBox(nullptr, QStringLiteral("nobody listens"), QString(), MB_YESNO | MB_DEFBUTTON2),
        IDNO);
    // The environment belongs to the whole process, so a value left behind would answer boxes in
    // later tests too.
    qunsetenv("VELMOR_MESSAGE_ANSWERS");
}

/// What a real box showed, read while it was up.
struct ShownBox
{
    // The values are copied because the box no longer exists when MessageBox returns, which is
    // when the test compares them.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QString title;
    std::vector<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
};

/// Shows a real box, reads it once it is up and presses a key on it.
int DriveRealBox(unsigned type,
                 int key,
                 ShownBox& shown,
                 const QString& text = QStringLiteral("Keep the changes?"))
{
    // Must be queued before MessageBox is called, as that call does not return until the box is
    // closed. The zero timer fires once the box runs its event loop, and the box is then the
    // active modal widget.
    QTimer::singleShot(0, [&shown, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ADD_FAILURE() << "no box is up";
            return;
        }
        shown.icon = box->icon();
        shown.text = box->text();
        // The label is what draws the text, so its format counts; the box's own setting serves
        // only if the label is not found under this name.
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        shown.format = label != nullptr ? label->textFormat() : box->textFormat();
        shown.title = box->windowTitle();
        for (QAbstractButton* button : box->buttons()) {
            shown.buttons.push_back(box->standardButton(button));
        }
        // The order in which a box lists its buttons can follow the platform's layout, so both
        // sides are sorted before they are compared.
        std::sort(shown.buttons.begin(), shown.buttons.end());
        shown.defaultButton = box->standardButton(box->defaultButton());
        shown.escapeButton = box->standardButton(box->escapeButton());
        // Comes last because the key closes the box, after which there is nothing left to read.
        QTest::keyClick(box, static_cast<Qt::Key>(key));
    });
    // Declared before the scope that installs it, so it is destroyed after the scope has ended and
    // is there for the whole call.
    ui::QtMessageBoxes real;
    const ServiceScope<MessageBoxHandler> scope(real);
    return MessageBox(nullptr, text, QStringLiteral("Velmor"), type);
}

TEST(MessageBox, ARealBoxShowsItsButtonsIconAndDefaultAndEscapeButtons)
{
    struct Case
    {
        const char* name;
        unsigned type;
        int key;
        QMessageBox::Icon icon;
        std::vector<QMessageBox::StandardButton> buttons;  // in QMessageBox's order
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton escapeButton;
        int answer;
    };
    // The first two rows show the same box and differ only in the key: Escape gives IDCANCEL,
    // Enter the second button, IDNO. On a lone OK, Escape has no cancel button to choose and
    // answers IDOK.
    const Case cases[] = {
        {"yes/no/cancel, second default, escape",
         MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION,
         Qt::Key_Escape,
         QMessageBox::Question,
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
         QMessageBox::No,
         QMessageBox::Cancel,
         IDCANCEL},
        {"yes/no/cancel, second default, enter",
         MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION,
         Qt::Key_Return,
         QMessageBox::Question,
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
         QMessageBox::No,
         QMessageBox::Cancel,
         IDNO},
        {"lone OK, escape",
         MB_OK | MB_ICONSTOP,
         Qt::Key_Escape,
         QMessageBox::Critical,
         {QMessageBox::Ok},
         QMessageBox::Ok,
         QMessageBox::Ok,
         IDOK},
        {"retry/cancel, enter",
         MB_RETRYCANCEL | MB_ICONEXCLAMATION,
         Qt::Key_Return,
         QMessageBox::Warning,
         {QMessageBox::Cancel, QMessageBox::Retry},
         QMessageBox::Retry,
         QMessageBox::Cancel,
         IDRETRY},
        {"ok/cancel, information",
         MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONINFORMATION,
         Qt::Key_Return,
         QMessageBox::Information,
         {QMessageBox::Ok, QMessageBox::Cancel},
         QMessageBox::Cancel,
         QMessageBox::Cancel,
         IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownBox shown;
        // The call returns after the timer callback has filled in shown, so the checks below can
        // read it directly.
        EXPECT_EQ(DriveRealBox(c.type, c.key, shown), c.answer);
        EXPECT_EQ(shown.icon, c.icon);
        EXPECT_EQ(shown.text, QStringLiteral("Keep the changes?"));
        EXPECT_EQ(shown.title, QStringLiteral("Velmor"));
        std::vector<QMessageBox::StandardButton> expected = c.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown.buttons, expected);
        EXPECT_EQ(shown.defaultButton, c.defaultButton);
        EXPECT_EQ(shown.escapeButton, c.escapeButton);
    }
}

TEST(MessageBox, ARealBoxShowsDataAsPlainTextNotMarkup)
{
    // A file name that looks like markup is shown as it is.
    const QString text = QStringLiteral("Cannot open \"<b>a</b> & <img src=x>.txt\".");
    ShownBox shown;
    EXPECT_EQ(DriveRealBox(MB_OK | MB_ICONSTOP, Qt::Key_Return, shown, text), IDOK);
    EXPECT_EQ(shown.text, text);
    // The text reads back the same whether or not it is drawn as markup, so only the format proves
    // the point. With automatic detection, Qt could take the tags for rich text.
    EXPECT_EQ(shown.format, Qt::PlainText);
}

}  // namespace
