// Pointer moves of the measure mode over a million data vertices: each
// move snaps to the nearest vertex within the pick area (through a grid
// index standing in for the document's artists), moves the floating end of
// the rubber band and writes the distance and direction to the status text.
// The vertices are a 1000 × 1000 lattice of one-metre spacing in UTM zone 33
// north, shown in a 1920 × 1080 window about 1.6 pixels apart, so each pick
// area holds some twenty of them.
#include "BenchWindow.h"
#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "comui/app/LibraryServices.h"
#include "comui/app/Registry.h"
#include "comui/coord/CoordinateSystem.h"
#include "core/formats/DisplayFormats.h"
#include "core/settings/CommonServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/ToolModeState.h"
#include "mapview/ArtistManagerBase.h"
#include "mapview/ArtistView.h"
#include "mapview/MapToolManager.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBoxRecorder.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSide = 1000;
constexpr double kEast = 500000.0;
constexpr double kNorth = 5000000.0;
/// Index cells of this many metres a side.
constexpr double kCell = 4.0;

/// The vertices in grid cells; snaps to the nearest one inside the pick
/// area, else the area's centre.
class LatticeArtistManager : public tArtistManagerBase
{
public:
    bool AttachView(tMapViewLink& /*view*/) override { return true; }
    void DetachView(bool /*deleteBackgrounds*/) override {}
    LatticeArtistManager()
        : m_cells(Index(CellCount(), 0))
    {
        for (int row = 0; row < kSide; ++row) {
            for (int column = 0; column < kSide; ++column) {
                const QPointF vertex(kEast + column, kNorth + row);
                m_cells[CellOf(vertex.x(), vertex.y())].push_back(vertex);
            }
        }
    }
    void SelectAt(const tExtents& /*rect*/, tArtistView& /*view*/, bool /*anyVertex*/) override {}
    int OpenSelection() override { return -1; }
    void DeleteFeaturesInRect(const tExtents& /*rect*/, tArtistView& /*view*/) override {}
    QPointF SnapToData(const tExtents& rect, tArtistView& /*view*/) override
    {
        const QPointF centre = rect.Centre();
        QPointF best = centre;
        double bestDistance = 1e300;
        const int c1 = Cell(rect.x1 - kEast);
        const int c2 = Cell(rect.x2 - kEast);
        const int r1 = Cell(rect.y1 - kNorth);
        const int r2 = Cell(rect.y2 - kNorth);
        for (int r = std::max(r1, 0); r <= std::min(r2, CellCount() - 1); ++r) {
            for (int c = std::max(c1, 0); c <= std::min(c2, CellCount() - 1); ++c) {
                for (const QPointF& vertex : m_cells[Index(r, c)]) {
                    if (!rect.ContainsPoint(vertex.x(), vertex.y())) {
                        continue;
                    }
                    const double d = std::hypot(vertex.x() - centre.x(), vertex.y() - centre.y());
                    if (d < bestDistance) {
                        bestDistance = d;
                        best = vertex;
                    }
                }
            }
        }
        return best;
    }

private:
    static int CellCount() { return static_cast<int>(std::ceil(kSide / kCell)); }
    /// The cell of an offset from the lattice's corner.
    static int Cell(double offset) { return static_cast<int>(std::floor(offset / kCell)); }
    /// The cell of a row and column, both within the lattice.
    static std::size_t Index(int row, int column)
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(CellCount())
               + static_cast<std::size_t>(column);
    }
    static std::size_t CellOf(double east, double north)
    {
        return Index(Cell(north - kNorth), Cell(east - kEast));
    }

    std::vector<std::vector<QPointF>> m_cells;
};

/// The program's texts, the settings hub over a registry in a temporary
/// folder, with UTM zone 33 north, and the display formats.
struct BenchSettings
{
    BenchSettings()
    {
        // The resource libraries beside the program, as the build places them.
        (void)modules.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                           &CtModuleState::Application());
        (void)hub.LoadAll();
        hub.GetCoordSysSettings().SetCoordinateSystem(
            std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::Utm(33, true)));
    }
    CtResourceModules modules;
    plat::MessageBoxRecorder boxes;  // answers what loading the settings says
    QTemporaryDir folder;
    plat::RegistryStore store{QDir(folder.path()).filePath(QStringLiteral("registry.txt"))};
    CtRegistry registry{QStringLiteral("Wendelmoor"), QString(), store};
    tCommonSettings hub{registry};
    plat::ServiceScope<CtRegistry> registryScope{registry};
    plat::ServiceScope<tCommonSettings> hubScope{hub};
    tDisplayFormats formats{hub};
    plat::ServiceScope<tDisplayFormats> formatsScope{formats};
};

void BM_MeasureModePointerMove(benchmark::State& state)
{
    const BenchSettings settings;
    BenchWindow window(QSize(kWidth, kHeight));
    tArtistView view(window);
    tExtents shown;
    shown.Set(kEast, kNorth, kEast + kSide, kNorth + kSide);
    view.ZoomToExtents(shown);
    LatticeArtistManager artistManager;
    tToolModeState modes;
    QString status;
    tMapToolManager manager(
        view, artistManager, modes, [] { return 0; },
        [&status](const QString& text) { status = text; });
    modes.SetMode(tToolModeState::kMeasure);
    manager.Activate();
    tToolMode& mode = *manager.GetCurrentMode();
    mode.OnLeftDown(0, kWidth / 2, kHeight / 2);
    mode.OnLeftUp(0, kWidth / 2, kHeight / 2);
    int step = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        // A circle of moves about the fixed point.
        const double angle = step * 0.01;
        mode.OnMouseMove(0, kWidth / 2 + static_cast<int>(400.0 * std::cos(angle)),
                         kHeight / 2 + static_cast<int>(400.0 * std::sin(angle)));
        ++step;
        benchmark::DoNotOptimize(status);
    }
    if (status.isEmpty()) {
        state.SkipWithError("no status text");
    }
}
BENCHMARK(BM_MeasureModePointerMove)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const CtLibraryServices services;
    const tCommonServices commonServices;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
