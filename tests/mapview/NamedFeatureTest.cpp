/*
 * Tests the line and point styles and the list that holds them: defaults, type numbers, stored
 * bytes, comparison and list editing. Serialize works in both directions: with an archive made
 * empty it writes the style, and with one made over existing bytes it reads them, so a round trip
 * is a Store followed by a second archive over the result. Damaged input is reported through the
 * archive's Failed(), which callers have to ask for after Serialize. Comparing single styles and
 * comparing whole lists follow different rules on visibility, and the last tests fix both.
 */
#include "ProgramStrings.h"
#include "Styles.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "mapview/symbology/StyleList.h"
#include "platform/archive/Archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

/// The program's string table, for the name of a new style.
class NamedFeatureTest : public ProgramStringsTest
{};

// The parameter cannot be const, since the same Serialize also fills a style when the archive is
// loading.
Bytes Store(tNamedFeature& style)
{
    plat::Archive archive;
    style.Serialize(archive);
    return archive.GetBlock();
}

TEST_F(NamedFeatureTest, NewStylesHaveTheirDefaults)
{
    const tNamedLinearFeature line;
    EXPECT_EQ(line.GetName(), QStringLiteral("New style"));
    EXPECT_EQ(line.GetVisible(), 1);
    EXPECT_EQ(line.GetInUse(), 0);
    EXPECT_EQ(line.GetDefaultIndex(), 8);
    EXPECT_EQ(line.GetLineWidth(), 1);
    EXPECT_EQ(line.GetColour(), tColor(0, 0, 0));
    EXPECT_TRUE(line.GetJoinPositions());

    const tNamedPointFeature point;
    EXPECT_EQ(point.GetSymbolNumber(), 0);
    EXPECT_FALSE(point.GetFlagA());
    EXPECT_FALSE(point.GetFlagB());
    EXPECT_EQ(point.GetColourA(), tColor(0, 0, 0));
    EXPECT_EQ(point.GetColourB(), tColor(0, 0, 0));
}

TEST_F(NamedFeatureTest, TypeQueriesAndTheSharedFirstNumber)
{
    tNamedLinearFeature line;
    tNamedPointFeature point;
    tNamedFeature base;
    // A style answers to its own type number and to 0, which stands for the base; another kind's
    // number gives null. A plain base object answers to 0 but not to 1.
    EXPECT_EQ(line.QueryType(1), &line);
    EXPECT_EQ(line.QueryType(0), &line);
    EXPECT_EQ(line.QueryType(2), nullptr);
    EXPECT_EQ(point.QueryType(2), &point);
    EXPECT_EQ(point.QueryType(0), &point);
    EXPECT_EQ(point.QueryType(1), nullptr);
    EXPECT_EQ(base.QueryType(0), &base);
    EXPECT_EQ(base.QueryType(1), nullptr);
    EXPECT_EQ(line.GetType(), 1);
    EXPECT_EQ(point.GetType(), 2);

    // The calls go through base references, yet the number lands in a different field for each
    // kind: 5 becomes the line's width, 17 the point's symbol number. The list tests rely on this
    // to set and read widths without a cast.
    tNamedFeature& asLine = line;
    tNamedFeature& asPoint = point;
    asLine.SetNumber(5);
    asPoint.SetNumber(17);
    EXPECT_EQ(line.GetLineWidth(), 5);
    EXPECT_EQ(point.GetSymbolNumber(), 17);

    EXPECT_EQ(tNamedFeature::CreateObject("tNamedPointFeature")->GetType(), 2);
    EXPECT_EQ(tNamedFeature::CreateObject("tNamedLinearFeature")->GetType(), 1);
    // The class name has to match in full: one extra letter gives null, not the nearest class.
    EXPECT_EQ(tNamedFeature::CreateObject("tNamedFeatures"), nullptr);
}

TEST_F(NamedFeatureTest, StoredFormsAreTheFrameworksBytes)
{
    auto line = Line("Road");
    line->SetVisible(2);  // any non-zero byte is written as 1
    line->SetLineWidth(3);
    line->SetColour(tColor(0x10, 0x20, 0x30));
    line->SetJoinPositions(false);
    // One length byte and the four letters, then visible, width and join flag as four bytes each,
    // then three colour bytes in the order of tColor's arguments.
    EXPECT_EQ(Store(*line),
              (Bytes{4, 'R', 'o', 'a', 'd', 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x20, 0x30}));

    // The two bytes of 0x0102 differ, so the expected 2, 1, 0, 0 proves that the low byte is
    // stored first.
    auto point = Point("Pt", 0x0102);
    point->SetVisible(0);
    point->SetFlagA(true);
    point->SetColourA(tColor(1, 2, 3));
    point->SetColourB(tColor(4, 5, 6));
    // Flags A and B before colours A and B.
    EXPECT_EQ(Store(*point), (Bytes{2, 'P', 't', 0, 0, 0, 0, 2, 1, 0, 0, 1, 0,
                                    0, 0,   0,   0, 0, 0, 1, 2, 3, 4, 5, 6}));

    // A long name: 255 and a 16-bit length.
    auto longName = Line("");
    longName->SetName(QString(300, u'x'));
    const Bytes stored = Store(*longName);
    ASSERT_GE(stored.size(), 3U);
    EXPECT_EQ((Bytes{stored[0], stored[1], stored[2]}), (Bytes{0xFF, 0x2C, 0x01}));
    // Three bytes of length prefix (0x2C, 0x01 is 0x012C, or 300), one byte per character, three
    // four-byte fields and the colour: 318 bytes.
    EXPECT_EQ(stored.size(), 3U + 300U + 4U + 4U + 4U + 3U);
    tNamedLinearFeature back;
    plat::Archive loading(stored);
    back.Serialize(loading);
    EXPECT_FALSE(loading.Failed());
    EXPECT_EQ(back.GetName(), QString(300, u'x'));
}

TEST_F(NamedFeatureTest, LoadingReadsBackAndOnlyOneIsASetFlag)
{
    auto point = Point("Well", 9);
    point->SetFlagB(true);
    point->SetColourA(tColor(200, 100, 50));
    const Bytes stored = Store(*point);
    tNamedPointFeature back;
    plat::Archive loading(stored);
    back.Serialize(loading);
    ASSERT_FALSE(loading.Failed());
    // Loading must use up the whole form; a field skipped at the end would leave the position
    // short of the size.
    EXPECT_EQ(loading.GetPosition(), stored.size());
    EXPECT_TRUE(back.IsEqual(*point));
    // Checked separately because IsEqual ignores visibility.
    EXPECT_EQ(back.GetVisible(), 1);

    // Visible 2 and join flag 2 are not set.
    const Bytes twos{1, 'A', 2, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 9, 8, 7};
    tNamedLinearFeature line;
    plat::Archive twoArchive(twos);
    line.Serialize(twoArchive);
    ASSERT_FALSE(twoArchive.Failed());
    // A new line starts visible and with joined positions, so both results must come from the
    // loaded 2s and not from the defaults.
    EXPECT_EQ(line.GetVisible(), 0);
    EXPECT_FALSE(line.GetJoinPositions());
    EXPECT_EQ(line.GetLineWidth(), 4);
    EXPECT_EQ(line.GetColour(), tColor(9, 8, 7));
}

TEST_F(NamedFeatureTest, DamagedStoredFormsFailWithoutReadingPastTheEnd)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    // The lengths claim 20, 0x1000 and 0x7FFFFFFF characters with at most two bytes left. The two
    // cut cases end after two of a field's four bytes and after two of the three colour bytes.
    const Case cases[] = {
        {"empty", {}},
        {"name longer than the bytes left", {20, 'A', 'B'}},
        {"16-bit length past the end", {0xFF, 0x00, 0x10, 'A'}},
        {"32-bit length past the end", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'A'}},
        {"wide text marker", {0xFF, 0xFE, 0xFF, 1, 'A', 0}},
        {"cut in the visible flag", {1, 'A', 1, 0}},
        {"cut in the colour", {1, 'A', 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 9, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy on the heap of exactly the bytes: the sanitizer sees a read past it.
        const auto copy = std::make_unique<std::uint8_t[]>(c.bytes.size() + 1);
        std::copy(c.bytes.begin(), c.bytes.end(), copy.get());
        tNamedLinearFeature line;
        plat::Archive loading(std::span<const std::uint8_t>(copy.get(), c.bytes.size()));
        line.Serialize(loading);
        EXPECT_TRUE(loading.Failed());
        EXPECT_LE(loading.GetPosition(), c.bytes.size());
    }
}

TEST_F(NamedFeatureTest, ComparisonsLookAtNameTypeAndFields)
{
    EXPECT_TRUE(Line("Road")->IsSameStyle(*Line("Road")));
    EXPECT_FALSE(Line("Road")->IsSameStyle(*Line("road")));
    EXPECT_FALSE(Line("Road")->IsSameStyle(*Point("Road")));

    auto point = Point("Well", 3);
    auto copy = point->Clone();
    // The cast gives access to SetFlagB and also proves that the clone kept its derived type.
    auto* const copyPoint = dynamic_cast<tNamedPointFeature*>(copy.get());
    ASSERT_NE(copyPoint, nullptr);
    copyPoint->SetVisible(0);
    copyPoint->SetInUse(1);
    copyPoint->SetDefaultIndex(2);
    EXPECT_TRUE(point->IsEqual(*copyPoint));  // neither visibility nor usage counts
    copyPoint->SetFlagB(true);
    EXPECT_FALSE(point->IsEqual(*copyPoint));

    auto line = Line("Road");
    auto other = Line("Road");
    other->SetColour(tColor(1, 0, 0));
    EXPECT_FALSE(line->IsEqual(*other));
}

TEST_F(NamedFeatureTest, StyleListOperations)
{
    tStyleList list;
    list.PushBack(Line("Road"));
    list.PushBack(Point("Well"));
    list.PushBack(Line("Road"));
    // Gives the second "Road" width 2 while the first keeps 1, so the checks below can tell which
    // duplicate was replaced.
    list.GetAt(2)->SetNumber(2);

    // ReplaceInUse: the last same style takes the clone; one without a
    // counterpart and one not in use change nothing.
    tStyleList source;
    auto road = Line("Road");
    road->SetInUse(1);
    road->SetLineWidth(6);
    source.PushBack(std::move(road));
    auto track = Line("Track");
    track->SetInUse(1);
    source.PushBack(std::move(track));
    // Not marked as in use, so its 40 must not reach the list's "Well", which stays at 0.
    auto well = Point("Well", 40);
    source.PushBack(std::move(well));
    list.ReplaceInUse(source);
    ASSERT_EQ(list.GetCount(), 3U);
    EXPECT_EQ(list.GetAt(0)->GetNumber(), 1);
    EXPECT_EQ(list.GetAt(1)->GetNumber(), 0);
    EXPECT_EQ(list.GetAt(2)->GetNumber(), 6);
    EXPECT_EQ(list.GetAt(2)->GetInUse(), 1);

    tStyleList inUse;
    // Finds one entry only because ReplaceInUse brought the in-use mark over with the clone.
    list.CopyInUse(inUse);
    ASSERT_EQ(inUse.GetCount(), 1U);
    EXPECT_EQ(inUse.GetAt(0)->GetNumber(), 6);

    std::unique_ptr<tNamedFeature> mine = Point("Well", 99);
    tNamedFeature* adopted = nullptr;
    // On a match the caller's pointer is emptied and adopted points to the list's entry. Without
    // one, the caller keeps its style and adopted stays as it was.
    EXPECT_TRUE(list.AdoptExisting(mine, adopted));
    EXPECT_EQ(mine, nullptr);
    EXPECT_EQ(adopted, list.GetAt(1));
    std::unique_ptr<tNamedFeature> stranger = Point("Gate");
    adopted = nullptr;
    EXPECT_FALSE(list.AdoptExisting(stranger, adopted));
    EXPECT_NE(stranger, nullptr);
    EXPECT_EQ(adopted, nullptr);

    list.RemoveAt(3);  // the count: nothing
    EXPECT_EQ(list.GetCount(), 3U);
    list.RemoveAt(0);
    ASSERT_EQ(list.GetCount(), 2U);
    EXPECT_EQ(list.GetAt(0)->GetName(), QStringLiteral("Well"));

    tStyleList copy;
    copy.Assign(list);
    ASSERT_EQ(copy.GetCount(), 2U);
    // Different pointers in lists that compare equal: Assign copies the styles and does not share
    // them.
    EXPECT_NE(copy.GetAt(0), list.GetAt(0));
    EXPECT_TRUE(copy.Equals(list));
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(NamedFeatureTest, ListEqualityLooksAtOrderVisibilityAndFields)
{
    const auto make = [](bool swapped) {
        auto list = std::make_unique<tStyleList>();
        if (swapped) {
            list->PushBack(Point("Well", 1));
            list->PushBack(Line("Road"));
        } else {
            list->PushBack(Line("Road"));
            list->PushBack(Point("Well", 1));
        }
        return list;
    };
    EXPECT_TRUE(tStyleList().Equals(tStyleList()));
    EXPECT_TRUE(make(false)->Equals(*make(false)));
    EXPECT_FALSE(make(false)->Equals(*make(true)));

    auto hidden = make(false);
    // Unlike IsEqual on a single style, list equality counts visibility.
    hidden->GetAt(0)->SetVisible(0);
    EXPECT_FALSE(hidden->Equals(*make(false)));

    auto wider = make(false);
    wider->GetAt(0)->SetNumber(4);
    EXPECT_FALSE(wider->Equals(*make(false)));

    auto used = make(false);
    // The in-use mark is ignored here too.
    used->GetAt(1)->SetInUse(1);
    EXPECT_TRUE(used->Equals(*make(false)));

    auto shorter = make(false);
    // The remaining entry still matches, so only the count can make these lists differ.
    shorter->RemoveAt(1);
    EXPECT_FALSE(shorter->Equals(*make(false)));
}

}  // namespace
