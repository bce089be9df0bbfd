#pragma once

#include "comui/coord/CoordSysOperations.h"
#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/Position.h"

/// Converts coordinates from a source system into a target system: a triple
/// in one form of the source goes out as a triple in a form of the target.
/// It holds the PROJ objects of both systems for the thread that uses it, so
/// they stay alive while it lives; one converter is used by one thread at a
/// time, and a copy used on another thread takes that thread's objects.
class CtCoordinateConverter
{
public:
    CtCoordinateConverter(CtCoordinateSystem source, CtCoordinateSystem target);

    [[nodiscard]] const CtCoordinateSystem& GetSource() const { return m_source; }
    [[nodiscard]] const CtCoordinateSystem& GetTarget() const { return m_target; }

    /// Both systems are defined.
    [[nodiscard]] bool IsValid() const;
    /// Source and target are the same system.
    [[nodiscard]] bool IsIdentity() const;

    /// (a, b, c) in `inputForm` of the source to `outputForm` of the target.
    /// False when the input does not convert or the output form is not
    /// available; the results are then unset.
    [[nodiscard]] bool Convert(CtPosition::Form inputForm,
                               double a,
                               double b,
                               double c,
                               CtPosition::Form outputForm,
                               double& result1,
                               double& result2,
                               double& result3) const;

private:
    CtCoordinateSystem m_source;
    CtCoordinateSystem m_target;
    mutable CoordSysOperations m_sourceOperations;
    mutable CoordSysOperations m_targetOperations;
};
