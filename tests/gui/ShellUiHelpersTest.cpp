/*
 * The tests cover three helpers of the user interface: a dialog that checks a field after the
 * focus has left it, edit commands that act on the focused text field, and a label that shortens
 * long text. The dialog queues its check when the focus moves, so the tests move the focus first
 * and then run the event loop before they look at the result. The edit commands are bound to a
 * command target and reached by routing an id, both to ask whether they are enabled and to run
 * them. Both groups need an active window, because focus means nothing without one. The label
 * tests measure in the current font instead of assuming pixel widths.
 */
#include "gui/EditCommands.h"
#include "gui/EllipsisLabel.h"
#include "gui/ValidatingDialog.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandTarget.h"
#include "platform/ui/DataExchange.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/Waits.h"

#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using plat::ui::ControlKind;

enum : int
{
    kCount = 100,
    kKind = 101,
    kNote = 102,
    kList = 103,
};

// Offers the kinds that differ when they are left: an edit field, an editable combo box and a
// drop-down list. kNote is mainly a place to move the focus to, as it has no data exchange of its
// own.
plat::ui::DialogTemplate MakeTemplate()
{
    plat::ui::DialogTemplate made;
    made.id = 600;
    made.caption = u"Checks"_qs;
    made.controls = {
        {kCount, ControlKind::Edit, {}, 0, 0},
        {kKind, ControlKind::ComboBox, {}, 1, 0},
        {kNote, ControlKind::Edit, {}, 2, 0},
        {kList, ControlKind::ComboList, {}, 3, 0},
        {plat::ui::IDC_OK, ControlKind::DefaultButton, u"OK"_qs, 4, 0},
        {plat::ui::IDC_CANCEL, ControlKind::Button, u"Cancel"_qs, 4, 1},
    };
    return made;
}

/// A count from 1 to 10, reformatted without leading zeros when it is good.
class tCountDialog : public CValidatingDialog
{
public:
    tCountDialog()
        : CValidatingDialog(MakeTemplate())
    {}

    // Starts within 1 to 10, so the dialog opens with a valid count.
    int m_count = 5;
    int m_checks = 0;

protected:
    void DoDataExchange(plat::ui::DataExchange& dx) override
    {
        // Only passes from the controls to the members count as checks; filling the controls does
        // not. Counting comes before the transfers, so a check that fails is counted too.
        if (dx.IsSaving()) {
            ++m_checks;
        }
        // Text has to come first: MinMax tests the value that Text has just read into m_count.
        dx.Text(kCount, m_count);
        dx.MinMax(kCount, m_count, 1, 10);
    }
};

// Each test gets its own fixture and so a fresh dialog with m_count at 5 and m_checks at 0.
class ValidatingDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dialog.Create());
        QApplication::setActiveWindow(&m_dialog);
        // Focus changes are delivered reliably only once the window is active, so the tests wait
        // for it here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dialog, velmor::test::kWindowWait));
    }

    /// Goes to a field (what leaving the last one posted runs) and types.
    void Type(int id, const QString& text)
    {
        m_dialog.GotoDlgCtrl(id);
        // Must run before the text is set. A check still queued from the field just left would
        // otherwise read the new text and complain too early.
        QApplication::processEvents();
        m_dialog.SetDlgItemText(id, text);
    }

    tCountDialog m_dialog;
};

// Goes through a good value, a bad one and the two kinds of combo box, with a fresh count of
// checks wherever one is compared.
TEST_F(ValidatingDialogTest, LeavingAFieldChecksItOnceAfterwards)
{
    plat::MessageBoxRecorder boxes;
    Type(kCount, u"07"_qs);
    // Taken after Type, whose own event processing may already have run a check.
    const int before = m_dialog.m_checks;
    m_dialog.GotoDlgCtrl(kNote);
    EXPECT_EQ(m_dialog.GetLastKillFocusId(), kCount);
    EXPECT_EQ(m_dialog.GetLastSetFocusId(), kNote);
    // The check waits for the events queued now.
    EXPECT_EQ(m_dialog.m_checks, before);
    QApplication::processEvents();
    EXPECT_EQ(m_dialog.m_checks, before + 1);
    EXPECT_TRUE(boxes.Boxes().empty());
    // 07 is read as 7, lies within 1 to 10 and is written back without its zero.
    EXPECT_EQ(m_dialog.m_count, 7);
    EXPECT_EQ(m_dialog.GetDlgItemText(kCount), u"7"_qs);  // reformatted

    Type(kCount, u"99"_qs);
    m_dialog.GotoDlgCtrl(kNote);
    QApplication::processEvents();
    // 99 is above the maximum of 10, and leaving the field once gives one message, not a series.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes().front().text, u"Please enter a value between 1 and 10."_qs);
    EXPECT_TRUE(m_dialog.IsValidationEnabled());

    // An editable combo box is checked too; a drop-down list is not.
    Type(kCount, u"8"_qs);
    m_dialog.GotoDlgCtrl(kKind);
    QApplication::processEvents();
    // Leaving the count field has been checked by now, so only the moves from kKind and kList are
    // measured.
    const int checked = m_dialog.m_checks;
    m_dialog.GotoDlgCtrl(kList);
    QApplication::processEvents();
    EXPECT_EQ(m_dialog.GetLastKillFocusId(), kKind);
    m_dialog.GotoDlgCtrl(kNote);
    QApplication::processEvents();
    // Leaving the list is not recorded: the id still names kKind, and the count has grown by one
    // for two moves.
    EXPECT_EQ(m_dialog.GetLastKillFocusId(), kKind);
    EXPECT_EQ(m_dialog.m_checks, checked + 1);
}

TEST_F(ValidatingDialogTest, CancelClosesWithoutTheMessage)
{
    plat::MessageBoxRecorder boxes;
    Type(kCount, u"99"_qs);
    auto* const cancel = m_dialog.GetItem<QPushButton>(plat::ui::IDC_CANCEL);
    // A simulated press, unlike click(), can take the focus from the field with the bad value,
    // which is the case to be tested.
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Gives a check left in the queue its chance to run; without this the empty message list would
    // prove little.
    QApplication::processEvents();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(m_dialog.result(), plat::ui::IDC_CANCEL);
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_TRUE(m_dialog.IsValidationEnabled());  // on again for the next time
}

// Validation is off while the application is inactive, so a focus change then must not raise a
// message.
TEST_F(ValidatingDialogTest, SwitchingProgramsChecksNothing)
{
    plat::MessageBoxRecorder boxes;
    Type(kCount, u"99"_qs);
    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    // sendEvent delivers at once, so the new state can be read on the next line.
    QCoreApplication::sendEvent(qApp, &inactive);
    EXPECT_FALSE(m_dialog.IsValidationEnabled());
    m_dialog.GotoDlgCtrl(kNote);
    QApplication::processEvents();
    EXPECT_TRUE(boxes.Boxes().empty());
    QApplicationStateChangeEvent active(Qt::ApplicationActive);
    QCoreApplication::sendEvent(qApp, &active);
    EXPECT_TRUE(m_dialog.IsValidationEnabled());
}

// A bad count refuses the end of the session and leaves the dialog open; a good one is stored and
// closes it as OK would.
TEST_F(ValidatingDialogTest, TheEndOfTheSessionTakesGoodDataOnly)
{
    plat::MessageBoxRecorder boxes;
    Type(kCount, u"99"_qs);
    EXPECT_FALSE(m_dialog.OnQueryEndSession());
    EXPECT_TRUE(m_dialog.isVisible());
    Type(kCount, u"3"_qs);
    EXPECT_TRUE(m_dialog.OnQueryEndSession());
    EXPECT_EQ(m_dialog.result(), plat::ui::IDC_OK);
    EXPECT_EQ(m_dialog.m_count, 3);
}

/// A command target as the main frame is one.
class tFrame : public plat::ui::CommandTarget
{};

// Asks as a menu would before it opens. Each question gets a new CmdUI, so no earlier answer
// carries over.
bool Enabled(tFrame& frame, unsigned id)
{
    plat::ui::CmdUI ui(id);
    frame.RouteUpdate(ui);
    return ui.IsEnabled();
}

// The order matters: selection, clipboard and undo history carry over from one step to the next.
TEST(EditCommands, FollowTheFocusedEditField)
{
    QWidget window;
    auto* const line = new QLineEdit(u"Fence post"_qs, &window);
    auto* const editable = new QComboBox(&window);
    editable->setEditable(true);
    auto* const list = new QComboBox(&window);
    list->addItem(u"Point"_qs);
    auto* const button = new QPushButton(u"Go"_qs, &window);
    // One below the other.
    int top = 0;
    for (QWidget* widget : {static_cast<QWidget*>(line), static_cast<QWidget*>(editable),
                            static_cast<QWidget*>(list), static_cast<QWidget*>(button)}) {
        widget->move(0, top);
        top += 40;
    }
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, velmor::test::kWindowWait));
    tFrame frame;
    tEditCommands::Bind(frame);
    // Text on the clipboard is one condition for Paste, an editable field with the focus is the
    // other. Filling it here leaves the focus to decide until the end.
    QGuiApplication::clipboard()->setText(u"pasted"_qs);

    line->setFocus();
    line->deselect();
    EXPECT_FALSE(Enabled(frame, tEditCommands::kCopy));
    EXPECT_FALSE(Enabled(frame, tEditCommands::kUndo));
    EXPECT_TRUE(Enabled(frame, tEditCommands::kPaste));
    // Selects the five letters of Fence; the space stays behind after the cut.
    line->setSelection(0, 5);
    EXPECT_TRUE(Enabled(frame, tEditCommands::kCopy));
    EXPECT_TRUE(Enabled(frame, tEditCommands::kCut));
    EXPECT_TRUE(Enabled(frame, tEditCommands::kClear));
    EXPECT_TRUE(frame.RouteCommand(tEditCommands::kCut));
    EXPECT_EQ(line->text(), u" post"_qs);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Fence"_qs);
    EXPECT_TRUE(Enabled(frame, tEditCommands::kUndo));
    EXPECT_TRUE(frame.RouteCommand(tEditCommands::kUndo));
    EXPECT_EQ(line->text(), u"Fence post"_qs);
    // Clear takes the selection only: without one it is disabled, and a
    // disabled command is dropped.
    line->setCursorPosition(0);
    EXPECT_FALSE(frame.RouteCommand(tEditCommands::kClear));
    EXPECT_EQ(line->text(), u"Fence post"_qs);
    // Five characters from position 5 are the space and post, so Fence is left.
    line->setSelection(5, 5);
    EXPECT_TRUE(frame.RouteCommand(tEditCommands::kClear));
    EXPECT_EQ(line->text(), u"Fence"_qs);

    // An editable combo box takes a paste; a drop-down list does not.
    editable->setFocus();
    EXPECT_TRUE(Enabled(frame, tEditCommands::kPaste));
    EXPECT_TRUE(frame.RouteCommand(tEditCommands::kPaste));
    // The clipboard still holds the word from the cut: neither Undo nor Clear replaced it.
    EXPECT_EQ(editable->currentText(), u"Fence"_qs);
    list->setFocus();
    EXPECT_EQ(tEditCommands::GetFocusEdit(), nullptr);
    EXPECT_FALSE(Enabled(frame, tEditCommands::kPaste));
    button->setFocus();
    EXPECT_FALSE(Enabled(frame, tEditCommands::kPaste));

    // Nothing on the clipboard: nothing to paste.
    line->setFocus();
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Enabled(frame, tEditCommands::kPaste));
}

TEST(EllipsisLabel, PathsKeepTheirLastPart)
{
    const QFontMetrics metrics(QApplication::font());
    const QString path = u"/home/anna/Projekte/Vermessung Ölberg 2026/Sicherung/Tag 14"_qs;
    // Measured from a text of the wanted form, so there is room for a beginning, the ellipsis and
    // the last part in whatever font is in use.
    const int width = metrics.horizontalAdvance(u"/home/anna/P…/Tag 14"_qs);
    const QString ellipsis(QChar(0x2026));

    const QString shown = CEllipsisLabel::ElideText(path, metrics, width, 2);
    EXPECT_TRUE(shown.endsWith(ellipsis + u"/Tag 14"_qs)) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(u"/home/"_qs)) << shown.toStdString();
    // The promise to the caller: the shortened text never needs more than the given width here.
    EXPECT_LE(metrics.horizontalAdvance(shown), width);
    // What fits is shown whole.
    EXPECT_EQ(CEllipsisLabel::ElideText(path, metrics, metrics.horizontalAdvance(path), 2), path);
    // The end ellipsis loses the last part; no ellipsis cuts the text off.
    const QString ended = CEllipsisLabel::ElideText(path, metrics, width, 1);
    EXPECT_TRUE(ended.startsWith(u"/home/anna"_qs));
    EXPECT_TRUE(ended.endsWith(ellipsis));
    // Mode 0 gives a plain beginning of the path with nothing to show that text is missing.
    const QString cut = CEllipsisLabel::ElideText(path, metrics, width, 0);
    EXPECT_TRUE(path.startsWith(cut));
    EXPECT_FALSE(cut.contains(ellipsis));
    // Not even the last part fits: its start is shown.
    const QString narrow =
        CEllipsisLabel::ElideText(path, metrics, metrics.horizontalAdvance(u"…/Ta"_qs), 2);
    EXPECT_TRUE(narrow.startsWith(ellipsis + u'/')) << narrow.toStdString();

    // A long path does not widen the label, which paints its background.
    CEllipsisLabel label(nullptr, CEllipsisLabel::kPathEllipsis);
    label.SetText(path);
    // A hint as wide as the text would let a long path stretch the layout around it.
    EXPECT_LT(label.sizeHint().width(), metrics.horizontalAdvance(path));
    label.resize(width + 10, label.sizeHint().height());
    const QImage image = label.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), label.palette().color(QPalette::Button));
    // Only the painting is shortened; text() still returns the whole path.
    EXPECT_EQ(label.text(), path);
}

}  // namespace
