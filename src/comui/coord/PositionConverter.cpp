#include "comui/coord/PositionConverter.h"

#include <utility>

CtPositionConverter::CtPositionConverter(CtCoordinateSystem system)
    : m_position(std::move(system))
{}

bool CtPositionConverter::Set(CtPosition::Form form,
                              double a,
                              double b,
                              double c,
                              double otherHeight)
{
    return m_position.Set(m_operations, form, a, b, c, otherHeight);
}

void CtPositionConverter::SetPosition(const CtPosition& position)
{
    const CtCoordinateSystem system = m_position.GetCoordinateSystem();
    m_position = position;
    m_position.SetCoordinateSystem(system);
}

bool CtPositionConverter::Test(Status status) const
{
    switch (status) {
    case Status::Accepted:
        return m_position.IsSet();
    case Status::LatLong:
        return m_position.Has(m_operations, CtPosition::Form::SystemLatLongHeight);
    case Status::ValidInSystem:
        return m_position.IsValidInSystem(m_operations);
    case Status::Grid:
        return m_position.Has(m_operations, CtPosition::Form::Grid);
    }
    return false;
}

bool CtPositionConverter::Get(CtPosition::Form form, double& a, double& b, double& c) const
{
    return m_position.Get(m_operations, form, a, b, c);
}
