// The folder a fuzz target writes its files into: one per process, made
// below $TMPDIR (/tmp where it is unset) on the first call, and removed with
// all it holds when the process exits. A crash or a timeout ends the process
// without its exit handlers and leaves the folder, with the input in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

class tScratchFolder
{
public:
    explicit tScratchFolder(const char* prefix)
    {
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error) {
            base = "/tmp";
        }
        std::string name = (base / (std::string(prefix) + "_XXXXXX")).string();
        if (::mkdtemp(name.data()) == nullptr) {
            std::abort();
        }
        m_path = name;
    }
    ~tScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    tScratchFolder(const tScratchFolder&) = delete;
    tScratchFolder& operator=(const tScratchFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// The process's folder; `prefix` names it on the first call.
inline const std::filesystem::path& ScratchFolder(const char* prefix)
{
    static const tScratchFolder s_folder(prefix);
    return s_folder.Path();
}

}  // namespace fuzz
