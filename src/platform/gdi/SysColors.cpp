/*
 * Keeps the system colours in a fixed table of atomics, so that drawing threads can read them
 * without a lock while the user-interface thread rewrites them. WatchSysColors fills the table
 * from the application's palette and installs an event filter, which runs UpdateSysColors again
 * after each palette change. GetSysColor finds a colour by its number and reads its slot. Before
 * the first fill it answers the initial colours held with the roles.
 */
#include "platform/gdi/SysColors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPalette>

#include <array>
#include <atomic>

namespace plat {
namespace {

struct SysColorRole
{
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    ColorRef initial;  // until the first fill from a palette
};

// Which palette role stands for which system colour. The application
// workspace is what a multiple-document area paints behind its windows.
constexpr std::array<SysColorRole, 10> kRoles = {{
    {kColorHighlight, QPalette::Active, QPalette::Highlight, MakeColorRef(0, 120, 215)},
    {kColorHighlightText, QPalette::Active, QPalette::HighlightedText, MakeColorRef(255, 255, 255)},
    {kColorWindow, QPalette::Active, QPalette::Base, MakeColorRef(255, 255, 255)},
    {kColorWindowText, QPalette::Active, QPalette::Text, MakeColorRef(0, 0, 0)},
    {kColorAppWorkspace, QPalette::Active, QPalette::Mid, MakeColorRef(171, 171, 171)},
    {kColorScrollBar, QPalette::Active, QPalette::Midlight, MakeColorRef(200, 200, 200)},
    {kColorButtonFace, QPalette::Active, QPalette::Button, MakeColorRef(240, 240, 240)},
    {kColorButtonHighlight, QPalette::Active, QPalette::Light, MakeColorRef(255, 255, 255)},
    {kColorButtonShadow, QPalette::Active, QPalette::Dark, MakeColorRef(160, 160, 160)},
    {kColorGrayText, QPalette::Disabled, QPalette::Text, MakeColorRef(109, 109, 109)},
}};

struct SysColorTable
{
    SysColorTable()
    {
        for (std::size_t i = 0; i < kRoles.size(); ++i) {
            values[i].store(kRoles[i].initial, std::memory_order_relaxed);
        }
    }
    std::array<std::atomic<ColorRef>, kRoles.size()> values;
};

// The static is built on the first call, whichever thread makes it, so the initial colours are
// stored before anyone can read a slot.
std::array<std::atomic<ColorRef>, kRoles.size()>& Table()
{
    static SysColorTable table;
    return table.values;
}

/// Refreshes the table when the application's palette changes.
class PaletteWatcher : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application object sees the events of other objects too, hence the test
        // of the receiver.
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
            UpdateSysColors(QGuiApplication::palette());
        }
        // False lets the event travel on to its receiver.
        return false;
    }
};

}  // namespace

ColorRef GetSysColor(int index)
{
    // The position in kRoles is also the slot in the table: kColorGrayText (17) stands at position
    // 9, so slot 9 is read.
    for (std::size_t i = 0; i < kRoles.size(); ++i) {
        if (kRoles[i].index == index) {
            return Table()[i].load(std::memory_order_relaxed);
        }
    }
    return 0;
}

void UpdateSysColors(const QPalette& palette)
{
    // Each slot is stored by itself, so a thread drawing meanwhile may get some old and some new
    // colours, but no torn value.
    for (std::size_t i = 0; i < kRoles.size(); ++i) {
        const QRgb rgb = palette.color(kRoles[i].group, kRoles[i].role).rgb();
        Table()[i].store(QRgbToColorRef(rgb), std::memory_order_relaxed);
    }
}

void WatchSysColors()
{
    UpdateSysColors(QGuiApplication::palette());
    // Owned by the application object; one watcher however often this runs.
    static PaletteWatcher* watcher = nullptr;
    if (watcher == nullptr) {
        watcher = new PaletteWatcher(qApp);
        qApp->installEventFilter(watcher);
    }
}

}  // namespace plat
