/*
 * Exercises the dialog base class through a dialog built from a template in memory. DoDataExchange
 * serves both directions: UpdateData(false) writes members to controls, while UpdateData(true)
 * reads and checks the controls, stopping at the first failure with a message box and the focus on
 * the offending control. Some tests call Create and work on the dialog directly; others use
 * DoModal and queue their input with a zero timer beforehand, as the call returns only once the
 * dialog ends. A recorder catches the message boxes and must exist before the call that raises
 * them.
 */
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace plat;
using namespace plat::ui;

enum : int
{
    kName = 100,
    kCount = 101,
    kRatio = 102,
    kShown = 103,
    kFirstRadio = 110,
    kSecondRadio = 111,
    kThirdRadio = 112,
    kOtherRadio = 113,
    kLetter = 120,
    kRows = 121,
    kApply = 130,
};

DialogTemplate MakeTestTemplate()
{
    DialogTemplate made;
    made.id = 500;
    made.caption = QStringLiteral("Test");
    made.helpContext = 77;
    // The trailing true opens a radio group: kFirstRadio starts A to C, and kOtherRadio starts a
    // group of its own with D, so a choice in one group leaves the other alone.
    made.controls = {
        {kName, ControlKind::Edit, {}, 0, 0},
        {kCount, ControlKind::Edit, {}, 1, 0},
        {kRatio, ControlKind::Edit, {}, 2, 0},
        {kShown, ControlKind::CheckBox, QStringLiteral("Shown"), 3, 0},
        {kFirstRadio, ControlKind::RadioButton, QStringLiteral("A"), 4, 0, 1, true},
        {kSecondRadio, ControlKind::RadioButton, QStringLiteral("B"), 4, 1},
        {kThirdRadio, ControlKind::RadioButton, QStringLiteral("C"), 4, 2},
        {kOtherRadio, ControlKind::RadioButton, QStringLiteral("D"), 5, 0, 1, true},
        {kLetter, ControlKind::ComboList, {}, 6, 0},
        {kRows, ControlKind::ListBox, {}, 7, 0},
        {kApply, ControlKind::Button, QStringLiteral("Apply"), 8, 0},
        {IDC_OK, ControlKind::DefaultButton, QStringLiteral("OK"), 9, 0},
        {IDC_CANCEL, ControlKind::Button, QStringLiteral("Cancel"), 9, 1},
    };
    return made;
}

/// A dialog with one member per helper.
class tTestDialog : public Dialog
{
public:
    tTestDialog()
        : Dialog(MakeTestTemplate())
    {}

    // These starting values are what the first fill shows. A radio member is a button's index
    // within its group: 2 in radio means kThirdRadio, and -1 in other means that no button is
    // checked.
    QString name = QStringLiteral("abc");
    int count = 5;
    double ratio = 0.25;
    int shown = 1;
    int radio = 2;
    int other = -1;
    // letter, letterText and letterIndex name the same combo entry in three ways, B at index 1.
    // They have to agree, as all three are applied to one control.
    qintptr letter = 'B';
    QString letterText = QStringLiteral("B");
    int letterIndex = 1;
    int row = 1;
    QLineEdit* bound = nullptr;
    int inits = 0;

protected:
    bool OnInitDialog() override
    {
        ++inits;
        auto* const combo = GetItem<QComboBox>(kLetter);
        for (const char c : {'A', 'B', 'C'}) {
            // The character code becomes the item data, which ComboItemData matches against
            // letter.
            combo->addItem(QString(QChar(c)), static_cast<qlonglong>(c));
        }
        GetItem<QListWidget>(kRows)->addItems({"one", "two", "three"});
        // The entries are added before the base class runs, as they have to exist when the members
        // are filled in; otherwise 'B' and row 1 would find nothing to select.
        return Dialog::OnInitDialog();
    }

    // The order matters on saving: a failure ends the exchange, so members listed further down
    // keep their old values. Each MinMax follows the Text of the same control because it checks
    // the value that Text has just read.
    void DoDataExchange(DataExchange& dx) override
    {
        dx.Control(kName, bound);
        // The 5 acts in both directions: filling makes it the edit's maximum length, and saving
        // checks the text against it again.
        dx.Text(kName, name, 5);
        dx.Text(kCount, count);
        dx.MinMax(kCount, count, 1, 10);
        dx.Text(kRatio, ratio);
        dx.MinMax(kRatio, ratio, 0.0, 1.0);
        dx.Check(kShown, shown);
        dx.Radio(kFirstRadio, radio);
        dx.Radio(kOtherRadio, other);
        dx.ComboItemData(kLetter, letter);
        dx.ComboString(kLetter, letterText);
        dx.ComboIndex(kLetter, letterIndex);
        dx.ListIndex(kRows, row);
    }
};

TEST(Dialog, FillsAndSavesEveryHelper)
{
    tTestDialog dialog;
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.inits, 1);
    EXPECT_EQ(dialog.GetHelpContext(), 77U);
    EXPECT_EQ(dialog.GetTemplateId(), 500);
    EXPECT_EQ(dialog.bound, dialog.GetItem<QLineEdit>(kName));
    EXPECT_EQ(dialog.GetDlgItemText(kName), "abc");
    EXPECT_EQ(dialog.bound->maxLength(), 5);
    EXPECT_EQ(dialog.GetDlgItemText(kCount), "5");
    EXPECT_EQ(dialog.GetDlgItemText(kRatio), "0.25");
    EXPECT_TRUE(dialog.IsDlgButtonChecked(kShown));
    EXPECT_TRUE(dialog.IsDlgButtonChecked(kThirdRadio));
    EXPECT_FALSE(dialog.IsDlgButtonChecked(kOtherRadio));
    EXPECT_EQ(dialog.GetItem<QComboBox>(kLetter)->currentText(), "B");
    EXPECT_EQ(dialog.GetItem<QListWidget>(kRows)->currentRow(), 1);

    // The user changes every control.
    dialog.bound->setText(QStringLiteral("xy"));
    // Blanks around the number are accepted: " 7 " is saved as 7.
    dialog.SetDlgItemText(kCount, QStringLiteral(" 7 "));
    dialog.SetDlgItemText(kRatio, QStringLiteral("0.5"));
    dialog.GetItem<QAbstractButton>(kShown)->click();
    dialog.GetItem<QRadioButton>(kFirstRadio)->click();
    dialog.GetItem<QComboBox>(kLetter)->setCurrentIndex(2);
    dialog.GetItem<QListWidget>(kRows)->setCurrentRow(0);

    plat::MessageBoxRecorder boxes;
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(dialog.name, "xy");
    EXPECT_EQ(dialog.count, 7);
    EXPECT_EQ(dialog.ratio, 0.5);
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_EQ(dialog.radio, 0);
    EXPECT_EQ(dialog.other, -1);  // none of the second group checked
    EXPECT_EQ(dialog.letter, 'C');
    EXPECT_EQ(dialog.letterText, "C");
    EXPECT_EQ(dialog.letterIndex, 2);
    EXPECT_EQ(dialog.row, 0);

    // Unknown item data selects nothing; saving with nothing selected keeps
    // the item data and gives index -1.
    dialog.letter = 'Z';
    dialog.letterText = QStringLiteral("Z");
    dialog.letterIndex = -1;
    // -1 clears the group: the first button, checked by the click above, has to end up unchecked.
    dialog.radio = -1;
    EXPECT_TRUE(dialog.UpdateData(false));
    EXPECT_FALSE(dialog.IsDlgButtonChecked(kFirstRadio));
    EXPECT_EQ(dialog.GetItem<QComboBox>(kLetter)->currentIndex(), -1);
}

TEST(Dialog, FillingWritesOnlyTextsThatDiffer)
{
    tTestDialog dialog;
    ASSERT_TRUE(dialog.Create());
    int changes = 0;
    dialog.OnNotify(kName, EN_CHANGE, [&] { ++changes; });
    // Setting a text, even the same one, would move the cursor to the end, so a cursor still at 1
    // shows that the edit was left alone.
    dialog.bound->setCursorPosition(1);
    EXPECT_TRUE(dialog.UpdateData(false));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(dialog.bound->cursorPosition(), 1);
    dialog.name = QStringLiteral("new");
    EXPECT_TRUE(dialog.UpdateData(false));
    EXPECT_EQ(changes, 1);
}

TEST(Dialog, TheFirstFailureEndsTheExchange)
{
    struct Case
    {
        const char* what;
        int id;
        QString text;
        QString message;
    };
    const Case cases[] = {
        {"too long", kName, QStringLiteral("abcdef"),
         QStringLiteral("Please enter no more than 5 characters.")},
        {"not an integer", kCount, QStringLiteral("7x"),
         QStringLiteral("Please enter an integer.")},
        {"count below", kCount, QStringLiteral("0"),
         QStringLiteral("Please enter a value between 1 and 10.")},
        {"count above", kCount, QStringLiteral("11"),
         QStringLiteral("Please enter a value between 1 and 10.")},
        {"not a number", kRatio, QStringLiteral("half"), QStringLiteral("Please enter a number.")},
        {"ratio above", kRatio, QStringLiteral("1.0001"),
         QStringLiteral("Please enter a value between 0 and 1.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tTestDialog dialog;
        ASSERT_TRUE(dialog.Create());
        // Focus is reported for the active window, so the focus check below depends on this.
        QApplication::setActiveWindow(&dialog);
        // Unchecks the box on screen while the member is still 1. Its line in DoDataExchange comes
        // after those of all three edits, so a shown that remains 1 proves that the exchange
        // stopped at the failure.
        dialog.GetItem<QAbstractButton>(kShown)->click();
        dialog.SetDlgItemText(c.id, c.text);
        if (c.id == kName) {
            // The edit refuses a longer text from the keyboard; a pasted or
            // set one is still checked.
            dialog.bound->setMaxLength(32767);
            // Set again, because the text set above was cut to "abcde" by the limit of 5 then in
            // force.
            dialog.bound->setText(c.text);
        }
        plat::MessageBoxRecorder boxes;
        EXPECT_FALSE(dialog.UpdateData(true));
        ASSERT_EQ(boxes.Boxes().size(), 1U);
        EXPECT_EQ(boxes.Boxes()[0].text, c.message);
        EXPECT_EQ(boxes.Boxes()[0].type, MB_OK | MB_ICONEXCLAMATION);
        // The failed control has the focus and its text selected; the members
        // after it keep their values.
        EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(c.id));
        EXPECT_EQ(dialog.GetItem<QLineEdit>(c.id)->selectedText(), dialog.GetDlgItemText(c.id));
        EXPECT_EQ(dialog.shown, 1);
        EXPECT_EQ(dialog.radio, 2);
    }
}

TEST(Dialog, BoundsPassExactly)
{
    // Both ends belong to the range: 1 and 10 for the count, 0 and 1 for the ratio.
    for (const auto& [count, ratio] : {std::pair{"1", "0"}, std::pair{"10", "1"}}) {
        tTestDialog dialog;
        ASSERT_TRUE(dialog.Create());
        dialog.SetDlgItemText(kCount, QString::fromLatin1(count));
        dialog.SetDlgItemText(kRatio, QString::fromLatin1(ratio));
        plat::MessageBoxRecorder boxes;
        EXPECT_TRUE(dialog.UpdateData(true));
        EXPECT_TRUE(boxes.Boxes().empty());
    }
    // Validators do nothing while filling.
    tTestDialog dialog;
    dialog.count = 50;
    plat::MessageBoxRecorder boxes;
    EXPECT_TRUE(dialog.Create());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(Dialog, KeysButtonsAndTheCloseBoxEndWithTheirIds)
{
    using namespace std::chrono_literals;
    // Escape is Cancel.
    {
        tTestDialog dialog;
        QTimer::singleShot(0ms, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
        EXPECT_EQ(dialog.DoModal(), IDC_CANCEL);
    }
    // Enter presses the default button even from an edit: OK saves.
    {
        tTestDialog dialog;
        QTimer::singleShot(0ms, &dialog, [&] {
            dialog.SetDlgItemText(kCount, QStringLiteral("9"));
            QTest::keyClick(dialog.GetDlgItem(kCount), Qt::Key_Return);
        });
        EXPECT_EQ(dialog.DoModal(), IDC_OK);
        EXPECT_EQ(dialog.count, 9);
    }
    // The close box is Cancel too; a handler of Cancel runs instead of
    // OnCancel.
    {
        tTestDialog dialog;
        std::vector<std::string> seen;
        // As this handler replaces OnCancel, it has to call EndDialog itself, or the modal loop
        // would go on.
        dialog.OnNotify(IDC_CANCEL, BN_CLICKED, [&] {
            seen.push_back("cancel");
            dialog.EndDialog(IDC_CANCEL);
        });
        QTimer::singleShot(0ms, &dialog, [&] { dialog.close(); });
        EXPECT_EQ(dialog.DoModal(), IDC_CANCEL);
        EXPECT_EQ(seen, std::vector<std::string>{"cancel"});
    }
    // A button ends with its own id; OK with a bad value stays open.
    {
        tTestDialog dialog;
        plat::MessageBoxRecorder boxes;
        dialog.OnNotify(kApply, BN_CLICKED, [&] { dialog.EndDialog(kApply); });
        QTimer::singleShot(0ms, &dialog, [&] {
            dialog.SetDlgItemText(kCount, QStringLiteral("x"));
            // The text "x" fails the integer check, so OK raises the one recorded box. kApply then
            // ends the dialog without saving: with "x" still in the edit, a save would have raised
            // a second box.
            QTest::mouseClick(dialog.GetDlgItem(IDC_OK), Qt::LeftButton);
            EXPECT_TRUE(dialog.isVisible());
            QTest::mouseClick(dialog.GetDlgItem(kApply), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.DoModal(), kApply);
        EXPECT_EQ(boxes.Boxes().size(), 1U);
    }
}

TEST(Dialog, NotificationsAndSelfPostsReachTheirHandlers)
{
    tTestDialog dialog;
    ASSERT_TRUE(dialog.Create());
    QApplication::setActiveWindow(&dialog);
    std::vector<std::string> seen;
    // The handlers are registered after Create, so changes made by the first fill do not show up
    // in the list.
    dialog.OnNotify(kRatio, EN_SETFOCUS, [&] { seen.push_back("focus in"); });
    dialog.OnNotify(kRatio, EN_KILLFOCUS, [&] { seen.push_back("focus out"); });
    dialog.OnNotify(kRatio, EN_CHANGE, [&] { seen.push_back("change"); });
    dialog.OnNotify(kLetter, CBN_SELCHANGE, [&] { seen.push_back("selection"); });
    dialog.OnNotify(kLetter, CBN_CLOSEUP, [&] { seen.push_back("close-up"); });
    dialog.OnNotify(kRows, LBN_SELCHANGE, [&] { seen.push_back("row"); });
    dialog.OnNotify(kRows, LBN_DBLCLK, [&] { seen.push_back("double-click"); });
    dialog.OnNotify(kSecondRadio, BN_CLICKED, [&] { seen.push_back("radio"); });
    dialog.Messages().On(WM_USER + 5, [&](quintptr w, qintptr) {
        seen.push_back("posted " + std::to_string(w));
        return qintptr{0};
    });

    // Moving the focus to kRatio and later on to kCount gives the "focus in" and "focus out"
    // entries, with the change from the typed digit between them.
    dialog.GotoDlgCtrl(kRatio);
    QTest::keyClick(dialog.GetDlgItem(kRatio), Qt::Key_5);
    dialog.GotoDlgCtrl(kCount);
    auto* const combo = dialog.GetItem<QComboBox>(kLetter);
    combo->showPopup();
    // The selection has to move, here from index 1 to 0; setting the current index again would
    // change nothing and notify nobody.
    combo->setCurrentIndex(0);
    combo->hidePopup();
    auto* const list = dialog.GetItem<QListWidget>(kRows);
    list->setCurrentRow(2);
    emit list->itemDoubleClicked(list->item(2));
    dialog.GetItem<QAbstractButton>(kSecondRadio)->click();
    // Posting only queues the message: its handler must not run before the pending events are
    // delivered below. The 3 arrives there as w.
    dialog.PostToSelf(WM_USER + 5, 3);
    EXPECT_TRUE(seen.back() != "posted 3");
    // Delivers the queued events of this one type to the dialog and leaves other types waiting.
    QCoreApplication::sendPostedEvents(&dialog, MessageEvent::Type());
    EXPECT_EQ(seen,
              (std::vector<std::string>{"focus in", "change", "focus out", "selection", "close-up",
                                        "row", "double-click", "radio", "posted 3"}));
}

}  // namespace
