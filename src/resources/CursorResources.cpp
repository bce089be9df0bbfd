#include "resources/CursorResources.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <tuple>
#include <utility>

namespace {

constexpr int kSide = 32;

/// A transparent picture with a painter that draws black strokes with a
/// white outline, so that the cursor shows on any map.
class tCursorPicture
{
public:
    tCursorPicture()
        : m_image(kSide, kSide, QImage::Format_ARGB32_Premultiplied)
    {
        m_image.fill(Qt::transparent);
    }

    /// Draws the path twice: a wide white outline, then the black stroke.
    void Stroke(const QPainterPath& path, double width = 1.0)
    {
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.strokePath(path, QPen(Qt::white, width + 2.0, Qt::SolidLine, Qt::SquareCap));
        painter.strokePath(path, QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap));
    }

    [[nodiscard]] QImage Take() { return std::move(m_image); }

private:
    QImage m_image;
};

/// A magnifying glass with its lens centred on the hot spot (11, 11) and,
/// with `plus`, a vertical bar besides the horizontal one.
tCursorResource Magnifier(bool plus)
{
    tCursorPicture picture;
    QPainterPath lens;
    lens.addEllipse(QPointF(11.5, 11.5), 8.0, 8.0);
    picture.Stroke(lens, 2.0);
    QPainterPath handle;
    handle.moveTo(17.5, 17.5);
    handle.lineTo(27.5, 27.5);
    picture.Stroke(handle, 3.0);
    QPainterPath sign;
    sign.moveTo(7.5, 11.5);
    sign.lineTo(15.5, 11.5);
    if (plus) {
        sign.moveTo(11.5, 7.5);
        sign.lineTo(11.5, 15.5);
    }
    picture.Stroke(sign, 2.0);
    return {picture.Take(), QPoint(11, 11)};
}

/// Four arrows out of the centre (16, 16): moving the map.
tCursorResource Pan()
{
    tCursorPicture picture;
    QPainterPath path;
    path.moveTo(16.5, 3.5);
    path.lineTo(16.5, 29.5);
    path.moveTo(3.5, 16.5);
    path.lineTo(29.5, 16.5);
    for (const auto& [tip, a, b] :
         {std::tuple{QPointF(16.5, 3.5), QPointF(12.5, 7.5), QPointF(20.5, 7.5)},
          std::tuple{QPointF(16.5, 29.5), QPointF(12.5, 25.5), QPointF(20.5, 25.5)},
          std::tuple{QPointF(3.5, 16.5), QPointF(7.5, 12.5), QPointF(7.5, 20.5)},
          std::tuple{QPointF(29.5, 16.5), QPointF(25.5, 12.5), QPointF(25.5, 20.5)}}) {
        path.moveTo(a);
        path.lineTo(tip);
        path.lineTo(b);
    }
    picture.Stroke(path);
    return {picture.Take(), QPoint(16, 16)};
}

/// Cross hairs with a gap at the hot spot (15, 15) and a mark below right.
tCursorResource CrossHairs(const QPainterPath& mark)
{
    tCursorPicture picture;
    QPainterPath cross;
    cross.moveTo(15.5, 3.5);
    cross.lineTo(15.5, 12.5);
    cross.moveTo(15.5, 18.5);
    cross.lineTo(15.5, 27.5);
    cross.moveTo(3.5, 15.5);
    cross.lineTo(12.5, 15.5);
    cross.moveTo(18.5, 15.5);
    cross.lineTo(27.5, 15.5);
    picture.Stroke(cross);
    picture.Stroke(mark);
    return {picture.Take(), QPoint(15, 15)};
}

/// The cross hairs with a ruler: measuring.
tCursorResource Measure()
{
    QPainterPath ruler;
    ruler.addRect(QRectF(19.5, 23.5, 11.0, 6.0));
    for (int tick = 0; tick < 5; ++tick) {
        ruler.moveTo(21.5 + 2.0 * tick, 23.5);
        ruler.lineTo(21.5 + 2.0 * tick, 26.5);
    }
    return CrossHairs(ruler);
}

/// The cross hairs with a crossed-out frame: deleting what a frame holds.
tCursorResource RectangleDelete()
{
    QPainterPath mark;
    mark.addRect(QRectF(19.5, 19.5, 10.0, 10.0));
    mark.moveTo(21.5, 21.5);
    mark.lineTo(27.5, 27.5);
    mark.moveTo(27.5, 21.5);
    mark.lineTo(21.5, 27.5);
    return CrossHairs(mark);
}

}  // namespace

std::optional<tCursorResource> FindCursorResource(int number)
{
    switch (number) {
    case 131:
        return Magnifier(true);
    case 132:
        return Magnifier(false);
    case 133:
        return Pan();
    case 164:
        return Measure();
    case 173:
        return RectangleDelete();
    default:
        return std::nullopt;
    }
}
