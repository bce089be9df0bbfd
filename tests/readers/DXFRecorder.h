/*
 * Turns the callbacks of tDXFReader into one flat list of events that a test can compare. Each
 * override hands Add a name, a layer or entry name, numbers and sometimes a text; the static
 * helpers at the end flatten the larger records into those numbers. Overrides that receive a
 * status pass its address too, so a test that sets stopAt and stopStatus before reading can make a
 * chosen callback change it. The events stay in call order, and Names reduces them to their
 * callbacks when only the sequence matters.
 */
#pragma once

#include "readers/dxf/DXFReader.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace velmor::test {

/// One callback as a recording reader saw it: its name ("Line2D",
/// "BlockArc3D", "Layer"), the record's layer (or an entry's name), its
/// defining values in a fixed order per callback, and its text.
struct DXFEvent
{
    // This is the string given to Add, which need not be the method's name: the two OnBlockInsert
    // overloads record "BlockInsert2D" and "BlockInsert3D".
    std::string callback;
    std::string layer;
    // Counts, flags and booleans are widened to double so that one vector type serves every
    // callback; a layer that is on holds 1.0 in its second value.
    std::vector<double> values;
    std::string text;
};

/// A reader that records every callback with its record.
class DXFRecorder : public tDXFReader
{
public:
    // The parameter order differs from the base class: the buffer size comes last here so that it
    // can be defaulted, and is passed second to tDXFReader.
    DXFRecorder(const QString& path,
                std::int32_t recordMode,
                std::int32_t formatMode = kFormatDetect,
                std::size_t bufferSize = 10240)
        : tDXFReader(path, bufferSize, recordMode, formatMode)
    {}

    // Nothing here clears the list, so a second read with the same recorder appends to the events
    // of the first.
    std::vector<DXFEvent> events;
    /// A callback of ENTITIES named here sets this status.
    std::string stopAt;
    // Set this together with stopAt: with the default, a matching callback has its status
    // overwritten with 0.
    std::int32_t stopStatus = 0;

    // Repeated callbacks stay repeated, so the result shows both the order and the number of
    // calls.
    [[nodiscard]] std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const DXFEvent& e : events) {
            names.push_back(e.callback);
        }
        return names;
    }

protected:
    // The count belongs to no entry, so the layer slot stays empty.
    void OnLayerTableCount(std::int16_t count) override { Add("LayerCount", "", {double(count)}); }
    void OnLayer(tDXFLayer& r) override
    {
        Add("Layer", r.name, {double(r.colour), r.on ? 1.0 : 0.0, double(r.flags)}, r.lineType);
    }
    void OnLtype(tDXFLtype& r) override
    {
        Add("Ltype", r.name, {r.patternLength, double(r.dashCount)}, r.description);
    }
    // The line type comes along with each dash, so a dash event can be matched to its "Ltype"
    // event by name. The length is recorded as passed, with the sign flag beside it as 1 or 0.
    void OnLtypeDash(tDXFLtype& r, double length, bool positive) override
    {
        Add("LtypeDash", r.name, {length, positive ? 1.0 : 0.0});
    }
    void OnStyle(tDXFStyle& r) override { Add("Style", r.name, {r.fixedHeight}, r.fontFile); }
    void OnUcs(tDXFUcs& r) override { Add("Ucs", r.name, {r.origin.x, r.origin.y, r.origin.z}); }

    // The layer slot holds the block's layer, so the block's own name goes into the text.
    void OnBlockBegin2D(tDXFBlock2D& r) override
    {
        Add("BlockBegin2D", r.layer, {r.basePoint.x, r.basePoint.y}, r.name);
    }
    void OnBlockBegin3D(tDXFBlock3D& r) override
    {
        Add("BlockBegin3D", r.layer, {r.basePoint.x, r.basePoint.y, r.basePoint.z}, r.name);
    }
    // The OnBlock callbacks have no status to set; naming one of them in stopAt has no effect.
    void OnBlockLine2D(tDXFLine2D& r) override { Add("BlockLine2D", r.layer, Line(r)); }
    void OnBlockLine3D(tDXFLine3D& r) override { Add("BlockLine3D", r.layer, Line(r)); }
    void OnBlockPoint(tDXFPointEntity& r) override { Add("BlockPoint", r.layer, Point(r)); }
    void OnBlockCircle2D(tDXFCircle2D& r) override { Add("BlockCircle2D", r.layer, Circle(r)); }
    void OnBlockCircle3D(tDXFCircle3D& r) override { Add("BlockCircle3D", r.layer, Circle(r)); }
    void OnBlockArc2D(tDXFArc2D& r) override { Add("BlockArc2D", r.layer, Arc(r)); }
    void OnBlockArc3D(tDXFArc3D& r) override { Add("BlockArc3D", r.layer, Arc(r)); }
    void OnBlockInsert(tDXFInsert2D& r) override
    {
        Add("BlockInsert2D", r.layer, Insert(r), r.blockName);
    }
    void OnBlockInsert(tDXFInsert3D& r) override
    {
        Add("BlockInsert3D", r.layer, Insert(r), r.blockName);
    }
    void OnBlockText(tDXFTextBase& r) override { Add("BlockText", r.layer, Text(r), r.text); }
    // Only the tag and the layer are kept; the empty value list says nothing about the record's
    // position or text.
    void OnBlockAttdef(tDXFAttdef& r) override { Add("BlockAttdef", r.layer, {}, r.tag); }
    void OnBlockShape(tDXFShape& r) override { Add("BlockShape", r.layer, {}, r.name); }
    void OnBlockSolid(tDXFSolid& r) override { Add("BlockSolid", r.layer, Corners(r)); }
    void OnBlockTrace(tDXFTrace& r) override { Add("BlockTrace", r.layer, Corners(r)); }
    void OnBlock3DFace(tDXF3DFace& r) override { Add("Block3DFace", r.layer, Corners(r)); }
    void OnBlockPolyline2D(tDXFPolyline2D& r) override
    {
        Add("BlockPolyline2D", r.layer, {double(r.flags)});
    }
    void OnBlockPolyline3D(tDXFPolyline3D& r) override
    {
        Add("BlockPolyline3D", r.layer, {double(r.flags)});
    }
    void OnBlockVertex2D(tDXFVertex2D& r) override
    {
        Add("BlockVertex2D", r.layer, {r.x, r.y, r.bulge});
    }
    void OnBlockVertex3D(tDXFVertex3D& r) override
    {
        Add("BlockVertex3D", r.layer, {r.point.x, r.point.y, r.point.z, r.bulge});
    }
    void OnBlockSeqEnd2D(tDXFSeqEnd2D& r) override { Add("BlockSeqEnd2D", r.layer, {}); }
    void OnBlockSeqEnd3D(tDXFSeqEnd3D& r) override { Add("BlockSeqEnd3D", r.layer, {}); }
    void OnBlockLwPolyline(tDXFLwPolyline& r) override { Add("BlockLwPolyline", r.layer, Lw(r)); }

    // The empty text has to be spelled out in these calls, because the status pointer comes after
    // it in Add's parameters.
    void OnPoint(tDXFPointEntity& r, std::int32_t& s) override
    {
        Add("Point", r.layer, Point(r), "", &s);
    }
    void OnLine2D(tDXFLine2D& r, std::int32_t& s) override
    {
        Add("Line2D", r.layer, Line(r), "", &s);
    }
    void OnLine3D(tDXFLine3D& r, std::int32_t& s) override
    {
        Add("Line3D", r.layer, Line(r), "", &s);
    }
    void OnCircle2D(tDXFCircle2D& r, std::int32_t& s) override
    {
        Add("Circle2D", r.layer, Circle(r), "", &s);
    }
    void OnCircle3D(tDXFCircle3D& r, std::int32_t& s) override
    {
        Add("Circle3D", r.layer, Circle(r), "", &s);
    }
    void OnArc2D(tDXFArc2D& r, std::int32_t& s) override { Add("Arc2D", r.layer, Arc(r), "", &s); }
    void OnArc3D(tDXFArc3D& r, std::int32_t& s) override { Add("Arc3D", r.layer, Arc(r), "", &s); }
    void OnTrace(tDXFTrace& r, std::int32_t& s) override
    {
        Add("Trace", r.layer, Corners(r), "", &s);
    }
    void OnSolid(tDXFSolid& r, std::int32_t& s) override
    {
        Add("Solid", r.layer, Corners(r), "", &s);
    }
    void On3DFace(tDXF3DFace& r, std::int32_t& s) override
    {
        Add("3DFace", r.layer, Corners(r), "", &s);
    }
    void OnInsert2D(tDXFInsert2D& r, std::int32_t& s) override
    {
        Add("Insert2D", r.layer, Insert(r), r.blockName, &s);
    }
    void OnInsert3D(tDXFInsert3D& r, std::int32_t& s) override
    {
        Add("Insert3D", r.layer, Insert(r), r.blockName, &s);
    }
    void OnShape(tDXFShape& r, std::int32_t& s) override { Add("Shape", r.layer, {}, r.name, &s); }
    void OnText(tDXFTextBase& r, std::int32_t& s) override
    {
        Add("Text", r.layer, Text(r), r.text, &s);
    }
    // Attributes, polyline headers and vertices arrive without a status. A test that wants to stop
    // within a polyline can name its "SeqEnd2D" or "SeqEnd3D" instead.
    void OnAttrib(tDXFAttrib& r) override { Add("Attrib", r.layer, {}, r.tag); }
    void OnPolyline2D(tDXFPolyline2D& r) override { Add("Polyline2D", r.layer, {double(r.flags)}); }
    void OnPolyline3D(tDXFPolyline3D& r) override { Add("Polyline3D", r.layer, {double(r.flags)}); }
    void OnVertex2D(tDXFVertex2D& r) override { Add("Vertex2D", r.layer, {r.x, r.y, r.bulge}); }
    // Records five values, the tangent last, where "BlockVertex3D" records four.
    void OnVertex3D(tDXFVertex3D& r) override
    {
        Add("Vertex3D", r.layer, {r.point.x, r.point.y, r.point.z, r.bulge, r.tangentDegrees});
    }
    void OnSeqEnd2D(tDXFSeqEnd2D& r, std::int32_t& s) override
    {
        Add("SeqEnd2D", r.layer, {}, "", &s);
    }
    void OnSeqEnd3D(tDXFSeqEnd3D& r, std::int32_t& s) override
    {
        Add("SeqEnd3D", r.layer, {}, "", &s);
    }
    void OnLwPolyline(tDXFLwPolyline& r, std::int32_t& s) override
    {
        Add("LwPolyline", r.layer, Lw(r), "", &s);
    }

private:
    // The event is stored before the status is touched, so the callback that stops a read is
    // itself the last one a test sees from that call. The name must equal stopAt in full, case
    // included; an empty stopAt matches no callback.
    void Add(const char* name,
             const std::string& layer,
             std::vector<double> values,
             const std::string& text = {},
             std::int32_t* status = nullptr)
    {
        events.push_back({name, layer, std::move(values), text});
        // Each matching call sets the status, not just the first one.
        if (status != nullptr && stopAt == name) {
            *status = stopStatus;
        }
    }
    static std::vector<double> Point(const tDXFPointEntity& r)
    {
        return {r.point.x, r.point.y, r.point.z};
    }
    static std::vector<double> Line(const tDXFLine2D& r)
    {
        return {r.start.x, r.start.y, r.end.x, r.end.y};
    }
    // The z values sit within each point, so index 2 is start.z here but end.x in the 2D form.
    static std::vector<double> Line(const tDXFLine3D& r)
    {
        return {r.start.x, r.start.y, r.start.z, r.end.x, r.end.y, r.end.z};
    }
    static std::vector<double> Circle(const tDXFCircle2D& r)
    {
        return {r.centre.x, r.centre.y, r.radius};
    }
    static std::vector<double> Circle(const tDXFCircle3D& r)
    {
        return {r.centre.x, r.centre.y, r.centre.z, r.radius};
    }
    // One template serves both arc records because it reads only members they share. The centre's
    // z is left out, even for a 3D arc, and the extrusion takes the last three of the eight
    // values.
    template <typename ArcRecord>
    static std::vector<double> Arc(const ArcRecord& r)
    {
        return {r.centre.x, r.centre.y,    r.radius,      r.startAngle,
                r.endAngle, r.extrusion.x, r.extrusion.y, r.extrusion.z};
    }
    // Every stored corner is written, whether or not the record received it; the count and the
    // fourth-corner flag follow. Read those two from the end of the vector: a solid given three
    // corners ends in 3, 0.
    static std::vector<double> Corners(const tDXFFourCorner& r)
    {
        std::vector<double> v;
        for (const tDXFPoint3& c : r.corners) {
            v.insert(v.end(), {c.x, c.y, c.z});
        }
        v.push_back(r.cornerCount);
        v.push_back(r.hasFourthCorner);
        return v;
    }
    static std::vector<double> Insert(const tDXFInsert2D& r)
    {
        return {r.point.x, r.point.y, r.xScale, r.yScale, r.rotation};
    }
    // The z values come last, so the first five positions mean the same as for a 2D insert.
    static std::vector<double> Insert(const tDXFInsert3D& r)
    {
        return {r.point.x, r.point.y, r.xScale, r.yScale, r.rotation, r.point.z, r.zScale};
    }
    // Takes the stored insertion point and rotation, not the results of GetAnchorPoint and
    // GetRotation, which can differ once an alignment is set.
    static std::vector<double> Text(const tDXFTextBase& r)
    {
        return {r.insertionPoint.x, r.insertionPoint.y, r.height, r.rotation};
    }
    // Relies on bulges having an entry for each vertex. Vertices (1, 2) with bulge 0.5 and (3, 4)
    // without one give 1, 2, 0.5, 3, 4, 0.
    static std::vector<double> Lw(const tDXFLwPolyline& r)
    {
        std::vector<double> v;
        for (std::size_t i = 0; i < r.vertices.size(); ++i) {
            v.insert(v.end(), {r.vertices[i].x, r.vertices[i].y, r.bulges[i]});
        }
        return v;
    }
};

}  // namespace velmor::test
