/*
 * Keeps one position and asks it for each of its forms through the same m_operations, which Set,
 * Test and Get share. ConvertPlaces bypasses that state: it holds the definition in operations of
 * its own for one batch and rewrites the caller's vectors in place.
 */
#include "comui/coord/PositionConverter.h"

#include "comui/coord/CoordSysDefinition.h"

#include <algorithm>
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
    // The system is copied out first because the assignment below replaces the position together
    // with its system; putting it back leaves only the place changed.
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

std::size_t ConvertPlaces(const CtCoordinateSystem& system,
                          CtPosition::Form form,
                          std::vector<double>& first,
                          std::vector<double>& second,
                          std::vector<double>& third)
{
    // The first vector sets the number of places: shorter ones are filled up with unset values,
    // longer ones are cut to its length.
    second.resize(first.size(), kUnset);
    third.resize(first.size(), kUnset);
    const CoordSysDefinition* definition = system.GetDefinition();
    const bool grid = form == CtPosition::Form::Grid;
    if (definition == nullptr || (!grid && form != CtPosition::Form::SystemLatLongHeight)) {
        // With no definition or an unsupported form, the WGS 84 input must not stay behind, where
        // it could be read as converted output.
        std::fill(first.begin(), first.end(), kUnset);
        std::fill(second.begin(), second.end(), kUnset);
        std::fill(third.begin(), third.end(), kUnset);
        return 0;
    }
    CoordSysOperations operations;
    operations.Hold(definition);
    return coordsys::Wgs84ToSystemMany(*definition, operations, grid, first, second, third);
}
