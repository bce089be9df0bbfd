/*
 * Checks the kind that tFileSniffer gives to a file or to bytes in memory. Expected kinds sit in
 * tables whose rows enter by one of two ways: a path, which the sniffer reads itself, or a span of
 * bytes. Fixture files stand for whole formats, files written to a temporary folder cover line
 * ends and failed reads, and hand-built heads cover the borders between neighbouring kinds. The
 * tests share the helpers for paths and bytes but no state, so their order does not matter.
 */
#include "backgrounds/webmap/FileSniffer.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velmor::test::FixtureDir;

std::string ReadersFixture(const char* path)
{
    return (FixtureDir(QStringLiteral("readers")) + QLatin1Char('/') + QLatin1String(path))
        .toStdString();
}

// The length comes from the string and not from a terminator, so a head with zero bytes in it
// reaches the sniffer whole. The span only borrows the text, which lives until the call returns.
int SniffText(const std::string& text)
{
    return tFileSniffer::SniffBytes(std::span<const unsigned char>(
        reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

// Takes ints so that values above 127 can be listed without a cast at each place; 0xE9 ends up as
// the byte E9 whether char is signed or not.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values) {
        bytes.push_back(static_cast<char>(v));
    }
    return bytes;
}

// Fills with zeros up to an exact size, so that what is appended next lands at a known offset:
// four bytes padded to 28 put the next field at offset 28. A head longer than size would be cut.
std::string Padded(std::string head, std::size_t size)
{
    head.resize(size, '\0');
    return head;
}

}  // namespace

TEST(FileSniffer, CorpusFilesByTheirFirstBytes)
{
    struct tCase
    {
        const char* path;
        int kind;
    };
    const std::vector<tCase> cases = {
        {"image/jpeg/generated/base.jpg", tFileSniffer::kJpeg},
        {"image/tiff/generated-tiffcp/g3_1d.tif", tFileSniffer::kTiff},
        {"image/bmp/generated/im_1bit.bmp", tFileSniffer::kBmp},
        {"shp/generated__ogr2ogr__lines.shp", tFileSniffer::kShapefile},
        {"dxf/ezdxf-repo__bin_dxf_r12.dxf", tFileSniffer::kDxfBinary},
        {"dxf/ezdxf-repo__ASCII_R12.dxf", tFileSniffer::kDxfLf},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(tFileSniffer(ReadersFixture(c.path)).Sniff(), c.kind) << c.path;
    }
    const auto wms = [](const char* name) {
        return (FixtureDir(QStringLiteral("backgrounds")) + QStringLiteral("/wms/")
                + QLatin1String(name))
            .toStdString();
    };
    EXPECT_EQ(tFileSniffer(wms("mapproxy-unknown-layer-wmtexception.xml")).Sniff(),
              tFileSniffer::kXml);
    // MapServer's exception report has no XML declaration.
    EXPECT_EQ(tFileSniffer(wms("mapserver-unknown-layer-exception.xml")).Sniff(),
              tFileSniffer::kUnknown);
}

TEST(FileSniffer, AsciiDxfLineEndsAndMissingFile)
{
    // The corpus drawing with each of the three line ends.
    QFile file(QString::fromStdString(ReadersFixture("dxf/ezdxf-repo__ASCII_R12.dxf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The other two variants are made from this one head, so the three files differ in nothing but
    // their line ends.
    const QByteArray lf = file.read(4096);
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    QByteArray cr = lf;
    cr.replace('\n', '\r');
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("sniff"));
    const struct
    {
        const char* name;
        QByteArray bytes;
        int kind;
    } cases[] = {{"crlf.dxf", crlf, tFileSniffer::kDxfCrLf},
                 {"cr.dxf", cr, tFileSniffer::kDxfCr},
                 {"lf.dxf", lf, tFileSniffer::kDxfLf}};
    for (const auto& c : cases) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.name);
        velmor::test::WriteFile(path, c.bytes);
        EXPECT_EQ(tFileSniffer(path.toStdString()).Sniff(), c.kind) << c.name;
    }
    // A path that cannot be read has a kind of its own, apart from kUnknown, which is for bytes
    // that were read but not recognised, even when there are none.
    EXPECT_EQ(tFileSniffer((folder + QStringLiteral("/missing")).toStdString()).Sniff(),
              tFileSniffer::kUnreadable);
    // A folder cannot be read as a file either.
    EXPECT_EQ(tFileSniffer(folder.toStdString()).Sniff(), tFileSniffer::kUnreadable);
}

TEST(FileSniffer, HandBuiltHeads)
{
    struct tCase
    {
        const char* what;
        std::string bytes;
        int kind;
    };
    // Version fields are little-endian: E8 03 is 1000, the plain shapefile, and E9 03 is 1001,
    // another version. The bytes 00 80 are -32768 as a signed 16-bit number and so count as older
    // than 332; read as unsigned they would be 32768 and count as newer.
    const std::vector<tCase> cases = {
        {"MrSID", "msid\x01\x02", tFileSniffer::kMrSid},
        {"shapefile version 1001",
         Padded(Bytes({0, 0, 0x27, 0x0A}), 28) + Bytes({0xE9, 0x03, 0, 0}),
         tFileSniffer::kShapefileOtherVersion},
        {"shapefile", Padded(Bytes({0, 0, 0x27, 0x0A}), 28) + Bytes({0xE8, 0x03, 0, 0}),
         tFileSniffer::kShapefile},
        {"Dudu Dedezare older", Bytes({0, 0xAA, 0xCC, 0xDD, 0xFF, 6, 0}), tFileSniffer::kDuduOlder},
        {"Dudu Dedezare newer", Bytes({0, 0xAA, 0xCC, 0xDD, 0xFF, 7, 0}), tFileSniffer::kDuduNewer},
        {"RVX older", Bytes({0xFF, 0, 0, 0, 0x4B, 0x01}), tFileSniffer::kRvxOlder},  // 331
        {"RVX newer", Bytes({0xFF, 0, 0, 0, 0x4C, 0x01}), tFileSniffer::kRvxNewer},  // 332
        {"RVX negative version", Bytes({0xFF, 0, 0, 0, 0x00, 0x80}), tFileSniffer::kRvxOlder},
        {"BMP too short", "BM0123456789", tFileSniffer::kUnknown},
        {"two bytes II", "II", tFileSniffer::kTiff},
        {"DXF first line", "  0\r\nSECTION\r\n", tFileSniffer::kDxfCrLf},
        {"group code 1101", "1101\nX\n", tFileSniffer::kUnknown},
        {"group code without line end", "0", tFileSniffer::kUnknown},
        {"lower-case html", "<html><body></body></html>", tFileSniffer::kHtml},
        {"doctype", "<!doctype html><html>", tFileSniffer::kHtml},
        {"html with attributes", "<html lang=\"en\">", tFileSniffer::kUnknown},
        {"mixed-case declaration", "<?Xml version=\"1.0\"?><a/>", tFileSniffer::kUnknown},
        {"capital declaration", "<?XML version=\"1.0\"?><a/>", tFileSniffer::kXml},
        {"byte-order mark and blanks before XML", "\xEF\xBB\xBF \r\n\t<?xml version=\"1.0\"?><a/>",
         tFileSniffer::kXml},
        {"blank lines before HTML", "\n\n  <HTML>\n", tFileSniffer::kHtml},
        {"empty", "", tFileSniffer::kUnknown},
        {"text", "hello", tFileSniffer::kUnknown},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(SniffText(c.bytes), c.kind) << c.what;
    }
}

TEST(FileSniffer, MemoryModeMatchesFileMode)
{
    // The span given to the sniffer points into this string, so the string has to live until Sniff
    // returns.
    const std::string jpeg = Bytes({0xFF, 0xD8, 0xFF, 0xE0});
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
    EXPECT_EQ(tFileSniffer(std::span<const unsigned char>(data, jpeg.size())).Sniff(),
              tFileSniffer::kJpeg);
}
