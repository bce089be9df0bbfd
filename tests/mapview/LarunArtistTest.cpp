/*
 * Takes an artist through its life against a recording host: styles and layers made on demand,
 * activation, clearing, port attachment, hit tests and extents. The fixture joins a hand-made
 * symbology, a host with a buffered view, and a display list. TestArtist scripts or records the
 * steps a test must control: populating, vertex selection and thread start. When an active artist
 * gets its first drawable it calls the host, which puts it into the view; from then on it has an
 * on-screen port, without which no nearest vertex is found.
 */
#include "LarunArtistSupport.h"
#include "data/features/FeatureManager.h"
#include "graphics/displaylist/Layer.h"
#include "mapview/artists/FeatureMarkerStyle.h"
#include "mapview/artists/TransparentBitmapStyle.h"

#include <gtest/gtest.h>

#include <memory>

using namespace maptest;

namespace {

/// An artist whose Populate answers as told and whose vertex selections
/// are recorded.
class TestArtist : public tLarunArtist
{
public:
    using tLarunArtist::tLarunArtist;
    // Whatever populateWith registers stays registered even when the answer is false, so clearing
    // up after a failed populate is left to the caller, Activate or Rebuild.
    bool Populate() override
    {
        ++populated;
        if (populateWith) {
            populateWith(*this);
        }
        return populateAnswer;
    }
    void SelectVertex(tSurveyDrawable* drawable, int vertex) override
    {
        // The base is not called; the test only sees which drawable and vertex the artist chose.
        selected = drawable;
        selectedVertex = vertex;
    }
    /// Fails the first `failures` thread starts.
    bool StartThread(tArtistThread& thread) override
    {
        // With failures at 1, the first call returns false and counts down to 0, and the second
        // reaches the real start.
        if (failures > 0) {
            --failures;
            return false;
        }
        return tLarunArtist::StartThread(thread);
    }

    bool populateAnswer = true;
    std::function<void(TestArtist&)> populateWith;
    int populated = 0;
    tSurveyDrawable* selected = nullptr;
    int selectedVertex = -1;
    int failures = 0;
};

class LarunArtist : public ::testing::Test
{
public:
    ~LarunArtist() override
    {
        // The artist manager takes an artist out of the view before it goes.
        host.view.RemoveArtist(artist.get());
        // The artist goes before the list is emptied, because a TestDrawable that still has its
        // item removes it from the list and deletes it in its destructor.
        artist.reset();
        list.RemoveAllItems();
        list.RemoveAllLayers();
    }

protected:
    /// Active, with something to show: in the view.
    void Show(std::unique_ptr<tSurveyDrawable> drawable)
    {
        // The drawable was built before this call, so its layer and style set already exist and
        // activation without populating must leave them in place. Registering it then brings the
        // artist into the view.
        ASSERT_TRUE(artist->Activate(false));
        artist->RegisterItem(std::move(drawable));
        ASSERT_NE(artist->GetScreenPort(), nullptr);
    }

    SymbologyFixture symbology;
    RecordingHost host;
    tMapDisplayList list;
    // Declared last, since it is constructed from the symbology, the host and the list.
    std::unique_ptr<TestArtist> artist =
        std::make_unique<TestArtist>(symbology.symbology, host, list);
};

}  // namespace

TEST_F(LarunArtist, StyleSetsFromTheSymbologyEntries)
{
    tArtistStyleSet* outside = artist->GetStyleSet(-2);
    ASSERT_NE(outside, nullptr);
    ASSERT_NE(outside->lineStyle, nullptr);
    EXPECT_TRUE(outside->lineStyle->IsVisible());
    EXPECT_EQ(outside->lineStyle->GetWidth(), 1);
    EXPECT_EQ(outside->lineStyle->GetColor().ToColorRef(), tColor(255, 0, 0).ToColorRef());
    auto* vertex = dynamic_cast<tFeatureMarkerStyle*>(outside->symbolStyle);
    auto* averaged = dynamic_cast<tFeatureMarkerStyle*>(outside->averagedStyle);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(averaged, nullptr);
    // The positions are joined, so the line is drawn and the vertex marker is hidden. At line
    // width 1 the vertex marker measures 1 pixel and the averaged one 3.
    EXPECT_FALSE(vertex->IsVisible());
    EXPECT_EQ(vertex->GetPixelSize(), 1);
    EXPECT_EQ(averaged->GetPixelSize(), 3);
    EXPECT_EQ(outside->lineStyle->GetDisplayList(), &list);

    tArtistStyleSet* waypoint = artist->GetStyleSet(-3);
    ASSERT_NE(waypoint, nullptr);
    auto* symbol = dynamic_cast<tTransparentBitmapStyle*>(waypoint->symbolStyle);
    ASSERT_NE(symbol, nullptr);
    // The style points at the symbol set's own bitmap, so the symbols must outlive it. The offset
    // (7, 7) is the pixel TestSymbols colours as the hot spot, and white is its key colour.
    EXPECT_EQ(symbol->GetBitmap(), symbology.symbols.Bitmap(0));
    EXPECT_EQ(symbol->GetOffset(), QPoint(7, 7));
    EXPECT_EQ(symbol->GetColor().ToColorRef(), tColor(255, 255, 255).ToColorRef());
    EXPECT_EQ(waypoint->lineStyle, nullptr);
    EXPECT_EQ(waypoint->averagedStyle, nullptr);

    // One precision style in every set, made from key -5's entry.
    tFeatureLineStyle* precision = artist->GetPrecisionStyle();
    ASSERT_NE(precision, nullptr);
    EXPECT_EQ(outside->precisionStyle, precision);
    EXPECT_EQ(waypoint->precisionStyle, precision);
    EXPECT_EQ(precision->GetColor().ToColorRef(), tColor(0, 255, 0).ToColorRef());
    // A second request returns the same set, so pointers taken earlier stay good.
    EXPECT_EQ(artist->GetStyleSet(-2), outside);

    // A key whose entry is neither a line nor a symbol, or has none, gets
    // no set and no drawable.
    EXPECT_EQ(artist->GetStyleSet(7), nullptr);
    EXPECT_EQ(artist->GetStyleSet(-6), nullptr);
    EXPECT_EQ(artist->AddPointDrawable(1, 7, 1.0, 1.0, kUnset), nullptr);
    // Both line entries answer 4, the waypoint symbol 2, and a key without a usable entry 0. Key
    // -5 answers although GetStyleSet does not make a set for it by itself.
    EXPECT_EQ(artist->GetStyleGeometry(-2), 4);
    EXPECT_EQ(artist->GetStyleGeometry(-3), 2);
    EXPECT_EQ(artist->GetStyleGeometry(-5), 4);
    EXPECT_EQ(artist->GetStyleGeometry(7), 0);
}

TEST_F(LarunArtist, APrecisionSetComesOnlyThroughThePrecisionStyle)
{
    // This has to be asked first: GetPrecisionStyle makes the set for key -5 as a side effect. The
    // set holds the precision style alone, with no line style.
    EXPECT_EQ(artist->GetStyleSet(-5), nullptr);
    tFeatureLineStyle* precision = artist->GetPrecisionStyle();
    ASSERT_NE(artist->GetStyleSet(-5), nullptr);
    EXPECT_EQ(artist->GetStyleSet(-5)->precisionStyle, precision);
    EXPECT_EQ(artist->GetStyleSet(-5)->lineStyle, nullptr);
}

TEST_F(LarunArtist, LayersFollowWhetherTheirKeyIsShown)
{
    symbology.SetCircles(tColor(0, 255, 0), 1, 0);
    // Built by hand because the fixture's helper sets only the symbol number. Default index 1 is
    // the one the fixture gives its waypoint, so this replaces that entry.
    auto waypoint = Point("Waypoint", 0);
    waypoint->SetVisible(0);
    waypoint->SetDefaultIndex(1);
    symbology.symbology.SetWaypointStyle(*waypoint);
    struct Case
    {
        std::int32_t key;
        bool shown;
    };
    for (const Case c : {Case{-2, true}, Case{-3, false}, Case{-4, true}, Case{-5, false}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(artist->IsShown(c.key), c.shown);
        tLayer* layer = artist->GetLayer(c.key);
        ASSERT_NE(layer, nullptr);
        // A shown key's layer has all sixteen mask bits set, a hidden key's none. The layer is
        // made either way, and asking again returns the same one.
        EXPECT_EQ(layer->GetPortMask(), c.shown ? 0xFFFF : 0);
        EXPECT_EQ(artist->GetLayer(c.key), layer);
    }
    EXPECT_EQ(artist->GetLayer(-2)->GetName(), QStringLiteral("Outside"));
    EXPECT_FALSE(artist->GetPrecisionStyle()->IsVisible());
}

TEST_F(LarunArtist, AnActivatedEmptyArtistJoinsTheViewWithItsFirstDrawable)
{
    EXPECT_TRUE(artist->Activate(false));
    EXPECT_TRUE(artist->IsActive());
    // Active but empty, the artist is not yet handed to the host. The first drawable does that,
    // with the fit flag false from Activate(false), and the second does not repeat it.
    EXPECT_TRUE(host.added.empty());
    artist->RegisterItem(MakeLine(*artist, 5, -2, {{10, 10, kUnset}, {20, 20, kUnset}}));
    EXPECT_EQ(host.added, std::vector<bool>{false});
    EXPECT_NE(artist->GetScreenPort(), nullptr);
    artist->RegisterItem(MakeLine(*artist, 6, -2, {{10, 10, kUnset}, {20, 20, kUnset}}));
    EXPECT_EQ(host.added.size(), 1u);
    // Already active, so this succeeds without populating.
    EXPECT_TRUE(artist->Activate(true));
    EXPECT_EQ(artist->populated, 0);
}

TEST_F(LarunArtist, ActivationPopulatesAndFitsOrClears)
{
    artist->populateWith = [](TestArtist& a) {
        a.RegisterItem(MakeLine(a, 1, -2, {{10, 10, kUnset}, {20, 20, kUnset}}));
    };
    // The item is registered and then populating fails: the artist stays inactive, the item is
    // gone, and the host has heard nothing, as the single entry in added shows after the next
    // activation.
    artist->populateAnswer = false;
    EXPECT_FALSE(artist->Activate(true));
    EXPECT_FALSE(artist->IsActive());
    EXPECT_EQ(artist->FindItem(1), nullptr);
    EXPECT_EQ(list.GetItemCount(), 0u);

    artist->populateAnswer = true;
    EXPECT_TRUE(artist->Activate(true));
    EXPECT_EQ(host.added, std::vector<bool>{true});

    // Rebuilding: cleared (the view lets the artist go), populated and shown
    // again without fitting.
    EXPECT_TRUE(artist->Rebuild());
    EXPECT_EQ(host.removed, 1);
    EXPECT_EQ(host.added, (std::vector<bool>{true, false}));
    // One failed activation, one successful one and the rebuild make 3. The failed rebuild below
    // makes 4, and the call on the inactive artist adds nothing.
    EXPECT_EQ(artist->populated, 3);

    artist->populateAnswer = false;
    EXPECT_FALSE(artist->Rebuild());
    EXPECT_FALSE(artist->IsActive());
    EXPECT_TRUE(artist->Rebuild());  // inactive: nothing to do
    EXPECT_EQ(artist->populated, 4);
}

TEST_F(LarunArtist, ClearDeletesItemsThenForgetsThemThenLayersAndStyles)
{
    Show(MakeLine(*artist, 3, -2, {{10, 10, 2.0}, {20, 20, kUnset}}));
    ASSERT_EQ(list.GetItemCount(), 1u);
    int forgotten = 0;
    // The drawable is deleted by Clear: what it heard is read before.
    struct Watch : tSurveyDrawable
    {
        // Counts into a variable of the test, which outlives the drawable. ForgetItem matters to
        // real drawables too: TestDrawable drops its pointer there, so its destructor does not
        // delete the item a second time.
        explicit Watch(int& count)
            : tSurveyDrawable(9)
            , m_count(count)
        {}
        void ForgetItem() override { ++m_count; }
        int& m_count;
    };
    artist->RegisterItem(std::make_unique<Watch>(forgotten));
    artist->Clear();
    EXPECT_EQ(forgotten, 1);
    EXPECT_EQ(host.removed, 1);
    EXPECT_EQ(artist->GetScreenPort(), nullptr);
    EXPECT_EQ(artist->FindItem(3), nullptr);
    EXPECT_EQ(list.GetItemCount(), 0u);
    EXPECT_TRUE(list.GetLayerList().empty());
    // New sets and layers are made on demand.
    EXPECT_NE(artist->GetStyleSet(-2), nullptr);
}

TEST_F(LarunArtist, RemovingRekeyingAndHighlighting)
{
    Show(MakeLine(*artist, 3, -2, {{10, 10, kUnset}, {20, 20, kUnset}}));
    artist->RegisterItem(MakePoint(*artist, 4, -3, 50, 50));
    EXPECT_EQ(list.GetItemCount(), 2u);

    // Rekeying keeps the same object and only changes the key it is found by, so a second move
    // from 4 finds nothing.
    tSurveyDrawable* moved = artist->Rekey(4, 8);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetKey(), 8);
    EXPECT_EQ(artist->FindItem(4), nullptr);
    EXPECT_EQ(artist->FindItem(8), moved);
    EXPECT_EQ(artist->Rekey(4, 9), nullptr);

    artist->SetItemHighlight(8, true);
    EXPECT_TRUE(moved->GetItem()->IsSelected());
    // Switching the highlight on asks the host for no redraw; switching it off asks for the
    // drawable's rectangle. TestDrawable fixed that at 4 * 4 = 16 when it was made, so the new key
    // 8 does not move it to 32.
    EXPECT_TRUE(host.redrawn.empty());
    artist->SetItemHighlight(8, false);
    EXPECT_FALSE(moved->GetItem()->IsSelected());
    ASSERT_EQ(host.redrawn.size(), 1u);
    EXPECT_EQ(host.redrawn.back(), (plat::RECT{16, 16, 17, 17}));  // the rectangle of key 4
    artist->SetItemHighlight(99, true);                            // no such drawable: nothing

    artist->RemoveItem(3);
    EXPECT_EQ(artist->FindItem(3), nullptr);
    EXPECT_EQ(list.GetItemCount(), 1u);
    EXPECT_EQ(host.redrawn.back(), (plat::RECT{12, 12, 13, 13}));
    artist->RemoveItem(3);
    // Removing key 3 asked for the rectangle at 3 * 4 = 12. The second removal finds nothing and
    // asks for no redraw.
    EXPECT_EQ(host.redrawn.size(), 2u);
}

TEST_F(LarunArtist, TheSeventeenthPortIsRefused)
{
    std::vector<std::unique_ptr<tPortView>> views;
    views.reserve(17);
    for (int i = 0; i < 17; ++i) {
        views.push_back(std::make_unique<tPortView>(tRefHandle<tPort>()));
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(artist->AttachPort(views[static_cast<std::size_t>(i)].get(), plat::kNoWindow))
            << i;
    }
    EXPECT_FALSE(artist->AttachPort(views[16].get(), plat::kNoWindow));
    // The views die at the end of the test, before the artist, so each is detached here. The loop
    // includes the refused one, so detaching a view that was never attached must do no harm.
    for (const auto& view : views) {
        artist->DetachPort(view.get());
    }
}

TEST_F(LarunArtist, AFirstAttachToAFullListIsRefusedThoughTheThreadStarts)
{
    std::vector<std::unique_ptr<tPortView>> views;
    views.reserve(17);
    for (int i = 0; i < 17; ++i) {
        views.push_back(std::make_unique<tPortView>(tRefHandle<tPort>()));
    }
    // The ports go straight into the list, which fills it without starting the artist's thread.
    // The artist's first attach therefore starts the thread, then fails to add the port, and keeps
    // the thread.
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(list.AddPort(views[static_cast<std::size_t>(i)].get(), plat::kNoWindow));
    }
    EXPECT_FALSE(artist->AttachPort(views[16].get(), plat::kNoWindow));
    EXPECT_TRUE(artist->HasThread());
    // The ports were added past the artist, so they are taken out through the list as well.
    for (const auto& view : views) {
        list.RemovePort(view.get());
    }
}

TEST_F(LarunArtist, AFailedThreadStartIsRefusedAndALaterAttachStartsIt)
{
    tPortView first{tRefHandle<tPort>()};
    tPortView second{tRefHandle<tPort>()};
    // One scripted failure: the first attach is refused and leaves no thread behind, so the second
    // tries the start again.
    artist->failures = 1;
    EXPECT_FALSE(artist->AttachPort(&first, plat::kNoWindow));
    EXPECT_FALSE(artist->HasThread());
    EXPECT_TRUE(artist->AttachPort(&second, plat::kNoWindow));
    EXPECT_TRUE(artist->HasThread());
    artist->DetachPort(&first);
    artist->DetachPort(&second);
}

TEST_F(LarunArtist, HitTestsFindTheNearestVertex)
{
    // Without the on-screen port nothing is found.
    tPoint3 point;
    EXPECT_FALSE(artist->FindNearestPoint(Rect(0, 0, 100, 100), nullptr, point));

    Show(MakeLine(*artist, 1, -2, {{10, 10, kUnset}, {30, 10, kUnset}, {50, 10, kUnset}}));
    artist->RegisterItem(MakeLine(*artist, 2, -2, {{30, 14, kUnset}, {30, 40, kUnset}}));
    artist->RegisterItem(MakePoint(*artist, 3, -3, 70, 70, 20.0));

    // The middle of the rectangle is (30, 11): the vertex (30, 10) is 1 away and (30, 14) is 3
    // away, so the first wins.
    ASSERT_TRUE(artist->FindNearestPoint(Rect(27, 8, 33, 14), nullptr, point));
    EXPECT_EQ(point.x, 30.0);
    EXPECT_EQ(point.y, 10.0);
    // Two vertices equally near: the first found stays.
    EXPECT_TRUE(artist->SelectNearest(Rect(25, 8, 35, 16), nullptr, true));
    const tSurveyDrawable* first = artist->selected;
    EXPECT_TRUE(artist->SelectNearest(Rect(25, 8, 35, 16), nullptr, true));
    EXPECT_EQ(artist->selected, first);
    EXPECT_EQ(artist->selectedVertex, first->GetKey() == 1 ? 1 : 0);

    // The nearest vertex outside the rectangle: selected only with anyVertex.
    artist->selected = nullptr;
    EXPECT_FALSE(artist->SelectNearest(Rect(18, 9, 22, 11), nullptr, false));
    EXPECT_EQ(artist->selected, nullptr);
    EXPECT_TRUE(artist->SelectNearest(Rect(18, 9, 22, 11), nullptr, true));
    EXPECT_EQ(artist->selectedVertex, 0);
    EXPECT_FALSE(artist->FindNearestPoint(Rect(18, 9, 22, 11), nullptr, point));

    // A precision circle alone does not make a hit, and stays shown.
    EXPECT_FALSE(artist->FindNearestPoint(Rect(80, 80, 85, 85), nullptr, point));
    EXPECT_TRUE(artist->GetPrecisionStyle()->IsVisible());
    ASSERT_TRUE(artist->FindNearestPoint(Rect(68, 68, 72, 72), nullptr, point));
    EXPECT_EQ(point.x, 70.0);
}

TEST_F(LarunArtist, CollectInRectGathersVerticesLastFirst)
{
    tHitList hits;
    Show(MakeLine(*artist, 1, -2, {{10, 10, kUnset}, {30, 10, kUnset}, {50, 10, kUnset}}));
    artist->RegisterItem(MakeLine(*artist, 2, -2, {{80, 80, kUnset}, {90, 90, kUnset}}));
    CFeatureManager features(symbology.settings, nullptr, nullptr, [] { return CtTime(); });
    // Vertices 0 and 1 lie inside and (50, 10) does not. The result counts vertices, not
    // drawables: 2 here for one entry, and 3 + 2 = 5 for two entries over the whole view.
    EXPECT_EQ(artist->CollectInRect(Rect(5, 5, 35, 15), nullptr, hits, features), 2);
    EXPECT_EQ(hits, (tHitList{{1, {1, 0}}}));
    // A rectangle without width finds nothing, and the hits of the previous call are cleared, not
    // kept.
    EXPECT_EQ(artist->CollectInRect(Rect(5, 5, 5, 15), nullptr, hits, features), 0);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(artist->CollectInRect(Rect(0, 0, 100, 100), nullptr, hits, features), 5);
    EXPECT_EQ(hits.size(), 2u);
}

TEST_F(LarunArtist, ExtentsByMode)
{
    Show(MakeLine(*artist, 1, -2, {{10, 20, kUnset}, {90, 50, kUnset}}));
    EXPECT_EQ(artist->GetExtents(nullptr, 0), Rect(10, 20, 90, 50));
    EXPECT_EQ(artist->GetExtents(nullptr, 1), Rect(10, 20, 90, 50));
    // The view shows (0, 0) to (100, 100), so the whole line is on screen and mode 2 gives the
    // same rectangle as modes 0 and 1. Without a port, mode 2 gives default extents, as mode 3
    // does here.
    EXPECT_EQ(artist->GetExtents(artist->GetScreenPort(), 2), Rect(10, 20, 90, 50));
    EXPECT_EQ(artist->GetExtents(nullptr, 2), tExtents());
    EXPECT_EQ(artist->GetExtents(nullptr, 3), tExtents());
}
