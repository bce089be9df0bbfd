#pragma once

#include "mapview/symbology/SymbologyEntry.h"

class tBitmap;

/// The entry of a point feature type: its symbol by number and the symbol
/// set's bitmap for it (not owned: the symbol set keeps its bitmaps for the
/// program's life).
class tPointEntry : public tSymbologyEntry
{
public:
    static constexpr std::uint16_t kTypeId = 2;
    static constexpr int kGeometryKind = 2;

    tPointEntry(QString name,
                std::uint8_t visible,
                std::int32_t symbolNumber,
                const tBitmap* symbol)
        : tSymbologyEntry(std::move(name), visible)
        , m_symbolNumber(symbolNumber)
        , m_symbol(symbol)
    {}

    [[nodiscard]] const tSymbologyEntry* QueryType(std::uint16_t id) const override
    {
        return id == kTypeId ? this : tSymbologyEntry::QueryType(id);
    }
    [[nodiscard]] std::uint16_t GetType() const override { return kTypeId; }
    [[nodiscard]] int GetGeometryKind() const override { return kGeometryKind; }

    [[nodiscard]] std::int32_t GetSymbolNumber() const { return m_symbolNumber; }
    [[nodiscard]] const tBitmap* GetSymbol() const { return m_symbol; }

private:
    const std::int32_t m_symbolNumber;
    const tBitmap* const m_symbol;
};
