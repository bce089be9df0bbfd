#include "TimeLineFixture.h"
#include "TimeLineTestPorts.h"
#include "data/entries/CapturePosition.h"
#include "data/features/Feature.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureIterator.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/displaylist/RedrawPortView.h"
#include "graphics/items/PointItems.h"
#include "graphics/paint/MarkerStyle.h"
#include "graphics/paint/PortView.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/kernel/DeletionThread.h"
#include "platform/user/MessageBeep.h"
#include "platform/user/WindowHandle.h"
#include "views/timeline/TimeBars.h"
#include "views/timeline/TimeLinePort.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <typeinfo>

namespace {

using namespace timelinetest;

/// The window as the model sees it: a surface of its own, and a record of
/// what the model asked.
class Host final : public tTimeLineHost
{
public:
    Host() { surface->SetClientSize(QSize(600, 114)); }
    [[nodiscard]] std::shared_ptr<plat::WindowSurface> GetSurface() const override
    {
        return surface;
    }
    [[nodiscard]] plat::HWND GetWindowHandle() const override { return registration.Handle(); }
    [[nodiscard]] QObject* GetProgressOwner() override { return nullptr; }
    void SetTimeRange() override { ++ranges; }
    void ClearTimeRange() override { ++cleared; }
    void FitAll() override { ++fitted; }
    void ShowFromStart() override { ++fromStart; }
    void FollowSelection() override { ++followed; }
    [[nodiscard]] int GetTrackingMode() const override { return 2; }
    void OnDataAppended() override { ++appended; }
    void InvalidatePixels(const QRect& /*pixels*/) override { ++invalidated; }

    QObject owner;
    plat::WindowRegistration registration{&owner};
    std::shared_ptr<plat::WindowSurface> surface =
        std::make_shared<plat::WindowSurface>(registration.Handle(), 0);
    int ranges = 0;
    int cleared = 0;
    int fitted = 0;
    int fromStart = 0;
    int followed = 0;
    int appended = 0;
    int invalidated = 0;
};

class TimeLineModelTest : public DocumentFixture
{
public:
    ~TimeLineModelTest() override
    {
        if (model) {
            model->Clear();
        }
    }

protected:
    void Build()
    {
        ASSERT_EQ(Open(TimeLineFile()), tRVXDataFile::kDone);
        model = std::make_unique<tTimeLineModel>(host, Document());
        model->SetBaseLine(40);
        model->OnResize(600, 114);
        model->Rebuild();
        ASSERT_TRUE(model->IsBuilt());
    }

    /// The bars by entry index: the bar's class and its range in seconds.
    struct Shape
    {
        std::string kind;
        double first;
        double last;
        bool operator==(const Shape&) const = default;
    };
    std::map<std::int32_t, Shape> Shapes()
    {
        std::map<std::int32_t, Shape> shapes;
        tFeatureIterator walk(features);
        for (tFeature* feature = walk.First(); feature != nullptr; feature = walk.Next()) {
            const tTimeBar* bar = model->FindBar(feature->GetEntryIndex());
            if (bar == nullptr) {
                continue;
            }
            bool has = false;
            Shape shape{KindOf(*bar), 0.0, 0.0};
            bar->ExtendRange(has, shape.first, shape.last);
            shapes[feature->GetEntryIndex()] = shape;
        }
        EXPECT_EQ(shapes.size(), model->GetBarCount());
        return shapes;
    }
    static std::string KindOf(const tTimeBar& bar)
    {
        if (dynamic_cast<const tPositionBar*>(&bar) != nullptr) {
            return "note";
        }
        if (dynamic_cast<const tPointFeatureBar*>(&bar) != nullptr) {
            return "point";
        }
        if (dynamic_cast<const tLineFeatureBar*>(&bar) != nullptr) {
            return "line";
        }
        if (dynamic_cast<const tAreaFeatureBar*>(&bar) != nullptr) {
            return "area";
        }
        return "span";
    }
    /// The entry index of the first feature of the kind.
    std::int32_t IndexOf(std::int32_t kind)
    {
        tFeatureIterator walk(features);
        for (tFeature* feature = walk.First(); feature != nullptr; feature = walk.Next()) {
            if (feature->GetKind() == kind) {
                return feature->GetEntryIndex();
            }
        }
        return -1;
    }

    Host host;
    std::unique_ptr<tTimeLineModel> model;
};

TEST_F(TimeLineModelTest, FeaturesAndNotesGetBarsRunsAndMismatchedTypesNone)
{
    Build();
    EXPECT_EQ(host.ranges, 1);
    EXPECT_EQ(model->GetOrigin(), velmor::test::kBaseTime);
    std::vector<Shape> shapes;
    for (const auto& [index, shape] : Shapes()) {
        shapes.push_back(shape);
    }
    // The point-kind feature of the line type Road and the runs: no bar.
    EXPECT_EQ(shapes, (std::vector<Shape>{{"point", at::kPole, at::kPole},
                                          {"line", at::kRoadStart, at::kRoadEnd},
                                          {"note", at::kNote, at::kNote},
                                          {"area", at::kParkStart, at::kParkEnd}}));
}

TEST_F(TimeLineModelTest, DeletedFeaturesAndNotesLoseTheirBarsAndGetThemBack)
{
    Build();
    for (const std::int32_t kind : {tFeature::kLine, tFeature::kNote}) {
        SCOPED_TRACE(kind);
        const std::int32_t index = IndexOf(kind);
        tFeature* feature = features.GetFeature(index);
        ASSERT_NE(feature, nullptr);
        feature->Delete();
        EXPECT_EQ(model->FindBar(index), nullptr);
        EXPECT_EQ(model->GetBarCount(), 3U);
        feature->Undelete();
        ASSERT_NE(model->FindBar(index), nullptr);
        EXPECT_EQ(model->GetBarCount(), 4U);
        features.ReleaseFeature(feature);
    }
}

TEST_F(TimeLineModelTest, ACapturedLineStretchesAndANestedOneIsRaised)
{
    Build();
    plat::BeepRecorder beeps;
    const auto typed = [](double seconds) {
        tCapturePosition position;
        position.x = 0.9;
        position.y = 0.08;
        position.z = 10.0;
        position.time = velmor::test::kBaseTime + CtTimeSpan::FromSeconds(seconds);
        position.manualFlag = 1;
        return position;
    };
    ASSERT_GE(capture.StartFeature(1), 0);  // Road
    ASSERT_EQ(model->GetCaptureBarCount(), 1);
    const tSpanBar* road = model->GetCaptureBar(0);
    EXPECT_EQ(road->GetStart(), road->GetEnd()) << "a new capture covers no time";
    EXPECT_EQ(road->GetY0(), 0.0);

    EXPECT_TRUE(capture.LogPosition(typed(40.0)));
    EXPECT_EQ(road->GetEnd(), 40.0);
    EXPECT_EQ(host.appended, 1);

    ASSERT_GE(capture.StartFeature(0), 0);  // a Pole inside it
    ASSERT_EQ(model->GetCaptureBarCount(), 2);
    EXPECT_EQ(model->GetCaptureBar(1)->GetY0(), tTimeBar::kRaisedY);
    EXPECT_TRUE(capture.LogPosition(typed(45.0)));
    EXPECT_EQ(model->GetCaptureBar(1)->GetEnd(), 45.0);
    EXPECT_EQ(road->GetEnd(), 40.0) << "only the innermost grows";

    EXPECT_TRUE(capture.AbandonFeature());
    EXPECT_EQ(model->GetCaptureBarCount(), 1);
    EXPECT_GE(capture.FinishFeature(tFeatureAttributes()), 0);
    EXPECT_EQ(model->GetCaptureBarCount(), 0);
    // The finished Road is a feature like the others now.
    EXPECT_EQ(model->GetBarCount(), 5U);
}

TEST_F(TimeLineModelTest, ACancelledRebuildKeepsTheBarsMadeSoFar)
{
    ASSERT_EQ(Open(TimeLineFile()), tRVXDataFile::kDone);
    model = std::make_unique<tTimeLineModel>(host, Document());
    progress.m_asked = 0;
    progress.m_cancelAfter = 3;  // after the Pole and the Road
    model->Rebuild();
    EXPECT_TRUE(model->IsBuilt());
    EXPECT_EQ(model->GetBarCount(), 2U);
    EXPECT_EQ(model->GetCaptureBarCount(), 0);
    // A rebuild is refused while built; a clear and a rebuild make them all.
    model->Rebuild();
    EXPECT_EQ(model->GetBarCount(), 2U);
    progress.m_cancelAfter = -1;
    model->Clear();
    EXPECT_EQ(host.cleared, 1);
    model->Rebuild();
    EXPECT_EQ(model->GetBarCount(), 4U);
}

TEST_F(TimeLineModelTest, AHiddenTypeLeavesTheRangeAndComesBack)
{
    Build();
    const auto range = [this] {
        CtTime first;
        CtTime last;
        EXPECT_TRUE(model->GetBarsTimeRange(first, last));
        return std::make_pair(model->SecondsFromOrigin(first), model->SecondsFromOrigin(last));
    };
    EXPECT_EQ(range(), std::make_pair(double{at::kPole}, double{at::kParkEnd}));
    ShowType("Park", false);
    EXPECT_EQ(range(), std::make_pair(double{at::kPole}, double{at::kNote}));
    ShowType("Park", true);
    EXPECT_EQ(range(), std::make_pair(double{at::kPole}, double{at::kParkEnd}));
}

TEST_F(TimeLineModelTest, ARightClickSelectsTheBarUnderIt)
{
    Build();
    // Ten pixels a second from the file's start; the base line 40 pixels
    // above the bottom of 114.
    model->SetTransform(model->GetOrigin(), 10.0 / (96 * 39.37007874015748));
    const std::int32_t road = IndexOf(tFeature::kLine);
    model->SelectAt(50, 114 - 40 - 1);
    EXPECT_EQ(selection.GetSelectedFeatureIndex(), road);
    EXPECT_EQ(model->SecondsFromOrigin(model->GetSelectedTime()), 5.0);
    model->SelectAt(300, 114 - 40 - 1);  // 30 s: no bar
    EXPECT_EQ(selection.GetSelectedFeatureIndex(), -1);
    EXPECT_TRUE(model->GetSelectedTime().IsUnset());
}

/// The time line port as it drew before symbols were passed over without
/// preparing them and before its drawing calls shared one painter: every
/// symbol reaches the port, which still skips a blit that repeats its last
/// one, and every call opens a painter of its own.
/// An item that tells the thread it was deleted on.
class WitnessItem final : public tMarkerItem
{
public:
    WitnessItem(tPointStyle* style, std::atomic<std::thread::id>& deletedOn)
        : tMarkerItem(0.0, 10.0, 0.0, style)
        , m_deletedOn(deletedOn)
    {}
    ~WitnessItem() override { m_deletedOn.store(std::this_thread::get_id()); }
    WitnessItem(const WitnessItem&) = delete;
    WitnessItem& operator=(const WitnessItem&) = delete;

private:
    std::atomic<std::thread::id>& m_deletedOn;
};

/// The model's drawing and freeing threads beside the caller's: these run
/// under ThreadSanitizer too (test_threads).
class TimeLineModelThreads : public TimeLineModelTest
{};

TEST_F(TimeLineModelThreads, ARedrawKeepsTheLastPictureShownUntilTheNewOneIsDrawn)
{
    Build();
    // The window's last picture, in a colour no drawing gives.
    QImage last(600, 114, QImage::Format_RGB32);
    last.fill(qRgb(10, 20, 30));
    host.surface->CopyToFront(last, last.rect());
    // The drawing thread kept from drawing: the erase alone has happened.
    tDisplayList& list = model->GetDisplayList();
    list.Lock();
    model->EraseAndDraw(QRect(0, 0, 600, 114));
    QImage front;
    host.surface->Paint([&front](const QImage& picture) { front = picture.copy(); });
    list.Unlock();
    // No flash of the bare window while the bars are drawn again.
    EXPECT_EQ(front, last);
}

TEST_F(TimeLineModelThreads, AClearOrTheModelsEndFreesTheItemsOffTheCallersThread)
{
    // A large file's hundreds of thousands of bars and items take tens of
    // milliseconds to free: the window that clears or closes does not wait
    // for that.
    Build();
    std::atomic<std::thread::id> deletedOn;
    const auto addWitness = [&] {
        tDisplayList& list = model->GetDisplayList();
        auto* layer = new tLayer(QStringLiteral("witness"));
        list.AddLayer(layer);
        tMarkerStyle style;
        style.SetSize(3.0);
        auto* item = new WitnessItem(static_cast<tPointStyle*>(list.AddStyle(style)), deletedOn);
        item->SetLayer(layer);
        list.AddItem(item, false);
    };
    for (const bool end : {false, true}) {
        SCOPED_TRACE(end ? "the model's end" : "a clear");
        deletedOn.store({});
        addWitness();
        if (end) {
            model.reset();
        } else {
            model->Clear();
            EXPECT_EQ(model->GetBarCount(), 0u);
        }
        plat::WaitForDeletions();
        EXPECT_NE(deletedOn.load(), std::thread::id());
        EXPECT_NE(deletedOn.load(), std::this_thread::get_id());
    }
}

class EveryBlitPort final : public tTimeLinePort
{
public:
    using tTimeLinePort::tTimeLinePort;
    void AttachDC() override
    {
        tTimeLinePort::AttachDC();
        if (plat::DeviceContext* dc = GetHDC()) {
            dc->KeepPainter(false);
        }
    }
    [[nodiscard]] bool RepeatsKeyedBlit(const tBitmap& /*source*/,
                                        const plat::RECT& /*sourceRect*/,
                                        const plat::RECT& /*destinationRect*/,
                                        const tColor& /*key*/,
                                        bool /*behind*/,
                                        const tPalette* /*palette*/) const override
    {
        return false;
    }
};

/// How a canvas's port draws the symbols.
enum class Symbols
{
    kPassingRepeats,   // the time line port
    kBlittingRepeats,  // every symbol reaches the port, which skips repeats
    kDrawingEveryOne,  // every symbol is blitted
};

/// A port of its own over a surface of its own, registered with the
/// model's list as a view through the model's viewport.
struct Canvas
{
    Canvas(tTimeLineModel& model, Symbols symbols)
        : list(model.GetDisplayList())
        , port(symbols == Symbols::kBlittingRepeats ? tRefHandle<tPort>(new EveryBlitPort(surface))
               : symbols == Symbols::kDrawingEveryOne
                   ? tRefHandle<tPort>(new EverySymbolPort(surface))
                   : tRefHandle<tPort>(new tTimeLinePort(surface)))
        , view(port)
    {
        view.SetViewport(model.GetPortView().GetViewport());
        EXPECT_TRUE(list.AddPort(&view, registration.Handle()));
    }
    ~Canvas() { list.RemovePort(&view); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    /// The whole window drawn at once on this thread.
    QImage Draw()
    {
        port->SetBackgroundColor(tColor(255, 255, 255));
        list.DrawPortNow(&view, view.PixelRectToWorldExtents(0, 0, 600, 114));
        QImage picture;
        surface->Paint([&picture](const QImage& front) { picture = front.copy(); });
        return picture;
    }

    tDisplayList& list;
    QObject owner;
    plat::WindowRegistration registration{&owner};
    std::shared_ptr<plat::WindowSurface> surface = [this] {
        auto made = std::make_shared<plat::WindowSurface>(registration.Handle(), 0);
        made->SetClientSize(QSize(600, 114));
        made->EraseBack(QRect(0, 0, 600, 114), 0xFFFFFFFFu);
        return made;
    }();
    tRefHandle<tPort> port;
    tPortView view;
};

/// Symbols of a white ground (the key colour) with a black hook, whose
/// place in the square shows where the symbol was put: the notes' and the
/// types' symbols alike.
class HookSymbols final : public tFeatureSymbols
{
public:
    HookSymbols() { MakeHookSymbol(m_bitmap); }
    [[nodiscard]] const tBitmap* GetFeatureSymbol(const tNamedFeature& /*style*/) const override
    {
        return &m_bitmap;
    }
    [[nodiscard]] tColor GetSymbolColour() const override { return {255, 255, 255}; }

private:
    tBitmap m_bitmap;
};

/// A point, a road and an area among 400 notes a tenth of a second apart,
/// many of them on one pixel when the view is wide.
Bytes CrowdedNotesFile()
{
    using namespace velmor::test;
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file);
    for (int i = 0; i < 400; ++i) {
        const float t = 1.0F + 0.1F * static_cast<float>(i);
        const float d = 1e-6F * static_cast<float>(i);
        if (i % 100 == 10) {
            file.Record(48, FeatureStart(1, t))
                .Record(50, Code("POLE", t))
                .Record(29, Position(d, 0.0F, 1.0F, t))
                .Record(49, FeatureEnd());
        } else if (i % 100 == 40) {
            file.Record(48, FeatureStart(2, t))
                .Record(50, Code("ROAD", t))
                .Record(29, Position(d, 0.0F, 1.0F, t))
                .Record(29, Position(d, 1e-5F, 1.0F, t + 3.0F))
                .Record(49, FeatureEnd());
        } else if (i % 100 == 70) {
            file.Record(48, FeatureStart(3, t))
                .Record(50, Code("PARK", t))
                .Record(29, Position(d, 0.0F, 1.0F, t))
                .Record(29, Position(d, 1e-5F, 1.0F, t + 2.0F))
                .Record(29, Position(d + 1e-5F, 1e-5F, 1.0F, t + 4.0F))
                .Record(49, FeatureEnd());
        } else {
            file.Record(29, Position(d, 0.0F, 1.0F, t)).Record(250, Text("note"));
        }
    }
    return file.Get();
}

TEST_F(TimeLineModelTest, TheFastDrawingGivesThePixelsOfTheDrawingItReplaced)
{
    const HookSymbols hooks;
    CFeatureSymbology hooked(features.GetDataFile(), hooks);
    ASSERT_EQ(Open(CrowdedNotesFile()), tRVXDataFile::kDone);
    CFeatureLibrary library;
    (void)library.Load(&features.GetDataFile().GetDataDictionary());
    hooked.ApplyLibraryDefaults(library);
    ASSERT_NE(hooked.GetDefaultPointEntry(), nullptr);
    model = std::make_unique<tTimeLineModel>(
        host, tTimeLineDocument{features, capture, hooked, selection, &time});
    model->SetBaseLine(40);
    model->OnResize(600, 114);
    model->Rebuild();
    ASSERT_TRUE(model->IsBuilt());
    constexpr double kMetresPerPixel = 1.0 / (96 * 39.37007874015748);
    struct Row
    {
        const char* what;
        double startSeconds;
        double pixelsPerSecond;
        bool selected;  // the first note selected
        bool notesShown = true;
        bool roadsShown = true;
    };
    const Row rows[] = {
        {"all notes on a few pixels", 0.0, 2.0, false},
        {"the file fitted", 0.0, 14.0, false},
        {"notes overlapping", 0.0, 60.0, false},
        {"notes apart, cut at the left edge", 7.43, 170.0, false},
        {"a selected note among many", 0.0, 14.0, true},
        {"two or three notes a pixel", 0.0, 4.0, false},
        {"notes hidden", 0.0, 14.0, false, false},
        {"notes shown again, overlapping", 0.0, 33.0, false, true},
        {"roads hidden between the notes", 0.0, 14.0, true, true, false},
    };
    for (const Row& row : rows) {
        library.GetDefaultStyle(0)->SetVisible(row.notesShown ? 1 : 0);
        hooked.SetDefaultPointStyle(*library.GetDefaultStyle(0));
        for (std::size_t i = 0; i < library.GetStyles().GetCount(); ++i) {
            tNamedFeature* style = library.GetStyles().GetAt(i);
            if (style->GetName() == QStringLiteral("Road")) {
                style->SetVisible(row.roadsShown ? 1 : 0);
            }
        }
        hooked.SetShowMode(library.GetStyles(), 0);
        selection.ClearSelection();
        if (row.selected) {
            tFeatureIterator walk(features);
            for (tFeature* feature = walk.First(); feature != nullptr; feature = walk.Next()) {
                if (dynamic_cast<const tPositionBar*>(model->FindBar(feature->GetEntryIndex()))
                    != nullptr) {
                    selection.SelectFeatureByIndex(feature->GetEntryIndex(), -1);
                    break;
                }
            }
        }
        model->SetTransform(model->TimeAtSeconds(row.startSeconds),
                            row.pixelsPerSecond * kMetresPerPixel);
        Canvas passing(*model, Symbols::kPassingRepeats);
        Canvas every(*model, Symbols::kBlittingRepeats);
        Canvas everySymbol(*model, Symbols::kDrawingEveryOne);
        const QImage drawn = passing.Draw();
        const QImage expected = every.Draw();
        ASSERT_FALSE(drawn.isNull()) << row.what;
        EXPECT_EQ(drawn, expected) << row.what;
        EXPECT_EQ(drawn, everySymbol.Draw()) << row.what;
        // The notes' row has ink of the symbols.
        int ink = 0;
        const int notesRow = 114 - 40 - 64;
        for (int x = 0; x < drawn.width(); ++x) {
            ink += (drawn.pixel(x, notesRow) & 0xFFFFFFu) != 0xFFFFFFu ? 1 : 0;
        }
        EXPECT_EQ(ink > 0, row.notesShown) << row.what;
    }
}

}  // namespace
