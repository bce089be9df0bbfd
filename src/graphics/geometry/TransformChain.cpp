/*
 * Derives the device matrix from a resolution and stores it through the virtual SetDevice, so a
 * derived class that caches products sees the change. A paint device is only a source for the two
 * resolutions.
 */
#include "graphics/geometry/TransformChain.h"

#include <QPaintDevice>

namespace {

// Inches per metre: view units are metres, resolutions pixels per inch.
constexpr double kInchesPerMetre = 39.37007874012;

}  // namespace

tTransformChain* tTransformChain::QueryType(int id)
{
    return id == kTypeId ? this : nullptr;
}

tMatrix tTransformChain::DeviceMatrixFor(int logPixelsX, int logPixelsY, const QRect& rect) const
{
    tMatrix device = m_device;
    // If either resolution is 0, the current device matrix stays the base. At 96 pixels per inch
    // one metre becomes about 3780 pixels, and the minus sign turns y downward.
    if (logPixelsX != 0 && logPixelsY != 0) {
        device.SetIdentity();
        device.Scale(logPixelsX, -logPixelsY, 1.0);
        device.Scale(kInchesPerMetre, kInchesPerMetre, 1.0);
    }
    const int top = rect.top();
    const int bottom = rect.top() + rect.height();
    // Only a matrix that turns y over needs the shift: with a height of 600, view y = 0 lands on
    // pixel row 600.
    if (device.Get(1, 1) < 0.0 && top < bottom) {
        device.Translate(0.0, bottom - top, 0.0);
    }
    return device;
}

void tTransformChain::SetDeviceFromDC(const QPaintDevice& device, const QRect& rect)
{
    SetDeviceFromResolution(device.logicalDpiX(), device.logicalDpiY(), rect);
}

void tTransformChain::SetDeviceFromResolution(int logPixelsX, int logPixelsY, const QRect& rect)
{
    SetDevice(DeviceMatrixFor(logPixelsX, logPixelsY, rect));
}
