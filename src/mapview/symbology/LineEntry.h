#pragma once

#include "mapview/symbology/ColourEntry.h"

/// The entry of a line or area feature type: a coloured line, joining the
/// positions or marking each one.
class tLineEntry : public tColourEntry
{
public:
    static constexpr std::uint16_t kTypeId = 1;

    tLineEntry(QString name,
               std::uint8_t visible,
               const tColor& colour,
               std::int32_t lineWidth,
               std::uint8_t joinPositions)
        : tColourEntry(std::move(name), visible, colour, lineWidth)
        , m_joinPositions(joinPositions)
    {}

    [[nodiscard]] const tSymbologyEntry* QueryType(std::uint16_t id) const override
    {
        return id == kTypeId ? this : tColourEntry::QueryType(id);
    }
    [[nodiscard]] std::uint16_t GetType() const override { return kTypeId; }

    [[nodiscard]] std::uint8_t GetJoinPositions() const { return m_joinPositions; }

private:
    const std::uint8_t m_joinPositions;
};
