#pragma once

#include "core/notify/Notifier.h"
#include "mapview/MapTools.h"
#include "mapview/MeasureTool.h"
#include "mapview/ToolMode.h"
#include "platform/kernel/HookScope.h"

#include <QPoint>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class tToolModeState;

/// The map tools of one view: six tools and the six modes of the main
/// frame's map mode (0 select, 1 zoom in, 2 zoom out, 3 pan, 4 measure, 5
/// delete in a rectangle). It follows the mode holder, makes the current
/// mode the view's while active, pans with the middle button and zooms
/// about the pointer with the wheel in every mode, and shows the pointer
/// for the keyboard on a machine without a mouse. User-interface thread.
class tMapToolManager : public tMiddleInputTarget
{
public:
    static constexpr int kModeCount = 6;

    /// Reads whether a mouse is present while it lives; by default whether
    /// the window system knows a pointing device. Tests replace it.
    class MousePresentProbeScope : public plat::HookScope<std::function<bool()>>
    {
    public:
        explicit MousePresentProbeScope(std::function<bool()> probe);
    };
    [[nodiscard]] static bool IsMousePresent();

    /// Inactive, with no current mode; follows the holder from now on.
    /// `captureDepth` answers the data capture's state (0: no feature open
    /// or paused); `idleText` takes the measure readout.
    tMapToolManager(tArtistView& view,
                    tArtistManagerBase& artistManager,
                    tToolModeState& modeHolder,
                    std::function<int()> captureDepth,
                    tIdleTextWriter idleText);
    /// Hides the keyboard's pointer, ends a gesture and leaves the view.
    ~tMapToolManager() override;
    tMapToolManager(const tMapToolManager&) = delete;
    tMapToolManager& operator=(const tMapToolManager&) = delete;

    /// The view has map data: the holder's mode becomes current.
    void Activate();
    /// The view lost its data or goes: no current mode.
    void Deactivate();
    [[nodiscard]] bool IsActive() const { return m_active; }
    /// Mode 0 to 5 becomes current (while active); any other is ignored.
    void SetMode(int mode);
    void SetCurrentMode(tToolMode* mode);
    [[nodiscard]] tToolMode* GetCurrentMode() const { return m_currentMode; }
    [[nodiscard]] tToolMode& GetMode(int mode) { return *m_modes.at(mode); }
    /// Shows the keyboard's pointer while active, without a mouse and with
    /// the focus; the view calls it when the focus comes and goes.
    void UpdateKeyCursor();
    void ShowKeyCursor(bool show);
    [[nodiscard]] bool IsKeyboardOnly() const { return m_keyboardOnly; }
    [[nodiscard]] bool IsKeyCursorShown() const { return m_keyCursorShown; }
    [[nodiscard]] const tKeyCursor& GetKeyCursor() const { return m_keyCursor; }

    void OnMiddleInput(unsigned flags, int delta, int x, int y, int kind) override;

    [[nodiscard]] tSelectTool& GetSelectTool() { return m_selectTool; }
    [[nodiscard]] tZoomInTool& GetZoomInTool() { return m_zoomInTool; }
    [[nodiscard]] tZoomOutTool& GetZoomOutTool() { return m_zoomOutTool; }
    [[nodiscard]] tPanTool& GetPanTool() { return m_panTool; }
    [[nodiscard]] tMeasureTool& GetMeasureTool() { return m_measureTool; }
    [[nodiscard]] tRectangleDeleteTool& GetRectDeleteTool() { return m_rectDeleteTool; }

private:
    /// The outline of a middle-button pan, which no mode draws.
    class tMiddlePanFeedback : public tPaintFeedback
    {
    public:
        explicit tMiddlePanFeedback(tPanTool& tool)
            : m_tool(tool)
        {}
        void DrawPaintFeedback(plat::DeviceContext& dc) override { m_tool.DrawFeedback(dc); }

    private:
        tPanTool& m_tool;
    };

    void OnModeChanged(std::int32_t previous, std::int32_t mode);
    void EndMiddlePan();

    tArtistView& m_view;
    tToolModeState& m_modeHolder;
    bool m_active = false;
    bool m_keyboardOnly;
    bool m_keyCursorShown = false;
    QPoint m_keyCursorPos{-1, -1};
    tKeyCursor m_keyCursor;
    tSelectTool m_selectTool;
    tZoomInTool m_zoomInTool;
    tZoomOutTool m_zoomOutTool;
    tPanTool m_panTool;
    tMeasureTool m_measureTool;
    tRectangleDeleteTool m_rectDeleteTool;
    std::array<std::unique_ptr<tToolMode>, kModeCount> m_modes;
    tToolMode* m_currentMode = nullptr;
    bool m_middlePan = false;
    tMiddlePanFeedback m_middlePanFeedback{m_panTool};
    tNotifier::tSubscription m_modeSubscription;
};
