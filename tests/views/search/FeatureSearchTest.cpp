/*
 * Runs attribute and note searches over a sample map and compares the results with the text dumps
 * of the same data. Criteria builds a query from names, Count runs it, and DumpMatches works out
 * the expected features separately, so the two sides share no search code. Finding moves the
 * shared selection and returns the mode for the next call, which the tests feed back in to step
 * along. Delete and restore passes change the same features that later counts read, so the order
 * of the calls within a test matters.
 */
#include "data/features/NoteFeature.h"
#include "views/search/FeatureSearch.h"
#include "views/search/SearchFixture.h"

#include <gtest/gtest.h>

using velmor::test::DumpMatches;

namespace {

using tCriteria = tAttributeSearch::tCriteria;

// An exact comparison with regard to case, used for menu codes and for the "(null)" that stands in
// the dumps where a value is missing.
bool Is(const QString& value, const char* wanted)
{
    return value == QString::fromLatin1(wanted);
}

class FeatureSearch : public MexicoSearchTest
{
protected:
    // A null attribute asks for the features of the type whatever their values. The default menu
    // item of -1 suits text, number, time and date attributes; for a menu attribute such as
    // TOLL_RD it makes the criteria incomplete.
    tCriteria Criteria(const char* type,
                       const char* attribute,
                       std::int32_t op,
                       const char* value,
                       std::int32_t menuItem = -1)
    {
        tCriteria criteria;
        criteria.featureType = Type(type);
        criteria.attribute = attribute != nullptr ? Attribute(type, attribute) : nullptr;
        criteria.operatorIndex = op;
        // Read as UTF-8 because one case searches for Cyrillic letters. Read as Latin-1, its three
        // letters would become six unrelated characters.
        criteria.valueText = QString::fromUtf8(value);
        criteria.menuItemNumber = menuItem;
        return criteria;
    }
    std::int32_t Count(const tCriteria& criteria, bool deleted = false)
    {
        // Starts at -1, which no count can be, so a search that never writes its result is not
        // taken for one with zero matches.
        std::int32_t count = -1;
        const tOptionalString error = search.CountMatches(criteria, deleted, count);
        EXPECT_FALSE(error.IsSet()) << error.GetText().toStdString();
        return count;
    }

    // Works on the fixture's own features and selection, so what a find or a delete does here is
    // visible to the checks that follow.
    tAttributeSearch search{features, selection, nullptr};
};

TEST_F(FeatureSearch, CountsMeetTheDumps)
{
    const auto bigCity = [](const QString& v) {
        return v.toDouble() > 1000000.0;
    };
    const auto hasDe = [](const QString& v) {
        return v.contains(QStringLiteral("de"), Qt::CaseInsensitive);
    };
    const auto systemWithA = [](const QString& v) {
        return !Is(v, "(null)") && v.contains(u'a', Qt::CaseInsensitive);
    };
    // A river without a system counts as not containing the text. This makes the predicate the
    // exact opposite of the one above, so the expected counts of operators 1 and 2 together cover
    // the dumped rivers once each.
    const auto systemWithoutA = [](const QString& v) {
        return Is(v, "(null)") || !v.contains(u'a', Qt::CaseInsensitive);
    };
    struct Case
    {
        tCriteria criteria;
        std::size_t expected;
    };
    // Operator 1 means equal for menu, number, time and date attributes but "contains", without
    // regard to case, for text. Operator 2 is its negation, 3 is less than and 4 is greater than.
    // Both comparisons are strict: a population of exactly 1000000 would not match operator 4.
    const Case cases[] = {
        {Criteria("Road", "TOLL_RD", 1, "Y", MenuItem("Road", "TOLL_RD", "Y")),
         DumpMatches("roads", "TOLL_RD", [](const QString& v) { return Is(v, "Y"); }).size()},
        {Criteria("Road", "TOLL_RD", 2, "Y", MenuItem("Road", "TOLL_RD", "Y")),
         DumpMatches("roads", "TOLL_RD", [](const QString& v) { return !Is(v, "Y"); }).size()},
        {Criteria("Road", nullptr, 0, ""),
         DumpMatches("roads", "ROUTE", [](const QString&) { return true; }).size()},
        {Criteria("City", "CAPITAL", 1, "C", MenuItem("City", "CAPITAL", "C")),
         DumpMatches("cities", "CAPITAL", [](const QString& v) { return Is(v, "C"); }).size()},
        {Criteria("City", "POPULATION", 4, "1000000"),
         DumpMatches("cities", "POPULATION", bigCity).size()},
        {Criteria("City", "POPULATION", 1, "2015000"), 1},
        {Criteria("City", "POPULATION", 3, "199830"),
         DumpMatches("cities", "POPULATION",
                     [](const QString& v) { return v.toDouble() < 199830.0; })
             .size()},
        {Criteria("City", "NAME", 1, "DE"), DumpMatches("cities", "NAME", hasDe).size()},
        {Criteria("City", "NAME", 1, "Мос"), 0},  // another script
        {Criteria("City", "NAME", 2, "dE"),
         DumpMatches("cities", "NAME", [&](const QString& v) { return !hasDe(v); }).size()},
        {Criteria("River", "SYSTEM", 1, "A"), DumpMatches("rivers", "SYSTEM", systemWithA).size()},
        {Criteria("River", "SYSTEM", 2, "A"),
         DumpMatches("rivers", "SYSTEM", systemWithoutA).size()},
        {Criteria("Mark", "SEEN AT", 1, "08:15:00"), 1},
        {Criteria("Mark", "SEEN AT", 4, "09:00:00"), 2},
        {Criteria("Mark", "SEEN AT", 3, "09:00:00"), 1},
        {Criteria("Mark", "SEEN ON", 1, "15-06-2030"), 1},
        {Criteria("Mark", "SEEN ON", 4, "01-06-2030"), 2},
        {Criteria("Mark", "SEEN ON", 2, "01-06-2030"), 2},
    };
    EXPECT_EQ(untyped, 32 + 1) << "the notes and the run are walked too";
    // Fixed numbers for two of the cases guard against a dump that yields nothing, where 0 would
    // equal 0 and the comparison below would prove little.
    EXPECT_EQ(cases[0].expected, 10U);
    EXPECT_EQ(cases[4].expected, 4U);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Count(cases[i].criteria), static_cast<std::int32_t>(cases[i].expected)) << i;
    }
    // Counting reports problems through its return value, so no message box may appear even for
    // the case with zero matches.
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(FeatureSearch, IncompleteAndUnreadableCriteria)
{
    const QString incomplete = LoadResString(6081);
    const QString unreadable = LoadResString(7673);
    struct Case
    {
        tCriteria criteria;
        QString error;
    };
    // The first four lack something: the type, the menu item, or a value, where blanks alone count
    // as no value. The last three have a value that does not read as a number, a time or a date,
    // and get the other message.
    const Case cases[] = {
        {Criteria(nullptr, nullptr, 0, ""), incomplete},
        {Criteria("Road", "TOLL_RD", 1, "Y", -1), incomplete},
        {Criteria("City", "POPULATION", 1, "  "), incomplete},
        {Criteria("City", "NAME", 1, ""), incomplete},
        {Criteria("City", "POPULATION", 1, "lots"), unreadable},
        {Criteria("Mark", "SEEN AT", 1, "noon-ish"), unreadable},
        {Criteria("Mark", "SEEN ON", 1, "31-02-x"), unreadable},
    };
    for (const Case& c : cases) {
        std::int32_t count = -1;
        const tOptionalString error = search.CountMatches(c.criteria, false, count);
        ASSERT_TRUE(error.IsSet());
        EXPECT_EQ(error.GetText(), c.error);
        // The count is reset to 0 on an error, so a caller that overlooks the message does not go
        // on with an old number.
        EXPECT_EQ(count, 0);
    }
    // Find shows the error even without messages, and keeps the mode.
    selection.ClearSelection();
    // Starts as true so that the false expected below must have been written by Find.
    bool found = true;
    EXPECT_EQ(search.FindFeature(cases[4].criteria, tFeatureSearch::kNext), tFeatureSearch::kNext);
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_EQ(BoxTexts().back(), unreadable);
    EXPECT_EQ(search.Find(tFeatureSearch::kFirst, found, false), tFeatureSearch::kFirst);
    EXPECT_FALSE(found);
    EXPECT_EQ(BoxTexts().size(), 2U);
    EXPECT_EQ(selection.GetSelectedFeature(), nullptr);
    // An unknown mode searches nothing.
    const tCriteria road = Criteria("Road", nullptr, 0, "");
    EXPECT_EQ(search.FindFeature(road, 7), 7);
    EXPECT_EQ(selection.GetSelectedFeature(), nullptr);
}

TEST_F(FeatureSearch, FindStepsThroughTheMatchesAndTurnsTheMode)
{
    // The ordinals of the toll roads in the order of the dump. Comparing the whole list below
    // checks the order of the steps and that none is skipped or repeated.
    const std::vector<int> tolls =
        DumpMatches("roads", "TOLL_RD", [](const QString& v) { return Is(v, "Y"); });
    const tCriteria criteria =
        Criteria("Road", "TOLL_RD", 1, "Y", MenuItem("Road", "TOLL_RD", "Y"));
    int mode = tFeatureSearch::kFirst;
    std::vector<int> seen;
    for (std::size_t i = 0; i < tolls.size(); ++i) {
        // The returned mode goes into the next call. With ten toll roads the first call uses
        // kFirst and the other nine use kNext, each starting from the road just selected.
        mode = search.FindFeature(criteria, mode);
        EXPECT_EQ(mode, tFeatureSearch::kNext);
        seen.push_back(SelectedOrdinal());
    }
    EXPECT_EQ(seen, tolls);
    // A hit is signalled by one beep and no message box, so the beeps equal the number of roads
    // found.
    EXPECT_EQ(beeps.Count(), static_cast<int>(tolls.size()));
    EXPECT_TRUE(m_boxes.Boxes().empty());
    // The eleventh finds nothing: 6080 with the type's name, mode and
    // selection unchanged.
    EXPECT_EQ(search.FindFeature(criteria, mode), tFeatureSearch::kNext);
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_EQ(BoxTexts().back(), LoadResString(6080).arg(QStringLiteral("Road")));
    EXPECT_EQ(SelectedOrdinal(), tolls.back());
    // Last goes to the last match and turns to previous, which walks back.
    EXPECT_EQ(search.FindFeature(criteria, tFeatureSearch::kLast), tFeatureSearch::kPrevious);
    EXPECT_EQ(SelectedOrdinal(), tolls.back());
    EXPECT_EQ(search.FindFeature(criteria, tFeatureSearch::kPrevious), tFeatureSearch::kPrevious);
    // One step back from the last match: with ten matches this is index 8.
    EXPECT_EQ(SelectedOrdinal(), tolls[tolls.size() - 2]);
    // Next without a selection starts at the first feature.
    selection.ClearSelection();
    EXPECT_EQ(search.FindFeature(criteria, tFeatureSearch::kNext), tFeatureSearch::kNext);
    EXPECT_EQ(SelectedOrdinal(), tolls.front());
}

TEST_F(FeatureSearch, NotesByTextWithoutCase)
{
    tNoteSearch notes(features, selection, nullptr);
    const auto selectedText = [this] {
        // The cast gives null both when nothing is selected and when the selected feature is not a
        // note, and the text is then empty, which none of the expected names is.
        const auto* note = dynamic_cast<const tNoteFeature*>(selection.GetSelectedFeature());
        return note != nullptr ? QString::fromStdString(note->GetNoteText()) : QString();
    };
    // The text may stand anywhere in the note and in any case, so "baja" finds Norte and then Sur.
    // The third search has no match left, shows the message and returns the mode it was given.
    EXPECT_EQ(notes.FindNote(QStringLiteral("baja"), tFeatureSearch::kFirst),
              tFeatureSearch::kNext);
    EXPECT_EQ(selectedText(), QStringLiteral("Baja California Norte"));
    EXPECT_EQ(notes.FindNote(QStringLiteral("baja"), tFeatureSearch::kNext), tFeatureSearch::kNext);
    EXPECT_EQ(selectedText(), QStringLiteral("Baja California Sur"));
    EXPECT_EQ(notes.FindNote(QStringLiteral("baja"), tFeatureSearch::kNext), tFeatureSearch::kNext);
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_EQ(BoxTexts().back(), LoadResString(6079).arg(QStringLiteral("baja")));
    // A failed First stays First, while a hit would have turned it to Next. The user's choice of
    // where to start is kept for another try.
    EXPECT_EQ(notes.FindNote(QStringLiteral("zzz"), tFeatureSearch::kFirst),
              tFeatureSearch::kFirst);
    EXPECT_EQ(BoxTexts().back(), LoadResString(6079).arg(QStringLiteral("zzz")));
    // An empty text finds the next note; past the last, 6084.
    selection.ClearSelection();
    // An empty text matches any note, so Last selects the final one. Searching on from there fails
    // with a message of its own, as there is no search text to put into 6079.
    EXPECT_EQ(notes.FindNote(QString(), tFeatureSearch::kLast), tFeatureSearch::kPrevious);
    EXPECT_EQ(selectedText(), QStringLiteral("Veracruz-Llave"));
    EXPECT_EQ(notes.FindNote(QString(), tFeatureSearch::kNext), tFeatureSearch::kNext);
    EXPECT_EQ(BoxTexts().back(), LoadResString(6084));
}

TEST_F(FeatureSearch, DeleteAndRestorePasses)
{
    const tCriteria criteria =
        Criteria("Road", "TOLL_RD", 1, "Y", MenuItem("Road", "TOLL_RD", "Y"));
    std::int32_t count = Count(criteria);
    ASSERT_EQ(count, 10);
    // The count goes in as the number expected and comes back as the number changed. An unset
    // return value means that there was no error.
    EXPECT_FALSE(search.DeleteMatches(criteria, count).IsSet());
    EXPECT_EQ(count, 10);
    // Deleted roads vanish from the normal count but still match when deleted features are asked
    // for. Deleting therefore marks the features and does not remove them, which is what lets the
    // restore below find them by the same criteria.
    EXPECT_EQ(Count(criteria), 0);
    EXPECT_EQ(Count(criteria, true), 10);
    EXPECT_EQ(progress.m_captions.back(), LoadResString(6090));
    count = 10;
    EXPECT_FALSE(search.RestoreMatches(criteria, count).IsSet());
    EXPECT_EQ(count, 10);
    EXPECT_EQ(Count(criteria), 10);
    EXPECT_EQ(Count(criteria, true), 0);
    EXPECT_EQ(progress.m_captions.back(), LoadResString(6091));
    // Invalid criteria delete nothing.
    count = 5;
    // The missing menu item makes the criteria incomplete. The count falls from 5 to 0, and the
    // ten roads restored above are still there.
    EXPECT_TRUE(search.DeleteMatches(Criteria("Road", "TOLL_RD", 1, "Y", -1), count).IsSet());
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Count(criteria), 10);
}

TEST_F(FeatureSearch, CancelKeepsWhatWasDone)
{
    const tCriteria criteria = Criteria("Road", nullptr, 0, "");
    std::int32_t count = Count(criteria);
    const std::int32_t total = count;
    // Makes the progress display ask for a stop partway. The test fixes no exact number of
    // deletions, just that some roads were deleted and some were not.
    progress.m_cancelAfter = 4;
    EXPECT_FALSE(search.DeleteMatches(criteria, count).IsSet());
    EXPECT_GT(count, 0);
    EXPECT_LT(count, total);
    // Nothing is rolled back: the reported count equals the roads now marked as deleted, and the
    // rest are untouched. Being cancelled is not an error either, as the unset return value shows.
    EXPECT_EQ(Count(criteria, true), count);
    EXPECT_EQ(Count(criteria), total - count);
}

TEST_F(FeatureSearch, RefusedSelectionChangesDeleteExactlyTheMatches)
{
    // A toll-free road is selected, and every change is refused, as Edit
    // Feature does when its unsaved edits are kept.
    const std::int32_t freeRoad = byType["Road"][0];
    selection.SelectFeatureByIndex(freeRoad, 0);
    ASSERT_NE(selection.GetSelectedFeature(), nullptr);
    ASSERT_EQ(selection.GetSelectedFeature()->GetEntryIndex(), freeRoad);
    struct Refuser
    {
        CSelectionManager& selection;
        int refused = 0;
        void On(tSelection* /*next*/)
        {
            ++refused;
            selection.VetoSelectionChange();
        }
    } refuser{selection};
    // Declared after the refuser it points to, so the subscription ends first when the test is
    // left and the notifier keeps no pointer to a destroyed object.
    const tSubscription veto =
        selection.GetChangingNotifier().SubscribeScoped(&refuser, &Refuser::On);
    const tCriteria criteria =
        Criteria("Road", "TOLL_RD", 1, "Y", MenuItem("Road", "TOLL_RD", "Y"));
    std::int32_t count = 10;
    EXPECT_FALSE(search.DeleteMatches(criteria, count).IsSet());
    EXPECT_EQ(count, 10);
    // Proves that the veto was really put to use, at least once for each of the ten matches. More
    // refusals are allowed, since one deletion may try to change the selection more than once.
    EXPECT_GE(refuser.refused, 10);
    EXPECT_EQ(Count(criteria), 0);
    EXPECT_EQ(Count(criteria, true), 10);
    ASSERT_NE(selection.GetSelectedFeature(), nullptr);
    // The selection did not move and its road is not deleted, although the ten matches around it
    // are.
    EXPECT_EQ(selection.GetSelectedFeature()->GetEntryIndex(), freeRoad);
    EXPECT_FALSE(selection.GetSelectedFeature()->IsDeleted());
}

}  // namespace
