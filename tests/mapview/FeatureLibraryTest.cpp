/*
 * Checks how CFeatureLibrary stores feature.bin and reads it back, by comparing it with byte
 * sequences put together by hand. The small builders make integers, texts, class tags and style
 * bodies, and Concat joins them in file order: header value, number of named styles, those styles,
 * the seven defaults, show mode. The fixture writes such bytes into a temporary configuration
 * folder, and message boxes are recorded so that failures can be checked by their text. Failing
 * saves run in a child process, because the limits set there would spoil the tests that follow.
 * The last test drives the tag writer directly, up to the end of its class numbers.
 */
#include "ConfigurationFolder.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "platform/archive/ObjectTags.h"
#include "platform/kernel/File.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Both texts are compared whole with the recorded message boxes, so a change of wording in the
// program has to be repeated here.
const QString kRead = QStringLiteral(
    "The feature styles could not be read from feature.bin. The default styles are used.");
const QString kWritten = QStringLiteral("The feature styles could not be written to feature.bin.");

// Hand-built pieces of the stored form.
void Add16(Bytes& bytes, std::uint16_t value)
{
    // Low byte first: 0x8001 becomes 01 80.
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Add32(Bytes& bytes, std::int32_t value)
{
    // The shift works on the unsigned value, so negative numbers keep their bit pattern: -1
    // becomes FF FF FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    Add16(bytes, static_cast<std::uint16_t>(bits));
    Add16(bytes, static_cast<std::uint16_t>(bits >> 16));
}

void AddText(Bytes& bytes, const char* text)
{
    const std::string s(text);
    // The length takes a single byte, so this suits short names only. A first byte of 255
    // announces a 16-bit length instead, as the damaged file with the long name uses it.
    bytes.push_back(static_cast<std::uint8_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
}

void AddClass(Bytes& bytes, const char* name, std::uint16_t schema = 1)
{
    // 0xFFFF announces a class not met before; its schema, name length and name follow, without a
    // closing zero. The class takes the next number in the archive and the object after it the one
    // after that, which is what later tags count on.
    Add16(bytes, 0xFFFF);
    Add16(bytes, schema);
    Add16(bytes, static_cast<std::uint16_t>(std::string(name).size()));
    bytes.insert(bytes.end(), name, name + std::string(name).size());
}

/// Body of a point style: name, visible, symbol, flag A, flag B, colour A, colour B.
Bytes PointBody(const char* name, int symbol, int visible = 1)
{
    Bytes body;
    AddText(body, name);
    // Visibility is stored before the symbol, although the parameters come in the other order.
    Add32(body, visible);
    Add32(body, symbol);
    Add32(body, 0);
    Add32(body, 0);
    body.insert(body.end(), {0, 0, 0, 0, 0, 0});
    return body;
}

/// Body of a line style: name, visible, width, joined, colour.
Bytes LineBody(const char* name,
               int visible = 1,
               int width = 1,
               int join = 1,
               Bytes colour = {0, 0, 0})
{
    Bytes body;
    AddText(body, name);
    Add32(body, visible);
    Add32(body, width);
    Add32(body, join);
    body.insert(body.end(), colour.begin(), colour.end());
    return body;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A bare tag. With the top bit set it names the class of a new object, so 0x8001 means another
// object of class 1; without that bit it refers to an object already stored.
Bytes Tag(std::uint16_t tag)
{
    Bytes bytes;
    Add16(bytes, tag);
    return bytes;
}

Bytes Int(std::int32_t value)
{
    Bytes bytes;
    Add32(bytes, value);
    return bytes;
}

Bytes Class(const char* name, std::uint16_t schema = 1)
{
    Bytes bytes;
    AddClass(bytes, name, schema);
    return bytes;
}

/// The seven defaults as a library without named styles stores them.
Bytes FreshDefaults()
{
    // Classes and objects share one numbering from 1. The point class is 1 and its three objects
    // are 2, 3 and 4, so the line class gets 5 and its later objects carry 0x8005. These tags hold
    // only when no named style comes before the defaults; otherwise the numbers shift and the
    // sequence must be written out anew.
    return Concat({Class("tNamedPointFeature"), PointBody("Point", 1), Tag(0x8001),
                   PointBody("Waypoint", 2), Tag(0x8001), PointBody("Symbol", 3),
                   Class("tNamedLinearFeature"), LineBody("Line"), Tag(0x8005),
                   LineBody("Not in feature", 1, 1, 0), Tag(0x8005), LineBody("Area"), Tag(0x8005),
                   LineBody("Precision circle", 0)});
}

QByteArray AsArray(const Bytes& bytes)
{
    // The length is passed explicitly because the data is full of zero bytes, at which a plain C
    // string would end. The array copies the bytes, so it may outlive the vector.
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

// Both helpers take a file name so that tests can also reach a file in other letter case or the
// copy kept as feature.bin.bad.
class FeatureLibrary : public ConfigurationFolderTest
{
protected:
    void WriteLibrary(const Bytes& bytes, const char* name = "feature.bin")
    {
        velmor::test::WriteFile(InFolder(name), AsArray(bytes));
    }
    [[nodiscard]] QByteArray Stored(const char* name = "feature.bin") const
    {
        return velmor::test::ReadFile(InFolder(name));
    }
};

TEST_F(FeatureLibrary, AFreshLibraryIsStoredByteForByte)
{
    CFeatureLibrary library;
    ASSERT_TRUE(library.Save());
    EXPECT_TRUE(m_boxes.Boxes().empty());
    const Bytes expected = Concat({Int(10), Int(0), FreshDefaults(), Int(1)});
    // Compared as hex so that a mismatch can be read in the test output.
    EXPECT_EQ(Stored().toHex(), AsArray(expected).toHex());

    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(library.GetDefaultStyle(i), nullptr);
        EXPECT_EQ(library.GetDefaultStyle(i)->GetDefaultIndex(), i);
    }
    // Valid indexes run from 0 to 6; either side of that gives null rather than a neighbour.
    EXPECT_EQ(library.GetDefaultStyle(7), nullptr);
    EXPECT_EQ(library.GetDefaultStyle(-1), nullptr);
    EXPECT_EQ(library.GetShowMode(), 1);
    EXPECT_EQ(library.GetHeaderValue(), 10);
}

TEST_F(FeatureLibrary, WhatIsSavedLoadsBack)
{
    CFeatureLibrary library;
    auto road = std::make_unique<tNamedLinearFeature>();
    road->SetName(QStringLiteral("Road"));
    road->SetLineWidth(3);
    road->SetColour(tColor(255, 0, 0));
    road->SetJoinPositions(false);
    road->SetVisible(0);
    library.GetStyles().PushBack(std::move(road));
    auto pole = std::make_unique<tNamedPointFeature>();
    pole->SetName(QStringLiteral("Pole"));
    pole->SetSymbolNumber(42);
    pole->SetFlagB(true);
    pole->SetColourA(tColor(1, 2, 3));
    library.GetStyles().PushBack(std::move(pole));
    // A second line style after a point style makes the writer refer back to a class introduced
    // earlier: the line class is 1, the point class 3, and this record starts with tag 0x8001.
    auto fence = std::make_unique<tNamedLinearFeature>();
    fence->SetName(QStringLiteral("Fence"));
    library.GetStyles().PushBack(std::move(fence));
    auto waypoint = std::make_unique<tNamedPointFeature>();
    waypoint->SetName(QStringLiteral("Mine"));
    waypoint->SetSymbolNumber(77);
    // The library takes ownership and puts the style in the place of default 1. The index comes
    // from that place, as the check on the loaded style shows.
    library.SetDefaultStyle(std::move(waypoint), 1);
    library.SetShowMode(0);
    ASSERT_TRUE(library.Save());

    CFeatureLibrary loaded;
    ASSERT_TRUE(loaded.Load(nullptr));
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_TRUE(loaded.GetStyles().Equals(library.GetStyles()));
    EXPECT_EQ(loaded.GetShowMode(), 0);
    // The cast also proves that the default came back as a point style and not merely under the
    // right name.
    const auto* mine = dynamic_cast<tNamedPointFeature*>(loaded.GetDefaultStyle(1));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->GetName(), QStringLiteral("Mine"));
    EXPECT_EQ(mine->GetSymbolNumber(), 77);
    EXPECT_EQ(mine->GetDefaultIndex(), 1);
    // Saved again, the file is the same.
    const QByteArray first = Stored();
    ASSERT_TRUE(loaded.Save());
    EXPECT_EQ(Stored(), first);
}

TEST_F(FeatureLibrary, AMissingFileLeavesTheDefaults)
{
    CFeatureLibrary library;
    EXPECT_FALSE(library.Load(nullptr));
    EXPECT_EQ(BoxTexts(), std::vector{kRead});
    // The box type also carries bits for other things such as its buttons, so the icon is masked
    // out before the comparison.
    EXPECT_EQ(m_boxes.Boxes()[0].type & plat::MB_ICONMASK, plat::MB_ICONEXCLAMATION);
    EXPECT_EQ(library.GetShowMode(), 1);
    EXPECT_TRUE(library.GetStyles().IsEmpty());
    EXPECT_EQ(library.GetDefaultStyle(4)->GetName(), QStringLiteral("Not in feature"));
    // The first save makes the file; nothing is kept as damaged.
    ASSERT_TRUE(library.Save());
    EXPECT_TRUE(QFileInfo::exists(InFolder("feature.bin")));
    EXPECT_FALSE(QFileInfo::exists(InFolder("feature.bin.bad")));
}

TEST_F(FeatureLibrary, TheFileIsFoundWithoutRegardToCase)
{
    // Show mode 2 differs from the initial 1, so reading it back proves that this file was found.
    WriteLibrary(Concat({Int(10), Int(0), FreshDefaults(), Int(2)}), "Feature.BIN");
    CFeatureLibrary library;
    ASSERT_TRUE(library.Load(nullptr));
    EXPECT_EQ(library.GetShowMode(), 2);
    library.SetShowMode(0);
    ASSERT_TRUE(library.Save());
    EXPECT_FALSE(QFileInfo::exists(InFolder("feature.bin")));
    // The show mode is the last field, so the final four bytes tell that the save went into the
    // existing file under its own spelling.
    EXPECT_EQ(Stored("Feature.BIN").right(4), AsArray(Int(0)));
}

TEST_F(FeatureLibrary, ADefaultOfTheWrongClassIsDropped)
{
    // Default 2 stored as a line style: the constructor's point default stays.
    const Bytes bytes =
        Concat({Int(10), Int(0), Class("tNamedPointFeature"), PointBody("P0", 11), Tag(0x8001),
                PointBody("P1", 12), Class("tNamedLinearFeature"), LineBody("Wrong"), Tag(0x8004),
                LineBody("L3"), Tag(0x8004), LineBody("L4"), Tag(0x8004), LineBody("L5"),
                Tag(0x8004), LineBody("L6"), Int(0)});
    // Here the point class is 1 with P0 and P1 as 2 and 3, so the line class is 4 and its later
    // objects carry 0x8004.
    WriteLibrary(bytes);
    CFeatureLibrary library;
    // A default of the wrong class is no damage: its record is read to the end, the load succeeds
    // and the defaults after it keep their places.
    ASSERT_TRUE(library.Load(nullptr));
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(library.GetDefaultStyle(0)->GetName(), QStringLiteral("P0"));
    EXPECT_EQ(library.GetDefaultStyle(1)->GetNumber(), 12);
    EXPECT_EQ(library.GetDefaultStyle(2)->GetName(), QStringLiteral("Symbol"));
    EXPECT_EQ(library.GetDefaultStyle(2)->GetNumber(), 3);
    EXPECT_EQ(library.GetDefaultStyle(3)->GetName(), QStringLiteral("L3"));
    EXPECT_EQ(library.GetDefaultStyle(6)->GetName(), QStringLiteral("L6"));
    EXPECT_EQ(library.GetDefaultStyle(6)->GetDefaultIndex(), 6);
    EXPECT_EQ(library.GetShowMode(), 0);
}

TEST_F(FeatureLibrary, FindStyle)
{
    CFeatureLibrary library;
    // Two styles share the name and differ in width, so the search has to settle on one; the first
    // in the list is expected.
    for (const int width : {2, 3}) {
        auto road = std::make_unique<tNamedLinearFeature>();
        road->SetName(QStringLiteral("Road"));
        road->SetLineWidth(width);
        library.GetStyles().PushBack(std::move(road));
    }
    auto pole = std::make_unique<tNamedPointFeature>();
    pole->SetName(QStringLiteral("Pole"));
    library.GetStyles().PushBack(std::move(pole));

    // With true as the last argument the name and kind do not matter: default 4, "Not in feature",
    // is returned even for a name that exists.
    EXPECT_EQ(library.FindStyle(QStringLiteral("Road"), 1, true), library.GetDefaultStyle(4));
    EXPECT_EQ(library.FindStyle(QStringLiteral("nothing"), 2, true), library.GetDefaultStyle(4));
    EXPECT_EQ(library.FindStyle(QStringLiteral("Road"), 1, false), library.GetStyles().GetAt(0));
    // Kind 1 asks for a line style and 2 for a point style, so a line called Road is not found
    // under 2. These are not the type numbers of the dictionary test, where 0 is a point and 2 an
    // area.
    EXPECT_EQ(library.FindStyle(QStringLiteral("Road"), 2, false), nullptr);
    EXPECT_EQ(library.FindStyle(QStringLiteral("road"), 1, false), nullptr);
    EXPECT_EQ(library.FindStyle(QStringLiteral("Pole"), 2, false), library.GetStyles().GetAt(2));
}

TEST_F(FeatureLibrary, StylesOfTheDictionaryAreInUse)
{
    struct Case
    {
        const char* name;
        // Name and type number of each dictionary entry: 0 is a point, 1 a line, 2 an area. Lines
        // and areas both count as use of a line style.
        std::vector<std::pair<std::string, int>> types;
        bool lineInUse;
        bool pointInUse;
    };
    const Case cases[] = {
        {"line type", {{"Road", 1}}, true, false},
        {"area type", {{"Road", 2}}, true, false},
        {"point type only", {{"Road", 0}}, false, true},
        {"point, then line", {{"Road", 0}, {"Road", 1}}, true, true},
        // The walk stops at the first type that sets it: the point type
        // after it does not clear it again.
        {"line, then point", {{"Road", 1}, {"Road", 0}}, true, true},
        {"other names", {{"Roads", 1}, {"road", 0}}, false, false},
        {"no types", {}, false, false},
    };
    // The line class is 1, the point class 3.
    const Bytes bytes = Concat({Int(10),
                                Int(2),
                                Class("tNamedLinearFeature"),
                                LineBody("Road"),
                                Class("tNamedPointFeature"),
                                PointBody("Road", 0),
                                Tag(0x8003),
                                PointBody("Point", 1),
                                Tag(0x8003),
                                PointBody("Waypoint", 2),
                                Tag(0x8003),
                                PointBody("Symbol", 3),
                                Tag(0x8001),
                                LineBody("Line"),
                                Tag(0x8001),
                                LineBody("Not in feature", 1, 1, 0),
                                Tag(0x8001),
                                LineBody("Area"),
                                Tag(0x8001),
                                LineBody("Precision circle", 0),
                                Int(1)});
    // Both named styles are called Road, so just their class decides which dictionary type marks
    // them.
    WriteLibrary(bytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<tDataDictionary> dictionary = Dictionary(c.types);
        CFeatureLibrary library;
        ASSERT_TRUE(library.Load(dictionary.get()));
        ASSERT_EQ(library.GetStyles().GetCount(), 2U);
        EXPECT_EQ(library.GetStyles().GetAt(0)->GetInUse(), c.lineInUse ? 1 : 0);
        EXPECT_EQ(library.GetStyles().GetAt(1)->GetInUse(), c.pointInUse ? 1 : 0);
    }
    CFeatureLibrary without;
    ASSERT_TRUE(without.Load(nullptr));
    // Without a dictionary the load still succeeds and the style stays marked as not in use.
    EXPECT_EQ(without.GetStyles().GetAt(0)->GetInUse(), 0);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(FeatureLibrary, DamagedFilesKeepWhatWasReadBeforeTheDamage)
{
    // This record takes number 1 for the line class and 2 for the style. In the cases below, tag
    // 0x8001 therefore starts a valid line style, 0x8002 wrongly uses the style as a class, 0x0002
    // repeats the style itself, and 0x8009 points at a number not given out yet.
    const Bytes road = Concat({Class("tNamedLinearFeature"), LineBody("Road")});
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::size_t styles;    // named styles read
        // The header counts as read once its four bytes are there: 77 stays although nothing
        // follows it, while the empty file leaves the initial 10.
        int header;            // header value after the load
        const char* default0;  // name of default 0 after the load
    };
    // Most cases break off at the second named style, so Road survives. In the cut through the
    // defaults the point class is 3 after Road, and the first default has already replaced "Point"
    // when the data ends. The last case has all defaults but just two of the four bytes of the
    // show mode.
    const Case cases[] = {
        {"empty", {}, 0, 10, "Point"},
        {"header only", Int(77), 0, 77, "Point"},
        {"negative count", Concat({Int(10), Int(-1), road}), 0, 10, "Point"},
        {"huge count", Concat({Int(10), Int(0x7FFFFFFF), road}), 0, 10, "Point"},
        {"count past the records", Concat({Int(10), Int(3), road}), 1, 10, "Point"},
        {"name past the end", Concat({Int(10), Int(2), road, Tag(0x8001), Bytes{200, 'A', 'B'}}), 1,
         10, "Point"},
        {"long name past the end",
         Concat({Int(10), Int(2), road, Tag(0x8001), Bytes{255, 0xFD, 0xFF, 'A'}}), 1, 10, "Point"},
        {"unknown class index", Concat({Int(10), Int(2), road, Tag(0x8009), LineBody("X")}), 1, 10,
         "Point"},
        {"an object's index as a class",
         Concat({Int(10), Int(2), road, Tag(0x8002), LineBody("X")}), 1, 10, "Point"},
        {"tag 0", Concat({Int(10), Int(2), road, Tag(0)}), 1, 10, "Point"},
        {"the same object again", Concat({Int(10), Int(2), road, Tag(0x0002)}), 1, 10, "Point"},
        {"long tag",
         Concat({Int(10), Int(2), road, Tag(0x7FFF), Int(static_cast<std::int32_t>(0x80000001u))}),
         1, 10, "Point"},
        {"schema 2",
         Concat({Int(10), Int(2), road, Class("tNamedPointFeature", 2), PointBody("Pole", 0)}), 1,
         10, "Point"},
        {"another class", Concat({Int(10), Int(2), road, Class("CObList"), Int(0)}), 1, 10,
         "Point"},
        {"class name past the end",
         Concat({Int(10), Int(2), road, Bytes{0xFF, 0xFF, 1, 0, 0xF0, 0xFF, 't'}}), 1, 10, "Point"},
        {"empty class name", Concat({Int(10), Int(2), road, Bytes{0xFF, 0xFF, 1, 0, 0, 0}}), 1, 10,
         "Point"},
        {"cut in the defaults",
         Concat({Int(10), Int(1), road, Class("tNamedPointFeature"), PointBody("First", 9),
                 Tag(0x8003), PointBody("Second", 8), Tag(0x8003)}),
         1, 10, "First"},
        {"cut before the show mode", Concat({Int(10), Int(0), FreshDefaults(), Bytes{1, 0}}), 0, 10,
         "Point"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteLibrary(c.bytes);
        // Boxes pile up over the cases, so each load is measured against the count before it:
        // exactly one message however the file is damaged.
        const std::size_t before = m_boxes.Boxes().size();
        CFeatureLibrary library;
        // Set to something other than the initial 1, so that a failed load which reset or half
        // read the show mode would be noticed.
        library.SetShowMode(2);
        EXPECT_FALSE(library.Load(nullptr));
        ASSERT_EQ(m_boxes.Boxes().size(), before + 1);
        EXPECT_EQ(m_boxes.Boxes().back().text, kRead);
        ASSERT_EQ(library.GetStyles().GetCount(), c.styles);
        if (c.styles > 0) {
            EXPECT_EQ(library.GetStyles().GetAt(0)->GetName(), QStringLiteral("Road"));
        }
        EXPECT_EQ(library.GetHeaderValue(), c.header);
        EXPECT_EQ(library.GetDefaultStyle(0)->GetName(), QString::fromLatin1(c.default0));
        EXPECT_EQ(library.GetShowMode(), 2);
    }
}

TEST_F(FeatureLibrary, AFileThatCouldNotBeReadIsKeptBeforeTheNextSave)
{
    // The header and count are readable, but the class is not one the library knows, so the load
    // stops at the first style.
    const Bytes newer = Concat({Int(11), Int(1), Class("tNamedAreaFeature"), Int(5)});
    WriteLibrary(newer);
    CFeatureLibrary library;
    EXPECT_FALSE(library.Load(nullptr));
    ASSERT_TRUE(library.Save());
    EXPECT_EQ(Stored("feature.bin.bad"), AsArray(newer));
    // The header value 11 was read before the failure and is written back, while the count is 0
    // because no style was read. The full old contents remain in the .bad file.
    EXPECT_EQ(Stored().left(8), AsArray(Concat({Int(11), Int(0)})));
    // A library whose load went well writes without keeping anything.
    ASSERT_TRUE(QFile::remove(InFolder("feature.bin.bad")));
    CFeatureLibrary again;
    ASSERT_TRUE(again.Load(nullptr));
    ASSERT_TRUE(again.Save());
    EXPECT_FALSE(QFileInfo::exists(InFolder("feature.bin.bad")));
}

TEST_F(FeatureLibrary, ReadersAndWritersKeepEachOtherOut)
{
    CFeatureLibrary made;
    ASSERT_TRUE(made.Save());
    const QByteArray before = Stored();
    {
        // A reader denies writers.
        plat::File reader;
        ASSERT_TRUE(reader.Open(InFolder("feature.bin"), plat::FileAccess::Read,
                                plat::FileShare::DenyWrite));
        CFeatureLibrary library;
        library.SetShowMode(0);
        // The refused save must report itself once and leave the stored bytes untouched; show mode
        // 0 would make a write visible.
        EXPECT_FALSE(library.Save());
        EXPECT_EQ(BoxTexts(), std::vector{kWritten});
        EXPECT_EQ(Stored(), before);
        // Another reader may read.
        EXPECT_TRUE(library.Load(nullptr));
    }
    {
        // A writer denies everyone.
        plat::File writer;
        ASSERT_TRUE(writer.Open(InFolder("feature.bin"), plat::FileAccess::Write,
                                plat::FileShare::DenyAll));
        CFeatureLibrary library;
        EXPECT_FALSE(library.Load(nullptr));
        EXPECT_EQ(BoxTexts().back(), kRead);
    }
}

/// Drops the capabilities that let the superuser write where the permissions
/// forbid it, for a child that must meet a read-only folder.
bool DropFileCapabilities()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface passes 64 capability bits as two 32-bit halves, so the kernel
    // fills two elements; a single one would be overrun.
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        // The quotient picks the half and the remainder the bit: CAP_DAC_OVERRIDE is 1, so bit 1
        // of the first element is cleared. An ordinary user lacks these bits already, and the call
        // then changes nothing.
        data[cap / 32].effective &= ~(1u << (cap % 32));
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

/// In a child: saves a library into the folder of VELMOR_LIBRARY_FOLDER
/// after the limit of VELMOR_LIBRARY_LIMIT ("size" or "read-only").
TEST_F(FeatureLibrary, ChildSavesUnderALimit)
{
    // An ordinary run skips this: a lowered hard limit or dropped capabilities would stay in force
    // for the tests after it in the same process.
    if (!velmor::test::IsChildProcess()) {
        GTEST_SKIP() << "run by SavesThatCannotBeWrittenKeepTheOldFile";
    }
    // The parent made this folder and looks into it after the child has ended, so the library must
    // save there and not in the child's own temporary folder.
    m_hub.GetFileLocations().SetConfigurationDirectory(
        qEnvironmentVariable("VELMOR_LIBRARY_FOLDER"));
    const QString limit = qEnvironmentVariable("VELMOR_LIBRARY_LIMIT");
    if (limit == QStringLiteral("size")) {
        // By default this signal ends a process that writes past its file size limit. Ignored, it
        // lets the write fail with an error that the library can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit sizes{};
        // Twenty bytes are far less than a stored library, whose defaults alone are longer, so the
        // write has to fail partway.
        sizes.rlim_cur = sizes.rlim_max = 20;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &sizes), 0);
    } else {
        ASSERT_TRUE(DropFileCapabilities());
    }
    CFeatureLibrary library;
    library.SetShowMode(0);
    EXPECT_FALSE(library.Save());
    EXPECT_EQ(BoxTexts(), std::vector{kWritten});
}

TEST_F(FeatureLibrary, SavesThatCannotBeWrittenKeepTheOldFile)
{
    // The show mode is 2 here while the child tries to save 0, so even a partly successful save
    // would change the bytes.
    const Bytes old = Concat({Int(10), Int(0), FreshDefaults(), Int(2)});
    for (const char* limit : {"size", "read-only"}) {
        SCOPED_TRACE(limit);
        const QString folder = velmor::test::MakeTempDir(QStringLiteral("limited"));
        const QString path = folder + QStringLiteral("/feature.bin");
        velmor::test::WriteFile(path, AsArray(old));
        if (QString::fromLatin1(limit) == QStringLiteral("read-only")) {
            // Without write permission on the folder no file can be created, renamed or removed in
            // it.
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        }
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("VELMOR_LIBRARY_FOLDER"), folder);
        extra.insert(QStringLiteral("VELMOR_LIBRARY_LIMIT"), QString::fromLatin1(limit));
        // The child itself checks that the save fails with the right message; its exit code 0 says
        // that those checks passed. What the failed save left on disk is checked here.
        EXPECT_EQ(velmor::test::RunChildTest(QStringLiteral("FeatureLibrary.ChildSavesUnderALimit"),
                                             extra),
                  0);
        // Write permission comes back before the checks, so that the temporary folder can be
        // cleared even if one of them fails.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        EXPECT_EQ(velmor::test::ReadFile(path), AsArray(old));
        // Hidden files are listed too, so a temporary file left by the failed save would show up,
        // as would a .bad copy.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("feature.bin")});
    }
}

}  // namespace

namespace {

TEST(ObjectTags, ClassIndexesThatNoTagHoldsAreNotWritten)
{
    plat::Archive archive;
    plat::ObjectTags tags(archive);
    ASSERT_TRUE(tags.WriteTag("tNamedPointFeature", 1));  // class 1, object 2
    // The first write used numbers 1 and 2. The loop adds 0x7FFC objects, numbered 3 to 0x7FFE,
    // which brings the count right up to the marker.
    for (int i = 0; i < 0x7FFE - 2; ++i) {
        ASSERT_TRUE(tags.WriteTag("tNamedPointFeature", 1));
    }
    // The next number is 0x7FFF, the long-tag marker: no new class takes it.
    const std::size_t written = archive.GetBlock().size();
    // The refusal has to come before anything is written: the unchanged size shows that no half
    // tag is left in the archive.
    EXPECT_FALSE(tags.WriteTag("tNamedLinearFeature", 1));
    EXPECT_EQ(archive.GetBlock().size(), written);
    // A further object of a known class still works, because its tag holds the class number 1 and
    // not the object's own high number.
    EXPECT_TRUE(tags.WriteTag("tNamedPointFeature", 1));
    EXPECT_FALSE(tags.WriteTag(QByteArray(64, 'n'), 1));
}

}  // namespace
