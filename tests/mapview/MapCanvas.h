#pragma once

// A bitmap port seen through a view whose input units are its pixels (y
// upward), for the tests of the map's styles, items and artists.

#include "graphics/paint/Bitmap.h"
#include "graphics/paint/BitmapPort.h"
#include "graphics/paint/PortView.h"
#include "mapview/PrintPort.h"
#include "platform/gdi/DeviceContext.h"

#include <QImage>
#include <QPainter>

#include <memory>

/// A view of the port whose input units are its pixels, y upward.
inline std::unique_ptr<tPortView> PixelView(const tRefHandle<tPort>& port, int width, int height)
{
    auto view = std::make_unique<tPortView>(port);
    tMatrix device;
    device.Scale(1.0, -1.0, 1.0);
    device.Translate(0.0, height, 0.0);
    view->GetViewport()->SetDevice(device);
    tExtents client;
    client.Set(0.0, 0.0, width, height);
    (void)view->GetViewport()->SetWorldExtents(tViewport::kDeviceSpace, client);
    return view;
}

struct MapCanvas
{
    explicit MapCanvas(int width = 64, int height = 48, int technology = plat::kDtRasDisplay)
    {
        (void)bitmap.CreateCompatible(width, height, dc);
        bitmap.GetHandle()->image.fill(0xFFFFFFFFu);
        (void)dc.SelectBitmap(bitmap.GetHandle());
        dc.SetTechnology(technology);
        auto* bitmapPort = new tBitmapPort;
        (void)bitmapPort->SetDCs(&dc, nullptr);
        bitmapPort->SetBackgroundColor(tColor(255, 255, 255));
        port = tRefHandle<tPort>(bitmapPort);
        view = PixelView(port, width, height);
    }

    [[nodiscard]] const QImage& Image() const { return bitmap.GetHandle()->image; }
    /// The device pixel (column, row from the top), without alpha.
    [[nodiscard]] QRgb Pixel(int column, int row) const
    {
        return Image().pixel(column, row) & 0x00FFFFFFu;
    }
    /// Pixels that are not white.
    [[nodiscard]] int Inked() const
    {
        int count = 0;
        for (int y = 0; y < Image().height(); ++y) {
            for (int x = 0; x < Image().width(); ++x) {
                count += Pixel(x, y) != 0x00FFFFFFu ? 1 : 0;
            }
        }
        return count;
    }
    void Clear() { bitmap.GetHandle()->image.fill(0xFFFFFFFFu); }

    plat::DeviceContext dc;
    tBitmap bitmap;
    tRefHandle<tPort> port;
    std::unique_ptr<tPortView> view;
};

/// A printer's page of the size at that resolution, painted on an image so
/// that its pixels can be read (the painter path of a printer), seen
/// through a print port and a view whose input units are the page's pixels
/// with y upward. The technology is a printer's or a plotter's.
struct PrintCanvas
{
    PrintCanvas(int width, int height, int pixelsPerInch, int technology)
        : image(width, height, QImage::Format_RGB32)
    {
        image.fill(0xFFFFFFFFu);
        painter = std::make_unique<QPainter>(&image);
        dc.SetTechnology(technology);
        dc.SetPainterTarget(painter.get(), {QSize(width, height), pixelsPerInch, pixelsPerInch,
                                            QSize(width, height), QPoint(0, 0)});
        port = tRefHandle<tPort>(new tPrintPort(&dc));
        view = PixelView(port, width, height);
    }
    ~PrintCanvas() { dc.SetPainterTarget(nullptr, {}); }
    PrintCanvas(const PrintCanvas&) = delete;
    PrintCanvas& operator=(const PrintCanvas&) = delete;

    /// The painted page (the painter ends and begins again to read it).
    [[nodiscard]] QImage Page()
    {
        painter->end();
        QImage copy = image.copy();
        painter->begin(&image);
        return copy;
    }

    QImage image;
    std::unique_ptr<QPainter> painter;
    plat::DeviceContext dc;
    tRefHandle<tPort> port;
    std::unique_ptr<tPortView> view;
};
