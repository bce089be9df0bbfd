#pragma once

#include "comui/fields/AngleField.h"
#include "core/geo/NorthReference.h"
#include "core/values/Point3.h"

#include <memory>

/// An angle field that writes a bearing relative to the user's north: mode
/// 0 true north, 1 magnetic with the declination worked out at a reference
/// position, 2 magnetic with a fixed declination. The text ends with string
/// 6808 for a true bearing and 6809 for a magnetic one; an unset bearing is
/// the display style's empty-value text. Parsing is the angle field's.
class tBearingField : public CtAngleField
{
public:
    explicit tBearingField(double radians = kUnset);
    ~tBearingField() override;

    /// 0 deletes the north reference; 1 makes one (when there is none) at the
    /// reference position; 2 makes one (when there is none) with the fixed
    /// declination; another mode is only stored.
    void SetNorthMode(int mode);
    [[nodiscard]] int GetNorthMode() const { return m_northMode; }
    /// Stored; in mode 2 also given to the north reference.
    void SetDeclination(double radians);
    /// Stored; in mode 1 also given to the north reference, which works out
    /// the declination there.
    void SetPosition(const tPoint3& position);

    [[nodiscard]] QString GetText() const override;

private:
    int m_northMode = 0;
    double m_declination = kUnset;
    tPoint3 m_position;
    std::unique_ptr<tNorthReference> m_northReference;
};
