#pragma once

#include "platform/gdi/LogFont.h"

#include <QFont>

#include <memory>

namespace plat {

/// A font object of the device-context layer, made from a logical font: the
/// logical font as given (read back by GetObject) and the QFont that draws
/// it.
///
/// Height: a negative height is the character height in pixels (the size
/// without internal leading), a positive one the cell height (ascent plus
/// descent), 0 the default size. The face name is looked up through
/// fontconfig; "Arial" and "Times New Roman" are drawn with Liberation Sans
/// and Liberation Serif, which have their metrics, and a face that is not
/// installed falls back by the family in the pitch-and-family byte.
/// Escapement is not part of the QFont: drawing code turns the text.
class Font
{
public:
    explicit Font(const LogFont& logFont);

    [[nodiscard]] const LogFont& GetLogFont() const { return m_logFont; }
    [[nodiscard]] const QFont& GetQFont() const { return m_font; }

private:
    LogFont m_logFont;
    QFont m_font;
};

using FontHandle = std::shared_ptr<const Font>;

/// The font of a logical font; never null.
[[nodiscard]] FontHandle CreateFontIndirect(const LogFont& logFont);

/// The stock system font: "System", 16 pixels high, bold, of the swiss
/// family (drawn with the sans-serif face the system has). Never null.
[[nodiscard]] FontHandle GetStockSystemFont();

}  // namespace plat
