/*
 * Implements the base of the point and line styles: creation by stored class name, the stored form
 * and the test for equal styles. Serialize works in both directions, so its storing and loading
 * halves must keep the same order and widths. The flag and colour helpers fix the form of those
 * fields for the derived styles as well.
 */
#include "mapview/symbology/NamedFeature.h"

#include "core/messages/ResString.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "platform/archive/Archive.h"

tNamedFeature::tNamedFeature()
    : m_name(LoadResString(6872))
{}

tNamedFeature::~tNamedFeature() = default;

std::unique_ptr<tNamedFeature> tNamedFeature::CreateObject(std::string_view className)
{
    if (className == "tNamedFeature") {
        return std::make_unique<tNamedFeature>();
    }
    if (className == "tNamedPointFeature") {
        return std::make_unique<tNamedPointFeature>();
    }
    if (className == "tNamedLinearFeature") {
        return std::make_unique<tNamedLinearFeature>();
    }
    return nullptr;
}

const char* tNamedFeature::GetClassName() const
{
    return "tNamedFeature";
}

void tNamedFeature::Serialize(plat::Archive& archive)
{
    // Names are the data dictionary's names, held one character per byte.
    if (archive.IsStoring()) {
        archive.WriteString(m_name.toLatin1());
    } else {
        m_name = QString::fromLatin1(archive.ReadString());
    }
    SerializeFlag(archive, m_visible);
}

void tNamedFeature::SerializeFlag(plat::Archive& archive, std::uint8_t& flag)
{
    if (archive.IsStoring()) {
        // A flag byte of 5 is stored as 1 and comes back as 1, while a stored 2 reads as 0.
        archive.WriteInt32(flag != 0 ? 1 : 0);
    } else {
        flag = archive.ReadInt32() == 1 ? 1 : 0;
    }
}

void tNamedFeature::SerializeColour(plat::Archive& archive, tColor& colour)
{
    if (archive.IsStoring()) {
        archive.WriteByte(colour.GetRed());
        archive.WriteByte(colour.GetGreen());
        archive.WriteByte(colour.GetBlue());
    } else {
        // Read into locals because C++ leaves the order of evaluating arguments open; three reads
        // inside the Set call could swap the channels.
        const std::uint8_t red = archive.ReadByte();
        const std::uint8_t green = archive.ReadByte();
        const std::uint8_t blue = archive.ReadByte();
        colour.Set(red, green, blue);
    }
}

tNamedFeature* tNamedFeature::QueryType(std::uint16_t id)
{
    return id == kTypeId ? this : nullptr;
}

std::unique_ptr<tNamedFeature> tNamedFeature::Clone() const
{
    return std::make_unique<tNamedFeature>(*this);
}

bool tNamedFeature::IsSameStyle(const tNamedFeature& other) const
{
    // A point style and a line style of the same name are therefore different styles.
    return GetName() == other.GetName() && GetType() == other.GetType();
}
