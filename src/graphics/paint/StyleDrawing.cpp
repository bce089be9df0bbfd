#include "graphics/paint/StyleDrawing.h"

tExtents TransformedExtents(const tExtents& extents, const tMatrix& matrix)
{
    const QPointF first = matrix.TransformPoint(extents.x1, extents.y1);
    tExtents result;
    result.Set(first.x(), first.y(), first.x(), first.y());
    for (const QPointF& corner : {matrix.TransformPoint(extents.x2, extents.y1),
                                  matrix.TransformPoint(extents.x2, extents.y2),
                                  matrix.TransformPoint(extents.x1, extents.y2)}) {
        result.IncludePoint(corner.x(), corner.y());
    }
    return result;
}
