#include "comui/app/Registry.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ProgramSettings.h"
#include "data/capture/DataCapture.h"
#include "data/capture/Vector.h"
#include "data/entries/CapturePosition.h"
#include "data/entries/PositionEntry.h"
#include "data/features/DataDictionary.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/Feature.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureManager.h"
#include "data/features/NotInFeature.h"
#include "data/features/OpenFeature.h"
#include "data/features/Position.h"
#include "data/file/FeatureStore.h"
#include "data/file/RVXDataFile.h"
#include "data/rvx/RVXFeatureEndRecord.h"
#include "data/rvx/RVXFeatureStartRecord.h"
#include "platform/kernel/ErrnoText.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBeep.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/FileSizeLimit.h"
#include "support/OpenDataFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

namespace {

using velmor::test::Rad;

/// The full survey fixture, with the feature types Pole (point), Road
/// (line) and Park (area), opened read-write, and capture over it.
class DataCaptureTest : public velmor::test::tOpenDataFile
{
protected:
    DataCaptureTest()
    {
        m_subscription = m_capture.SubscribeScoped(this, &DataCaptureTest::OnCapture);
        EXPECT_EQ(Open(velmor::test::FullSurvey()), tRVXDataFile::kDone);
        EXPECT_TRUE(m_capture.IsActive());
        EXPECT_FALSE(m_capture.IsBlocked());
    }

    void OnCapture(std::int32_t code, std::int32_t entry) { m_events.emplace_back(code, entry); }

    static tCapturePosition Typed(double latitude)
    {
        tCapturePosition position;
        position.x = Rad(latitude);
        position.y = Rad(11.0);
        position.z = 400.0;
        position.time = velmor::test::kBaseTime;
        position.manualFlag = 1;
        return position;
    }

    /// The fixture's dictionary, a road and a pole: a file whose save
    /// reads back into as many entries as its store held.
    int OpenRoadAndPole()
    {
        velmor::test::RvxBytes file = velmor::test::SurveyHeader();
        velmor::test::SurveyDictionary(file)
            .Record(48, velmor::test::FeatureStart(2, 1.0F))
            .Record(50, velmor::test::Code("ROAD", 1.0F))
            .Record(29, velmor::test::Position(0.001F, 0.001F, 1.0F, 2.0F))
            .Record(29, velmor::test::Position(0.002F, 0.001F, 1.0F, 3.0F))
            .Record(49, velmor::test::FeatureEnd())
            .Record(48, velmor::test::FeatureStart(1, 4.0F))
            .Record(50, velmor::test::Code("POLE", 4.0F))
            .Record(29, velmor::test::Position(0.003F, 0.001F, 1.0F, 5.0F))
            .Record(49, velmor::test::FeatureEnd());
        const int opened = Open(file.Get());
        m_shown = BoxTexts().size();
        return opened;
    }

    /// Lowers the store's limit to `room` entries more than the file holds:
    /// a file that has grown to the limit. Answers the message of a refusal.
    std::string LeaveRoom(std::int32_t room)
    {
        const std::int32_t limit = File().GetEntryCount() + room;
        File().GetFeatureStore().LimitEntries(limit);
        return FormatMessage(LoadResString(str::kMessageStoreFull), {QString::number(limit)})
            .toStdString();
    }

    /// The texts of the messages shown since the file was opened.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        const std::vector<QString> all = BoxTexts();
        for (std::size_t i = m_shown; i < all.size(); ++i) {
            texts.push_back(all[i].toStdString());
        }
        return texts;
    }

    /// Saves the open file over itself and opens it again under the same
    /// limit: it opens whole, without a message.
    void SaveAndReopen()
    {
        const std::vector<std::string> before = Texts();
        const std::int32_t count = File().GetEntryCount();
        ASSERT_EQ(File().Save(m_path, nullptr), tRVXDataFile::kDone);
        EXPECT_EQ(File().Open(m_path, nullptr, tRVXDataFile::kReadWrite, false),
                  tRVXDataFile::kDone);
        EXPECT_EQ(Texts(), before);
        EXPECT_LE(File().GetEntryCount(), count);
    }

    /// The open point feature holds one live position, at the latitude.
    void ExpectThePoleAt(double latitude)
    {
        tOpenFeature* pole = m_manager.GetOpenFeatureAt(1);
        ASSERT_EQ(pole->GetPositions().size(), 1U);
        EXPECT_FALSE(pole->GetPositions().front()->IsDeleted());
        EXPECT_DOUBLE_EQ(pole->GetPositions().front()->GetPoint().x, Rad(latitude));
    }

    /// The number of live features of the type in the store, and their
    /// positions.
    std::pair<std::int32_t, std::int32_t> CountFeatures(std::int32_t featureType)
    {
        std::pair<std::int32_t, std::int32_t> count;
        for (std::int32_t i = 0; i < File().GetEntryCount(); ++i) {
            const std::unique_ptr<tFeatureAttributes> end = File().LoadAttributeEntry(i);
            if (!end || end->GetFeatureTypeIndex() != featureType || File().IsEntryFlagged(i)
                || File().IsEntryReplaced(i)) {
                continue;
            }
            tFeature* feature = m_manager.GetFeature(i);
            ++count.first;
            count.second += feature != nullptr ? feature->GetPositionCount() : 0;
            m_manager.ReleaseFeature(feature);
        }
        return count;
    }

    std::size_t m_shown = 0;
    plat::RegistryStore m_store{velmor::test::MakeTempDir() + QStringLiteral("/registry.txt")};
    CtRegistry m_registry{QStringLiteral("Wendelmoor"), QString(), m_store};
    tCommonSettings m_hub{m_registry};
    bool m_loaded = [this] {
        static_cast<void>(m_hub.LoadAll());
        return true;
    }();
    plat::ServiceScope<tCommonSettings> m_hubScope{m_hub};
    plat::BeepRecorder m_beeps;
    CDataCapture m_capture{m_manager};
    std::vector<std::pair<std::int32_t, std::int32_t>> m_events;
    tNotifier::tSubscription m_subscription;
};

TEST_F(DataCaptureTest, TypedPositionsAreTakenOnlyWhenSetTypedAndAllowed)
{
    const std::int32_t before = m_capture.GetPositionCount();
    tCapturePosition unset = Typed(47.0);
    unset.z = 1e308;
    tCapturePosition recorded = Typed(47.0);
    recorded.manualFlag = 0;
    EXPECT_FALSE(m_capture.LogPosition(unset));
    EXPECT_FALSE(m_capture.LogPosition(recorded));
    EXPECT_EQ(m_beeps.Count(), 0);

    // With no feature open a position joins the run outside features and
    // capture says nothing.
    EXPECT_TRUE(m_capture.LogPosition(Typed(47.0)));
    EXPECT_EQ(m_beeps.Count(), 1);
    EXPECT_EQ(m_capture.GetPositionCount(), before + 1);
    EXPECT_TRUE(m_events.empty());

    // Closed: refused until the next file is loaded.
    File().Notify(tRVXDataFile::kEventDropped, 0);
    EXPECT_FALSE(m_capture.LogPosition(Typed(47.0)));
    File().Notify(tRVXDataFile::kEventRead, 0);
    EXPECT_TRUE(m_capture.LogPosition(Typed(47.0)));

    // A file opened read-only blocks capture while it stays loaded.
    File().DoClose();
    EXPECT_FALSE(m_capture.IsActive());
    ASSERT_EQ(Open(velmor::test::FullSurvey(), tRVXDataFile::kReadOnly), tRVXDataFile::kDone);
    EXPECT_TRUE(m_capture.IsBlocked());
    EXPECT_FALSE(m_capture.LogPosition(Typed(47.0)));
    EXPECT_EQ(m_beeps.Count(), 2);
}

TEST_F(DataCaptureTest, FeaturesAreOpenedNestedFinishedAndAbandoned)
{
    const std::int32_t road = m_capture.StartFeature(1);
    ASSERT_GE(road, 0);
    EXPECT_EQ(m_capture.GetDepth(), 1);
    EXPECT_TRUE(m_capture.LogPosition(Typed(47.0)));
    EXPECT_TRUE(m_capture.LogPosition(Typed(47.001)));
    EXPECT_EQ(m_capture.GetPositionCount(), 2);

    const std::int32_t pole = m_capture.StartFeature(0);
    ASSERT_GE(pole, 0);
    EXPECT_EQ(m_capture.GetDepth(), 2);
    EXPECT_EQ(m_capture.StartFeature(0), -1) << "a third open feature is refused";
    EXPECT_EQ(m_capture.GetDepth(), 2);
    EXPECT_TRUE(m_capture.AbandonFeature());
    EXPECT_EQ(m_capture.GetDepth(), 1);

    const tFeatureAttributes attributes(File().GetDataDictionary(), 1);
    const std::int32_t finished = m_capture.FinishFeature(attributes);
    // A finished feature is known by its attribute entry, written last.
    EXPECT_GT(finished, pole);
    EXPECT_EQ(m_capture.GetDepth(), 0);
    EXPECT_EQ(m_events, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                            {0, road}, {0, pole}, {2, pole}, {1, finished}}));

    // Nothing open: nothing to finish, abandon or offset.
    EXPECT_EQ(m_capture.FinishFeature(attributes), -1);
    EXPECT_FALSE(m_capture.AbandonFeature());
    EXPECT_FALSE(m_capture.SetOffset(tVector()));
    EXPECT_EQ(m_capture.GetOffset(), nullptr);
    EXPECT_EQ(m_events.size(), 4U);
}

// A feature abandoned before anything was recorded leaves the file as
// unmodified as it found it; anything recorded meanwhile, or a change made
// before it started, keeps the file modified.
TEST_F(DataCaptureTest, AnAbandonedFeatureLeavesTheFileModifiedOnlyWhenSomethingWasRecorded)
{
    const struct
    {
        const char* name;
        bool changedBefore;  // a position logged outside features first
        bool position;       // a position logged into the feature
        bool nested;         // a nested feature finished inside it
        bool modified;
    } cases[] = {
        {"nothing recorded", false, false, false, false},
        {"a position", false, true, false, true},
        {"a nested feature", false, false, true, true},
        {"changed before the start", true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        File().DoClose();
        ASSERT_EQ(Open(velmor::test::FullSurvey()), tRVXDataFile::kDone);
        ASSERT_FALSE(File().GetFeatureStore().IsModified());
        if (c.changedBefore) {
            ASSERT_TRUE(m_capture.LogPosition(Typed(47.0)));
        }
        ASSERT_GE(m_capture.StartFeature(1), 0);
        EXPECT_TRUE(File().GetFeatureStore().IsModified()) << "the start is written at once";
        if (c.position) {
            ASSERT_TRUE(m_capture.LogPosition(Typed(47.001)));
        }
        if (c.nested) {
            ASSERT_GE(m_capture.StartFeature(0), 0);
            ASSERT_GE(m_capture.FinishFeature(tFeatureAttributes(File().GetDataDictionary(), 0)),
                      0);
        }
        ASSERT_TRUE(m_capture.AbandonFeature());
        EXPECT_EQ(File().GetFeatureStore().IsModified(), c.modified);
    }
}

// Each feature open keeps room for its end: what would take that room is
// refused with the store's limit, and whatever was begun can be finished.
TEST_F(DataCaptureTest, AFullStoreRefusesWhatWouldCutAFeatureShortAndSaysSo)
{
    ASSERT_EQ(OpenRoadAndPole(), tRVXDataFile::kDone);
    const std::string full = LeaveRoom(4);
    ASSERT_GE(m_capture.StartFeature(1), 0);
    EXPECT_TRUE(m_capture.LogPosition(Typed(47.0)));
    EXPECT_TRUE(m_capture.LogPosition(Typed(47.001)));
    // Room for the road's end alone: no position, no nested feature.
    const std::int32_t count = File().GetEntryCount();
    EXPECT_FALSE(m_capture.LogPosition(Typed(47.002)));
    EXPECT_EQ(m_capture.StartFeature(0), -1);
    EXPECT_EQ(File().GetEntryCount(), count);
    EXPECT_EQ(m_capture.GetDepth(), 1);
    EXPECT_EQ(m_capture.GetPositionCount(), 2);
    EXPECT_EQ(m_beeps.Count(), 2);

    ASSERT_GE(m_capture.FinishFeature(tFeatureAttributes(File().GetDataDictionary(), 1)), 0);
    // Full: nothing outside features either.
    EXPECT_FALSE(m_capture.LogPosition(Typed(47.003)));
    EXPECT_EQ(m_capture.StartFeature(1), -1);
    EXPECT_EQ(m_capture.GetDepth(), 0);
    EXPECT_EQ(Texts(), std::vector<std::string>(4, full));

    ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
    EXPECT_EQ(CountFeatures(1), std::make_pair(2, 4));
    EXPECT_EQ(CountFeatures(0), std::make_pair(1, 1));
}

// A point's new position replaces its old one only once it is taken: a
// full store keeps the old one.
TEST_F(DataCaptureTest, AFullStoreKeepsThePointsPositionItWouldReplace)
{
    ASSERT_EQ(OpenRoadAndPole(), tRVXDataFile::kDone);
    const std::string full = LeaveRoom(3);
    ASSERT_GE(m_capture.StartFeature(0), 0);
    ASSERT_TRUE(m_capture.LogPosition(Typed(47.0), true));
    EXPECT_FALSE(m_capture.LogPosition(Typed(47.5), true));
    EXPECT_EQ(Texts(), std::vector<std::string>{full});
    ASSERT_NO_FATAL_FAILURE(ExpectThePoleAt(47.0));

    ASSERT_GE(m_capture.FinishFeature(tFeatureAttributes(File().GetDataDictionary(), 0)), 0);
    ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
    EXPECT_EQ(CountFeatures(0), std::make_pair(2, 2));
}

// An end the store does not take (its limit lowered past the room capture
// kept, as a store that fails would refuse it) leaves the feature open,
// unwritten by a save; once there is room it is finished.
TEST_F(DataCaptureTest, AFeatureWhoseEndIsRefusedStaysOpenAndNoSaveWritesItCutShort)
{
    ASSERT_EQ(OpenRoadAndPole(), tRVXDataFile::kDone);
    const std::int32_t start = m_capture.StartFeature(1);
    ASSERT_GE(start, 0);
    ASSERT_TRUE(m_capture.LogPosition(Typed(47.0)));
    ASSERT_TRUE(m_capture.LogPosition(Typed(47.001)));
    const std::string full = LeaveRoom(0);
    const tFeatureAttributes attributes(File().GetDataDictionary(), 1);
    EXPECT_EQ(m_capture.FinishFeature(attributes), -1);
    EXPECT_EQ(Texts(), std::vector<std::string>{full});
    EXPECT_EQ(m_capture.GetDepth(), 1);
    ASSERT_EQ(m_manager.GetOpenDepth(), 1);
    EXPECT_EQ(m_manager.GetOpenFeatureAt(1)->GetStartEntry(), start);
    EXPECT_NE(File().GetEntryFlags(start) & tEntryFile::kOpenStart, 0);
    EXPECT_EQ(m_events.back().first, CDataCapture::kEventStarted);

    // Saved meanwhile, the file holds the features before it, whole.
    ASSERT_EQ(File().Save(m_path, nullptr), tRVXDataFile::kDone);
    std::int32_t starts = 0;
    std::int32_t ends = 0;
    for (const auto& item : velmor::test::ReadRecords(m_path)) {
        starts += item.record->GetType() == tRVXFeatureStartRecord::kType ? 1 : 0;
        ends += item.record->GetType() == tRVXFeatureEndRecord::kType ? 1 : 0;
    }
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(ends, 2);

    File().GetFeatureStore().LimitEntries(File().GetEntryCount() + 1);
    const std::int32_t end = m_capture.FinishFeature(attributes);
    ASSERT_GE(end, 0);
    EXPECT_EQ(m_capture.GetDepth(), 0);
    EXPECT_EQ(m_events.back(), std::make_pair(CDataCapture::kEventFinished, end));
    ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
    EXPECT_EQ(CountFeatures(1), std::make_pair(2, 4));
}

// A capture the program ended in (the quit signal, a crash) is nothing the
// user kept: the recovery brings it back as Cancel leaves it. An unfinished
// point takes its typed position with it; an unfinished line's positions
// join the track outside features, as Cancel's do, and so does a nested
// point's inside a line.
TEST_F(DataCaptureTest, TheRecoveryLeavesAnUnfinishedFeatureAsCancelDoes)
{
    const struct
    {
        const char* name;
        std::vector<std::int32_t> types;  // opened in this order, each with a position
    } cases[] = {
        {"a point", {0}},
        {"a line", {1}},
        {"a point in a line", {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        File().DoClose();
        File().SetWorkingFolder(m_folder);
        ASSERT_EQ(Open(velmor::test::FullSurvey()), tRVXDataFile::kDone);
        double latitude = 47.0;
        for (const std::int32_t type : c.types) {
            ASSERT_GE(m_capture.StartFeature(type), 0);
            ASSERT_TRUE(m_capture.LogPosition(Typed(latitude)));
            latitude += 0.001;
        }
        // What the end leaves for the next start, then Cancel on each.
        const QString left = velmor::test::MakeTempDir(QStringLiteral("left"));
        for (const char* name : {"wdvel~db.dat", "wdvel~dd.dat", "wdvel~sv.dat"}) {
            ASSERT_TRUE(QFile::copy(File().GetWorkingPath(name),
                                    QDir(left).filePath(QString::fromLatin1(name))));
        }
        while (m_capture.AbandonFeature()) {
        }
        const std::string cancelled = Dump();
        File().DoClose();

        File().SetWorkingFolder(left);
        QString path;
        std::uint8_t state = 0;
        std::int32_t mode = 0;
        bool marker = false;
        ASSERT_TRUE(File().FindRecoverable(path, state, mode, marker));
        ASSERT_TRUE(File().Recover(path, state, mode, nullptr));
        EXPECT_EQ(m_manager.GetOpenDepth(), 0);
        EXPECT_EQ(Dump(), cancelled);
    }
}

// A position the working file cannot take (it may not grow, as on a full
// disk, and part of the entry reached it) is not counted, and the message
// names the file, the reason and what was lost; a point keeps the position
// it would replace. Once the file may grow, capture goes on and the saved
// file holds every position taken.
TEST_F(DataCaptureTest, APositionTheFileCannotWriteIsNotTakenAndSaidSo)
{
    ASSERT_EQ(OpenRoadAndPole(), tRVXDataFile::kDone);
    const QString store = File().GetWorkingPath(tRVXDataFile::kStoreFileName);
    const auto limited = [&store] {
        return std::make_unique<velmor::test::tFileSizeLimit>(
            static_cast<rlim_t>(QFileInfo(store).size()) + 10);
    };
    const std::string lost =
        FormatMessage(LoadResString(5806), {QDir::toNativeSeparators(store), plat::ErrnoText(EFBIG),
                                            LoadResString(5807)})
            .toStdString();
    ASSERT_GE(m_capture.StartFeature(1), 0);
    ASSERT_TRUE(m_capture.LogPosition(Typed(47.0)));
    {
        const auto limit = limited();
        ASSERT_TRUE(limit->IsSet());
        const std::int32_t count = File().GetEntryCount();
        EXPECT_FALSE(m_capture.LogPosition(Typed(47.001)));
        EXPECT_FALSE(m_capture.LogPosition(Typed(47.002)));
        EXPECT_EQ(m_capture.GetPositionCount(), 1);
        EXPECT_EQ(File().GetEntryCount(), count);
        EXPECT_EQ(Texts(), std::vector<std::string>(2, lost));
    }
    ASSERT_TRUE(m_capture.LogPosition(Typed(47.003)));
    EXPECT_EQ(m_capture.GetPositionCount(), 2);
    ASSERT_GE(m_capture.FinishFeature(tFeatureAttributes(File().GetDataDictionary(), 1)), 0);

    ASSERT_GE(m_capture.StartFeature(0), 0);
    ASSERT_TRUE(m_capture.LogPosition(Typed(48.0), true));
    {
        const auto limit = limited();
        EXPECT_FALSE(m_capture.LogPosition(Typed(48.5), true));
    }
    EXPECT_EQ(Texts().size(), 3U);
    ASSERT_NO_FATAL_FAILURE(ExpectThePoleAt(48.0));
    ASSERT_GE(m_capture.FinishFeature(tFeatureAttributes(File().GetDataDictionary(), 0)), 0);

    ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
    EXPECT_EQ(CountFeatures(1), std::make_pair(2, 4));
    EXPECT_EQ(CountFeatures(0), std::make_pair(2, 2));
}

TEST_F(DataCaptureTest, TheOffsetComesBackInSlopeFormWithSideOrBearing)
{
    const std::int32_t pole = m_capture.StartFeature(0);
    ASSERT_GE(pole, 0);
    tRVXOffsetRecord record;
    record.SetBearing(1.0F);
    record.SetInclination(0.5F);
    record.SetSlopeDistance(12.5F);
    m_manager.GetOpenFeatureAt(1)->SetFeatureRecordValues(record);
    std::unique_ptr<tVector> offset = m_capture.GetOffset();
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->GetSlopeForm(), 1);
    EXPECT_EQ(offset->GetOffsetKind(), 0);
    EXPECT_NEAR(offset->GetBearing(), 57.29577951308232, 1e-5);
    EXPECT_NEAR(offset->GetFirst(), 28.64788975654116, 1e-5);
    EXPECT_DOUBLE_EQ(offset->GetSecond(), 12.5);
    EXPECT_TRUE(m_capture.SetOffset(*offset));
    EXPECT_EQ(m_events.back(), std::make_pair(std::int32_t{7}, pole));
    EXPECT_TRUE(m_capture.AbandonFeature());

    ASSERT_GE(m_capture.StartFeature(1), 0);
    record.SetBearing(4.0F);
    m_manager.GetOpenFeatureAt(1)->SetFeatureRecordValues(record);
    offset = m_capture.GetOffset();
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->GetOffsetKind(), 1);
    EXPECT_FALSE(offset->IsRight()) << "a bearing of 4 radians lies on the left";
    record.SetBearing(1.0F);
    m_manager.GetOpenFeatureAt(1)->SetFeatureRecordValues(record);
    EXPECT_TRUE(m_capture.GetOffset()->IsRight());
}

}  // namespace
