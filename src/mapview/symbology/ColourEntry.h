/*
 * Carries a colour and a line width on top of the name and visibility handed to the base entry,
 * and answers type queries by way of that base.
 */
#pragma once

#include "graphics/paint/Color.h"
#include "mapview/symbology/SymbologyEntry.h"

/// A coloured line of a width: the precision circles' entry, and the base of
/// the line entry.
class tColourEntry : public tSymbologyEntry
{
public:
    static constexpr std::uint16_t kTypeId = 3;
    static constexpr int kGeometryKind = 4;

    tColourEntry(QString name, std::uint8_t visible, const tColor& colour, std::int32_t lineWidth)
        : tSymbologyEntry(std::move(name), visible)
        , m_colour(colour)
        , m_lineWidth(lineWidth)
    {}

    // An id other than 3 goes on to the base, so the entry also answers to ids the base accepts.
    [[nodiscard]] const tSymbologyEntry* QueryType(std::uint16_t id) const override
    {
        return id == kTypeId ? this : tSymbologyEntry::QueryType(id);
    }
    [[nodiscard]] std::uint16_t GetType() const override { return kTypeId; }
    [[nodiscard]] int GetGeometryKind() const override { return kGeometryKind; }

    [[nodiscard]] const tColor& GetColour() const { return m_colour; }
    [[nodiscard]] std::int32_t GetLineWidth() const { return m_lineWidth; }

private:
    // Const, so a changed colour or width needs a new entry, and entries cannot be assigned.
    const tColor m_colour;
    const std::int32_t m_lineWidth;
};
