// TEXT and MTEXT to text items; STYLE entries to text styles.
#include "graphics/displaylist/DisplayList.h"
#include "graphics/items/TextItems.h"
#include "graphics/paint/MarkerStyle.h"
#include "graphics/paint/TextStyle.h"
#include "readers/dxf/DXFImporter.h"

#include <cmath>
#include <memory>

namespace {

// Codes 0 to 11 form rows of three, and the result is the place within the row, so code 7 gives 7
// mod 3 = 1. Codes 12 to 14 give 1 as well, and anything else, 15 and negative codes included,
// gives 0.
int HorizontalOf(std::int32_t code)
{
    switch (code) {
    case 1:
    case 4:
    case 7:
    case 10:
    case 12:
    case 13:
    case 14:
        return 1;
    case 2:
    case 5:
    case 8:
    case 11:
        return 2;
    default:
        return 0;
    }
}

// Here the row of three decides, but the results do not follow the order of the rows: 0 to 2 give
// 1, 3 to 5 give 3, 6 to 8 give 2 and 9 to 11 fall through to 0. Code 7 thus pairs a 2 from here
// with the 1 of HorizontalOf.
int VerticalOf(std::int32_t code)
{
    if ((code >= 0 && code <= 2) || code == 15) {
        return 1;
    }
    if (code >= 3 && code <= 5) {
        return 3;
    }
    if ((code >= 6 && code <= 8) || (code >= 12 && code <= 14)) {
        return 2;
    }
    return 0;
}

}  // namespace

void tDXFImporter::OnStyle(tDXFStyle& style)
{
    tTextStyle made;
    MakeDefaultTextStyle(made);
    // The entry must hold the object that AddStyle answers, because the local one ends with this
    // function.
    auto* stored = static_cast<tTextStyle*>(m_displayList->AddStyle(made));
    // A later entry of an equal name is added to the list but never found.
    m_textStyles.try_emplace(FoldName(DecodeText(style.name)),
                             std::make_unique<tDXFTextStyleEntry>(stored));
}

// An unknown name is reported and then registered with a default style, so a second text with the
// same name finds that entry and is not reported again. Both sides of the lookup fold the decoded
// name; a key stored unfolded would be missed.
tDXFTextStyleEntry* tDXFImporter::GetTextStyleEntry(const tDXFTextBase& record)
{
    const QString name = FoldName(DecodeText(record.styleName));
    const auto found = m_textStyles.find(name);
    if (found != m_textStyles.end()) {
        return found->second.get();
    }
    OnUndeclaredTextStyle(record);
    tTextStyle made;
    MakeDefaultTextStyle(made);
    auto* stored = static_cast<tTextStyle*>(m_displayList->AddStyle(made));
    auto entry = std::make_unique<tDXFTextStyleEntry>(stored);
    // Taken before the move, which empties the unique_ptr; the entry itself stays where it is on
    // the heap, so the pointer remains good.
    tDXFTextStyleEntry* result = entry.get();
    m_textStyles.emplace(name, std::move(entry));
    return result;
}

QString tDXFImporter::ReplaceAll(const QString& text,
                                 const QString& pattern,
                                 const QString& replacement)
{
    // An empty pattern would match at every position without moving on, and the loop below would
    // not end.
    if (pattern.isEmpty()) {
        return text;
    }
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(pattern, from);
        if (at < 0) {
            break;
        }
        result += QStringView(text).mid(from, at - from);
        result += replacement;
        // The search goes on behind the match in the source text, so a replacement is not searched
        // again: "aaa" with "aa" replaced by "b" gives "ba".
        from = at + pattern.size();
    }
    result += QStringView(text).mid(from);
    return result;
}

QString tDXFImporter::ConvertTextCodes(const QString& text)
{
    QString out = text;
    // Only a font code at the very start is cut, up to and including its semicolon: "\fName;Note"
    // becomes "Note". Without a semicolon the text stays whole.
    if (out.startsWith(QStringLiteral("\\f"))) {
        const qsizetype semicolon = out.indexOf(u';');
        if (semicolon >= 0) {
            out = out.mid(semicolon + 1);
        }
    }
    for (const char* code : {"%%U", "%%u", "%%O", "%%o", "%%u"}) {
        out = ReplaceAll(out, QString::fromLatin1(code), QString());
    }
    const QString degree(QChar(0x00B0));
    out = ReplaceAll(out, QStringLiteral("%%d"), degree);
    out = ReplaceAll(out, QStringLiteral("%%D"), degree);
    return ReplaceAll(out, QStringLiteral("\\P"), QStringLiteral("\r\n"));
}

void tDXFImporter::OnText(tDXFTextBase& r, std::int32_t& status)
{
    (void)status;
    r.ToWorld();
    tDXFLayerEntry* entry = GetLayerEntry(r);
    tDXFTextStyleEntry* style = GetTextStyleEntry(r);
    const QString text = ConvertTextCodes(DecodeText(r.text));
    // ConvertTextCodes writes this pair for each paragraph code, so its presence decides which
    // kind of item is made.
    const bool multiLine = text.contains(QStringLiteral("\r\n"));
    const std::int32_t code = r.GetAlignmentCode();
    const double height = ScaleLength(r.height * 1.5);
    const tColor colour = r.HasOwnColour()
                              ? tColor::FromPalette(PaletteIndexFromColourNumber(r.colour))
                              : entry->pointStyle->GetColor();
    tDXFPoint3 anchor;
    MapPoint(anchor, r.GetAnchorPoint());
    const double rotation = r.GetRotation();
    // ParseReal lets "nan" and overflowing numbers through as non-finite values, so they are
    // stopped here, before an item is allocated.
    if (!std::isfinite(height) || !std::isfinite(anchor.x) || !std::isfinite(anchor.y)
        || !std::isfinite(anchor.z) || !std::isfinite(rotation)) {
        return;
    }
    const tPoint3 at(anchor.x, anchor.y, anchor.z);
    tItem* item = nullptr;
    if (multiLine) {
        item = new tMultiLineTextItem(  // NOLINT(cppcoreguidelines-owning-memory)
            at, text, style->style, colour, rotation, height, HorizontalOf(code), VerticalOf(code),
            1.0);
    } else {
        item = new tStyledTextItem(  // NOLINT(cppcoreguidelines-owning-memory)
            at, text, style->style, colour, rotation, height, HorizontalOf(code), VerticalOf(code));
    }
    AddItem(item, *entry);
}
