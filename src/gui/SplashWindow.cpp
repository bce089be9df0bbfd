#include "gui/SplashWindow.h"

#include "platform/gdi/Dib.h"
#include "resources/BitmapResources.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

CSplashWindow::CSplashWindow(const QString& versionText, const QString& bitmapName)
    : m_versionText(versionText)
{
    // A tool window: no entry in the task bar, no frame, not kept on top.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    LoadBitmap(bitmapName);
    resize(m_width, m_height);
    // Centred where the window system lets a program place its windows.
    if (const QScreen* const screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - m_width) / 2, area.y() + (area.height() - m_height) / 2);
    }
    show();
    repaint();
}

CSplashWindow::~CSplashWindow() = default;

void CSplashWindow::LoadBitmap(const QString& name)
{
    const std::vector<std::uint8_t> packed = FindBitmapResource(name);
    const std::optional<plat::DibView> dib = plat::ReadPackedDib(packed);
    if (!dib) {
        return;
    }
    // The palette of the colour table: 2^bits entries up to 8 bits, none
    // above (the display shows every colour, so it changes no pixel here).
    if (dib->bitsPerPixel <= 8) {
        auto palette = std::make_shared<plat::LogPalette>();
        palette->version = 0x300;
        for (const QRgb colour : dib->colours) {
            palette->entries.push_back({static_cast<std::uint8_t>(qRed(colour)),
                                        static_cast<std::uint8_t>(qGreen(colour)),
                                        static_cast<std::uint8_t>(qBlue(colour)), 0});
        }
        m_palette = std::move(palette);
    }
    m_bitmap = plat::CreateDIBitmap(*dib);
    if (m_bitmap) {
        m_width = dib->width;
        m_height = dib->height;
    }
}

QString CSplashWindow::GetVersionLine() const
{
    return QStringLiteral("Version Number: ") + m_versionText;
}

QFont CSplashWindow::GetVersionFont() const
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(std::max(1, (8 * logicalDpiY() + 36) / 72));
    return font;
}

void CSplashWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_bitmap) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    painter.drawImage(0, 0, m_bitmap->image);
    const QFont font = GetVersionFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int top = metrics.ascent() + 3;
    painter.drawText(QRect(0, top, m_width - 3, metrics.height()),
                     Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, GetVersionLine());
}
