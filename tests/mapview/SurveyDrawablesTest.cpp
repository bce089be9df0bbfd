/*
 * Exercises the survey drawables of the map view: the conversion to pixels, vertex edits on lines,
 * device rectangles, and the tie between a drawable and its item in the display list. Drawables
 * are made through a tLarunArtist, which places their items in the fixture's tMapDisplayList. The
 * tests edit through the drawable and read the outcome back from the polyline item behind it. A
 * port with identity mapping lets expected rectangles be written straight from world coordinates.
 * The edit steps run in order on one line, each starting from the points the step before left.
 */
#include "LarunArtistSupport.h"
#include "graphics/geometry/Viewport.h"
#include "graphics/paint/PortView.h"
#include "mapview/artists/SurveyDrawables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace maptest;

namespace {

/// A port view whose world is its device: world (x, y) is pixel (x, y).
class IdentityPort : public tPortView
{
public:
    // The port is built over an empty port handle. Default matrices in all three stages leave
    // coordinates as they are, so nothing scales or shifts between world and pixel.
    IdentityPort()
        : tPortView(tRefHandle<tPort>())
    {
        tRefHandle<tViewport> viewport = GetViewport();
        viewport->SetWorld(tMatrix());
        viewport->SetView(tMatrix());
        viewport->SetDevice(tMatrix());
    }
};

/// Drawables made through the artist's factories over its style sets: key
/// -2 is a red joined line of width 1, key -3 a 16 × 16 symbol with its hot
/// spot at (7, 7).
class SurveyDrawables : public ::testing::Test
{
public:
    // The artist goes first: a drawable that is destroyed takes its item out of the list, so the
    // list must still be intact then. Whatever remains is cleared afterwards.
    ~SurveyDrawables() override
    {
        artist.reset();
        list.RemoveAllItems();
        list.RemoveAllLayers();
    }
    SurveyDrawables(const SurveyDrawables&) = delete;
    SurveyDrawables& operator=(const SurveyDrawables&) = delete;

protected:
    SurveyDrawables() = default;

    // Points and flags are handed over by unique_ptr. The result is null when the factory makes
    // nothing or makes something other than a line, so callers assert on it before use. The artist
    // keeps the drawable under its key; tests must not delete the pointer.
    tSurveyLineDrawable* Line(std::int32_t key,
                              tPointVector points,
                              bool closed,
                              std::vector<std::uint8_t> flags = {})
    {
        tSurveyDrawable* made = artist->AddLineDrawable(
            key, -2, std::make_unique<tPointVector>(std::move(points)),
            std::make_unique<std::vector<std::uint8_t>>(std::move(flags)), closed);
        return made != nullptr ? dynamic_cast<tSurveyLineDrawable*>(made) : nullptr;
    }
    static const tPointVector& Points(const tSurveyDrawable& drawable)
    {
        // The cast to a reference throws std::bad_cast if the item is no polyline, so a wrong item
        // fails the test instead of yielding nonsense. The drawable must still have its item.
        return dynamic_cast<const tMapPolylineItem&>(*drawable.GetItem()).GetPoints();
    }
    static const std::vector<std::uint8_t>& Flags(const tSurveyDrawable& drawable)
    {
        return dynamic_cast<const tMapPolylineItem&>(*drawable.GetItem()).GetFlags();
    }
    /// The x of each point of the item, closing copy included.
    static std::vector<double> Xs(const tSurveyDrawable& drawable)
    {
        std::vector<double> xs;
        for (const tPoint3& p : Points(drawable)) {
            xs.push_back(p.x);
        }
        return xs;
    }

    SymbologyFixture symbology;
    RecordingHost host;
    tMapDisplayList list;
    // Declared after the members it is built from, because members are initialised in order of
    // declaration.
    std::unique_ptr<tLarunArtist> artist =
        std::make_unique<tLarunArtist>(symbology.symbology, host, list);
    IdentityPort port;
};

}  // namespace

// A coordinate passes from -32767 up to 32766, tested before truncation: 32766.5 would truncate to
// 32766 but is refused. One refused coordinate turns the whole point into (-1, -1), even if the
// other is fine.
TEST(SurveyWorldToPixel, KeepsThePixelRangeWithoutClamping)
{
    IdentityPort port;
    // Comparisons with NaN are false, so a check that only looks for "too large" or "too small"
    // would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double x;
        double y;
        plat::POINT pixel;
    };
    const Case cases[] = {
        {10.7, 20.2, {10, 20}},
        {-3.5, 4.0, {-3, 4}},  // toward zero
        {32766.0, -32767.0, {32766, -32767}},
        {32767.0, 5.0, {-1, -1}},
        {5.0, -32768.0, {-1, -1}},
        {32766.5, 5.0, {-1, -1}},  // beyond the bound before truncation
        {kUnset, 5.0, {-1, -1}},
        {5.0, kUnset, {-1, -1}},
        {nan, 5.0, {-1, -1}},
        {1e12, 1e12, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const plat::POINT pixel = SurveyWorldToPixel(port, tPoint3(c.x, c.y, 0.0));
        EXPECT_EQ(pixel.x, c.pixel.x);
        EXPECT_EQ(pixel.y, c.pixel.y);
    }
}

// A closed line stores its first point and flag again at the end, and VertexCount leaves that copy
// out: three vertices give four points. Every edit has to keep the copy equal to vertex 0. A
// single point is likewise stored twice but counted once.
TEST_F(SurveyDrawables, LinesKeepTheirClosingCopyThroughEdits)
{
    // One point, not closed: drawn as a zero-length segment.
    tSurveyLineDrawable* single = Line(1, {{5, 5, kUnset}}, false, {1});
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(single->IsSingle());
    EXPECT_EQ(single->VertexCount(), 1);
    EXPECT_EQ(Xs(*single), (std::vector<double>{5, 5}));
    EXPECT_EQ(Flags(*single), (std::vector<std::uint8_t>{1, 1}));

    // An area: vertices without the closing copy.
    tSurveyLineDrawable* area =
        Line(2, {{0, 0, 2.0}, {10, 0, kUnset}, {10, 10, kUnset}}, true, {1, 0, 0});
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->VertexCount(), 3);
    EXPECT_EQ(Xs(*area), (std::vector<double>{0, 10, 10, 0}));
    EXPECT_EQ(Flags(*area), (std::vector<std::uint8_t>{1, 0, 0, 1}));

    struct Step
    {
        const char* name;
        std::function<void()> edit;
        std::vector<double> xs;
        std::vector<std::uint8_t> flags;
        int vertices;
    };
    const Step steps[] = {
        {"first vertex removed: the copy moves",
         [&] { area->RemoveVertex(0); },
         {10, 10, 10},
         {0, 0, 0},
         2},
        {"insert at the count appends",
         [&] {
             // With two vertices, number 2 is the place of the closing copy, so the new vertex
             // goes in before the copy, not after it.
             area->InsertVertex(2, {20, 10, kUnset}, true);
         },
         {10, 10, 20, 10},
         {0, 0, 1, 0},
         3},
        {"insert in the middle",
         [&] {
             area->InsertVertex(1, {15, 5, kUnset}, false);
         },
         {10, 15, 10, 20, 10},
         {0, 0, 0, 1, 0},
         4},
        {"a number out of range removes nothing",
         [&] { area->RemoveVertex(4); },
         {10, 15, 10, 20, 10},
         {0, 0, 0, 1, 0},
         4},
        {"appended to a closed line",
         [&] {
             area->AppendVertices({{30, 0, 1.0}}, {1}, &port);
         },
         {10, 15, 10, 20, 30, 10},
         {0, 0, 0, 1, 1, 0},
         5},
    };
    // The order of the steps matters, since all edit the same area. In the out-of-range step the
    // vertices are 0 to 3, and number 4 would be the closing copy; it stays.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit();
        EXPECT_EQ(Xs(*area), step.xs);
        EXPECT_EQ(Flags(*area), step.flags);
        EXPECT_EQ(area->VertexCount(), step.vertices);
    }

    // A single point that takes more becomes an open line; the last vertex
    // of an open line removed leaves a single point again.
    single->AppendVertices({{6, 6, kUnset}, {7, 7, kUnset}}, {0}, nullptr);
    // The doubled point is dropped on the first append, which leaves 5, 6, 7 and not 5, 5, 6, 7.
    // One flag came with two new points; the missing one becomes 0.
    EXPECT_FALSE(single->IsSingle());
    EXPECT_EQ(Xs(*single), (std::vector<double>{5, 6, 7}));
    EXPECT_EQ(Flags(*single), (std::vector<std::uint8_t>{1, 0, 0}));
    // Removing the higher number first keeps number 1 pointing at (6, 6).
    single->RemoveVertex(2);
    single->RemoveVertex(1);
    EXPECT_TRUE(single->IsSingle());
    EXPECT_EQ(Xs(*single), (std::vector<double>{5, 5}));
    EXPECT_EQ(single->VertexCount(), 1);
}

TEST_F(SurveyDrawables, AnOpenLineAppendsAndFindsItsNearestVertex)
{
    tSurveyLineDrawable* line = Line(3, {{0, 0, kUnset}, {10, 0, kUnset}, {20, 0, kUnset}}, false);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetType(), 1);
    // A drawable answers with itself for its own type 1 and for 0, and with null for 2, the type a
    // point drawable reports.
    EXPECT_EQ(line->QueryType(1), line);
    EXPECT_EQ(line->QueryType(0), line);
    EXPECT_EQ(line->QueryType(2), nullptr);
    // Equally near vertices 0 and 1: the lower number.
    EXPECT_EQ(line->NearestVertex(tPoint3(5, 3, 0)), 0);
    // Squared distance to vertex 2 is 16 + 1 = 17, to vertex 1 it is 36 + 1 = 37.
    EXPECT_EQ(line->NearestVertex(tPoint3(16, -1, 0)), 2);
    line->AppendVertices({{30, 0, 4.0}}, {}, &port);  // a port the list does not know
    EXPECT_EQ(line->VertexCount(), 4);
    // No flags were given at creation or on appending, so each vertex gets 0.
    EXPECT_EQ(Flags(*line), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(line->NearestVertex(tPoint3(29, 0, 0)), 3);
    const tPoint3 first = line->GetFirstPoint();
    EXPECT_EQ(first.x, 0.0);
    EXPECT_EQ(first.y, 0.0);
}

TEST_F(SurveyDrawables, DeviceRectanglesFollowSymbolLineWidthAndHighlight)
{
    tSurveyDrawable* point = artist->AddPointDrawable(4, -3, 50.0, 50.0, 3.0);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetType(), 2);
    auto& symbol = dynamic_cast<tSurveyPointDrawable&>(*point);
    // The 16 × 16 symbol with its hot spot at (7, 7) over pixel (50, 50).
    EXPECT_EQ(point->GetDeviceRect(port), (plat::RECT{43, 42, 59, 59}));
    // The highlight adds 2 on each side: 43 becomes 41, 42 becomes 40, and 59 becomes 61.
    symbol.SetHighlight(true);
    EXPECT_TRUE(symbol.IsHighlighted());
    EXPECT_EQ(point->GetDeviceRect(port), (plat::RECT{41, 40, 61, 61}));
    symbol.SetHighlight(false);
    EXPECT_FALSE(symbol.IsHighlighted());
    const tPoint3 at = point->GetFirstPoint();
    EXPECT_EQ(at.x, 50.0);
    // The 3.0 given to the factory does not come back as z.
    EXPECT_EQ(at.z, 0.0);

    // The line's corners, without its circles, grown by its width (1), and
    // 2 more while highlighted.
    tSurveyLineDrawable* line = Line(5, {{10, 20, 5.0}, {30, 60, kUnset}}, false);
    ASSERT_NE(line, nullptr);
    // Left is 10 - 1 = 9 and bottom 60 + 1 = 61; highlighted, the margin is 3, giving 7 and 63.
    EXPECT_EQ(line->GetDeviceRect(port), (plat::RECT{9, 19, 31, 61}));
    line->SetHighlight(true);
    EXPECT_EQ(line->GetDeviceRect(port), (plat::RECT{7, 17, 33, 63}));

    // Only corners with a pixel count; none gives no rectangle.
    tSurveyLineDrawable* far = Line(6, {{10, 20, kUnset}, {40000, 60, kUnset}}, false);
    ASSERT_NE(far, nullptr);
    // The corners of the line's bounds are meant, not its vertices: (10, 20) and (10, 60) have
    // pixels, the two at x 40000 have none. That leaves x 10 to 10 and y 20 to 60, grown by 1.
    EXPECT_EQ(far->GetDeviceRect(port), (plat::RECT{9, 19, 11, 61}));
    tSurveyDrawable* beyond = artist->AddPointDrawable(7, -3, 40000.0, 50.0, kUnset);
    ASSERT_NE(beyond, nullptr);
    EXPECT_EQ(beyond->GetDeviceRect(port), (plat::RECT{-1, -1, -1, -1}));
}

TEST_F(SurveyDrawables, AGoingDrawableTakesItsItemOutOfListAndLayer)
{
    ASSERT_NE(Line(1, {{0, 0, kUnset}, {10, 10, kUnset}}, false), nullptr);
    ASSERT_NE(Line(2, {{50, 50, kUnset}, {60, 70, kUnset}}, false), nullptr);
    EXPECT_EQ(list.GetItemCount(), 2U);
    const tExtents before = list.GetExtents(true);
    EXPECT_EQ(before.x2, 60.0);
    artist->RemoveItem(2);
    EXPECT_EQ(list.GetItemCount(), 1U);
    // The extents shrink from 60 to 10, so they must follow the removal rather than only ever
    // grow.
    const tExtents after = list.GetExtents(true);
    EXPECT_EQ(after.x2, 10.0);
    EXPECT_EQ(after.y2, 10.0);

    // The list deletes its items first (Clear): the drawables forget theirs.
    tSurveyDrawable* left = artist->FindItem(1);
    ASSERT_NE(left, nullptr);
    // A drawable that kept its pointer would reach for a deleted item when it is destroyed. The
    // pointer in left must not be used after this call.
    artist->Clear();
    EXPECT_EQ(artist->FindItem(1), nullptr);
    EXPECT_EQ(list.GetItemCount(), 0U);
}
