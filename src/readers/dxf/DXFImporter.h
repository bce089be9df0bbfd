#pragma once

#include "graphics/geometry/Matrix.h"
#include "graphics/items/ItemGeometry.h"
#include "graphics/paint/Color.h"
#include "graphics/paint/FontSpec.h"
#include "readers/dxf/DXFBlockContents.h"
#include "readers/dxf/DXFLayerEntry.h"
#include "readers/dxf/DXFReader.h"
#include "readers/dxf/DXFTextDecoding.h"
#include "readers/dxf/DXFTextStyleEntry.h"

#include <QPointF>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class tDisplayList;
class tItem;
class tLineStyle;
class tLineStyleBase;
class tMarkerStyle;
class tTextStyle;

/// Turns a DXF drawing into the contents of a display list while the reader
/// reads it: one layer per DXF layer, line, point and text styles, and items
/// for the entities. Read and ReadBody drive everything.
///
/// Drawing coordinates map to (s·x − E, s·y − N) with the axes flag set and
/// to (E − s·x, N − s·y) with it clear (half a turn); lengths scale by |s|.
/// Texts are decoded to Unicode by the drawing's version and code page. Records whose
/// mapped geometry is not finite make no item. INSERTs (and MINSERT arrays)
/// expand nested blocks, found by name without regard to case, up to
/// kMaxInsertDepth levels, kMaxExpandedRecords records and copies,
/// kMaxExpandedItems items and kMaxExpandedVertices vertices in all; past
/// any of them the read stops with kDXFStatusTooLarge. Each INSERT of the
/// drawing is counted before it is drawn, and one that would pass a bound
/// is refused with nothing of it expanded.
///
/// One thread at a time; the display list's own lock guards what is added.
class tDXFImporter : public tDXFReader
{
public:
    static constexpr int kMaxInsertDepth = 16;
    static constexpr std::int64_t kMaxExpandedRecords = 2'000'000;
    static constexpr std::int64_t kMaxExpandedItems = 500'000;
    static constexpr std::int64_t kMaxExpandedVertices = 4'000'000;
    /// Expanded records between two questions to the progress callback.
    static constexpr std::int64_t kProgressStride = 4096;
    static constexpr std::size_t kFileBufferSize = 10240;

    /// `displayList` is required and must outlive the importer; everything
    /// made is added to it and stays there.
    tDXFImporter(tDisplayList* displayList,
                 const QString& path,
                 const tFontSpec& font,
                 std::int32_t recordMode,
                 std::int32_t formatMode,
                 double unitFactor,
                 double northShift,
                 double eastShift,
                 bool axes);
    ~tDXFImporter() override;

    /// The reader's corner mapped; (0, 0, 0) comes back unmapped.
    [[nodiscard]] tDXFPoint3 GetDrawingMin() const override;
    [[nodiscard]] tDXFPoint3 GetDrawingMax() const override;
    /// MapPoint: the reader's point copy maps.
    tDXFPoint3& CopyPoint(tDXFPoint3& destination, const tDXFPoint3& source) override;

    tDXFPoint3& MapPoint(tDXFPoint3& out, const tDXFPoint3& in) const;
    [[nodiscard]] QPointF MapPoint2D(double x, double y) const;
    /// The unit factor as the mapping uses it (negative with the axes flag
    /// clear).
    [[nodiscard]] double GetUnitFactor() const { return m_unitFactor; }
    /// 0 is ignored.
    void SetUnitFactor(double factor);
    /// The length in mapped units: always |unit factor| × |length|.
    [[nodiscard]] double ScaleLength(double length) const;

    /// ACI colour number to the library palette, the sign ignored.
    [[nodiscard]] static int PaletteIndexFromColourNumber(std::int32_t number);
    /// 0 or above 255: the window-text colour; else the palette colour.
    [[nodiscard]] static tColor ColourFromNumber(std::int32_t number);
    [[nodiscard]] tLineStyle* GetColourLineStyle(std::int32_t number) const;

    /// Drops a leading font change, the underline and overline switches,
    /// turns the degree codes into "°" and "\P" into CR-LF.
    [[nodiscard]] static QString ConvertTextCodes(const QString& text);
    /// Every occurrence replaced once, left to right.
    [[nodiscard]] static QString ReplaceAll(const QString& text,
                                            const QString& pattern,
                                            const QString& replacement);
    /// A value's bytes as text, by the drawing's version and code page.
    [[nodiscard]] QString DecodeText(const std::string& bytes) const;

    /// Lowers the number of records and copies INSERTs may draw (at most
    /// kMaxExpandedRecords); the fuzz target keeps its inputs small with it.
    void SetExpansionLimit(std::int64_t limit)
    {
        m_expansionLimit = std::min(limit, kMaxExpandedRecords);
    }
    /// Records and copies drawn by INSERTs so far.
    [[nodiscard]] std::int64_t GetExpandedRecordCount() const { return m_expandedRecords; }
    /// Items and their vertices made by INSERTs so far.
    [[nodiscard]] std::int64_t GetExpandedItemCount() const { return m_expandedItems; }
    [[nodiscard]] std::int64_t GetExpandedVertexCount() const { return m_expandedVertices; }

protected:
    void OnHeaderVariable(const std::string& name, std::int32_t& status) override;
    void OnUcs(tDXFUcs& ucs) override;
    void OnStyle(tDXFStyle& style) override;
    void OnLayer(tDXFLayer& layer) override;

    void OnBlockBegin2D(tDXFBlock2D& r) override;
    void OnBlockBegin3D(tDXFBlock3D& r) override;
    void OnBlockLwPolyline(tDXFLwPolyline& r) override;
    void OnBlockSeqEnd2D(tDXFSeqEnd2D& r) override;
    void OnBlockSeqEnd3D(tDXFSeqEnd3D& r) override;
    void OnBlockVertex2D(tDXFVertex2D& r) override;
    void OnBlockVertex3D(tDXFVertex3D& r) override;
    void OnBlockPolyline2D(tDXFPolyline2D& r) override;
    void OnBlockPolyline3D(tDXFPolyline3D& r) override;
    void OnBlockText(tDXFTextBase& r) override;
    void OnBlockInsert(tDXFInsert2D& r) override;
    void OnBlockInsert(tDXFInsert3D& r) override;
    void OnBlockSolid(tDXFSolid& r) override;
    void OnBlock3DFace(tDXF3DFace& r) override;
    void OnBlockTrace(tDXFTrace& r) override;
    void OnBlockCircle2D(tDXFCircle2D& r) override;
    void OnBlockCircle3D(tDXFCircle3D& r) override;
    void OnBlockArc2D(tDXFArc2D& r) override;
    void OnBlockArc3D(tDXFArc3D& r) override;
    void OnBlockLine2D(tDXFLine2D& r) override;
    void OnBlockLine3D(tDXFLine3D& r) override;
    void OnBlockPoint(tDXFPointEntity& r) override;

    void OnLwPolyline(tDXFLwPolyline& r, std::int32_t& status) override;
    void OnSeqEnd2D(tDXFSeqEnd2D& r, std::int32_t& status) override;
    void OnSeqEnd3D(tDXFSeqEnd3D& r, std::int32_t& status) override;
    void OnVertex2D(tDXFVertex2D& r) override;
    void OnVertex3D(tDXFVertex3D& r) override;
    void OnPolyline2D(tDXFPolyline2D& r) override;
    void OnPolyline3D(tDXFPolyline3D& r) override;
    void OnText(tDXFTextBase& r, std::int32_t& status) override;
    void OnInsert2D(tDXFInsert2D& r, std::int32_t& status) override;
    void OnInsert3D(tDXFInsert3D& r, std::int32_t& status) override;
    void OnSolid(tDXFSolid& r, std::int32_t& status) override;
    void On3DFace(tDXF3DFace& r, std::int32_t& status) override;
    void OnTrace(tDXFTrace& r, std::int32_t& status) override;
    void OnCircle2D(tDXFCircle2D& r, std::int32_t& status) override;
    void OnCircle3D(tDXFCircle3D& r, std::int32_t& status) override;
    void OnArc2D(tDXFArc2D& r, std::int32_t& status) override;
    void OnArc3D(tDXFArc3D& r, std::int32_t& status) override;
    void OnLine2D(tDXFLine2D& r, std::int32_t& status) override;
    void OnLine3D(tDXFLine3D& r, std::int32_t& status) override;
    void OnPoint(tDXFPointEntity& r, std::int32_t& status) override;

    /// The fallback without an own colour; else `local`, parented to the
    /// fallback and coloured by the record.
    virtual tLineStyleBase* MakeEntityLineStyle(const tDXFEntity& record,
                                                tLineStyle& local,
                                                tLineStyle* fallback);
    virtual tMarkerStyle* MakeEntityPointStyle(const tDXFEntity& record,
                                               tMarkerStyle& local,
                                               tMarkerStyle* fallback);
    /// Hooks, empty or refusing here.
    virtual void OnMissingBlock(const tDXFEntity& insert) { (void)insert; }
    virtual bool AcceptLayerRedefinition(tDXFLayerEntry& entry, const tDXFLayer& layer)
    {
        (void)entry;
        (void)layer;
        return false;
    }
    virtual void OnUndeclaredLayer(const tDXFEntity& record) { (void)record; }
    virtual void OnUndeclaredTextStyle(const tDXFTextBase& record) { (void)record; }

    /// The entry of the record's layer, made on first use.
    tDXFLayerEntry* GetLayerEntry(const tDXFEntity& record);
    tDXFTextStyleEntry* GetTextStyleEntry(const tDXFTextBase& record);
    void MakeDefaultTextStyle(tTextStyle& out) const;
    static void MakeDefaultLineStyle(tLineStyle& out);
    static void MakeDefaultPointStyle(tMarkerStyle& out);

private:
    /// Where an INSERT draws: the composed transform of the block's points,
    /// what the records inherit, and how deep.
    struct tInsertFrame
    {
        tMatrix matrix;  // block coordinates (base point included) to the drawing's
        std::string layer;
        std::int32_t colour = 256;
        int depth = 0;
    };
    /// How an INSERT or MINSERT places its block: in the insert's object
    /// coordinates, one copy per column and row.
    struct tInsertPlacement
    {
        tDXFPoint3 point;
        double xScale = 1.0;
        double yScale = 1.0;
        double zScale = 1.0;
        double rotation = 0.0;
        tDXFNormal normal;
        std::int32_t columns = 1;
        std::int32_t rows = 1;
        double columnSpacing = 0.0;
        double rowSpacing = 0.0;

        /// Block coordinates (base point at the origin) to the drawing's.
        [[nodiscard]] tMatrix Copy(std::int32_t column, std::int32_t row) const;
    };
    template <typename Insert>
    [[nodiscard]] static tInsertPlacement PlacementOf(const Insert& insert);

    void CreateColourLineStyles();
    void SetupCoordinateMapping();
    [[nodiscard]] static QString FoldName(const QString& name) { return name.toCaseFolded(); }
    [[nodiscard]] tLineStyleBase* FlatLineStyle(const tDXFEntity& record);
    /// Adds the item of `vertices` points; what INSERTs make is counted.
    void AddItem(tItem* item, const tDXFLayerEntry& entry, std::size_t vertices = 1);
    /// Line strings and arcs of (x, y, bulge) vertices, P0 … Pm: one line
    /// string per straight run, one arc per bulged segment.
    void AddBulgedRuns(const std::vector<tPoint3>& vertices,
                       tLineStyleBase* style,
                       const tDXFLayerEntry& entry);
    /// The visible edges of the faces kept of a polyface mesh, through the
    /// mapped positions of its vertices (x and y used).
    void AddFaceEdges(const std::vector<tPoint3>& positions, const tDXFEntity& polyline);
    /// The grid of a polygon mesh of `m` rows of `n` positions (row by
    /// row): each row and each column one line string, closed where the
    /// polyline's flags close the mesh in that direction.
    void AddMeshGrid(const std::vector<tPoint3>& positions,
                     const tDXFEntity& polyline,
                     std::int32_t flags,
                     std::int32_t m,
                     std::int32_t n);
    /// A SOLID's or TRACE's corners, closed, as its outline.
    void AddOutline(std::unique_ptr<tPointVector> points, const tDXFEntity& record);
    void ClearPolyline();

    void AppendToBlock(std::unique_ptr<tDXFEntity> record);
    /// The block of a name as a record has it (compared folded).
    [[nodiscard]] tDXFBlockContents* FindBlock(const std::string& name);
    [[nodiscard]] tDXFBlockContents* FindFoldedBlock(const QString& folded);
    void DrawInsert(const tDXFEntity& insert,
                    const std::string& blockName,
                    const tInsertPlacement& placement,
                    const tInsertFrame* outer,
                    std::int32_t& status);
    /// One more record or copy expanded; false, with the status set, past a
    /// bound or when the progress callback cancels.
    [[nodiscard]] bool CountExpanded(std::int32_t& status);
    /// What drawing a block would expand, counted before it is drawn:
    /// records and copies (as CountExpanded counts them), the items its
    /// drawing records make at least, their vertices, and the levels of
    /// blocks down to the deepest (a block that inserts itself has more
    /// than any bound). Counts stop growing at a cap above every bound.
    struct tExpansion
    {
        std::int64_t records = 0;
        std::int64_t items = 0;
        std::int64_t vertices = 0;
        int levels = 0;
    };
    /// One copy of the block's records, nested INSERTs expanded; kept per
    /// block.
    [[nodiscard]] tExpansion BlockExpansion(const tDXFBlockContents& contents);
    /// Every copy of an INSERT of `contents` (none for a missing block).
    [[nodiscard]] tExpansion InsertExpansion(const tDXFBlockContents* contents,
                                             const tInsertPlacement& placement);
    /// Whether drawing an expansion of that size would pass a bound.
    [[nodiscard]] bool ExceedsBounds(const tExpansion& expansion) const;
    void DrawBlockEntity(const tInsertFrame& frame,
                         const tDXFEntity& record,
                         tDXFNormal& polylineNormal,
                         std::int32_t& status);
    static void InheritFromInsert(const tInsertFrame& frame, tDXFEntity& copy);
    void DrawBlockShape(const tInsertFrame& frame, const tDXFEntity& record, std::int32_t& status);
    void DrawBlockArc(const tInsertFrame& frame, const tDXFEntity& record, std::int32_t& status);
    void DrawBlockLwPolyline(const tInsertFrame& frame,
                             const tDXFLwPolyline& record,
                             std::int32_t& status);
    void DrawBlockText(const tInsertFrame& frame, const tDXFTextBase& record, std::int32_t& status);
    void DrawBlockPolylinePart(const tInsertFrame& frame,
                               const tDXFEntity& record,
                               tDXFNormal& polylineNormal,
                               std::int32_t& status);
    void DrawNestedInsert(const tInsertFrame& frame,
                          const tDXFEntity& record,
                          std::int32_t& status);
    [[nodiscard]] tDXFPoint3 MapBlockPoint(const tInsertFrame& frame,
                                           const tDXFPoint3& point) const;
    [[nodiscard]] tDXFPoint2 MapBlockPoint2(const tInsertFrame& frame, double x, double y) const;
    /// The direction of an angle of the block in the drawing.
    [[nodiscard]] static double MapBlockAngle(const tInsertFrame& frame, double angle);
    [[nodiscard]] static double BlockLengthFactor(const tInsertFrame& frame);
    [[nodiscard]] static bool IsMirrored(const tInsertFrame& frame);

    /// The extrusion that maps a POLYLINE's vertices to the world: none for
    /// a polygon mesh, whose vertices are in world coordinates already.
    template <typename Polyline>
    [[nodiscard]] static tDXFNormal VertexExtrusion(const Polyline& polyline)
    {
        return (polyline.flags & kPolygonMesh) != 0 ? tDXFNormal{} : polyline.extrusion;
    }

    static constexpr std::int32_t kPolyfaceMesh = 64;   // POLYLINE flag
    static constexpr std::int32_t kPolygonMesh = 16;    // POLYLINE flag
    static constexpr std::int32_t kMeshClosedInN = 32;  // POLYLINE flag

    bool m_inPolyline = false;
    bool m_polyface = false;
    std::vector<std::array<std::int32_t, 4>> m_faces;
    std::unique_ptr<tPointVector> m_points;
    std::unique_ptr<std::vector<tPoint3>> m_vertices;  // x, y, bulge
    std::uint32_t m_vertexCount = 0;
    std::unique_ptr<tDXFPolyline3D> m_polyline3D;
    std::unique_ptr<tDXFPolyline2D> m_polyline2D;
    std::map<QString, std::unique_ptr<tDXFLayerEntry>> m_layers;  // by folded name
    std::map<QString, std::unique_ptr<tDXFUcs>> m_ucs;
    std::map<QString, std::unique_ptr<tDXFTextStyleEntry>> m_textStyles;
    std::array<tLineStyle*, kPaletteSize> m_colourLineStyles{};
    tFontSpec m_font;
    QString m_currentBlock;                                          // folded, as the keys
    std::map<QString, std::unique_ptr<tDXFBlockContents>> m_blocks;  // by folded name
    QString m_cachedBlockName;
    tDXFBlockContents* m_cachedBlock = nullptr;
    /// BlockExpansion's answers, and the blocks it is counting now (at most
    /// kMaxInsertDepth: a count stops there, and is then kept for no block
    /// on its path).
    std::map<const tDXFBlockContents*, tExpansion> m_blockExpansions;
    std::vector<const tDXFBlockContents*> m_countingBlocks;
    std::int64_t m_cutCounts = 0;
    tDisplayList* m_displayList;
    std::int32_t m_recordMode;
    double m_northShift;
    double m_eastShift;
    bool m_axes;
    double m_unitFactor;
    double m_xOffset = 0.0;
    double m_yOffset = 0.0;
    mutable tDXFTextDecoder m_text;
    std::int64_t m_expandedRecords = 0;
    std::int64_t m_expandedItems = 0;
    std::int64_t m_expandedVertices = 0;
    int m_insertDepth = 0;
    std::int64_t m_expansionLimit = kMaxExpandedRecords;
};
