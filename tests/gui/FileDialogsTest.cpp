/*
 * Checks the file dialogs built on QFileDialog: how bar-separated filter texts become Qt name
 * filters, how recent paths widen them, and what each dialog class sets up. Further tests drive
 * the option and read-only boxes, the questions asked on accepting a name, and the widths of the
 * detail columns. The fixture loads the shared resource library, makes a temporary folder and
 * registers a time manager before a dialog is built. Modal runs go through RunAndCancel, while
 * tests that click or accept show the dialog without blocking.
 */
#include "comui/ui/ExtendedFileDialog.h"
#include "core/settings/TimeManager.h"
#include "gui/FileDialogs.h"
#include "platform/kernel/Services.h"
#include "support/SettingsTestSupport.h"
#include "support/Waits.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

namespace {

class FileDialogsTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        // The base runs first, as the steps below build on its environment. A failed ASSERT here
        // makes GoogleTest skip the test body.
        SettingsTest::SetUp();
        ASSERT_TRUE(m_shared.Load(CtResourceModules::kSharedLibrary, u"WDComRes.dll"_qs));
        m_dir = velmor::test::MakeTempDir(u"files"_qs);
        // An offset of 5 hours 45 minutes under its own name, so a dialog that reports "Nepal"
        // must have asked this time manager.
        m_time.SetTimeZone(CtTimeZone(u"Nepal"_qs, CtTimeSpan::FromParts(0, 5, 45, 0)));
    }

    /// The names the dialog's list shows, once the folder has been read.
    static QStringList Shown(QFileDialog& dialog, int expected)
    {
        auto* const list = dialog.findChild<QListView*>(u"listView"_qs);
        // QFileSystemModel reads folders in the background, so the rows arrive some time after the
        // dialog opens. On a timeout the check fails, but the names found so far are still
        // returned and appear in the caller's comparison.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == expected; },
                            velmor::test::kWindowWait));
        QStringList names;
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
            names << list->model()->index(row, 0, list->rootIndex()).data().toString();
        }
        // Sorting makes the result independent of the view's order. It compares character codes,
        // so capitals come first: "B.RVX" stands before "a.rvx".
        names.sort();
        return names;
    }

    /// Runs the dialog; `look` sees it open, then it is cancelled.
    static int RunAndCancel(tLarunFileDialogBase& dialog, const std::function<void()>& look)
    {
        // DoModal() blocks until the dialog closes, so the look must be queued beforehand. The
        // timer fires once the dialog's event loop runs, and the reject() that follows ends that
        // loop.
        QTimer::singleShot(0, &dialog, [&] {
            look();
            dialog.reject();
        });
        return dialog.DoModal();
    }

    /// A click on a check box's indicator (the box spans the dialog).
    static void ClickBox(QCheckBox* box)
    {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    }

    static QLineEdit* NameEdit(QFileDialog& dialog)
    {
        // The lookup relies on the object names Qt gives the widgets of its own file dialog. A
        // native system dialog would have no such children, and the result would be null.
        return dialog.findChild<QLineEdit*>(u"fileNameEdit"_qs);
    }

    CtResourceModules m_shared;
    QString m_dir;
    // Must stay ahead of m_timeScope, which registers it and has to be destroyed first.
    CTimeManager m_time{nullptr};
    plat::ServiceScope<CTimeManager> m_timeScope{m_time};
};

TEST_F(FileDialogsTest, FilterTextsBecomeQtFilters)
{
    struct Case
    {
        QString filter;
        QStringList expected;
    };
    // The text is a row of description and pattern pairs separated by bars, with semicolons
    // between patterns. "Nothing|;|" has no pattern left after splitting and is dropped, while the
    // last pair counts even without its closing bar.
    const Case cases[] = {
        {u"RVX data files|*.rvx;*.RVX.bak|All files|*|"_qs,
         {u"RVX data files (*.rvx *.RVX.bak)"_qs, u"All files (*)"_qs}},
        // Patterns already in the description are not shown twice.
        {u"Data (*.rvx)|*.rvx|"_qs, {u"Data (*.rvx)"_qs}},
        // Blanks around patterns, an entry without patterns, no closing bar.
        {u"Lists| *.txt ; *.csv |Nothing|;|All|*"_qs, {u"Lists (*.txt *.csv)"_qs, u"All (*)"_qs}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CExtendedFileDialog::ToNameFilters(c.filter), c.expected)
            << c.filter.toStdString();
    }
}

TEST_F(FileDialogsTest, RecentPathsWidenTheFirstFilterEntryOncePerExtension)
{
    struct Case
    {
        QString filter;
        QStringList paths;
        QString expected;
    };
    // In the first case a.txt, b.txt and c.TXT add *.txt once, d.RVX is already covered by *.rvx
    // because case is ignored, and a name without an extension adds nothing. For x.rvx.bak the
    // last extension counts, so *.bak is added. An empty filter has no first entry and stays
    // empty.
    const Case cases[] = {
        {u"Data|*.rvx|All|*|"_qs,
         {u"/d/a.txt"_qs, u"/d/b.txt"_qs, u"/d/c.TXT"_qs, u"/d/d.RVX"_qs, u"/d/none"_qs},
         u"Data|*.rvx;*.txt|All|*|"_qs},
        {u"Data|*.rvx|All|*|"_qs, {u"/d/x.rvx.bak"_qs}, u"Data|*.rvx;*.bak|All|*|"_qs},
        {u"Data|*.rvx|"_qs, {}, u"Data|*.rvx|"_qs},
        {QString(), {u"/d/a.txt"_qs}, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tLarunFileDialogBase::WidenFilter(c.filter, c.paths), c.expected)
            << c.filter.toStdString();
    }

    tLarunFileDialogBase dialog(nullptr, true, false);
    EXPECT_EQ(dialog.GetFilterText(),
              u"RVX data files|*.rvx|Combined data files|~~comb~~*.rvx|Data file backups|*.rvx.bak|"
              "Saved data files|~~987xyz*.tmp|Older data files|*.ssf|All files|*|"_qs);
    EXPECT_EQ(dialog.GetTimeZone().GetName(), u"Nepal"_qs);
    // Paths added one by one follow the same rule, so .txt and .TXT leave a single pattern. The Qt
    // filters are rebuilt at once, but the initial folder is not touched.
    dialog.AddRecentPath(u"/d/a.txt"_qs);
    dialog.AddRecentPath(u"/d/b.TXT"_qs);
    EXPECT_TRUE(dialog.GetFilterText().startsWith(u"RVX data files|*.rvx;*.txt|Combined"_qs));
    EXPECT_EQ(dialog.nameFilters().constFirst(), u"RVX data files (*.rvx *.txt)"_qs);
    EXPECT_TRUE(dialog.GetInitialFolder().isEmpty());

    // Replacing the list: its first folder is where the dialog starts, and
    // the first file name is preset when it runs.
    velmor::test::WriteFile(m_dir + u"/x.wpt"_qs, "x");
    dialog.SetRecentPaths({m_dir + u"/x.wpt"_qs, u"/d/y.csv"_qs});
    // Replacing the paths does not undo earlier widening: *.txt from the paths added above stays,
    // and *.wpt and *.csv follow it.
    EXPECT_TRUE(dialog.GetFilterText().startsWith(u"RVX data files|*.rvx;*.txt;*.wpt;*.csv|"_qs));
    EXPECT_EQ(dialog.GetInitialFolder(), m_dir);
    QString name;
    QString title;
    EXPECT_EQ(RunAndCancel(dialog,
                           [&] {
                               // The name and title are copied out while the dialog is open,
                               // because they are checked as the user would see them.
                               name = NameEdit(dialog)->text();
                               title = dialog.windowTitle();
                           }),
              QDialog::Rejected);
    EXPECT_EQ(name, u"x.wpt"_qs);
    EXPECT_EQ(title, u"Open"_qs);
    EXPECT_EQ(dialog.GetResult(), QDialog::Rejected);
    EXPECT_EQ(dialog.directory().absolutePath(), m_dir);
    // The preset name must not count as a selection once the dialog was cancelled.
    EXPECT_TRUE(dialog.GetSelectedPaths().isEmpty());

    // An empty list also forgets the folder taken from the earlier first path.
    dialog.SetRecentPaths({});
    EXPECT_TRUE(dialog.GetInitialFolder().isEmpty());
}

TEST_F(FileDialogsTest, EachDialogHasItsFilterTitleExtensionAndButtons)
{
    struct Case
    {
        // A factory rather than a finished dialog, so that one dialog at a time exists and is
        // destroyed before the next case.
        std::function<std::unique_ptr<tLarunFileDialogBase>()> make;
        QString filterStart;
        QString title;
        QString suffix;
        QFileDialog::FileMode mode;
        unsigned helpId;
        // Kept apart from helpId because the two do not follow from each other:
        // tVelmorOpenFileDialog has help id 5 but no Help button.
        bool helpButton;
        // Empty where the button text is not checked; the new waypoint dialog is the case that
        // replaces it, with "Create".
        QString okText;
    };
    const Case cases[] = {
        {[] { return std::make_unique<tLarunFileOpenDialog>(nullptr); }, u"All files|*|"_qs,
         u"Open File"_qs, QString(), QFileDialog::ExistingFile, 0, false, QString()},
        {[] { return std::make_unique<tLarunSelectWaypointFileDialog>(nullptr); },
         u"Waypoint files|*.wpt|RVX record files|*.rvx|All files|*|"_qs, u"Select Waypoint File"_qs,
         u"wpt"_qs, QFileDialog::ExistingFile, 16, true, QString()},
        {[] { return std::make_unique<tLarunNewWaypointFileDialog>(nullptr); },
         u"Waypoint files|*.wpt|RVX record files|*.rvx|All files|*|"_qs, u"New Waypoint File"_qs,
         u"wpt"_qs, QFileDialog::AnyFile, 15, true, u"Create"_qs},
        {[] { return std::make_unique<tLarunSelectASCIIWaypointFileDialog>(nullptr); },
         u"ASCII waypoint lists|*.txt;*.csv|Comma-separated values|*.csv|All files|*|"_qs,
         u"Select ASCII Waypoint File"_qs, u"txt"_qs, QFileDialog::ExistingFile, 18, true,
         QString()},
        {[] { return std::make_unique<tLarunRVXFileOpenDialog>(nullptr, false, false); },
         u"RVX data files|*.rvx|"_qs, u"Open Data File"_qs, QString(), QFileDialog::AnyFile, 0,
         false, QString()},
        {[] { return std::make_unique<tVelmorOpenFileDialog>(nullptr); },
         u"RVX data files|*.rvx|"_qs, u"Open Data File"_qs, QString(), QFileDialog::ExistingFiles,
         5, false, QString()},
        {[] { return std::make_unique<tLarunFileSaveAsDialog>(nullptr); },
         u"RVX data files|*.rvx|"_qs, u"Save As"_qs, u"rvx"_qs, QFileDialog::AnyFile, 7, true,
         QString()},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<tLarunFileDialogBase> dialog = c.make();
        SCOPED_TRACE(c.title.toStdString());
        // Compares the beginning alone, so entries after the listed ones are not checked here.
        EXPECT_TRUE(dialog->GetFilterText().startsWith(c.filterStart));
        EXPECT_EQ(dialog->fileMode(), c.mode);
        EXPECT_EQ(dialog->GetHelpId(), c.helpId);
        EXPECT_EQ(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help) != nullptr,
                  c.helpButton);
        QString title;
        QString suffix;
        QString okText;
        (void)RunAndCancel(*dialog, [&] {
            title = dialog->windowTitle();
            suffix = dialog->defaultSuffix();
            // QFileDialog has an Open button when opening and a Save button when saving, so the
            // one that exists is read.
            okText =
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open) != nullptr
                    ? dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->text()
                    : dialog->findChild<QDialogButtonBox*>()
                          ->button(QDialogButtonBox::Save)
                          ->text();
        });
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(suffix, c.suffix);
        if (!c.okText.isEmpty()) {
            EXPECT_EQ(okText, c.okText);
        }
    }
}

TEST_F(FileDialogsTest, TheSaveAsOptionBoxFollowsItsClicks)
{
    tLarunFileSaveAsDialog dialog(nullptr);
    QCheckBox* const option = dialog.GetCheckBox(tLarunFileSaveAsDialog::kOption);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->text(), u"Delete the features of types the map does not show"_qs);
    // A box the dialog was not given is reported as null, not as a hidden box.
    EXPECT_EQ(dialog.GetCheckBox(CExtendedFileDialog::kReadOnlyBox), nullptr);
    dialog.show();
    EXPECT_FALSE(dialog.IsOptionChecked());
    ClickBox(option);
    EXPECT_TRUE(dialog.IsOptionChecked());
    ClickBox(option);
    EXPECT_FALSE(dialog.IsOptionChecked());
    dialog.hide();
}

TEST_F(FileDialogsTest, TheReadOnlyBoxFollowsTheNumberOfFilesClicked)
{
    // Two names match the first filter and c.txt does not, which is why two rows are awaited
    // below.
    velmor::test::WriteFile(m_dir + u"/a.rvx"_qs, "x");
    velmor::test::WriteFile(m_dir + u"/B.RVX"_qs, "x");
    velmor::test::WriteFile(m_dir + u"/c.txt"_qs, "x");
    tVelmorOpenFileDialog dialog(nullptr);
    dialog.SetInitialFolder(m_dir);
    dialog.resize(700, 500);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, velmor::test::kWindowWait));
    // The first filter matches without regard to case.
    EXPECT_EQ(Shown(dialog, 2), (QStringList{u"B.RVX"_qs, u"a.rvx"_qs}));

    QCheckBox* const box = dialog.GetCheckBox(CExtendedFileDialog::kReadOnlyBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), u"Open as read-only"_qs);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
    // Both positions are mapped to the dialog because the widgets may have different parents. The
    // box must lie below the file name edit.
    EXPECT_GT(box->mapTo(&dialog, QPoint(0, 0)).y(),
              NameEdit(dialog)->mapTo(&dialog, QPoint(0, 0)).y());

    // The detail view selects every cell of a row, the list one cell: each
    // file counts once in both.
    QAbstractItemView* view = nullptr;
    const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        // visualRect() is in viewport coordinates, so the click has to go to the viewport and not
        // to the view.
        const QRect cell = view->visualRect(view->model()->index(row, 0, view->rootIndex()));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cell.center());
    };
    for (const QFileDialog::ViewMode mode : {QFileDialog::Detail, QFileDialog::List}) {
        dialog.setViewMode(mode);
        // The cast gives both branches a common type, as the tree and list views are different
        // classes.
        view = mode == QFileDialog::Detail
                   ? static_cast<QAbstractItemView*>(dialog.findChild<QTreeView*>(u"treeView"_qs))
                   : dialog.findChild<QListView*>(u"listView"_qs);
        SCOPED_TRACE(view->objectName().toStdString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, velmor::test::kWindowWait));
        click(0, Qt::NoModifier);
        EXPECT_EQ(dialog.GetSelectedCount(), 1);
        EXPECT_TRUE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
        // With two files the box is forced on and disabled. Going back to one file must enable it
        // again and restore the unchecked state, not keep the forced one.
        click(1, Qt::ControlModifier);
        EXPECT_EQ(dialog.GetSelectedCount(), 2);
        EXPECT_FALSE(box->isEnabled());
        EXPECT_TRUE(box->isChecked());
        click(1, Qt::NoModifier);
        EXPECT_EQ(dialog.GetSelectedCount(), 1);
        EXPECT_TRUE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
    }

    // One file checked by hand stays checked while one file is chosen.
    ClickBox(box);
    click(0, Qt::NoModifier);
    EXPECT_TRUE(box->isChecked());

    // Two files accepted: both paths, opened read-only.
    click(1, Qt::ControlModifier);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QStringList paths = dialog.GetSelectedPaths();
    paths.sort();
    EXPECT_EQ(paths, (QStringList{m_dir + u"/B.RVX"_qs, m_dir + u"/a.rvx"_qs}));
    // The read-only state is visible in two places, the preference and the flag bit, and both must
    // agree after accepting.
    EXPECT_TRUE(dialog.GetReadOnlyPref());
    EXPECT_NE(dialog.GetFlags() & CExtendedFileDialog::kReadOnly, 0u);
}

TEST_F(FileDialogsTest, OpenRefusesAMissingNameAndSaveAsksBeforeReplacing)
{
    velmor::test::WriteFile(m_dir + u"/old.wpt"_qs, "x");
    {
        tLarunSelectWaypointFileDialog dialog(nullptr);
        dialog.SetInitialFolder(m_dir);
        // The title is set by hand because this test shows the dialog without DoModal(). The
        // message box takes its caption from it.
        dialog.setWindowTitle(u"Select Waypoint File"_qs);
        dialog.show();
        plat::MessageBoxRecorder boxes;
        NameEdit(dialog)->setText(u"missing.wpt"_qs);
        dialog.accept();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes().front().text,
                  u"missing.wpt\nThe file cannot be found. Check the file name and try again."_qs);
        EXPECT_EQ(boxes.Boxes().front().caption, u"Select Waypoint File"_qs);
        // A refused name leaves the dialog open with no path recorded, so the user can correct it.
        // The second attempt is accepted without another box.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.GetPathName().isEmpty());
        NameEdit(dialog)->setText(u"old.wpt"_qs);
        dialog.accept();
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetPathName(), m_dir + u"/old.wpt"_qs);
    }
    {
        tLarunNewWaypointFileDialog dialog(nullptr);
        dialog.SetInitialFolder(m_dir);
        dialog.show();
        // The answers are used in order: No to the first question, Yes to the second.
        plat::MessageBoxRecorder boxes({plat::IDNO, plat::IDYES});
        // The default extension is added before the question.
        NameEdit(dialog)->setText(u"old"_qs);
        dialog.accept();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes().front().text,
                  u"old.wpt already exists.\nDo you want to replace it?"_qs);
        EXPECT_EQ(boxes.Boxes().front().type & plat::MB_TYPEMASK, plat::MB_YESNO);
        // After No the dialog stays open with its name, so accepting again asks the same question.
        // Yes then lets the path through.
        EXPECT_TRUE(dialog.isVisible());
        dialog.accept();
        EXPECT_EQ(boxes.Boxes().size(), 2u);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetSelectedPaths(), QStringList{m_dir + u"/old.wpt"_qs});
    }
    {
        // A new name is taken without a question.
        tLarunNewWaypointFileDialog dialog(nullptr);
        dialog.SetInitialFolder(m_dir);
        dialog.show();
        plat::MessageBoxRecorder boxes;
        NameEdit(dialog)->setText(u"new"_qs);
        dialog.accept();
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(dialog.GetPathName(), m_dir + u"/new.wpt"_qs);
    }
}

}  // namespace

namespace {

// The file has 124000 bytes, and 124000 / 1024 is about 121.1, so its size text is long enough to
// show a column that is too narrow.
TEST_F(FileDialogsTest, TheDetailColumnsShowTheirTextsWhole)
{
    // 121 KiB, the size the columns cut.
    velmor::test::WriteFile(m_dir + u"/survey.rvx"_qs, QByteArray(qsizetype{124} * 1000, 'x'));
    tVelmorOpenFileDialog dialog(nullptr);
    dialog.SetInitialFolder(m_dir);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, velmor::test::kWindowWait));
    ASSERT_EQ(Shown(dialog, 1), QStringList{u"survey.rvx"_qs});
    auto* const tree = dialog.findChild<QTreeView*>(u"treeView"_qs);
    ASSERT_NE(tree, nullptr);
    // The tree is awaited separately, since the wait above looked at the list view's rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) == 1; },
                                velmor::test::kWindowWait));
    // Lets pending layout and column resizing finish before the widths are measured.
    QCoreApplication::processEvents();
    // Size, type and date: each column as wide as its texts ask.
    QStyleOptionViewItem option;
    // Takes font and style from the viewport, so the delegate measures the texts as they are drawn
    // there.
    option.initFrom(tree->viewport());
    option.features |= QStyleOptionViewItem::HasDisplay;
    for (int column = 1; column <= 3; ++column) {
        const QModelIndex cell = tree->model()->index(0, column, tree->rootIndex());
        // The delegate's size hint is the width the whole text needs, so a narrower section would
        // cut it off.
        EXPECT_GE(tree->header()->sectionSize(column),
                  tree->itemDelegateForIndex(cell)->sizeHint(option, cell).width())
            << column << " " << cell.data().toString().toStdString();
    }
    // The name column is not held to its text width, but widening the others must not squeeze it
    // to nothing.
    EXPECT_GT(tree->header()->sectionSize(0), 0);
}

}  // namespace
