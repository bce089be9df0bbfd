#include "support/TestEnv.h"

#ifdef VELMOR_TEST_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif
#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Points every per-user location at a fresh folder before Qt reads any of
// them, so that settings, lock files and temporary files of a test never
// touch the real home folder, and two test binaries never share state.
std::string MakeTestRoot()
{
    std::string base = "/tmp";
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
        base = tmp;
    }
    std::string pattern = base + "/velmor-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    std::string root = pattern;
    const char* names[][2] = {
        {"HOME", "/home"},
        {"XDG_CONFIG_HOME", "/home/.config"},
        {"XDG_DATA_HOME", "/home/.local/share"},
        {"XDG_CACHE_HOME", "/home/.cache"},
        {"XDG_RUNTIME_DIR", "/run"},
        {"TMPDIR", "/tmp"},
    };
    for (const auto& [name, sub] : names) {
        const std::string path = root + sub;
        QDir().mkpath(QString::fromStdString(path));
        setenv(name, path.c_str(), 1);
    }
    QFile::setPermissions(QString::fromStdString(root + "/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("VELMOR_TEST_ROOT", root.c_str(), 1);
    // Offscreen unless a platform is asked for (the main window on an X server).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return root;
}

}  // namespace

int main(int argc, char** argv)
{
    // A child process started by a test inherits the parent's root and must
    // not make (or remove) a root of its own.
    const bool child = std::getenv("VELMOR_TEST_CHILD") != nullptr;
    const std::string root = child ? std::string() : MakeTestRoot();
    // Tests reach no network beyond loopback: no proxy of the user's applies.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        unsetenv(name);
    }

    // The folders without widgets test under a core application, which
    // proves that they need no display.
#ifdef VELMOR_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    if (!root.empty() && std::getenv("VELMOR_KEEP_TEST_ROOT") == nullptr) {
        QDir(QString::fromStdString(root)).removeRecursively();
    }
    return result;
}
