/*
 * Drives the Find Feature, Find Note and Delete Features windows inside the running program and
 * checks what they select, delete and report, then how windows are sized and what the status bar
 * reads. The fixture writes a fresh survey file and starts the program on it. A test then opens a
 * window by routing its command through the main frame, fills in the form, and calls the form's
 * handler or clicks its button. Outcomes are read back from the shared selection, the features'
 * deleted state and the recorded message texts. Criteria have to be in the form before a search
 * runs, and the answer to a question has to be queued before the call that asks it.
 */
#include "AppTestSupport.h"
#include "WindowsOnFile.h"
#include "app/MainStatusBar.h"
#include "app/VelmorDoc.h"
#include "core/messages/ResString.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "data/features/DictionaryAttribute.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/features/NoteFeature.h"
#include "data/features/TypedFeature.h"
#include "data/file/DataFileCommands.h"
#include "data/selection/SelectionManager.h"
#include "data/support/FakeProgress.h"
#include "data/support/StoreDump.h"
#include "mapview/ui/MapView.h"
#include "platform/user/MessageBeep.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "views/search/MexicoAttributeSurvey.h"
#include "views/ui/search/FeatureViewBase.h"
#include "views/ui/search/SearchViews.h"
#include "views/ui/timeline/TimeLineView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <map>

// The program on the Mexico sample with attributes: the search windows
// opened by their commands and driven as a user drives them.

namespace {

using velmor::test::DumpMatches;

// Predicate for DumpMatches: picks the records whose value is exactly "Y", upper case and without
// blanks.
bool IsY(const QString& value)
{
    return value == QStringLiteral("Y");
}

class SearchWindows : public WindowsOnFile
{
protected:
    // The file has to exist before Start opens it. If writing fails, the fatal assertion leaves
    // SetUp and gtest does not run the test body.
    void SetUp() override
    {
        m_path = velmor::test::MakeTempDir() + QStringLiteral("/mexico.rvx");
        ASSERT_TRUE(velmor::test::WriteMexicoAttributeSurvey(m_path));
        // Whatever the start said is not the searches' business.
        Start(m_path);
    }
    /// The roads in file order, by entry index.
    [[nodiscard]] std::map<std::int32_t, int> RoadOrder() const
    {
        // Maps each road's entry index to its rank among the roads: the first road met gets 0, the
        // next 1. Features without a dictionary type, and those of other types, are passed over
        // and use up no rank.
        std::map<std::int32_t, int> order;
        tFeatureIterator walk(Features());
        for (tFeature* feature = walk.First(); feature != nullptr; feature = walk.Next()) {
            const auto* typed = dynamic_cast<const tTypedFeature*>(feature);
            const tDictionaryFeatureType* type = typed ? typed->GetDictionaryFeature() : nullptr;
            if (type != nullptr && type->GetName() == "Road") {
                // The size is taken before the insertion, because operator[] adds the key and the
                // rank would otherwise come out one too high.
                const int next = static_cast<int>(order.size());
                order[feature->GetEntryIndex()] = next;
            }
        }
        return order;
    }
    // Picks an entry by its text, as a user would. Qt emits activated only for a user's choice,
    // not for setCurrentIndex, so the signal is emitted by hand for the form to hear it.
    static void Choose(QComboBox& combo, const char* text)
    {
        const int index = combo.findText(QString::fromLatin1(text));
        ASSERT_GE(index, 0) << text;
        combo.setCurrentIndex(index);
        emit combo.activated(index);
    }
    /// Road, TOLL_RD, the first operator, Y.
    static void TollRoads(CFeatureViewBase& form)
    {
        // The order matters: the feature type comes first, then its attribute, then the operator
        // and value that belong to that attribute.
        Choose(*form.GetCombo(CFeatureViewBase::kFeatureTypeCombo), "Road");
        Choose(*form.GetCombo(CFeatureViewBase::kAttributeCombo), "TOLL_RD");
        form.GetCombo(CFeatureViewBase::kOperatorCombo)->setCurrentIndex(0);
        Choose(*form.GetCombo(CFeatureViewBase::kMenuCombo), "Y");
    }
    // Counts the roads matching the form's present criteria, either the live ones or, with deleted
    // set, the deleted ones. After a delete the same ten roads move from the first count to the
    // second.
    [[nodiscard]] std::int32_t CountTolls(CFeatureViewBase& form, bool deleted) const
    {
        // Starts at -1, so a search that never sets the count cannot pass for one that found
        // nothing.
        std::int32_t count = -1;
        EXPECT_FALSE(form.GetSearch().CountMatches(form.GetCriteria(), deleted, count).IsSet());
        return count;
    }

    plat::BeepRecorder m_beeps;
    // Kept for the tests that open the same file a second time.
    QString m_path;
};

TEST_F(SearchWindows, FindFeatureStepsThroughTheTollRoads)
{
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FIND_FEATURE));
    auto* view = m_windows->FindView<CFindFeatureView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetKind(), CWindowManager::kFindFeature);
    CFindFeatureForm& form = view->GetForm();
    TollRoads(form);
    const std::map<std::int32_t, int> order = RoadOrder();
    std::vector<int> found;
    // The sample has ten toll roads, so each of these finds must hit. After a find the form has to
    // stand on Next, which is what makes the following OnFind go on from the selected road.
    for (int i = 0; i < 10; ++i) {
        form.OnFind();
        ASSERT_NE(Selection().GetSelectedFeature(), nullptr);
        // at() throws when the selected feature is not a road, so a wrong hit fails the test
        // instead of adding an entry.
        found.push_back(order.at(Selection().GetSelectedFeature()->GetEntryIndex()));
        EXPECT_TRUE(form.GetModes().GetButton(tFeatureSearch::kNext)->isChecked());
    }
    // Compares ranks in sequence, so a road that is skipped, repeated or found out of order fails,
    // not just a wrong number of hits.
    EXPECT_EQ(found, DumpMatches("roads", "TOLL_RD", IsY));
    EXPECT_TRUE(Texts().empty());
    // The eleventh find has no road left and must give exactly one message, naming the feature
    // type.
    form.OnFind();
    ASSERT_EQ(Texts().size(), 1U);
    EXPECT_EQ(Texts().back(), LoadResString(6080).arg(QStringLiteral("Road")));
    // Last finds the tenth road again and turns the mode to Previous, so that further finds would
    // walk backwards from there.
    form.GetModes().SetMode(tFeatureSearch::kLast);
    form.OnFind();
    EXPECT_TRUE(form.GetModes().GetButton(tFeatureSearch::kPrevious)->isChecked());
    EXPECT_EQ(order.at(Selection().GetSelectedFeature()->GetEntryIndex()), found.back());
}

TEST_F(SearchWindows, FindNoteFindsBothBajas)
{
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FIND_NOTE));
    auto* view = m_windows->FindView<CFindNoteView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetKind(), CWindowManager::kFindNote);
    CFindNoteForm& form = view->GetForm();
    // Reads the selection anew on every call. With nothing selected, or a feature that is not a
    // note, it gives an empty string, so the comparison fails without a null pointer being
    // followed.
    const auto selected = [this] {
        const auto* note = dynamic_cast<const tNoteFeature*>(Selection().GetSelectedFeature());
        return note ? QString::fromStdString(note->GetNoteText()) : QString();
    };
    // Typed in lower case while the notes begin with a capital, so the search has to ignore case.
    form.GetTextEdit().setText(QStringLiteral("baja"));
    form.OnFind();
    EXPECT_EQ(selected(), QStringLiteral("Baja California Norte"));
    form.OnFind();
    EXPECT_EQ(selected(), QStringLiteral("Baja California Sur"));
    EXPECT_TRUE(Texts().empty());
    form.GetTextEdit().setText(QStringLiteral("zzz"));
    form.OnFind();
    ASSERT_EQ(Texts().size(), 1U);
    EXPECT_EQ(Texts().back(), LoadResString(6079).arg(QStringLiteral("zzz")));
    // Close takes the window away once its click has been handled.
    auto* close = form.findChild<QPushButton*>(QStringLiteral("close"));
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_TRUE(m_windows->IsOpen(CWindowManager::kFindNote));
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_windows->IsOpen(CWindowManager::kFindNote));
}

TEST_F(SearchWindows, DeleteFeaturesGoesPastRefusedSelections)
{
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_DELETE_FEATURES));
    auto* view = m_windows->FindView<CDeleteFeaturesView>();
    ASSERT_NE(view, nullptr);
    CDeleteFeaturesForm& form = view->GetForm();
    TollRoads(form);
    // A toll-free road is selected, and Edit Feature keeps its edits: every
    // selection change is refused.
    const std::map<std::int32_t, int> order = RoadOrder();
    // The map is sorted by entry index, so this is the road with the lowest one. The test needs it
    // to be toll-free: it must still be selected and live after the delete.
    const std::int32_t freeRoad = order.begin()->first;
    Selection().SelectFeatureByIndex(freeRoad, 0);
    struct Refuser
    {
        CSelectionManager& selection;
        void On(tSelection* /*next*/) { selection.VetoSelectionChange(); }
    } refuser{Selection()};
    {
        // The subscription lasts only for this block, so selection changes are refused during the
        // delete and allowed again for the steps that follow.
        const tSubscription veto =
            Selection().GetChangingNotifier().SubscribeScoped(&refuser, &Refuser::On);
        m_boxes.Answer(plat::IDYES);
        form.OnDelete();
    }
    ASSERT_EQ(Texts().size(), 1U);
    EXPECT_EQ(Texts().back(), LoadResString(6085).arg(10).arg(QStringLiteral("Road")));
    // No live toll road remains and all ten count as deleted, though no selection change was let
    // through meanwhile.
    EXPECT_EQ(CountTolls(form, false), 0);
    EXPECT_EQ(CountTolls(form, true), 10);
    ASSERT_NE(Selection().GetSelectedFeature(), nullptr);
    EXPECT_EQ(Selection().GetSelectedFeature()->GetEntryIndex(), freeRoad);
    EXPECT_FALSE(Selection().GetSelectedFeature()->IsDeleted());
    // Nothing left to delete; Restore asks about the ten (No here).
    form.OnDelete();
    EXPECT_EQ(Texts().back(), LoadResString(6086).arg(QStringLiteral("Road")));
    m_boxes.Answer(plat::IDNO);
    form.OnRestore();
    EXPECT_EQ(Texts().back(), LoadResString(6087).arg(10).arg(QStringLiteral("Road")));
    EXPECT_EQ(CountTolls(form, true), 10);

    // Saved, closed and opened again: the ten stay deleted, the rest live.
    tDataFileCommands& commands = m_windows->GetDocument()->GetDataFileCommands();
    ASSERT_TRUE(commands.SaveCommand());
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_CLOSE));
    EXPECT_FALSE(Features().GetDataFile().IsOpen());
    // The window stays open when the file closes, but its lists came from that file and must be
    // empty, with the operator disabled.
    EXPECT_EQ(form.GetCombo(CFeatureViewBase::kFeatureTypeCombo)->count(), 0);
    EXPECT_EQ(form.GetCombo(CFeatureViewBase::kAttributeCombo)->count(), 0);
    EXPECT_FALSE(form.GetControl(CFeatureViewBase::kOperatorCombo)->isEnabled());
    ASSERT_TRUE(commands.OpenPath(m_path));
    const std::string dump = velmor::test::DumpStore(Features(), CtTime::FromParts(2030, 6, 1));
    std::size_t deleted = 0;
    // Counts the dump's lines that end in " deleted". Each search resumes one character after the
    // last hit, so no line is counted twice.
    for (std::size_t at = dump.find(" deleted\n"); at != std::string::npos;
         at = dump.find(" deleted\n", at + 1)) {
        ++deleted;
    }
    EXPECT_EQ(deleted, 10U);
    EXPECT_EQ(RoadOrder().size(), 105U);
    // Closing the file emptied the lists, so the criteria have to be chosen again before anything
    // is counted.
    TollRoads(form);
    EXPECT_EQ(CountTolls(form, false), 0);
    EXPECT_EQ(CountTolls(form, true), 10);
}

TEST_F(SearchWindows, CancelHalfWayKeepsWhatWasDone)
{
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_DELETE_FEATURES));
    CDeleteFeaturesForm& form = m_windows->FindView<CDeleteFeaturesView>()->GetForm();
    TollRoads(form);
    // The progress dialog's Cancel is pressed once it has been asked four
    // times.
    velmor::test::tFakeProgressHost progress;
    progress.m_cancelAfter = 4;
    // Puts the fake in place as the progress host for the rest of the test. It is declared after
    // the fake and so goes first, and the service never outlives the object it refers to.
    const plat::ServiceScope<CtProgressHost> progressScope(progress);
    m_boxes.Answer(plat::IDYES);
    form.OnDelete();
    const std::int32_t deleted = CountTolls(form, true);
    // Only the bounds are fixed, not how many roads go before the cancel. The two counts must
    // still add up to ten: with 4 deleted, 6 have to be live.
    EXPECT_GT(deleted, 0);
    EXPECT_LT(deleted, 10);
    EXPECT_EQ(CountTolls(form, false), 10 - deleted);
    EXPECT_EQ(progress.m_captions.back(), LoadResString(6090));
    // A cancelled run must end its progress exactly once too.
    EXPECT_EQ(progress.m_ended, 1);
}

TEST_F(SearchWindows, WindowsFilledInAsPictures)
{
    // The three windows filled in as a user leaves them, each frame saved as
    // a picture beside the test binary (look at them under xvfb-run).
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FIND_FEATURE));
    CFindFeatureForm& find = m_windows->FindView<CFindFeatureView>()->GetForm();
    TollRoads(find);
    find.OnFind();
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_DELETE_FEATURES));
    CDeleteFeaturesForm& remove = m_windows->FindView<CDeleteFeaturesView>()->GetForm();
    Choose(*remove.GetCombo(CFeatureViewBase::kFeatureTypeCombo), "City");
    Choose(*remove.GetCombo(CFeatureViewBase::kAttributeCombo), "POPULATION");
    // POPULATION is numeric, so its value goes into the number edit rather than the menu list that
    // took the "Y" of TOLL_RD.
    remove.GetCombo(CFeatureViewBase::kOperatorCombo)->setCurrentIndex(3);
    static_cast<QLineEdit*>(remove.GetControl(CFeatureViewBase::kNumberEdit))
        ->setText(QStringLiteral("1000000"));
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FIND_NOTE));
    CFindNoteForm& note = m_windows->FindView<CFindNoteView>()->GetForm();
    note.GetTextEdit().setText(QStringLiteral("baja"));
    note.OnFind();
    // Lets pending layout and paint events run, so the pictures show the finished windows.
    QCoreApplication::processEvents();
    const std::pair<int, const char*> kinds[] = {
        {CWindowManager::kFindFeature, "find-feature"},
        {CWindowManager::kDeleteFeatures, "delete-features"},
        {CWindowManager::kFindNote, "find-note"}};
    for (const auto& [kind, name] : kinds) {
        QWidget* frame = m_windows->GetWindow(kind);
        ASSERT_NE(frame, nullptr) << name;
        EXPECT_GT(frame->width(), 200) << name;
        const QString file = velmor::test::OutputFolder() + QStringLiteral("/search-")
                             + QString::fromLatin1(name) + QStringLiteral(".png");
        EXPECT_TRUE(frame->grab().save(file)) << name;
    }
}

TEST_F(SearchWindows, TheIdleTextIsTheSystemAtStartAndAfterAFind)
{
    CMainStatusBar* bar = m_frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    QWidget* under = nullptr;
    // Replaces the lookup of the widget under the pointer. The lambda holds a reference, so
    // assigning to under later moves the pointer as far as the bar can tell.
    bar->SetWidgetAtCursor([&under] { return under; });
    const QString system = GetCommonSettings().GetCoordSysSettings().GetDescription();
    // The Map's measure tool, made with the Map, writes no readout in
    // select mode.
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_MAP));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->GetMessageText(), system);
    SaveScreen(QStringLiteral("screen-status-after-start"));

    // "Feature found" while the pointer is on Find Feature, then the system.
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FIND_FEATURE));
    CFindFeatureForm& form = m_windows->FindView<CFindFeatureView>()->GetForm();
    TollRoads(form);
    under = &form;
    auto* find = form.findChild<QPushButton*>(QStringLiteral("find"));
    ASSERT_NE(find, nullptr);
    find->click();
    ASSERT_NE(Selection().GetSelectedFeature(), nullptr);
    EXPECT_EQ(bar->GetMessageText(), LoadResString(6083));
    ASSERT_TRUE(bar->IsTimerSet(CMainStatusBar::kHoverTimer));
    // The timer's handler is called directly, so the test need not wait for it. With the pointer
    // still on the form the message has to stay.
    bar->OnTimer(CMainStatusBar::kHoverTimer);
    EXPECT_EQ(bar->GetMessageText(), LoadResString(6083));
    under = nullptr;
    bar->OnTimer(CMainStatusBar::kHoverTimer);
    EXPECT_EQ(bar->GetMessageText(), system);
    EXPECT_EQ(bar->GetIdleText(), system);
}

TEST_F(SearchWindows, WindowsOpenLargeEnoughForTheirForms)
{
    // A Find Note placement of 100 x 100 pixels, none for the Map, and for
    // the Time Line the default placement a run that never opened it saved.
    (void)m_app->ExitInstance();
    // The first program has to be gone before the layout is rewritten, or the placements it saves
    // could replace the ones set below.
    m_app.reset();
    ForgetLayout();
    {
        CtRegistry registry = UserRegistry();
        ASSERT_TRUE(registry.SetString(kLayoutSection, QStringLiteral("Find Note"),
                                       QStringLiteral("100 100 100 100 0 0")));
        ASSERT_TRUE(registry.SetString(kLayoutSection, QStringLiteral("Time Line"),
                                       QStringLiteral("100 100 200 200 0 0")));
        // Written out before the next program starts and reads its placements.
        ASSERT_TRUE(registry.Flush());
    }
    ASSERT_TRUE(StartOnFile(m_app, m_path, CtCoordinateSystem::Utm(14, true)));
    // The old pointers led into the program destroyed above, so both are fetched again from the
    // new one.
    m_frame = m_app->GetMainFrame();
    m_windows = m_app->GetWindowManager();

    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FIND_NOTE));
    QCoreApplication::processEvents();
    auto* note = m_windows->FindView<CFindNoteView>();
    ASSERT_NE(note, nullptr);
    // The stored placement is too small for the form, so the window has to grow to at least the
    // form's minimum size.
    const QSize form = note->GetForm().minimumSizeHint();
    EXPECT_GE(note->GetForm().width(), form.width());
    EXPECT_GE(note->GetForm().height(), form.height());
    SaveScreen(QStringLiteral("screen-find-note"));
    EXPECT_TRUE(m_windows->GetWindow(CWindowManager::kFindNote)
                    ->grab()
                    .save(velmor::test::OutputFolder() + QStringLiteral("/find-note-placed.png")));

    // The Map the upper half of the client area, the Time Line below it.
    const QSize client = m_frame->GetMdiArea().viewport()->size();
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_MAP));
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_TIME_LINE));
    QCoreApplication::processEvents();
    const QRect map = m_windows->GetWindow(CWindowManager::kMap)->geometry();
    const QRect line = m_windows->GetWindow(CWindowManager::kTimeLine)->geometry();
    // The halving drops the remainder: a client height of 601 gives a Map of 300.
    EXPECT_EQ(map, QRect(0, 0, client.width(), client.height() / 2));
    EXPECT_EQ(line.width(), client.width());
    // QRect::bottom() is top + height - 1, so a Map 300 high ends at 299 and a Time Line starting
    // at 300 passes.
    EXPECT_GE(line.top(), map.bottom());
}

}  // namespace
