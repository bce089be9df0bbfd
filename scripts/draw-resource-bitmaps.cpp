// Draws the program's resource bitmaps in src/resources/bitmaps: the start-up picture,
// the about box's picture, the program icon, the fallback symbols and the
// web-map wizard's pictures; with a second folder, also the desktop's icons of
// the program (PNG, transparent, at the usual sizes, in hicolor/NxN/apps/).
// Build and run from the source tree:
//   g++ -std=c++20 -fPIC scripts/draw-resource-bitmaps.cpp -o /tmp/draw $(pkg-config --cflags
//   --libs Qt6Gui) /tmp/draw src/resources/bitmaps src/app/icons
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

static void Contours(QPainter& p, QRectF r, int count, QColor c, double phase)
{
    p.setPen(QPen(c, 1.2));
    for (int k = 0; k < count; ++k) {
        QPainterPath path;
        double y0 = r.top() + r.height() * (k + 1) / (count + 1);
        for (int x = 0; x <= int(r.width()); x += 4) {
            double y =
                y0 + 9 * std::sin((x + k * 37) / 47.0 + phase) + 5 * std::sin((x - k * 13) / 19.0);
            if (x == 0) {
                path.moveTo(r.left() + x, y);
            } else {
                path.lineTo(r.left() + x, y);
            }
        }
        p.drawPath(path);
    }
}

static void Pin(QPainter& p, QPointF at, double s, QColor fill)
{
    QPainterPath pin;
    pin.moveTo(at);
    pin.cubicTo(at + QPointF(-0.9 * s, -1.2 * s), at + QPointF(-0.9 * s, -2.4 * s),
                at + QPointF(0, -2.4 * s));
    pin.cubicTo(at + QPointF(0.9 * s, -2.4 * s), at + QPointF(0.9 * s, -1.2 * s), at);
    p.setPen(QPen(QColor(40, 20, 10), std::max(1.0, s / 10)));
    p.setBrush(fill);
    p.drawPath(pin);
    p.setBrush(Qt::white);
    p.drawEllipse(at + QPointF(0, -1.6 * s), 0.32 * s, 0.32 * s);
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = argv[1];

    // Splash: 400 x 240, 8 bits with a colour table.
    {
        QImage img(400, 240, QImage::Format_RGB32);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, 240);
        g.setColorAt(0, QColor(18, 52, 86));
        g.setColorAt(1, QColor(36, 110, 96));
        p.fillRect(img.rect(), g);
        Contours(p, QRectF(0, 90, 400, 150), 7, QColor(120, 190, 150), 0.3);
        // A light band at the top for the version line, drawn there in black.
        p.fillRect(QRect(0, 0, 400, 30), QColor(236, 240, 232));
        Pin(p, QPointF(318, 178), 22, QColor(230, 120, 40));
        p.setPen(QColor(245, 245, 235));
        QFont title("Liberation Sans", 26, QFont::Bold);
        p.setFont(title);
        p.drawText(QRectF(24, 44, 360, 40), Qt::AlignLeft | Qt::AlignVCenter, "Wendelmoor Velmor");
        QFont sub("Liberation Sans", 11);
        p.setFont(sub);
        p.setPen(QColor(200, 225, 215));
        p.drawText(QRectF(26, 84, 360, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   "GPS and GIS data collection");
        p.drawText(QRectF(26, 208, 250, 24), Qt::AlignLeft | Qt::AlignVCenter, "Korvane");
        p.end();
        QImage indexed =
            img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
        indexed.save(out + "/LOADINGBITMAP.bmp", "BMP");
    }
    // About picture: 64 x 64, true colour.
    {
        QImage img(64, 64, QImage::Format_RGB32);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, 64);
        g.setColorAt(0, QColor(18, 52, 86));
        g.setColorAt(1, QColor(36, 110, 96));
        p.fillRect(img.rect(), g);
        Contours(p, QRectF(0, 20, 64, 44), 4, QColor(120, 190, 150), 0.0);
        Pin(p, QPointF(32, 54), 17, QColor(230, 120, 40));
        p.end();
        img.convertToFormat(QImage::Format_RGB888).save(out + "/133.bmp", "BMP");
    }
    // Program icon: 32 x 32, true colour.
    {
        QImage img(32, 32, QImage::Format_RGB32);
        img.fill(QColor(255, 255, 255));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, 32);
        g.setColorAt(0, QColor(18, 52, 86));
        g.setColorAt(1, QColor(36, 110, 96));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
        Pin(p, QPointF(16, 28), 10, QColor(230, 120, 40));
        p.end();
        img.convertToFormat(QImage::Format_RGB888).save(out + "/10000.bmp", "BMP");
    }
    // Fallback symbols, 16 x 16 on the symbols' transparent white: a point
    // style's (134), a waypoint's (135) and any other (136). Drawn without
    // smoothing so that every pixel is either ink or white.
    {
        auto symbol = [&](int number, auto draw) {
            QImage img(16, 16, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            draw(p);
            p.end();
            img.convertToFormat(QImage::Format_RGB888)
                .save(out + QString("/%1.bmp").arg(number), "BMP");
        };
        symbol(134, [](QPainter& p) {
            p.setPen(QColor(0, 0, 0));
            p.setBrush(QColor(0, 0, 160));
            p.drawEllipse(QRect(3, 3, 9, 9));
        });
        symbol(135, [](QPainter& p) {
            p.setPen(QColor(0, 0, 0));
            p.drawLine(4, 1, 4, 14);
            p.setBrush(QColor(200, 0, 0));
            p.drawPolygon(QPolygon({QPoint(5, 2), QPoint(12, 5), QPoint(5, 8)}));
        });
        symbol(136, [](QPainter& p) {
            p.setPen(QColor(128, 0, 128));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(1, 1, 13, 13));
            p.drawLine(5, 5, 6, 4);
            p.drawLine(6, 4, 9, 4);
            p.drawLine(9, 4, 10, 5);
            p.drawLine(10, 5, 10, 6);
            p.drawLine(10, 6, 8, 8);
            p.drawLine(8, 8, 8, 9);
            p.drawPoint(8, 11);
        });
    }
    // The web-map wizard's header picture (9016, 49 x 49) and watermark
    // (9017, 164 x 314): a map sheet with a grid and a pin, true colour.
    {
        auto sheet = [&](int number, int width, int height, double pin) {
            QImage img(width, height, QImage::Format_RGB32);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            QLinearGradient g(0, 0, 0, height);
            g.setColorAt(0, QColor(18, 52, 86));
            g.setColorAt(1, QColor(36, 110, 96));
            p.fillRect(img.rect(), g);
            Contours(p, QRectF(0, height * 0.35, width, height * 0.65), 5, QColor(120, 190, 150),
                     0.2);
            p.setPen(QPen(QColor(200, 225, 215, 120), 1));
            const double step = width / 4.0;
            for (double x = step; x < width; x += step) {
                p.drawLine(QPointF(x, 0), QPointF(x, height));
            }
            for (double y = step; y < height; y += step) {
                p.drawLine(QPointF(0, y), QPointF(width, y));
            }
            Pin(p, QPointF(width / 2.0, height * 0.8), pin, QColor(230, 120, 40));
            p.end();
            img.convertToFormat(QImage::Format_RGB888)
                .save(out + QString("/%1.bmp").arg(number), "BMP");
        };
        sheet(9016, 49, 49, 14);
        sheet(9017, 164, 314, 40);
    }
    // The desktop's icons: the program icon, drawn at each size on a
    // transparent ground.
    if (argc > 2) {
        const QString icons = argv[2];
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(size / 32.0, size / 32.0);
            QLinearGradient g(0, 0, 0, 32);
            g.setColorAt(0, QColor(18, 52, 86));
            g.setColorAt(1, QColor(36, 110, 96));
            p.setBrush(g);
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
            Pin(p, QPointF(16, 28), 10, QColor(230, 120, 40));
            p.end();
            img.save(icons + QString("/hicolor/%1x%1/apps/velmor.png").arg(size), "PNG");
        }
    }
    return 0;
}
