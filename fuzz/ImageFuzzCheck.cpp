// Checks what the image fuzz targets share (ImageFuzz.h), as a test of the
// build without the fuzzer: the folder a target writes its files into lies
// below $TMPDIR and is gone once the process has ended, and a reading stops
// after its delivery limit, here of a JPEG of 65500 x 65500 pixels in 2192
// bytes (the file named on the command line).
#include "ImageFuzz.h"
#include "readers/image/JPEGDecoder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {

bool Check(bool holds, const std::string& what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz_image_check: %s\n", what.c_str());
    }
    return holds;
}

// Decodes a few bytes as a target does, in a child process under
// TMPDIR=`base` that then ends as the fuzzer does, and answers the folder it
// wrote into; empty where the child failed.
std::string FolderOfAChild(const std::string& base)
{
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // The child of a process of one thread runs no other thread.
        ::close(ends[0]);
        static const std::uint8_t kBytes[] = {0xFF, 0xD8, 0xFF, 0xD9};
        if (::setenv("TMPDIR", base.c_str(), 1) != 0) {  // NOLINT(concurrency-mt-unsafe)
            std::_Exit(1);
        }
        fuzz::DecodeImage(kBytes, sizeof kBytes, &fuzz::MakeDecoder<tJPEGDecoder>);
        const std::string& folder = fuzz::Folder();
        const bool written =
            ::write(ends[1], folder.data(), folder.size()) == static_cast<ssize_t>(folder.size());
        ::close(ends[1]);
        // Exit handlers and static destructors run, as when the fuzzer ends.
        std::exit(written ? 0 : 1);  // NOLINT(concurrency-mt-unsafe)
    }
    ::close(ends[1]);
    std::string folder;
    char buffer[256];
    ssize_t read = 0;
    while ((read = ::read(ends[0], buffer, sizeof buffer)) > 0) {
        folder.append(buffer, static_cast<std::size_t>(read));
    }
    ::close(ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0) {
        return {};
    }
    return folder;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_image_check LARGE-JPEG\n");
        return 1;
    }
    std::error_code error;
    std::string base =
        (std::filesystem::temp_directory_path(error) / "fuzz_image_check_XXXXXX").string();
    if (::mkdtemp(base.data()) == nullptr) {
        return Check(false, "no folder could be made") ? 0 : 1;
    }
    const std::string folder = FolderOfAChild(base);
    bool holds = Check(!folder.empty(), "the child failed");
    holds = holds
            && Check(folder.rfind(base + "/fuzz_image_", 0) == 0, folder + " is not below " + base);
    holds = holds && Check(!std::filesystem::exists(folder, error), folder + " is left");
    std::filesystem::remove_all(base, error);

    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> large((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    const std::int64_t delivered =
        fuzz::DecodeImage(reinterpret_cast<const std::uint8_t*>(large.data()), large.size(),
                          &fuzz::MakeDecoder<tJPEGDecoder>);
    // Bands of whole rows: one more than the limit at the most.
    const std::int64_t row = tImageDecoder::GetRowStride(65500, 24);
    holds = Check(delivered > 0 && delivered <= fuzz::kDeliveryLimit + row,
                  "a reading delivered " + std::to_string(delivered) + " bytes")
            && holds;
    return holds ? 0 : 1;
}
