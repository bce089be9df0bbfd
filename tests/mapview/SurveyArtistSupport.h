#pragma once

// A data file opened through the real data file and feature manager, the
// document's selection and symbology over it, and the artist manager bound
// to a small Map view over an offscreen buffered view: what the tests of
// the survey artist and the artist manager share.

#include "ConfigurationFolder.h"
#include "LarunArtistSupport.h"
#include "comui/coord/CoordinateSystem.h"
#include "core/messages/ResString.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/TimeManager.h"
#include "data/features/Feature.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/features/NotInFeature.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/SelectionManager.h"
#include "data/support/FakeProgress.h"
#include "data/support/FeatureStoreFill.h"
#include "data/support/StoreDump.h"
#include "data/support/SurveyFixtures.h"
#include "mapview/MapViewLink.h"
#include "mapview/artists/ArtistManager.h"
#include "mapview/artists/SurveyArtist.h"
#include "mapview/artists/SurveyDrawables.h"
#include "mapview/symbology/FeatureLibrary.h"

#include <QDir>

#include <memory>
#include <string>
#include <vector>

namespace surveytest {

using velmor::test::Bytes;
using velmor::test::RvxBytes;

/// The Map view as the artist manager sees it: a buffered view of two
/// buffers, size × size pixels, no margins.
class TestMapView : public tMapViewLink
{
public:
    explicit TestMapView(int size = 280)
        : window(QSize(size, size))
        , view(window, 2)
        , m_size(size)
    {
        view.SetMargins(0, 0);
        view.OnSize(size, size);
    }
    tBufferedArtistView& GetArtistView() override { return view; }
    [[nodiscard]] bool HasMapData() const override { return view.LayerCount() > 1; }
    bool OnCoordinateSystemChanged() override
    {
        ++carried;
        return carryAnswer;
    }
    void FollowSelection() override { ++followed; }

    /// The whole view drawn again, as a paint does it, and each artist's
    /// drawing thread waited for.
    void RedrawAndWait(const std::vector<tDisplayListArtist*>& artists)
    {
        std::vector<velmor::test::PortWindow*> windows;
        for (tDisplayListArtist* artist : artists) {
            tArtistLayer* layer = view.FindLayer(artist);
            if (layer == nullptr) {
                continue;
            }
            m_ports.push_back(std::make_unique<velmor::test::PortWindow>());
            tDisplayList& list = artist->GetDisplayList();
            const tListLock lock(list);
            (void)list.GetPortNotifiers().SetPortWindow(layer, m_ports.back()->Handle());
            windows.push_back(m_ports.back().get());
        }
        const QRect all(0, 0, m_size, m_size);
        view.MarkAllPending();
        view.EraseBackground(all);
        view.OnDraw(all);
        for (velmor::test::PortWindow* port : windows) {
            for (bool drawn = false; !drawn;) {
                for (const velmor::test::PortPost& post : port->Take()) {
                    drawn = drawn || post.wParam == 1;
                }
                if (!drawn) {
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                }
            }
        }
    }
    /// Whether the colour is at the pixel or one of its eight neighbours.
    [[nodiscard]] bool ColourNear(double x, double y, QRgb colour) const
    {
        const int cx = static_cast<int>(x);
        const int cy = static_cast<int>(y);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (window.Shown(cx + dx, cy + dy) == colour) {
                    return true;
                }
            }
        }
        return false;
    }

    maptest::SurfaceWindow window;
    tBufferedArtistView view;
    bool carryAnswer = true;
    int carried = 0;
    int followed = 0;

private:
    int m_size;
    std::vector<std::unique_ptr<velmor::test::PortWindow>> m_ports;
};

/// Offsets in radians from the fixtures' reference point (52° N, 5° E).
struct Offset
{
    float latitude;
    float longitude;
};

/// The map file: the fixtures' dictionary (Pole point 0, Road line 1, Park
/// area 2); a run of two positions (the first with a quality record), the
/// Pole, the Road (three positions), a run of two, the Park (three), a run
/// of two.
inline Bytes MapFile()
{
    using namespace velmor::test;
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file)
        .Record(22, Quality(1.0F, 1.0F))
        .Record(29, Position(0.0F, 0.0F, 1.0F, 1.0F))
        .Record(29, Position(0.0F, 1e-5F, 1.0F, 2.0F))
        .Record(48, FeatureStart(1, 3.0F))
        .Record(50, Code("POLE", 3.0F))
        .Record(29, Position(2e-5F, 2e-5F, 1.0F, 3.0F))
        .Record(49, FeatureEnd())
        .Record(48, FeatureStart(2, 4.0F))
        .Record(50, Code("ROAD", 4.0F))
        .Record(29, Position(0.0F, 3e-5F, 1.0F, 4.0F))
        .Record(29, Position(3e-5F, 3e-5F, 1.0F, 5.0F))
        .Record(29, Position(3e-5F, 6e-5F, 1.0F, 6.0F))
        .Record(49, FeatureEnd())
        .Record(29, Position(4e-5F, 0.0F, 1.0F, 7.0F))
        .Record(29, Position(4e-5F, 1e-5F, 1.0F, 8.0F))
        .Record(48, FeatureStart(3, 9.0F))
        .Record(50, Code("PARK", 9.0F))
        .Record(29, Position(5e-5F, 2e-5F, 1.0F, 9.0F))
        .Record(29, Position(5e-5F, 5e-5F, 1.0F, 10.0F))
        .Record(29, Position(7e-5F, 5e-5F, 1.0F, 11.0F))
        .Record(49, FeatureEnd())
        .Record(29, Position(8e-5F, 0.0F, 1.0F, 12.0F))
        .Record(29, Position(8e-5F, 1e-5F, 1.0F, 13.0F));
    return file.Get();
}

/// The styles of the map file's types in the configuration folder: the
/// Pole as symbol 0 (a red pixel on its hot spot), the Road a blue joined
/// line, the Park a green joined line.
inline void WriteStyles()
{
    CFeatureLibrary library;
    (void)library.Load(nullptr);
    auto line = [](const char* name, const tColor& colour) {
        auto style = Line(name);
        style->SetColour(colour);
        style->SetLineWidth(1);
        style->SetJoinPositions(true);
        return style;
    };
    library.GetStyles().PushBack(Point("Pole", 0));
    library.GetStyles().PushBack(line("Road", tColor(0, 0, 255)));
    library.GetStyles().PushBack(line("Park", tColor(0, 255, 0)));
    library.SetShowMode(1);
    EXPECT_TRUE(library.Save());
}

/// The document's part: a feature manager over the data file in UTM zone
/// 31 north, its selection and symbology (runs outside features a red
/// joined line, precision circles hidden), and the artist manager with a
/// Map window that the tests open and close.
class SurveyFixture : public ConfigurationFolderTest
{
public:
    ~SurveyFixture() override { manager.DetachView(true); }
    SurveyFixture(const SurveyFixture&) = delete;
    SurveyFixture& operator=(const SurveyFixture&) = delete;

protected:
    SurveyFixture()
    {
        WriteStyles();
        features.GetDataFile().SetWorkingFolder(velmor::test::MakeTempDir(QStringLiteral("work")));
        auto outside = Line("Outside");
        outside->SetDefaultIndex(4);
        outside->SetColour(tColor(255, 0, 0));
        outside->SetLineWidth(1);
        outside->SetJoinPositions(true);
        symbology.SetNotInFeatureStyle(*outside, 1);
        SetCircles(false);
        CArtistManager::tMapWindow window;
        window.isOpen = [this] {
            return mapOpen;
        };
        window.close = [this] {
            ++closed;
            mapOpen = false;
            manager.DetachView(false);
            return true;
        };
        manager.SetMapWindow(std::move(window));
    }

    void SetCircles(bool shown)
    {
        auto circles = Line("Circles", shown ? 1 : 0);
        circles->SetDefaultIndex(6);
        circles->SetColour(tColor(255, 255, 0));
        circles->SetLineWidth(1);
        symbology.SetPrecisionCircleStyle(*circles);
    }

    /// Opens the bytes as a data file; the open's answer.
    int Open(const Bytes& bytes)
    {
        const QString path = QDir(velmor::test::MakeTempDir(QStringLiteral("data")))
                                 .filePath(QStringLiteral("map.rvx"));
        velmor::test::WriteFile(path, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<qsizetype>(bytes.size())));
        return features.GetDataFile().Open(path, nullptr, tRVXDataFile::kReadWrite, false);
    }
    /// The Map window opens: the view attaches.
    bool OpenMap()
    {
        mapOpen = manager.AttachView(view);
        return mapOpen;
    }
    /// A fixed transform: UTM easting 637125 .. 637685 and northing
    /// 5762910 .. 5763470 over the 280 pixels, 2 metres a pixel.
    void FixView()
    {
        tExtents world;
        world.Set(637125.0, 5762910.0, 637685.0, 5763470.0);
        view.view.ZoomToExtents(world);
    }
    /// The pixel of a UTM point under FixView.
    static QPointF Pixel(double easting, double northing)
    {
        return {(easting - 637125.0) / 2.0, (5763470.0 - northing) / 2.0};
    }
    [[nodiscard]] CSurveyArtist* Survey() const { return manager.GetSurveyArtist(); }
    [[nodiscard]] std::vector<QString> Texts() const { return BoxTexts(); }
    [[nodiscard]] int CountBoxes(int id) const
    {
        int count = 0;
        for (const QString& text : BoxTexts()) {
            count += text == LoadResString(id) ? 1 : 0;
        }
        return count;
    }

    /// For every feature of the file that is not a note and not deleted:
    /// its key and, for lines, its vertex count (points: 1).
    std::vector<std::pair<std::int32_t, int>> FileShapes()
    {
        std::vector<std::pair<std::int32_t, int>> shapes;
        tFeatureIterator iterator(features);
        for (tFeature* feature = iterator.First(); feature != nullptr; feature = iterator.Next()) {
            if (feature->GetKind() == tFeature::kNote || feature->IsDeleted()) {
                continue;
            }
            int vertices = 0;
            for (std::int32_t i = 0; i < feature->GetPositionCount(); ++i) {
                vertices += feature->GetPosition(i)->IsDeleted() ? 0 : 1;
            }
            if (vertices > 0) {
                shapes.emplace_back(feature->GetEntryIndex(),
                                    CSurveyArtist::GetFeatureGeometry(*feature) == 2 ? 1
                                                                                     : vertices);
            }
        }
        // The run that capture grows is not marked as ended yet: the walk
        // does not meet it.
        if (tNotInFeature* run = features.GetNotInFeature();
            run != nullptr && run->GetLastEntry() >= 0
            && (shapes.empty() || shapes.back().first != run->GetEntryIndex())) {
            shapes.emplace_back(run->GetEntryIndex(), run->GetPositionCount());
        }
        return shapes;
    }
    /// The same of the artist's drawables, found by those keys, and whether
    /// the list holds no other item.
    std::vector<std::pair<std::int32_t, int>> DrawnShapes(
        const std::vector<std::pair<std::int32_t, int>>& keys)
    {
        std::vector<std::pair<std::int32_t, int>> shapes;
        for (const auto& [key, count] : keys) {
            tSurveyDrawable* drawable = Survey()->FindItem(key);
            if (drawable != nullptr) {
                shapes.emplace_back(key, drawable->GetType() == 2 ? 1 : drawable->VertexCount());
            }
        }
        EXPECT_EQ(Survey()->GetDisplayList().GetItemCount(), keys.size());
        return shapes;
    }

    /// Before the managers: they take the system they are made in.
    bool systemSet = [this] {
        m_hub.GetCoordSysSettings().SetCoordinateSystem(
            std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::Utm(31, true)));
        return true;
    }();
    CTimeManager time{nullptr};
    plat::ServiceScope<CTimeManager> timeScope{time};
    velmor::test::tFakeProgressHost progress;
    plat::ServiceScope<CtProgressHost> progressScope{progress};
    CFeatureManager features{m_hub.GetProgramSettings(), &m_hub.GetCoordSysSettings(),
                             &m_hub.GetDisplayStyle(), [] {
                                 return velmor::test::kBaseTime;
                             }};
    CSelectionManager selection{features, nullptr, &m_hub.GetCoordSysSettings()};
    maptest::TestSymbols symbols;
    CFeatureSymbology symbology{features.GetDataFile(), symbols};
    CArtistManager manager{features, selection, symbology};
    TestMapView view;
    bool mapOpen = false;
    int closed = 0;
};

}  // namespace surveytest
