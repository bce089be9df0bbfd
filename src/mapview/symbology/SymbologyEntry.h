#pragma once

#include <QString>

#include <cstdint>
#include <utility>

/// What drawing needs of one feature type's style, made from a named style
/// and never changed afterwards: a change makes a new entry in its place.
/// The type ids answer QueryType as the drawable classes do: 0 every entry,
/// 1 a line entry, 2 a point entry, 3 a colour (or line) entry.
class tSymbologyEntry
{
public:
    static constexpr std::uint16_t kTypeId = 0;

    tSymbologyEntry(QString name, std::uint8_t visible)
        : m_name(std::move(name))
        , m_visible(visible)
    {}
    tSymbologyEntry(const tSymbologyEntry&) = delete;
    tSymbologyEntry& operator=(const tSymbologyEntry&) = delete;
    virtual ~tSymbologyEntry() = default;

    /// This entry when `id` is one of the ids it answers; null otherwise.
    [[nodiscard]] virtual const tSymbologyEntry* QueryType(std::uint16_t id) const
    {
        return id == kTypeId ? this : nullptr;
    }
    [[nodiscard]] virtual std::uint16_t GetType() const = 0;
    /// 2 for a point entry, 4 for a line or colour entry: the kind of the
    /// features the entry draws.
    [[nodiscard]] virtual int GetGeometryKind() const = 0;

    [[nodiscard]] const QString& GetName() const { return m_name; }
    [[nodiscard]] std::uint8_t GetVisible() const { return m_visible; }

private:
    const QString m_name;
    const std::uint8_t m_visible;
};
