// Runs a fuzz entry point over every file of the folders or files given on
// the command line, so that the seed corpus and every crash input found stay
// regression tests under the ordinary compiler. A path that does not exist, a
// file that cannot be opened or a run without any input fails, so that a lost
// corpus cannot pass for a clean replay.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool RunFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int count = 0;
    bool failed = false;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
                if (entry.is_regular_file()) {
                    failed = !RunFile(entry.path()) || failed;
                    ++count;
                }
            }
        } else if (std::filesystem::is_regular_file(arg)) {
            failed = !RunFile(arg) || failed;
            ++count;
        } else {
            std::fprintf(stderr, "no such input: %s\n", argv[i]);
            failed = true;
        }
    }
    std::printf("replayed %d inputs\n", count);
    if (count == 0) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }
    return failed ? 1 : 0;
}
