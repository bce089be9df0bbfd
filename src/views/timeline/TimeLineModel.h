#pragma once

#include "comui/time/Time.h"
#include "core/notify/Notifier.h"
#include "core/values/Point3.h"
#include "graphics/paint/RefHandle.h"
#include "platform/gdi/WindowSurface.h"

#include <QRect>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

class CDataCapture;
class CFeatureManager;
class CFeatureSymbology;
class CSelectionManager;
class CTimeManager;
class QObject;
class tArtistThread;
class tBitmapSymbolStyle;
class tDisplayList;
class tFeature;
class tFillStyle;
class tLayer;
class tLineStyle;
class tPort;
class tRedrawPortView;
class tSelection;
class tSpanBar;
class tStyle;
class tTimeBar;
struct tSymbologyChange;

/// What the time line model asks of the window it draws into.
class tTimeLineHost
{
public:
    virtual ~tTimeLineHost() = default;
    /// The surface the drawing thread draws into.
    [[nodiscard]] virtual std::shared_ptr<plat::WindowSurface> GetSurface() const = 0;
    /// The window that hears when drawing for it starts, ends (wParam 1) or
    /// is cancelled.
    [[nodiscard]] virtual plat::HWND GetWindowHandle() const = 0;
    /// The owner of the rebuild's progress dialog.
    [[nodiscard]] virtual QObject* GetProgressOwner() = 0;
    /// A rebuild starts: the file's range is known.
    virtual void SetTimeRange() = 0;
    virtual void ClearTimeRange() = 0;
    virtual void FitAll() = 0;
    /// The file's start at the left, at the current scale.
    virtual void ShowFromStart() = 0;
    virtual void FollowSelection() = 0;
    /// 0 follow the selection, 1 follow the newest data, 2 off.
    [[nodiscard]] virtual int GetTrackingMode() const = 0;
    /// A capture bar grew to the newest data.
    virtual void OnDataAppended() = 0;
    /// Pixels to erase and draw again; the whole window when empty.
    virtual void InvalidatePixels(const QRect& pixels) = 0;
};

/// The document the model shows: its managers, which outlive the model.
struct tTimeLineDocument
{
    CFeatureManager& features;
    CDataCapture& capture;
    CFeatureSymbology& symbology;
    CSelectionManager& selection;
    /// Null when the program has none (tests).
    CTimeManager* timeManager = nullptr;
};

/// The open data file along time, for one time line window: a bar per
/// point, line and area feature, a symbol per note, a growing bar per
/// feature being captured (two at most), all items of a display list of
/// the model's own that a drawing thread of its own draws into the
/// window's surface. It follows the data file, the features, the capture,
/// the selection and the symbology.
///
/// x is seconds after the origin (the file's start, an instant as the file
/// stores it), y pixels upward from the base line. Times that are unset
/// make no bar. User-interface thread; the drawing thread only draws.
class tTimeLineModel
{
public:
    /// The bar area's height in pixels.
    static constexpr int kBarAreaHeight = 72;
    /// Capture bars at most: the open feature and one opened inside it.
    static constexpr int kCaptureDepth = 2;

    tTimeLineModel(tTimeLineHost& host, const tTimeLineDocument& document);
    /// Stops the drawing thread (waiting for it), then lets go of the list.
    virtual ~tTimeLineModel();
    tTimeLineModel(const tTimeLineModel&) = delete;
    tTimeLineModel& operator=(const tTimeLineModel&) = delete;

    void SetBaseLine(int pixels) { m_baseLine = pixels; }
    [[nodiscard]] int GetBaseLine() const { return m_baseLine; }

    /// Makes the bars of the open file under a progress dialog; nothing
    /// when built or without an open file. A cancel keeps the bars made so
    /// far (no capture bars) and the model built.
    void Rebuild();
    /// Drops every bar; nothing when not built.
    void Clear();
    [[nodiscard]] bool IsBuilt() const { return m_built; }

    /// The view's start and scale (metres of screen per second); the
    /// pixels per second come from the window's resolution. Ignored while
    /// not finite.
    void SetTransform(const CtTime& start, double metresPerSecond);
    /// Cancels the queued drawings and takes the window's new size.
    void OnResize(int width, int height);
    /// Queues the pixels' drawing for the drawing thread.
    void Draw(const QRect& pixels);
    /// Erases the pixels of the surface under the list's lock (no drawing
    /// pass runs meanwhile), then queues their drawing.
    void EraseAndDraw(const QRect& pixels);

    /// Selects the feature of the first bar within 2 pixels of the client
    /// point; clears the selection when there is none.
    void SelectAt(int x, int y);
    /// The middle of the selected feature's bar when it exists and is
    /// visible; unset otherwise.
    [[nodiscard]] CtTime GetSelectedTime() const;
    /// The range of the bars shown in some port; false without one.
    [[nodiscard]] bool GetBarsTimeRange(CtTime& first, CtTime& last) const;

    [[nodiscard]] double SecondsFromOrigin(const CtTime& time) const;
    [[nodiscard]] CtTime TimeAtSeconds(double seconds) const;
    [[nodiscard]] const CtTime& GetOrigin() const { return m_origin; }

    // For tests and benches.
    [[nodiscard]] tDisplayList& GetDisplayList() const { return *m_list; }
    [[nodiscard]] tRedrawPortView& GetPortView() const { return *m_portView; }
    [[nodiscard]] const tTimeBar* FindBar(std::int32_t entryIndex) const;
    [[nodiscard]] std::size_t GetBarCount() const { return m_bars.size(); }
    [[nodiscard]] int GetCaptureBarCount() const { return m_captureCount; }
    [[nodiscard]] const tSpanBar* GetCaptureBar(int level) const;
    /// The bar's reference point in client pixels; false when it has none.
    [[nodiscard]] bool PointToPixel(const tPoint3& point, QPoint& pixel) const;

private:
    void OnDataFileEvent(std::int32_t code, std::int32_t value);
    void OnFeatureEvent(std::int32_t code, tFeature* feature, std::int32_t value);
    void OnCaptureEvent(std::int32_t code, std::int32_t entry);
    void OnSelectionEvent(tSelection* previous);
    void OnSymbologyEvent(tSymbologyChange change);
    void OnTimeZoneEvent(std::uint8_t event);

    void AddFeatureBar(tFeature& feature);
    [[nodiscard]] std::unique_ptr<tTimeBar> MakeFeatureBar(tFeature& feature);
    /// The bar takes the entry's place, selected when its feature is.
    void KeepBar(std::int32_t index, std::unique_ptr<tTimeBar> bar);
    /// The note's time in seconds from the origin; NaN when unset or not a
    /// note.
    [[nodiscard]] double NoteSeconds(const tFeature& feature) const;
    [[nodiscard]] std::unique_ptr<tTimeBar> MakeNoteBar(std::int32_t index, double seconds);
    void RemoveBar(std::int32_t index);
    void MoveBar(std::int32_t from, std::int32_t to);
    void PushCaptureBar(std::int32_t entry);
    void PopCaptureBar();
    void ExtendCaptureBar(std::int32_t entry);
    void RestoreCaptureBars();
    void ApplyDefaultStyleChange(std::uint16_t changes);
    void ApplyTypeStyleChange(std::int32_t type, std::uint16_t changes);
    void MakeBarStyles();
    void ClearStylesAndLayers();
    void UpdateDeviceMatrix();
    void RepaintAll();

    [[nodiscard]] tBitmapSymbolStyle* GetTypeSymbolStyle(std::int32_t type);
    [[nodiscard]] tLineStyle* GetTypeLineStyle(std::int32_t type);
    [[nodiscard]] tBitmapSymbolStyle* GetPositionStyle();
    [[nodiscard]] tLayer* GetTypeLayer(std::int32_t type);
    [[nodiscard]] tLayer* GetPositionLayer();
    [[nodiscard]] tLayer* AddLayer(const QString& name, bool visible);
    [[nodiscard]] bool IsPositionLayerShown() const;
    [[nodiscard]] tTimeBar* Bar(std::int32_t index) const;
    [[nodiscard]] std::int32_t SelectedIndex(const tSelection* selection) const;
    [[nodiscard]] CtTime EntryTime(std::int32_t entry) const;

    tTimeLineHost& m_host;
    tTimeLineDocument m_document;
    bool m_built = false;
    /// Set while a rebuild adds its bars: they are drawn once at its end.
    bool m_rebuilding = false;
    CtTime m_origin;
    int m_baseLine = 0;
    std::unique_ptr<tDisplayList> m_list;
    tRefHandle<tPort> m_port;
    std::unique_ptr<tRedrawPortView> m_portView;
    std::unique_ptr<tArtistThread> m_thread;
    double m_metresPerPixelX = 0.0;
    double m_pixelsPerSecond = 1.0;
    double m_viewStartSeconds = 0.0;
    CtTime m_viewStart;
    double m_metresPerSecond = 0.0;
    int m_clientWidth = 0;
    int m_clientHeight = 0;

    // Styles and layers belong to the display list.
    tStyle* m_barLine = nullptr;
    tFillStyle* m_barFill = nullptr;
    tFillStyle* m_areaFill = nullptr;
    std::unordered_map<std::int32_t, tBitmapSymbolStyle*> m_typeSymbols;
    std::unordered_map<std::int32_t, tLineStyle*> m_typeLines;
    std::unordered_map<std::int32_t, tLayer*> m_typeLayers;
    tBitmapSymbolStyle* m_positionStyle = nullptr;
    tLayer* m_positionLayer = nullptr;
    tLayer* m_captureLayer = nullptr;

    std::unordered_map<std::int32_t, std::unique_ptr<tTimeBar>> m_bars;
    std::int32_t m_highestIndex = -1;
    std::array<std::unique_ptr<tSpanBar>, kCaptureDepth> m_captureBars;
    int m_captureCount = 0;

    tNotifier::tSubscription m_dataFileSubscription;
    tNotifier::tSubscription m_featureSubscription;
    tNotifier::tSubscription m_captureSubscription;
    tNotifier::tSubscription m_selectionSubscription;
    tNotifier::tSubscription m_symbologySubscription;
    tNotifier::tSubscription m_timeZoneSubscription;
};
