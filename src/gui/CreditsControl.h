#pragma once

#include "gui/CreditsPage.h"
#include "gui/CreditsRandom.h"
#include "platform/ui/Window.h"

#include <QFont>
#include <QImage>
#include <QLabel>

#include <array>
#include <cstdint>

/// The credits roll (control 1086 of the credits dialog): four pages of
/// lines that drift, bounce off the edges and change colour, one page after
/// the other. Every 60 ms tick moves the lines and draws the page into an
/// off-screen image, which painting copies to the control.
class CCreditsControl : public plat::ui::Window<QLabel>
{
public:
    static constexpr int kControlId = 1086;
    static constexpr unsigned kTimerId = 1;
    static constexpr int kPageCount = 4;

    explicit CCreditsControl(QWidget* parent);
    ~CCreditsControl() override;

    /// Builds the pages for the control's size, draws the first frame and
    /// starts the tick. False (nothing started) on a screen of 256 colours or
    /// fewer (`screenDepth` bits per pixel of 8 or less).
    [[nodiscard]] bool Start(std::uint32_t seed, int screenDepth);

    /// One tick of the timer.
    void Tick();

    [[nodiscard]] int GetCurrentPage() const { return m_current; }
    [[nodiscard]] const tCreditsPage& GetPage(int index) const
    {
        return m_pages[static_cast<std::size_t>(index)];
    }
    [[nodiscard]] tCreditsPage& Page(int index) { return m_pages[static_cast<std::size_t>(index)]; }
    [[nodiscard]] const QImage& GetImage() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void StartPage(tCreditsPage& page);
    void Draw();

    int m_width = 0;
    int m_height = 0;
    QImage m_image;
    QFont m_font;
    std::array<tCreditsPage, kPageCount> m_pages;
    int m_current = 0;
    tCreditsRandom m_random;
};
