/*
 * Checks how a web map service's capabilities reply becomes a status code, a set of coordinate
 * system codes and a flat list of layers. The tests write a small XML reply to a temporary file,
 * or open a stored one, hand the FILE pointer to CWmsCapabilities and call Check before they ask
 * for codes or layers. The test keeps ownership of the file: it is declared before the reader and
 * so is closed after the reader is gone. Built layers are copied into plain rows, which can be
 * compared with a table of expected values. The last test goes below the reader and feeds cut
 * replies straight to CXmlDocument.
 */
#include "backgrounds/webmap/WmsCapabilities.h"
#include "backgrounds/webmap/xml/XmlDataSource.h"
#include "backgrounds/webmap/xml/XmlDocument.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Deleter that lets a unique_ptr own a C stream. unique_ptr does not call it for a null pointer,
// so a tmpfile or fopen that failed never reaches fclose.
struct tFileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using tFile = std::unique_ptr<std::FILE, tFileCloser>;

/// A reply file holding the bytes, at its start.
tFile ReplyFile(const std::string& bytes)
{
    // tmpfile opens for both writing and reading in binary mode, and the file disappears when it
    // is closed, so no test leaves anything behind. On failure the null pointer goes back to the
    // caller.
    tFile file(std::tmpfile());
    if (file != nullptr) {
        // The length comes from the string and not from a terminator, so a reply with a zero byte
        // would be written whole.
        std::fwrite(bytes.data(), 1, bytes.size(), file.get());
        // After the write the position is at the end. Going back to the start lets the reader see
        // the bytes, and C also demands a positioning call between writing and reading the same
        // stream.
        std::rewind(file.get());
    }
    return file;
}

std::string FixturePath(const std::string& name)
{
    return velmor::test::FixtureDir(QStringLiteral("backgrounds")).toStdString() + "/wms/" + name;
}

// Binary mode keeps the bytes as they are stored. A fixture that cannot be opened gives an empty
// string and no error, so the caller has to test for that.
std::string ReadFixture(const std::string& name)
{
    std::ifstream in(FixturePath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A capabilities document of version 1.0.0 with the given formats and
/// layer tree.
std::string Capabilities(const std::string& formats, const std::string& layers)
{
    // Both arguments go in as raw markup: "<JPEG/>" becomes an element and "JPEG" becomes text, a
    // difference the status cases rely on. The two tests that need another version or encoding
    // edit the finished string, so the declaration and the version attribute must keep this form.
    return "<?xml version=\"1.0\"?><WMT_MS_Capabilities version=\"1.0.0\"><Capability>"
           "<Request><Map><Format>"
           + formats + "</Format></Map></Request>" + layers + "</Capability></WMT_MS_Capabilities>";
}

// The expected or actual values of one listed layer. The order is minY, maxY, minX, maxX, unlike
// the XML attributes: minx=1 miny=2 maxx=3 maxy=4 is written as 2, 4, 1, 3 in the tables.
struct tLayerRow
{
    std::string name;
    std::string title;
    double minY;
    double maxY;
    double minX;
    double maxX;
    // 1 when the bounds are geographic degrees, 0 when they are in the units of the requested
    // system.
    int degrees;
};

// Flattens the built layers in their list order. On the way it checks that each one comes out of
// BuildLayerList already selected, which therefore holds for the tests that compare rows.
std::vector<tLayerRow> Rows(const std::vector<std::unique_ptr<tMapServerLayer>>& layers)
{
    std::vector<tLayerRow> rows;
    for (const auto& layer : layers) {
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns rows.
        EXPECT_EQ(layer->selected, 1);
        rows.push_back({layer->requestName, layer->displayName, layer->minY, layer->maxY,
                        layer->minX, layer->maxX, layer->extentInDegrees});
    }
    return rows;
}

void ExpectRows(const std::vector<tLayerRow>& actual, const std::vector<tLayerRow>& expected)
{
    // Stops before the loop could index past the shorter vector. It leaves only this helper; the
    // calling test goes on with its next case.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(actual[i].name, expected[i].name);
        EXPECT_EQ(actual[i].title, expected[i].title);
        // Compares within a few units in the last place, so decimal bounds in the tables need not
        // match the parsed number bit for bit.
        EXPECT_DOUBLE_EQ(actual[i].minY, expected[i].minY);
        EXPECT_DOUBLE_EQ(actual[i].maxY, expected[i].maxY);
        EXPECT_DOUBLE_EQ(actual[i].minX, expected[i].minX);
        EXPECT_DOUBLE_EQ(actual[i].maxX, expected[i].maxX);
        EXPECT_EQ(actual[i].degrees, expected[i].degrees);
    }
}

// The cases also fix the order of the steps: parsing, root element, version, JPEG format, layer.
// The 0.9.9 reply has no Capability either and still reports the version, and the reply without
// Capability lacks a layer too but reports kNoJpeg.
TEST(WmsCapabilities, CheckGivesTheStatusOfEachStep)
{
    const std::string layer = "<Layer><Name>a</Name></Layer>";
    struct Case
    {
        const char* name;
        std::string reply;
        std::uint32_t code;
    };
    // JPEG counts only as an element inside Format; the same word as text gives kNoJpeg. The
    // leading blank fails the parse because XML allows its declaration only at the very start of
    // the data.
    const Case cases[] = {
        {"complete", Capabilities("<PNG/><JPEG/>", layer), 0},
        {"version 1.0.7", Capabilities("<JPEG/>", layer), 0},
        {"not XML", "GIF89a", CWmsCapabilities::kNotParsed},
        {"leading white space", " " + Capabilities("<JPEG/>", layer), CWmsCapabilities::kNotParsed},
        {"other root", "<?xml version=\"1.0\"?><WMS_Capabilities version=\"1.3.0\"/>",
         CWmsCapabilities::kNoCapabilities},
        {"no version", "<?xml version=\"1.0\"?><WMT_MS_Capabilities/>",
         CWmsCapabilities::kVersionUnsupported},
        {"version 0.9.9", "<?xml version=\"1.0\"?><WMT_MS_Capabilities version=\"0.9.9\"/>",
         CWmsCapabilities::kVersionUnsupported},
        {"PNG and GIF only", Capabilities("<PNG/><GIF/>", layer), CWmsCapabilities::kNoJpeg},
        {"no Capability", "<?xml version=\"1.0\"?><WMT_MS_Capabilities version=\"1.0.0\"/>",
         CWmsCapabilities::kNoJpeg},
        {"JPEG as text", Capabilities("JPEG", layer), CWmsCapabilities::kNoJpeg},
        {"no Layer", Capabilities("<JPEG/>", ""), CWmsCapabilities::kNoLayer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reply = c.reply;
        // This case is built with 1.0.0 like the others and patched here. The search cannot hit
        // the XML declaration, where "1.0" is followed by a quote, so the root's version attribute
        // is what changes.
        if (std::string(c.name) == "version 1.0.7") {
            reply.replace(reply.find("1.0.0"), 5, "1.0.7");
        }
        tFile file = ReplyFile(reply);
        CWmsCapabilities capabilities(file.get());
        EXPECT_EQ(capabilities.Check(), c.code);
        // Asked after Check on purpose: a failed step makes the reader invalid even when the XML
        // itself parsed.
        EXPECT_EQ(capabilities.IsValid(), c.code == 0);
        if (c.code != 0) {
            // Once failed, always invalid.
            std::set<std::string> codes;
            std::vector<std::unique_ptr<tMapServerLayer>> layers;
            EXPECT_FALSE(capabilities.CollectCoordinateSystems(codes));
            EXPECT_FALSE(capabilities.BuildLayerList("EPSG:4326", layers));
            // The first code is not kept. A reply that first gave kNoJpeg gives kNotParsed from
            // the second call on, so a caller must store the code of the first one.
            EXPECT_EQ(capabilities.Check(), CWmsCapabilities::kNotParsed);
        }
    }
}

TEST(WmsCapabilities, WithoutAReplyOrWithAShortReadTheReaderIsInvalid)
{
    // A null file is accepted by the constructor and shows up as an ordinary status, so a caller
    // need not test for a missing reply first.
    CWmsCapabilities none(nullptr);
    EXPECT_EQ(none.Check(), CWmsCapabilities::kNotParsed);

    // A file read from past its start gives fewer bytes than its length.
    tFile file = ReplyFile(Capabilities("<JPEG/>", "<Layer/>"));
    std::fseek(file.get(), 1, SEEK_SET);
    CWmsCapabilities shortRead(file.get());
    EXPECT_EQ(shortRead.Check(), CWmsCapabilities::kNotParsed);

    // A reply is read whole only up to 32 MiB: one byte more, and it is not
    // read at all.
    const std::string reply = Capabilities("<JPEG/>", "<Layer/>");
    // The last accepted length and the first refused one, so a change from "greater than" to
    // "greater or equal" in the limit fails here.
    for (const std::size_t length :
         {CWmsCapabilities::kMaxReplyBytes, CWmsCapabilities::kMaxReplyBytes + 1}) {
        SCOPED_TRACE(length);
        tFile large = ReplyFile(reply);
        // Seeking past the end and writing one byte makes the file exactly this long without
        // writing the rest: for 32 MiB the byte goes to offset 33,554,431. The gap reads as zero
        // bytes, so the accepted case also shows that such bytes after the root do not spoil the
        // parse.
        ASSERT_EQ(std::fseek(large.get(), static_cast<long>(length) - 1, SEEK_SET), 0);
        ASSERT_EQ(std::fputc(' ', large.get()), ' ');
        std::rewind(large.get());
        CWmsCapabilities capabilities(large.get());
        // Only success or failure is compared; which code the longer file gives is left open.
        EXPECT_EQ(capabilities.Check() == 0, length == CWmsCapabilities::kMaxReplyBytes);
    }
}

TEST(WmsCapabilities, VersionIsTheWeightedSumOfItsParts)
{
    struct Case
    {
        const char* version;
        bool supported;
    };
    // Letters do not reject a version by themselves: "v1" still yields its 1, and "1.x.y" passes
    // on its first part. Without any digit nothing reaches the limit. The twenty nines exceed 64
    // bits and must still count as large instead of wrapping round to a small number.
    const Case cases[] = {
        {"1.0.0", true},
        {"1.1.1", true},
        {"1.0.7", true},
        {"0.9.9", false},
        {"0.99", false},
        {"v1", true},
        {"", false},
        {"abc", false},
        {"0.100", true},
        {"1.x.y", true},
        {"0.9.99999999999999999999", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(CWmsCapabilities::IsVersionSupported(c.version), c.supported);
    }
}

// Codes are gathered from nested layers too, but only along an unbroken chain of Layer elements: a
// Layer inside Style contributes nothing.
TEST(WmsCapabilities, CollectsTheCodesOfEverySrsText)
{
    struct Case
    {
        const char* name;
        std::string layers;
        std::set<std::string> codes;
    };
    // The expected sets show the splitting. Text before the first code is dropped, and a code is
    // cut after its last digit, so "EPSG:4326x " becomes "EPSG:4326". "AUTO" has no digit to cut
    // at and stays. "CRS:84" is not taken as a code.
    const Case cases[] = {
        {"top and child",
         "<Layer><SRS>EPSG:4326 EPSG:32633</SRS><Layer><SRS>EPSG:4269</SRS></Layer></Layer>",
         {"EPSG:32633", "EPSG:4269", "EPSG:4326"}},
        {"trailing text cut at the last digit",
         "<Layer><SRS>EPSG:4326x EPSG:3857 </SRS></Layer>",
         {"EPSG:3857", "EPSG:4326"}},
        {"a code without a digit keeps its text",
         "<Layer><SRS>AUTO EPSG:1</SRS></Layer>",
         {"AUTO", "EPSG:1"}},
        {"text before the first code", "<Layer><SRS>x EPSG:1</SRS></Layer>", {"EPSG:1"}},
        {"repeated codes once",
         "<Layer><SRS>EPSG:1 EPSG:1</SRS><Layer><SRS>EPSG:1</SRS></Layer></Layer>",
         {"EPSG:1"}},
        {"no code", "<Layer><SRS>CRS:84</SRS></Layer>", {}},
        {"empty SRS", "<Layer><SRS/></Layer>", {}},
        {"nested under another tag is skipped",
         "<Layer><Style><Layer><SRS>EPSG:9</SRS></Layer></Style></Layer>",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tFile file = ReplyFile(Capabilities("<JPEG/>", c.layers));
        CWmsCapabilities capabilities(file.get());
        ASSERT_EQ(capabilities.Check(), 0u);
        std::set<std::string> codes;
        // True even for the cases that expect an empty set: the result tells whether the reader is
        // valid, not whether a code was found.
        EXPECT_TRUE(capabilities.CollectCoordinateSystems(codes));
        EXPECT_EQ(codes, c.codes);
    }
}

// Covers which layers are listed for a requested system and where their bounds come from: their
// own box in that system, their own geographic box, or the parent's.
TEST(WmsCapabilities, LayersInheritMatchAndExtent)
{
    struct Case
    {
        const char* name;
        std::string layers;
        const char* system;
        std::vector<tLayerRow> rows;
    };
    // A match passes down to children without an SRS. Bounds pass down from an unnamed group, but
    // not from a listed layer, whose child gets zeros with the degrees flag. A box inherited in
    // the requested system wins over the child's own geographic one: c gets 20, 40, 10, 30 and not
    // 2, 4, 1, 3. In the number case 12abc reads as 12 and -0x10 as -16, while the overflowing
    // 1e999 and nan become 0; minX above maxX is kept as it is.
    const Case cases[] = {
        {"geographic bounds only, projected system",
         "<Layer><Name>a</Name><SRS>EPSG:32633</SRS>"
         "<LatLonBoundingBox minx='1' miny='2' maxx='3' maxy='4'/></Layer>",
         "EPSG:32633",
         {{"a", "a", 2, 4, 1, 3, 1}}},
        {"named child of a listed layer has no parent record",
         "<Layer><Name>top</Name><Title>Top</Title><SRS>EPSG:32633</SRS>"
         "<BoundingBox SRS='EPSG:32633' minx='10' miny='20' maxx='30' maxy='40'/>"
         "<Layer><Name>child</Name></Layer></Layer>",
         "EPSG:32633",
         {{"top", "Top", 20, 40, 10, 30, 0}, {"child", "child", 0, 0, 0, 0, 1}}},
        {"unnamed group passes its box and match down",
         "<Layer><Title>g</Title><SRS>EPSG:32633</SRS>"
         "<BoundingBox SRS='EPSG:32633' minx='10' miny='20' maxx='30' maxy='40'/>"
         "<Layer><Name>c</Name><LatLonBoundingBox minx='1' miny='2' maxx='3' maxy='4'/>"
         "</Layer></Layer>",
         "EPSG:32633",
         {{"c", "c", 20, 40, 10, 30, 0}}},
        {"group in degrees, child without bounds takes them with the flag",
         "<Layer><SRS>EPSG:32633</SRS><LatLonBoundingBox minx='1' miny='2' maxx='3' maxy='4'/>"
         "<Layer><Name>c</Name></Layer></Layer>",
         "EPSG:32633",
         {{"c", "c", 2, 4, 1, 3, 1}}},
        {"EPSG:4326 takes the parent's bounds when its own are 0; all in degrees",
         "<Layer><SRS>EPSG:4326</SRS><LatLonBoundingBox minx='-5' miny='-6' maxx='7' maxy='8'/>"
         "<Layer><Name>c</Name></Layer>"
         "<Layer><Name>d</Name><LatLonBoundingBox minx='1' miny='2' maxx='3' maxy='4'/></Layer>"
         "</Layer>",
         "EPSG:4326",
         {{"c", "c", -6, 8, -5, 7, 1}, {"d", "d", 2, 4, 1, 3, 1}}},
        {"the SRS must be the only child to match",
         "<Layer><Name>a</Name><SRS>EPSG:4326<!--x--></SRS></Layer>",
         "EPSG:4326",
         {}},
        {"substring match",
         "<Layer><Name>a</Name><SRS>EPSG:43261</SRS></Layer>",
         "EPSG:4326",
         {{"a", "a", 0, 0, 0, 0, 1}}},
        {"empty name is not listed", "<Layer><Name/><SRS>EPSG:4326</SRS></Layer>", "EPSG:4326", {}},
        {"numbers as %lf reads them",
         "<Layer><Name>a</Name><SRS>EPSG:4326</SRS>"
         "<LatLonBoundingBox minx=' 12abc' miny='1e999' maxx='-0x10' maxy='nan'/></Layer>",
         "EPSG:4326",
         {{"a", "a", 0, 0, 12, -16, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tFile file = ReplyFile(Capabilities("<JPEG/>", c.layers));
        CWmsCapabilities capabilities(file.get());
        ASSERT_EQ(capabilities.Check(), 0u);
        std::vector<std::unique_ptr<tMapServerLayer>> layers;
        // Also true when no layer matches; the empty list is the whole answer then.
        EXPECT_TRUE(capabilities.BuildLayerList(c.system, layers));
        ExpectRows(Rows(layers), c.rows);
    }
}

// Titles are shown to the user (a name where there is no title): references
// resolved and in UTF-8, whatever the reply's encoding. Names go back to the
// server and into the stored choice as the reply gave them.
TEST(WmsCapabilities, TitlesAreTheTextTheReplyMeans)
{
    // The outer layer has no Name, so it is not listed and only passes its SRS down. The byte F6
    // is an o with diaeresis in the two single-byte encodings but no valid UTF-8. The last layer
    // has no title, so its name must appear resolved as title and unresolved as request name.
    const std::string layers =
        "<Layer><Title>Roads &amp; paths</Title><SRS>EPSG:4326</SRS>"
        "<Layer><Name>a&amp;b</Name><Title>&lt;5&gt; &#x20AC;&#233;</Title></Layer>"
        "<Layer><Name>c</Name><Title>K\xF6ln &#246;</Title></Layer>"
        "<Layer><Name>d</Name><Title><![CDATA[x &amp; y]]></Title></Layer>"
        "<Layer><Name>e</Name><Title>&#x41;&#x42;&#67;</Title></Layer>"
        "<Layer><Name>Roads &amp; paths</Name></Layer></Layer>";
    struct Case
    {
        const char* encoding;
        std::vector<std::string> titles;
    };
    // References pass through the declared encoding: the euro sign does not exist in ISO-8859-1
    // and becomes a question mark, while windows-1252 has it and gives E2 82 AC. U+00E9 exists in
    // both and becomes C3 A9. Inside CDATA "&amp;" is plain text and stays.
    const Case cases[] = {
        {"ISO-8859-1",
         {"<5> ?\xC3\xA9", "K\xC3\xB6ln \xC3\xB6", "x &amp; y", "ABC", "Roads & paths"}},
        {"windows-1252",
         {"<5> \xE2\x82\xAC\xC3\xA9", "K\xC3\xB6ln \xC3\xB6", "x &amp; y", "ABC", "Roads & paths"}},
        // Literal bytes that are no UTF-8 stay as they came; a reference is
        // written in UTF-8.
        {"UTF-8",
         {"<5> \xE2\x82\xAC\xC3\xA9", "K\xF6ln \xC3\xB6", "x &amp; y", "ABC", "Roads & paths"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        std::string reply = Capabilities("<JPEG/>", layers);
        // Replaces everything before the first "?>", which is the old declaration without its end,
        // so the closing mark is reused.
        reply.replace(0, reply.find("?>"),
                      std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\"");
        tFile file = ReplyFile(reply);
        CWmsCapabilities capabilities(file.get());
        ASSERT_EQ(capabilities.Check(), 0u);
        std::vector<std::unique_ptr<tMapServerLayer>> list;
        EXPECT_TRUE(capabilities.BuildLayerList("EPSG:4326", list));
        std::vector<std::string> titles;
        std::vector<std::string> names;
        for (const auto& layer : list) {
            titles.push_back(layer->displayName);
            names.push_back(layer->requestName);
        }
        EXPECT_EQ(titles, c.titles);
        // One list for the three encodings: request names keep their references, since a resolved
        // name would no longer be the text the server sent.
        EXPECT_EQ(names, (std::vector<std::string>{"a&amp;b", "c", "d", "e", "Roads &amp; paths"}));
    }
}

// Runs stored replies of several servers and versions through the same steps as the small
// hand-made ones.
TEST(WmsCapabilities, CorpusRepliesGiveTheirStatus)
{
    struct Case
    {
        const char* file;
        std::uint32_t code;
    };
    // Replies of version 1.1.1 parse and have a supported version, but that standard names formats
    // as text such as image/jpeg and not as elements, hence kNoJpeg. Version 1.3.0 and the
    // exception replies have another root element and stop one step earlier.
    const Case cases[] = {
        {"mapserver-8.0.0-wmtver-1.0.1-capabilities.xml", 0},
        {"mapproxy-1.15.1-wmtver-1.0.1-capabilities.xml", 0},
        {"wms-1.0.0-example.xml", 0},
        {"wms-1.0.7-example.xml", 0},
        {"mapserver-8.0.0-wms-1.1.1-capabilities.xml", CWmsCapabilities::kNoJpeg},
        {"mapproxy-1.15.1-wms-1.1.1-capabilities.xml", CWmsCapabilities::kNoJpeg},
        {"qgis-server-3.22.16-wms-1.1.1-capabilities.xml", CWmsCapabilities::kNoJpeg},
        {"wms-1.1.1-example.xml", CWmsCapabilities::kNoJpeg},
        {"wms_JPLCapabilities.xml", CWmsCapabilities::kNoJpeg},
        {"wms_Telascience.xml", CWmsCapabilities::kNoJpeg},
        {"wms_dov_getcapabilities_111_nometadata.xml", CWmsCapabilities::kNoJpeg},
        {"wms_geoserver-cap.xml", CWmsCapabilities::kNoJpeg},
        {"wms_mass_gis-caps.xml", CWmsCapabilities::kNoJpeg},
        {"wms_mesonet-caps.xml", CWmsCapabilities::kNoJpeg},
        {"wms_nationalatlas_getcapabilities_111.xml", CWmsCapabilities::kNoJpeg},
        {"mapserver-8.0.0-wms-1.3.0-capabilities.xml", CWmsCapabilities::kNoCapabilities},
        {"wms-1.1.1-exception-example.xml", CWmsCapabilities::kNoCapabilities},
        {"mapproxy-unknown-layer-wmtexception.xml", CWmsCapabilities::kNoCapabilities},
        {"mapproxy-unsupported-srs-wmtexception.xml", CWmsCapabilities::kNoCapabilities},
        {"mapserver-unknown-layer-exception.xml", CWmsCapabilities::kNoCapabilities},
        // A UTF-16 mark in front of single-byte text: no "<" after the mark.
        {"wms_mesonet-caps-130_bom.xml", CWmsCapabilities::kNotParsed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        tFile file(std::fopen(FixturePath(c.file).c_str(), "rb"));
        // Ends the whole test when a fixture is missing, so the cases after it do not run.
        ASSERT_NE(file, nullptr);
        CWmsCapabilities capabilities(file.get());
        // IsValid is asked before Check here, so it reflects the parse alone. That is why replies
        // that will end in kNoJpeg or kNoCapabilities are still expected to be valid at this
        // point.
        if (c.code == CWmsCapabilities::kNotParsed) {
            EXPECT_FALSE(capabilities.IsValid());
        } else {
            std::string message;
            std::string tag;
            CXmlParsePoint beginning;
            CXmlParsePoint point;
            // Fetched before the expectation because its failure message prints the parser's text
            // and position.
            capabilities.GetDocument()->GetParsingErrorInformation(tag, beginning, point, &message);
            EXPECT_TRUE(capabilities.IsValid()) << message << " at " << point.index;
        }
        EXPECT_EQ(capabilities.Check(), c.code);
    }
}

TEST(WmsCapabilities, LayersAndCodesOfTheVersionOneReplies)
{
    struct Case
    {
        const char* file;
        std::set<std::string> codes;
        const char* projected;
        std::vector<tLayerRow> geographic;  // in EPSG:4326: degrees
        // The rows for the projected code. Flag 0 marks a box given in that system, flag 1 the
        // geographic box used instead, or zeros where no bounds apply.
        std::vector<tLayerRow> inProjected;
    };
    // The first reply gives the same degree rows for both systems. In the two example replies the
    // layers that do not offer EPSG:26986, such as Clouds, are absent from the projected rows, and
    // ROADS_1M has zeros with flag 1, like the child of a listed layer in
    // LayersInheritMatchAndExtent.
    const Case cases[] = {
        {"mapserver-8.0.0-wmtver-1.0.1-capabilities.xml",
         {"EPSG:3857", "EPSG:4326"},
         "EPSG:3857",
         {{"testwms", "Test WMS", 50.5, 51, 7, 7.9, 1},
          {"fields", "Fields", 50.6, 50.9, 7, 7.8, 1},
          {"roads", "Roads", 50.6, 50.95, 7, 7.4, 1},
          {"points", "Points", 50.7, 50.8, 7.1, 7.3, 1}},
         {{"testwms", "Test WMS", 50.5, 51, 7, 7.9, 1},
          {"fields", "Fields", 50.6, 50.9, 7, 7.8, 1},
          {"roads", "Roads", 50.6, 50.95, 7, 7.4, 1},
          {"points", "Points", 50.7, 50.8, 7.1, 7.3, 1}}},
        {"mapproxy-1.15.1-wmtver-1.0.1-capabilities.xml",
         {"EPSG:3857", "EPSG:4326"},
         "EPSG:3857",
         {{"fields", "Fields", 50.5, 51, 7, 7.9, 1},
          {"roads", "Roads", -89.999999, 89.999999, -180, 180, 1},
          {"points", "Points", -89.999999, 89.999999, -180, 180, 1}},
         {{"fields", "Fields", 6533321.56783793, 6621293.722740169, 779236.435552915,
           879423.9772668612, 0},
          {"roads", "Roads", -20037508.342789244, 20037508.342789244, -20037508.342789244,
           20037508.342789244, 0},
          {"points", "Points", -20037508.342789244, 20037508.342789244, -20037508.342789244,
           20037508.342789244, 0}}},
        {"wms-1.0.0-example.xml",
         {"EPSG:26986", "EPSG:4326"},
         "EPSG:26986",
         {{"wmt_graticule", "Alignment test grid", -90, 90, -180, 180, 1},
          {"ROADS_RIVERS", "Roads and Rivers", 41.754149, 42.908459, -71.634696, -70.789798, 1},
          {"ROADS_1M", "Roads at 1:1M scale", 0, 0, 0, 0, 1},
          {"RIVERS_1M", "Rivers at 1:1M scale", 0, 0, 0, 0, 1},
          {"Clouds", "Forecast cloud cover", -90, 90, -180, 180, 1},
          {"Temperature", "Forecast temperature", -90, 90, -180, 180, 1},
          {"Pressure", "Forecast barometric pressure", -90, 90, -180, 180, 1}},
         {{"ROADS_RIVERS", "Roads and Rivers", 834000, 962000, 189000, 285000, 0},
          {"ROADS_1M", "Roads at 1:1M scale", 0, 0, 0, 0, 1},
          {"RIVERS_1M", "Rivers at 1:1M scale", 0, 0, 0, 0, 1}}},
        {"wms-1.0.7-example.xml",
         {"EPSG:26986", "EPSG:4326"},
         "EPSG:26986",
         {{"ROADS_RIVERS", "Roads and Rivers", 41.754149, 42.908459, -71.634696, -70.789798, 1},
          {"ROADS_1M", "Roads at 1:1M scale", 0, 0, 0, 0, 1},
          {"RIVERS_1M", "Rivers at 1:1M scale", 0, 0, 0, 0, 1},
          {"Clouds", "Forecast cloud cover", -90, 90, -180, 180, 1},
          {"Temperature", "Forecast temperature", -90, 90, -180, 180, 1},
          {"Pressure", "Forecast barometric pressure", -90, 90, -180, 180, 1},
          {"ozone_image", "Global ozone distribution (1992)", -90, 90, -180, 180, 1}},
         {{"ROADS_RIVERS", "Roads and Rivers", 834000, 962000, 189000, 285000, 0},
          {"ROADS_1M", "Roads at 1:1M scale", 0, 0, 0, 0, 1},
          {"RIVERS_1M", "Rivers at 1:1M scale", 0, 0, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        tFile file(std::fopen(FixturePath(c.file).c_str(), "rb"));
        ASSERT_NE(file, nullptr);
        CWmsCapabilities capabilities(file.get());
        ASSERT_EQ(capabilities.Check(), 0u);
        std::set<std::string> codes;
        EXPECT_TRUE(capabilities.CollectCoordinateSystems(codes));
        EXPECT_EQ(codes, c.codes);
        std::vector<std::unique_ptr<tMapServerLayer>> layers;
        EXPECT_TRUE(capabilities.BuildLayerList("EPSG:4326", layers));
        ExpectRows(Rows(layers), c.geographic);
        // Makes the second list start empty, whatever BuildLayerList does with entries that are
        // already there.
        layers.clear();
        // The same reader is asked again for another system: building one list neither uses up the
        // document nor colours the next result.
        EXPECT_TRUE(capabilities.BuildLayerList(c.projected, layers));
        ExpectRows(Rows(layers), c.inProjected);
    }
}

// Cuts the reply after each byte in turn, so the parser meets its end inside tags, names,
// attributes and text.
TEST(WmsCapabilities, EveryPrefixOfAReplyParsesOrFailsCleanly)
{
    const std::string reply = ReadFixture("mapserver-8.0.0-wmtver-1.0.1-capabilities.xml");
    // Without this a missing fixture would leave just the empty prefix to try.
    ASSERT_FALSE(reply.empty());
    std::size_t parsed = 0;
    // The upper bound is included, so the uncut reply is parsed as well.
    for (std::size_t length = 0; length <= reply.size(); ++length) {
        // A new document and source for each length keep the error state of one round out of the
        // next.
        CXmlDocument document;
        CXmlDataSource source;
        // Attach takes the string's address, so the prefix is a named local that lives through the
        // parse and the error query; a temporary would not.
        const std::string prefix = reply.substr(0, length);
        static_cast<void>(source.Attach(&prefix));
        if (document.Parse(source)) {
            ++parsed;
        } else {
            std::string tag;
            std::string message;
            CXmlParsePoint beginning;
            CXmlParsePoint point;
            // Error details are required only for the empty prefix; for longer ones the call may
            // return false.
            EXPECT_TRUE(document.GetParsingErrorInformation(tag, beginning, point, &message)
                        || length > 0)
                << length;
            // The error position may be one past the last byte, where the data ran out, but not
            // beyond it.
            EXPECT_LE(point.index, length);
        }
    }
    // The root completes at the end of the data wherever a top-level node
    // does: between nodes and inside the last text.
    EXPECT_GT(parsed, 0u);
}

}  // namespace
