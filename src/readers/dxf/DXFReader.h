#pragma once

#include "readers/FileCE.h"
#include "readers/dxf/DXFEntities.h"
#include "readers/dxf/DXFGroup.h"
#include "readers/dxf/DXFStatus.h"
#include "readers/dxf/DXFTableEntries.h"
#include "readers/dxf/DXFText.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

/// Reads a DXF drawing, ASCII or binary, one group at a time, and hands
/// header variables, table entries, block definitions and the entities of
/// BLOCKS and ENTITIES to virtual callbacks, which are empty here. An
/// importer derives from it. Records handed to a callback live only for the
/// call.
///
/// Use: construct, Read (format and HEADER), the queries, ReadBody (TABLES,
/// BLOCKS, ENTITIES), destroy. Any bytes may arrive: every path ends with a
/// status (kDXFStatus...), and a failed read keeps where it failed
/// (GetErrorOffset, GetErrorLine). Values are read whole up to
/// kMaxValueLength bytes; a longer one fails its group.
class tDXFReader
{
public:
    /// Record modes: flat builds 2-D records where the format has both and
    /// skips the z values of an ASCII file; full builds 3-D records.
    static constexpr std::int32_t kRecordFull = 0;
    static constexpr std::int32_t kRecordFlat = 1;
    /// Format modes; 0 detects the format in Read.
    static constexpr std::int32_t kFormatDetect = 0;
    static constexpr std::int32_t kFormatBinary = 1;
    static constexpr std::int32_t kFormatCrLf = 2;
    static constexpr std::int32_t kFormatLf = 3;
    static constexpr std::int32_t kFormatCr = 4;
    static constexpr std::size_t kMaxValueLength = 65535;
    static constexpr int kCodeCount = 1080;

    /// Called with the bytes read so far, or in percent mode with the whole
    /// percentage when it changes; a non-zero answer cancels.
    using tProgress = int (*)(void* user, std::int64_t value);

    /// Opens `path` for reading (deny-write) with a buffer of `bufferSize`
    /// bytes. A failed open is reported by Read.
    tDXFReader(const QString& path,
               std::size_t bufferSize,
               std::int32_t recordMode,
               std::int32_t formatMode);
    virtual ~tDXFReader();

    tDXFReader(const tDXFReader&) = delete;
    tDXFReader& operator=(const tDXFReader&) = delete;

    void SetProgressCallback(tProgress progress, void* user, bool percent);

    /// Detects the format, builds the tables and reads the HEADER section
    /// (a missing one is no failure).
    [[nodiscard]] std::int32_t Read();
    /// Reads TABLES, BLOCKS and ENTITIES with the callbacks. Missing TABLES
    /// and BLOCKS are passed over; missing ENTITIES gives
    /// kDXFStatusNoSection.
    [[nodiscard]] std::int32_t ReadBody();

    /// $EXTMIN, or $LIMMIN when $EXTMIN is all 0.
    [[nodiscard]] virtual tDXFPoint3 GetDrawingMin() const;
    [[nodiscard]] virtual tDXFPoint3 GetDrawingMax() const;
    /// The x and y of the first point of the first POINT, LINE, ARC,
    /// CIRCLE, TRACE, SOLID, INSERT, TEXT or VERTEX of ENTITIES (z = 0), or
    /// all 0. Leaves the reading state as it was, but for the hash switch,
    /// which it clears.
    virtual void GetFirstEntityPoint(tDXFPoint3& point);
    virtual tDXFPoint3& CopyPoint(tDXFPoint3& destination, const tDXFPoint3& source);

    [[nodiscard]] std::int64_t GetGroupCount() const { return m_groupCount; }
    [[nodiscard]] std::int64_t GetBytesRead() const { return m_bytesRead; }
    virtual void SetPointDisplayMode(std::int32_t mode) { m_pointDisplayMode = mode; }
    [[nodiscard]] std::int32_t GetPointDisplayMode() const { return m_pointDisplayMode; }
    virtual void SetPointDisplaySize(double size) { m_pointDisplaySize = size; }
    [[nodiscard]] double GetPointDisplaySize() const { return m_pointDisplaySize; }
    [[nodiscard]] bool IsBinary() const { return m_formatMode == kFormatBinary; }
    [[nodiscard]] std::int32_t GetFormatMode() const { return m_formatMode; }
    [[nodiscard]] std::int32_t GetRecordMode() const { return m_recordMode; }

    /// Where the last failed group began (byte offset), or -1.
    [[nodiscard]] std::int64_t GetErrorOffset() const { return m_errorOffset; }
    /// In an ASCII file the line (from 1) that failed to read; 0 otherwise.
    [[nodiscard]] std::int64_t GetErrorLine() const { return m_errorLine; }

    /// The value type of a group code after Read built the table; 0 (none)
    /// outside 0..1079.
    [[nodiscard]] std::int32_t GetValueType(int code) const;

protected:
    /// The next group (or the pushed-back one again); a status.
    [[nodiscard]] std::int32_t ReadGroup();
    /// The progress callback asked again with the bytes read so far (long
    /// work between groups keeps the dialog alive); true when it cancels.
    /// Percent mode does not ask: its percentage has not changed.
    [[nodiscard]] bool AskProgressCancelled() const;
    /// Makes the next ReadGroup deliver the current group again.
    void PushBack() { m_pushBack = true; }
    [[nodiscard]] const tDXFGroup& Group() const { return m_group; }

    /// A header variable not read by the reader itself; the base passes over
    /// its groups. `status` may be set to stop the read.
    virtual void OnHeaderVariable(const std::string& name, std::int32_t& status);

    // Table readers; each answers a status.
    [[nodiscard]] virtual std::int32_t ReadVportTable();
    [[nodiscard]] virtual std::int32_t ReadAppidTable();
    [[nodiscard]] virtual std::int32_t ReadDimstyleTable();
    [[nodiscard]] virtual std::int32_t ReadLtypeTable();
    [[nodiscard]] virtual std::int32_t ReadLayerTable();
    [[nodiscard]] virtual std::int32_t ReadStyleTable();
    [[nodiscard]] virtual std::int32_t ReadUcsTable();
    [[nodiscard]] virtual std::int32_t ReadViewTable();
    [[nodiscard]] virtual std::int32_t ReadDwgmgrTable();
    [[nodiscard]] virtual std::int32_t ReadBlockRecordTable();

    virtual void OnLayerTableCount(std::int16_t count) { (void)count; }
    virtual void OnUcs(tDXFUcs& ucs) { (void)ucs; }
    virtual void OnStyle(tDXFStyle& style) { (void)style; }
    virtual void OnLtype(tDXFLtype& ltype) { (void)ltype; }
    virtual void OnLayer(tDXFLayer& layer) { (void)layer; }
    virtual void OnLtypeTableCount(std::int16_t count) { (void)count; }
    /// One dash of the pattern: its length (>= 0) and whether it is drawn.
    virtual void OnLtypeDash(tDXFLtype& ltype, double length, bool positive)
    {
        (void)ltype;
        (void)length;
        (void)positive;
    }
    virtual void OnStyleTableFlag(std::int16_t flag) { (void)flag; }
    virtual void OnUcsTableCount(std::int16_t count) { (void)count; }

    /// Reads one block after its BLOCK group; a status.
    [[nodiscard]] virtual std::int32_t ReadBlock();

    // Entities inside a block definition.
    virtual void OnBlockLwPolyline(tDXFLwPolyline& r) { (void)r; }
    virtual void OnBlockAttdef(tDXFAttdef& r) { (void)r; }
    virtual void OnBlockSeqEnd2D(tDXFSeqEnd2D& r) { (void)r; }
    virtual void OnBlockSeqEnd3D(tDXFSeqEnd3D& r) { (void)r; }
    virtual void OnBlockVertex2D(tDXFVertex2D& r) { (void)r; }
    virtual void OnBlockVertex3D(tDXFVertex3D& r) { (void)r; }
    virtual void OnBlockPolyline2D(tDXFPolyline2D& r) { (void)r; }
    virtual void OnBlockPolyline3D(tDXFPolyline3D& r) { (void)r; }
    /// TEXT and MTEXT.
    virtual void OnBlockText(tDXFTextBase& r) { (void)r; }
    virtual void OnBlockShape(tDXFShape& r) { (void)r; }
    /// A nested insert: 2-D in flat mode, 3-D in full mode.
    virtual void OnBlockInsert(tDXFInsert2D& r) { (void)r; }
    virtual void OnBlockInsert(tDXFInsert3D& r) { (void)r; }
    virtual void OnBlockSolid(tDXFSolid& r) { (void)r; }
    virtual void OnBlock3DFace(tDXF3DFace& r) { (void)r; }
    virtual void OnBlockTrace(tDXFTrace& r) { (void)r; }
    virtual void OnBlockCircle2D(tDXFCircle2D& r) { (void)r; }
    virtual void OnBlockCircle3D(tDXFCircle3D& r) { (void)r; }
    virtual void OnBlockArc2D(tDXFArc2D& r) { (void)r; }
    virtual void OnBlockArc3D(tDXFArc3D& r) { (void)r; }
    virtual void OnBlockLine2D(tDXFLine2D& r) { (void)r; }
    virtual void OnBlockLine3D(tDXFLine3D& r) { (void)r; }
    virtual void OnBlockPoint(tDXFPointEntity& r) { (void)r; }
    /// A block begins; it ends where the next begins or the section ends.
    virtual void OnBlockBegin2D(tDXFBlock2D& r) { (void)r; }
    virtual void OnBlockBegin3D(tDXFBlock3D& r) { (void)r; }

    // Entities of ENTITIES; `status` may be set to stop the read.
    virtual void OnLwPolyline(tDXFLwPolyline& r, std::int32_t& status) { (void)r, (void)status; }
    virtual void OnAttrib(tDXFAttrib& r) { (void)r; }
    virtual void OnSeqEnd2D(tDXFSeqEnd2D& r, std::int32_t& status) { (void)r, (void)status; }
    virtual void OnSeqEnd3D(tDXFSeqEnd3D& r, std::int32_t& status) { (void)r, (void)status; }
    virtual void OnVertex2D(tDXFVertex2D& r) { (void)r; }
    virtual void OnVertex3D(tDXFVertex3D& r) { (void)r; }
    virtual void OnPolyline2D(tDXFPolyline2D& r) { (void)r; }
    virtual void OnPolyline3D(tDXFPolyline3D& r) { (void)r; }
    /// TEXT and MTEXT.
    virtual void OnText(tDXFTextBase& r, std::int32_t& status) { (void)r, (void)status; }
    virtual void OnShape(tDXFShape& r, std::int32_t& status) { (void)r, (void)status; }
    virtual void OnInsert2D(tDXFInsert2D& r, std::int32_t& status) { (void)r, (void)status; }
    virtual void OnInsert3D(tDXFInsert3D& r, std::int32_t& status) { (void)r, (void)status; }
    virtual void OnSolid(tDXFSolid& r, std::int32_t& status) { (void)r, (void)status; }
    virtual void On3DFace(tDXF3DFace& r, std::int32_t& status) { (void)r, (void)status; }
    virtual void OnTrace(tDXFTrace& r, std::int32_t& status) { (void)r, (void)status; }
    virtual void OnCircle2D(tDXFCircle2D& r, std::int32_t& status) { (void)r, (void)status; }
    virtual void OnCircle3D(tDXFCircle3D& r, std::int32_t& status) { (void)r, (void)status; }
    virtual void OnArc2D(tDXFArc2D& r, std::int32_t& status) { (void)r, (void)status; }
    virtual void OnArc3D(tDXFArc3D& r, std::int32_t& status) { (void)r, (void)status; }
    virtual void OnLine2D(tDXFLine2D& r, std::int32_t& status) { (void)r, (void)status; }
    virtual void OnLine3D(tDXFLine3D& r, std::int32_t& status) { (void)r, (void)status; }
    virtual void OnPoint(tDXFPointEntity& r, std::int32_t& status) { (void)r, (void)status; }

private:
    struct Mark;

    std::int32_t DetectFormat();
    void BuildKeywordHash();
    void BuildValueTypes();
    std::int32_t LookupKeyword(const std::string& name);
    std::int32_t ReadCode();
    std::int32_t ReadValue();
    bool ReadTextLine(std::string& text);
    bool ReadBinaryText(std::string* text);
    bool SkipBytes(std::size_t count);
    std::int32_t Fail(std::int32_t status);
    [[nodiscard]] Mark Remember() const;
    void Restore(const Mark& mark);

    std::int32_t FindSection(std::int32_t section);
    std::int32_t ReadHeaderPoint(tDXFPoint3& point);
    std::int32_t PassOverVariable();
    std::int32_t ReadTables();
    std::int32_t ReadBlocks();
    std::int32_t ReadEntities();
    std::int32_t ReadEntity(std::int32_t keyword, bool inBlock, bool& handled);
    /// The entities with a flat and a three-dimensional record (lines, arcs,
    /// circles, inserts, polylines, vertices, sequence ends); as ReadEntity.
    std::int32_t ReadFlatOr3DEntity(std::int32_t keyword, bool inBlock, bool& handled);
    template <typename Record>
    std::int32_t ReadRecordGroups(Record& record);
    template <typename OnGroup>
    std::int32_t ReadTableGroups(OnGroup&& onGroup);
    /// A table of records of one kind: its header group (the given code, a
    /// 16-bit value) goes to onHeader, each record read whole to onRecord.
    template <typename Record, typename OnHeader, typename OnRecord>
    std::int32_t ReadRecordTable(std::int32_t headerCode,
                                 std::int32_t keyword,
                                 OnHeader&& onHeader,
                                 OnRecord&& onRecord);
    bool IsEndOf(std::int32_t keyword) const;
    bool IsSectionEnd() const;

    std::int32_t m_recordMode;
    std::int32_t m_formatMode;
    std::array<std::int32_t, 160> m_keywordHash{};
    std::array<std::int32_t, kCodeCount> m_valueTypes{};
    bool m_hashSwitch = false;
    bool m_sixteenBitCodes = false;
    std::string m_line;  // scratch for skipped lines
    CFileCE m_file;
    std::int64_t m_fileLength = 0;
    std::int32_t m_lastPercentage = -1;
    std::int64_t m_groupCount = 0;
    tDXFPoint3 m_extMin;
    tDXFPoint3 m_extMax;
    tDXFPoint3 m_limMin;
    tDXFPoint3 m_limMax;
    tDXFGroup m_group;
    bool m_pushBack = false;
    std::int32_t m_section = kDXFUnknown;
    std::int64_t m_bytesRead = 0;
    tProgress m_progress = nullptr;
    void* m_progressUser = nullptr;
    bool m_percentMode = false;
    std::int32_t m_pointDisplayMode = 0;
    double m_pointDisplaySize = 0.0;

    std::int64_t m_lineNumber = 0;  // ASCII lines read
    std::int64_t m_groupOffset = 0;
    bool m_cleanEnd = false;  // the last code read met the end of the file at its start
    std::int64_t m_errorOffset = -1;
    std::int64_t m_errorLine = 0;
    std::int64_t m_failLine = 0;
};
