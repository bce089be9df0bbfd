/*
 * Writes a bearing against true or magnetic north. The setters store their values whatever the
 * mode is, and SetNorthMode passes the stored position or declination to the north reference, so
 * they may be called before or after it. GetText converts through that reference.
 */
#include "core/formats/BearingField.h"

#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/DisplayStyle.h"

tBearingField::tBearingField(double radians)
    : CtAngleField(radians)
{}

tBearingField::~tBearingField() = default;

void tBearingField::SetNorthMode(int mode)
{
    m_northMode = mode;
    if (mode == 0) {
        m_northReference.reset();
    } else if (mode == 1) {
        if (!m_northReference) {
            m_northReference = std::make_unique<tNorthReference>();
        }
        m_northReference->SetPosition(m_position);
    } else if (mode == 2) {
        // A reference left from mode 1 is reused and switched over to the fixed angle.
        if (!m_northReference) {
            m_northReference = std::make_unique<tNorthReference>();
        }
        m_northReference->SetFixedAngle(m_declination);
    }
}

void tBearingField::SetDeclination(double radians)
{
    m_declination = radians;
    if (m_northMode == 2 && m_northReference) {
        m_northReference->SetFixedAngle(radians);
    }
}

void tBearingField::SetPosition(const tPoint3& position)
{
    m_position = position;
    if (m_northMode == 1 && m_northReference) {
        m_northReference->SetPosition(position);
    }
}

QString tBearingField::GetText() const
{
    const double x = GetValue();
    if (!IsSet(x)) {
        return GetCommonSettings().GetDisplayStyle().GetNullString();
    }
    if (m_northMode == 0) {
        return FormatValue(x) + LoadResString(6808);
    }
    if (m_northMode == 1 || m_northMode == 2) {
        // Without a usable declination the conversion gives an unset value, and the text falls
        // back to the true bearing with the true-north ending.
        const double y = m_northReference ? m_northReference->ToReference(x) : kUnset;
        if (IsSet(y)) {
            return FormatValue(y) + LoadResString(6809);
        }
        return FormatValue(x) + LoadResString(6808);
    }
    return LoadResString(6808);
}
