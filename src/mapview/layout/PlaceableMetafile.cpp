/*
 * Keeps a placeable metafile in memory and draws it on a device context. Loading clears the old
 * picture, checks the key and sizes, and stores the header apart from the record bytes. Play walks
 * the records once to see whether one of them combines with the pixels under it, then draws either
 * straight on the context or, for a painter's page, on a white bitmap that is copied over. Both
 * ways end in PlayRecords, which feeds a tPlayer and then puts the context's state back.
 */
#include "mapview/layout/PlaceableMetafile.h"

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

using namespace metafile_player;

QString MetafileResourceName(int id)
{
    return QStringLiteral("metafile%1.wmf").arg(id);
}

bool tPlaceableMetafile::LoadBytes(std::span<const std::uint8_t> bytes)
{
    Delete();
    // U16, I16 and U32 index without a bounds check, so this test has to come before the header is
    // read.
    if (bytes.size() < static_cast<std::size_t>(kPlaceableHeaderSize) + kMetaHeaderSize) {
        return false;
    }
    tPlaceableHeader header;
    header.key = U32(bytes, 0);
    if (header.key != kPlaceableKey) {
        return false;
    }
    header.handle = U16(bytes, 4);
    // The edges are signed: a frame may begin left of or above the origin.
    header.left = I16(bytes, 6);
    header.top = I16(bytes, 8);
    header.right = I16(bytes, 10);
    header.bottom = I16(bytes, 12);
    header.unitsPerInch = U16(bytes, 14);
    header.reserved = U32(bytes, 16);
    header.checksum = U16(bytes, 20);
    const std::span<const std::uint8_t> meta = bytes.subspan(kPlaceableHeaderSize);
    // The metafile's size in 16-bit words, bounded by the bytes there are.
    const std::uint64_t size = std::uint64_t{U32(meta, 6)} * 2;
    // A size field of 500 words asks for 1000 bytes; if 800 are left, 800 are kept. Bytes beyond
    // the stated size are dropped.
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size, meta.size()));
    // ForEachRecord and PlayRecords read fixed offsets of the kept header, so fewer bytes than a
    // whole header must not be stored.
    if (take < static_cast<std::size_t>(kMetaHeaderSize)) {
        return false;
    }
    // The members are set after the last check, so a failed load leaves the object empty. The byte
    // array is a copy, and the caller's buffer may go away afterwards.
    m_header = header;
    m_records =
        QByteArray(reinterpret_cast<const char*>(meta.data()), static_cast<qsizetype>(take));
    return true;
}

bool tPlaceableMetafile::LoadFile(const QString& path)
{
    Delete();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // A metafile's size field is 32 bits of words: at most 8 GiB; a picture
    // of the layout is far smaller, and reading stops at 64 MiB.
    constexpr qint64 kMaxBytes = qint64{64} << 20;
    const QByteArray bytes = file.read(kMaxBytes);
    return LoadBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                               static_cast<std::size_t>(bytes.size())));
}

bool tPlaceableMetafile::LoadResource(int id)
{
    return LoadFile(QDir(ResourceFolder()).filePath(MetafileResourceName(id)));
}

void tPlaceableMetafile::Delete()
{
    m_records.clear();
    m_header = {};
}

QRect tPlaceableMetafile::GetFrame() const
{
    if (!IsLoaded()) {
        return {};
    }
    // Width and height are plain differences of the edges, so they turn negative when a file
    // stores its right or bottom edge first. tPlayer takes left + width as the far corner.
    return {m_header.left, m_header.top, m_header.right - m_header.left,
            m_header.bottom - m_header.top};
}

namespace {

using tRecordVisitor = std::function<void(std::uint16_t, std::span<const std::uint8_t>)>;

/// Calls `visit` with each record's function and parameters, in order, up
/// to the end or the first damaged record.
void ForEachRecord(std::span<const std::uint8_t> data, const tRecordVisitor& visit)
{
    // The header's own size in words, then records by theirs.
    std::size_t at = std::max<std::size_t>(std::size_t{U16(data, 2)} * 2, kMetaHeaderSize);
    // A record starts with six bytes, a 32-bit size in words and a 16-bit function. A size of 5
    // words means 10 bytes, which leaves 4 bytes of parameters.
    while (at + 6 <= data.size()) {
        const std::uint64_t size = std::uint64_t{U32(data, at)} * 2;
        const std::uint16_t function = U16(data, at + 4);
        // A size under 6 would wrap the parameter length below, and a size of 0 would also keep
        // the loop in place. Function 0 is the end record.
        if (size < 6 || size > data.size() - at || function == 0) {
            break;
        }
        visit(function, data.subspan(at + 6, static_cast<std::size_t>(size) - 6));
        at += static_cast<std::size_t>(size);
    }
}

/// Whether the record draws by combining with the pixels under it: a
/// binary raster operation that reads them, or a pattern fill that inverts.
bool ReadsUnder(std::uint16_t function, std::span<const std::uint8_t> p)
{
    if (function == 0x0104 && p.size() >= 2) {
        // The result of these five modes does not depend on the colour underneath. The other modes
        // in the range do, and a number outside the range is not counted as a mode.
        switch (I16(p, 0)) {
        case plat::kR2Black:
        case plat::kR2NotCopyPen:
        case plat::kR2Nop:
        case plat::kR2CopyPen:
        case plat::kR2White:
            return false;
        default:
            return I16(p, 0) >= plat::kR2Black && I16(p, 0) <= plat::kR2White;
        }
    }
    if (function == 0x061D && p.size() >= 4) {
        const std::uint32_t rop = U32(p, 0);
        return rop == 0x005A0049 || rop == 0x00550009;  // PATINVERT, DSTINVERT
    }
    return false;
}

}  // namespace

bool tPlaceableMetafile::Play(plat::DeviceContext& dc, const QTransform& mapping) const
{
    if (!IsLoaded()) {
        return false;
    }
    const std::span<const std::uint8_t> data(
        reinterpret_cast<const std::uint8_t*>(m_records.constData()),
        static_cast<std::size_t>(m_records.size()));
    bool readsUnder = false;
    ForEachRecord(data, [&](std::uint16_t function, std::span<const std::uint8_t> p) {
        readsUnder = readsUnder || ReadsUnder(function, p);
    });
    // PlayOnPaper gives up before it has drawn anything on the page, so falling through to direct
    // playing does not draw the picture twice.
    if (readsUnder && dc.GetPainterTarget() != nullptr && PlayOnPaper(dc, mapping)) {
        return true;
    }
    PlayRecords(dc, mapping);
    return true;
}

bool tPlaceableMetafile::PlayOnPaper(plat::DeviceContext& dc, const QTransform& mapping) const
{
    // A page keeps nothing to combine with: the picture is drawn on white
    // paper of its own, in the page's pixels, and that image goes on the page.
    const QRect box = mapping.mapRect(QRectF(GetFrame())).toAlignedRect();
    // The product is taken in 64 bits so that it cannot overflow an int. A box of 4000 by 4000
    // pixels passes; 5000 by 4000 is above the limit of 16777216.
    if (box.isEmpty() || static_cast<std::int64_t>(box.width()) * box.height() > kMaxDibPixels) {
        return false;
    }
    plat::BitmapHandle paper = plat::CreateCompatibleBitmap(box.width(), box.height());
    if (!paper || paper->image.isNull()) {
        return false;
    }
    // The records combine with these pixels, so the fill must come before playing: inverting white
    // paper gives black.
    paper->image.fill(Qt::white);
    constexpr double kInchesPerMetre = 1 / 0.0254;
    // The paper takes the page's resolution: 600 dots per inch become 23622 per metre.
    paper->image.setDotsPerMeterX(
        static_cast<int>(std::lround(dc.GetDeviceCaps(plat::kCapLogPixelsX) * kInchesPerMetre)));
    paper->image.setDotsPerMeterY(
        static_cast<int>(std::lround(dc.GetDeviceCaps(plat::kCapLogPixelsY) * kInchesPerMetre)));
    plat::DeviceContext memory;
    memory.SelectBitmap(paper);
    // tPlayer takes its starting colours, modes, alignment, position and clip from the context it
    // is given, so the page's state has to be copied before PlayRecords runs.
    memory.SelectPen(dc.GetPen());
    memory.SelectBrush(dc.GetBrush());
    memory.SelectFont(dc.GetFont());
    memory.SetBkColor(dc.GetBkColor());
    memory.SetTextColor(dc.GetTextColor());
    memory.SetBkMode(dc.GetBkMode());
    memory.SetPolyFillMode(dc.GetPolyFillMode());
    memory.SetROP2(dc.GetROP2());
    memory.SetStretchBltMode(dc.GetStretchBltMode());
    memory.SetTextAlign(dc.GetTextAlign());
    // The paper's pixel (0, 0) is the box's corner on the page, so position and clip move by it:
    // with the box at (300, 200), position (350, 260) becomes (50, 60).
    memory.MoveTo(dc.GetCurrentPosition().x - box.x(), dc.GetCurrentPosition().y - box.y());
    const std::optional<QRegion>& clip = dc.GetClipRegion();
    if (clip.has_value()) {
        memory.SelectClipRegion(clip->translated(-box.topLeft()));
    }
    // QTransform applies the left factor first: a point is mapped to page pixels and then shifted
    // onto the paper.
    PlayRecords(memory, mapping * QTransform::fromTranslate(-box.x(), -box.y()));
    // Play has checked that the target is not null; a new caller must do the same.
    QPainter& page = *dc.GetPainterTarget();
    page.save();
    if (clip.has_value()) {
        page.setClipRegion(*clip);
    } else {
        page.setClipping(false);
    }
    page.drawImage(box.topLeft(), paper->image);
    page.restore();
    return true;
}

void tPlaceableMetafile::PlayRecords(plat::DeviceContext& dc, const QTransform& mapping) const
{
    const std::span<const std::uint8_t> data(
        reinterpret_cast<const std::uint8_t*>(m_records.constData()),
        static_cast<std::size_t>(m_records.size()));
    // The caller's drawing state comes back after the picture.
    const plat::PenHandle pen = dc.GetPen();
    const plat::BrushHandle brush = dc.GetBrush();
    const plat::FontHandle font = dc.GetFont();
    const plat::ColorRef bk = dc.GetBkColor();
    const plat::ColorRef text = dc.GetTextColor();
    const int bkMode = dc.GetBkMode();
    const int fill = dc.GetPolyFillMode();
    const int rop2 = dc.GetROP2();
    const int stretch = dc.GetStretchBltMode();
    const unsigned align = dc.GetTextAlign();
    const plat::POINT position = dc.GetCurrentPosition();
    // A copy, not a reference as in PlayOnPaper: here the records change the clip of this same
    // context.
    const std::optional<QRegion> clip = dc.GetClipRegion();
    {
        // The header's word at offset 10 is the number of objects and sizes the player's table.
        // The frame becomes the starting window and its mapped corners the viewport.
        tPlayer player(dc, GetFrame(), mapping, U16(data, 10));
        ForEachRecord(data, [&player](std::uint16_t function, std::span<const std::uint8_t> p) {
            player.Record(function, p);
        });
    }
    // Each value is set back from its own copy, so the result does not depend on the records
    // pairing their saves and restores.
    dc.SelectPen(pen);
    dc.SelectBrush(brush);
    dc.SelectFont(font);
    dc.SetBkColor(bk);
    dc.SetTextColor(text);
    dc.SetBkMode(bkMode);
    dc.SetPolyFillMode(fill);
    dc.SetROP2(rop2);
    dc.SetStretchBltMode(stretch);
    dc.SetTextAlign(align);
    dc.MoveTo(position.x, position.y);
    dc.SelectClipRegion(clip);
}
