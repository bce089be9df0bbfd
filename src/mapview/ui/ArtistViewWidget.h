#pragma once

#include "mapview/ArtistView.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/ui/Window.h"
#include "platform/user/InputMessages.h"
#include "platform/user/WindowHandle.h"

#include <QCursor>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

/// The window of an artist view. Drawing threads draw into the window's
/// surface; a paint only copies from it under a short lock, never waiting
/// for a drawing thread, then paints the overlay artists and the tool's
/// feedback over the copy, so that neither ever enters the picture.
///
/// An invalidation records its rectangle: the next paint erases it (when
/// asked) and has the artists draw it again; a plain expose only copies.
/// Input becomes the program's window messages once and goes to the view.
/// Sizes and points are device pixels.
class CArtistViewWidget
    : public plat::ui::Window<QWidget>
    , public tArtistViewWindow
{
public:
    /// With a plain artist view.
    explicit CArtistViewWidget(QWidget* parent = nullptr);
    ~CArtistViewWidget() override;
    CArtistViewWidget(const CArtistViewWidget&) = delete;
    CArtistViewWidget& operator=(const CArtistViewWidget&) = delete;

    [[nodiscard]] tArtistView& GetView() const { return *m_view; }

    [[nodiscard]] plat::HWND GetHandle() const override { return m_registration.Handle(); }
    [[nodiscard]] std::shared_ptr<plat::WindowSurface> GetSurface() const override
    {
        return m_surface;
    }
    [[nodiscard]] QSize GetClientSize() const override;
    void Invalidate(const QRect& rect, bool erase) override;
    void InvalidateOverlay(const QRect& rect) override;
    /// True: the timer below retries.
    [[nodiscard]] bool RetriesOwedWork() const override { return true; }
    /// The view's owed work a few milliseconds from now: the drawing thread
    /// it waits for stops after its item.
    void RetryLater() override;
    void SetPointerCapture(bool capture) override;
    void SetToolCursor(int resource) override;
    void ShowPointer(bool show) override;
    [[nodiscard]] std::optional<QPoint> GetPointerPos() const override;
    [[nodiscard]] bool SetPointerPos(const QPoint& client) override;
    [[nodiscard]] bool HasFocus() const override;

    /// The device pixels of a logical widget point and back.
    [[nodiscard]] QPoint ToDevice(const QPoint& point) const;
    [[nodiscard]] QRect ToLogical(const QRect& rect) const;

protected:
    /// A derived window shows its own kind of artist view.
    void SetView(std::unique_ptr<tArtistView> view);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    [[nodiscard]] double Ratio() const;
    /// A pointer message with its point in device pixels.
    void Mouse(QMouseEvent* event);
    /// The set-cursor message, to the tool mode; the arrow when it takes
    /// none.
    void AskCursor(unsigned mouseMessage);
    /// The tool's cursor, unless the pointer is hidden.
    void ApplyCursor();

    plat::WindowRegistration m_registration{this};
    std::shared_ptr<plat::WindowSurface> m_surface;
    std::unique_ptr<tArtistView> m_view;
    QRegion m_erase;  // device pixels to erase and draw again
    QRegion m_draw;   // device pixels to draw again
    QTimer m_retry;   // the view's owed work
    plat::BitmapHandle m_scratch;
    plat::InputTranslator m_input;
    int m_toolCursor = 0;
    bool m_pointerHidden = false;
    std::map<int, QCursor> m_cursors;
};
