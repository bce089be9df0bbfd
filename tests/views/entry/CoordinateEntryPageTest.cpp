#include "../timeline/TimeLineFixture.h"
#include "core/formats/DisplayFormats.h"
#include "core/formats/PositionEntryPanel.h"
#include "data/features/OpenFeature.h"
#include "data/features/Position.h"
#include "mapview/MapState.h"
#include "mapview/capture/CaptureController.h"
#include "platform/user/MessageBoxRecorder.h"
#include "views/ui/entry/CoordinateEntryPage.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180;

class tCountSheet final : public tCoordinateEntrySheet
{
public:
    void SetCountText(int value) override { count = value; }
    int count = -1;
};

/// The time-line survey file opened read-write (UTM 31 north), a capture
/// controller without windows and the entry page over them.
class CoordinateEntryPageTest : public timelinetest::DocumentFixture
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Open(timelinetest::TimeLineFile()), 0);
        ASSERT_TRUE(capture.IsActive());
        m_state.SetHasData(true);
    }

    void MakePage()
    {
        m_page = std::make_unique<CCoordinateEntryPage>(nullptr, m_sheet, m_controller, features,
                                                        &m_state, &selection);
        ASSERT_TRUE(m_page->Create());
    }

    /// Types a WGS 84 place into the panel as grid values.
    void Type(double latitude, double longitude)
    {
        CtPosition place(CtCoordinateSystem::Utm(31, true));
        ASSERT_TRUE(place.SetLatLongHeight(latitude * kDegree, longitude * kDegree, 10.0));
        m_page->GetPanel()->SetPosition(place);
        // As typed: what the edits show now is read again.
        m_page->GetPanel()->SetFilled(true);
    }

    [[nodiscard]] double FirstLatitude()
    {
        tOpenFeature* open = features.GetOpenFeature();
        for (std::int32_t i = 0; open != nullptr && i < open->GetPositionCount(); ++i) {
            if (tPosition* position = open->GetPosition(i); position && !position->IsDeleted()) {
                return position->GetPoint().x / kDegree;
            }
        }
        return 0.0;
    }

    plat::MessageBoxRecorder m_boxes;
    tDisplayFormats m_formats{m_hub, QLocale(QStringLiteral("en_GB"))};
    plat::ServiceScope<tDisplayFormats> m_formatsScope{m_formats};
    tMapState m_state;
    tCaptureController m_controller{features, capture, selection, symbology};
    tCountSheet m_sheet;
    std::unique_ptr<CCoordinateEntryPage> m_page;
};

// A point keeps one position: a new one replaces it. A capture that
// refuses keeps the old position, the count and the typed text.
TEST_F(CoordinateEntryPageTest, APointsPositionIsReplacedOnlyWhenTheCaptureTakesTheNewOne)
{
    m_controller.StartCapture(0, 0);
    MakePage();
    ASSERT_NE(features.GetOpenFeature(), nullptr);
    ASSERT_TRUE(features.GetOpenFeature()->IsPointFeature());
    EXPECT_FALSE(m_page->GetDlgItem(CCoordinateEntryPage::kDeleteLastButton)->isEnabled());

    Type(1.0, 3.0);
    ASSERT_TRUE(m_page->LogEnteredPosition(true));
    EXPECT_EQ(m_sheet.count, 1);
    Type(1.5, 3.0);
    ASSERT_TRUE(m_page->LogEnteredPosition(false));
    EXPECT_EQ(m_sheet.count, 1);
    EXPECT_NEAR(FirstLatitude(), 1.5, 1e-7);

    // The capture refuses (the file dropped from capture).
    features.GetDataFile().Notify(tRVXDataFile::kEventDropped, 0);
    ASSERT_FALSE(capture.IsActive());
    Type(2.0, 3.0);
    const QString typed = m_page->GetDlgItemText(CCoordinateEntryPage::kEdits[0]);
    EXPECT_FALSE(m_page->LogEnteredPosition(true));
    EXPECT_EQ(m_sheet.count, 1);
    EXPECT_NEAR(FirstLatitude(), 1.5, 1e-7);
    EXPECT_EQ(m_page->GetDlgItemText(CCoordinateEntryPage::kEdits[0]), typed);
}

// Positions of a line count up; delete last takes the last one away with
// the second mark; a bad entry logs nothing.
TEST_F(CoordinateEntryPageTest, LineCountsAndDeleteLast)
{
    m_controller.StartCapture(1, 0);
    MakePage();
    EXPECT_EQ(m_sheet.count, 0);
    EXPECT_FALSE(m_page->GetDlgItem(CCoordinateEntryPage::kDeleteLastButton)->isEnabled());
    for (int i = 0; i < 3; ++i) {
        Type(1.0 + i * 0.001, 3.0);
        ASSERT_TRUE(m_page->LogEnteredPosition(true));
    }
    EXPECT_EQ(m_sheet.count, 3);
    EXPECT_TRUE(m_page->GetDlgItem(CCoordinateEntryPage::kDeleteLastButton)->isEnabled());
    m_page->DeleteLastPosition();
    EXPECT_EQ(m_sheet.count, 2);

    m_page->SetDlgItemText(CCoordinateEntryPage::kEdits[0], QStringLiteral("nan"));
    EXPECT_FALSE(m_page->LogEnteredPosition(true));
    EXPECT_EQ(m_sheet.count, 2);
    EXPECT_EQ(m_boxes.Boxes().size(), 1U);
}

// Without an open feature both buttons are disabled; the map box holds one
// lock of the map state exactly while it is checked, and a map that loses
// its data unchecks and disables it.
TEST_F(CoordinateEntryPageTest, NoFeatureAndTheMapBoxLock)
{
    MakePage();
    EXPECT_FALSE(m_page->GetDlgItem(CCoordinateEntryPage::kLogButton)->isEnabled());
    EXPECT_FALSE(m_page->GetDlgItem(CCoordinateEntryPage::kDeleteLastButton)->isEnabled());
    m_page.reset();

    m_controller.StartCapture(1, 0);
    MakePage();
    const std::int32_t locks = m_state.GetLockCount();
    m_page->CheckDlgButton(CCoordinateEntryPage::kMapBox, true);
    m_page->OnMapBox();
    EXPECT_EQ(m_state.GetLockCount(), locks + 1);
    EXPECT_TRUE(m_controller.IsFromMap());
    EXPECT_FALSE(m_page->GetDlgItem(CCoordinateEntryPage::kLogButton)->isEnabled());

    // Each point selected on the map is logged at once and stays shown.
    for (int i = 0; i < 2; ++i) {
        CtPosition place(CtCoordinateSystem::Utm(31, true));
        ASSERT_TRUE(place.SetLatLongHeight((1.0 + i * 0.001) * kDegree, 3.0 * kDegree, 10.0));
        selection.SelectPoint(&place);
    }
    EXPECT_EQ(m_sheet.count, 2);
    EXPECT_FALSE(m_page->GetDlgItemText(CCoordinateEntryPage::kEdits[0]).isEmpty());

    m_state.SetHasData(false);
    m_state.Notify(tMapState::kDataChanged);
    EXPECT_FALSE(m_page->IsDlgButtonChecked(CCoordinateEntryPage::kMapBox));
    EXPECT_FALSE(m_page->GetDlgItem(CCoordinateEntryPage::kMapBox)->isEnabled());
    EXPECT_EQ(m_state.GetLockCount(), locks);
    EXPECT_FALSE(m_controller.IsFromMap());
    // No longer from the map: a selection only changes the selection.
    CtPosition place(CtCoordinateSystem::Utm(31, true));
    ASSERT_TRUE(place.SetLatLongHeight(1.5 * kDegree, 3.0 * kDegree, 10.0));
    selection.SelectPoint(&place);
    EXPECT_EQ(m_sheet.count, 2);
}

}  // namespace
