/*
 * Plays Windows metafile records onto a device context. Record offers each one to the group
 * methods in turn until one claims its function number; numbers that none claims are ignored. The
 * file's drawing settings live in m_state, which save records stack in m_saved, and Apply pushes
 * them into the context, sized for the current mapping. Objects are created into m_objects and
 * selected from there by index, so the slots must fill exactly as the file expects. Coordinates
 * are mapped to device pixels before they reach the context, and a drawing record too short for
 * its function draws nothing.
 */
#include "mapview/layout/MetafilePlayer.h"

#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "resources/ResourceFolder.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

namespace metafile_player {

/// The characters of Windows-1252 from 0x80 to 0x9F; the five unassigned
/// bytes become U+FFFD.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

QString DecodeCp1252(std::span<const std::uint8_t> bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const std::uint8_t byte : bytes) {
        // Only 0x80 to 0x9F goes through the table, at index byte - 0x80, so 0x95 reads entry 21.
        // Other bytes keep their number as the code point, as in Latin-1: 0xE9 becomes U+00E9.
        text.append(byte >= 0x80 && byte < 0xA0 ? QChar(kCp1252High[byte - 0x80]) : QChar(byte));
    }
    return text;
}

// Makes both axes equally large in isotropic mode by shrinking the viewport extent of the axis
// with the larger scale. The factor is positive, so the extent keeps its sign and the axis its
// direction.
void tPlayer::Isotropic()
{
    if (m_state.mapMode != kMmIsotropic) {
        return;
    }
    const double sx = std::abs(ScaleX());
    const double sy = std::abs(ScaleY());
    if (sx == 0 || sy == 0) {
        return;
    }
    // With scales 2 and 0.5, viewport x is multiplied by 0.25, which brings both to 0.5.
    if (sx > sy) {
        m_state.viewportExt.rx() *= sy / sx;
    } else if (sy > sx) {
        m_state.viewportExt.ry() *= sx / sy;
    }
}

// Sets the extents a mode implies and records the mode. The isotropic and anisotropic modes start
// from the extents in force, which later records may replace; an unknown mode returns before
// anything changes.
void tPlayer::SetMapMode(int mode)
{
    const double dpiX = m_dc.GetDeviceCaps(plat::kCapLogPixelsX);
    const double dpiY = m_dc.GetDeviceCaps(plat::kCapLogPixelsY);
    double units = 0;
    switch (mode) {
    case kMmText:
        m_state.windowExt = {1, 1};
        m_state.viewportExt = {1, 1};
        break;
    case kMmLoMetric:
        units = 254;
        break;
    case kMmHiMetric:
        units = 2540;
        break;
    case kMmLoEnglish:
        units = 100;
        break;
    case kMmHiEnglish:
        units = 1000;
        break;
    case kMmTwips:
        units = 1440;
        break;
    case kMmIsotropic:
    case kMmAnisotropic:
        break;
    default:
        return;
    }
    if (units > 0) {
        // Fixed units of a length, y up.
        m_state.windowExt = {units, units};
        // One inch of units spans one inch of pixels: at 600 dots an inch, 254 tenths of a
        // millimetre cover 600 pixels. The minus turns y upward on a device that counts rows
        // downward.
        m_state.viewportExt = {dpiX, -dpiY};
    }
    // Stored before the call, because Isotropic reads the mode.
    m_state.mapMode = mode;
    Isotropic();
}

void tPlayer::Create(tObject object)
{
    // The lowest free slot, as the old system hands them out; none free:
    // the object is lost.
    for (auto& slot : m_objects) {
        if (!slot) {
            slot = std::move(object);
            return;
        }
    }
}

// Copies the object into the state, so deleting its slot later does not take it out of use. Apply
// then rebuilds the device version for the mapping now in force.
void tPlayer::Select(const tObject& object)
{
    switch (object.kind) {
    case tObject::Kind::Pen:
        m_state.pen = object;
        break;
    case tObject::Kind::Brush:
        m_state.brush = object;
        break;
    case tObject::Kind::Font:
        m_state.font = object;
        break;
    case tObject::Kind::Other:
        return;
    }
    Apply();
}

/// Puts the state's pen, brush and font (made for the current mapping) and
/// modes into the context.
void tPlayer::Apply()
{
    if (m_state.pen) {
        // Widths are kept in the file's units and scaled on each Apply, so a mapping change made
        // after the selection still counts. A width of 0 stays 0.
        const plat::Pen& pen = m_state.pen->pen;
        const int width = std::clamp(Clamp(std::abs(pen.width * ScaleX())), 0, plat::kMaxPenWidth);
        m_dc.SelectPen(plat::CreatePen(pen.style, pen.width == 0 ? 0 : width, pen.colour));
    }
    if (m_state.brush && m_state.brush->brush) {
        m_dc.SelectBrush(m_state.brush->brush);
    }
    if (m_state.font) {
        plat::LogFont font = m_state.font->font;
        // The height keeps its sign, which in Windows tells cell height from character height;
        // only the scale is made positive. The limits stop an extreme mapping from asking for a
        // giant font.
        font.height = std::clamp(Clamp(font.height * std::abs(ScaleY())), -4000, 4000);
        font.width = std::clamp(Clamp(font.width * std::abs(ScaleX())), 0, 4000);
        m_dc.SelectFont(plat::CreateFontIndirect(font));
    }
    m_dc.SetBkColor(m_state.bkColor);
    m_dc.SetTextColor(m_state.textColor);
    m_dc.SetBkMode(m_state.bkMode);
    m_dc.SetPolyFillMode(m_state.polyFillMode);
    m_dc.SetROP2(m_state.rop2);
    m_dc.SetStretchBltMode(m_state.stretchMode);
    m_dc.SetTextAlign(m_state.textAlign);
    // The position is already in device pixels, since ShapeRecord and DrawTextAt store what the
    // context reports, so it is not mapped again.
    m_dc.MoveTo(m_state.position.x, m_state.position.y);
    m_dc.SelectClipRegion(m_state.clip);
}

void tPlayer::WithRop2(int rop2, const std::function<void()>& draw)
{
    // Only the context changes while draw runs; m_state keeps the file's operation, which is what
    // gets restored.
    m_dc.SetROP2(rop2);
    draw();
    m_dc.SetROP2(m_state.rop2);
}

void tPlayer::Record(std::uint16_t function, std::span<const std::uint8_t> p)
{
    // A group returns true for its numbers even when the record is too short, so a damaged record
    // is not offered to the groups after it.
    static_cast<void>(StateRecord(function, p) || ObjectRecord(function, p)
                      || ShapeRecord(function, p) || PolyRecord(function, p)
                      || TextRecord(function, p) || ImageRecord(function, p)
                      || ClipRecord(function, p) || FillRecord(function, p));
}

bool tPlayer::StateRecord(std::uint16_t function, std::span<const std::uint8_t> p)
{
    // Parameters that a short record lacks read as 0, so the cases need no length test of their
    // own.
    const auto word = [&](std::size_t i) {
        return p.size() >= 2 * (i + 1) ? I16(p, 2 * i) : 0;
    };
    const auto colour = [&] {
        return p.size() >= 4 ? U32(p, 0) & 0x00FFFFFFu : 0u;
    };
    // Points are stored y first.
    const QPointF point(word(1), word(0));
    switch (function) {
    case 0x0201:
        // These simple settings go into state and context directly and return. Cases that break
        // out go on to Apply, because a new mapping changes pen widths and font sizes.
        m_state.bkColor = colour();
        m_dc.SetBkColor(m_state.bkColor);
        return true;
    case 0x0209:
        m_state.textColor = colour();
        m_dc.SetTextColor(m_state.textColor);
        return true;
    case 0x0102:
        m_state.bkMode = word(0);
        m_dc.SetBkMode(word(0));
        return true;
    case 0x0104:
        m_state.rop2 = word(0);
        m_dc.SetROP2(word(0));
        return true;
    case 0x0106:
        m_state.polyFillMode = word(0);
        m_dc.SetPolyFillMode(word(0));
        return true;
    case 0x0107:
        m_state.stretchMode = word(0);
        m_dc.SetStretchBltMode(word(0));
        return true;
    case 0x012E:
        m_state.textAlign = static_cast<std::uint16_t>(word(0));
        m_dc.SetTextAlign(m_state.textAlign);
        return true;
    case 0x0103:
        SetMapMode(word(0));
        break;
    case 0x020B:
        m_state.windowOrg = point;
        break;
    case 0x020C:
        if (m_state.mapMode == kMmIsotropic || m_state.mapMode == kMmAnisotropic) {
            m_state.windowExt = point;
            Isotropic();
        }
        break;
    case 0x020D:
        m_state.viewportOrg = point;
        break;
    case 0x020E:
        if (m_state.mapMode == kMmIsotropic || m_state.mapMode == kMmAnisotropic) {
            m_state.viewportExt = point;
            Isotropic();
        }
        break;
    case 0x020F:
        m_state.windowOrg += point;
        break;
    case 0x0410:  // ScaleWindowExt: y denominator, y numerator, x denominator, x numerator
    case 0x0412:  // ScaleViewportExt: the same
        if (m_state.mapMode == kMmIsotropic || m_state.mapMode == kMmAnisotropic) {
            QPointF& extent = function == 0x0410 ? m_state.windowExt : m_state.viewportExt;
            // As the old system scales: whole numbers, a zero denominator
            // leaves the extent.
            if (word(0) != 0 && word(2) != 0) {
                // An extent of 100 scaled by 3/7 becomes 42, not 42.86.
                extent.rx() = std::trunc(extent.x() * word(3) / word(2));
                extent.ry() = std::trunc(extent.y() * word(1) / word(0));
            }
            Isotropic();
        }
        break;
    case 0x0211:
        m_state.viewportOrg += point;
        break;
    case 0x001E:
        m_saved.push_back(m_state);
        return true;
    case 0x0127: {
        // A negative number counts back from the latest save; a positive one
        // names the save by its depth.
        const int n = word(0);
        const std::int64_t depth = static_cast<std::int64_t>(m_saved.size());
        // With three saves, -1 gives index 2, the latest, and 1 gives index 0. A number of 0 gives
        // -1 and is ignored like any other out of range.
        const std::int64_t keep = n < 0 ? depth + n : n - 1;
        if (keep < 0 || keep >= depth) {
            return true;
        }
        m_state = m_saved[static_cast<std::size_t>(keep)];
        // Drops the restored save and those made after it, so each can be restored once.
        m_saved.resize(static_cast<std::size_t>(keep));
        break;
    }
    default:
        return false;
    }
    Apply();
    return true;
}

bool tPlayer::ObjectRecord(std::uint16_t function, std::span<const std::uint8_t> p)
{
    // Finds the slot by the index in the first word; a short record or an index past the table
    // gives null. The slot found may still be empty, so selecting checks that too.
    const auto slot = [&]() -> std::optional<tObject>* {
        if (p.size() < 2 || U16(p, 0) >= m_objects.size()) {
            return nullptr;
        }
        return &m_objects[U16(p, 0)];
    };
    switch (function) {
    case 0x02FA:  // CreatePenIndirect: style, width (x, y), colour
        if (p.size() >= 10) {
            tObject object{tObject::Kind::Pen, {}, {}, {}};
            // The low four bits hold the line style and the bits above are dropped. The y of the
            // width, at offset 4, is not used, and the mask clears the top byte of the colour.
            object.pen = {U16(p, 0) & 0x0F, std::clamp<int>(I16(p, 2), 0, plat::kMaxPenWidth),
                          U32(p, 6) & 0x00FFFFFFu};
            Create(std::move(object));
        } else {
            // A record too short to read still takes a slot; otherwise later objects would land
            // one slot lower than the file's indices expect.
            Create({});
        }
        return true;
    case 0x02FC:  // CreateBrushIndirect: style, colour, hatch
        if (p.size() >= 8) {
            const std::uint16_t style = U16(p, 0);
            const plat::ColorRef colour = U32(p, 2) & 0x00FFFFFFu;
            tObject object{tObject::Kind::Brush, {}, {}, {}};
            // Style 1 is the null brush and 2 a hatched one, whose hatch is forced into the range
            // 0 to 5; each other style is drawn solid in the record's colour.
            object.brush = style == 1 ? std::make_shared<const plat::Brush>(
                               plat::Brush{plat::Brush::Kind::Null, 0, 0, {}})
                           : style == 2
                               ? plat::CreateHatchBrush(std::clamp<int>(U16(p, 6), 0, 5), colour)
                               : plat::CreateSolidBrush(colour);
            Create(std::move(object));
        } else {
            Create({});
        }
        return true;
    case 0x02FB:  // CreateFontIndirect
        if (p.size() >= 18) {
            tObject object{tObject::Kind::Font, {}, {}, {}};
            plat::LogFont& font = object.font;
            font.height = I16(p, 0);
            font.width = std::abs(I16(p, 2));
            font.escapement = I16(p, 4);
            font.orientation = I16(p, 6);
            font.weight = std::clamp<int>(I16(p, 8), 0, 1000);
            font.italic = p[10];
            font.underline = p[11];
            font.strikeOut = p[12];
            font.charSet = p[13];
            font.pitchAndFamily = p[17];
            // The face name follows the 18 fixed bytes and need not be terminated: copying ends at
            // a zero byte, at the record's end or after 31 characters, the longest face name
            // Windows allows.
            const std::size_t face = std::min<std::size_t>(p.size() - 18, 31);
            for (std::size_t i = 0; i < face && p[18 + i] != 0; ++i) {
                font.faceName[i] = static_cast<char>(p[18 + i]);
            }
            Create(std::move(object));
        } else {
            Create({});
        }
        return true;
    case 0x00F7:  // CreatePalette
    case 0x01F9:  // CreatePatternBrush
    case 0x0142:  // DIBCreatePatternBrush
    case 0x06FF:  // CreateRegion
        // Not drawn here, but each takes its slot.
        Create({});
        return true;
    case 0x012D:
        if (auto* object = slot(); object != nullptr && *object) {
            Select(**object);
        }
        return true;
    case 0x01F0:
        // Empties the slot, so a later Create may fill it again, lowest first.
        if (auto* object = slot(); object != nullptr) {
            object->reset();
        }
        return true;
    default:
        return false;
    }
}

bool tPlayer::ShapeRecord(std::uint16_t function, std::span<const std::uint8_t> p)
{
    // Parameters are stored last first: word(0) is the record's last argument.
    const auto word = [&](std::size_t i) {
        return I16(p, 2 * i);
    };
    const std::size_t words = p.size() / 2;
    switch (function) {
    case 0x0214:  // MoveTo
    case 0x0213:  // LineTo
        if (words >= 2) {
            const plat::POINT at = Map(word(1), word(0));
            if (function == 0x0214) {
                m_dc.MoveTo(at.x, at.y);
            } else {
                static_cast<void>(m_dc.LineTo(at.x, at.y));  // a point draws nothing
            }
            // Read back from the context so that Apply puts the pen where the last move or line
            // left it.
            m_state.position = m_dc.GetCurrentPosition();
        }
        return true;
    case 0x041B:  // Rectangle
    case 0x0418:  // Ellipse
        if (words >= 4) {
            const plat::POINT a = Map(word(3), word(2));
            const plat::POINT b = Map(word(1), word(0));
            static_cast<void>(function == 0x041B ? m_dc.Rectangle(a.x, a.y, b.x, b.y)
                                                 : m_dc.Ellipse(a.x, a.y, b.x, b.y));
        }
        return true;
    case 0x061C:  // RoundRect: corner height, corner width, bottom, right, top, left
        if (words >= 6) {
            const plat::POINT a = Map(word(5), word(4));
            const plat::POINT b = Map(word(3), word(2));
            const int width = Clamp(std::abs(word(1) * ScaleX()));
            const int height = Clamp(std::abs(word(0) * ScaleY()));
            static_cast<void>(m_dc.RoundRect(a.x, a.y, b.x, b.y, width, height));
        }
        return true;
    case 0x0817:  // Arc
    case 0x081A:  // Pie
    case 0x0830:  // Chord
        if (words >= 8) {
            const plat::POINT a = Map(word(7), word(6));
            const plat::POINT b = Map(word(5), word(4));
            const plat::POINT s = Map(word(3), word(2));
            const plat::POINT e = Map(word(1), word(0));
            // With y turned over, counter-clockwise on the device is the
            // other way round in the file.
            const bool flipped = (ScaleX() < 0) != (ScaleY() < 0);
            // Only a single negative scale mirrors the shape. With both negative it is merely
            // turned by half, and the direction of the arc holds.
            const plat::POINT from = flipped ? e : s;
            const plat::POINT to = flipped ? s : e;
            if (function == 0x0817) {
                static_cast<void>(m_dc.Arc(a.x, a.y, b.x, b.y, from.x, from.y, to.x, to.y));
            } else if (function == 0x081A) {
                static_cast<void>(m_dc.Pie(a.x, a.y, b.x, b.y, from.x, from.y, to.x, to.y));
            } else {
                static_cast<void>(m_dc.Chord(a.x, a.y, b.x, b.y, from.x, from.y, to.x, to.y));
            }
        }
        return true;
    default:
        return false;
    }
}

bool tPlayer::PolyRecord(std::uint16_t function, std::span<const std::uint8_t> p)
{
    // Points in these records are stored x first, unlike the single points elsewhere. The caller
    // must have checked that 4 * count bytes follow at.
    const auto points = [&](std::size_t at, std::size_t count) {
        std::vector<plat::POINT> out;
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            out.push_back(Map(I16(p, at + 4 * i), I16(p, at + 4 * i + 2)));
        }
        return out;
    };
    switch (function) {
    case 0x0324:  // Polygon
    case 0x0325:  // Polyline
        if (p.size() >= 2) {
            const std::size_t count = U16(p, 0);
            if (2 + 4 * count <= p.size()) {
                const auto shape = points(2, count);
                static_cast<void>(function == 0x0324 ? m_dc.Polygon(shape) : m_dc.Polyline(shape));
            }
        }
        return true;
    case 0x0538:  // PolyPolygon: number of polygons, their counts, the points
        if (p.size() >= 2) {
            const std::size_t polygons = U16(p, 0);
            // The counts must fit before they are read, and so must the points they add up to. Two
            // polygons of 3 and 4 points have their points at byte 6 and need 6 + 28 = 34 bytes.
            if (2 + 2 * polygons > p.size()) {
                return true;
            }
            std::vector<int> counts;
            std::size_t total = 0;
            for (std::size_t i = 0; i < polygons; ++i) {
                counts.push_back(U16(p, 2 + 2 * i));
                total += static_cast<std::size_t>(counts.back());
            }
            const std::size_t at = 2 + 2 * polygons;
            if (at + 4 * total <= p.size()) {
                static_cast<void>(m_dc.PolyPolygon(points(at, total), counts));
            }
        }
        return true;
    default:
        return false;
    }
}

bool tPlayer::TextRecord(std::uint16_t function, std::span<const std::uint8_t> p)
{
    if (function == 0x0521) {  // TextOut: count, string (even length), y, x
        if (p.size() < 2) {
            return true;
        }
        const std::size_t count = U16(p, 0);
        // Rounds the count up to even, as the string is padded to whole words. For 3 characters
        // padded is 4, so y lies at byte 6, x at byte 8 and the record needs 10 bytes.
        const std::size_t padded = (count + 1) & ~std::size_t{1};
        if (2 + padded + 4 > p.size()) {
            return true;
        }
        DrawTextAt(DecodeCp1252(p.subspan(2, count)), I16(p, 2 + padded + 2), I16(p, 2 + padded),
                   {});
        return true;
    }
    if (function != 0x0A32) {
        return false;
    }
    // ExtTextOut: y, x, count, options, the rectangle when the options name
    // it, the string (even length), then each character's advance, if given.
    if (p.size() < 8) {
        return true;
    }
    const int y = I16(p, 0);
    const int x = I16(p, 2);
    const std::size_t count = U16(p, 4);
    const std::uint16_t options = U16(p, 6);
    constexpr std::uint16_t kOpaque = 0x0002;
    constexpr std::uint16_t kClipped = 0x0004;
    const bool withRect = (options & (kOpaque | kClipped)) != 0;
    const std::size_t textAt = withRect ? 16 : 8;
    if (textAt + count > p.size()) {
        return true;
    }
    const QString text = DecodeCp1252(p.subspan(textAt, count));
    std::vector<std::int16_t> advances;
    const std::size_t dxAt = textAt + ((count + 1) & ~std::size_t{1});
    // Without room for one advance per character none is read, and DrawTextAt leaves the spacing
    // to the font. Three characters without a rectangle put the advances at byte 12 and need 18
    // bytes.
    if (count > 0 && dxAt + 2 * count <= p.size()) {
        for (std::size_t i = 0; i < count; ++i) {
            advances.push_back(I16(p, dxAt + 2 * i));
        }
    }
    if (!withRect) {
        DrawTextAt(text, x, y, advances);
        return true;
    }
    const QRect rect = MapRect(I16(p, 8), I16(p, 10), I16(p, 12), I16(p, 14));
    if ((options & kOpaque) != 0 && !rect.isEmpty()) {
        // The rectangle in the background colour, whatever the pen's mode.
        const plat::BrushHandle brush = m_dc.SelectBrush(plat::CreateSolidBrush(m_state.bkColor));
        WithRop2(plat::kR2CopyPen, [&] { static_cast<void>(m_dc.PaintRegion(QRegion(rect))); });
        // The previous brush goes back, since Apply does not run after this record.
        m_dc.SelectBrush(brush);
    }
    if ((options & kClipped) != 0) {
        // Narrows the file's clip for this text alone; the state is unchanged and its clip is
        // selected again below.
        m_dc.SelectClipRegion(ClipOrAll() & QRegion(rect));
    }
    DrawTextAt(text, x, y, advances);
    m_dc.SelectClipRegion(m_state.clip);
    return true;
}

void tPlayer::DrawTextAt(const QString& text, int x, int y, std::span<const std::int16_t> advances)
{
    const plat::POINT at = Map(x, y);
    // Without advances the context sets the whole string. It also does so when the text moves the
    // current position, which is then read back for the next record.
    if (advances.empty() || (m_state.textAlign & plat::kTaUpdateCp) != 0) {
        plat::RECT rect{at.x, at.y, at.x, at.y};
        static_cast<void>(m_dc.DrawText(text, rect, plat::kDtSingleLine | plat::kDtNoClip));
        m_state.position = m_dc.GetCurrentPosition();
        return;
    }
    // Each character at its own place along the baseline: the advances
    // added up, in logical units, turned by the font's escapement. Right
    // and centred texts end and centre at the reference point as a whole.
    double total = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(text.size()) && i < advances.size(); ++i) {
        total += advances[i];
    }
    // The bits of kTaCenter cover those of kTaRight, so one mask reads the horizontal part. With
    // advances 10, 12 and 8 the total is 30: right-aligned text starts at -30, centred text at
    // -15.
    const unsigned horizontal = m_state.textAlign & plat::kTaCenter;
    const double start = horizontal == plat::kTaRight    ? -total
                         : horizontal == plat::kTaCenter ? -total / 2
                                                         : 0;
    const double escapement = m_state.font ? m_state.font->font.escapement / 10.0 : 0.0;
    const double radians = escapement * std::numbers::pi / 180.0;
    const double sx = ScaleX();
    const unsigned left = m_state.textAlign & ~plat::kTaCenter;
    // Each character is drawn left-aligned at its computed place; the file's own alignment would
    // shift it a second time, by its own width.
    m_dc.SetTextAlign(left);
    double along = start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Along the baseline on the device: counter-clockwise with y down.
        const double dx = along * std::abs(sx);
        // Each place is computed from the reference point, so rounding does not pile up along the
        // text. An escapement of 900 is 90 degrees: the cosine is 0 and the sine 1, so the text
        // climbs.
        const plat::RECT place{Clamp(at.x + dx * std::cos(radians)),
                               Clamp(at.y - dx * std::sin(radians)), 0, 0};
        plat::RECT rect{place.left, place.top, place.left, place.top};
        static_cast<void>(
            m_dc.DrawText(text.mid(i, 1), rect, plat::kDtSingleLine | plat::kDtNoClip));
        along += static_cast<std::size_t>(i) < advances.size()
                     ? advances[static_cast<std::size_t>(i)]
                     : 0;
    }
    m_dc.SetTextAlign(m_state.textAlign);
}

bool tPlayer::ImageRecord(std::uint16_t function, std::span<const std::uint8_t> p)
{
    // rop, then for StretchDIB the colour usage, then source height, width,
    // y, x and destination height, width, y, x, then the packed image.
    std::size_t at = 0;
    bool stretched = true;
    switch (function) {
    case 0x0F43:
        at = 6;
        break;  // StretchDIB
    case 0x0B41:
        at = 4;
        break;    // DIBStretchBlt
    case 0x0940:  // DIBBitBlt: no source size
        at = 4;
        stretched = false;
        break;
    default:
        return false;
    }
    const std::size_t words = stretched ? 8 : 6;
    // This is the fixed part: 6 + 16 = 22 bytes for 0x0F43, 4 + 16 = 20 for 0x0B41 and 4 + 12 = 16
    // for 0x0940. The packed image begins right after it.
    if (p.size() < at + 2 * words) {
        return true;
    }
    const std::uint32_t rop = U32(p, 0);
    const auto w = [&](std::size_t i) {
        return I16(p, at + 2 * i);
    };
    // Destination x, y, width, height in the file's units.
    const int dx = stretched ? w(7) : w(5);
    const int dy = stretched ? w(6) : w(4);
    const int dw = stretched ? w(5) : w(3);
    const int dh = stretched ? w(4) : w(2);
    const int srcW = stretched ? w(1) : dw;
    const int srcH = stretched ? w(0) : dh;
    const int srcX = stretched ? w(3) : w(1);
    const int srcY = stretched ? w(2) : w(0);
    plat::POINT a = Map(dx, dy);
    plat::POINT b = Map(dx + dw, dy + dh);
    const std::optional<plat::DibView> dib = plat::ReadPackedDib(p.subspan(at + 2 * words));
    // The product is taken in 64 bits, since two int sides could overflow. The limit comes before
    // CreateDIBitmap, so that an oversized image is not built.
    if (!dib || static_cast<std::int64_t>(dib->width) * dib->height > kMaxDibPixels) {
        return true;
    }
    // A mirrored mapping draws the image unmirrored into the same pixels.
    if (b.x < a.x) {
        std::swap(a.x, b.x);
    }
    if (b.y < a.y) {
        std::swap(a.y, b.y);
    }
    // No page is this large: an image stretched further is a damaged record,
    // and the blit's maps would grow with it.
    if (b.x - a.x > kMaxImageSide || b.y - a.y > kMaxImageSide) {
        return true;
    }
    plat::DeviceContext source;
    source.SelectBitmap(plat::CreateDIBitmap(*dib));
    // StretchDIB counts its source y from the image's bottom row.
    const int top = function == 0x0F43 ? dib->height - srcY - srcH : srcY;
    static_cast<void>(
        plat::StretchBlt(m_dc, a.x, a.y, b.x - a.x, b.y - a.y, source, srcX, top, srcW, srcH, rop));
    return true;
}

bool tPlayer::ClipRecord(std::uint16_t function, std::span<const std::uint8_t> p)
{
    const auto word = [&](std::size_t i) {
        return I16(p, 2 * i);
    };
    const std::size_t words = p.size() / 2;
    switch (function) {
    case 0x0416:  // IntersectClipRect: bottom, right, top, left
    case 0x0415:  // ExcludeClipRect: the same
        if (words >= 4) {
            const QRegion rect(MapRect(word(3), word(2), word(1), word(0)));
            // With no clip set yet, ClipOrAll supplies the whole area, so the first record has
            // something to cut from.
            m_state.clip = function == 0x0416 ? ClipOrAll() & rect : ClipOrAll() - rect;
            m_dc.SelectClipRegion(m_state.clip);
        }
        return true;
    case 0x0220:  // OffsetClipRgn: y, x, in logical units
        // Without a clip there is nothing to move. The shift is a distance, so it is scaled
        // without the origins.
        if (words >= 2 && m_state.clip) {
            m_state.clip->translate(Clamp(word(1) * ScaleX()), Clamp(word(0) * ScaleY()));
            m_dc.SelectClipRegion(m_state.clip);
        }
        return true;
    default:
        return false;
    }
}

bool tPlayer::FillRecord(std::uint16_t function, std::span<const std::uint8_t> p)
{
    const auto word = [&](std::size_t i) {
        return I16(p, 2 * i);
    };
    const std::size_t words = p.size() / 2;
    switch (function) {
    case 0x061D: {  // PatBlt: raster operation (two words), height, width, y, x
        if (words < 6) {
            return true;
        }
        // The operations of the brush alone, as the binary raster operation
        // that paints the same; one that reads a source is no PatBlt's.
        int rop2 = 0;
        switch (U32(p, 0)) {
        case 0x00F00021:  // PATCOPY
            rop2 = plat::kR2CopyPen;
            break;
        case 0x005A0049:  // PATINVERT
            rop2 = plat::kR2XorPen;
            break;
        case 0x00550009:  // DSTINVERT
            rop2 = plat::kR2Not;
            break;
        case 0x00000042:  // BLACKNESS
            rop2 = plat::kR2Black;
            break;
        case 0x00FF0062:  // WHITENESS
            rop2 = plat::kR2White;
            break;
        default:
            return true;
        }
        const QRect rect = MapRect(word(5), word(4), word(5) + word(3), word(4) + word(2));
        if (!rect.isEmpty()) {
            // The selected brush does the painting, and the operation decides what it does to the
            // pixels: kR2Not, for one, ignores the brush and inverts them.
            WithRop2(rop2, [&] { static_cast<void>(m_dc.PaintRegion(QRegion(rect))); });
        }
        return true;
    }
    case 0x041F:  // SetPixel: colour (two words), y, x
        if (words >= 4) {
            // The colour fills words 0 and 1, so y is word 2 and x word 3.
            const plat::POINT at = Map(word(3), word(2));
            // One device pixel in the colour, whatever the pen's mode.
            WithRop2(plat::kR2CopyPen, [&] {
                static_cast<void>(m_dc.SetPixel(at.x, at.y, U32(p, 0) & 0x00FFFFFFu));
            });
        }
        return true;
    default:
        return false;
    }
}

}  // namespace metafile_player
