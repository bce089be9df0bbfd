// Lines and areas recorded at an offset from the path, as the feature model
// shows them once the program's offset-line maker is installed.

#include "core/messages/ResString.h"
#include "data/features/LineFeature.h"
#include "data/features/OffsetLineBuilder.h"
#include "data/rvx/RVXOffsetRecord.h"
#include "data/support/FeatureShapes.h"
#include "data/support/OpenDataFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace velmor::test;

namespace {

// Offset directions are angles in radians, clockwise from the direction of travel: a quarter turn
// is right, three quarters are left.
constexpr float kRight = static_cast<float>(std::numbers::pi / 2);
constexpr float kLeft = static_cast<float>(3 * std::numbers::pi / 2);

// Opens a data file with the offset-line maker installed and keeps the features a test asks for
// until the test ends.
class OffsetFeatures : public tOpenDataFile
{
public:
    ~OffsetFeatures() override
    {
        // Gives back what FeatureAt handed out. This runs before the base class is destroyed,
        // while the manager still exists.
        for (tFeature* feature : m_held) {
            m_manager.ReleaseFeature(feature);
        }
    }

protected:
    // Declared before the scope that refers to it, so the scope is destroyed first and the service
    // never points at a dead maker.
    tOffsetLineBuilderMaker m_maker;
    plat::ServiceScope<tOffsetLineMaker> m_makerScope{m_maker};

    /// The builder's line through the feature's positions that have a place.
    std::vector<tPoint3> Expected(tFeature& feature, bool closed, const Bytes& offsetBody)
    {
        tRVXOffsetRecord record;
        // The body is copied in from the front and any bytes left over stay zero. It must not be
        // longer than these 46 bytes.
        std::array<std::uint8_t, 46> body{};
        std::copy(offsetBody.begin(), offsetBody.end(), body.begin());
        record.SetBody(body);
        tOffsetVector vector;
        OffsetRecordToSlopeVector(vector, record);
        tOffsetLineBuilder builder(closed, vector, feature.GetCoordinateSystem());
        // Loop limit and direction method come from the same settings the program uses; with other
        // values the two lines could differ.
        builder.SetLoopLimit(m_settings.GetMaxLoopSize());
        builder.SetWeightedDirection(m_settings.GetOffsetMethod());
        // The builder gets the recorded points, not the shown coordinates, which already have the
        // offset in them.
        for (const auto& position : feature.GetPositions()) {
            if (!position->IsDeleted() && position->HasPlace()) {
                builder.AddPoint(position->GetPoint());
            }
        }
        EXPECT_TRUE(builder.Run());
        return builder.GetOutput();
    }

    // Finds the nth feature of a kind, counting from 0, by trying the attribute entries in store
    // order. The match is held for the destructor to release and the others are released at once.
    tFeature* FeatureAt(std::int32_t kind, int nth = 0)
    {
        tRVXDataFile& file = File();
        for (std::int32_t i = 0; i < file.GetEntryCount(); ++i) {
            if (file.GetEntryType(i) != tFeatureAttributes::kType) {
                continue;
            }
            tFeature* feature = m_manager.GetFeature(i);
            // The count goes down only when the kind matches. With nth 1 the first match lowers it
            // to 0 and is released, and the second is returned.
            if (feature && feature->GetKind() == kind && nth-- == 0) {
                m_held.push_back(feature);
                return feature;
            }
            m_manager.ReleaseFeature(feature);
        }
        return nullptr;
    }

    std::vector<tFeature*> m_held;
};

}  // namespace

TEST_F(OffsetFeatures, LinesAndAreasShowTheBuildersPositionsByNumber)
{
    const Bytes lineOffset = Offset(12.0F, kRight, 0.0F, tRVXOffsetRecord::kKindLeftRight);
    // The smaller of the two offsets, 8 m, is about 1.25e-6 rad on the ground, well above the 1e-7
    // by which each position must have moved.
    const Bytes areaOffset = Offset(8.0F, kLeft, 0.0F, tRVXOffsetRecord::kKindLeftRight);
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file)
        .Record(48, FeatureStart(2, 1.0F))
        .Record(50, Code("ROAD", 1.0F))
        .Record(55, lineOffset)
        .Record(29, Position(0.0F, 0.0F, 1.0F, 1.0F))
        .Record(29, Position(2e-6F, 1e-6F, 1.0F, 2.0F))
        .Record(29, Position(NAN, 0.0F, 1.0F, 3.0F))  // no place
        .Record(29, Position(4e-6F, 3e-6F, 1.0F, 4.0F))
        .Record(29, Position(6e-6F, 3e-6F, 1.0F, 5.0F))
        .Record(49, FeatureEnd())
        .Record(48, FeatureStart(3, 6.0F))
        .Record(50, Code("PARK", 6.0F))
        .Record(55, areaOffset)
        .Record(29, Position(0.0F, 0.0F, 1.0F, 6.0F))
        .Record(29, Position(0.0F, 4e-6F, 1.0F, 7.0F))
        .Record(29, Position(3e-6F, 4e-6F, 1.0F, 8.0F))
        .Record(29, Position(3e-6F, 0.0F, 1.0F, 9.0F))
        .Record(49, FeatureEnd());
    ASSERT_EQ(Open(file.Get()), 0);

    struct Case
    {
        std::int32_t kind;
        bool closed;
        Bytes offset;
    };
    for (const Case& c :
         {Case{tFeature::kLine, false, lineOffset}, Case{tFeature::kArea, true, areaOffset}}) {
        SCOPED_TRACE(c.kind);
        tFeature* feature = FeatureAt(c.kind);
        ASSERT_NE(feature, nullptr);
        ASSERT_TRUE(feature->HasOffset());
        const std::vector<tPoint3> expected = Expected(*feature, c.closed, c.offset);
        // Counts only positions with a place, because the builder's line has no point for the
        // others. After a gap the next position must still get its own point.
        std::size_t next = 0;
        int withoutPlace = 0;
        for (const auto& position : feature->GetPositions()) {
            double latitude = 0.0;
            double longitude = 0.0;
            double height = 0.0;
            const bool shown =
                position->GetCoordinates().GetLatLongHeight(latitude, longitude, height);
            if (!position->HasPlace()) {
                EXPECT_FALSE(shown) << "a position without a place shows nothing";
                ++withoutPlace;
                continue;
            }
            ASSERT_TRUE(shown);
            // Stops the test before the index can run past the builder's line.
            ASSERT_LT(next, expected.size());
            EXPECT_DOUBLE_EQ(latitude, expected[next].x);
            EXPECT_DOUBLE_EQ(longitude, expected[next].y);
            // The offset moved it.
            EXPECT_GT(std::fabs(latitude - position->GetPoint().x)
                          + std::fabs(longitude - position->GetPoint().y),
                      1e-7);
            ++next;
        }
        // Each builder point was used: four for the line, whose fifth position has no place, and
        // four for the area.
        EXPECT_EQ(next, expected.size());
        EXPECT_EQ(withoutPlace, c.kind == tFeature::kLine ? 1 : 0);
    }
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(OffsetFeatures, ALatitudePastThePoleShowsTheOffsetMessage)
{
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file)
        .Record(48, FeatureStart(2, 1.0F))
        .Record(50, Code("ROAD", 1.0F))
        .Record(55, Offset(5.0F, kRight))
        .Record(29, Position(0.0F, 0.0F, 1.0F, 1.0F))
        .Record(29, Position(1.0F, 0.0F, 1.0F, 2.0F))  // 1.9 rad: past the pole
        .Record(49, FeatureEnd());
    ASSERT_EQ(Open(file.Get()), 0);
    tFeature* line = FeatureAt(tFeature::kLine);
    ASSERT_NE(line, nullptr);
    ASSERT_GT(line->GetPositionCount(), 0);
    // Asking for the coordinates is what makes the program try to build the line, so the message
    // appears here.
    const CtPosition shown = line->GetPosition(0)->GetCoordinates();
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;
    // The line could not be built: its positions show where they were
    // recorded, once the message was shown.
    ASSERT_TRUE(shown.GetLatLongHeight(latitude, longitude, height));
    EXPECT_DOUBLE_EQ(latitude, line->GetPosition(0)->GetPoint().x);
    // A second request must not show the message again; the single box checked next proves it.
    static_cast<void>(line->GetPosition(0)->GetCoordinates());
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_EQ(BoxTexts()[0], LoadResString(7741));
}

// The Flagpin has no position record of its own. At time 1.5 it lies between the positions at 1
// and 2, and the direction between those two turns its offset.
TEST_F(OffsetFeatures, AFlagpinFromTheStoreTurnsItsOffsetByItsNeighbours)
{
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file)
        .Record(29, Position(0.0F, 0.0F, 1.0F, 1.0F))
        .Record(48, FeatureStart(4, 1.5F))
        .Record(50, Code("POLE", 1.5F))
        .Record(55, Offset(3.0F, kRight))
        .Record(49, FeatureEnd())
        .Record(29, Position(2e-6F, 0.0F, 1.0F, 2.0F));
    // No released feature is kept: the Flagpin is made again from the store.
    m_settings.SetFeatureCacheSize(0);
    ASSERT_EQ(Open(file.Get()), 0);
    tFeature* flagpin = FeatureAt(tFeature::kFlagpin);
    ASSERT_NE(flagpin, nullptr);
    ASSERT_TRUE(flagpin->HasOffset());
    const tPoint3 recorded = flagpin->GetFirstPosition()->GetPoint();
    tPoint3 want = recorded;
    // Works out the wanted place from the recorded one, 3 m to the right of the way from the first
    // position to the second. The step 2e-6F is a float, like the value put in the record.
    ASSERT_TRUE(OffsetPointAlong(want, {3.0, std::numbers::pi / 2, std::numbers::pi / 2},
                                 {kLatitude, kLongitude, 0}, {kLatitude + 2e-6F, kLongitude, 0},
                                 flagpin->GetCoordinateSystem()));
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;
    ASSERT_TRUE(flagpin->GetFirstPosition()->GetCoordinates().GetLatLongHeight(latitude, longitude,
                                                                               height));
    // Travelling north, 3 m right is east.
    EXPECT_GT(longitude, recorded.y);
    // 1e-12 rad is only a few micrometres on the ground, so both directions must agree almost
    // exactly.
    EXPECT_NEAR(latitude, want.x, 1e-12);
    EXPECT_NEAR(longitude, want.y, 1e-12);
}
