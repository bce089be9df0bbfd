#pragma once

#include <cstdint>
#include <string>

/// An entry of the data dictionary's code map: a four-character code and the
/// item it names by kind and index.
class tDictionaryCode
{
public:
    /// Kinds of item.
    static constexpr std::int32_t kRoot = 0;
    static constexpr std::int32_t kFeatureType = 1;
    static constexpr std::int32_t kAttribute = 2;
    static constexpr std::int32_t kValue = 3;
    static constexpr std::int32_t kExtra = 4;

    tDictionaryCode() = default;
    tDictionaryCode(std::string code, std::int32_t kind, std::int32_t index)
        : m_code(std::move(code))
        , m_kind(kind)
        , m_index(index)
    {}

    [[nodiscard]] const std::string& GetCode() const { return m_code; }
    [[nodiscard]] std::int32_t GetKind() const { return m_kind; }
    [[nodiscard]] std::int32_t GetIndex() const { return m_index; }

    /// The index when the code names an item of that kind, else -1.
    [[nodiscard]] std::int32_t GetFeatureTypeIndex() const { return IndexOf(kFeatureType); }
    [[nodiscard]] std::int32_t GetAttributeIndex() const { return IndexOf(kAttribute); }
    [[nodiscard]] std::int32_t GetValueIndex() const { return IndexOf(kValue); }

private:
    [[nodiscard]] std::int32_t IndexOf(std::int32_t kind) const
    {
        return m_kind == kind ? m_index : -1;
    }

    std::string m_code;
    std::int32_t m_kind = kRoot;
    std::int32_t m_index = -1;
};
