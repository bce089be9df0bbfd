#pragma once

#include "core/values/CancelledStatus.h"
#include "readers/FileCE.h"
#include "readers/MapFile.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

/// The shapefile reader's statuses; 0 is success.
inline constexpr std::int32_t kShapeStatusCancelled = kCancelledStatus;
inline constexpr std::int32_t kShapeStatusUnsupported = static_cast<std::int32_t>(0x810600CAu);

/// A point of a two-dimensional shape.
struct tShapePoint2
{
    double x = 0.0;
    double y = 0.0;
};

/// A point of a shape with z values; z and measure 0 where the record has
/// none.
struct tShapePoint4
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double m = 0.0;
};

/// Reads the main file (.shp) of an ESRI shapefile: the header, then every
/// record, each handed to a virtual callback (empty here). The .shx and .dbf
/// files are not read.
///
/// Every record is bounded by its content length: the next one starts 8 + 2
/// × length bytes after its header whatever its body held; point and part
/// counts must fit in it and part starts must run from 0, never decrease and
/// stay below the point count, else the record is skipped. Reading stops at
/// the header's file length or the real end, whichever comes first. The
/// points handed to a callback are the reader's own copy, valid for the
/// call; a callback may change them.
class tShapefileReader
{
public:
    /// Internal kinds of the shape types; kKindUnsupported for any other.
    enum tKind : std::int32_t
    {
        kKindPoint = 0,
        kKindPointZ = 1,
        kKindPolyline = 2,
        kKindPolylineZ = 3,
        kKindPolygon = 4,
        kKindPolygonZ = 5,
        kKindMultiPoint = 6,
        kKindMultiPointZ = 7,
        kKindPointM = 8,
        kKindPolylineM = 9,
        kKindPolygonM = 10,
        kKindMultiPointM = 11,
        kKindUnsupported = 12,
    };

    /// Called with the byte position after each record; non-zero stops, 1
    /// with kShapeStatusCancelled.
    using tProgress = std::int32_t (*)(void* user, std::int64_t position);

    /// Opens the file, mapped or through a buffer of `bufferSize` bytes, and
    /// reads the header when the open succeeds.
    tShapefileReader(const QString& path, bool useMappedFile, std::size_t bufferSize);
    virtual ~tShapefileReader();

    tShapefileReader(const tShapefileReader&) = delete;
    tShapefileReader& operator=(const tShapefileReader&) = delete;

    /// Points of one record worked between two questions to the progress
    /// (each pass over them asks again): a record may hold millions.
    static constexpr std::int64_t kPointsPerAsk = 65536;

    void SetProgressCallback(tProgress progress, void* user);
    /// The header was read and passed its checks.
    [[nodiscard]] bool IsValid() const { return m_valid; }
    /// Reads every record; 0, kShapeStatusUnsupported or
    /// kShapeStatusCancelled.
    [[nodiscard]] std::int32_t ReadAll();

    [[nodiscard]] virtual tShapePoint2 GetBoundsMin() const { return m_boundsMin; }
    [[nodiscard]] virtual tShapePoint2 GetBoundsMax() const { return m_boundsMax; }
    [[nodiscard]] bool HasBounds() const { return m_boundsValid; }
    [[nodiscard]] std::int32_t GetKind() const { return m_kind; }
    [[nodiscard]] std::int32_t GetVersion() const { return m_version; }
    /// In 16-bit words, as the header says.
    [[nodiscard]] std::int64_t GetFileLength() const { return m_fileLength; }
    [[nodiscard]] std::int32_t GetRecordNumber() const { return m_recordNumber; }
    [[nodiscard]] std::int64_t GetPosition() const { return m_position; }
    [[nodiscard]] tShapePoint2 GetRecordBoundsMin() const { return m_recordMin; }
    [[nodiscard]] tShapePoint2 GetRecordBoundsMax() const { return m_recordMax; }

protected:
    virtual std::int32_t OnProgress(std::int64_t position)
    {
        (void)position;
        return 0;
    }
    /// Within a record's pass over its points, after point `index`: every
    /// kPointsPerAsk points the progress is asked again with the record's
    /// start. A stop it answers drops the record at once: the pass leaves
    /// off (IsStopped), no callback of the record follows, and the reading
    /// ends there.
    void AskWithinRecord(std::int64_t index)
    {
        if ((index + 1) % kPointsPerAsk == 0 && m_stopWithin == 0) {
            m_stopWithin = Ask(m_recordStart);
        }
    }
    /// A question within the record answered a stop: a callback leaves its
    /// pass and makes nothing more of the record. What it made before is
    /// dropped by the caller with the rest of the stopped read.
    [[nodiscard]] bool IsStopped() const { return m_stopWithin != 0; }
    virtual void OnBegin() {}
    virtual void OnEnd() {}
    virtual void OnPointShape(const tShapePoint2& point) { (void)point; }
    virtual void OnMultiPointShape(tShapePoint2* points, std::int32_t count)
    {
        (void)points;
        (void)count;
    }
    virtual void OnPolylineShape(tShapePoint2* points,
                                 std::int32_t count,
                                 const std::int32_t* parts,
                                 std::int32_t partCount)
    {
        (void)points, (void)count, (void)parts, (void)partCount;
    }
    virtual void OnPolygonShape(tShapePoint2* points,
                                std::int32_t count,
                                const std::int32_t* parts,
                                std::int32_t partCount)
    {
        (void)points, (void)count, (void)parts, (void)partCount;
    }
    virtual void OnPointZShape(double x, double y, double z, double m)
    {
        (void)x, (void)y, (void)z, (void)m;
    }
    virtual void OnPolylineZShape(tShapePoint4* points,
                                  std::int32_t count,
                                  const std::int32_t* parts,
                                  std::int32_t partCount)
    {
        (void)points, (void)count, (void)parts, (void)partCount;
    }
    virtual void OnPolygonZShape(tShapePoint4* points,
                                 std::int32_t count,
                                 const std::int32_t* parts,
                                 std::int32_t partCount)
    {
        (void)points, (void)count, (void)parts, (void)partCount;
    }
    virtual void OnMultiPointZShape(tShapePoint4* points, std::int32_t count)
    {
        (void)points;
        (void)count;
    }

private:
    std::int32_t Ask(std::int64_t position)
    {
        return m_progress != nullptr ? m_progress(m_progressUser, position) : OnProgress(position);
    }
    void ReadHeader();
    /// The `size` bytes of a record's content at `offset` into m_body, in
    /// slices with a question to the progress between them.
    bool ReadBody(std::int64_t offset, std::int64_t size);
    /// Reads `size` bytes at `offset`; false when fewer are there.
    bool ReadAt(std::int64_t offset, void* data, std::size_t size);
    /// Decodes the body (after the shape type) and calls back; false for a
    /// record that does not hold what it claims.
    bool DeliverRecord(const unsigned char* body, std::size_t size);
    bool DeliverPoint(const unsigned char* body, std::int64_t bytes);
    bool DeliverPointZ(const unsigned char* body, std::int64_t bytes);
    bool DeliverMultiPoint(const unsigned char* body, std::int64_t bytes);
    bool DeliverPartedShape(const unsigned char* body, std::int64_t bytes);
    /// The `p` part starts into m_parts; false when they do not run from 0
    /// upwards below the point count `n`.
    bool ReadParts(const unsigned char* starts, std::int64_t p, std::int64_t n);
    /// The `n` (x, y) points at `q` into m_points2.
    void ReadPoints2(const unsigned char* q, std::int64_t n);
    /// The `n` points at `pointsAt` in the body with their z values and,
    /// where the length holds them, measures into m_points4 and the ranges.
    void ReadPoints4(const unsigned char* body,
                     std::int64_t pointsAt,
                     std::int64_t n,
                     std::int64_t bytes);

    std::unique_ptr<CMapFile> m_mapped;
    std::unique_ptr<CFileCE> m_buffered;
    std::int64_t m_position = 0;
    std::int32_t m_recordNumber = 0;
    tShapePoint2 m_boundsMin;
    tShapePoint2 m_boundsMax;
    bool m_boundsValid = false;
    std::int32_t m_kind = kKindUnsupported;
    std::int32_t m_version = 0;
    bool m_fileCode = false;
    bool m_valid = false;
    std::int64_t m_fileLength = 0;  // 16-bit words
    tShapePoint2 m_recordMin;
    tShapePoint2 m_recordMax;
    double m_zMin = 0.0;
    double m_zMax = 0.0;
    double m_mMin = 0.0;
    double m_mMax = 0.0;
    tProgress m_progress = nullptr;
    void* m_progressUser = nullptr;
    std::int64_t m_recordStart = 0;  // the record being delivered
    std::int32_t m_stopWithin = 0;   // what a question within it answered

    // Scratch reused from record to record.
    std::vector<unsigned char> m_body;
    std::vector<std::int32_t> m_parts;
    std::vector<tShapePoint2> m_points2;
    std::vector<tShapePoint4> m_points4;
};
