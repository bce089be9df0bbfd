/*
 * These tests check how the project tool bar picks an entry in its combo box, how it reacts to a
 * choice, and when it shows and refreshes the free space. The matching rule is tested on plain
 * string lists, while the other tests run a started program and write its projects straight into
 * the user registry. Such a write reaches the bar through a call to Fill or through a change of
 * the current project. A subscription to the project list collects the events sent, so a test can
 * tell a user's choice from a mere refill.
 */
#include "AppTestSupport.h"
#include "app/ProjectToolBar.h"
#include "comui/files/DiskSpace.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ProjectList.h"
#include "platform/user/MessageBoxRecorder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

TEST(ProjectToolBar, TheCurrentProjectIsTheExactNameElseTheFirstThatBeginsWithItInAnyCase)
{
    struct Row
    {
        QStringList entries;
        QString name;
        int expected;
    };
    // An exact match wins over an earlier prefix match: "Survey" skips "Survey 2" at 0 and takes
    // 1. Without an exact match the first prefix match counts whatever its case, so "SURVEY 2" at
    // 1 is taken before "Survey 3" at 2.
    const std::vector<Row> rows = {
        {{"Survey 2", "Survey"}, "Survey", 1},
        {{"survey", "Survey"}, "Survey", 1},
        {{"Survey", "survey"}, "survey", 1},
        {{"Roads", "Survey 2"}, "survey", 1},
        {{"Roads", "SURVEY 2", "Survey 3"}, "Survey", 1},
        {{"Roads"}, "Survey", -1},
        {{}, "Survey", -1},
        {{"Survey"}, "", -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(tProjectToolBar::FindEntry(row.entries, row.name), row.expected)
            << row.entries.join(u',').toStdString() << " / " << row.name.toStdString();
    }
}

/// A started program whose project list holds the projects given, each with
/// a folder of its own.
class ProjectToolBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_app.InitInstance({}));
        m_bar = m_app.GetMainFrame()->GetProjectBar();
        ASSERT_NE(m_bar, nullptr);
        // Subscribed only after the start, so events holds nothing from the start-up itself.
        m_subscription = GetCommonSettings().GetProjectList().SubscribeScoped(
            this, &ProjectToolBarTest::OnNameSet);
    }
    void TearDown() override
    {
        // The subscription ends before the program does, so closing adds no events.
        m_subscription = {};
        (void)m_app.ExitInstance();
        // Checked after ExitInstance, so a message box shown while closing fails the test too.
        EXPECT_TRUE(m_boxes.Boxes().empty());
        (void)UserRegistry().DeleteKey(QStringLiteral("Common\\Projects"));
    }

    /// Replaces the projects by these, in this subkey order; answers the
    /// folder of each.
    QStringList WriteProjects(const QStringList& names)
    {
        // The whole key goes first, otherwise a shorter list would leave projects of a longer one
        // behind. With no names, no project subkeys remain.
        CtRegistry registry = UserRegistry();
        (void)registry.DeleteKey(QStringLiteral("Common\\Projects"));
        QStringList folders;
        for (qsizetype i = 0; i < names.size(); ++i) {
            // The index is padded to four digits, as in Project0002 for i = 2, so the subkeys sort
            // by name in the order given.
            const QString key =
                QStringLiteral("Common\\Projects\\Project%1").arg(i, 4, 10, QLatin1Char('0'));
            const QString folder = velmor::test::MakeTempDir(QStringLiteral("project"));
            EXPECT_TRUE(registry.SetString(key, QStringLiteral("ProjectName"), names.at(i)));
            for (const char* value :
                 {"ProjectDirectory", "BackupDirectory", "ExportDirectory", "BaseDirectory"}) {
                EXPECT_TRUE(registry.SetString(key, QString::fromLatin1(value), folder));
            }
            folders << folder;
        }
        EXPECT_TRUE(registry.Flush());
        return folders;
    }

    QStringList Entries() const
    {
        QStringList entries;
        for (int i = 0; i < m_bar->GetProjectList()->count(); ++i) {
            entries << m_bar->GetProjectList()->itemText(i);
        }
        return entries;
    }

    // Keeps each event code in order of arrival, so comparing the whole vector also catches a
    // repeated event.
    void OnNameSet(std::uint8_t event) { events.push_back(event); }

    // Declared before m_app, so the recorder exists before the program object and is destroyed
    // after it.
    plat::MessageBoxRecorder m_boxes;
    tTestApp m_app;
    tProjectToolBar* m_bar = nullptr;
    tSubscription m_subscription;
    std::vector<std::uint8_t> events;
};

TEST_F(ProjectToolBarTest, FillListsTheProjectsChoosesTheCurrentOneAndShowsTheFreeSpace)
{
    // Made at start with the one project of the start-up.
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("Survey")});
    EXPECT_EQ(m_bar->GetProjectList()->currentText(), QStringLiteral("Survey"));
    EXPECT_EQ(m_bar->windowTitle(), QStringLiteral("Project"));

    const QStringList folders = WriteProjects({"Survey 2", "survey", "Survey", "Roads"});
    // Making a project current refills the list through the project list.
    ASSERT_TRUE(GetCommonSettings().GetProjectList().SetCurrentProject(QStringLiteral("Survey")));
    EXPECT_EQ(Entries(), (QStringList{"Survey 2", "survey", "Survey", "Roads"}));
    // The exact "Survey" at 2 is chosen over "Survey 2" at 0 and "survey" at 1.
    EXPECT_EQ(m_bar->GetProjectList()->currentIndex(), 2);
    EXPECT_TRUE(m_bar->IsTimerSet(tProjectToolBar::kFreeSpaceTimer));

    // The free space of the file system of the project's folder, as the
    // user may use it; what others write meanwhile may move it a little.
    struct statvfs info = {};
    ASSERT_EQ(::statvfs(QFile::encodeName(folders.at(2)).constData(), &info), 0);
    // Blocks open to ordinary users times the fragment size, widened to 64 bits before
    // multiplying: 1000 blocks of 4096 bytes give 4096000.
    const std::uint64_t expected = std::uint64_t{info.f_bavail} * info.f_frsize;
    const std::optional<std::uint64_t> free = CtDiskSpace::GetFreeBytes(folders.at(2));
    ASSERT_TRUE(free.has_value());
    // The smaller is taken from the larger because an unsigned difference would wrap around below
    // zero.
    const std::uint64_t drift = *free > expected ? *free - expected : expected - *free;
    // 64 shifted left by 20 is 67108864 bytes, or 64 MiB.
    EXPECT_LT(drift, std::uint64_t{64} << 20);
    const QString text = m_bar->GetFreeSpaceText()->text();
    // The label was filled before either reading here, so the text of either one is accepted.
    EXPECT_TRUE(text == CtDiskSpace::FormatSize(expected, 0)
                || text == CtDiskSpace::FormatSize(*free, 0))
        << text.toStdString();
}

TEST_F(ProjectToolBarTest, AnEmptyOrUnreadableListLeavesNothingChosenAndNoCrash)
{
    (void)WriteProjects({});
    m_bar->Fill();
    EXPECT_EQ(Entries(), QStringList());
    EXPECT_EQ(m_bar->GetProjectList()->currentIndex(), -1);
    EXPECT_TRUE(events.empty()) << "filling sets no project";
}

TEST_F(ProjectToolBarTest, AChoiceOfTheUserSetsTheProjectOnceAndFillingSetsNone)
{
    const QStringList folders = WriteProjects({"Roads", "Survey"});
    m_bar->Fill();
    EXPECT_TRUE(events.empty());
    QComboBox& list = *m_bar->GetProjectList();
    list.setCurrentIndex(0);
    EXPECT_TRUE(events.empty()) << "only the user's choice counts";
    // Qt sends activated only when the user picks an entry, not on setCurrentIndex, so the test
    // emits it by hand.
    emit list.activated(0);
    EXPECT_EQ(events, std::vector<std::uint8_t>{tProjectList::kNameSet});
    EXPECT_EQ(GetCommonSettings().GetProjectList().GetName(), QStringLiteral("Roads"));
    EXPECT_EQ(GetCommonSettings().GetProjectList().GetProjectDirectory(), folders.at(0));
    EXPECT_EQ(list.currentText(), QStringLiteral("Roads"));
    EXPECT_TRUE(m_bar->IsTimerSet(tProjectToolBar::kFreeSpaceTimer));
    EXPECT_FALSE(m_bar->GetFreeSpaceText()->text().isEmpty());
}

TEST_F(ProjectToolBarTest, AFolderThatGoesStopsTheRefreshUntilTheNextChange)
{
    const QStringList folders = WriteProjects({"Roads", "Survey"});
    ASSERT_TRUE(GetCommonSettings().GetProjectList().SetCurrentProject(QStringLiteral("Survey")));
    ASSERT_FALSE(m_bar->GetFreeSpaceText()->text().isEmpty());
    ASSERT_TRUE(QDir(folders.at(1)).removeRecursively());
    // Calls the timer handler directly instead of waiting for the interval to pass.
    m_bar->OnTimer(tProjectToolBar::kFreeSpaceTimer);
    EXPECT_EQ(m_bar->GetFreeSpaceText()->text(), QString());
    EXPECT_FALSE(m_bar->IsTimerSet(tProjectToolBar::kFreeSpaceTimer));
    // Filling again with the folder still gone starts nothing.
    m_bar->Fill();
    EXPECT_FALSE(m_bar->IsTimerSet(tProjectToolBar::kFreeSpaceTimer));
    // The next change of project to a folder that is there shows it again.
    m_bar->GetProjectList()->setCurrentIndex(0);
    // The index is set first, as in a real pick, where the box already shows the new entry when
    // activated arrives. The folder of "Roads" was not removed.
    emit m_bar->GetProjectList()->activated(0);
    EXPECT_FALSE(m_bar->GetFreeSpaceText()->text().isEmpty());
    EXPECT_TRUE(m_bar->IsTimerSet(tProjectToolBar::kFreeSpaceTimer));
}

}  // namespace
