#pragma once

#include "graphics/paint/Color.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string_view>

namespace plat {
class Archive;
}

/// How the features of one feature type are shown, found by the type's name.
/// The base of the point and the line style; the stored classes of the
/// feature style library ("feature.bin"), created by class name when a
/// library is read. The type ids answer QueryType: 0 for every style, 1 for
/// a line style, 2 for a point style.
class tNamedFeature
{
public:
    static constexpr std::uint16_t kTypeId = 0;
    /// The stored form's schema of the three classes.
    static constexpr std::uint16_t kSchema = 1;

    /// Named with string 6872, not in use, visible, no default index (8).
    tNamedFeature();
    tNamedFeature(const tNamedFeature&) = default;
    tNamedFeature& operator=(const tNamedFeature&) = delete;
    virtual ~tNamedFeature();

    /// A new style of a stored class name ("tNamedFeature",
    /// "tNamedPointFeature", "tNamedLinearFeature"); null for any other name.
    [[nodiscard]] static std::unique_ptr<tNamedFeature> CreateObject(std::string_view className);
    /// The stored class name of this style.
    [[nodiscard]] virtual const char* GetClassName() const;

    /// Stores or loads the style by the archive's direction. A load that runs
    /// past the archive's end leaves the archive failed; only the integer 1
    /// reads as a set flag.
    virtual void Serialize(plat::Archive& archive);

    /// This style when `id` is 0 or its own type id; null otherwise.
    [[nodiscard]] virtual tNamedFeature* QueryType(std::uint16_t id);
    [[nodiscard]] const tNamedFeature* QueryType(std::uint16_t id) const
    {
        return const_cast<tNamedFeature*>(this)->QueryType(id);
    }
    [[nodiscard]] virtual std::uint16_t GetType() const { return kTypeId; }
    /// A new style of the same class with every field copied.
    [[nodiscard]] virtual std::unique_ptr<tNamedFeature> Clone() const;
    virtual void SetName(const QString& name) { m_name = name; }
    [[nodiscard]] virtual QString GetName() const { return m_name; }

    /// The first number of a style whatever its class: the symbol number of
    /// a point style, the line width of a line style; 0 and nothing for the
    /// base.
    virtual void SetNumber(int) {}
    [[nodiscard]] virtual int GetNumber() const { return 0; }

    /// Same name (exact, case-sensitive) and same type id.
    [[nodiscard]] bool IsSameStyle(const tNamedFeature& other) const;

    /// The style belongs to a feature type of the open data file. Not stored.
    [[nodiscard]] std::uint8_t GetInUse() const { return m_inUse; }
    void SetInUse(std::uint8_t inUse) { m_inUse = inUse; }
    /// Whether features of this type are shown; a byte, stored as a flag.
    [[nodiscard]] std::uint8_t GetVisible() const { return m_visible; }
    void SetVisible(std::uint8_t visible) { m_visible = visible; }
    /// 0..6 on the library's default styles, 8 on every other. Not stored.
    [[nodiscard]] std::int32_t GetDefaultIndex() const { return m_defaultIndex; }
    void SetDefaultIndex(std::int32_t index) { m_defaultIndex = index; }

protected:
    /// A flag in the stored form: written 0 or 1, read set only from 1.
    static void SerializeFlag(plat::Archive& archive, std::uint8_t& flag);
    /// A colour in the stored form: red, green and blue bytes.
    static void SerializeColour(plat::Archive& archive, tColor& colour);

private:
    QString m_name;
    std::uint8_t m_inUse = 0;
    std::uint8_t m_visible = 1;
    std::int32_t m_defaultIndex = 8;
};
