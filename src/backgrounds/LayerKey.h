#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace plat {
class Archive;
}

/// Layer kinds of a background layer key.
enum class tLayerKind : std::uint8_t
{
    kPoint = 0,  ///< point features drawn with a symbol
    kLine = 1,   ///< line features
    kArea = 2,   ///< area features
    kLayer = 3,  ///< a whole layer, shown or hidden
    kImage = 4,  ///< a whole image
};

/// Names one styled layer of the backgrounds: a kind word (bits 0-4 the
/// layer kind, bits 5-9 the background kind of the layer's source as a
/// signed 5-bit number) and a name (its bytes, compared byte-wise). Layers
/// of different backgrounds with the same key share one style.
class tLayerKey
{
public:
    /// Flag: the name is a data file's feature type that the feature
    /// library does not know. Neither compared nor stored.
    static constexpr std::uint32_t kNotInLibrary = 0x8000U;

    tLayerKey() = default;
    tLayerKey(int layerKind, int sourceKind, const QString& name, bool notInLibrary);
    tLayerKey(std::uint32_t kindWord, const QByteArray& name);

    [[nodiscard]] std::uint32_t GetKindWord() const { return m_kindWord; }
    /// Bits 0-4 of the kind word: 0 to 31, of which 0 to 4 are kinds of ours.
    [[nodiscard]] int GetLayerKind() const { return static_cast<int>(m_kindWord & 0x1FU); }
    /// Bits 5-9 of the kind word read as a signed 5-bit number.
    [[nodiscard]] int GetSourceKind() const;
    [[nodiscard]] const QByteArray& GetNameBytes() const { return m_name; }
    [[nodiscard]] QString GetName() const { return QString::fromUtf8(m_name); }
    [[nodiscard]] std::uint32_t GetFlags() const { return m_flags; }

    /// By the kind word as a signed 32-bit number, then by the name's bytes.
    [[nodiscard]] static bool Less(const tLayerKey& a, const tLayerKey& b);
    bool operator<(const tLayerKey& other) const { return Less(*this, other); }
    bool operator==(const tLayerKey& other) const
    {
        return m_kindWord == other.m_kindWord && m_name == other.m_name;
    }

    /// The kind word (32 bits) and the name as an archived string. A failed
    /// read leaves the archive failed.
    void Write(plat::Archive& archive) const;
    void Read(plat::Archive& archive);

private:
    std::uint32_t m_kindWord = 0;
    std::uint32_t m_flags = 0;
    QByteArray m_name;
};
