/*
 * Checks the pages shown inside the feature views and the three-way status dialog. The pages do
 * not act on their own: they report edits, focus changes and button clicks to an owner interface
 * or a page host, and Escape reaches the owner's window as a WM_COMMAND. The recording structs
 * implement those interfaces and append a word for each call, so the tests compare whole call
 * sequences and clear the record between steps. Further tests cover how the controls grow with a
 * page and how the status choice maps to flag bits.
 */
#include "gui/AttributePageHost.h"
#include "gui/AttributeValuePage.h"
#include "gui/EnterAttributesOwner.h"
#include "gui/FeatureDetailsPage.h"
#include "gui/FeatureViewOwner.h"
#include "gui/NotePageDialog.h"
#include "gui/OwnerCancelDialog.h"
#include "gui/ThreeWayChoiceDialog.h"
#include "platform/ui/Window.h"
#include "platform/user/MessageEvent.h"
#include "support/SettingsTestSupport.h"
#include "support/Waits.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTest>

#include <vector>

namespace {

/// A window that records the commands it is sent.
class tOwnerWindow final : public plat::ui::Window<QWidget>
{
public:
    tOwnerWindow()
    {
        // The whole wParam is stored, so an IDCANCEL sent with anything in its higher bits would
        // not match the expected value. Returning 0 marks the command as handled.
        Messages().On(plat::WM_COMMAND, [this](quintptr wParam, qintptr) {
            commands.push_back(static_cast<int>(wParam));
            return qintptr{0};
        });
    }
    std::vector<int> commands;
};

/// The Edit Feature view, recording what its pages tell it.
struct tRecordingFeatureView final : tFeatureViewOwner
{
    QObject* GetOwnerWindow() override { return &window; }
    void MarkAttributesChanged() override { calls.push_back(QStringLiteral("changed")); }
    void RefreshCurrentAttribute() override { calls.push_back(QStringLiteral("refresh")); }
    void OpenOffsetDialog() override { calls.push_back(QStringLiteral("offset")); }
    void EditFeatureFlags() override { calls.push_back(QStringLiteral("flags")); }

    tOwnerWindow window;
    std::vector<QString> calls;
};

/// The Enter Attributes view, recording likewise.
struct tRecordingEntryView final : tEnterAttributesOwner
{
    QObject* GetOwnerWindow() override { return &window; }
    void SetModified() override { calls.push_back(QStringLiteral("modified")); }
    void RefreshIfModified() override { calls.push_back(QStringLiteral("refresh")); }

    tOwnerWindow window;
    std::vector<QString> calls;
};

// Stands behind the value page's Open and Browse buttons. The value page takes it besides its
// owner, so one page object can serve both kinds of view.
struct tRecordingPage final : tAttributePageHost
{
    void OpenAttributeFile() override { calls.push_back(QStringLiteral("open")); }
    bool BrowseAttributeFile() override
    {
        calls.push_back(QStringLiteral("browse"));
        return browseGives;
    }
    // What the next browse reports: false for no new value, true for a new one that the page must
    // pass on as a change.
    bool browseGives = false;
    std::vector<QString> calls;
};

using FeatureViewPages = SettingsTest;

TEST_F(FeatureViewPages, EscapeAndCancelGoToTheOwner)
{
    tRecordingFeatureView view;
    tRecordingPage page;
    // Declared before the dialogs, which are therefore destroyed first and leave their parent's
    // child list. In the other order the parent would delete objects that live on the stack.
    QWidget parent;
    COwnerCancelDialog empty(&parent, &view.window);
    CNotePageDialog note(&parent, view);
    CAttributeValuePage value(&parent, page, view);
    CFeatureDetailsPage details(&parent, view);
    // A child widget counts as visible only while its parent is shown, so the isVisible() checks
    // below depend on this.
    parent.show();
    for (plat::ui::Dialog* dialog :
         std::vector<plat::ui::Dialog*>{&empty, &note, &value, &details}) {
        SCOPED_TRACE(dialog->GetTemplateId());
        view.window.commands.clear();
        ASSERT_TRUE(dialog->Create());
        QTest::keyClick(dialog, Qt::Key_Escape);
        // Exactly one command is expected, so an Escape handled by both the dialog and its base
        // would show up here.
        EXPECT_EQ(view.window.commands, std::vector<int>{plat::IDCANCEL});
        EXPECT_TRUE(dialog->isVisible());  // the page stays; the owner decides
    }

    // Escape in the note's edit reaches the owner too.
    view.window.commands.clear();
    // The key goes to the child control this time, which must not swallow it.
    QTest::keyClick(note.GetTextEdit(), Qt::Key_Escape);
    EXPECT_EQ(view.window.commands, std::vector<int>{plat::IDCANCEL});

    // Without an owner nothing happens.
    COwnerCancelDialog alone(&parent, nullptr);
    ASSERT_TRUE(alone.Create());
    QTest::keyClick(&alone, Qt::Key_Escape);
    EXPECT_TRUE(alone.isVisible());

    // The Enter Attributes view's window takes the value page's Cancel.
    tRecordingEntryView entry;
    CAttributeValuePage entryValue(&parent, page, entry);
    ASSERT_TRUE(entryValue.Create());
    QTest::keyClick(&entryValue, Qt::Key_Escape);
    EXPECT_EQ(entry.window.commands, std::vector<int>{plat::IDCANCEL});
}

TEST_F(FeatureViewPages, TheNotePageMarksChangesGrowsAndLeavesAltToTheMainWindow)
{
    tRecordingFeatureView view;
    QMainWindow main;
    auto* const file = new QAction(QStringLiteral("&File"), &main);
    file->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F));
    // An action's shortcut works only through a widget that holds the action, hence adding it to
    // the window without building a menu.
    main.addAction(file);
    int fileTriggered = 0;
    QObject::connect(file, &QAction::triggered, &main, [&fileTriggered] { ++fileTriggered; });
    // The main window takes ownership through setCentralWidget(). The view is declared before the
    // window, so it outlives the page that refers to it.
    auto* const note = new CNotePageDialog(&main, view);
    main.setCentralWidget(note);
    main.resize(400, 300);
    ASSERT_TRUE(note->Create());
    main.show();
    // Window shortcuts fire only in the active window, so Alt+F below needs this.
    QApplication::setActiveWindow(&main);

    EXPECT_EQ(note->GetDlgItemText(CNotePageDialog::kCaptionId), QStringLiteral("Note:"));
    EXPECT_TRUE(note->GetResizer().IsAttached());
    note->GetTextEdit()->setFocus();
    QTest::keyClicks(note->GetTextEdit(), QStringLiteral("ab"));
    // One report per keystroke: the page does not hold back the second change because the first
    // was already reported.
    EXPECT_EQ(view.calls,
              (std::vector<QString>{QStringLiteral("changed"), QStringLiteral("changed")}));
    QTest::keyClick(note->GetTextEdit(), Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(fileTriggered, 1);
    // The text must still be "ab": the edit neither consumed Alt+F nor inserted an f.
    EXPECT_EQ(note->GetTextEdit()->toPlainText(), QStringLiteral("ab"));

    // The edit takes the page's growth.
    const QSize before = note->GetTextEdit()->size();
    main.resize(500, 400);
    // Lets the new window size travel through the layout to the page and its edit before the sizes
    // are read.
    QApplication::processEvents();
    EXPECT_EQ(note->GetTextEdit()->width(), before.width() + 100);
    EXPECT_EQ(note->GetTextEdit()->height(), before.height() + 100);
}

TEST_F(FeatureViewPages, TheValuePageTellsItsOwnerAndKeepsTheMenuChoice)
{
    tRecordingFeatureView view;
    tRecordingPage page;
    CAttributeValuePage value(nullptr, page, view);
    ASSERT_TRUE(value.Create());
    auto* const menu = value.GetItem<QComboBox>(CAttributeValuePage::kMenuValues);
    menu->addItems({QStringLiteral("Oak"), QStringLiteral("Ash")});
    // Filling an empty combo box selects its first item, which may already report a change. After
    // this, going to index 1 is a real change of choice.
    view.calls.clear();
    menu->setCurrentIndex(1);
    // The choice lands in 116, which the editors read; 115 stays as it was.
    EXPECT_EQ(value.GetDlgItemText(CAttributeValuePage::kText), QStringLiteral("Ash"));
    EXPECT_EQ(value.GetDlgItemText(CAttributeValuePage::kValue), QString());
    EXPECT_FALSE(view.calls.empty());
    // Just the last call is fixed, because copying the choice into the text edit may report a
    // change of its own.
    EXPECT_EQ(view.calls.back(), QStringLiteral("changed"));

    view.calls.clear();
    value.GetItem<QAbstractButton>(CAttributeValuePage::kOpen)->click();
    // browseGives is still false here, so the host is asked but the view hears nothing. Of the
    // three clicks, the last alone yields a "changed".
    value.GetItem<QAbstractButton>(CAttributeValuePage::kBrowse)->click();  // no new value
    page.browseGives = true;
    value.GetItem<QAbstractButton>(CAttributeValuePage::kBrowse)->click();
    EXPECT_EQ(page.calls, (std::vector<QString>{QStringLiteral("open"), QStringLiteral("browse"),
                                                QStringLiteral("browse")}));
    EXPECT_EQ(view.calls, std::vector<QString>{QStringLiteral("changed")});

    // Typing in 113 and choosing in 111 are changes; 113 and 116 losing the
    // focus ask for a refresh.
    value.GetItem<QListWidget>(CAttributeValuePage::kList)->addItems({u"1"_qs, u"2"_qs});
    QApplication::setActiveWindow(&value);
    // Focus events are delivered in the active window, and the refresh checks below rely on them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&value, velmor::test::kWindowWait));
    auto* const combo = value.GetItem<QComboBox>(CAttributeValuePage::kCombo);
    combo->setFocus();
    view.calls.clear();
    QTest::keyClicks(combo, u"x"_qs);
    EXPECT_EQ(view.calls, std::vector<QString>{u"changed"_qs});
    // Moving the focus here takes it from the combo box, and that loss asks for the refresh. The
    // next step takes it from this edit in the same way.
    value.GetDlgItem(CAttributeValuePage::kText)->setFocus();
    EXPECT_EQ(view.calls, (std::vector<QString>{u"changed"_qs, u"refresh"_qs}));
    view.calls.clear();
    value.GetDlgItem(CAttributeValuePage::kList)->setFocus();
    value.GetItem<QListWidget>(CAttributeValuePage::kList)->setCurrentRow(1);
    EXPECT_EQ(view.calls, (std::vector<QString>{u"refresh"_qs, u"changed"_qs}));

    // The Enter Attributes view hears of changes as modifications.
    tRecordingEntryView entry;
    CAttributeValuePage entryValue(nullptr, page, entry);
    ASSERT_TRUE(entryValue.Create());
    // Text set by the program counts as a modification just like typing, and it is reported once.
    entryValue.SetDlgItemText(CAttributeValuePage::kText, QStringLiteral("9"));
    EXPECT_EQ(entry.calls, std::vector<QString>{QStringLiteral("modified")});
}

TEST_F(FeatureViewPages, TheValuePageGrowsKeepingLeftEdgesAndTheValuesMargin)
{
    tRecordingFeatureView view;
    tRecordingPage page;
    CAttributeValuePage value(nullptr, page, view);
    ASSERT_TRUE(value.Create());
    // Fixes a known starting size, so that the later resize is a growth of exactly 120 by 40.
    value.resize(400, 300);
    QApplication::processEvents();
    const int ids[] = {CAttributeValuePage::kList, CAttributeValuePage::kCombo,
                       CAttributeValuePage::kText, CAttributeValuePage::kValue};
    std::vector<QRect> before;
    for (const int id : ids) {
        before.push_back(value.GetDlgItem(id)->geometry());
    }
    // QRect::right() is left + width - 1, so this is one more than the free pixels. The same
    // formula is used after the resize, so the difference cancels out.
    const int margin = 400 - value.GetDlgItem(CAttributeValuePage::kValue)->geometry().right();
    value.resize(520, 340);
    QApplication::processEvents();
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        SCOPED_TRACE(ids[i]);
        const QRect after = value.GetDlgItem(ids[i])->geometry();
        EXPECT_EQ(after.left(), before[i].left());
        // These controls take the whole extra width, 520 - 400 = 120, but none of the 40 extra
        // pixels of height.
        EXPECT_EQ(after.width(), before[i].width() + 120);
        EXPECT_EQ(after.top(), before[i].top());
        EXPECT_EQ(after.height(), before[i].height());
    }
    EXPECT_EQ(520 - value.GetDlgItem(CAttributeValuePage::kValue)->geometry().right(), margin);
    EXPECT_GT(value.GetValueRightMargin(), 0);
}

TEST_F(FeatureViewPages, TheDetailsPageRunsTheViewsCommands)
{
    tRecordingFeatureView view;
    CFeatureDetailsPage details(nullptr, view);
    ASSERT_TRUE(details.Create());
    // The controls are looked up by their numbers, so renumbering one in the template fails here.
    for (const int id : {1056, 1055, 1051, 508, 505, 507, 504, 1041, 1040, 506}) {
        EXPECT_NE(details.GetDlgItem(id), nullptr) << id;
    }
    details.GetItem<QAbstractButton>(CFeatureDetailsPage::kOffsetId)->click();
    details.GetItem<QAbstractButton>(CFeatureDetailsPage::kStatusId)->click();
    EXPECT_EQ(view.calls,
              (std::vector<QString>{QStringLiteral("offset"), QStringLiteral("flags")}));
}

TEST_F(FeatureViewPages, TheStatusChoiceMapsTheFlagBitsBothWays)
{
    struct Case
    {
        std::uint8_t flags;
        int choice;
    };
    // Bits 0x02 and 0x04 alone decide. Without 0x02 the choice is 0, whatever 0x04 says; 0x02 by
    // itself gives 1 and both give 2. 0xF9 has all bits but these two, so it gives 0, while 0xFB
    // adds 0x02 and gives 1.
    const Case fromFlags[] = {
        {0x00, 0}, {0x04, 0}, {0x02, 1}, {0x06, 2}, {0xF9, 0}, {0xFB, 1}, {0xFF, 2},
    };
    for (const Case& c : fromFlags) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(CThreeWayChoiceDialog::ChoiceFromFlags(c.flags), c.choice);
    }
    const Case toFlags[] = {
        {0x00, 0},
        {0x02, 1},
        {0x06, 2},
    };
    for (const Case& c : toFlags) {
        SCOPED_TRACE(c.choice);
        // Starting with both bits set shows that a choice clears what it does not want: choice 1
        // turns 0x06 into 0x02. Starting from 0xF9 shows that the other six bits survive: choice 2
        // gives 0xFF.
        EXPECT_EQ(CThreeWayChoiceDialog::FlagsWithChoice(0x06, c.choice), c.flags);
        EXPECT_EQ(CThreeWayChoiceDialog::FlagsWithChoice(0xF9, c.choice), 0xF9 | c.flags);
    }
}

TEST_F(FeatureViewPages, AReadOnlyChoiceShowsButCannotChange)
{
    CThreeWayChoiceDialog readOnly(nullptr);
    readOnly.SetReadOnly(true);
    readOnly.SetChoice(2);
    ASSERT_TRUE(readOnly.Create());
    // Button 1054 stands for choice 2, as 1053 stands for choice 1 in the editable dialog below.
    EXPECT_TRUE(readOnly.IsDlgButtonChecked(1054));
    // OK is disabled as well, so a read-only dialog cannot be accepted.
    for (const int id : {1052, 1053, 1054, static_cast<int>(plat::ui::IDC_OK)}) {
        EXPECT_FALSE(readOnly.GetDlgItem(id)->isEnabled()) << id;
    }

    CThreeWayChoiceDialog editable(nullptr);
    editable.SetChoice(0);
    ASSERT_TRUE(editable.Create());
    editable.GetItem<QAbstractButton>(1053)->click();
    editable.GetItem<QAbstractButton>(plat::ui::IDC_OK)->click();
    EXPECT_EQ(editable.result(), plat::ui::IDC_OK);
    EXPECT_EQ(editable.GetChoice(), 1);
}

}  // namespace
