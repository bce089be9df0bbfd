// Writes the program's three metafile resources as placeable metafiles:
// metafile168.wmf, the maker's logo on raster devices (a filled emblem and
// the name); metafile169.wmf, the same for plotters (outlines only); and
// metafile170.wmf, the application label. Each is 6880 × 1600 or
// 3200 × 450 units of 1440 an inch, drawn in the anisotropic mode.
// Runs at build time:  velmor_make_metafiles <output folder>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <vector>

namespace {

// Collects metafile records in memory, because the headers in front of them need totals known only
// at the end: the length, the number of objects and the largest record. Pen, Brush and Font each
// create an object; as none is ever deleted, objects are numbered 0, 1, 2 in the order of these
// calls, and select records refer to them by that number.
class tWriter
{
public:
    // Words go out in the order given, which for most records is the reverse of the drawing call's
    // arguments: a window extent is height, then width. Each value is cut to its low 16 bits.
    void Record(std::uint16_t function, std::initializer_list<int> words)
    {
        std::vector<std::uint8_t> params;
        for (const int w : words) {
            Put16(params, static_cast<std::uint16_t>(w));
        }
        Raw(function, params);
    }
    // Record sizes count 16-bit words, including two for the size itself and one for the function.
    // An odd byte count is padded first: the text "Korvane" has 8 + 7 = 15 bytes, padded to 16, so
    // its size is 3 + 8 = 11.
    void Raw(std::uint16_t function, std::vector<std::uint8_t> params)
    {
        if (params.size() % 2 != 0) {
            params.push_back(0);
        }
        Put32(m_records, static_cast<std::uint32_t>(3 + params.size() / 2));
        Put16(m_records, function);
        m_records.insert(m_records.end(), params.begin(), params.end());
        m_maxRecord =
            std::max<std::uint32_t>(m_maxRecord, static_cast<std::uint32_t>(3 + params.size() / 2));
    }
    void Pen(int style, int width, std::uint32_t colour)
    {
        std::vector<std::uint8_t> p;
        Put16(p, static_cast<std::uint16_t>(style));
        Put16(p, static_cast<std::uint16_t>(width));
        // The width is stored as a point, whose second coordinate is unused.
        Put16(p, 0);
        Put32(p, colour);
        Raw(0x02FA, p);
        ++m_objects;
    }
    void Brush(int style, std::uint32_t colour)
    {
        std::vector<std::uint8_t> p;
        Put16(p, static_cast<std::uint16_t>(style));
        Put32(p, colour);
        Put16(p, 0);
        Raw(0x02FC, p);
        ++m_objects;
    }
    void Font(int height, int weight, const char* face)
    {
        std::vector<std::uint8_t> p;
        // A negative height asks for the height of the characters, not of the whole line cell.
        Put16(p, static_cast<std::uint16_t>(-height));
        for (const int v : {0, 0, 0, weight}) {
            Put16(p, static_cast<std::uint16_t>(v));
        }
        for (const int b : {0, 0, 0, 0, 0, 0, 0, 0x22}) {
            p.push_back(static_cast<std::uint8_t>(b));
        }
        for (const char* c = face; *c != 0; ++c) {
            p.push_back(static_cast<std::uint8_t>(*c));
        }
        p.push_back(0);
        Raw(0x02FB, p);
        ++m_objects;
    }
    // The length written is that of the text without the padding byte Raw may add. The options
    // word is 0, so no rectangle stands between it and the characters.
    void Text(int x, int y, const QByteArray& text)
    {
        std::vector<std::uint8_t> p;
        Put16(p, static_cast<std::uint16_t>(y));
        Put16(p, static_cast<std::uint16_t>(x));
        Put16(p, static_cast<std::uint16_t>(text.size()));
        Put16(p, 0);
        p.insert(p.end(), text.begin(), text.end());
        Raw(0x0A32, p);
    }

    /// The placeable header, the metafile header, the records and the end.
    [[nodiscard]] QByteArray Bytes(int width, int height)
    {
        // The end record joins the others here, so Bytes is to be called once per writer, after
        // the last drawing record.
        Record(0x0000, {});
        std::vector<std::uint8_t> out;
        Put32(out, 0x9AC6CDD7u);
        Put16(out, 0);
        for (const int v : {0, 0, width, height}) {
            Put16(out, static_cast<std::uint16_t>(v));
        }
        Put16(out, 1440);
        Put32(out, 0);
        // The checksum: the exclusive-or of the ten words before it.
        std::uint16_t sum = 0;
        // This runs over everything in `out`, so it must come before any word of the metafile
        // header is added.
        for (std::size_t i = 0; i < out.size(); i += 2) {
            sum ^= static_cast<std::uint16_t>(out[i] | (out[i + 1] << 8));
        }
        Put16(out, sum);
        Put16(out, 1);
        Put16(out, 9);
        Put16(out, 0x0300);
        // Length in words: 9 for this header plus the records. The 22 bytes of the placeable
        // header are not counted.
        Put32(out, static_cast<std::uint32_t>(9 + m_records.size() / 2));
        Put16(out, static_cast<std::uint16_t>(m_objects));
        Put32(out, m_maxRecord);
        Put16(out, 0);
        out.insert(out.end(), m_records.begin(), m_records.end());
        return {reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size())};
    }

private:
    // Low byte first, whatever the machine's own order; Put32 likewise puts the low word first, so
    // 0x9AC6CDD7 becomes D7 CD C6 9A.
    static void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
    {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    static void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
    {
        Put16(out, static_cast<std::uint16_t>(v));
        Put16(out, static_cast<std::uint16_t>(v >> 16));
    }

    std::vector<std::uint8_t> m_records;
    int m_objects = 0;
    // Starts at 3 words, the size of a record without parameters such as the end record.
    std::uint32_t m_maxRecord = 3;
};

constexpr std::uint32_t kInk = 0x00603010;  // a dark blue, as 0x00BBGGRR
constexpr std::uint32_t kWhite = 0x00FFFFFF;

/// The maker's logo: an emblem of two nested diamonds and the name.
QByteArray Logo(bool plotter)
{
    tWriter w;
    w.Record(0x0103, {8});
    w.Record(0x020B, {0, 0});
    w.Record(0x020C, {1600, 6880});
    // The order of these four calls fixes the numbers selected below: pen 0, ink brush 1, white
    // brush 2, font 3. For plotters, brush style 1 is hollow and pen width 0 gives the thinnest
    // line, which leaves outlines.
    w.Pen(0, plotter ? 0 : 40, kInk);
    w.Brush(plotter ? 1 : 0, kInk);
    w.Brush(plotter ? 1 : 0, kWhite);
    w.Font(1000, 700, "Arial");
    w.Record(0x012D, {0});
    w.Record(0x012D, {1});
    // Polygon points are a count and then x, y pairs, not reversed. The large diamond must come
    // before the small one, whose white filling would otherwise be covered.
    w.Record(0x0324, {4, 800, 100, 1500, 800, 800, 1500, 100, 800});
    w.Record(0x012D, {2});
    w.Record(0x0324, {4, 800, 450, 1150, 800, 800, 1150, 450, 800});
    w.Record(0x012D, {3});
    // Transparent background, so that the text does not paint a box behind its letters.
    w.Record(0x0102, {1});
    // Text takes its own colour, not the pen's, as two words with the low one first: 0x3010, then
    // 0x0060.
    w.Record(0x0209, {static_cast<int>(kInk & 0xFFFF), static_cast<int>(kInk >> 16)});
    w.Record(0x012E, {24});  // left, baseline
    w.Text(1800, 1150, QByteArrayLiteral("Korvane"));
    return w.Bytes(6880, 1600);
}

/// The application label.
QByteArray Label()
{
    tWriter w;
    w.Record(0x0103, {8});
    w.Record(0x020B, {0, 0});
    w.Record(0x020C, {450, 3200});
    w.Font(340, 700, "Arial");
    // The font is the sole object of this writer, hence number 0.
    w.Record(0x012D, {0});
    w.Record(0x0102, {1});
    w.Record(0x0209, {static_cast<int>(kInk & 0xFFFF), static_cast<int>(kInk >> 16)});
    w.Record(0x012E, {0});  // left, top
    w.Text(0, 20, QByteArrayLiteral("GPS Wendelmoor"));
    return w.Bytes(3200, 450);
}

bool Write(const QDir& folder, const QString& name, const QByteArray& bytes)
{
    QFile file(folder.filePath(name));
    // A short write counts as a failure too.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmor_make_metafiles <output folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    // The first failure ends the chain; files written before it stay in the folder.
    if (!Write(folder, QStringLiteral("metafile168.wmf"), Logo(false))
        || !Write(folder, QStringLiteral("metafile169.wmf"), Logo(true))
        || !Write(folder, QStringLiteral("metafile170.wmf"), Label())) {
        std::fprintf(stderr, "cannot write the metafiles into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
