// Parsing a large capabilities reply (1.8 MB, 27,528 elements) from memory,
// beside libxml2's xmllint --noout on the same file, in one run: 20 rounds,
// each parsing once and running xmllint once, and the medians side by side.
// xmllint's figure is a whole run: starting the program, reading the file
// and parsing it. Processor time (user and system) is the measure, so that a
// loaded machine does not count the time others take; wall time and the
// load average are printed beside it.
#include "backgrounds/webmap/xml/XmlDataSource.h"
#include "backgrounds/webmap/xml/XmlDocument.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 20;

double Seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

/// Processor time of this process, or of its children that have ended.
double ProcessorSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// Runs xmllint --noout on the file; true when it ran and found the file
/// well-formed. Spawned without a shell and without copying this process.
bool RunXmllint(const std::string& path)
{
    std::string program = "xmllint";
    std::string option = "--noout";
    std::string file = path;
    std::vector<char*> arguments = {program.data(), option.data(), file.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main()
{
    const std::string path =
        std::string(VELMOR_SOURCE_DIR) + "/tests/fixtures/backgrounds/wms/wms_mass_gis-caps.xml";
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        std::fprintf(stderr, "the reply file %s is missing\n", path.c_str());
        return 1;
    }
    std::vector<double> parseCpu;
    std::vector<double> parseWall;
    std::vector<double> xmllintCpu;
    std::vector<double> xmllintWall;
    for (int round = 0; round < kRounds; ++round) {
        // The tree is freed inside the measure, as xmllint frees its own.
        const double ownCpu = ProcessorSeconds(RUSAGE_SELF);
        const double ownWall = WallSeconds();
        {
            CXmlDocument document;
            CXmlDataSource source;
            static_cast<void>(source.Attach(&bytes));
            if (!document.Parse(source)) {
                std::fprintf(stderr, "the reply did not parse\n");
                return 1;
            }
        }
        parseCpu.push_back(ProcessorSeconds(RUSAGE_SELF) - ownCpu);
        parseWall.push_back(WallSeconds() - ownWall);
        const double cpu = ProcessorSeconds(RUSAGE_CHILDREN);
        const double wall = WallSeconds();
        if (!RunXmllint(path)) {
            std::fprintf(stderr, "xmllint is missing (scripts/setup installs libxml2-utils)\n");
            return 1;
        }
        xmllintCpu.push_back(ProcessorSeconds(RUSAGE_CHILDREN) - cpu);
        xmllintWall.push_back(WallSeconds() - wall);
    }
    double load[3] = {};
    static_cast<void>(getloadavg(load, 3));
    std::printf("%s: %zu bytes, medians of %d rounds, load average %.2f %.2f %.2f\n", path.c_str(),
                bytes.size(), kRounds, load[0], load[1], load[2]);
    std::printf("%-28s %12s %12s\n", "", "cpu ms", "wall ms");
    std::printf("%-28s %12.1f %12.1f\n", "parse from memory and free", Median(parseCpu) * 1e3,
                Median(parseWall) * 1e3);
    std::printf("%-28s %12.1f %12.1f\n", "xmllint --noout", Median(xmllintCpu) * 1e3,
                Median(xmllintWall) * 1e3);
    std::printf("%-28s %12.2f %12.2f\n", "ratio", Median(parseCpu) / Median(xmllintCpu),
                Median(parseWall) / Median(xmllintWall));
    return 0;
}
