/*
 * Converts by carrying one position through two systems: the triple is set in the source, the
 * position is switched to the target, and the output is read there. Each side uses its own held
 * PROJ objects. An undefined system or refused input gives false and three unset results.
 */
#include "comui/coord/CoordinateConverter.h"

#include <utility>

CtCoordinateConverter::CtCoordinateConverter(CtCoordinateSystem source, CtCoordinateSystem target)
    : m_source(std::move(source))
    , m_target(std::move(target))
{}

bool CtCoordinateConverter::IsValid() const
{
    return m_source.IsDefined() && m_target.IsDefined();
}

bool CtCoordinateConverter::IsIdentity() const
{
    return m_source.Equals(m_target);
}

bool CtCoordinateConverter::Convert(CtPosition::Form inputForm,
                                    double a,
                                    double b,
                                    double c,
                                    CtPosition::Form outputForm,
                                    double& result1,
                                    double& result2,
                                    double& result3) const
{
    CtPosition position(m_source);
    if (!IsValid() || !position.Set(m_sourceOperations, inputForm, a, b, c, kUnset)) {
        result1 = kUnset;
        result2 = kUnset;
        result3 = kUnset;
        return false;
    }
    // Must stand between Set and Get: the input is read as source coordinates, the output as
    // target ones.
    position.SetCoordinateSystem(m_target);
    return position.Get(m_targetOperations, outputForm, result1, result2, result3);
}
