/*
 * Checks the DXF reader end to end: each test builds a small drawing in memory with
 * DXFGroupWriter, saves it to a temporary file and lets DXFRecorder read it back. Reading has two
 * stages, Read for format detection and the header, then ReadBody for the tables, blocks and
 * entities, and the second follows only when the first returned 0. The recorder lists its
 * callbacks as events in file order, and the tests compare their names, values, layers and texts.
 * The remaining checks cover status codes, the place of an error, and progress and cancel
 * callbacks.
 */
#include "DXFGroupWriter.h"
#include "DXFRecorder.h"
#include "readers/dxf/DXFReader.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using velmor::test::DXFEvent;
using velmor::test::DXFGroupWriter;
using velmor::test::DXFRecorder;
using Form = DXFGroupWriter::Form;

// Flat mode reports entities through 2D callbacks such as Line2D and leaves z at 0. Full mode uses
// Line3D and its like, and adds entities that flat mode passes over, such as 3DFACE and SHAPE.
constexpr std::int32_t kFlat = tDXFReader::kRecordFlat;
constexpr std::int32_t kFull = tDXFReader::kRecordFull;

// Writes the bytes to a new file and returns its path. The length is passed explicitly because
// binary drawings contain zero bytes, which would cut off a C string.
QString Save(const std::string& bytes)
{
    // Counts over the whole run, so two calls get different names (d1.dxf, d2.dxf) even if they
    // were given the same directory.
    static int s_count = 0;
    QString path = velmor::test::MakeTempDir() + QStringLiteral("/d%1.dxf").arg(++s_count);
    velmor::test::WriteFile(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return path;
}

// The result of one complete read. It owns the reader, so events, error line and error offset can
// still be examined after ReadAll has returned.
struct Outcome
{
    std::unique_ptr<DXFRecorder> reader;
    std::int32_t read = 0;
    // Holds the status of Read when that failed, so a test that looks only at body still sees the
    // early failure.
    std::int32_t body = 0;
};

// Runs both stages on a fresh file. ReadBody is not called after a failed Read; its place in the
// outcome is taken by the status of Read.
Outcome ReadAll(const std::string& bytes, std::int32_t mode, std::size_t buffer = 10240)
{
    Outcome run;
    run.reader =
        std::make_unique<DXFRecorder>(Save(bytes), mode, tDXFReader::kFormatDetect, buffer);
    run.read = run.reader->Read();
    run.body = run.read == 0 ? run.reader->ReadBody() : run.read;
    return run;
}

TEST(DXFReader, DetectsTheFormat)
{
    // The writer is taken by value, so a temporary can be passed in and chained on. The result is
    // an empty ENTITIES section and EOF, enough for ReadBody to return 0.
    const auto minimal = [](DXFGroupWriter w) {
        return w.Begin("ENTITIES").End().Eof().Bytes();
    };
    struct Case
    {
        const char* name;
        std::string bytes;
        std::int32_t status;
        std::int32_t format;
    };
    // Rejected files have format 0 here, but it is not compared, since the format is checked only
    // when the status is 0. A leading 999 comment is accepted, whereas 1200 is refused as a first
    // code. The last case has only 6 bytes, too few even though its groups are well formed.
    const Case cases[] = {
        {"LF", minimal(DXFGroupWriter(Form::Ascii, "\n")), 0, tDXFReader::kFormatLf},
        {"CR LF", minimal(DXFGroupWriter(Form::Ascii, "\r\n")), 0, tDXFReader::kFormatCrLf},
        {"CR only", minimal(DXFGroupWriter(Form::Ascii, "\r")), 0, tDXFReader::kFormatCr},
        {"binary, 16-bit codes", minimal(DXFGroupWriter(Form::Binary16)), 0,
         tDXFReader::kFormatBinary},
        {"binary, 8-bit codes", minimal(DXFGroupWriter(Form::Binary8)), 0,
         tDXFReader::kFormatBinary},
        {"a comment first", "999\nmade by hand\n" + minimal(DXFGroupWriter()), 0,
         tDXFReader::kFormatLf},
        {"first code 1200", "1200\nx\n" + minimal(DXFGroupWriter()), kDXFStatusNotDXF, 0},
        {"a word first", "Hello world\n" + minimal(DXFGroupWriter()), kDXFStatusNotDXF, 0},
        {"an empty first line", "\n" + minimal(DXFGroupWriter()), kDXFStatusNotDXF, 0},
        {"no line end", std::string(300, '0'), kDXFStatusNotDXF, 0},
        {"shorter than 18 bytes", "0\nEOF\n", kDXFStatusNotDXF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DXFRecorder reader(Save(c.bytes), kFlat);
        EXPECT_EQ(reader.Read(), c.status);
        if (c.status == 0) {
            EXPECT_EQ(reader.GetFormatMode(), c.format);
            EXPECT_EQ(reader.ReadBody(), 0);
        }
    }
    // A file that cannot be opened gives the cancelled status, not the one for a file that is no
    // DXF.
    DXFRecorder missing(QStringLiteral("/nonexistent/x.dxf"), kFlat);
    EXPECT_EQ(missing.Read(), kDXFStatusCancelled);
}

// The type of a group code depends on the recording mode and on the file format. Code 30, for
// example, has type 5 in flat ASCII, 2 in full ASCII and 9 in binary. The three readers must have
// finished Read first, because that is where the format is detected.
TEST(DXFReader, ValueTypesFollowTheFormatAndMode)
{
    const std::string ascii = DXFGroupWriter().Begin("ENTITIES").End().Eof().Bytes();
    const std::string binary = DXFGroupWriter(Form::Binary16).Begin("ENTITIES").End().Eof().Bytes();
    DXFRecorder flat(Save(ascii), kFlat);
    DXFRecorder full(Save(ascii), kFull);
    DXFRecorder bin(Save(binary), kFull);
    ASSERT_EQ(flat.Read(), 0);
    ASSERT_EQ(full.Read(), 0);
    ASSERT_EQ(bin.Read(), 0);
    struct Case
    {
        int code;
        std::int32_t flat;
        std::int32_t full;
        std::int32_t binary;
    };
    // Type 0 means that the code has no type. Codes 500 and 1080 both give 0 here, yet they fail
    // differently in a body: 500 as a bad value and 1080 as a bad code.
    const Case cases[] = {
        {0, 1, 1, 1},    {3, 1, 1, 1},    {4, 5, 1, 10},   {10, 2, 2, 2},    {30, 5, 2, 9},
        {38, 5, 2, 9},   {40, 2, 2, 2},   {62, 3, 3, 3},   {90, 5, 4, 8},    {100, 5, 1, 10},
        {105, 5, 1, 10}, {110, 5, 5, 9},  {140, 5, 2, 9},  {170, 5, 3, 7},   {210, 2, 2, 2},
        {290, 5, 5, 6},  {300, 1, 1, 1},  {330, 1, 1, 1},  {370, 5, 3, 7},   {390, 5, 5, 10},
        {160, 5, 5, 9},  {400, 5, 5, 7},  {420, 5, 5, 8},  {430, 5, 5, 10},  {482, 0, 0, 0},
        {500, 0, 0, 0},  {999, 5, 5, 1},  {1000, 1, 1, 1}, {1004, 5, 1, 11}, {1010, 5, 2, 9},
        {1070, 5, 3, 7}, {1071, 5, 4, 8}, {1079, 5, 4, 8}, {1080, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(flat.GetValueType(c.code), c.flat);
        EXPECT_EQ(full.GetValueType(c.code), c.full);
        EXPECT_EQ(bin.GetValueType(c.code), c.binary);
    }
    // Mode 7 is neither flat nor full, so even code 0 has no type. Read consumes the line "0",
    // fails on its value and still returns 0; ReadBody then finds "SECTION" where a code belongs.
    DXFRecorder odd(Save(ascii), 7);
    ASSERT_EQ(odd.Read(), 0);  // no header: nothing is read yet
    EXPECT_EQ(odd.GetValueType(0), 0);
    // The header search failed on the first group's value; the body then
    // meets the next line as a code.
    EXPECT_EQ(odd.ReadBody(), kDXFStatusBadCode);
}

// Mixes text, reals, integers of several widths and a binary chunk before a second entity. If one
// value were read with the wrong length, the reader would lose step and the POINT would not come
// out intact.
TEST(DXFReader, CodesOfBothBinaryForms)
{
    for (const Form form : {Form::Binary8, Form::Binary16}) {
        SCOPED_TRACE(form == Form::Binary8 ? "8-bit" : "16-bit");
        DXFGroupWriter w(form);
        w.Begin("ENTITIES").Text(0, "LINE").Text(8, "L").Real(10, 1).Real(20, 2).Real(30, 3);
        w.Real(11, 4).Real(21, 5).Int(62, -3).Int(90, 7).Int(290, 1).Text(1001, "APP");
        // In the 8-bit form the byte FF announces a 16-bit code, low byte first: EC 03 is 0x03EC,
        // or 1004. The next 02 is the chunk length, and 01 02 are the data.
        w.Text(1000, "x").Raw(std::string("\xFF\xEC\x03\x02\x01\x02", 6));  // 1004: a 2-byte chunk
        w.Real(1010, 9).Int(1070, 1).Int(1071, 2).Text(0, "POINT").Real(10, 6).Real(20, 7);
        w.End().Eof();
        if (form == Form::Binary16) {
            // The chunk group again in the 16-bit form.
            std::string bytes = w.Bytes();
            const std::string eight("\xFF\xEC\x03\x02\x01\x02", 6);
            // The 16-bit form needs no FF marker, so the group shrinks from six bytes to five.
            // Left in, the marker would be read as part of the code.
            bytes.replace(bytes.find(eight), eight.size(), std::string("\xEC\x03\x02\x01\x02", 5));
            w = DXFGroupWriter(form);
            // The first 22 bytes are the binary file signature. The fresh writer has already put
            // its own in front, so copying them too would place a second one where the first group
            // belongs.
            w.Raw(bytes.substr(22));
        }
        const Outcome run = ReadAll(w.Bytes(), kFull);
        EXPECT_EQ(run.body, 0) << std::hex << run.body;
        ASSERT_EQ(run.reader->Names(), (std::vector<std::string>{"Line3D", "Point"}));
        // z values are skipped in binary whatever the mode.
        EXPECT_EQ(run.reader->events[0].values, (std::vector<double>{1, 2, 0, 4, 5, 0}));
        EXPECT_EQ(run.reader->events[1].values, (std::vector<double>{6, 7, 0}));
    }
}

// A failed read must report which status ended it and where. In ASCII files the line is counted
// from 1 and is the last line the reader took, so a bad code after the four-line head gives 5, and
// a bad value of the second group gives 8.
TEST(DXFReader, FailedGroupsKeepTheirStatusAndPlace)
{
    const std::string head = "0\nSECTION\n2\nENTITIES\n";  // 4 lines, 21 bytes
    struct Case
    {
        const char* name;
        std::string rest;
        std::int32_t status;
        std::int64_t line;
    };
    const Case cases[] = {
        {"code 1080", "1080\nx\n", kDXFStatusBadCode, 5},
        {"a code without a type", "500\nx\n", kDXFStatusBadValue, 5},
        {"an empty code line", "\n0\n", kDXFStatusBadCode, 5},
        {"a word as code", "LINE\n", kDXFStatusBadCode, 5},
        {"the end inside a value", "0\n", kDXFStatusBadValue, 6},
        {"a number that is none", "0\nLINE\n10\nabc\n", kDXFStatusBadValue, 8},
        {"an empty number", "0\nCIRCLE\n40\n\n", kDXFStatusBadValue, 8},
        {"a value over 65535 bytes", "0\nLINE\n8\n" + std::string(70000, 'L') + "\n",
         kDXFStatusBadValue, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = ReadAll(head + c.rest, kFlat);
        EXPECT_EQ(run.body, c.status) << std::hex << run.body;
        EXPECT_EQ(run.reader->GetErrorLine(), c.line);
        EXPECT_GE(run.reader->GetErrorOffset(), 21);
    }
    // The offset is where the failing group began.
    const Outcome run = ReadAll(head + "0\nLINE\n10\nabc\n", kFlat);
    // The head takes 21 bytes and the group "0\nLINE\n" another 7, so the group with code 10
    // begins at offset 28. The offset points at its code, not at the bad text "abc".
    EXPECT_EQ(run.reader->GetErrorOffset(), 21 + 7);

    DXFGroupWriter binary(Form::Binary16);
    // Code 10 in two bytes, followed by only two of the eight bytes of its double. The explicit
    // length of 4 is needed because the literal contains a zero byte.
    binary.Begin("ENTITIES").Text(0, "LINE").Raw(std::string("\x0A\x00\x01\x02", 4));
    const Outcome cut = ReadAll(binary.Bytes(), kFlat);
    EXPECT_EQ(cut.body, kDXFStatusBadValue);
    // A binary file has no lines, so the error line is 0 and only the offset tells the place. It
    // lies 4 bytes before the end, at the start of the cut group.
    EXPECT_EQ(cut.reader->GetErrorLine(), 0);
    EXPECT_EQ(cut.reader->GetErrorOffset(), static_cast<std::int64_t>(binary.Bytes().size()) - 4);
}

// Number parsing is lenient in the way of strtod: leading blanks, a plus sign, hexadecimal and
// trailing text are accepted. Thus "  7e1 metres" gives 70 and "0x10" gives 16. Overflow gives an
// infinity and underflow 0, neither of which ends the read.
TEST(DXFReader, NumbersAreReadAsTheCLibraryReadsThem)
{
    struct Case
    {
        const char* text;
        double radius;
        int colour;
    };
    const Case cases[] = {
        {"2.5", 2.5, 1},    {"  7e1 metres", 70, 1}, {"+3", 3, 1},
        {"-0.5", -0.5, 1},  {"1e999", HUGE_VAL, 1},  {"-1e999", -HUGE_VAL, 1},
        {"1e-999", 0.0, 1}, {".25", 0.25, 1},        {"0x10", 16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DXFGroupWriter w;
        // The colour text " 1 red" has a blank before the number and a word after it, so integers
        // are shown to tolerate both as well.
        w.Begin("ENTITIES").Text(0, "CIRCLE").Text(40, c.text).Text(62, " 1 red").End().Eof();
        const Outcome run = ReadAll(w.Bytes(), kFlat);
        ASSERT_EQ(run.body, 0);
        ASSERT_EQ(run.reader->events.size(), 1u);
        // The radius is the third value of a circle event, after the x and y of its centre.
        EXPECT_EQ(run.reader->events[0].values[2], c.radius);
    }
    DXFGroupWriter w;
    // A colour too large for 32 bits does not end the read either.
    w.Begin("ENTITIES").Text(0, "CIRCLE").Text(40, "nan").Text(62, "99999999999").End().Eof();
    const Outcome run = ReadAll(w.Bytes(), kFlat);
    ASSERT_EQ(run.body, 0);
    // NaN compares unequal to itself, so an equality check could not succeed here.
    EXPECT_TRUE(std::isnan(run.reader->events[0].values[2]));
}

// Builds a drawing with one entity of each listed name, all given the same layer and first point.
// The names without a callback are there on purpose: they must be passed over without disturbing
// the entities around them.
std::string AllEntities(DXFGroupWriter w, bool inBlock)
{
    const auto entities = [](DXFGroupWriter& e) {
        for (const char* name :
             {"POINT",  "LINE",     "ARC",    "CIRCLE",  "TRACE",      "SOLID",
              "3DFACE", "INSERT",   "SHAPE",  "TEXT",    "MTEXT",      "ATTDEF",
              "ATTRIB", "POLYLINE", "VERTEX", "SEQEND",  "LWPOLYLINE", "DIMENSION",
              "SPLINE", "HATCH",    "IMAGE",  "ELLIPSE", "VIEWPORT"}) {
            e.Text(0, name).Text(8, "L").Real(10, 1).Real(20, 2);
        }
    };
    if (inBlock) {
        w.Begin("BLOCKS").Text(0, "BLOCK").Text(8, "0").Text(2, "B").Real(10, 0).Real(20, 0);
        entities(w);
        w.Text(0, "ENDBLK").End();
        // The empty section is required even though the entities sit in the block, because
        // ReadBody reports a missing ENTITIES section as an error. Being empty, it adds no events
        // of its own.
        w.Begin("ENTITIES").End().Eof();
    } else {
        w.Begin("ENTITIES");
        entities(w);
        w.End().Eof();
    }
    return w.Bytes();
}

// Compares the complete list of callbacks in order, so an extra, missing or misplaced call fails
// the test. TEXT and MTEXT share one callback. ATTRIB is reported only in ENTITIES and ATTDEF only
// in a block, both in full mode alone.
TEST(DXFReader, DispatchesEachEntityByModeAndPlace)
{
    using Names = std::vector<std::string>;
    struct Case
    {
        const char* name;
        bool inBlock;
        std::int32_t mode;
        Names expected;
    };
    const Case cases[] = {
        {"ENTITIES, flat",
         false,
         kFlat,
         {"Point", "Line2D", "Arc2D", "Circle2D", "Trace", "Solid", "Insert2D", "Text", "Text",
          "Polyline2D", "Vertex2D", "SeqEnd2D", "LwPolyline"}},
        {"ENTITIES, full",
         false,
         kFull,
         {"Point", "Line3D", "Arc3D", "Circle3D", "Trace", "Solid", "3DFace", "Insert3D", "Shape",
          "Text", "Text", "Attrib", "Polyline3D", "Vertex3D", "SeqEnd3D", "LwPolyline"}},
        {"a block, flat",
         true,
         kFlat,
         {"BlockBegin2D", "BlockPoint", "BlockLine2D", "BlockArc2D", "BlockCircle2D", "BlockTrace",
          "BlockSolid", "BlockInsert2D", "BlockText", "BlockText", "BlockPolyline2D",
          "BlockVertex2D", "BlockSeqEnd2D", "BlockLwPolyline"}},
        {"a block, full",
         true,
         kFull,
         {"BlockBegin3D", "BlockPoint", "BlockLine3D", "BlockArc3D", "BlockCircle3D", "BlockTrace",
          "BlockSolid", "Block3DFace", "BlockInsert3D", "BlockShape", "BlockText", "BlockText",
          "BlockAttdef", "BlockPolyline3D", "BlockVertex3D", "BlockSeqEnd3D", "BlockLwPolyline"}},
    };
    for (const Form form : {Form::Ascii, Form::Binary8}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (form == Form::Ascii ? " ASCII" : " binary"));
            const Outcome run = ReadAll(AllEntities(DXFGroupWriter(form), c.inBlock), c.mode);
            EXPECT_EQ(run.body, 0);
            EXPECT_EQ(run.reader->Names(), c.expected);
            // The block's own begin event is left out of the layer check because the block lies on
            // layer "0", not "L".
            for (const DXFEvent& e : run.reader->events) {
                // A 2-D vertex, ATTDEF and ATTRIB keep no base groups.
                if (e.callback.find("Begin") == std::string::npos
                    && e.callback.find("Vertex2D") == std::string::npos
                    && e.callback.find("Att") == std::string::npos) {
                    EXPECT_EQ(e.layer, "L") << e.callback;
                }
            }
        }
    }
}

TEST(DXFReader, NamesInHashBucketsAreCompared)
{
    // IMAGE shares TRACE's bucket, HEADER EOF's: both are unknown entities
    // and skipped; the LINE after them is still read.
    DXFGroupWriter w;
    w.Begin("ENTITIES").Text(0, "LINE").Real(10, 1).Real(20, 1);
    // The IMAGE carries point groups as a TRACE would, so a match by bucket alone would show up as
    // an additional Trace event. HEADER taken for EOF would end the read before the second LINE.
    w.Text(0, "IMAGE").Real(10, 5).Real(20, 5).Real(11, 6).Real(21, 6);
    w.Text(0, "HEADER").Text(0, "HATCH").Real(10, 5);
    w.Text(0, "LINE").Real(10, 2).Real(20, 2).End().Eof();
    const Outcome run = ReadAll(w.Bytes(), kFlat);
    EXPECT_EQ(run.body, 0);
    EXPECT_EQ(run.reader->Names(), (std::vector<std::string>{"Line2D", "Line2D"}));
}

// Covers tables followed by entities, then the ways in which a body can lack what it needs.
TEST(DXFReader, FindsSectionsInTheirOrder)
{
    DXFGroupWriter w;
    w.Begin("TABLES").Text(0, "TABLE").Text(2, "LAYER").Text(0, "LAYER").Text(2, "WALLS");
    // A negative colour number marks a layer that is switched off: -7 is reported as colour 7 with
    // the layer off.
    w.Int(62, -7).Text(0, "ENDTAB").End();
    w.Begin("ENTITIES").Text(0, "POINT").Real(10, 1).Real(20, 2).End().Eof();
    const Outcome run = ReadAll(w.Bytes(), kFlat);
    EXPECT_EQ(run.read, 0);
    EXPECT_EQ(run.body, 0);
    ASSERT_EQ(run.reader->Names(), (std::vector<std::string>{"Layer", "Point"}));
    EXPECT_EQ(run.reader->events[0].layer, "WALLS");
    EXPECT_EQ(run.reader->events[0].values, (std::vector<double>{7, 0, 0}));  // colour 7, off

    struct Case
    {
        const char* name;
        std::string bytes;
        std::int32_t body;
    };
    // Read succeeds in each of these cases, as none of them has a fault it would notice; the
    // status comes from ReadBody. Missing ENTITIES gives the same result whether an OBJECTS
    // section, EOF or the bare end of the file comes instead. Nothing after the EOF group is read.
    const Case cases[] = {
        {"no ENTITIES, an OBJECTS", DXFGroupWriter().Begin("OBJECTS").End().Eof().Bytes(),
         kDXFStatusNoSection},
        {"no ENTITIES, EOF", DXFGroupWriter().Begin("HEADER").End().Eof().Bytes(),
         kDXFStatusNoSection},
        {"no ENTITIES, no EOF", DXFGroupWriter().Begin("HEADER").End().Bytes(),
         kDXFStatusNoSection},
        {"a table of unknown name",
         DXFGroupWriter().Begin("TABLES").Text(0, "TABLE").Text(2, "NOSUCH").Bytes(),
         kDXFStatusUnknownTable},
        {"trash after EOF", DXFGroupWriter().Begin("ENTITIES").End().Eof().RawLine("trash").Bytes(),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = ReadAll(c.bytes, kFlat);
        EXPECT_EQ(r.read, 0);
        EXPECT_EQ(r.body, c.body) << std::hex << r.body;
    }
}

// Header values are available after Read alone, before the body is touched.
TEST(DXFReader, ReadsTheHeader)
{
    DXFGroupWriter w;
    w.Begin("HEADER").Text(9, "$ACADVER").Text(1, "AC1009");
    w.Text(9, "$EXTMIN").Real(10, 0).Real(20, 0).Real(30, 0);
    w.Text(9, "$EXTMAX").Real(10, 5).Real(20, 6).Real(30, 7);
    w.Text(9, "$LIMMIN").Real(10, -1).Real(20, -2);
    w.Text(9, "$PDMODE").Int(70, 34).Text(9, "$PDSIZE").Real(40, 2.5);
    // An unknown variable is skipped with its values. Its group 2 says ENTITIES but does not
    // follow a SECTION group, so it must not be mistaken for the start of that section.
    w.Text(9, "$UNKNOWN").Text(1, "x").Text(2, "ENTITIES").End();
    w.Begin("ENTITIES").Text(0, "POLYLINE").Int(66, 1).Text(0, "VERTEX").Real(10, 3).Real(20, 4);
    w.Real(30, 9).Text(0, "SEQEND").End().Eof();
    for (const std::int32_t mode : {kFlat, kFull}) {
        SCOPED_TRACE(mode);
        DXFRecorder reader(Save(w.Bytes()), mode);
        ASSERT_EQ(reader.Read(), 0);
        EXPECT_EQ(reader.GetDrawingMin().x, -1);  // $EXTMIN is all 0: $LIMMIN
        EXPECT_EQ(reader.GetDrawingMin().y, -2);
        EXPECT_EQ(reader.GetDrawingMax().y, 6);
        // The z of $EXTMAX is kept only in full mode.
        EXPECT_EQ(reader.GetDrawingMax().z, mode == kFlat ? 0 : 7);
        EXPECT_EQ(reader.GetPointDisplayMode(), 34);
        EXPECT_EQ(reader.GetPointDisplaySize(), 2.5);

        const std::int64_t groups = reader.GetGroupCount();
        tDXFPoint3 first;
        // Looks ahead in the file between the two stages. The POLYLINE has no point of its own, so
        // the first VERTEX supplies 3, 4. The z is 0 in both modes, although the file gives 9.
        reader.GetFirstEntityPoint(first);
        EXPECT_EQ(first.x, 3);
        EXPECT_EQ(first.y, 4);
        EXPECT_EQ(first.z, 0);
        // The look ahead must leave the reader where it was: the group count is unchanged, and
        // ReadBody still delivers the polyline, its vertex and the SEQEND.
        EXPECT_EQ(reader.GetGroupCount(), groups);
        EXPECT_EQ(reader.ReadBody(), 0);
        EXPECT_EQ(reader.events.size(), 3u);
    }
}

// Long text arrives in pieces under code 3, with the rest under code 1. The pieces must be joined
// in file order, here 250 + 250 + 3 characters, and the 300-character layer name must not be cut.
TEST(DXFReader, LongValuesAreReadWhole)
{
    const std::string layer(300, 'W');
    const std::string chunk(250, 'a');
    for (const Form form : {Form::Ascii, Form::Binary16}) {
        SCOPED_TRACE(form == Form::Ascii ? "ASCII" : "binary");
        DXFGroupWriter w(form);
        w.Begin("ENTITIES").Text(0, "MTEXT").Text(8, layer).Text(3, chunk).Text(3, chunk);
        w.Text(1, "end").Real(10, 1).Real(20, 2).Text(0, "LINE").Real(10, 5).End().Eof();
        for (const std::int32_t mode : {kFlat, kFull}) {
            const Outcome run = ReadAll(w.Bytes(), mode);
            EXPECT_EQ(run.body, 0);
            ASSERT_EQ(run.reader->events.size(), 2u);
            EXPECT_EQ(run.reader->events[0].layer, layer);
            EXPECT_EQ(run.reader->events[0].text, chunk + chunk + "end");
            EXPECT_EQ(run.reader->events[0].values[0], 1);
            // The LINE after the long values shows that the reader is still in step with the
            // groups.
            EXPECT_EQ(run.reader->events[1].values[0], 5);
        }
    }
}

// The same file is read in both modes to show that only z differs in the point. The group with
// code 90 has no use in a POINT and leaves the values untouched.
TEST(DXFReader, FlatModeSkipsZValues)
{
    DXFGroupWriter w;
    w.Begin("ENTITIES").Text(0, "POINT").Real(10, 1).Real(20, 2).Real(30, 3).Int(90, 5);
    w.Text(0, "LINE").Real(38, 5).Real(10, 1).Real(11, 2).End().Eof();
    const Outcome flat = ReadAll(w.Bytes(), kFlat);
    const Outcome full = ReadAll(w.Bytes(), kFull);
    ASSERT_EQ(flat.reader->events.size(), 2u);
    ASSERT_EQ(full.reader->events.size(), 2u);
    EXPECT_EQ(flat.reader->events[0].values, (std::vector<double>{1, 2, 0}));
    EXPECT_EQ(full.reader->events[0].values, (std::vector<double>{1, 2, 3}));
    // Code 38 gives an elevation, which becomes the z of both ends as the line has no z of its
    // own. The y values are missing and stay 0, hence 1, 0, 5 and 2, 0, 5.
    EXPECT_EQ(full.reader->events[1].values, (std::vector<double>{1, 0, 5, 2, 0, 5}));
}

// The VPORT table yields no event but must be skipped cleanly up to its ENDTAB, so that the tables
// behind it are still found.
TEST(DXFReader, TablesReachTheirCallbacks)
{
    DXFGroupWriter w;
    w.Begin("TABLES").Text(0, "TABLE").Text(2, "VPORT").Int(70, 1).Text(0, "VPORT");
    w.Text(2, "*ACTIVE").Text(0, "ENDTAB");
    w.Text(0, "TABLE").Text(2, "LTYPE").Int(70, 1).Text(0, "LTYPE").Text(2, "DASHED");
    w.Text(3, "__ __").Int(72, 65).Int(73, 2).Real(40, 0.75).Real(49, 0.5).Real(49, -0.25);
    w.Text(0, "ENDTAB");
    w.Text(0, "TABLE").Text(2, "STYLE").Int(71, 0).Text(0, "STYLE").Text(2, "S").Real(40, 2);
    w.Text(3, "txt").Text(0, "ENDTAB");
    w.Text(0, "TABLE").Text(2, "UCS").Int(70, 1).Text(0, "UCS").Text(2, "U").Real(10, 4);
    w.Text(0, "ENDTAB").End().Begin("ENTITIES").End().Eof();
    const Outcome run = ReadAll(w.Bytes(), kFlat);
    EXPECT_EQ(run.body, 0);
    EXPECT_EQ(run.reader->Names(),
              (std::vector<std::string>{"Ltype", "LtypeDash", "LtypeDash", "Style", "Ucs"}));
    EXPECT_EQ(run.reader->events[0].text, "__ __");
    // A dash event holds the length without its sign and a flag: 0.5 becomes 0.5 with 1, and the
    // gap of -0.25 becomes 0.25 with 0.
    EXPECT_EQ(run.reader->events[1].values, (std::vector<double>{0.5, 1}));
    EXPECT_EQ(run.reader->events[2].values, (std::vector<double>{0.25, 0}));
}

// A nonzero result asks the reader to stop. The first five calls return 0 and the sixth returns 1;
// the count lives with the caller and arrives through the user pointer.
int CancelAfterFive(void* user, std::int64_t)
{
    auto* calls = static_cast<int*>(user);
    return ++*calls > 5 ? 1 : 0;
}

// Collects each reported value in the caller's vector and returns 0, so the read goes on.
int NotePercent(void* user, std::int64_t value)
{
    static_cast<std::vector<std::int64_t>*>(user)->push_back(value);
    return 0;
}

TEST(DXFReader, ProgressReportsAndCancels)
{
    DXFGroupWriter w;
    w.Begin("ENTITIES");
    // Two hundred points make the file long enough for more than five progress calls.
    for (int i = 0; i < 200; ++i) {
        w.Text(0, "POINT").Real(10, i).Real(20, i);
    }
    w.End().Eof();
    const QString path = Save(w.Bytes());
    // Declared before the reader that is given its address, so it outlives it. The same holds for
    // the vector of percentages below.
    int calls = 0;
    DXFRecorder cancelled(path, kFlat);
    cancelled.SetProgressCallback(&CancelAfterFive, &calls, false);
    // The header stage finishes before the sixth progress call, so the cancellation shows up only
    // in ReadBody.
    EXPECT_EQ(cancelled.Read(), 0);
    EXPECT_EQ(cancelled.ReadBody(), kDXFStatusCancelled);

    std::vector<std::int64_t> percentages;
    DXFRecorder reader(path, kFlat);
    reader.SetProgressCallback(&NotePercent, &percentages, true);
    ASSERT_EQ(reader.Read(), 0);
    ASSERT_EQ(reader.ReadBody(), 0);
    ASSERT_FALSE(percentages.empty());
    for (std::size_t i = 1; i < percentages.size(); ++i) {
        // Strictly greater: a percentage is not reported twice, and the second stage does not
        // start again from a lower value.
        EXPECT_GT(percentages[i], percentages[i - 1]);
    }
    EXPECT_LE(percentages.back(), 100);

    // A callback that sets the status ends the read with it.
    DXFRecorder stopping(path, kFlat);
    stopping.stopAt = "Point";
    // An arbitrary status set from within a callback must come back from ReadBody unchanged. Only
    // one of the 200 points is recorded, since reading stops at once.
    stopping.stopStatus = -5;
    ASSERT_EQ(stopping.Read(), 0);
    EXPECT_EQ(stopping.ReadBody(), -5);
    EXPECT_EQ(stopping.events.size(), 1u);
}

}  // namespace
