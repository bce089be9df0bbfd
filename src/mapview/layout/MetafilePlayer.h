#pragma once

// The player of a placeable metafile's records on a device context: the
// state SaveDC keeps, the object table and the record handlers.

#include "platform/gdi/DeviceContext.h"

#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace metafile_player {

inline std::uint16_t U16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(U16(bytes, at))
           | (static_cast<std::uint32_t>(U16(bytes, at + 2)) << 16);
}

inline std::int16_t I16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::int16_t>(U16(bytes, at));
}

/// The text of Windows-1252 bytes.
QString DecodeCp1252(std::span<const std::uint8_t> bytes);

/// Device coordinates are kept within this magnitude: a file's extremes
/// stay drawable numbers.
inline constexpr double kMaxDevice = 1 << 24;
/// The largest image a record may ask for, in pixels.
inline constexpr std::int64_t kMaxDibPixels = std::int64_t{1} << 24;
/// The largest side, in device pixels, an image is stretched to.
inline constexpr int kMaxImageSide = 2 * plat::kMaxBitmapSide;

enum MapMode : int
{
    kMmText = 1,
    kMmLoMetric = 2,
    kMmHiMetric = 3,
    kMmLoEnglish = 4,
    kMmHiEnglish = 5,
    kMmTwips = 6,
    kMmIsotropic = 7,
    kMmAnisotropic = 8,
};

/// An object of the metafile's table: what its create record said. Fonts
/// keep their logical height and are made for the device when selected.
struct tObject
{
    enum class Kind
    {
        Pen,
        Brush,
        Font,
        Other,
    };
    Kind kind = Kind::Other;
    plat::Pen pen;
    plat::BrushHandle brush;
    plat::LogFont font;
};

/// What SaveDC keeps.
struct tPlayState
{
    int mapMode = kMmAnisotropic;
    QPointF windowOrg;
    QPointF windowExt{1, 1};
    QPointF viewportOrg;
    QPointF viewportExt{1, 1};
    std::optional<tObject> pen;
    std::optional<tObject> brush;
    std::optional<tObject> font;
    plat::ColorRef bkColor = 0;
    plat::ColorRef textColor = 0;
    int bkMode = plat::kOpaque;
    int polyFillMode = plat::kAlternate;
    int rop2 = plat::kR2CopyPen;
    int stretchMode = plat::kBlackOnWhite;
    unsigned textAlign = 0;
    plat::POINT position;
    /// Device pixels drawing is limited to; none: the whole device.
    std::optional<QRegion> clip;
};

class tPlayer
{
public:
    tPlayer(plat::DeviceContext& dc, const QRect& frame, const QTransform& mapping, int objects)
        : m_dc(dc)
        , m_objects(static_cast<std::size_t>(objects))
    {
        m_state.windowOrg = frame.topLeft();
        m_state.windowExt = QPointF(frame.width(), frame.height());
        const QPointF a = mapping.map(QPointF(frame.topLeft()));
        const QPointF b =
            mapping.map(QPointF(frame.left() + frame.width(), frame.top() + frame.height()));
        m_state.viewportOrg = a;
        m_state.viewportExt = b - a;
        m_state.bkColor = dc.GetBkColor();
        m_state.textColor = dc.GetTextColor();
        m_state.bkMode = dc.GetBkMode();
        m_state.polyFillMode = dc.GetPolyFillMode();
        m_state.rop2 = dc.GetROP2();
        m_state.stretchMode = dc.GetStretchBltMode();
        m_state.textAlign = dc.GetTextAlign();
        m_state.position = dc.GetCurrentPosition();
        m_state.clip = dc.GetClipRegion();
    }

    /// Plays the record whose parameters are `p`.
    void Record(std::uint16_t function, std::span<const std::uint8_t> p);

private:
    [[nodiscard]] bool StateRecord(std::uint16_t function, std::span<const std::uint8_t> p);
    [[nodiscard]] bool ObjectRecord(std::uint16_t function, std::span<const std::uint8_t> p);
    [[nodiscard]] bool ShapeRecord(std::uint16_t function, std::span<const std::uint8_t> p);
    [[nodiscard]] bool PolyRecord(std::uint16_t function, std::span<const std::uint8_t> p);
    [[nodiscard]] bool TextRecord(std::uint16_t function, std::span<const std::uint8_t> p);
    [[nodiscard]] bool ImageRecord(std::uint16_t function, std::span<const std::uint8_t> p);
    [[nodiscard]] bool ClipRecord(std::uint16_t function, std::span<const std::uint8_t> p);
    [[nodiscard]] bool FillRecord(std::uint16_t function, std::span<const std::uint8_t> p);

    [[nodiscard]] double ScaleX() const
    {
        return m_state.windowExt.x() == 0 ? 0 : m_state.viewportExt.x() / m_state.windowExt.x();
    }
    [[nodiscard]] double ScaleY() const
    {
        return m_state.windowExt.y() == 0 ? 0 : m_state.viewportExt.y() / m_state.windowExt.y();
    }
    [[nodiscard]] static int Clamp(double v)
    {
        return static_cast<int>(std::lround(std::clamp(v, -kMaxDevice, kMaxDevice)));
    }
    [[nodiscard]] plat::POINT Map(int x, int y) const
    {
        return {Clamp((x - m_state.windowOrg.x()) * ScaleX() + m_state.viewportOrg.x()),
                Clamp((y - m_state.windowOrg.y()) * ScaleY() + m_state.viewportOrg.y())};
    }
    /// The device pixels of a rectangle of logical units, its right and
    /// bottom edges outside, whichever way the mapping turns it.
    [[nodiscard]] QRect MapRect(int left, int top, int right, int bottom) const
    {
        const plat::POINT a = Map(left, top);
        const plat::POINT b = Map(right, bottom);
        return QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)),
                     QPoint(std::max(a.x, b.x) - 1, std::max(a.y, b.y) - 1));
    }
    /// The clip as a region: the whole device when there is none.
    [[nodiscard]] QRegion ClipOrAll() const
    {
        constexpr int kAll = static_cast<int>(kMaxDevice);
        return m_state.clip ? *m_state.clip : QRegion(-kAll, -kAll, 2 * kAll, 2 * kAll);
    }
    /// Under MM_ISOTROPIC the axis of the larger scale takes the smaller.
    void Isotropic();
    /// Draws the text with the context's alignment at (x, y), each character
    /// `advances` apart when they are given (logical units).
    void DrawTextAt(const QString& text, int x, int y, std::span<const std::int16_t> advances);
    /// Runs a drawing with a binary raster operation of its own, the
    /// state's coming back after it.
    void WithRop2(int rop2, const std::function<void()>& draw);
    void SetMapMode(int mode);
    void Select(const tObject& object);
    void Apply();
    void Create(tObject object);

    plat::DeviceContext& m_dc;
    std::vector<std::optional<tObject>> m_objects;
    tPlayState m_state;
    std::vector<tPlayState> m_saved;
};

}  // namespace metafile_player
