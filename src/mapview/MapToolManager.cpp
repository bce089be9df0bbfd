/*
 * Shares one set of map tools among six modes and gives the view the mode that the mode holder
 * names. Mode changes go through SetCurrentMode, which installs a mode only while the manager is
 * active, so Activate and Deactivate set that flag first. The middle button and the wheel bypass
 * the current mode: OnMiddleInput drives the pan and zoom tools directly, with a paint feedback of
 * its own for the pan's outline.
 */
#include "mapview/MapToolManager.h"

#include "core/settings/ToolModeState.h"
#include "mapview/ArtistView.h"

#include <QGuiApplication>
#include <QInputDevice>

#include <utility>

namespace {

// The slot that MousePresentProbeScope fills. As a function-local static it is built on first use,
// whatever the order in which other statics are initialised.
std::function<bool()>& MousePresentProbe()
{
    static std::function<bool()> probe;
    return probe;
}

/// Whether the window system lists a device that moves the pointer.
bool WindowSystemHasMouse()
{
    if (QGuiApplication::instance() == nullptr) {
        return false;
    }
    for (const QInputDevice* device : QInputDevice::devices()) {
        const QInputDevice::DeviceType type = device->type();
        if (type == QInputDevice::DeviceType::Mouse || type == QInputDevice::DeviceType::TouchPad
            || type == QInputDevice::DeviceType::Stylus || type == QInputDevice::DeviceType::Puck) {
            return true;
        }
    }
    return false;
}

/// A wheel message's delta as the signed 16-bit value it travels as.
int WheelSteps(int delta)
{
    // The mask keeps the low 16 bits and the cast restores the sign: 0xFF88 (65416) becomes -120,
    // and -120 stays -120.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(delta & 0xFFFF));
}

}  // namespace

tMapToolManager::MousePresentProbeScope::MousePresentProbeScope(std::function<bool()> probe)
    : HookScope(MousePresentProbe(), std::move(probe))
{}

bool tMapToolManager::IsMousePresent()
{
    const std::function<bool()>& probe = MousePresentProbe();
    return probe ? probe() : WindowSystemHasMouse();
}

tMapToolManager::tMapToolManager(tArtistView& view,
                                 tArtistManagerBase& artistManager,
                                 tToolModeState& modeHolder,
                                 std::function<int()> captureDepth,
                                 tIdleTextWriter idleText)
    : m_view(view)
    , m_modeHolder(modeHolder)
    , m_keyboardOnly(!IsMousePresent())
    , m_keyCursor(view)
    , m_selectTool(view, artistManager, std::move(captureDepth))
    , m_zoomInTool(view)
    , m_zoomOutTool(view)
    , m_panTool(view)
    , m_measureTool(view, artistManager, std::move(idleText))
    , m_rectDeleteTool(view, artistManager)
{
    const auto make = [&view](int cursor, tMapTool* left, tMapTool* right) {
        return std::make_unique<tToolMode>(view, cursor, left, right);
    };
    m_modes[0] = make(0, &m_selectTool, nullptr);
    // The two zoom modes hold the same two tools with left and right exchanged, so the right
    // button undoes the direction of the left.
    m_modes[1] = make(kZoomInCursor, &m_zoomInTool, &m_zoomOutTool);
    m_modes[2] = make(kZoomOutCursor, &m_zoomOutTool, &m_zoomInTool);
    m_modes[3] = make(kPanCursor, &m_panTool, nullptr);
    m_modes[4] = make(kMeasureCursor, &m_measureTool, nullptr);
    m_modes[5] = make(kRectangleDeleteCursor, &m_rectDeleteTool, &m_rectDeleteTool);
    for (const std::unique_ptr<tToolMode>& mode : m_modes) {
        mode->SetKeyCursor(&m_keyCursor);
    }
    // The manager is not active yet, so this leaves the view without a mode; Activate reads the
    // holder again.
    SetMode(m_modeHolder.GetMode());
    m_modeSubscription = m_modeHolder.SubscribeScoped(this, &tMapToolManager::OnModeChanged);
}

tMapToolManager::~tMapToolManager()
{
    ShowKeyCursor(false);
    // Dropped before the mode is taken from the view, so that a change in the holder can no longer
    // install one.
    m_modeSubscription = {};
    SetCurrentMode(nullptr);
    if (m_middlePan) {
        // Cancel gives the pointer capture back and clears the outline. EndMiddlePan then takes
        // the feedback, a member of this object, out of the view before it is destroyed.
        m_panTool.Cancel();
        EndMiddlePan();
    }
}

void tMapToolManager::EndMiddlePan()
{
    m_middlePan = false;
    // The slot may hold another feedback, such as the rectangle delete tool's while the user is
    // asked; that one stays.
    if (m_view.GetPaintFeedback() == &m_middlePanFeedback) {
        m_view.SetPaintFeedback(nullptr);
    }
}

void tMapToolManager::OnModeChanged(std::int32_t /*previous*/, std::int32_t mode)
{
    SetMode(mode);
}

void tMapToolManager::Activate()
{
    m_active = true;
    SetMode(m_modeHolder.GetMode());
    UpdateKeyCursor();
}

void tMapToolManager::Deactivate()
{
    m_active = false;
    UpdateKeyCursor();
    SetCurrentMode(nullptr);
}

void tMapToolManager::SetMode(int mode)
{
    if (mode >= 0 && mode < kModeCount) {
        SetCurrentMode(m_modes.at(static_cast<std::size_t>(mode)).get());
    }
}

void tMapToolManager::SetCurrentMode(tToolMode* mode)
{
    // The old mode is deactivated before the new one is activated. Choosing the current mode again
    // runs both steps on it.
    if (m_currentMode != nullptr) {
        m_currentMode->Deactivate();
    }
    m_currentMode = m_active ? mode : nullptr;
    m_view.SetToolMode(m_currentMode);
    if (m_currentMode != nullptr) {
        m_currentMode->Activate();
    }
}

void tMapToolManager::UpdateKeyCursor()
{
    ShowKeyCursor(m_active && m_keyboardOnly && m_view.GetWindow().HasFocus());
}

void tMapToolManager::ShowKeyCursor(bool show)
{
    if (show == m_keyCursorShown) {
        return;
    }
    m_keyCursorShown = show;
    tArtistViewWindow& window = m_view.GetWindow();
    if (!show) {
        // Read before the mark is hidden, so that the pointer comes back where the user left it.
        if (const std::optional<QPoint> pos = m_keyCursor.GetPos()) {
            m_keyCursorPos = *pos;
        }
        m_keyCursor.SetMarkShown(false);
        window.ShowPointer(false);
        return;
    }
    const QSize client = window.GetClientSize();
    // The position starts at (-1, -1), outside the window, so the first show uses the centre:
    // (400, 300) in a window of 800 by 600. The same happens when the window has shrunk past the
    // last position.
    if (!QRect(QPoint(0, 0), client).contains(m_keyCursorPos)) {
        m_keyCursorPos = QPoint(client.width() / 2, client.height() / 2);
    }
    m_keyCursor.SetPos(m_keyCursorPos);
    m_keyCursor.SetMarkShown(true);
    window.ShowPointer(true);
}

void tMapToolManager::OnMiddleInput(unsigned flags, int delta, int x, int y, int kind)
{
    switch (kind) {
    case 1:
        m_panTool.OnButtonDown(flags, x, y);
        m_middlePan = true;
        // Another feedback already in the slot keeps it; the pan then works without its outline.
        if (m_view.GetPaintFeedback() == nullptr) {
            m_view.SetPaintFeedback(&m_middlePanFeedback);
        }
        break;
    case 2:
        if (m_middlePan) {
            // Ended first, so that the flag and the feedback are gone when OnButtonUp changes the
            // view.
            EndMiddlePan();
            m_panTool.OnButtonUp(flags, x, y);
        }
        break;
    case 3:
        // A drag without a press of this window (the press went elsewhere)
        // moves nothing.
        if (m_middlePan) {
            m_panTool.OnDrag(flags, x, y);
        }
        break;
    case 0: {
        // One message is one step, whatever its delta.
        const int steps = WheelSteps(delta);
        // Deltas from -119 to 119 do nothing and are not added up, while 240 still makes one step.
        if (steps >= 120) {
            m_zoomInTool.OnButtonDown(flags, x, y);
            m_zoomInTool.OnDrag(flags, x, y);
            // Press and drag at one point leave the tool unmoved, so its release takes the click
            // branch; the flag, set just before, makes that release use the wheel's factors and is
            // used up there.
            m_zoomInTool.SetWheelStep();
            m_zoomInTool.OnButtonUp(flags, x, y);
        } else if (steps <= -120) {
            m_zoomOutTool.OnButtonDown(flags, x, y);
            m_zoomOutTool.OnDrag(flags, x, y);
            m_zoomOutTool.SetWheelStep();
            m_zoomOutTool.OnButtonUp(flags, x, y);
        }
        break;
    }
    default:
        break;
    }
}
