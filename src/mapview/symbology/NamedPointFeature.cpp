/*
 * Saves, copies and compares the style of a point feature. Reading and writing share one sequence
 * in Serialize, and comparison covers the stored flags and colours even though they are not drawn.
 */
#include "mapview/symbology/NamedPointFeature.h"

#include "platform/archive/Archive.h"

const char* tNamedPointFeature::GetClassName() const
{
    return "tNamedPointFeature";
}

void tNamedPointFeature::Serialize(plat::Archive& archive)
{
    // The base part comes first in the stream, so it must be read before the symbol number.
    tNamedFeature::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteInt32(m_symbolNumber);
    } else {
        m_symbolNumber = archive.ReadInt32();
    }
    // Both flags before both colours: the stored order, not the fields'.
    SerializeFlag(archive, m_flagA);
    SerializeFlag(archive, m_flagB);
    SerializeColour(archive, m_colourA);
    SerializeColour(archive, m_colourB);
}

tNamedFeature* tNamedPointFeature::QueryType(std::uint16_t id)
{
    return id == kTypeId ? this : tNamedFeature::QueryType(id);
}

std::unique_ptr<tNamedFeature> tNamedPointFeature::Clone() const
{
    // The copy constructor carries over the fields, so a new member is cloned without a change
    // here.
    return std::make_unique<tNamedPointFeature>(*this);
}

bool tNamedPointFeature::IsEqual(const tNamedPointFeature& other) const
{
    return m_symbolNumber == other.m_symbolNumber && m_flagA == other.m_flagA
           && m_colourA == other.m_colourA && m_flagB == other.m_flagB
           && m_colourB == other.m_colourB && GetName() == other.GetName();
}
