#pragma once

#include "platform/gdi/Font.h"
#include "platform/gdi/LogFont.h"

#include <QString>

#include <type_traits>

// The logical font is compared byte by byte: it must be the 60 bytes of the
// stored layout with no padding between its fields.
static_assert(sizeof(plat::LogFont) == 60);
static_assert(std::has_unique_object_representations_v<plat::LogFont>);

/// A font description as styles, items and ports exchange it: a size in
/// points (0: the logical height applies) and a logical font. Ports make a
/// real font of it only when it changes.
class tFontSpec
{
public:
    /// Zero in every byte except weight 400, the pitch-and-family byte of the
    /// family code (1 decorative, 2 modern, 3 roman, 4 script, 5 swiss, any
    /// other "don't care") and the face name, cut to its first 31 characters.
    tFontSpec(int familyCode, const QString& faceName);

    /// Point size 0 and the logical font of an existing font.
    [[nodiscard]] static tFontSpec FromFont(const plat::Font& font);

    /// Stores the point size and sets the logical height to 0.
    void SetPointSize(int points);
    /// Stores the logical height and sets the point size to 0.
    void SetHeight(int height);
    [[nodiscard]] int GetPointSize() const { return m_pointSize; }
    [[nodiscard]] int GetHeight() const { return m_logFont.height; }

    /// 0 light (300), 2 bold (700), any other normal (400).
    void SetWeight(int code);

    /// Escapement in radians, stored in tenths of a degree (truncated toward
    /// zero): what lies below a tenth of a degree is lost.
    void SetEscapement(double radians);
    [[nodiscard]] double GetEscapement() const;

    /// False only when the point sizes and all 60 bytes of the logical fonts
    /// are equal.
    [[nodiscard]] bool Differs(const tFontSpec& other) const;

    /// Copies the logical font out, to make a font of it.
    void CopyLogFont(plat::LogFont& out) const { out = m_logFont; }
    [[nodiscard]] const plat::LogFont& GetLogFont() const { return m_logFont; }

private:
    tFontSpec() = default;

    int m_pointSize = 0;
    plat::LogFont m_logFont;
};
