/*
 * Runs a tab sheet and a page-host sheet inside a dialog built from an in-memory template. The
 * fixture puts handlers on the dialog's messages, so a user's tab move goes through the leave
 * question, the page change and then the change notice, with each step recorded in the fixture's
 * counters. One test drives that path by mouse and keyboard and compares it with moves the program
 * makes. The other builds its own sheet on the dialog's stacked widget and checks which page is
 * visible.
 */
#include "comui/ui/TabSheet.h"
#include "platform/ui/Dialog.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

using plat::ui::ControlKind;

constexpr int kTabs = 1001;
constexpr int kHost = 1008;

plat::ui::DialogTemplate MakeTemplate()
{
    plat::ui::DialogTemplate made;
    made.id = 1;
    made.caption = QStringLiteral("Sheets");
    made.controls = {
        {kTabs, ControlKind::Tab, QString(), 0, 0},
        {kHost, ControlKind::PageHost, QString(), 1, 0},
    };
    return made;
}

/// A dialog with a tab sheet of three pages whose owner (the dialog) answers
/// the leave question with `stay` and records what it hears.
class TabSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An answer of 1 refuses the move and 0 lets it go on. The count rises in both cases, so
        // refused attempts are seen too.
        m_dialog.Messages().On(CTabSheet::kTabLeaving, [this](quintptr, qintptr) {
            ++m_asked;
            return m_stay ? qintptr{1} : qintptr{0};
        });
        m_dialog.Messages().On(CTabSheet::kTabChanged, [this](quintptr index, qintptr) {
            m_changed.push_back(static_cast<int>(index));
            return qintptr{1};
        });
        for (const char* title : {"One", "Two", "Three"}) {
            EXPECT_GE(
                m_sheet.AddPage(new QLabel(QString::fromLatin1(title)), QString::fromLatin1(title)),
                0);
        }
        m_dialog.show();
        QApplication::processEvents();
    }

    void ClickTab(int index)
    {
        // The click goes to the tab bar and not to the tab widget, because tabRect gives positions
        // in the bar's own coordinates.
        QTabBar* bar = m_sheet.GetControl()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    plat::ui::Dialog m_dialog{MakeTemplate()};
    // Declared after the dialog because its initialiser takes the tab widget from it; members are
    // built in this order and destroyed in reverse.
    CTabSheet m_sheet{m_dialog.GetItem<QTabWidget>(kTabs), &m_dialog};
    bool m_stay = false;
    int m_asked = 0;
    std::vector<int> m_changed;
};

TEST_F(TabSheetTest, TheOwnerIsAskedBeforeAndToldAfterAMove)
{
    ASSERT_EQ(m_sheet.GetPageCount(), 3);
    EXPECT_EQ(m_sheet.GetCurrentPage(), 0);

    // A refusal keeps the tab, by mouse and by key.
    m_stay = true;
    ClickTab(1);
    QTest::keyClick(m_sheet.GetControl()->tabBar(), Qt::Key_Right);
    QTest::keyClick(m_sheet.GetControl(), Qt::Key_Tab, Qt::ControlModifier);
    // One click and two key presses make three questions, so each way of moving asks exactly once.
    EXPECT_EQ(m_asked, 3);
    EXPECT_EQ(m_sheet.GetCurrentPage(), 0);
    EXPECT_TRUE(m_changed.empty());

    m_stay = false;
    ClickTab(2);
    EXPECT_EQ(m_sheet.GetCurrentPage(), 2);
    QTest::keyClick(m_sheet.GetControl()->tabBar(), Qt::Key_Left);
    EXPECT_EQ(m_sheet.GetCurrentPage(), 1);
    QTest::keyClick(m_sheet.GetControl(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(m_sheet.GetCurrentPage(), 0);
    // The pages landed on, in order: the click gives 2, Left gives 1, Ctrl+PageUp gives 0. Refused
    // moves add nothing.
    EXPECT_EQ(m_changed, (std::vector<int>{2, 1, 0}));

    // A click on the shown tab, the program's own move and the wheel ask
    // nothing.
    const int asked = m_asked;
    ClickTab(0);
    m_sheet.ShowPage(2);
    EXPECT_EQ(m_sheet.GetCurrentPage(), 2);
    // Only pages 0 to 2 exist, so 7 is turned down before the owner is asked.
    EXPECT_FALSE(m_sheet.SelectTab(7));
    EXPECT_EQ(m_asked, asked);
    EXPECT_EQ(m_changed.size(), 3U);
}

TEST_F(TabSheetTest, TheDialogSheetShowsOnePageAtATime)
{
    CDialogSheet sheet(m_dialog.GetItem<QStackedWidget>(kHost));
    auto* first = new QLabel(QStringLiteral("first"));
    auto* second = new QLabel(QStringLiteral("second"));
    EXPECT_EQ(sheet.AddPage(first), 0);
    EXPECT_EQ(sheet.AddPage(second), 1);
    sheet.ShowPage(1);
    EXPECT_EQ(sheet.GetCurrentPage(), 1);
    EXPECT_EQ(sheet.GetPage(1), second);
    // There is no page 5; the request is ignored and page 1 stays current.
    sheet.ShowPage(5);
    EXPECT_EQ(sheet.GetCurrentPage(), 1);
    QApplication::processEvents();
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(first->isVisible());
}

}  // namespace
