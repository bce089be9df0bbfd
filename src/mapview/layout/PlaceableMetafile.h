#pragma once

#include "mapview/PrintPort.h"

#include <QByteArray>
#include <QRect>
#include <QString>

#include <cstdint>
#include <span>

/// The 22-byte header in front of a placeable metafile, field by field.
struct tPlaceableHeader
{
    std::uint32_t key = 0;
    std::uint16_t handle = 0;
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    std::uint16_t unitsPerInch = 0;
    std::uint32_t reserved = 0;
    std::uint16_t checksum = 0;
};

/// The key that opens every placeable metafile.
inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
/// Bytes of the placeable header and of the standard metafile header.
inline constexpr int kPlaceableHeaderSize = 22;
inline constexpr int kMetaHeaderSize = 18;

/// A placeable metafile, the print layout's pictures: the placeable header
/// and the metafile's records, played by our own player into a device
/// context. Pens, brushes, fonts, lines, polygons, rectangles (rounded too),
/// ellipses, arcs, pies, chords, pixels, pattern fills, texts (Windows-1252;
/// opaque, clipped and spaced as ExtTextOut asks), device-independent
/// images, the binary raster operations, clipping rectangles, the window
/// and viewport (scaled too) and the saved states are played; other records
/// are stepped over by their size. A damaged file plays the records up to
/// the damage.
class tPlaceableMetafile final : public tMetafilePicture
{
public:
    tPlaceableMetafile() = default;
    ~tPlaceableMetafile() override { Delete(); }
    tPlaceableMetafile(const tPlaceableMetafile&) = delete;
    tPlaceableMetafile& operator=(const tPlaceableMetafile&) = delete;

    /// Reads the file (read-only, shared for reading). False, with no
    /// metafile, for no file, a short file or a wrong key.
    [[nodiscard]] bool LoadFile(const QString& path);
    /// The program's metafile resource of that number: "metafile<id>.wmf" in
    /// the resource folder.
    [[nodiscard]] bool LoadResource(int id);
    /// The same from bytes in memory.
    [[nodiscard]] bool LoadBytes(std::span<const std::uint8_t> bytes);
    void Delete();

    [[nodiscard]] bool IsLoaded() const { return !m_records.isEmpty(); }
    [[nodiscard]] const tPlaceableHeader& GetHeader() const { return m_header; }
    /// The records from the standard metafile header on, at most the size
    /// that header gives.
    [[nodiscard]] const QByteArray& GetRecords() const { return m_records; }

    /// The bounding box of the placeable header (empty when not loaded).
    [[nodiscard]] QRect GetFrame() const override;
    /// Plays the records: the bounding box is the window, `mapping` of it
    /// the viewport, within the context's clip. The context's pen, brush,
    /// font, colours, modes, alignment, position and clip are as before
    /// afterwards. On a printer's page, a picture whose records combine with
    /// the pixels under them is drawn over white. False when nothing is
    /// loaded.
    bool Play(plat::DeviceContext& dc, const QTransform& mapping) const override;

private:
    /// The records into the context, its drawing state kept.
    void PlayRecords(plat::DeviceContext& dc, const QTransform& mapping) const;
    /// On a printer's page, for records that combine with the pixels under
    /// them: the picture on white paper of its own, then onto the page.
    /// False, drawing nothing, when that paper cannot be made.
    bool PlayOnPaper(plat::DeviceContext& dc, const QTransform& mapping) const;

    tPlaceableHeader m_header;
    QByteArray m_records;
};

/// The file name of a metafile resource in the resource folder.
[[nodiscard]] QString MetafileResourceName(int id);
