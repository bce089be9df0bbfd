/*
 * Animates pages of text lines in an off-screen image and copies that image to the control when it
 * is painted. Start measures the lines, gives the pages their first positions, speeds and colours
 * through StartPage, draws once and sets the timer. From then on Tick moves the current page or
 * changes to the next, calls Draw and asks for a repaint. The image stays null until Start gets
 * past its colour depth check, and Draw and paintEvent test for that.
 */
#include "gui/CreditsControl.h"

#include "core/messages/ResString.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <chrono>

namespace {

/// The lines of each page; the first is the page's title.
constexpr std::array<int, CCreditsControl::kPageCount> kPageLines = {3, 12, 5, 2};
/// The string of the first line of the first page; the others follow it.
constexpr int kFirstLineString = 9631;

}  // namespace

CCreditsControl::CCreditsControl(QWidget* parent)
    : plat::ui::Window<QLabel>(parent)
{
    setObjectName(QString::number(kControlId));
    setFixedSize(420, 240);
    // Timer messages with another id are ignored.
    Messages().On(plat::WM_TIMER, [this](quintptr id, qintptr) {
        if (id == kTimerId) {
            Tick();
        }
        return qintptr{0};
    });
}

CCreditsControl::~CCreditsControl()
{
    (void)KillTimer(kTimerId);
}

bool CCreditsControl::Start(std::uint32_t seed, int screenDepth)
{
    m_width = width();
    m_height = height();
    m_random.Seed(seed);
    // Leaving here on a first call keeps the image null, so the control paints plain black and no
    // timer runs.
    if (screenDepth <= 8) {
        return false;
    }
    // The minimum of 1 keeps the image from being null, which Draw would take as not started.
    m_image = QImage(std::max(1, m_width), std::max(1, m_height), QImage::Format_RGB32);
    // Arial Bold at 12 points: Liberation Sans has its metrics.
    m_font = QFont(QStringLiteral("Liberation Sans"));
    m_font.setBold(true);
    // Points to pixels, with 36 added to round to the nearest: at 96 dpi (12 x 96 + 36) / 72 gives
    // 16, at 120 dpi it gives 20.
    m_font.setPixelSize(std::max(1, (12 * logicalDpiY() + 36) / 72));
    const QFontMetrics metrics(m_font);
    // The number runs on across the pages, so the strings must stay consecutive and in step with
    // kPageLines: the pages begin at 9631, 9634, 9646 and 9651, and the last string is 9652.
    int stringId = kFirstLineString;
    for (std::size_t p = 0; p < m_pages.size(); ++p) {
        tCreditsPage& page = m_pages[p];
        page.lines.clear();
        for (int i = 0; i < kPageLines[p]; ++i) {
            tCreditsLine line;
            line.text = LoadResString(stringId++);
            line.width = metrics.horizontalAdvance(line.text);
            line.height = metrics.height();
            page.lines.push_back(line);
        }
        StartPage(page);
    }
    m_current = 0;
    Draw();
    SetTimer(kTimerId, std::chrono::milliseconds(60));
    return true;
}

void CCreditsControl::StartPage(tCreditsPage& page)
{
    if (page.lines.empty()) {
        return;
    }
    tCreditsRandom& r = m_random;
    tCreditsLine& title = page.lines.front();
    title.x = (m_width - title.width) / 2;
    title.y = (m_height - title.height) / 2;
    title.dx = 0;
    title.dy = 0;
    title.red = title.green = title.blue = 0;
    // The title starts black, and a component with speed 0 stays at 0. Drawing again until one
    // speed is 8 keeps the title from staying invisible.
    do {
        title.dred = r.R(3) == 0 ? 8 : 0;
        title.dgreen = r.R(3) == 0 ? 8 : 0;
        title.dblue = r.R(3) == 0 ? 8 : 0;
    } while (title.dred == 0 && title.dgreen == 0 && title.dblue == 0);
    title.colour = QColor(0, 0, 0);

    const auto nonZero = [](auto draw) {
        // Repeats the draw until it is not 0, so a line cannot stand still on an axis or keep a
        // fixed colour component. The count of random numbers used varies with the seed.
        int value = 0;
        while (value == 0) {
            value = draw();
        }
        return value;
    };
    for (std::size_t i = 1; i < page.lines.size(); ++i) {
        tCreditsLine& line = page.lines[i];
        // A line wider or higher than the control starts at its edge and is
        // clipped there.
        line.x = r.R(m_width - line.width);
        line.y = r.R(m_height - line.height);
        // R(5) is 0..5, so the speed is one of -3, -2, -1, 1 and 2 pixels per tick.
        line.dx = nonZero([&r] { return r.R(5) - 3; });
        line.dy = nonZero([&r] { return r.R(5) - 3; });
        // Starts at an even value from 10 to 246. The speed is -2, 2 or 4.
        line.red = 10 + 2 * r.R(118);
        line.dred = nonZero([&r] { return 2 * r.R(3) - 2; });
        line.green = 10 + 2 * r.R(118);
        line.dgreen = nonZero([&r] { return 2 * r.R(3) - 2; });
        line.blue = 10 + 2 * r.R(118);
        line.dblue = nonZero([&r] { return 2 * r.R(3) - 2; });
        line.colour = QColor(line.red, line.green, line.blue);
    }
    // Gives 128..256 ticks, about 7.7 to 15.4 seconds at 60 ms.
    page.lifetime = 128 + r.R(128);
}

void CCreditsControl::Tick()
{
    tCreditsPage& page = m_pages[static_cast<std::size_t>(m_current)];
    // Compares the count before lowering it. On the last tick the page is set up afresh for its
    // next turn, and the following page, already prepared, becomes current.
    if (page.lifetime-- == 1) {
        StartPage(page);
        m_current = (m_current + 1) % kPageCount;
    } else {
        // The count is already lowered here, so the fade runs for the 32 ticks that leave 32..1.
        // At 8 per tick that takes off up to 256, enough to bring 255 to black before the page
        // changes.
        const bool fading = page.lifetime <= 32;
        const auto step = [fading](int& component, int& speed) {
            if (fading) {
                component = std::max(0, component - 8);
                return;
            }
            component += speed;
            // Looks one step ahead, so the speed turns before the component leaves 0..255: a title
            // component rising by 8 turns at 248. Positions differ: they turn after crossing an
            // edge.
            if (component + speed < 0 || component + speed > 255) {
                speed = -speed;
            }
        };
        for (tCreditsLine& line : page.lines) {
            line.x += line.dx;
            line.y += line.dy;
            if (line.x < 0 || line.x + line.width > m_width) {
                line.dx = -line.dx;
            }
            if (line.y < 0 || line.y + line.height > m_height) {
                line.dy = -line.dy;
            }
            step(line.red, line.dred);
            step(line.green, line.dgreen);
            step(line.blue, line.dblue);
            line.colour = QColor(std::clamp(line.red, 0, 255), std::clamp(line.green, 0, 255),
                                 std::clamp(line.blue, 0, 255));
        }
    }
    Draw();
    update();
}

void CCreditsControl::Draw()
{
    if (m_image.isNull()) {
        return;
    }
    m_image.fill(Qt::black);
    QPainter painter(&m_image);
    painter.setFont(m_font);
    const QFontMetrics metrics(m_font);
    // A line's y is its top, while drawText wants the baseline, hence the added ascent.
    for (const tCreditsLine& line : m_pages[static_cast<std::size_t>(m_current)].lines) {
        painter.setPen(line.colour);
        painter.drawText(line.x, line.y + metrics.ascent(), line.text);
    }
}

void CCreditsControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_image.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(0, 0, m_image);
}
