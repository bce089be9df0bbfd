/*
 * Pins down how layer style entries are ordered, stored and changed. Keys sort by kind word and
 * then by name, and that order is also the order of the entries in the saved file, whose bytes are
 * compared with hand-built ones. Reading is checked on whole, damaged and newer files, saving on
 * what it does to a file it could not read. The last tests cover where new entries get their first
 * values and which edits a table takes over from its edited copy.
 */
#include "backgrounds/LayerStyles.h"
#include "comui/app/LibraryServices.h"
#include "core/settings/CommonServices.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The blanks in the text only group the bytes by field.
QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Entries go in as in use unless told otherwise, because Write leaves out those that are not. The
// reference stays good after the move, as only the ownership changes hands.
template <class T>
T& Add(CLayerStyleTable& table, const tLayerKey& key, bool inUse = true)
{
    auto entry = MakeLayerStyle(key, true);
    auto* typed = dynamic_cast<T*>(entry.get());
    EXPECT_NE(typed, nullptr);
    entry->inUse = inUse;
    EXPECT_TRUE(table.Insert(std::move(entry)));
    return *typed;
}

TEST(LayerKey, KindWordAndOrder)
{
    const tLayerKey area(2, -1, u"x"_qs, true);
    // The source kind has five bits: -1 is kept as 31, and 31 * 32 + 2 = 994 = 0x3E2. It reads
    // back as -1, while 15 stays 15.
    EXPECT_EQ(area.GetKindWord(), 0x3E2u);
    EXPECT_EQ(area.GetLayerKind(), 2);
    EXPECT_EQ(area.GetSourceKind(), -1);
    EXPECT_EQ(area.GetFlags(), tLayerKey::kNotInLibrary);
    EXPECT_EQ(tLayerKey(1, 15, {}, false).GetSourceKind(), 15);
    // The signed word first, then the bytes unsigned; the flags not at all.
    EXPECT_TRUE(tLayerKey(0x80000003U, "z") < tLayerKey(0, "a"));
    EXPECT_TRUE(tLayerKey(3, "Z") < tLayerKey(3, "a"));
    // The first byte, 0xC3, is above "a" (0x61) only when bytes are compared unsigned; as signed
    // chars the order would turn round.
    EXPECT_TRUE(tLayerKey(3, "a") < tLayerKey(3, "\xC3\xA4"));
    EXPECT_TRUE(tLayerKey(3, "a") < tLayerKey(3, "ab"));
    // The left key has the flag and the right one has not, and they are still equal.
    EXPECT_TRUE(tLayerKey(2, -1, u"x"_qs, true) == tLayerKey(0x3E2U, "x"));
}

TEST(LayerStyleFile, ASavedTableIsTheHandBuiltBytes)
{
    CLayerStyleTable table;
    table.SetMode(CLayerStyleTable::kEachLayer);
    table.SetMonochrome(true);
    Add<tPointLayerStyle>(table, tLayerKey(0, 6, u"pts"_qs, false)).symbolNumber = 7;
    auto& line = Add<tLineLayerStyle>(table, tLayerKey(1, 2, u"L"_qs, false));
    line.width = 3;
    line.colour = tColor(255, 0, 0);
    line.lineFlag = false;
    line.visible = false;
    auto& area = Add<tAreaLayerStyle>(table, tLayerKey(2, -1, u"A"_qs, false));
    area.fillMode = tAreaLayerStyle::kHatchFill;
    area.fillColour = tColor(1, 2, 3);
    Add<tLayerStyle>(table, tLayerKey(3, 2, QString(300, u'n'), false));
    Add<tLayerStyle>(table, tLayerKey(4, 11, u"img"_qs, false));
    Add<tLayerStyle>(table, tLayerKey(0x80000003U, "neg"));
    // Not in use, so it must not turn up in the bytes below.
    Add<tPointLayerStyle>(table, tLayerKey(0, 0, u"unused"_qs, false), false);

    // Numbers are little-endian: the version 0201 is 258, followed by the mode and the monochrome
    // byte. Each entry then has its kind word in four bytes, the length of its name, the name and
    // the visible byte, followed by the fields of its kind. A name too long for one length byte
    // has ff and then two bytes: 2c01 is 300. The entries stand in key order, not in the order
    // they were added.
    const QByteArray expected =
        Hex("0201 00 01"
            "03000080 03 6e6567 01"            // kind word negative: first
            "41000000 01 4c 00  03 ff0000 00"  // line, hidden, markers
            "43000000 ff 2c01")
        + QByteArray(300, 'n')
        + Hex("01"                                            // layer with a 300-byte name
              "c0000000 03 707473 01  07000000"               // point, symbol 7
              "64010000 03 696d67 01"                         // image
              "e2030000 01 41 01  01 000000 01  02 010203");  // area, source -1
    // Compared as hex text so that a failure shows the differing bytes in readable form.
    EXPECT_EQ(table.Write().toHex(' '), expected.toHex(' '));

    CLayerStyleTable back;
    ASSERT_TRUE(back.Read(expected));
    EXPECT_EQ(back.Write(), expected);
    // Seven entries were added and the unused one was not written.
    EXPECT_EQ(back.GetCount(), 6u);
    EXPECT_TRUE(back.IsMonochrome());
    EXPECT_EQ(back.GetMode(), 0);
}

TEST(LayerStyleFile, DamagedFilesKeepWhatWasRead)
{
    const QByteArray header = Hex("0201 02 00");
    // Kind word 0, the name "P", visible, symbol number 5; the loop looks for that 5 to see that
    // the first entry survived.
    const QByteArray point = Hex("00000000 01 50 01 05000000");
    const QByteArray layer = Hex("03000000 01 4c 00");
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool whole;
        std::size_t entries;
        int mode;
        bool monochrome;
    };
    // Entries read before the damage stay, and what follows it is not read: after layer kind 5
    // even the sound entry behind it is left out. A layer entry here has 7 bytes, so left(6) cuts
    // off its visible byte. Where no usable header is found the table keeps its starting state,
    // mode 1 without monochrome; an unknown mode 9 also ends as 1, but the rest of that file
    // counts.
    const Case cases[] = {
        {"whole", header + point + layer, true, 2, 2, false},
        {"version 257: no monochrome byte", Hex("0101 00") + point, true, 1, 0, false},
        {"version 0", Hex("0000 01") + point, true, 1, 1, false},
        {"ends inside an entry", header + point + layer.left(6), false, 1, 2, false},
        {"a name past the end", header + point + Hex("03000000 c8 4c4c"), false, 1, 2, false},
        {"layer kind 5 ends it", header + point + Hex("05000000 00 01") + layer, false, 1, 2,
         false},
        {"version 259 ignored", Hex("0301 00 01") + point, false, 0, 1, false},
        {"empty", QByteArray(), false, 0, 1, false},
        {"header only", Hex("0201"), false, 0, 1, false},
        {"mode 9", Hex("0201 09 01"), true, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLayerStyleTable table;
        EXPECT_EQ(table.Read(c.bytes), c.whole);
        EXPECT_EQ(table.GetCount(), c.entries);
        EXPECT_EQ(table.GetMode(), c.mode);
        EXPECT_EQ(table.IsMonochrome(), c.monochrome);
        if (c.entries > 0) {
            EXPECT_EQ(dynamic_cast<tPointLayerStyle&>(*table.EntryAt(0)).symbolNumber, 5);
            // Entries from a file count as in use, so the next save writes them again.
            EXPECT_TRUE(table.EntryAt(0)->inUse);
        }
    }
}

TEST(LayerStyleFile, ANewerFileIsKeptAsideBeforeTheSave)
{
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("bglayer"));
    const QString path = folder + QStringLiteral("/bglayer.bin");
    // Version 0x0103 is 259, one above the version Write puts out.
    const QByteArray newer = Hex("0301 00 01 00000000 01 50 01 05000000 ffff");
    velmor::test::WriteFile(path, newer);
    CLayerStyleTable table;
    EXPECT_FALSE(table.Load(path));
    EXPECT_EQ(table.GetCount(), 0u);
    QString error;
    ASSERT_TRUE(table.Save(path, error)) << error.toStdString();
    // The save moves the unread file aside byte for byte under ".bad" before its own file takes
    // the name.
    EXPECT_EQ(velmor::test::ReadFile(path + QStringLiteral(".bad")), newer);
    // Nothing was taken from the newer file, so only the header of an empty table is written:
    // version 258, mode 1, not monochrome.
    EXPECT_EQ(velmor::test::ReadFile(path), Hex("0201 01 00"));

    // A missing file is no failure; a folder in the way fails the save and
    // leaves nothing half written.
    CLayerStyleTable fresh;
    EXPECT_TRUE(fresh.Load(folder + QStringLiteral("/none.bin")));
    EXPECT_FALSE(fresh.Save(folder + QStringLiteral("/no/such/bglayer.bin"), error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(LayerStyleTable, NewEntriesTakeTheFeatureLibrarysNamedStyle)
{
    // The module states the default styles' names come from.
    const CtLibraryServices services;
    const tCommonServices commonServices;
    auto library = std::make_shared<CFeatureLibrary>();
    auto well = std::make_unique<tNamedPointFeature>();
    well->SetName(u"Well"_qs);
    well->SetSymbolNumber(4);
    well->SetVisible(0);
    library->GetStyles().PushBack(std::move(well));
    auto road = std::make_unique<tNamedLinearFeature>();
    road->SetName(u"Road"_qs);
    road->SetLineWidth(5);
    road->SetColour(tColor(0, 128, 0));
    road->SetJoinPositions(false);
    library->GetStyles().PushBack(std::move(road));

    CLayerStyleTable table;
    table.SetFeatureLibrary(library);
    auto* point =
        dynamic_cast<tPointLayerStyle*>(table.GetEntry(tLayerKey(0, 2, u"Well"_qs, false), true));
    ASSERT_NE(point, nullptr);
    // The entry's number is one above the library's: 4 becomes 5. Without a named style, as for
    // "Other" below, it is 1.
    EXPECT_EQ(point->symbolNumber, 5);
    EXPECT_FALSE(point->visible);
    // Being asked for does not put an entry in use, which is why the table written at the end is
    // still empty.
    EXPECT_FALSE(point->inUse);
    auto* area =
        dynamic_cast<tAreaLayerStyle*>(table.GetEntry(tLayerKey(2, 6, u"Road"_qs, false), true));
    // An area takes the named line style too: its colour goes to outline and fill, and join
    // positions switched off clear the line flag.
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->width, 5);
    EXPECT_EQ(area->colour, tColor(0, 128, 0));
    EXPECT_EQ(area->fillColour, tColor(0, 128, 0));
    EXPECT_FALSE(area->lineFlag);
    auto* other =
        dynamic_cast<tPointLayerStyle*>(table.GetEntry(tLayerKey(0, 2, u"Other"_qs, false), true));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->symbolNumber, 1);
    EXPECT_TRUE(other->visible);
    // The name is known to the library, but there is no entry type for layer kind 5, so nothing is
    // made.
    EXPECT_EQ(table.GetEntry(tLayerKey(5, 2, u"Well"_qs, false), true), nullptr);
    EXPECT_EQ(table.GetEntry(tLayerKey(0, 2, u"Well"_qs, false), true), point);
    EXPECT_EQ(table.Write(), Hex("0201 01 00"));  // nothing in use
}

TEST(LayerStyleTable, ApplyingTakesTheSwitchesAndOnlyChangedEntries)
{
    CLayerStyleTable table;
    auto& area = Add<tAreaLayerStyle>(table, tLayerKey(2, 2, u"A"_qs, false), false);
    area.fillColour = tColor(9, 9, 9);
    auto& line = Add<tLineLayerStyle>(table, tLayerKey(1, 2, u"L"_qs, false), false);
    const std::unique_ptr<CLayerStyleTable> edited = table.Copy();
    edited->SetMode(CLayerStyleTable::kAllHidden);
    edited->SetMonochrome(true);
    auto& editedArea =
        dynamic_cast<tAreaLayerStyle&>(*edited->Find(tLayerKey(2, 2, u"A"_qs, false)));
    EXPECT_EQ(editedArea.fillColour, tColor(9, 9, 9));  // a copy keeps both colours
    editedArea.colour = tColor(255, 0, 0);
    editedArea.changed = true;
    // Changed on purpose without the mark, so that ApplyFrom has something to pass over.
    dynamic_cast<tLineLayerStyle&>(*edited->Find(tLayerKey(1, 2, u"L"_qs, false))).width = 9;

    table.ApplyFrom(*edited);
    EXPECT_EQ(table.GetMode(), CLayerStyleTable::kAllHidden);
    EXPECT_TRUE(table.IsMonochrome());
    EXPECT_EQ(area.colour, tColor(255, 0, 0));
    // Only the outline colour was edited and the copy still held (9, 9, 9) as its fill; applying
    // sets the fill to the new colour as well.
    EXPECT_EQ(area.fillColour, tColor(255, 0, 0));
    // The entry was added as not in use; taking over an edit puts it in use, so from now on it is
    // saved.
    EXPECT_TRUE(area.inUse);
    EXPECT_EQ(line.width, 1);  // not marked changed
    EXPECT_FALSE(line.inUse);
    // With all layers hidden the entry's own flag does not count; in kEachLayer, below, it is
    // passed through as it is.
    EXPECT_FALSE(table.VisibilityFor(true));
    table.SetMode(CLayerStyleTable::kEachLayer);
    EXPECT_TRUE(table.VisibilityFor(true));
    EXPECT_FALSE(table.VisibilityFor(false));
}

}  // namespace
