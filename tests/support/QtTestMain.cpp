#include "support/TestEnv.h"

#ifdef VELMOR_TEST_WIDGETS
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#else
#include <QCoreApplication>
#endif
#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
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

#ifdef VELMOR_TEST_WIDGETS
/// After a failure nothing waits for a user. A failed ASSERT returns from
/// the function that drove a modal window (a dialog answered from a timer,
/// say), and a failed EXPECT may mean that a window was answered otherwise
/// than its test meant (another file chosen, a later question not asked),
/// and the program goes on to its next step: the modal window open then
/// and every one shown later in the same test are closed (a dialog ended as
/// rejected) as soon as the event loop runs, so that the modal loops end
/// and the test with them.
class FailedTestModalCloser final
    : public QObject
    , public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo& /*test*/) override { Disarm(); }
    void OnTestEnd(const ::testing::TestInfo& /*test*/) override { Disarm(); }
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (!result.failed()) {
            return;
        }
        // On whichever thread failed: armed on the user-interface thread,
        // for the test that failed only.
        const int test = m_test.load();
        QMetaObject::invokeMethod(
            this,
            [this, test] {
                if (test == m_test.load()) {
                    Arm();
                }
            },
            Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->isModal()) {
                CloseLater(widget);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Arm()
    {
        if (m_armed) {
            return;
        }
        m_armed = true;
        QCoreApplication::instance()->installEventFilter(this);
        if (QWidget* modal = QApplication::activeModalWidget()) {
            CloseLater(modal);
        }
    }
    void Disarm()
    {
        ++m_test;
        if (m_armed) {
            QCoreApplication::instance()->removeEventFilter(this);
            m_armed = false;
        }
    }
    /// Once its modal loop runs (the show comes before it).
    static void CloseLater(QWidget* widget)
    {
        QMetaObject::invokeMethod(
            widget,
            [window = QPointer<QWidget>(widget)] {
                if (window.isNull() || !window->isVisible()) {
                    return;
                }
                // Ended as the window system ends it, past the program's own
                // rule for Cancel (a first start's zone list has none).
                if (auto* dialog = qobject_cast<QDialog*>(window.data())) {
                    dialog->done(QDialog::Rejected);
                } else {
                    window->close();
                }
            },
            Qt::QueuedConnection);
    }

    std::atomic<int> m_test{0};
    bool m_armed = false;
};
#endif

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
#ifdef VELMOR_TEST_WIDGETS
    FailedTestModalCloser closer;
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(&closer);
    const int result = RUN_ALL_TESTS();
    (void)listeners.Release(&closer);
#else
    const int result = RUN_ALL_TESTS();
#endif

    if (!root.empty() && std::getenv("VELMOR_KEEP_TEST_ROOT") == nullptr) {
        QDir(QString::fromStdString(root)).removeRecursively();
    }
    return result;
}
