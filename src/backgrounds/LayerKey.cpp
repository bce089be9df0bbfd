/*
 * Packs two 5-bit kinds and a UTF-8 name into a key, orders keys for the style maps, and stores
 * them in archives.
 */
#include "backgrounds/LayerKey.h"

#include "platform/archive/Archive.h"

#include <algorithm>

tLayerKey::tLayerKey(int layerKind, int sourceKind, const QString& name, bool notInLibrary)
    : m_kindWord((static_cast<std::uint32_t>(layerKind) & 0x1FU)
                 | ((static_cast<std::uint32_t>(sourceKind) & 0x1FU) << 5))
    , m_flags(notInLibrary ? kNotInLibrary : 0)
    , m_name(name.toUtf8())
{}

tLayerKey::tLayerKey(std::uint32_t kindWord, const QByteArray& name)
    : m_kindWord(kindWord)
    , m_name(name)
{}

int tLayerKey::GetSourceKind() const
{
    // Bit 4 is the sign: the constructor packs -1 as 31, and 31 - 32 gives -1 back. Source kinds
    // thus survive only from -16 to 15.
    const int bits = static_cast<int>((m_kindWord >> 5) & 0x1FU);
    return bits >= 16 ? bits - 32 : bits;
}

bool tLayerKey::Less(const tLayerKey& a, const tLayerKey& b)
{
    // As signed numbers, words with bit 31 set sort first.
    const auto wordA = static_cast<std::int32_t>(a.m_kindWord);
    const auto wordB = static_cast<std::int32_t>(b.m_kindWord);
    if (wordA != wordB) {
        return wordA < wordB;
    }
    // Byte-wise, unsigned, as memcmp orders.
    return std::lexicographical_compare(
        a.m_name.begin(), a.m_name.end(), b.m_name.begin(), b.m_name.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
}

void tLayerKey::Write(plat::Archive& archive) const
{
    archive.WriteInt32(static_cast<std::int32_t>(m_kindWord));
    archive.WriteString(m_name);
}

void tLayerKey::Read(plat::Archive& archive)
{
    m_kindWord = static_cast<std::uint32_t>(archive.ReadInt32());
    m_name = archive.ReadString();
    // Flags are not archived, so a reused key must not keep its old ones.
    m_flags = 0;
}
