/*
 * Drives a capture controller over a real feature store in a temporary folder, with recorders
 * standing in for its windows and for message boxes. A test sets what the recorders will answer,
 * starts or finishes a feature through the controller, then compares capture depth, window state
 * and the counts of posted requests and boxes. The recorders keep their counts for the whole test,
 * so later checks compare against a number taken beforehand. The last two tests open the real type
 * dialog instead and work on its controls from inside its own event loop.
 */
#include "ConfigurationFolder.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"
#include "core/settings/ProgramSettings.h"
#include "data/capture/DataCapture.h"
#include "data/entries/CapturePosition.h"
#include "data/entries/FeatureStartEntry.h"
#include "data/entries/PositionEntry.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureManager.h"
#include "data/features/OpenFeature.h"
#include "data/file/EntryIndex.h"
#include "data/file/FeatureStore.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/SelectionManager.h"
#include "mapview/capture/CaptureController.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/FeatureTypeStyleList.h"
#include "mapview/symbology/SymbolSet.h"
#include "mapview/ui/SelectFeatureTypeDialog.h"
#include "platform/user/MessageBox.h"
#include "resources/ResourceIds.h"
#include "support/TestEnv.h"

#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

/// The Enter Attributes view: records what it was given, answers the close
/// question as told.
class RecordingView final : public tEnterAttributesTarget
{
public:
    // The attributes are destroyed when this returns, so only the type index is read out and kept.
    void SetFeature(std::unique_ptr<tFeatureAttributes> attributes,
                    std::int32_t from,
                    tFeatureTypeStyleList& /*tracker*/) override
    {
        featureType = attributes->GetFeatureTypeIndex();
        source = from;
    }
    // Counts before answering, so a test can tell a view that refused from one that was not asked.
    bool QueryCloseForCapture() override
    {
        ++asked;
        return agree;
    }
    // Stays -1 until a feature is handed over, which is how a test proves that the view was given
    // nothing.
    std::int32_t featureType = -1;
    std::int32_t source = -1;
    int asked = 0;
    bool agree = false;
};

/// The windows of capture as a log: the dialog answers the next choice.
class RecordingWindows final : public tCaptureWindows
{
public:
    // The answer is not used up: it is given again on each call until a test changes it. An empty
    // choice is the user cancelling.
    std::optional<tChoice> ChooseFeature(CSelectionManager& /*selection*/,
                                         tFeatureTypeStyleList& styles,
                                         std::int32_t featureType) override
    {
        offered = static_cast<int>(styles.GetTypes(false, false).size());
        preselected = featureType;
        return choice;
    }
    // Hands out the same view on every opening, so its fields carry over from one feature to the
    // next.
    tEnterAttributesTarget* OpenEnterAttributes() override
    {
        open = true;
        return &view;
    }
    [[nodiscard]] bool IsEnterAttributesOpen() const override { return open; }
    // The interface wants a mutable view from a const method, hence the cast; null means the
    // window is closed.
    [[nodiscard]] tEnterAttributesTarget* FindEnterAttributes() const override
    {
        return open ? const_cast<RecordingView*>(&view) : nullptr;
    }
    // Closes without consulting the view, so `agree` affects only QueryCloseForCapture.
    bool CloseEnterAttributes() override
    {
        open = false;
        return true;
    }
    // Only counts the request. No further feature starts by itself, and the depth a test reads
    // afterwards is that of its own capture.
    void PostNextFeature() override { ++posted; }

    std::optional<tChoice> choice;
    int offered = 0;
    // Starts at -2 because -1 is a real argument, meaning no type to preselect; finding -1
    // therefore proves that the dialog was asked.
    std::int32_t preselected = -2;
    bool open = false;
    int posted = 0;
    RecordingView view;
};

/// Pole (point), Road (line) and Lake (area) in a working store, with the
/// document's managers and the controller over recording windows.
class CaptureControllerTest : public ConfigurationFolderTest
{
protected:
    // The members are already built when this body runs, before the types are added, so the
    // changes are announced through Notify. Type indexes follow the order of the list: 0 Pole, 1
    // Road, 2 Lake.
    CaptureControllerTest()
    {
        const QString path =
            velmor::test::MakeTempDir(QStringLiteral("capture")) + QStringLiteral("/wdvel~db.dat");
        EXPECT_FALSE(File().GetFeatureStore().CreateStore(path).IsError());
        const std::unique_ptr<tDataDictionary> made =
            Dictionary({{"Pole", 0}, {"Road", 1}, {"Lake", 2}});
        for (std::int32_t i = 0; i < made->GetFeatureTypeCount(); ++i) {
            // Each record goes into a new item because `made` owns its own items and is gone when
            // the constructor ends.
            File().GetDataDictionary().AddFeatureType(
                std::make_unique<tDictionaryFeatureType>(made->GetFeatureTypeAt(i)->GetRecord()));
        }
        File().Notify(tRVXDataFile::kEventDictionary, -1);
        m_manager.StartNotInFeature();
        File().Notify(tRVXDataFile::kEventRead, 0);
        m_controller.SetWindows(&m_windows);
    }

    tRVXDataFile& File() { return m_manager.GetDataFile(); }

    /// Positions added to the open feature as a receiver would.
    void Positions(int count)
    {
        // Each x is 1e-5 further than the last, so no two positions of a call coincide; y and z
        // stay the same.
        for (int i = 0; i < count; ++i) {
            tCapturePosition input;
            input.x = 0.8 + i * 1e-5;
            input.y = 0.2;
            input.z = 100;
            tPositionEntry entry = tPositionEntry::MakeFromInput(input, 0.0, false);
            m_manager.AddPositionRecord(entry, false);
        }
    }

    tFeatureAttributes Attributes(std::int32_t type)
    {
        return tFeatureAttributes(File().GetDataDictionary(), type);
    }

    tProgramSettings m_settings;
    // Members are initialised in declaration order and the later ones take references to the
    // earlier ones, so this order must be kept. The clock passed in returns a default CtTime
    // instead of the current time.
    CFeatureManager m_manager{m_settings, nullptr, nullptr, [] {
                                  return CtTime();
                              }};
    CSelectionManager m_selection{m_manager, nullptr, nullptr};
    tSymbolSet m_symbols{nullptr};
    CFeatureSymbology m_symbology{m_manager.GetDataFile(), m_symbols};
    CDataCapture m_capture{m_manager};
    tCaptureController m_controller{m_manager, m_capture, m_selection, m_symbology};
    RecordingWindows m_windows;
};

TEST_F(CaptureControllerTest, TheChosenTypeIsCapturedAndCancellingForgetsIt)
{
    // Type 1 is Road and 2 is the attribute source; both must reach the view unchanged.
    m_windows.choice = tCaptureWindows::tChoice{1, 2};
    m_controller.OnNewFeature();
    EXPECT_EQ(m_windows.offered, 3);
    EXPECT_EQ(m_windows.preselected, -1);
    EXPECT_EQ(m_controller.GetCurrentFeatureType(), 1);
    EXPECT_EQ(m_capture.GetDepth(), 1);
    EXPECT_TRUE(m_windows.open);
    EXPECT_EQ(m_windows.view.featureType, 1);
    EXPECT_EQ(m_windows.view.source, 2);
    // Ending with false drops the feature: the window closes, but no next feature is requested.
    m_controller.EndFeature(false);
    EXPECT_EQ(m_capture.GetDepth(), 0);
    EXPECT_FALSE(m_windows.open);
    EXPECT_EQ(m_windows.posted, 0);

    // Cancelling clears the current type to -1, while the type used last is kept separately and
    // still preselects Road.
    m_windows.choice.reset();
    m_controller.OnNewFeature();
    EXPECT_EQ(m_windows.preselected, 1) << "the type used last";
    EXPECT_EQ(m_controller.GetCurrentFeatureType(), -1);
    EXPECT_EQ(m_capture.GetDepth(), 0);
}

TEST_F(CaptureControllerTest, TooFewPositionsAskBeforeTheFeatureIsFinished)
{
    // A line needs two positions, an area three and a point one. A feature with none at all gets
    // its own wording instead of the minimum.
    const struct
    {
        std::int32_t type;
        int positions;
        QString question;  // empty: none asked
    } cases[] = {
        {1, 1, QStringLiteral("This feature needs at least 2 positions.")},
        {1, 0, QStringLiteral("No positions have been logged for this feature.")},
        {2, 2, QStringLiteral("This feature needs at least 3 positions.")},
        {2, 3, QString()},
        {0, 1, QString()},
    };
    for (const auto& c : cases) {
        // Names the failing case by number: Lake with two positions shows as 22.
        SCOPED_TRACE(c.type * 10 + c.positions);
        m_controller.StartCapture(c.type, 0);
        Positions(c.positions);
        // Taken before the refused attempt, so the check for one more at the end also proves that
        // answering No posted nothing.
        const int posted = m_windows.posted;
        if (!c.question.isEmpty()) {
            m_boxes.Answer(plat::IDNO);
            m_controller.AddFeature(Attributes(c.type));
            // Stops the test here if no box was shown, since back() on an empty list is undefined.
            ASSERT_FALSE(m_boxes.Boxes().empty());
            EXPECT_EQ(m_boxes.Boxes().back().text,
                      c.question + QStringLiteral("\n\nDo you want to finish the feature anyway?"));
            EXPECT_EQ(m_capture.GetDepth(), 1) << "No keeps the feature open";
            EXPECT_TRUE(m_windows.open);
            m_boxes.Answer(plat::IDYES);
        }
        // Counted after the No, so only the box of the second attempt is measured: one more if a
        // question is due, none otherwise.
        const std::size_t boxes = m_boxes.Boxes().size();
        m_controller.AddFeature(Attributes(c.type));
        EXPECT_EQ(m_boxes.Boxes().size(), boxes + (c.question.isEmpty() ? 0U : 1U));
        EXPECT_EQ(m_capture.GetDepth(), 0);
        EXPECT_FALSE(m_windows.open);
        EXPECT_EQ(m_windows.posted, posted + 1);
    }
}

TEST_F(CaptureControllerTest, AClosingFileAsksTheViewOnlyForOneCapturedFeature)
{
    m_controller.StartCapture(1, 0);
    m_controller.StartCapture(0, 0);
    EXPECT_TRUE(File().QueryClose()) << "a nested feature: nothing is asked";
    EXPECT_EQ(m_windows.view.asked, 0);
    // Drops the nested Pole and leaves Road as the one open feature, from where the view's answer
    // decides whether the file may close.
    EXPECT_TRUE(m_capture.AbandonFeature());

    m_windows.view.agree = false;
    EXPECT_FALSE(File().QueryClose());
    EXPECT_EQ(m_windows.view.asked, 1);
    m_windows.view.agree = true;
    EXPECT_TRUE(File().QueryClose());
}

TEST_F(CaptureControllerTest, AFullStoreStartsNoCaptureAndKeepsAFeatureItCouldNotFinish)
{
    // Room for one entry: not for a start and its end.
    const std::int32_t limit = File().GetEntryCount() + 1;
    // With 5 entries already stored the limit would be 6: the start would fit but its end would
    // not, so capture must refuse at once and quote 6 in its message.
    File().GetFeatureStore().LimitEntries(limit);
    const std::size_t boxes = m_boxes.Boxes().size();
    m_windows.choice = tCaptureWindows::tChoice{1, 0};
    m_controller.OnNewFeature();
    EXPECT_EQ(m_capture.GetDepth(), 0);
    EXPECT_FALSE(m_windows.open) << "no attributes to enter";
    EXPECT_EQ(m_windows.view.featureType, -1);
    ASSERT_EQ(m_boxes.Boxes().size(), boxes + 1);
    EXPECT_EQ(m_boxes.Boxes().back().text,
              FormatMessage(LoadResString(str::kMessageStoreFull), {QString::number(limit)}));

    // An end the store refuses (its limit lowered under the room capture
    // kept): Apply leaves the feature and its window open.
    File().GetFeatureStore().LimitEntries(tEntryIndex::kCapacity);
    m_controller.StartCapture(0, 0);
    Positions(1);
    // The limit now equals the entries in use, so the end record has no room left.
    File().GetFeatureStore().LimitEntries(File().GetEntryCount());
    m_controller.AddFeature(Attributes(0));
    EXPECT_EQ(m_capture.GetDepth(), 1);
    EXPECT_TRUE(m_windows.open);
    EXPECT_EQ(m_windows.posted, 0);
    // One box came from the refused start and one from the refused end.
    EXPECT_EQ(m_boxes.Boxes().size(), boxes + 2);

    // One more entry is enough, as the start and the position are already stored. The same feature
    // then finishes, which shows that the failed attempt left it intact.
    File().GetFeatureStore().LimitEntries(File().GetEntryCount() + 1);
    m_controller.AddFeature(Attributes(0));
    EXPECT_EQ(m_capture.GetDepth(), 0);
    EXPECT_FALSE(m_windows.open);
    EXPECT_EQ(m_windows.posted, 1);
}

/// Runs the dialog; `act` works on it once it shows, then it ends as the
/// action leaves it (or is cancelled).
int RunDialog(CSelectFeatureTypeDialog& dialog, const std::function<void()>& act)
{
    // The timer fires only once DoModal runs its event loop, and DoModal blocks until the dialog
    // ends, so the captured references stay valid. If the action has already closed the dialog its
    // result stands; otherwise cancelling keeps the test from hanging.
    QTimer::singleShot(0, &dialog, [&] {
        act();
        if (dialog.isVisible()) {
            dialog.EndDialog(plat::ui::IDC_CANCEL);
        }
    });
    return dialog.DoModal();
}

TEST_F(CaptureControllerTest, TheChoiceOfSourceFollowsTheSelectedEntry)
{
    // A finished Road; nothing selected.
    m_controller.StartCapture(1, 0);
    // Two positions are the minimum for a line, so finishing raises no question.
    Positions(2);
    m_controller.AddFeature(Attributes(1));
    CSelectFeatureTypeDialog dialog(nullptr, m_selection, m_controller.GetStyleList(), m_symbols,
                                    -1);
    const int result = RunDialog(dialog, [&] {
        QListWidget* list = dialog.GetList();
        EXPECT_TRUE(list->isEnabled());
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(list->currentRow(), 0) << "no type given: the first";
        EXPECT_FALSE(dialog.GetDlgItem(107)->isEnabled()) << "nothing selected";
        EXPECT_FALSE(dialog.GetDlgItem(108)->isEnabled()) << "no Pole finished";
        // Row 1 is Road, the one type with a finished feature, so button 108 becomes available; on
        // row 2, Lake, it is disabled again.
        list->setCurrentRow(1);
        EXPECT_TRUE(dialog.GetDlgItem(108)->isEnabled());
        dialog.CheckDlgButton(108, true);
        list->setCurrentRow(2);
        EXPECT_FALSE(dialog.GetDlgItem(108)->isEnabled());
        EXPECT_TRUE(dialog.IsDlgButtonChecked(106)) << "a disabled choice returns to new";
        list->setCurrentRow(1);
        // Checked again because the visit to Lake moved the choice to 106. The double-click then
        // accepts the dialog with Road and source 2.
        dialog.CheckDlgButton(108, true);
        // A double-click is a press, a release, the double-click and a
        // release (without it QTest would hold the button down for the
        // tests that follow).
        const QPoint at = list->visualItemRect(list->item(1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    });
    EXPECT_EQ(result, plat::ui::IDC_OK);
    EXPECT_EQ(dialog.GetFeatureType(), 1);
    EXPECT_EQ(dialog.GetAttributeChoice(), 2);
}

TEST_F(CaptureControllerTest, ADictionaryWithoutTypesLeavesOnlyCancel)
{
    // The read event follows the clearing so that listeners see the empty dictionary. The dialog
    // is then given type 1, which no longer exists.
    File().GetDataDictionary().Clear();
    File().Notify(tRVXDataFile::kEventRead, 0);
    CSelectFeatureTypeDialog dialog(nullptr, m_selection, m_controller.GetStyleList(), m_symbols,
                                    1);
    // The action only looks and leaves the dialog open, so the cancel result comes from RunDialog.
    const int result = RunDialog(dialog, [&] {
        EXPECT_FALSE(dialog.GetList()->isEnabled());
        EXPECT_FALSE(dialog.GetDlgItem(CSelectFeatureTypeDialog::kOkId)->isEnabled());
    });
    EXPECT_EQ(result, plat::ui::IDC_CANCEL);
}

}  // namespace
