#pragma once

#include "comui/fields/DateTimeField.h"
#include "comui/time/Time.h"
#include "comui/time/TimeSpan.h"
#include "core/notify/Notifier.h"
#include "platform/gdi/WindowSurface.h"
#include "platform/ui/Window.h"
#include "platform/user/WindowHandle.h"
#include "views/timeline/TimeLineModel.h"
#include "views/timeline/TimeScale.h"
#include "views/timeline/TimeScrollBar.h"

#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QScrollBar;
class tMapState;
class tTimeLineSettings;
class tTimeLineToolSet;

/// The window of a time line: the bars of its model above the time axis
/// strip, a horizontal scroll bar below them. Its window onto time (start
/// and scale) is the program-wide time-line settings', so every time line
/// shows the same; its tracking mode is the map state's (0 follow the
/// selection, 1 follow the newest data, 2 off).
///
/// The bars are drawn by the model's thread into the window's surface; a
/// paint copies the surface's picture and paints the strip over the copy.
/// All times are instants as the data file stores them; the zone enters
/// only the texts. User-interface thread.
class CTimeLineWindow : public plat::ui::Window<QWidget>
{
public:
    /// Pixels from the bottom of the bar area to the bars' base line.
    static constexpr int kBaseLine = 40;
    static constexpr double kMinimumScale = 3.168808781402895e-10;  ///< 1 cm a year
    static constexpr double kMaximumScale = 0.0035;                 ///< 3.5 mm a second

    /// The settings outlive the window; the map state and time manager may
    /// be null (tests).
    CTimeLineWindow(const tTimeLineDocument& document,
                    tTimeLineSettings& settings,
                    tMapState* mapState,
                    QWidget* parent = nullptr);
    ~CTimeLineWindow() override;
    CTimeLineWindow(const CTimeLineWindow&) = delete;
    CTimeLineWindow& operator=(const CTimeLineWindow&) = delete;

    /// The window's height: bar area, strip and scroll bar.
    [[nodiscard]] static int GetRequiredClientHeight();

    /// The model and the first picture of an open file; once, after the
    /// window has its place. The opening fit is made again as the window
    /// gets its size, until the view is changed otherwise.
    void Start();
    /// The model goes (its thread stopped); the window draws nothing more.
    void Stop();

    [[nodiscard]] tTimeLineModel* GetModel() const { return m_model.get(); }
    [[nodiscard]] const tTimeScale& GetScale() const { return *m_scale; }
    [[nodiscard]] const tTimeScrollBar& GetScrollBar() const { return m_scrollBar; }
    [[nodiscard]] QScrollBar& GetScrollBarWidget() const { return *m_scrollWidget; }
    [[nodiscard]] QWidget& GetCanvas() const;
    [[nodiscard]] QSize GetClientSize() const;

    /// The tools of the left button (see TimeLineTools.h); null: none.
    void SetToolSet(tTimeLineToolSet* tools) { m_tools = tools; }
    /// The canvas holds the pointer (a tool's gesture) or lets it go.
    void SetPointerCapture(bool capture);
    /// The cursor over the canvas: a cursor resource, 0 the arrow.
    void SetToolCursor(int resource);
    [[nodiscard]] int GetToolCursor() const { return m_toolCursor; }
    /// Pixels to paint again from the picture as it is (a tool's feedback
    /// moved); the bars are not drawn anew.
    void InvalidateOverlay(const QRect& pixels);
    /// Where the cursor's time text goes (the status bar).
    void SetCursorTextSink(std::function<void(const QString&)> sink)
    {
        m_cursorSink = std::move(sink);
    }
    /// Called after the right button's release, with the screen point.
    void SetContextMenuHandler(std::function<void(const QPoint&)> handler)
    {
        m_contextMenu = std::move(handler);
    }

    // The window onto time.
    [[nodiscard]] bool HasTimeRange() const { return m_hasTimeRange; }
    [[nodiscard]] const CtTime& GetFileStart() const { return m_fileStart; }
    [[nodiscard]] const CtTime& GetFileEnd() const { return m_fileEnd; }
    [[nodiscard]] CtTime GetViewStart() const;
    [[nodiscard]] double GetScaleValue() const;
    [[nodiscard]] double GetVisibleSeconds() const;
    [[nodiscard]] double GetMetresPerPixel() const { return m_metresPerPixel; }
    /// The start and span that show every bar; false while the window has
    /// no width for it (minimised, or narrower than the end caption).
    [[nodiscard]] bool GetFitRange(CtTime& start, double& spanSeconds) const;
    [[nodiscard]] double GetFitSpan() const;
    void FitAll();
    void ShowFromStart();
    void ShowWholeRange();
    void SwapPreviousWindow();
    [[nodiscard]] bool CanSwapPreviousWindow() const;
    void SetStartAndSpan(const CtTime& start, double spanSeconds);
    /// Zooms by the factor about the client x (the time there comes to the
    /// middle).
    void ZoomAbout(int x, double factor);
    /// Positive pixels move the picture to the right.
    void ScrollByPixels(int pixels);
    [[nodiscard]] bool HasCustomSpan() const { return m_customSpanSet; }
    [[nodiscard]] double GetCustomSpan() const { return m_customSpan; }
    /// The span the window was last set to show, and whether it was set.
    void SetCustomSpan(double seconds, bool set)
    {
        m_customSpan = seconds;
        m_customSpanSet = set;
    }

    // Tracking.
    [[nodiscard]] int GetTrackingMode() const;
    void SetTrackingMode(int mode);
    void ApplyTracking();
    void FollowSelection();
    void FollowDataEnd();

    /// A scroll code of the scroll bar (tTimeScrollBar::tCode).
    void OnHScroll(int code, int thumb);
    /// A key (Qt::Key); true when the window took it.
    bool OnKeyDown(int key);
    /// The time under the client x goes to the status bar.
    void ShowCursorTime(int x);
    [[nodiscard]] const QString& GetCursorText() const { return m_cursorText; }
    /// The client point of the last right button press or release.
    [[nodiscard]] QPoint GetRightClickPoint() const { return m_rightClick; }

    /// Pixels to erase and draw again; the whole client area when empty.
    void InvalidatePixels(const QRect& pixels);
    /// Drawings of the bars the drawing thread finished so far.
    [[nodiscard]] int GetFinishedDrawings() const { return m_finishedDrawings; }

private:
    class tCanvas;
    class tHost;
    friend class tCanvas;
    friend class tHost;

    void SetTimeRange();
    void ClearTimeRange();
    void OnDataAppended();
    void SetView(CtTime start, double scale);
    void UpdateTransform();
    void UpdateScrollBar();
    void CheckTracking();
    [[nodiscard]] bool NeedsFollow(double a, double b, CtTime& start) const;
    [[nodiscard]] bool SelectedTimeOutside(double low, double high) const;
    void SavePrevious();

    void OnSettingsEvent(std::uint16_t flags);
    void OnTimeZoneEvent(std::uint8_t event);
    void OnMapStateEvent(std::uint16_t event);

    // The canvas's events.
    void Paint(QWidget& canvas, const QRect& logical);
    /// The pixels invalidated since are erased and their drawing queued.
    void EraseOwed();
    void Resized(const QSize& client);
    /// After a new size: the opening fit again, while the view is still the
    /// one it gave.
    void RefitOpeningView();
    void MousePress(QMouseEvent& event);
    void MouseRelease(QMouseEvent& event);
    void MouseDoubleClick(QMouseEvent& event);
    void MouseMove(QMouseEvent& event);
    void OnScrollAction(int action);
    void OnScrollReleased();

    tTimeLineDocument m_document;
    tTimeLineSettings& m_settings;
    tMapState* m_mapState;
    std::unique_ptr<tHost> m_host;
    tCanvas* m_canvas;
    QScrollBar* m_scrollWidget;
    std::unique_ptr<tTimeScale> m_scale;
    std::unique_ptr<tTimeLineModel> m_model;
    tTimeScrollBar m_scrollBar;
    tTimeLineToolSet* m_tools = nullptr;
    int m_toolCursor = 0;
    std::function<void(const QString&)> m_cursorSink;
    std::function<void(const QPoint&)> m_contextMenu;
    bool m_hasTimeRange = false;
    CtTime m_fileStart;
    CtTime m_fileEnd;
    QSize m_client;
    double m_metresPerPixel;
    int m_endCaptionWidth = 1;
    QPoint m_rightClick;
    CtDateTimeField m_cursorField;
    QString m_cursorText;
    bool m_customSpanSet = false;
    double m_customSpan = 0.0;
    // The view the opening fit gave, while it has not been changed since:
    // a new size fits the file again.
    std::optional<std::pair<CtTime, double>> m_openingFit;
    int m_trackingMode = 2;  // without a map state
    bool m_settingScroll = false;
    QRegion m_erase;
    bool m_erasePosted = false;
    int m_finishedDrawings = 0;
    tNotifier::tSubscription m_settingsSubscription;
    tNotifier::tSubscription m_timeZoneSubscription;
    tNotifier::tSubscription m_mapStateSubscription;
};
