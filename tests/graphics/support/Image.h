#pragma once

// Test-only helpers shared by the picture tests.

#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>

namespace velmor::test {

/// MD5 (hex) of the image's RGBA8 pixels, top row first: the digest the
/// corpus's oracle table gives for decoded images.
inline QByteArray Rgba8Digest(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (int y = 0; y < rgba.height(); ++y) {
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(rgba.constScanLine(y)),
                                    static_cast<qsizetype>(rgba.width()) * 4));
    }
    return hash.result().toHex();
}

}  // namespace velmor::test
