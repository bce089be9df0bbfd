/*
 * Checks how the symbology turns a data file's feature types, the stored style library and a show
 * mode into map entries, and which change events it sends on the way. A test may first store a
 * library, then fills the dictionary and announces it, which makes the symbology match types to
 * styles, add default styles for the rest and save the library. Later edits go in through the
 * setters for the show mode and the special styles, which compare old with new and report
 * differences as bit masks per entry. A recorder subscribed from the start collects the events,
 * and tests clear it before the step they want to examine.
 */
#include "ConfigurationFolder.h"
#include "Styles.h"
#include "comui/time/Time.h"
#include "core/settings/ProgramSettings.h"
#include "data/features/FeatureHost.h"
#include "data/file/RVXDataFile.h"
#include "graphics/paint/Bitmap.h"
#include "mapview/symbology/ColourEntry.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/FeatureSymbols.h"
#include "mapview/symbology/LineEntry.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "mapview/symbology/PointEntry.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Records = std::vector<tSymbologyChangeRecord>;

/// A bitmap per symbol number, and one for styles without a symbol.
class tTestSymbols final : public tFeatureSymbols
{
public:
    [[nodiscard]] const tBitmap* GetFeatureSymbol(const tNamedFeature& style) const override
    {
        const int number = style.GetNumber();
        // Numbers 0 to 3 have their own bitmap; anything else, such as -1 or 9, gets the fallback.
        // The addresses stay the same for the life of the object, so tests can compare an entry's
        // symbol by pointer.
        return number >= 0 && number < 4 ? &m_bitmaps[static_cast<std::size_t>(number)]
                                         : &m_fallback;
    }
    // Takes numbers 0 to 3 only, as it has no fallback and does not check the range.
    [[nodiscard]] const tBitmap* Bitmap(int number) const
    {
        return &m_bitmaps[static_cast<std::size_t>(number)];
    }
    [[nodiscard]] tColor GetSymbolColour() const override { return {255, 255, 255}; }

private:
    std::array<tBitmap, 4> m_bitmaps;
    tBitmap m_fallback;
};

/// Records every event it hears.
struct tRecorder
{
    void On(tSymbologyChange event) { events.push_back(std::move(event)); }
    std::vector<tSymbologyChange> events;
};

tSymbologyChange Event(std::int32_t kind, Records records)
{
    tSymbologyChange event;
    event.kind = kind;
    // Read before the records are moved out on the next line; afterwards the vector's size could
    // no longer be relied on.
    event.count = static_cast<std::int32_t>(records.size());
    event.records = std::move(records);
    return event;
}

class FeatureSymbology : public ConfigurationFolderTest
{
protected:
    /// The data file's dictionary becomes these types, announced as read.
    void OpenDictionary(const std::vector<std::pair<std::string, int>>& types)
    {
        tDataDictionary& dictionary = m_file.GetDataDictionary();
        dictionary.Clear();
        // The helper builds a separate dictionary, whose records are then copied into the one the
        // data file owns. The symbology was constructed on that data file, so its dictionary is
        // refilled in place. The order is kept, which makes a type's position in the argument its
        // index in entries and events.
        const std::unique_ptr<tDataDictionary> made = Dictionary(types);
        for (std::int32_t i = 0; i < made->GetFeatureTypeCount(); ++i) {
            dictionary.AddFeatureType(
                std::make_unique<tDictionaryFeatureType>(made->GetFeatureTypeAt(i)->GetRecord()));
        }
        // Must follow the filling, as it is this event and not the added types that makes the
        // symbology look at the dictionary.
        m_file.Notify(tRVXDataFile::kEventDictionary, -1);
    }

    /// A library file holding the styles.
    void SaveLibrary(std::vector<std::unique_ptr<tNamedFeature>> styles)
    {
        CFeatureLibrary library;
        for (auto& style : styles) {
            // The list takes over the styles, leaving the caller's pointers empty. Save the
            // library before opening the dictionary, since that is when the stored styles are put
            // to use.
            library.GetStyles().PushBack(std::move(style));
        }
        ASSERT_TRUE(library.Save());
    }

    tProgramSettings m_settings;
    tRVXDataFile m_file{m_settings, static_cast<tFeatureHost*>(nullptr), [] {
                            return CtTime();
                        }};
    tTestSymbols m_symbols;
    CFeatureSymbology m_symbology{m_file, m_symbols};
    tRecorder m_recorder;
    // Comes after the symbology and the recorder, so it is destroyed first and no event can reach
    // a recorder that is gone.
    tSubscription m_subscription = m_symbology.SubscribeScoped(&m_recorder, &tRecorder::On);
};

// Road is in the library and Pole is not. Road's entry takes the stored red and width 3, while
// Pole gets a new point style with symbol 0.
TEST_F(FeatureSymbology, ANewDictionaryResolvesEveryTypeAndSavesTheLibrary)
{
    std::vector<std::unique_ptr<tNamedFeature>> styles;
    auto road = Line("Road");
    road->SetColour(tColor(255, 0, 0));
    road->SetLineWidth(3);
    styles.push_back(std::move(road));
    SaveLibrary(std::move(styles));

    OpenDictionary({{"Pole", 0}, {"Road", 1}});
    EXPECT_TRUE(m_boxes.Boxes().empty());
    // A new dictionary gives a single event of kind 0 with one record per type, whether its style
    // was found or made.
    EXPECT_EQ(m_recorder.events, std::vector{Event(0, {{0, 1}, {1, 1}})});
    ASSERT_EQ(m_symbology.GetTypeEntryCount(), 2);
    const auto* pole = dynamic_cast<const tPointEntry*>(m_symbology.GetTypeEntry(0));
    ASSERT_NE(pole, nullptr);
    EXPECT_EQ(pole->GetName(), QStringLiteral("Pole"));
    EXPECT_EQ(pole->GetSymbolNumber(), 0);
    EXPECT_EQ(pole->GetSymbol(), m_symbols.Bitmap(0));
    EXPECT_EQ(pole->GetGeometryKind(), 2);
    const auto* line = dynamic_cast<const tLineEntry*>(m_symbology.GetTypeEntry(1));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetColour(), tColor(255, 0, 0));
    EXPECT_EQ(line->GetLineWidth(), 3);
    EXPECT_EQ(line->GetGeometryKind(), 4);
    // An index just past the last type gives null instead of failing.
    EXPECT_EQ(m_symbology.GetTypeEntry(2), nullptr);

    CFeatureLibrary saved;
    ASSERT_TRUE(saved.Load(nullptr));
    ASSERT_EQ(saved.GetStyles().GetCount(), 2U);
    // Pole is the first type in the dictionary, yet its style is added behind the stored ones, so
    // Road keeps index 0.
    EXPECT_EQ(saved.GetStyles().GetAt(1)->GetName(), QStringLiteral("Pole"));
    EXPECT_EQ(saved.GetStyles().GetAt(1)->GetType(), tNamedPointFeature::kTypeId);
}

// A style matches a type by name and class together. The stored Road is a point style and the type
// Road is a line, so the line gets a style of its own with default values.
TEST_F(FeatureSymbology, ATypeNamedLikeAStyleOfTheOtherClassGetsItsOwnStyle)
{
    std::vector<std::unique_ptr<tNamedFeature>> styles;
    styles.push_back(Point("Road", 9));
    SaveLibrary(std::move(styles));

    OpenDictionary({{"Pole", 0}, {"Road", 1}});
    const auto* road = dynamic_cast<const tLineEntry*>(m_symbology.GetTypeEntry(1));
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->GetColour(), tColor(0, 0, 0));
    EXPECT_EQ(road->GetLineWidth(), 1);
    EXPECT_EQ(road->GetJoinPositions(), 1);

    CFeatureLibrary saved;
    ASSERT_TRUE(saved.Load(nullptr));
    // The point style Road stays first, followed by the new Pole and the new line style Road. Two
    // styles with the same name may stand side by side when their classes differ.
    ASSERT_EQ(saved.GetStyles().GetCount(), 3U);
    EXPECT_EQ(saved.GetStyles().GetAt(0)->GetType(), tNamedPointFeature::kTypeId);
    EXPECT_EQ(saved.GetStyles().GetAt(2)->GetName(), QStringLiteral("Road"));
    EXPECT_EQ(saved.GetStyles().GetAt(2)->GetType(), tNamedLinearFeature::kTypeId);
}

TEST_F(FeatureSymbology, ADamagedLibraryIsKeptAndEveryTypeGetsADefaultStyle)
{
    // The length is given because the data contains zero bytes, at which a plain string would end.
    velmor::test::WriteFile(InFolder("feature.bin"), QByteArray("\x0A\0\0\0\x05\0\0\0junk", 12));
    OpenDictionary({{"Road", 2}});
    EXPECT_EQ(BoxTexts(),
              std::vector{QStringLiteral("The feature styles could not be read from feature.bin. "
                                         "The default styles are used.")});
    EXPECT_EQ(m_recorder.events, std::vector{Event(0, {{0, 1}})});
    // The unreadable file is kept byte for byte under another name, because saving the default
    // styles puts a new feature.bin in its place.
    EXPECT_EQ(velmor::test::ReadFile(InFolder("feature.bin.bad")),
              QByteArray("\x0A\0\0\0\x05\0\0\0junk", 12));
    CFeatureLibrary saved;
    ASSERT_TRUE(saved.Load(nullptr));
    ASSERT_EQ(saved.GetStyles().GetCount(), 1U);
    EXPECT_EQ(saved.GetStyles().GetAt(0)->GetName(), QStringLiteral("Road"));
}

TEST_F(FeatureSymbology, ShowModeChangesReportTheTypesWhoseShownStateChanged)
{
    // Earlier mode by row, new mode by column: bit 2 for the shown type,
    // then for the hidden one.
    const bool shownChanges[3][3] = {
        {false, false, true}, {false, false, true}, {true, true, false}};
    // Mode 0 goes by each style's own visibility, mode 1 shows all and mode 2 shows none. A hidden
    // type is therefore seen in mode 1 alone: going from 1 to 0 changes it but not the shown type,
    // while going from 0 to 2 changes the shown type but not this one.
    const bool hiddenChanges[3][3] = {
        {false, true, false}, {true, false, true}, {false, true, false}};
    OpenDictionary({{"Shown", 1}, {"Hidden", 1}});
    tStyleList styles;
    styles.PushBack(Line("Shown"));
    styles.PushBack(Line("Hidden", 0));
    for (int earlier = 0; earlier < 3; ++earlier) {
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(testing::Message() << earlier << " to " << mode);
            // Puts the symbology into the earlier mode whatever the last round left behind. The
            // events of this step are not part of the check, so they are cleared.
            m_symbology.SetShowMode(styles, earlier);
            m_recorder.events.clear();
            m_symbology.SetShowMode(styles, mode);
            Records expected;
            if (shownChanges[earlier][mode]) {
                expected.push_back({0, 2});
            }
            if (hiddenChanges[earlier][mode]) {
                expected.push_back({1, 2});
            }
            // When no type changes, no event is sent at all, not even one with an empty record
            // list.
            if (expected.empty()) {
                EXPECT_TRUE(m_recorder.events.empty());
            } else {
                EXPECT_EQ(m_recorder.events, std::vector{Event(6, expected)});
            }
            EXPECT_EQ(m_symbology.GetShowMode(), mode);
            EXPECT_EQ(m_symbology.IsTypeShown(0), mode != 2);
            EXPECT_EQ(m_symbology.IsTypeShown(1), mode == 1);
        }
    }
    // The loops pass the same list in eighteen times, and matching it against the types must not
    // add styles to it.
    EXPECT_EQ(styles.GetCount(), 2U);
    EXPECT_EQ(styles.GetAt(0)->GetInUse(), 1);
}

TEST_F(FeatureSymbology, StyleEditsReportWhatChanged)
{
    // Types 0 and 2 share the name Road and so share one style; a change to that style has to be
    // reported for both.
    OpenDictionary({{"Road", 1}, {"Track", 2}, {"Road", 2}, {"Well", 0}});
    tStyleList styles;
    styles.PushBack(Line("Road"));
    styles.PushBack(Line("Track"));
    styles.PushBack(Point("Well", 2));
    // Brings the entries in line with these styles and sets mode 0, so the steps below differ from
    // it just by their own edits.
    m_symbology.SetShowMode(styles, 0);
    m_recorder.events.clear();

    // Nothing changed: no event.
    m_symbology.SetShowMode(styles, 0);
    EXPECT_TRUE(m_recorder.events.empty());

    // Road no longer joined: both types that use it.
    dynamic_cast<tNamedLinearFeature*>(styles.GetAt(0))->SetJoinPositions(false);
    m_symbology.SetShowMode(styles, 0);
    // 0x10 is the bit for joined positions. Track and Well are left out because their styles are
    // the same as before.
    EXPECT_EQ(m_recorder.events, std::vector{Event(6, {{0, 0x10}, {2, 0x10}})});
    EXPECT_EQ(dynamic_cast<const tLineEntry*>(m_symbology.GetTypeEntry(2))->GetJoinPositions(), 0);

    // Colour and width of Track, the symbol and visibility of Well.
    m_recorder.events.clear();
    auto* track = dynamic_cast<tNamedLinearFeature*>(styles.GetAt(1));
    track->SetColour(tColor(0, 0, 255));
    track->SetLineWidth(4);
    auto* well = dynamic_cast<tNamedPointFeature*>(styles.GetAt(2));
    well->SetSymbolNumber(3);
    well->SetVisible(0);
    m_symbology.SetShowMode(styles, 0);
    // Edits made before one call are gathered into one event. Track has 0x04 for colour plus 0x20
    // for width, making 0x24; Well has 0x08 for the symbol plus 0x02 for the shown state, making
    // 0x0A.
    EXPECT_EQ(m_recorder.events, std::vector{Event(6, {{1, 0x24}, {3, 0x0A}})});
    EXPECT_FALSE(m_symbology.IsTypeShown(3));
    EXPECT_EQ(dynamic_cast<const tPointEntry*>(m_symbology.GetTypeEntry(3))->GetSymbol(),
              m_symbols.Bitmap(3));

    // Flag A and colour A are not drawn: no entry changes.
    m_recorder.events.clear();
    // Kept to compare by address: a style edit that does not affect drawing must leave the very
    // same entry object in place.
    const tSymbologyEntry* before = m_symbology.GetTypeEntry(3);
    well->SetFlagA(true);
    well->SetColourA(tColor(9, 9, 9));
    m_symbology.SetShowMode(styles, 0);
    EXPECT_TRUE(m_recorder.events.empty());
    EXPECT_EQ(m_symbology.GetTypeEntry(3), before);
}

TEST_F(FeatureSymbology, SpecialEntriesComeFromTheLibraryDefaults)
{
    CFeatureLibrary library;
    // The library here is neither loaded nor filled, so these entries come from its built-in
    // default styles. Applying them is silent, with no event for subscribers.
    m_symbology.ApplyLibraryDefaults(library);
    EXPECT_TRUE(m_recorder.events.empty());
    EXPECT_EQ(m_symbology.GetShowMode(), 1);
    const auto* point = dynamic_cast<const tPointEntry*>(m_symbology.GetDefaultPointEntry());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetSymbolNumber(), 1);
    EXPECT_EQ(point->GetSymbol(), m_symbols.Bitmap(1));
    const auto* waypoint = dynamic_cast<const tPointEntry*>(m_symbology.GetWaypointEntry());
    ASSERT_NE(waypoint, nullptr);
    EXPECT_EQ(waypoint->GetSymbolNumber(), 2);
    const tSymbologyEntry* outside = m_symbology.GetNotInFeatureEntry();
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->GetType(), tLineEntry::kTypeId);
    EXPECT_EQ(dynamic_cast<const tLineEntry*>(outside)->GetJoinPositions(), 0);
    EXPECT_TRUE(m_symbology.IsNotInFeatureShown());
    const tSymbologyEntry* circle = m_symbology.GetPrecisionCircleEntry();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetType(), tColourEntry::kTypeId);
    // The query answers for the entry's own type and gives null for another, so a colour entry is
    // not taken for a line entry.
    EXPECT_NE(circle->QueryType(tColourEntry::kTypeId), nullptr);
    EXPECT_EQ(circle->QueryType(tLineEntry::kTypeId), nullptr);
    EXPECT_EQ(circle->GetVisible(), 0);

    // Each special setter reports under its own kind and index.
    auto* defaultPoint = dynamic_cast<tNamedPointFeature*>(library.GetDefaultStyle(0));
    // Flag A does not affect drawing, so setting the style again sends nothing. The symbol change
    // that follows, from 1 to 3, does.
    defaultPoint->SetFlagA(true);
    m_symbology.SetDefaultPointStyle(*defaultPoint);
    EXPECT_TRUE(m_recorder.events.empty());
    defaultPoint->SetSymbolNumber(3);
    m_symbology.SetDefaultPointStyle(*defaultPoint);
    auto* waypointStyle = dynamic_cast<tNamedPointFeature*>(library.GetDefaultStyle(1));
    waypointStyle->SetVisible(0);
    m_symbology.SetWaypointStyle(*waypointStyle);
    auto* circleStyle = dynamic_cast<tNamedLinearFeature*>(library.GetDefaultStyle(6));
    circleStyle->SetColour(tColor(0, 128, 0));
    m_symbology.SetPrecisionCircleStyle(*circleStyle);
    // Each record carries the index of the default style in the library: 0 for the default point,
    // 1 for the waypoint and 6 for the precision circle. The masks are the ones used for types: 8
    // for the symbol, 2 for the shown state and 4 for the colour.
    EXPECT_EQ(m_recorder.events,
              (std::vector{Event(2, {{0, 8}}), Event(1, {{1, 2}}), Event(5, {{6, 4}})}));

    m_recorder.events.clear();
    // The same style again changes nothing; a new mode alone is one record.
    m_symbology.SetNotInFeatureStyle(*library.GetDefaultStyle(4), 1);
    EXPECT_TRUE(m_recorder.events.empty());
    // The second argument is the show mode. The style is the same as before, but going from mode 1
    // to mode 2 hides the entry, so the record has just the shown bit.
    m_symbology.SetNotInFeatureStyle(*library.GetDefaultStyle(4), 2);
    EXPECT_EQ(m_recorder.events, std::vector{Event(4, {{4, 2}})});
    EXPECT_FALSE(m_symbology.IsNotInFeatureShown());
}

// The first subscriber wrecks the event it receives, and the one subscribed after it must still
// get the original. Were they handed one shared event, the second would see kind 99 and no
// records.
TEST_F(FeatureSymbology, EachSubscriberHasItsOwnEvent)
{
    struct tSpoiler
    {
        void On(tSymbologyChange event)
        {
            event.records.clear();
            event.kind = 99;
            heard = true;
        }
        bool heard = false;
    } spoiler;
    const tSubscription first = m_symbology.SubscribeScoped(&spoiler, &tSpoiler::On);
    tRecorder after;
    // Both subscriptions are declared after the objects they call, so they end before those
    // objects do.
    const tSubscription second = m_symbology.SubscribeScoped(&after, &tRecorder::On);
    OpenDictionary({{"Road", 1}});
    EXPECT_TRUE(spoiler.heard);
    EXPECT_EQ(after.events, std::vector{Event(0, {{0, 1}})});
}

// Read and closing notifications must not set off the matching of types to styles. That no
// feature.bin appears shows that the library was not saved either.
TEST_F(FeatureSymbology, OtherDataFileEventsChangeNothing)
{
    m_file.Notify(tRVXDataFile::kEventRead, -1);
    m_file.Notify(tRVXDataFile::kEventClosing, -1);
    EXPECT_TRUE(m_recorder.events.empty());
    EXPECT_FALSE(QFileInfo::exists(InFolder("feature.bin")));
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

}  // namespace
