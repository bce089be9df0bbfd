/*
 * Splits the full chain at the unit square of a rectangle. SetWorldExtents builds a normalising
 * matrix from the rectangle's own space to that square, and UpdateViewportMatrices joins it with
 * the parts of the chain before and after that space. The setters let the base class rebuild its
 * products first, because the split is made from them.
 */
#include "graphics/geometry/Viewport.h"

#include <cmath>

tViewport::tViewport() = default;

tTransformChain* tViewport::QueryType(int id)
{
    return id == kTypeId ? this : tViewTransform::QueryType(id);
}

void tViewport::SetWorld(const tMatrix& matrix)
{
    tViewTransform::SetWorld(matrix);
    UpdateViewportMatrices();
}

void tViewport::SetView(const tMatrix& matrix)
{
    tViewTransform::SetView(matrix);
    UpdateViewportMatrices();
}

void tViewport::SetDevice(const tMatrix& matrix)
{
    tViewTransform::SetDevice(matrix);
    UpdateViewportMatrices();
}

bool tViewport::SetWorldExtents(int space, const tExtents& rectangle)
{
    const double width = rectangle.x2 - rectangle.x1;
    const double height = rectangle.y2 - rectangle.y1;
    // The differences are tested as well: x from −1e308 to 1e308 has finite ends, but its width
    // overflows to infinity. The lower limit keeps the reciprocals below finite.
    if (rectangle.IsEmpty() || !std::isfinite(width) || !std::isfinite(height)
        || !(std::fabs(width) >= 1e-300) || !(std::fabs(height) >= 1e-300)) {
        return false;
    }
    m_space = space;
    m_rectangle = rectangle;
    m_normalising.SetIdentity();
    // Device space runs downward: unit y goes from the rectangle's top.
    const bool device = space == kDeviceSpace;
    // For device y from 0 to 200 both t and h are −200, so y = 200 becomes 0 and y = 0 becomes 1.
    // In the other spaces y1 becomes 0 and y2 becomes 1.
    const double t = device ? -rectangle.y2 : -rectangle.y1;
    const double h = device ? -height : height;
    m_normalising.Translate(-rectangle.x1, t, 0.0);
    m_normalising.Scale(1.0 / width, 1.0 / h, 1.0);
    UpdateViewportMatrices();
    return true;
}

void tViewport::UpdateViewportMatrices()
{
    if (m_rectangle.IsEmpty()) {
        return;
    }
    // Going back through the inverse cancels the normalising step, which is why the two halves
    // multiply to the full product in each of the four spaces.
    const tMatrix inverse = m_normalising.Inverse();
    switch (m_space) {
    case kDeviceSpace:
        m_inputToUnit = GetFull().Compose(m_normalising);
        m_unitToDevice = inverse;
        break;
    case kViewSpace:
        m_inputToUnit = GetWorldView().Compose(m_normalising);
        m_unitToDevice = inverse.Compose(GetDevice());
        break;
    case kWorldSpace:
        m_inputToUnit = GetWorld().Compose(m_normalising);
        m_unitToDevice = inverse.Compose(GetViewDevice());
        break;
    case kInputSpace:
        m_inputToUnit = m_normalising;
        m_unitToDevice = inverse.Compose(GetFull());
        break;
    default:
        break;
    }
}
