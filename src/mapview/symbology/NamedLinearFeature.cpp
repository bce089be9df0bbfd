/*
 * Saves, copies and compares the style of a line or area feature. Serialize handles both
 * directions in one fixed sequence, so a change to the order alters the stored form.
 */
#include "mapview/symbology/NamedLinearFeature.h"

#include "platform/archive/Archive.h"

const char* tNamedLinearFeature::GetClassName() const
{
    return "tNamedLinearFeature";
}

void tNamedLinearFeature::Serialize(plat::Archive& archive)
{
    tNamedFeature::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteInt32(m_lineWidth);
    } else {
        m_lineWidth = archive.ReadInt32();
    }
    SerializeFlag(archive, m_joinPositions);
    SerializeColour(archive, m_colour);
}

tNamedFeature* tNamedLinearFeature::QueryType(std::uint16_t id)
{
    // Id 1 yields this object; any other id goes up to the base class.
    return id == kTypeId ? this : tNamedFeature::QueryType(id);
}

std::unique_ptr<tNamedFeature> tNamedLinearFeature::Clone() const
{
    return std::make_unique<tNamedLinearFeature>(*this);
}

bool tNamedLinearFeature::IsEqual(const tNamedLinearFeature& other) const
{
    // Visibility is not compared here; tStyleList::Equals tests it separately.
    return m_lineWidth == other.m_lineWidth && m_colour == other.m_colour
           && m_joinPositions == other.m_joinPositions && GetName() == other.GetName();
}
