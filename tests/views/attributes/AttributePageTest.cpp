/*
 * Drives an attribute page through simulated clicks and key presses and checks the report, the
 * recorded message boxes, the value list and the stored feature. The fixture loads a list from the
 * Mark type and shows it in a page derived for the tests. Typed text stays with the current row's
 * editor until validation takes it; StoreValues then copies it into the list, and StoreToFeature
 * carries the list on. Leaving a row validates it, so SelectRow often stands for that step. The
 * numeric editor is also tested alone on a bare combo box, and one test saves a screen picture.
 */
#include "comui/ui/SingleSelReport.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/ResString.h"
#include "data/features/FeatureAttributes.h"
#include "gui/AttributeValuePage.h"
#include "gui/EnterAttributesOwner.h"
#include "mapview/ConfigurationFolder.h"
#include "support/Waits.h"
#include "views/attributes/AttributeHistory.h"
#include "views/attributes/MarkDictionary.h"
#include "views/ui/attributes/AttributeEditors.h"
#include "views/ui/attributes/AttributePageDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <limits>

namespace {

using plat::ui::ControlKind;

// The list and the page both get a clock that returns this moment, so a default of "now" and a
// typed keyword can be compared exactly, down to the seconds.
const CtTime kNow = CtTime::FromParts(2026, 3, 14, 15, 9, 26);

// Rows of the Mark feature type.
enum Row : int
{
    // The order has to match the attributes in AddMarkType: the enumerators serve as report row,
    // list node and editor index, and are added to the first attribute number when a stored
    // feature is read back.
    kRowNote,
    kRowLabel,
    kRowHeight,
    kRowSetOn,
    kRowCheckedAt,
    kRowPhoto,
    kRowColour,
    kRowGrade,
};

/// The Enter Attributes view as the value page reaches it, recording.
struct tRecordingOwner final : tEnterAttributesOwner
{
    QObject* GetOwnerWindow() override { return nullptr; }
    // Counts the calls so that a test can compare the number before and after an action.
    void SetModified() override { ++modified; }
    void RefreshIfModified() override {}
    int modified = 0;
};

/// Types each character as a key press carrying it (the test keyboard knows
/// only ASCII keys).
void TypeCharacters(QWidget* widget, const QString& text)
{
    // The text travels in the event itself, which is what a line edit inserts, so the unknown key
    // code does not matter. sendEvent delivers before it returns, so the events may live on the
    // stack and the widget can be read straight after the call.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

plat::ui::DialogTemplate TestPageTemplate()
{
    plat::ui::DialogTemplate made{99001, QStringLiteral("Attributes"), 0, {}};
    made.controls = {
        {CAttributePageDialog::kReport, ControlKind::Report, QString(), 0, 0, 2, false},
        {CAttributePageDialog::kPreviousRow, ControlKind::Button, QStringLiteral("<"), 1, 0, 1,
         false},
        {CAttributePageDialog::kNextRow, ControlKind::Button, QStringLiteral(">"), 1, 1, 1, false},
    };
    return made;
}

/// A page as the windows derive them: the value page beside the report, and
/// a browse that answers a set path.
class tTestPage final : public CAttributePageDialog
{
public:
    // The base class is complete before the value page is made, so the page can be handed over as
    // its owner here. SetValuePage must follow, as the base has no other way in this class to
    // learn of the value page.
    tTestPage(QWidget* parent,
              tDisplayFormats& formats,
              tLocalClock clock,
              tRecordingOwner& recorder)
        : CAttributePageDialog(TestPageTemplate(), parent, formats, std::move(clock))
        , owner(recorder)
        , m_valuePage(new CAttributeValuePage(this, *this, recorder))
    {
        // The value page goes into column 2 and spans rows 0 and 1. The cast is unchecked, so the
        // base constructor must already have installed a grid layout.
        static_cast<QGridLayout*>(layout())->addWidget(m_valuePage, 0, 2, 2, 1);
        SetValuePage(m_valuePage);
    }

    // The value page is created first; if that fails, the page itself is not created and the
    // result is false.
    bool Open() { return m_valuePage->Create() && Create(); }

    QComboBox* Combo() const
    {
        return m_valuePage->GetItem<QComboBox>(CAttributeValuePage::kCombo);
    }
    QComboBox* TextHistory() const
    {
        return m_valuePage->GetItem<QComboBox>(CAttributeValuePage::kMenuValues);
    }
    QLineEdit* Text() const { return m_valuePage->GetItem<QLineEdit>(CAttributeValuePage::kText); }
    QListWidget* List() const
    {
        return m_valuePage->GetItem<QListWidget>(CAttributeValuePage::kList);
    }

    // The answer to the next file question; an empty string stands for a cancelled one.
    QString browsed;
    int browses = 0;
    tRecordingOwner& owner;

protected:
    // Counts the question whether or not it is answered. The path is written in both cases, so a
    // caller has to go by the result: false for an empty path, true otherwise.
    bool AskForFile(QString& path) override
    {
        ++browses;
        path = browsed;
        return !browsed.isEmpty();
    }

private:
    CAttributeValuePage* m_valuePage;
};

// Members are built in the order they are declared, and that order matters: the dictionary must
// exist before AddMarkType fills it, and the formats and the recorder before the page that refers
// to them. Being last, the page is destroyed first, while the list it shows still exists.
class AttributePage : public ConfigurationFolderTest
{
protected:
    // Loading comes before Show, which needs a filled list, and Open before Show, which needs the
    // controls. The failure of Open is only an EXPECT because the ASSERT macros return from the
    // function and cannot be used in a constructor. The last argument of the load asks for the
    // values of a new feature.
    AttributePage()
    {
        m_list.LoadFromFeature(*m_mark, nullptr, true);
        m_page.resize(700, 400);
        EXPECT_TRUE(m_page.Open());
        m_page.Show(&m_list);
        m_page.SelectRow(0);
    }

    /// Types a text into the combo box as a user would.
    void TypeInCombo(const QString& text)
    {
        // Real key presses go through the line edit's own limits, which is how the length tests
        // see a text being cut. Nothing is validated here; that waits for ValidateCurrent or a
        // change of row.
        QComboBox* const combo = m_page.Combo();
        combo->lineEdit()->selectAll();
        combo->lineEdit()->del();
        QTest::keyClicks(combo->lineEdit(), text);
    }

    [[nodiscard]] int Boxes() const { return static_cast<int>(m_boxes.Boxes().size()); }
    [[nodiscard]] QString LastBox() const
    {
        // Gives an empty string when no box was shown, so a failed expectation is reported instead
        // of reading from an empty container.
        return m_boxes.Boxes().empty() ? QString() : m_boxes.Boxes().back().text;
    }
    [[nodiscard]] QTreeWidget& Report() const { return *m_page.GetReport().GetControl(); }
    [[nodiscard]] QString RowText(int row) const { return m_page.GetReport().GetItemText(row, 1); }

    // A fixed locale keeps the decimal point a full stop, as in "2.5", whatever the machine is set
    // to.
    tDisplayFormats m_formats{m_hub, QLocale(QStringLiteral("en_GB"))};
    tDataDictionary m_dictionary;
    // The dictionary owns the type; this pointer is valid only as long as m_dictionary lives.
    tDictionaryFeatureType* m_mark = velmor::test::AddMarkType(m_dictionary);
    tAttributeValueList m_list{[] {
        return kNow;
    }};
    tRecordingOwner m_owner;
    tTestPage m_page{nullptr, m_formats, [] { return kNow; }, m_owner};
};

TEST_F(AttributePage, ShowsOneRowPerAttributeWithItsValueText)
{
    ASSERT_EQ(Report().topLevelItemCount(), 8);
    EXPECT_EQ(Report().headerItem()->text(0), LoadResString(5770));
    EXPECT_EQ(Report().headerItem()->text(1), LoadResString(5777));
    EXPECT_EQ(m_page.GetReport().GetItemText(kRowLabel, 0), QStringLiteral("Label"));
    EXPECT_EQ(RowText(kRowLabel), QStringLiteral("Stake"));
    EXPECT_EQ(RowText(kRowHeight), QStringLiteral("2.5"));
    // The default item is counted from 1 in the definition: 2 among Red, Green and Blue gives
    // Green. Grade has no items, hence its empty text.
    EXPECT_EQ(RowText(kRowColour), QStringLiteral("Green"));
    EXPECT_EQ(RowText(kRowGrade), QString());
    EXPECT_EQ(m_page.GetCurrentRow(), 0);
    EXPECT_FALSE(m_page.GetItem<QPushButton>(CAttributePageDialog::kPreviousRow)->isEnabled());
    EXPECT_TRUE(m_page.GetItem<QPushButton>(CAttributePageDialog::kNextRow)->isEnabled());
    // Editors by kind, answering for their bases.
    const auto& editors = m_page.GetEditors();
    EXPECT_EQ(editors[kRowNote]->GetKind(), tAttributeEditor::kMenu);
    EXPECT_FALSE(editors[kRowNote]->IsEditable());
    EXPECT_EQ(editors[kRowLabel]->GetKind(), tAttributeEditor::kText);
    // IsKind answers with the editor itself when it is of that kind or derives from it, and with
    // null otherwise. That is why the results are compared with the editor's pointer and not with
    // true.
    EXPECT_EQ(editors[kRowHeight]->IsKind(tAttributeEditor::kNumberField),
              editors[kRowHeight].get());
    EXPECT_EQ(editors[kRowHeight]->IsKind(tAttributeEditor::kControl), editors[kRowHeight].get());
    EXPECT_EQ(editors[kRowHeight]->IsKind(tAttributeEditor::kDate), nullptr);
    EXPECT_EQ(editors[kRowSetOn]->IsKind(tAttributeEditor::kDateBase), editors[kRowSetOn].get());
    EXPECT_EQ(editors[kRowCheckedAt]->IsKind(tAttributeEditor::kTimeBase),
              editors[kRowCheckedAt].get());
    EXPECT_EQ(editors[kRowPhoto]->GetKind(), tAttributeEditor::kFileName);
    EXPECT_EQ(editors[kRowColour]->IsKind(tAttributeEditor::kMenuBase), editors[kRowColour].get());
    EXPECT_EQ(editors[kRowGrade]->IsKind(tAttributeEditor::kBase), editors[kRowGrade].get());
}

TEST_F(AttributePage, ARefusedClickShowsOneMessageAndKeepsTheRow)
{
    // Height takes 0 to 10 with one decimal, so -5 cannot leave the row, and the message quotes
    // the bounds in the field's own form, "0.0" and "10.0".
    m_page.SelectRow(kRowHeight);
    TypeInCombo(QStringLiteral("-5"));
    const QTreeWidgetItem* target = Report().topLevelItem(kRowPhoto);
    // visualItemRect is in the viewport's coordinates, so the click has to be sent to the viewport
    // and not to the tree widget.
    const QPoint at = Report().visualItemRect(target).center();
    QTest::mouseClick(Report().viewport(), Qt::LeftButton, {}, at);

    ASSERT_EQ(Boxes(), 1);
    EXPECT_TRUE(LastBox().contains(QStringLiteral("0.0")));
    EXPECT_TRUE(LastBox().contains(QStringLiteral("10.0")));
    EXPECT_EQ(m_boxes.Boxes().back().owner, &m_page);
    EXPECT_EQ(m_page.GetCurrentRow(), kRowHeight);
    EXPECT_EQ(m_page.GetReport().GetSelectedRow(), kRowHeight);

    // A move by the keyboard is answered after the selection moved: once
    // more one message, and the report back on the row.
    QTest::keyClick(&Report(), Qt::Key_Down);
    // The refusal of a keyboard move comes through the event loop. Two passes let that work, and
    // what it may queue in turn, run before the row is read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(Boxes(), 2);
    EXPECT_EQ(m_page.GetCurrentRow(), kRowHeight);
    EXPECT_EQ(m_page.GetReport().GetSelectedRow(), kRowHeight);

    // Mended, the click moves.
    TypeInCombo(QStringLiteral("10"));
    // The upper bound itself is allowed, so "10" passes and the same click now succeeds. The
    // report shows the number rewritten with its one decimal, "10.0", and the box count stays at
    // 2.
    QTest::mouseClick(Report().viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(Boxes(), 2);
    EXPECT_EQ(m_page.GetCurrentRow(), kRowPhoto);
    EXPECT_EQ(RowText(kRowHeight), QStringLiteral("10.0"));
}

TEST_F(AttributePage, NextAndPreviousSkipMenusWithoutItems)
{
    auto* const next = m_page.GetItem<QPushButton>(CAttributePageDialog::kNextRow);
    auto* const previous = m_page.GetItem<QPushButton>(CAttributePageDialog::kPreviousRow);
    // The first row is an item-less one; at the start it stays.
    previous->click();
    EXPECT_EQ(m_page.GetCurrentRow(), kRowNote);
    m_page.activateWindow();
    // QApplication::focusWidget reports a widget only while the application has an active window,
    // so the focus checks below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_page, velmor::test::kWindowWait));
    next->click();
    EXPECT_EQ(m_page.GetCurrentRow(), kRowLabel);
    // The step ends with the editor's focus: the text's history list.
    EXPECT_EQ(QApplication::focusWidget(), m_page.TextHistory());
    // Going back from Label finds no row with an editor above it, so the step ends on the first
    // row although that one has no items.
    previous->click();
    EXPECT_EQ(m_page.GetCurrentRow(), kRowNote);
    // An item-less row takes no focus: the report has it.
    EXPECT_EQ(QApplication::focusWidget(), &Report());
    m_page.SelectRow(kRowColour);
    next->click();  // the run of item-less rows reaches the end: the last row
    EXPECT_EQ(m_page.GetCurrentRow(), kRowGrade);
    EXPECT_FALSE(next->isEnabled());
    // The button is disabled by now, and click() on a disabled button does nothing, so the row
    // stays at the end.
    next->click();
    EXPECT_EQ(m_page.GetCurrentRow(), kRowGrade);
    previous->click();
    EXPECT_EQ(m_page.GetCurrentRow(), kRowColour);
    EXPECT_EQ(Boxes(), 0);
}

TEST_F(AttributePage, KeywordsInAnyCaseStoreTheClocksDateAndTime)
{
    m_page.SelectRow(kRowSetOn);
    // Surrounding spaces and letter case are ignored. Changing to the next row validates this
    // text, so it is already taken when the values are stored below.
    TypeInCombo(QStringLiteral("  tOdAy "));
    m_page.SelectRow(kRowCheckedAt);
    TypeInCombo(LoadResString(5722).toUpper());
    ASSERT_TRUE(m_page.ValidateCurrent());
    m_page.StoreValues();
    EXPECT_EQ(m_list.GetNode(kRowSetOn).value.GetDate(), kNow.GetDate());
    EXPECT_EQ(m_list.GetNode(kRowCheckedAt).value.GetTime(), kNow);
    EXPECT_EQ(Boxes(), 0);

    // A text that is no date keeps the row with message 5724; one that is no
    // time likewise with 5725.
    m_page.SelectRow(kRowSetOn);
    TypeInCombo(QStringLiteral("31-02-whenever"));
    EXPECT_FALSE(m_page.ValidateCurrent());
    EXPECT_EQ(LastBox(), LoadResString(5724));
    // The bad date is still there, so this move validates it again: a second box appears and the
    // row stays. Only after a real date is typed does the same call get through to the time row.
    m_page.SelectRow(kRowCheckedAt);
    EXPECT_EQ(Boxes(), 2);
    EXPECT_EQ(m_page.GetCurrentRow(), kRowSetOn);
    TypeInCombo(QStringLiteral("01-02-2024"));
    m_page.SelectRow(kRowCheckedAt);
    TypeInCombo(QStringLiteral("25:99"));
    EXPECT_FALSE(m_page.ValidateCurrent());
    EXPECT_EQ(LastBox(), LoadResString(5725));
}

TEST_F(AttributePage, TextsAreLatin1AndHeldToTheirLength)
{
    m_page.SelectRow(kRowLabel);
    QLineEdit* const text = m_page.Text();
    ASSERT_TRUE(text->isVisible());
    text->clear();
    // Label has a length of 8, so the ninth letter, I, is not taken.
    QTest::keyClicks(text, QStringLiteral("ABCDEFGHI"));
    EXPECT_EQ(text->text(), QStringLiteral("ABCDEFGH"));
    text->clear();
    // The accented e and the space exist in Latin-1 and stay; the last letter lies outside it and
    // is dropped, leaving five characters.
    TypeCharacters(text, QString::fromUtf8("Caf\xc3\xa9 \xc5\x91"));  // "Café ő"
    EXPECT_EQ(text->text(), QString::fromUtf8("Caf\xc3\xa9 "));
    // A 10,000-character paste is cut.
    text->clear();
    text->insert(QString(10000, u'x'));
    EXPECT_EQ(text->text().size(), 8);
    text->setText(QString::fromUtf8("Caf\xc3\xa9"));
    m_page.StoreValues();  // stores without validating: the old text
    EXPECT_EQ(m_list.GetNode(kRowLabel).value.GetText(), "Stake");
    ASSERT_TRUE(m_page.ValidateCurrent());
    m_page.StoreValues();
    // The list holds Latin-1 bytes: the accented letter is the single byte E9 here, not the two
    // bytes of its UTF-8 form.
    EXPECT_EQ(m_list.GetNode(kRowLabel).value.GetText(), "Caf\xe9");
}

TEST_F(AttributePage, ABrowsedPathLongerThanTheAttributeIsRefused)
{
    m_page.SelectRow(kRowPhoto);
    ASSERT_TRUE(m_page.GetValuePage()->GetDlgItem(CAttributeValuePage::kBrowse)->isVisible());
    // A slash and 64 letters make 65 characters, one more than Photo holds. The path is refused
    // whole and the combo box stays empty, whereas a typed name of the same length is cut to 64.
    const QString tooLong = QStringLiteral("/") + QString(64, u'p');
    m_page.browsed = tooLong;
    EXPECT_FALSE(m_page.BrowseAttributeFile());
    EXPECT_EQ(LastBox(), LoadResString(5612));
    EXPECT_EQ(m_page.Combo()->currentText(), QString());

    const QString fits = tooLong.left(64);
    m_page.browsed = fits;
    EXPECT_TRUE(m_page.BrowseAttributeFile());
    EXPECT_EQ(Boxes(), 1);
    EXPECT_EQ(m_page.Combo()->currentText(), fits);
    // A browsed path that fits shows in the report at once, without a change of row.
    EXPECT_EQ(RowText(kRowPhoto), fits);

    // Typed, the name is held to 64 characters too.
    TypeInCombo(tooLong);
    EXPECT_EQ(m_page.Combo()->currentText().size(), 64);

    // The value page's browse button marks the owner modified on success.
    const int before = m_page.owner.modified;
    m_page.GetValuePage()->GetItem<QPushButton>(CAttributeValuePage::kBrowse)->click();
    EXPECT_EQ(m_page.browses, 3);
    EXPECT_GT(m_page.owner.modified, before);
}

TEST_F(AttributePage, OpeningANamedFileRefusesMissingFilesAndPrograms)
{
    m_page.SelectRow(kRowPhoto);
    // The whole path must fit in the 64 characters of Photo. A longer temporary folder name would
    // have it cut while typing, and the message would then name another file.
    const QString missing = QDir::tempPath() + QStringLiteral("/v52-missing-photo.jpg");
    TypeInCombo(missing);
    m_page.GetValuePage()->GetItem<QPushButton>(CAttributeValuePage::kOpen)->click();
    ASSERT_EQ(Boxes(), 1);
    EXPECT_EQ(LastBox(), LoadResString(7721).arg(missing));

    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/v52-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    // No execute permission is asked for when the file is made, yet opening it must still be
    // refused, with message 7725 and not the one for missing files.
    const QString script = folder.filePath(QStringLiteral("run.sh"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    // Stops here if the path is too long to be typed in full, since the message check below
    // compares the whole path.
    ASSERT_LE(script.size(), 64);
    TypeInCombo(script);
    m_page.OpenAttributeFile();
    ASSERT_EQ(Boxes(), 2);
    EXPECT_EQ(LastBox(), LoadResString(7725).arg(script));
}

TEST_F(AttributePage, HistoryShowsNewestFirstAndKeepsTheValueText)
{
    tAttributeHistory history;
    // The order within a round matters. Validation takes the text, StoreValues puts it into the
    // list, AppendHistory records the list's newest string, FillHistory hands the record back to
    // the nodes, and Show makes the page take up the new lists.
    for (const char* text : {"1.5", "2.5", "3.5"}) {
        m_page.SelectRow(kRowHeight);
        TypeInCombo(QString::fromLatin1(text));
        ASSERT_TRUE(m_page.ValidateCurrent());
        m_page.StoreValues();
        m_list.AppendHistory(history);
        m_list.FillHistory(history);
        m_page.Show(&m_list);
    }
    // Only the list is given 4.0, with no AppendHistory after it. FillHistory then sets the node's
    // history from the record, so the drop-down has the three typed numbers while the text reads
    // "4.0".
    m_list.StoreNumber(kRowHeight, 4, QStringLiteral("4.0"));  // a value apart from the history
    m_list.FillHistory(history);
    m_page.Show(&m_list);
    m_page.SelectRow(kRowHeight);
    QComboBox* const combo = m_page.Combo();
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("3.5"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("1.5"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("4.0"));
    // The date's keyword stands last in its list.
    m_page.SelectRow(kRowSetOn);
    // The rows share one combo box that is refilled for each selected row, so the pointer fetched
    // for Height still serves here.
    EXPECT_EQ(combo->itemText(combo->count() - 1), LoadResString(5721));
}

TEST_F(AttributePage, RequiredCheckAndStoreToFeature)
{
    m_page.SelectRow(kRowLabel);
    m_page.Text()->clear();
    // An empty required text does not hold the row; this move goes through. Only CheckRequired
    // objects, and it brings the page back to the row at fault, which is why the keys below reach
    // the Label field.
    m_page.SelectRow(kRowHeight);
    EXPECT_FALSE(m_page.CheckRequired());
    EXPECT_EQ(LastBox(), LoadResString(5610));
    EXPECT_EQ(m_page.GetCurrentRow(), kRowLabel);

    QTest::keyClicks(m_page.Text(), QStringLiteral("Post 7"));
    m_page.SelectRow(kRowHeight);
    TypeInCombo(QStringLiteral("7.5"));
    m_page.SelectRow(kRowColour);
    // List rows count from 0, so row 2 is Blue, and the feature gets the index of the first item
    // plus 2.
    m_page.List()->setCurrentRow(2);
    ASSERT_TRUE(m_page.ValidateCurrent());
    ASSERT_TRUE(m_page.CheckRequired());
    m_page.StoreValues();
    tFeatureAttributes set(m_dictionary, m_mark->GetIndex());
    m_list.StoreToFeature(set);
    const std::int32_t first = set.GetFirstAttributeNumber();
    EXPECT_EQ(set.GetValue(first + kRowLabel).GetText(), "Post 7");
    EXPECT_DOUBLE_EQ(set.GetValue(first + kRowHeight).GetNumber(), 7.5);
    EXPECT_EQ(Boxes(), 1);
    EXPECT_EQ(set.GetValue(first + kRowColour).GetMenuItem(),
              m_list.GetNode(kRowColour).attribute->GetFirstValue()->GetIndex() + 2);
    // The date row was not touched, so its default from the clock must reach the feature as well.
    EXPECT_EQ(set.GetValue(first + kRowSetOn).GetDate(), kNow.GetDate());
}

TEST_F(AttributePage, AnEmptyListDisablesTheStepButtons)
{
    tAttributeValueList empty;
    m_page.Show(&empty);
    EXPECT_EQ(Report().topLevelItemCount(), 0);
    EXPECT_FALSE(m_page.GetItem<QPushButton>(CAttributePageDialog::kNextRow)->isEnabled());
    EXPECT_FALSE(m_page.GetItem<QPushButton>(CAttributePageDialog::kPreviousRow)->isEnabled());
    EXPECT_TRUE(m_page.CheckRequired());
    EXPECT_TRUE(m_page.ValidateCurrent());
    // There is nothing to compare afterwards; the call only has to cope with a page that has no
    // rows.
    m_page.StoreValues();
}

}  // namespace

namespace {

/// A numeric editor on a combo box of its own.
struct tNumberCase
{
    // Names the case in the failure output through SCOPED_TRACE.
    const char* what;
    int decimals;
    // NaN in either bound means that this bound is not given.
    double minimum;
    double maximum;
    QString typed;
    bool taken;
    double number;  // when taken
};

class NumericEditor : public ProgramStringsTest
{};

// Both bounds are allowed values and are compared in the form the field writes them. With no
// decimals a minimum of 0.4 is written "0", so a typed 0 passes although it is smaller. With 5 and
// 1 as bounds, 3 lies below the one and above the other, so no number can pass.
TEST_F(NumericEditor, ValidatesAgainstTheBoundsAsTheDecimalsWriteThem)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const tNumberCase cases[] = {
        {"upper bound", 1, 0, 10, QStringLiteral("10.0"), true, 10},
        {"lower bound", 1, 0, 10, QStringLiteral("0.0"), true, 0},
        {"above", 1, 0, 10, QStringLiteral("10.5"), false, 0},
        {"below", 1, 0, 10, QStringLiteral("-5"), false, 0},
        {"empty", 1, 0, 10, QString(), false, 0},
        {"garbage", 1, 0, 10, QStringLiteral("ten"), false, 0},
        {"overflow", 1, 0, 10, QStringLiteral("1e999"), false, 0},
        {"not a number", 1, 0, 10, QStringLiteral("nan"), false, 0},
        {"a long paste", 1, 0, 10, QString(10000, u'9'), false, 0},
        {"a minimum rounded", 0, 0.4, 10, QStringLiteral("0"), true, 0},
        {"minimum above maximum", 1, 5, 1, QStringLiteral("3"), false, 0},
        {"no bounds given", 2, nan, nan, QStringLiteral("-123.25"), true, -123.25},
        {"the other decimal separator", 1, 0, 10, QStringLiteral("5,5"), false, 0},
    };
    QComboBox combo;
    combo.setEditable(true);
    for (const tNumberCase& test : cases) {
        SCOPED_TRACE(test.what);
        tNumericEditor editor(QStringLiteral("Height"), nullptr, &combo, {}, true, test.decimals,
                              kUnset, test.minimum, test.maximum);
        // Show fills the combo box and sets its text, so the typed text must be put in afterwards
        // or it would be replaced.
        editor.Show();
        combo.setEditText(test.typed);
        // The result is the message to show; an unset one means that the number was taken. The
        // editor starts with no number, so after a refusal it must still read as empty.
        const tOptionalString failure = editor.Validate();
        EXPECT_EQ(failure.IsSet(), !test.taken);
        if (test.taken) {
            EXPECT_DOUBLE_EQ(editor.GetNumber(), test.number);
        } else {
            EXPECT_TRUE(editor.IsEmpty());
        }
    }
    // The message names both bounds as the field writes them.
    tNumericEditor editor(QStringLiteral("Height"), nullptr, &combo, {}, true, 1, kUnset, 5, 1);
    editor.Show();
    combo.setEditText(QStringLiteral("3"));
    EXPECT_EQ(editor.Validate().GetText(),
              LoadResString(5723)
                  .replace(QStringLiteral("%1"), QStringLiteral("5.0"))
                  .replace(QStringLiteral("%2"), QStringLiteral("1.0")));
}

// Spaces are stripped, empty strings dropped and equal neighbours merged. The five strings
// therefore give 3.0, 2.0 and 3.0: the first two are the same once stripped, while the last is
// kept because 2.0 stands between. The text is the editor's number, 4.5, and need not be in the
// list.
TEST_F(NumericEditor, ARefillKeepsTheTypedTextAndTheHistoryOrder)
{
    QComboBox combo;
    combo.setEditable(true);
    tNumericEditor editor(QStringLiteral("Height"), nullptr, &combo,
                          {QStringLiteral(" 3.0"), QStringLiteral("3.0"), QStringLiteral("2.0"),
                           QString(), QStringLiteral("3.0")},
                          true, 1, 4.5, 0, 10);
    editor.Show();
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("3.0"));
    EXPECT_EQ(combo.itemText(1), QStringLiteral("2.0"));
    EXPECT_EQ(combo.itemText(2), QStringLiteral("3.0"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("4.5"));
}

}  // namespace

namespace {

/// Counts the paint events of the widget it filters.
class PopupPaints : public QObject
{
public:
    int count = 0;

protected:
    // The filter runs before the widget gets the event, and the base class returns false, so the
    // painting still takes place.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

// Under a real display (xvfb-run), with VELMOR_ATTRIBUTE_PAGE_PNG naming a
// file: the page on Mark's rows with the history drop-down open, grabbed
// from the screen, for a look.
TEST_F(AttributePage, PictureWithADropDownOpen)
{
    const QString path = qEnvironmentVariable("VELMOR_ATTRIBUTE_PAGE_PNG");
    // An offscreen platform has no real screen to grab from, so the test is skipped there even
    // when a file is named.
    if (path.isEmpty() || QGuiApplication::platformName() == QStringLiteral("offscreen")) {
        GTEST_SKIP() << "needs a display and VELMOR_ATTRIBUTE_PAGE_PNG";
    }
    tAttributeHistory history;
    for (const char* text : {"1.5", "2.5", "3.5"}) {
        m_page.SelectRow(kRowHeight);
        TypeInCombo(QString::fromLatin1(text));
        ASSERT_TRUE(m_page.ValidateCurrent());
        m_page.StoreValues();
        m_list.AppendHistory(history);
    }
    m_list.FillHistory(history);
    m_page.Show(&m_list);
    m_page.SelectRow(kRowHeight);
    m_page.move(40, 40);
    m_page.show();
    m_page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_page, velmor::test::kWindowWait));
    // The popup's rows are on the screen once its list has painted them
    // (the window system gets the picture as the paint ends).
    PopupPaints paints;
    // Installed before the popup opens, so that its first paint is counted.
    m_page.Combo()->view()->viewport()->installEventFilter(&paints);
    m_page.Combo()->showPopup();
    QWidget* const popup = m_page.Combo()->view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup, velmor::test::kWindowWait));
    // The condition is tested between rounds of event handling, so once the count is seen the
    // paint that raised it has finished.
    ASSERT_TRUE(QTest::qWaitFor([&paints] { return paints.count > 0; }, velmor::test::kWindowWait));
    m_page.Combo()->view()->viewport()->removeEventFilter(&paints);
    // Window 0 means the whole screen, which is needed because the popup is a window of its own.
    // With the page moved to 40, 40, starting at 30, 30 leaves 10 pixels above and to the left;
    // the added 120 leaves 110 below for the list.
    const QPixmap shot =
        m_page.screen()->grabWindow(0, 30, 30, m_page.width() + 40, m_page.height() + 120);
    ASSERT_TRUE(shot.save(path));
    m_page.Combo()->hidePopup();
}

}  // namespace
