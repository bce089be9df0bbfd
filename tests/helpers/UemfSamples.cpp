// Writes the metafile samples of UemfSampleShapes.h with libUEMF (Debian
// libuemf-dev): a second writer of placeable metafiles besides our own,
// whose files the player's tests play and hand to wmf2gd.
//
//   uemf_samples <folder> [<bitmap.bmp>...]
//
// writes shapes.wmf, slots.wmf, isotropic.wmf, scaled.wmf, records.wmf and a
// dib-<name>.wmf for each BMP file named (its bitmap header and bits,
// whatever they hold, in one StretchDIB record). Exit status 0 when every file was written.

#include "UemfSampleShapes.h"

#include <uemf.h>
#include <uwmf.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace uemf_samples;

// WMF coordinates are signed 16-bit, so the cast holds only for -32768 to 32767. The largest value
// used here is the 2000-unit width of the isotropic window.
U_POINT16 P(int x, int y)
{
    return U_POINT16{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

// Gives the corners of a shape's box, not its origin and size. Records that want a size, such as
// PatBlt, must subtract the corners themselves.
U_RECT16 R(const tShape& s)
{
    return U_RECT16{static_cast<int16_t>(s.left), static_cast<int16_t>(s.top),
                    static_cast<int16_t>(s.right), static_cast<int16_t>(s.bottom)};
}

U_COLORREF Colour(const tRgb& c)
{
    return U_RGB(c.r, c.g, c.b);
}

/// One file being written: its records and its object table.
class tSample
{
public:
    // Each writer function makes one tSample, sets the window, creates and selects objects, adds
    // its drawing records and ends with Finish. The steps here are chained through m_ok: if the
    // file or the object table can't be started, the header is not appended and m_ok stays false
    // from then on.
    explicit tSample(const std::string& path)
    {
        m_ok = wmf_start(path.c_str(), 4096, 4096, &m_track) == 0
               && wmf_htable_create(32, 32, &m_handles) == 0;
        U_PAIRF size{1.0F, 1.0F};  // an inch at 1000 units an inch
        m_ok = m_ok
               && wmf_header_append(reinterpret_cast<U_METARECORD*>(U_WMRHEADER_set(&size, 1000)),
                                    m_track, 1)
                      == 0;
    }
    // Frees only the library's bookkeeping and completes nothing: a sample destroyed without
    // Finish has no end record. The null checks cover a constructor that failed before both
    // pointers were set.
    ~tSample()
    {
        if (m_track != nullptr) {
            (void)wmf_free(&m_track);
        }
        if (m_handles != nullptr) {
            (void)wmf_htable_free(&m_handles);
        }
    }
    // The two raw pointers are owned, so a copy would make both destructors free the same track
    // and table.
    tSample(const tSample&) = delete;
    tSample& operator=(const tSample&) = delete;

    /// Appends a record and frees it; a record not appended is freed too.
    void Add(char* record)
    {
        // A builder that could not make its record hands over null. That counts as a failure of
        // the whole file, so callers can nest builder calls without checking each one.
        if (record == nullptr) {
            m_ok = false;
            return;
        }
        // After the first failure nothing more is appended, but this method still owns the record
        // it was given and has to free it.
        if (!m_ok) {
            std::free(record);
            return;
        }
        // The last argument, 1, passes the record to the library to free. AddRaw passes 0 because
        // its bytes belong to a vector.
        m_ok = wmf_append(reinterpret_cast<U_METARECORD*>(record), m_track, 1) == 0;
    }
    /// A record built here (its size in words first).
    void AddRaw(std::vector<char> record)
    {
        // Copied into the file's buffer; the vector stays ours.
        m_ok = m_ok && wmf_append(reinterpret_cast<U_METARECORD*>(record.data()), m_track, 0) == 0;
    }
    // The mapping mode goes first because a window extent has an effect only in the isotropic and
    // anisotropic modes. With the extent at kFrame, one logical unit is one unit of the placeable
    // frame.
    void Window(int mapMode, int width, int height)
    {
        Add(U_WMRSETMAPMODE_set(static_cast<uint16_t>(mapMode)));
        Add(U_WMRSETWINDOWORG_set(P(0, 0)));
        Add(U_WMRSETWINDOWEXT_set(P(width, height)));
    }
    // The library picks a free entry in the handle table and reports it through slot, while the
    // same call builds the create record. The object is only created here; it draws nothing until
    // Select is called with the returned slot.
    uint32_t Pen(const tRgb& c)
    {
        uint32_t slot = 0;
        Add(wcreatepenindirect_set(&slot, m_handles, U_PEN_set(U_PS_SOLID, 0, Colour(c))));
        return slot;
    }
    uint32_t Brush(const tRgb& c)
    {
        uint32_t slot = 0;
        Add(wcreatebrushindirect_set(&slot, m_handles, U_WLOGBRUSH_set(U_BS_SOLID, Colour(c), 0)));
        return slot;
    }
    uint32_t Font(int height)
    {
        uint32_t slot = 0;
        char face[] = "Arial";
        // A negative height asks for the height of the characters rather than of the whole cell,
        // so Font(100) writes -100.
        U_FONT* font = U_FONT_set(static_cast<int16_t>(-height), 0, 0, 0, U_FW_NORMAL, 0, 0, 0,
                                  U_ANSI_CHARSET, 0, 0, 0, 0, face);
        Add(wcreatefontindirect_set(&slot, m_handles, font));
        // Add frees the create record but not this separate font description, which is released
        // here once the record has been built from it.
        std::free(font);
        return slot;
    }
    void Select(uint32_t slot) { Add(wselectobject_set(slot, m_handles)); }
    [[nodiscard]] WMFHANDLES* Handles() const { return m_handles; }
    // Takes the slot by reference because the library wants its address. Deleting also frees the
    // table entry, so the next object created can reuse the number, which WriteSlots relies on.
    void Delete(uint32_t& slot) { Add(wdeleteobject_set(&slot, m_handles)); }

    /// The frame's outline, a black line around the whole frame: where
    /// wmf2gd, which maps the drawing's extent onto its picture, finds the
    /// frame.
    void Outline()
    {
        // Rectangle fills with the current brush as well as drawing its edge. Without the hollow
        // brush this last record would paint over everything drawn before it.
        uint32_t hollow = 0;
        Add(wcreatebrushindirect_set(&hollow, m_handles,
                                     U_WLOGBRUSH_set(U_BS_NULL, U_RGB(0, 0, 0), 0)));
        Select(hollow);
        Select(Pen({0, 0, 0}));
        Add(U_WMRRECTANGLE_set(U_RECT16{0, 0, kFrame, kFrame}));
    }

    // Reports on the whole file: m_ok is false if any earlier record failed, and then wmf_finish
    // is not called. Call it once, after the last drawing record, as it appends the end-of-file
    // record.
    bool Finish()
    {
        Add(U_WMREOF_set());
        return m_ok && wmf_finish(m_track) == 0;
    }

private:
    WMFTRACK* m_track = nullptr;
    WMFHANDLES* m_handles = nullptr;
    bool m_ok = false;
};

bool WriteShapes(const std::string& folder)
{
    tSample w(folder + "/shapes.wmf");
    w.Window(U_MM_ANISOTROPIC, kFrame, kFrame);
    w.Select(w.Pen({0, 0, 0}));
    w.Select(w.Brush(kFill));
    // Both squares of the PolyPolygon run in the same direction, so the hole stays open only under
    // the alternate rule; a winding fill would paint it.
    w.Add(U_WMRSETPOLYFILLMODE_set(U_ALTERNATE));
    w.Add(U_WMRSETBKMODE_set(U_TRANSPARENT));
    w.Add(U_WMRSETTEXTCOLOR_set(U_RGB(0, 0, 0)));
    w.Add(U_WMRSETTEXTALIGN_set(U_TA_LEFT | U_TA_TOP));
    w.Select(w.Font(100));
    // The name in the table chooses the record. An entry whose name matches no branch is skipped
    // without an error, so a new shape needs a branch here too.
    for (const tShape& s : kShapes) {
        const std::string name = s.name;
        // The apex of the triangle: for the Polygon box, (550 + 700) / 2 = 625.
        const int cx = (s.left + s.right) / 2;
        if (name == "Rectangle") {
            w.Add(U_WMRRECTANGLE_set(R(s)));
        } else if (name == "Ellipse") {
            w.Add(U_WMRELLIPSE_set(R(s)));
        } else if (name == "Polygon") {
            const U_POINT16 points[] = {P(s.left, s.bottom), P(cx, s.top), P(s.right, s.bottom)};
            w.Add(U_WMRPOLYGON_set(3, points));
        } else if (name == "PolyPolygon") {
            // The first four points follow the table's box, but the hole is written as fixed
            // numbers. Moving the box in the table means moving the hole here as well.
            const U_POINT16 points[] = {
                P(s.left, s.top), P(s.right, s.top), P(s.right, s.bottom), P(s.left, s.bottom),
                P(850, 100),      P(900, 100),       P(900, 150),          P(850, 150)};
            const uint16_t counts[] = {4, 4};
            w.Add(U_WMRPOLYPOLYGON_set(2, counts, points));
        } else if (name == "Polyline") {
            const U_POINT16 points[] = {P(50, 450), P(100, 300), P(150, 450), P(200, 300)};
            w.Add(U_WMRPOLYLINE_set(4, points));
        } else if (name == "LineTo") {
            w.Add(U_WMRMOVETO_set(P(s.left, s.top)));
            w.Add(U_WMRLINETO_set(P(s.right, s.bottom)));
        } else if (name == "Arc" || name == "Pie" || name == "Chord") {
            // The table holds only the inked upper half, while the record needs the box of the
            // full ellipse. For the Arc, top 300 and bottom 375 give a full bottom of 2 * 375 -
            // 300 = 450.
            const int mid = s.bottom;  // the ellipse's centre line
            const tShape ellipse{s.name, s.left, s.top, s.right, 2 * mid - s.top, false};
            const U_POINT16 east = P(s.right, mid);
            const U_POINT16 west = P(s.left, mid);
            w.Add(name == "Arc"   ? U_WMRARC_set(east, west, R(ellipse))
                  : name == "Pie" ? U_WMRPIE_set(east, west, R(ellipse))
                                  : U_WMRCHORD_set(east, west, R(ellipse)));
        } else if (name == "TextOut") {
            char text[] = "Abc";
            w.Add(U_WMRTEXTOUT_set(P(s.left, s.top), text));
        } else if (name == "ExtTextOut") {
            const char text[] = "Abc";
            // With options 0 the text is neither clipped to the rectangle nor given an opaque
            // background, and the null advances leave the spacing to the font.
            w.Add(U_WMREXTTEXTOUT_set(P(s.left, s.top), 3, 0, text, nullptr, R(s)));
        }
    }
    w.Outline();
    return w.Finish();
}

bool WriteSlots(const std::string& folder)
{
    tSample w(folder + "/slots.wmf");
    w.Window(U_MM_ANISOTROPIC, kFrame, kFrame);
    uint32_t red = w.Pen(kSlotRed);
    const uint32_t green = w.Brush(kSlotGreen);
    // The deletion has to come before the blue brush is created, otherwise no slot is free to be
    // reused and the sample no longer tests reuse.
    w.Delete(red);
    const uint32_t blue = w.Brush(kSlotBlue);  // the lowest free slot: the red pen's
    w.Select(w.Pen({0, 0, 0}));
    w.Select(blue);
    w.Add(U_WMRRECTANGLE_set(R(kSlotA)));
    w.Add(U_WMRSAVEDC_set());
    w.Select(green);
    w.Add(U_WMRRECTANGLE_set(R(kSlotB)));
    // Restoring brings the blue brush back, so C is blue like A. A player that leaves selected
    // objects out of the saved state would paint C green.
    w.Add(U_WMRRESTOREDC_set(-1));
    w.Add(U_WMRRECTANGLE_set(R(kSlotC)));
    w.Outline();
    return w.Finish();
}

bool WriteIsotropic(const std::string& folder)
{
    tSample w(folder + "/isotropic.wmf");
    w.Window(U_MM_ISOTROPIC, kIsoWindowWidth, kIsoWindowHeight);
    w.Select(w.Brush(kFill));
    // The scales are 1000 / 2000 = 0.5 across and 1000 / 1000 = 1 down. Isotropic mapping uses 0.5
    // for both, so the rectangle covers 1000 by 500 units of the frame.
    w.Add(U_WMRRECTANGLE_set(U_RECT16{0, 0, kIsoWindowWidth, kIsoWindowHeight}));
    return w.Finish();
}

bool WriteScaled(const std::string& folder)
{
    tSample w(folder + "/scaled.wmf");
    w.Window(U_MM_ANISOTROPIC, kFrame, kFrame);
    w.Select(w.Brush(kFill));
    const auto twice = [](const tShape& s) {
        return U_RECT16{static_cast<int16_t>(2 * s.left), static_cast<int16_t>(2 * s.top),
                        static_cast<int16_t>(2 * s.right), static_cast<int16_t>(2 * s.bottom)};
    };
    w.Add(U_WMRSAVEDC_set());
    // The denominators come first, then the numerators: the window extent grows from 1000 to 2000,
    // so each logical unit covers half as much. The rectangle written at (100, 600)-(300, 800)
    // lands on (50, 300)-(150, 400).
    w.Add(U_WMRSCALEWINDOWEXT_set(P(1, 1), P(2, 2)));
    w.Add(U_WMRRECTANGLE_set(twice(kScaledWindow)));
    w.Add(U_WMRRESTOREDC_set(-1));
    w.Add(U_WMRSAVEDC_set());
    // The pairs are swapped here, which halves the viewport instead. The restore before it
    // matters: with both scalings in force the shape would shrink to a quarter.
    w.Add(U_WMRSCALEVIEWPORTEXT_set(P(2, 2), P(1, 1)));
    w.Add(U_WMRRECTANGLE_set(twice(kScaledViewport)));
    w.Add(U_WMRRESTOREDC_set(-1));

    w.Outline();
    return w.Finish();
}

bool WriteRecords(const std::string& folder)
{
    tSample w(folder + "/records.wmf");
    w.Window(U_MM_ANISOTROPIC, kFrame, kFrame);
    uint32_t nothing = 0;
    w.Add(wcreatepenindirect_set(&nothing, w.Handles(), U_PEN_set(U_PS_NULL, 0, U_RGB(0, 0, 0))));
    w.Select(nothing);
    const uint32_t blue = w.Brush(kFill);
    const uint32_t red = w.Brush(kSlotRed);
    w.Select(blue);
    const auto larger = [](const tShape& s) {
        return U_RECT16{static_cast<int16_t>(s.left - 50), static_cast<int16_t>(s.top - 50),
                        static_cast<int16_t>(s.right + 50), static_cast<int16_t>(s.bottom + 50)};
    };

    // Clip records combine with the clip already in force. Without a save and restore around each
    // case, the next clip rectangle would be intersected with this one and leave nothing to paint.
    w.Add(U_WMRSAVEDC_set());
    w.Add(U_WMRINTERSECTCLIPRECT_set(R(kClipIntersect)));
    w.Add(U_WMRRECTANGLE_set(larger(kClipIntersect)));
    w.Add(U_WMRRESTOREDC_set(-1));

    w.Add(U_WMRSAVEDC_set());
    w.Add(U_WMREXCLUDECLIPRECT_set(R(kClipHole)));
    w.Add(U_WMRRECTANGLE_set(R(kClipExcluded)));
    w.Add(U_WMRRESTOREDC_set(-1));

    w.Add(U_WMRSAVEDC_set());
    w.Add(U_WMRINTERSECTCLIPRECT_set(R(kClipBeforeOffset)));
    w.Add(U_WMROFFSETCLIPRGN_set(P(kClipOffset, kClipOffset)));
    // Spans (600, 50)-(850, 300), which covers the clip both before and after its move. Where the
    // ink appears therefore shows whether the offset was applied.
    w.Add(U_WMRRECTANGLE_set(U_RECT16{kClipBeforeOffset.left, kClipBeforeOffset.top,
                                      kClipOffsetShape.right + 50, kClipOffsetShape.bottom + 50}));
    w.Add(U_WMRRESTOREDC_set(-1));

    w.Add(U_WMRROUNDRECT_set(kRoundCorner, kRoundCorner, R(kRoundRect)));

    // PatBlt takes an origin and a size, so the box (650, 300)-(950, 450) becomes 300 by 150
    // units.
    const auto patBlt = [&](const tShape& s, uint32_t rop) {
        w.Add(U_WMRPATBLT_set(P(s.left, s.top), P(s.right - s.left, s.bottom - s.top), rop));
    };
    patBlt(kPatCopy, U_PATCOPY);
    // Inverts what is already there, so it must follow the blue copy.
    patBlt(kPatInverted, U_DSTINVERT);
    patBlt(kPatBlack, U_BLACKNESS);

    const tShape rops[] = {kRopNot, kRopMerge, kRopNop, kRopMask};
    const uint16_t modes[] = {U_R2_NOT, U_R2_MERGEPEN, U_R2_NOP, U_R2_MASKPEN};
    // One blue strip from x = 50 to 450 lies under all four squares. It has to be painted before
    // the red brush is selected, since PATCOPY uses the current brush.
    patBlt(tShape{"under", kRopNot.left, kRopNot.top, kRopMask.right, kRopMask.bottom, false},
           U_PATCOPY);
    w.Select(red);
    // modes and rops are paired by index, so the two arrays must keep the same order and length.
    for (std::size_t i = 0; i < 4; ++i) {
        w.Add(U_WMRSETROP2_set(modes[i]));
        w.Add(U_WMRRECTANGLE_set(R(rops[i])));
    }
    // Back to plain copying, so that the last square's operation does not carry over to the
    // drawing that follows.
    w.Add(U_WMRSETROP2_set(U_R2_COPYPEN));

    w.Add(U_WMRSETPIXEL_set(Colour(kSlotRed), P(kPixelX, kPixelY)));

    w.Add(U_WMRSETBKMODE_set(U_TRANSPARENT));
    w.Add(U_WMRSETTEXTCOLOR_set(U_RGB(0, 0, 0)));
    // The opaque option fills its rectangle with this colour even though the background mode is
    // transparent.
    w.Add(U_WMRSETBKCOLOR_set(Colour(kTextBackground)));
    w.Add(U_WMRSETTEXTALIGN_set(U_TA_LEFT | U_TA_TOP));
    w.Select(w.Font(100));
    const char abc[] = "Abc";
    // libUEMF writes this rectangle last field first; the format (and
    // libwmf's reader) has it left, top, right, bottom: handed over
    // reversed, the file holds it so.
    const U_RECT16 reversed{kOpaqueText.bottom, kOpaqueText.right, kOpaqueText.top,
                            kOpaqueText.left};
    w.Add(U_WMREXTTEXTOUT_set(P(kOpaqueText.left, kOpaqueText.top), 3, U_ETO_OPAQUE | U_ETO_CLIPPED,
                              abc, nullptr, reversed));
    const char spaced[] = "III";
    // One advance per character: the three letters start at x = 300, 500 and 700.
    int16_t advances[] = {kSpacedAdvance, kSpacedAdvance, kSpacedAdvance};
    w.Add(U_WMREXTTEXTOUT_set(P(kSpacedText.left, kSpacedText.top), 3, 0, spaced, advances,
                              R(kSpacedText)));
    w.Outline();
    return w.Finish();
}

// Writes the low byte first, as WMF stores its words: 1000 (0x03E8) goes out as E8 03.
void Put16(std::vector<char>& out, unsigned v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Reads a little-endian number by starting at its highest byte. Bytes past the end count as zero,
// so a truncated bitmap header gives small or zero fields rather than an out-of-range access. The
// cast to unsigned char stops a byte of 0x80 or more from being sign-extended.
unsigned Read(const std::vector<char>& b, std::size_t at, int bytes)
{
    unsigned v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        const std::size_t k = at + static_cast<std::size_t>(i);
        v = (v << 8) | (k < b.size() ? static_cast<unsigned char>(b[k]) : 0U);
    }
    return v;
}

bool WriteDib(const std::string& folder, const std::string& bmp)
{
    std::ifstream in(bmp, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first 14 bytes are the BMP file header, which a DIB does not carry. A file that could
    // not be opened reads as empty and is refused here too, before any output is started.
    if (file.size() <= 14) {
        return false;
    }
    // A header size of 12 marks the old core header, whose width and height are 16-bit fields next
    // to each other; the later headers hold them as 32-bit fields.
    const bool core = Read(file, 14, 4) == 12;
    const unsigned width = core ? Read(file, 18, 2) : Read(file, 18, 4);
    const unsigned height = core ? Read(file, 20, 2) : Read(file, 22, 4);
    // A negative height marks a bitmap stored top row first. The record's source height takes the
    // magnitude, while the DIB header copied below keeps the sign.
    const int h =
        static_cast<int>(height) < 0 ? -static_cast<int>(height) : static_cast<int>(height);
    // META_STRETCHDIB: size, 0x0F43, raster operation, colour usage, source
    // height, width, y, x, destination height, width, y, x, then the DIB.
    std::vector<char> record(6);
    Put16(record, U_SRCCOPY & 0xFFFF);
    Put16(record, U_SRCCOPY >> 16);
    Put16(record, U_DIB_RGB_COLORS);
    Put16(record, static_cast<unsigned>(h) & 0xFFFF);
    Put16(record, width & 0xFFFF);
    Put16(record, 0);
    Put16(record, 0);
    Put16(record, kFrame);
    Put16(record, kFrame);
    Put16(record, 0);
    Put16(record, 0);
    record.insert(record.end(), file.begin() + 14, file.end());
    // Record sizes count 16-bit words, so an odd length is padded. A 41-byte DIB after the 28
    // bytes of fields makes 69 bytes, padded to 70, and the size written is 35.
    if (record.size() % 2 != 0) {
        record.push_back(0);
    }
    const std::size_t words = record.size() / 2;
    record[0] = static_cast<char>(words & 0xFF);
    record[1] = static_cast<char>((words >> 8) & 0xFF);
    record[2] = static_cast<char>((words >> 16) & 0xFF);
    record[3] = static_cast<char>((words >> 24) & 0xFF);
    record[4] = 0x43;
    record[5] = 0x0F;

    // With no slash in the path, find_last_of gives npos and adding 1 wraps to 0, which keeps the
    // whole name. Only the last extension is cut, so "a.b.bmp" becomes "dib-a.b.wmf".
    std::string name = bmp.substr(bmp.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    tSample w(folder + "/dib-" + name + ".wmf");
    w.Window(U_MM_ANISOTROPIC, kFrame, kFrame);
    w.AddRaw(std::move(record));
    w.Select(w.Brush(kFill));
    w.Add(U_WMRRECTANGLE_set(R(kAfterDib)));
    w.Outline();
    return w.Finish();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: uemf_samples <folder> [<bitmap.bmp>...]\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The chain stops at the first sample that fails, so the later fixed samples are then not
    // written. The folder must already exist, as nothing here creates it.
    bool ok = WriteShapes(folder) && WriteSlots(folder) && WriteIsotropic(folder)
              && WriteScaled(folder) && WriteRecords(folder);
    for (int i = 2; i < argc; ++i) {
        // WriteDib stands before ok so that each bitmap is still tried after an earlier failure;
        // the other way round, the short circuit would skip it.
        ok = WriteDib(folder, argv[i]) && ok;
    }
    return ok ? 0 : 1;
}
