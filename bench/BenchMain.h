#pragma once

#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "comui/app/LibraryServices.h"
#include "core/settings/CommonServices.h"
#include "data/file/DataServices.h"
#include "support/SettingsServices.h"

#include <QApplication>
#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace velmor::bench {

/// The CPU time of the whole process (every thread of it) so far, in
/// seconds: work done, which a busy machine neither hides nor adds to.
inline double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// Wall and process CPU time from its making, in milliseconds.
class tStopwatch
{
public:
    [[nodiscard]] double WallMs() const
    {
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - m_wall;
        return took.count();
    }
    [[nodiscard]] double CpuMs() const { return (ProcessCpuSeconds() - m_cpu) * 1000.0; }

private:
    std::chrono::steady_clock::time_point m_wall = std::chrono::steady_clock::now();
    double m_cpu = ProcessCpuSeconds();
};

/// One row of a bench's table of figures: wall milliseconds, CPU
/// milliseconds (left blank when negative, not measured) and the goal.
inline void PrintFigureRow(const std::string& what,
                           double wall,
                           double cpu,
                           const std::string& goal)
{
    if (cpu >= 0.0) {
        std::printf("%-52s %10.1f %10.1f   %s\n", what.c_str(), wall, cpu, goal.c_str());
    } else {
        std::printf("%-52s %10.1f %10s   %s\n", what.c_str(), wall, "", goal.c_str());
    }
}

/// The body of a drawing bench's main: a widget application (offscreen
/// unless a platform is named), the library's services, a settings hub and a
/// time manager, and the program's texts, the benchmarks
/// chosen on the command line, then `after` while the application still
/// runs (figures printed from the results, folders emptied).
inline int RunDrawingBenchmarks(int argc, char** argv, const std::function<void()>& after = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const CtLibraryServices services;
    const tCommonServices commonServices;
    const tDataServices dataServices;
    const velmor::test::SettingsServices settingsServices;
    // The program's texts, loaded as the program loads them (from the
    // build's resource folder): messages that the settings of a bench
    // document may make.
    CtResourceModules resources;
    (void)resources.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                         &CtModuleState::Application());
    (void)resources.Load(CtResourceModules::kSharedLibrary, QStringLiteral("WDComRes.dll"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (after) {
        after();
    }
    return 0;
}

}  // namespace velmor::bench
