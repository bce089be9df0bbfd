/*
 * Shows the document's data file as bars along time, with a time strip and a scroll bar, and turns
 * pointer positions into times. Scrolls, zooms and fits end in SetView, which writes start and
 * scale to the settings; their change event leads to UpdateTransform, which passes both to the
 * model, the strip and the scroll bar. Changed areas gather in m_erase, the model draws them into
 * the canvas's surface, and the surface's message brings a paint. The model exists between Start
 * and Stop and calls back through tHost, which also sets and clears the time range that most
 * actions need.
 */
#include "views/ui/timeline/TimeLineWindow.h"

#include "core/messages/ResString.h"
#include "core/settings/TimeManager.h"
#include "data/capture/DataCapture.h"
#include "data/features/FeatureManager.h"
#include "data/file/FeatureStore.h"
#include "data/file/RVXDataFile.h"
#include "graphics/displaylist/DrawingThread.h"
#include "mapview/MapState.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/SysColors.h"
#include "platform/kernel/Services.h"
#include "platform/user/Messages.h"
#include "resources/CursorResources.h"
#include "views/timeline/TimeLineSettings.h"
#include "views/ui/timeline/TimeLineTimes.h"
#include "views/ui/timeline/TimeLineTools.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kInchesPerMetre = 39.37;
constexpr int kStartCaption = 5003;
constexpr int kEndCaption = 5004;

unsigned SurfaceUpdateMessage()
{
    // Registered at the first call and kept, so the surface that sends the message and the canvas
    // that handles it use the same number.
    static const unsigned message =
        plat::RegisterWindowMessage(QStringLiteral("VelmorTimeLineUpdate"));
    return message;
}

/// The port message's wParam when a drawing for the window ended.
constexpr quintptr kDrawingFinished = 1;

CTimeManager& TimeManager()
{
    return plat::Services::Get<CTimeManager>();
}

CtTimeZone ProgramZone()
{
    return TimeManager().GetTimeZone();
}

CtTime Now()
{
    return TimeManager().GetNow();
}

}  // namespace

using timeline::After;
using timeline::SecondsBetween;

/// The bar and strip area: it takes the pointer and the keys and paints.
class CTimeLineWindow::tCanvas : public plat::ui::Window<QWidget>
{
public:
    explicit tCanvas(CTimeLineWindow& owner)
        : Window(&owner)
        , m_owner(owner)
        , m_surface(std::make_shared<plat::WindowSurface>(m_registration.Handle(),
                                                          SurfaceUpdateMessage()))
    {
        // Qt no longer clears the background before a paint, so Paint has to cover the whole
        // rectangle it is given.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        // Moves arrive without a button held too, which the time under the pointer needs.
        setMouseTracking(true);
        // Physical dots, not logical ones: 96 dpi on a screen scaled by 1.5 gives 144.
        m_surface->SetLogPixels(static_cast<int>(std::lround(logicalDpiX() * devicePixelRatioF())));
        // A drawing has reached the surface: the update is taken and the canvas repainted to show
        // it. Paint itself runs later, from Qt's event loop.
        Messages().On(SurfaceUpdateMessage(), [this](quintptr, qintptr) {
            m_surface->TakeUpdate();
            update();
            return 0;
        });
        Messages().On(GetPortMessage(), [this](quintptr event, qintptr) {
            if (event == kDrawingFinished) {
                ++m_owner.m_finishedDrawings;
            }
            return 0;
        });
    }
    [[nodiscard]] plat::HWND Handle() const { return m_registration.Handle(); }
    // The surface is shared and may outlive the canvas in other hands, so it is closed here and
    // not just released.
    ~tCanvas() override { m_surface->Close(); }
    tCanvas(const tCanvas&) = delete;
    tCanvas& operator=(const tCanvas&) = delete;

    [[nodiscard]] const std::shared_ptr<plat::WindowSurface>& Surface() const { return m_surface; }

protected:
    void paintEvent(QPaintEvent* event) override { m_owner.Paint(*this, event->rect()); }
    // The surface gets its new size first, because Resized can make the model draw into it at
    // once.
    void resizeEvent(QResizeEvent* /*event*/) override
    {
        m_surface->SetClientSize(size());
        m_owner.Resized(size());
    }
    void mousePressEvent(QMouseEvent* event) override { m_owner.MousePress(*event); }
    void mouseReleaseEvent(QMouseEvent* event) override { m_owner.MouseRelease(*event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { m_owner.MouseDoubleClick(*event); }
    void mouseMoveEvent(QMouseEvent* event) override { m_owner.MouseMove(*event); }
    void keyPressEvent(QKeyEvent* event) override
    {
        // A key the window does not use goes on to the base class, which can pass it to the
        // parent.
        if (!m_owner.OnKeyDown(event->key())) {
            Window::keyPressEvent(event);
        }
    }

private:
    CTimeLineWindow& m_owner;
    // Declared before m_surface, as members are made in that order and the surface is built from
    // this handle.
    plat::WindowRegistration m_registration{this};
    std::shared_ptr<plat::WindowSurface> m_surface;
};

/// The window as its model sees it.
class CTimeLineWindow::tHost final : public tTimeLineHost
{
public:
    explicit tHost(CTimeLineWindow& owner)
        : m_owner(owner)
    {}

    // The canvas is looked up at the time of the call, so making the host needs nothing but the
    // owner's reference.
    [[nodiscard]] std::shared_ptr<plat::WindowSurface> GetSurface() const override
    {
        return m_owner.m_canvas->Surface();
    }
    [[nodiscard]] plat::HWND GetWindowHandle() const override { return m_owner.m_canvas->Handle(); }
    [[nodiscard]] QObject* GetProgressOwner() override { return &m_owner; }
    void SetTimeRange() override { m_owner.SetTimeRange(); }
    void ClearTimeRange() override { m_owner.ClearTimeRange(); }
    void FitAll() override { m_owner.FitAll(); }
    void ShowFromStart() override { m_owner.ShowFromStart(); }
    void FollowSelection() override { m_owner.FollowSelection(); }
    [[nodiscard]] int GetTrackingMode() const override { return m_owner.GetTrackingMode(); }
    void OnDataAppended() override { m_owner.OnDataAppended(); }
    void InvalidatePixels(const QRect& pixels) override { m_owner.InvalidatePixels(pixels); }

private:
    CTimeLineWindow& m_owner;
};

CTimeLineWindow::CTimeLineWindow(const tTimeLineDocument& document,
                                 tTimeLineSettings& settings,
                                 tMapState* mapState,
                                 QWidget* parent)
    : Window(parent)
    , m_document(document)
    , m_settings(settings)
    , m_mapState(mapState)
    , m_host(std::make_unique<tHost>(*this))
    , m_canvas(new tCanvas(*this))
    , m_scrollWidget(new QScrollBar(Qt::Horizontal, this))
    , m_metresPerPixel(1.0 / (std::max(logicalDpiX(), 1) * kInchesPerMetre))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_canvas, 1);
    layout->addWidget(m_scrollWidget);
    setFocusProxy(m_canvas);
    m_scrollWidget->setFixedHeight(m_scrollWidget->sizeHint().height());
    // The widget counts in whole positions from 0 to kPositions; m_scrollBar holds the real range
    // in seconds and converts between the two.
    m_scrollWidget->setRange(0, tTimeScrollBar::kPositions);
    m_scrollWidget->setEnabled(false);
    QObject::connect(m_scrollWidget, &QScrollBar::actionTriggered, this,
                     [this](int action) { OnScrollAction(action); });
    QObject::connect(m_scrollWidget, &QScrollBar::sliderReleased, this,
                     [this] { OnScrollReleased(); });

    m_scale =
        std::make_unique<tTimeScale>(QApplication::font(), logicalDpiX(), ProgramZone(), Now());
    m_scale->SetStartCaption(LoadResString(kStartCaption));
    m_scale->SetEndCaption(LoadResString(kEndCaption));
    m_cursorField.SetTimeZone(ProgramZone());

    // The subscriptions come after the scale and the cursor field, which their handlers use. The
    // map state is optional and may be null.
    m_settingsSubscription = m_settings.SubscribeScoped(this, &CTimeLineWindow::OnSettingsEvent);
    m_timeZoneSubscription = TimeManager().SubscribeScoped(this, &CTimeLineWindow::OnTimeZoneEvent);
    if (m_mapState != nullptr) {
        m_mapStateSubscription =
            m_mapState->SubscribeScoped(this, &CTimeLineWindow::OnMapStateEvent);
    }
}

CTimeLineWindow::~CTimeLineWindow()
{
    // The model was made over m_host, so it is dropped here, before the members are destroyed.
    Stop();
}

int CTimeLineWindow::GetRequiredClientHeight()
{
    const int fontHeight = QFontMetrics(QApplication::font()).height();
    // A temporary scroll bar gives the height in the current style, so this works without a window
    // but needs a QApplication.
    const int scrollBar = QScrollBar(Qt::Horizontal).sizeHint().height();
    return tTimeLineModel::kBarAreaHeight + tTimeScale::StripHeight(fontHeight) + scrollBar;
}

QWidget& CTimeLineWindow::GetCanvas() const
{
    return *m_canvas;
}

QSize CTimeLineWindow::GetClientSize() const
{
    return m_client;
}

void CTimeLineWindow::Start()
{
    // A second call keeps the running model and the view as they are.
    if (m_model) {
        return;
    }
    m_model = std::make_unique<tTimeLineModel>(*m_host, m_document);
    m_model->SetBaseLine(kBaseLine);
    // A resize that came before the model existed reached only m_client, so the model is told the
    // size now, ahead of building its bars.
    m_client = m_canvas->size();
    m_model->OnResize(m_client.width(), m_client.height());
    UpdateScrollBar();
    m_model->Rebuild();
    // Tested after Rebuild, since the model reports the time range through the host.
    if (m_hasTimeRange) {
        // A file being captured into shows from its start; another is
        // fitted, and fitted again while the window gets its final size.
        const bool capturing = m_document.features.GetDataFile().IsCaptureFile();
        capturing ? ShowFromStart() : FitAll();
        ApplyTracking();
        if (!capturing) {
            // Remembers the fitted view exactly; a later resize fits again only while the settings
            // still hold this start and scale.
            m_openingFit.emplace(m_settings.GetStart(), m_settings.GetScale());
        }
    }
}

void CTimeLineWindow::Stop()
{
    if (!m_model) {
        return;
    }
    // Cleared while m_model still points to it, so what the model asks of the window meanwhile
    // finds both in place. Without a model Stop does nothing, so the view and the destructor can
    // both call it.
    m_model->Clear();
    m_model.reset();
}

// --- the window onto time

CtTime CTimeLineWindow::GetViewStart() const
{
    return m_settings.GetStart();
}

double CTimeLineWindow::GetScaleValue() const
{
    return m_settings.GetScale();
}

double CTimeLineWindow::GetVisibleSeconds() const
{
    // Width in metres divided by metres per second: 1000 pixels at 96 dpi are about 0.265 m, which
    // at a scale of 0.001 shows about 265 seconds.
    return m_client.width() * m_metresPerPixel / m_settings.GetScale();
}

// Has to run before the view changes, or the view to go back to would already be the new one. The
// map state keeps its own previous view alongside.
void CTimeLineWindow::SavePrevious()
{
    if (m_mapState != nullptr) {
        m_mapState->SavePrevious();
    }
    m_settings.SavePrevious();
}

void CTimeLineWindow::SetTimeRange()
{
    // Set first, because UpdateTransform below passes nothing on without it.
    m_hasTimeRange = true;
    const tFeatureStore& store = m_document.features.GetDataFile().GetFeatureStore();
    m_fileStart = store.GetStartTime();
    m_fileEnd = store.GetEndTime();
    m_scale->SetRangeStart(m_fileStart);
    m_scale->SetRangeEnd(m_fileEnd);
    m_endCaptionWidth = std::max(m_scale->GetEndCaptionWidth(), 1);
    // A start kept in the settings is used again if it fits this file. With a fit range from -50 s
    // to 950 s and 200 s in view, starts from -50 to 750 are kept. If more time is in view than
    // the whole fit range, the upper limit falls below the lower and the start is reset. When no
    // fit can be worked out, it is kept.
    bool reset = m_settings.GetStart().IsUnset();
    if (!reset) {
        CtTime fitStart;
        double fitSpan = 0.0;
        if (GetFitRange(fitStart, fitSpan)) {
            const CtTime start = m_settings.GetStart();
            reset = start < fitStart || start > After(fitStart, fitSpan - GetVisibleSeconds());
        }
    }
    if (reset) {
        // Leaves 5% of the view empty before the file's start, the same margin a fit leaves.
        m_settings.SetStart(After(m_fileStart, -0.05 * GetVisibleSeconds()));
    }
    // Called directly because the start may not have changed, and then no settings event would
    // bring the new file to the model and the strip.
    UpdateTransform();
    ApplyTracking();
    // The previous view belonged to the range before this one, so it can no longer be swapped
    // back.
    m_settings.ClearPrevious();
    m_settings.NotifyChanges();
    if (m_tools != nullptr) {
        m_tools->SetEnabled(true);
    }
}

void CTimeLineWindow::ClearTimeRange()
{
    // Cleared before the calls below, so the invalidation goes straight to a repaint in the window
    // colour and the scroll bar is disabled.
    m_hasTimeRange = false;
    if (m_tools != nullptr) {
        m_tools->SetEnabled(false);
    }
    m_settings.ClearPrevious();
    m_settings.NotifyChanges();
    InvalidatePixels({});
    UpdateScrollBar();
}

bool CTimeLineWindow::GetFitRange(CtTime& start, double& spanSeconds) const
{
    const int width = m_client.width();
    // The room is what the margins of 5% on both sides and the end caption leave for the data.
    // With a width of 1000 pixels and a caption of 100 it is 800, so 800 s of data give 1000 s in
    // view, starting 50 s before the data: the bars end at pixel 850, the caption at 950.
    const double room = 0.9 * width - m_endCaptionWidth;
    if (width <= 0 || !(room > 0.0) || m_fileStart.IsUnset() || m_fileEnd.IsUnset()) {
        return false;  // no room to fit into: minimised, or narrower than the caption
    }
    // Copes with an end before the start, and takes a file shorter than one second as one second
    // long, so the division for the scale has a span.
    const CtTime earliest = std::min(m_fileStart, m_fileEnd);
    const double duration = std::max(std::fabs(SecondsBetween(m_fileStart, m_fileEnd)), 1.0);
    const CtTime latest = After(earliest, duration);
    CtTime first = earliest;
    CtTime last = latest;
    CtTime barsFirst;
    CtTime barsLast;
    // Bars may reach past the file's own times; they can widen the range but not narrow it.
    if (m_model && m_model->GetBarsTimeRange(barsFirst, barsLast)) {
        first = std::min(barsFirst, earliest);
        last = std::max(barsLast, latest);
    }
    const double visible = width * SecondsBetween(first, last) / room;
    if (!std::isfinite(visible) || visible <= 0.0) {
        return false;
    }
    start = After(first, -0.05 * visible);
    spanSeconds = visible;
    return true;
}

double CTimeLineWindow::GetFitSpan() const
{
    CtTime start;
    double span = 0.0;
    // Zero means there is no fit.
    return GetFitRange(start, span) ? span : 0.0;
}

void CTimeLineWindow::FitAll()
{
    CtTime start;
    double span = 0.0;
    if (!m_hasTimeRange || !GetFitRange(start, span)) {
        return;
    }
    // The scale that makes the span fill the width; SetView may still clamp it.
    SetView(start, m_client.width() * m_metresPerPixel / span);
}

void CTimeLineWindow::RefitOpeningView()
{
    // Once the user has moved or zoomed the view, a new size keeps it.
    if (!m_openingFit || !m_hasTimeRange || m_openingFit->first != m_settings.GetStart()
        || m_openingFit->second != m_settings.GetScale()) {
        m_openingFit.reset();
        return;
    }
    FitAll();
    // Tracking may move the view after the fit, so the pair is recorded after both; recorded
    // earlier, it would look like a move by the user at the next resize.
    ApplyTracking();
    m_openingFit.emplace(m_settings.GetStart(), m_settings.GetScale());
}

void CTimeLineWindow::ShowFromStart()
{
    if (m_hasTimeRange) {
        SetView(After(m_fileStart, -0.05 * GetVisibleSeconds()), m_settings.GetScale());
    }
}

void CTimeLineWindow::SetView(CtTime start, double scale)
{
    // A scale of zero arrives here when the window has no width, and the view is then left alone.
    if (!m_hasTimeRange || start.IsUnset() || !std::isfinite(scale) || scale <= 0.0) {
        return;
    }
    const double clamped = std::clamp(scale, kMinimumScale, kMaximumScale);
    if (clamped != scale) {
        // The middle of the view keeps its time.
        const double half = m_client.width() * m_metresPerPixel / 2.0;
        // With half a width of 0.1 m and a scale of 0.02 cut to 0.01, half the view goes from 5 s
        // to 10 s; the start moves by 5 - 10 = -5 s and the middle stays.
        start = After(start, half / scale - half / clamped);
        scale = clamped;
    }
    // An unchanged view sends no event from here, so callers that saved a previous view first call
    // NotifyChanges themselves.
    if (scale == m_settings.GetScale() && start == m_settings.GetStart()) {
        return;
    }
    m_settings.SetStart(start);
    m_settings.SetScale(scale);
    m_settings.NotifyChanges();
}

// The one place that hands start and scale to the model and the strip. The scroll bar is updated
// even without a range, as that is what disables it.
void CTimeLineWindow::UpdateTransform()
{
    if (m_hasTimeRange && m_client.width() > 0) {
        const CtTime start = m_settings.GetStart();
        const double scale = m_settings.GetScale();
        if (m_model) {
            m_model->SetTransform(start, scale);
        }
        m_scale->SetViewStart(start);
        m_scale->SetScale(scale);
        InvalidatePixels({});
    }
    UpdateScrollBar();
}

// View changes come back through here whoever made them, so code that sets the start or scale need
// not touch the model itself.
void CTimeLineWindow::OnSettingsEvent(std::uint16_t flags)
{
    if ((flags & (tTimeLineSettings::kScaleChanged | tTimeLineSettings::kStartChanged)) != 0) {
        UpdateTransform();
    }
}

void CTimeLineWindow::ZoomAbout(int x, double factor)
{
    if (!m_hasTimeRange || m_client.width() <= 0) {
        return;
    }
    SavePrevious();
    const double scale = m_settings.GetScale();
    // Finds the time under x, then places it in the middle of the new view. With 20 s in view from
    // 0, a click at three quarters is 15 s; a factor of 2 leaves 10 s in view, so the new start is
    // 15 - 5 = 10 s.
    const CtTime t = After(m_settings.GetStart(), x * m_metresPerPixel / scale);
    const double newScale = scale * factor;
    const CtTime newStart = After(t, -(m_client.width() * m_metresPerPixel / 2.0) / newScale);
    // Rounded up to whole minutes: 150 s in view become 180.
    m_customSpan = std::ceil(m_client.width() * m_metresPerPixel / newScale / 60.0) * 60.0;
    m_customSpanSet = true;
    SetView(newStart, newScale);
    CheckTracking();
    m_settings.NotifyChanges();
}

void CTimeLineWindow::ScrollByPixels(int pixels)
{
    if (!m_hasTimeRange) {
        return;
    }
    SavePrevious();
    // Positive pixels move the picture to the right, so the start goes back in time; hence the
    // minus sign.
    SetView(After(m_settings.GetStart(), -pixels * m_metresPerPixel / m_settings.GetScale()),
            m_settings.GetScale());
    CheckTracking();
    m_settings.NotifyChanges();
}

void CTimeLineWindow::SetStartAndSpan(const CtTime& start, double spanSeconds)
{
    // Written as a negated comparison so that a NaN span is refused too.
    if (!m_hasTimeRange || !(spanSeconds > 0.0)) {
        return;
    }
    SavePrevious();
    SetView(start, m_client.width() * m_metresPerPixel / spanSeconds);
    CheckTracking();
    m_settings.NotifyChanges();
}

void CTimeLineWindow::ShowWholeRange()
{
    if (!m_hasTimeRange) {
        return;
    }
    // Saved before the fit, so the user can return from the whole range to the view before it.
    SavePrevious();
    FitAll();
    CheckTracking();
    m_settings.NotifyChanges();
    m_customSpanSet = false;
}

void CTimeLineWindow::SwapPreviousWindow()
{
    if (!m_hasTimeRange) {
        return;
    }
    m_settings.SwapPrevious();
    m_settings.NotifyChanges();
    // Read after the swap, so it is the span of the view now shown.
    m_customSpan = std::ceil(GetVisibleSeconds() / 60.0) * 60.0;
    m_customSpanSet = true;
}

bool CTimeLineWindow::CanSwapPreviousWindow() const
{
    return m_hasTimeRange && m_settings.HasPrevious();
}

// --- the scroll bar

void CTimeLineWindow::UpdateScrollBar()
{
    const auto disable = [this] {
        m_scrollBar.SetEnabled(false);
        m_scrollWidget->setEnabled(false);
    };
    if (!m_hasTimeRange || m_client.width() <= 0) {
        disable();
        return;
    }
    const double visible = GetVisibleSeconds();
    const CtTime viewStart = m_settings.GetStart();
    const double viewFromFile = SecondsBetween(m_fileStart, viewStart);
    const double fileSeconds = SecondsBetween(m_fileStart, m_fileEnd);
    // Scrolling is needed when the view starts after the file's start or ends before its end;
    // otherwise the file is in view as a whole.
    if (!std::isfinite(visible) || !std::isfinite(viewFromFile)
        || !(viewFromFile > 0.0 || viewFromFile + visible < fileSeconds)) {
        disable();  // the whole file is in view
        return;
    }
    const double margin = 0.0499 * visible;
    // The range is one of view starts in seconds from the file's start, so a view's length is
    // taken off the maximum. For a file of 1000 s with 100 s in view and a caption worth 10 s, it
    // runs from -4.99 to 914.99. min and max with the current start widen it, so a view outside
    // keeps its place.
    const double minimum = std::min(-margin, viewFromFile);
    const double caption = m_endCaptionWidth * m_metresPerPixel / m_settings.GetScale();
    const double maximum = std::max(fileSeconds + margin + caption - visible, viewFromFile);
    m_scrollBar.SetRange(minimum, maximum, 0.1 * visible, 0.9 * visible);
    m_scrollBar.SetValue(viewFromFile);
    m_scrollBar.SetEnabled(true);
    m_settingScroll = true;
    m_scrollWidget->setEnabled(true);
    // setValue does not emit actionTriggered, so setting the thumb here does not come back as a
    // scroll.
    m_scrollWidget->setValue(m_scrollBar.GetPosition());
    m_settingScroll = false;
}

void CTimeLineWindow::OnHScroll(int code, int thumb)
{
    // Scroll moves the value and answers whether the view has to follow; if not, no previous view
    // is saved.
    if (!m_scrollBar.IsEnabled() || !m_scrollBar.Scroll(code, thumb)) {
        return;
    }
    SavePrevious();
    SetView(After(m_fileStart, m_scrollBar.GetValue()), m_settings.GetScale());
    CheckTracking();
    m_settings.NotifyChanges();
}

void CTimeLineWindow::OnScrollAction(int action)
{
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        code = tTimeScrollBar::kLineRight;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        code = tTimeScrollBar::kLineLeft;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = tTimeScrollBar::kPageRight;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = tTimeScrollBar::kPageLeft;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = tTimeScrollBar::kLeft;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = tTimeScrollBar::kRight;
        break;
    case QAbstractSlider::SliderMove:
        // A drag tracks the thumb only; the release scrolls.
        OnHScroll(tTimeScrollBar::kThumbTrack, m_scrollWidget->sliderPosition());
        return;
    default:
        return;
    }
    OnHScroll(code, 0);
    // Qt has already moved the slider position by its own step and applies it after this signal.
    // Setting the position here replaces that step with the one m_scrollBar worked out.
    m_scrollWidget->setSliderPosition(m_scrollBar.GetPosition());
}

void CTimeLineWindow::OnScrollReleased()
{
    OnHScroll(tTimeScrollBar::kThumbPosition, m_scrollWidget->sliderPosition());
}

bool CTimeLineWindow::OnKeyDown(int key)
{
    int code = -1;
    switch (key) {
    case Qt::Key_PageUp:
        code = tTimeScrollBar::kPageLeft;
        break;
    case Qt::Key_PageDown:
        code = tTimeScrollBar::kPageRight;
        break;
    case Qt::Key_End:
        code = tTimeScrollBar::kRight;
        break;
    case Qt::Key_Home:
        code = tTimeScrollBar::kLeft;
        break;
    case Qt::Key_Left:
        code = tTimeScrollBar::kLineLeft;
        break;
    case Qt::Key_Right:
        code = tTimeScrollBar::kLineRight;
        break;
    default:
        // Other keys are the window's own, but none while the whole file
        // is in view.
        return !m_scrollBar.IsEnabled();
    }
    // These keys count as handled even when the scroll bar is disabled, so they do not go on to
    // the parent.
    if (m_scrollBar.IsEnabled()) {
        OnHScroll(code, 0);
    }
    return true;
}

// --- the cursor's time

void CTimeLineWindow::ShowCursorTime(int x)
{
    if (!m_hasTimeRange) {
        return;
    }
    // The reverse of drawing: a pixel's distance in metres divided by the scale gives the seconds
    // after the view's start.
    const CtTime t = After(m_settings.GetStart(), x * m_metresPerPixel / m_settings.GetScale());
    m_cursorText = m_cursorField.FormatValue(t);
    if (m_cursorSink) {
        m_cursorSink(m_cursorText);
    }
}

void CTimeLineWindow::OnTimeZoneEvent(std::uint8_t /*event*/)
{
    const CtTimeZone zone = ProgramZone();
    m_scale->OnTimeZoneChanged(zone);
    m_cursorField.SetTimeZone(zone);
    // The shown text was in the old zone, so it is emptied until the next pointer move. The bars
    // need no new drawing, as their places do not depend on the zone; repainting the canvas renews
    // the strip.
    m_cursorText.clear();
    if (m_cursorSink) {
        m_cursorSink(QString());
    }
    m_canvas->update();
}

// --- painting and input

void CTimeLineWindow::InvalidatePixels(const QRect& pixels)
{
    const QRect client(QPoint(0, 0), m_canvas->size());
    // An empty rectangle stands for the whole canvas; one wholly outside it is dropped.
    const QRect area = pixels.isEmpty() ? client : pixels.intersected(client);
    if (area.isEmpty()) {
        return;
    }
    m_erase += area;
    if (!m_hasTimeRange || !m_model || !m_canvas->isVisible()) {
        // The paint shows the window colour, or erases and draws once the
        // window is shown.
        m_canvas->update(area);
        return;
    }
    // What the window shows does not change until the bars are drawn
    // again, which presents them: no paint before. Invalidations of one
    // turn of the event loop make one drawing.
    if (!m_erasePosted) {
        m_erasePosted = true;
        // Posted with this window as context, so Qt drops the call if the window is destroyed
        // first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before drawing, so an invalidation made during it can post another turn.
                m_erasePosted = false;
                EraseOwed();
            },
            Qt::QueuedConnection);
    }
}

void CTimeLineWindow::EraseOwed()
{
    if (m_erase.isEmpty() || !m_hasTimeRange || !m_model) {
        return;
    }
    // The region is taken out before drawing, so areas added meanwhile gather for the next pass.
    // Both the posted call and Paint come here; the later one finds nothing owed.
    const QRegion erase = std::exchange(m_erase, {});
    for (const QRect& rect : erase) {
        m_model->EraseAndDraw(rect);
    }
}

void CTimeLineWindow::Paint(QWidget& canvas, const QRect& logical)
{
    QPainter painter(&canvas);
    const QColor window =
        QColor::fromRgb(plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindow)));
    // Without a range no bars are owed, so the gathered region is dropped along with the fill.
    if (!m_hasTimeRange || !m_model) {
        m_erase = {};
        painter.fillRect(logical, window);
        return;
    }
    EraseOwed();
    // The bars as the drawing thread left them; where they do not reach
    // yet, the window colour.
    m_canvas->Surface()->Paint([&](const QImage& front) {
        const QRect shown = logical.intersected(front.rect());
        if (shown != logical) {
            painter.fillRect(logical, window);
        }
        if (!shown.isEmpty()) {
            painter.drawImage(shown, front, shown);
        }
    });
    // The strip and the tools' feedback go over the bars at each paint and are not part of the
    // surface, so they can change without drawing the bars again.
    m_scale->Paint(painter, m_client.width());
    if (m_tools != nullptr) {
        m_tools->DrawFeedback(painter);
    }
}

void CTimeLineWindow::SetPointerCapture(bool capture)
{
    if (capture) {
        if (m_canvas->isVisible()) {
            m_canvas->grabMouse();
        }
    } else if (QWidget::mouseGrabber() == m_canvas) {
        m_canvas->releaseMouse();
    }
}

void CTimeLineWindow::SetToolCursor(int resource)
{
    m_toolCursor = resource;
    QCursor cursor(Qt::ArrowCursor);
    if (resource != 0) {
        // A number without a picture shows the arrow.
        if (const std::optional<tCursorResource> picture = FindCursorResource(resource)) {
            cursor = QCursor(QPixmap::fromImage(picture->image), picture->hotSpot.x(),
                             picture->hotSpot.y());
        }
    }
    m_canvas->setCursor(cursor);
}

void CTimeLineWindow::InvalidateOverlay(const QRect& pixels)
{
    // Repaints without drawing bars anew. Unlike in InvalidatePixels, an empty rectangle means
    // nothing here.
    if (!pixels.isEmpty()) {
        m_canvas->update(pixels);
    }
}

void CTimeLineWindow::Resized(const QSize& client)
{
    if (client.width() <= 0 || client.height() <= 0) {
        return;  // minimised: the fit and the transform wait for a restore
    }
    m_client = client;
    if (m_model) {
        // The model learns its size before the view is fitted to it. UpdateTransform then runs
        // even if start and scale stayed the same, because the width alone changes the visible
        // time and so the scroll bar. Before Start just the size is kept.
        m_model->OnResize(client.width(), client.height());
        RefitOpeningView();
        UpdateTransform();
        if (GetTrackingMode() == 1) {
            FollowDataEnd();
        }
    }
    InvalidatePixels({});
}

void CTimeLineWindow::MousePress(QMouseEvent& event)
{
    const QPoint point = event.position().toPoint();
    if (event.button() == Qt::RightButton) {
        // Kept for the zoom and centre commands, which run after the menu has closed. Selecting on
        // the press lets the menu, opened on the release, match what was clicked.
        m_rightClick = point;
        if (m_model && m_hasTimeRange) {
            m_model->SelectAt(point.x(), point.y());
        }
    } else if (event.button() == Qt::LeftButton && m_tools != nullptr) {
        m_tools->OnButtonDown(point);
    }
}

void CTimeLineWindow::MouseRelease(QMouseEvent& event)
{
    const QPoint point = event.position().toPoint();
    if (event.button() == Qt::RightButton) {
        // The release point replaces that of the press, so the commands act where the menu opened.
        m_rightClick = point;
        if (m_contextMenu) {
            m_contextMenu(event.globalPosition().toPoint());
        }
    } else if (event.button() == Qt::LeftButton && m_tools != nullptr) {
        m_tools->OnButtonUp(point);
    }
}

void CTimeLineWindow::MouseDoubleClick(QMouseEvent& event)
{
    if (event.button() == Qt::LeftButton && m_tools != nullptr) {
        m_tools->OnDoubleClick(event.position().toPoint());
    }
}

void CTimeLineWindow::MouseMove(QMouseEvent& event)
{
    const QPoint point = event.position().toPoint();
    // Shown before the tools get the move and whether or not there are any, so the time also
    // follows the pointer during a drag.
    ShowCursorTime(point.x());
    if (m_tools != nullptr) {
        m_tools->OnMove(point, (event.buttons() & (Qt::LeftButton | Qt::RightButton)) != 0);
    }
}
