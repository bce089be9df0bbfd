#include "resources/BitmapResources.h"

#include <QFile>

namespace {

/// The file header of a .bmp file, which a bitmap resource does not hold.
constexpr qint64 kFileHeaderSize = 14;

}  // namespace

std::vector<std::uint8_t> FindBitmapResource(const QString& name)
{
    QFile file(QStringLiteral(":/velmor/bitmaps/") + name + QStringLiteral(".bmp"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() <= kFileHeaderSize || !bytes.startsWith("BM")) {
        return {};
    }
    return {bytes.begin() + kFileHeaderSize, bytes.end()};
}
