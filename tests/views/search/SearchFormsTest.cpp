/*
 * Works the find, delete and note forms through their boxes and handlers and checks the lists they
 * offer, the messages they show and the features they select or delete. A test sets the type
 * first, then the attribute, then the value, because each choice refills the boxes after it.
 * Answers to questions are put into m_boxes before the handler is called, and the texts shown are
 * read from BoxTexts() afterwards.
 */
#include "views/search/SearchFixture.h"
#include "views/ui/search/FeatureViewBase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class SearchForms : public MexicoSearchTest
{
protected:
    /// Chooses an entry as the user does.
    static void Choose(QComboBox& combo, const QString& text)
    {
        const int index = combo.findText(text);
        // A missing entry ends this helper alone; the calling test records the failure and goes
        // on.
        ASSERT_GE(index, 0) << text.toStdString();
        combo.setCurrentIndex(index);
        // Qt sends activated for a user's choice and not for setCurrentIndex(), so the signal is
        // sent by hand, after the index is set.
        emit combo.activated(index);
    }
    // Gives the whole list, so a comparison also catches a wrong order or an extra entry.
    static QStringList Entries(const QComboBox& combo)
    {
        QStringList entries;
        for (int i = 0; i < combo.count(); ++i) {
            entries << combo.itemText(i);
        }
        return entries;
    }
};

TEST_F(SearchForms, CriteriaFollowTheDictionary)
{
    CFindFeatureForm form(features, selection, nullptr);
    QComboBox& types = *form.GetCombo(CFeatureViewBase::kFeatureTypeCombo);
    QComboBox& attributes = *form.GetCombo(CFeatureViewBase::kAttributeCombo);
    QComboBox& operators = *form.GetCombo(CFeatureViewBase::kOperatorCombo);
    // The types stand in the order the survey's dictionary defines them, not in alphabetical
    // order, and the first is chosen from the start.
    EXPECT_EQ(Entries(types), (QStringList{"City", "Road", "River", "Mark"}));
    EXPECT_EQ(form.GetSelectedFeatureType(), Type("City"));
    // The first entry: no attribute condition, the operators disabled.
    EXPECT_EQ(attributes.currentText(), LoadResString(6082));
    EXPECT_EQ(form.GetSelectedAttribute(), nullptr);
    EXPECT_FALSE(operators.isEnabled());
    EXPECT_EQ(form.GetCriteria().operatorIndex, 0);

    // The type-0 attribute is not offered; the third entry is the date.
    Choose(types, QStringLiteral("Mark"));
    EXPECT_EQ(Entries(attributes),
              (QStringList{LoadResString(6082), QStringLiteral("SEEN AT"),
                           QStringLiteral("SEEN ON"), QStringLiteral("CHOICE")}));
    // Index 2 is a place in the box, not a plain offset into the attributes: the entry for no
    // condition adds one and the hidden KIND takes one away. A form that just subtracted one would
    // land on SEEN AT.
    attributes.setCurrentIndex(2);
    emit attributes.activated(2);
    EXPECT_EQ(form.GetSelectedAttribute(), Attribute("Mark", "SEEN ON"));
    EXPECT_EQ(form.GetAttributeType(), 5);
    // The form is not shown in this test, so isVisible() would be false for every control.
    // isHidden() still tells which ones the form has put away.
    EXPECT_FALSE(form.GetControl(CFeatureViewBase::kDateEdit)->isHidden());
    EXPECT_TRUE(form.GetControl(CFeatureViewBase::kTextEdit)->isHidden());
    EXPECT_EQ(Entries(operators), (QStringList{LoadResString(6074), LoadResString(6075),
                                               LoadResString(6076), LoadResString(6077)}));
    EXPECT_TRUE(form.GetControl(CFeatureViewBase::kValueLabel)->isEnabled());

    // A menu: its items in order, the first chosen, two operators.
    Choose(types, QStringLiteral("Road"));
    Choose(attributes, QStringLiteral("TOLL_RD"));
    QComboBox& items = *form.GetCombo(CFeatureViewBase::kMenuCombo);
    EXPECT_EQ(Entries(items), (QStringList{"N", "Y"}));
    EXPECT_EQ(Entries(operators), (QStringList{LoadResString(6074), LoadResString(6075)}));
    // No activated signal is sent this time, so the number has to follow the box's current index.
    items.setCurrentIndex(1);
    EXPECT_EQ(form.GetMenuItemNumber(), MenuItem("Road", "TOLL_RD", "Y"));
    const tAttributeSearch::tCriteria criteria = form.GetCriteria();
    // The index was 0 without an attribute. With one chosen and the operator box left alone it is
    // 1, so 0 stays free to mean no condition.
    EXPECT_EQ(criteria.operatorIndex, 1);
    EXPECT_EQ(criteria.valueText, QStringLiteral("Y"));
    items.setEditable(true);
    // Typed text has to match an item's case: "y" is not "Y", so there is no item number.
    items.setEditText(QStringLiteral("y"));
    EXPECT_EQ(form.GetMenuItemNumber(), -1);

    // A menu without items: nothing to choose, and the search says so.
    Choose(types, QStringLiteral("Mark"));
    Choose(attributes, QStringLiteral("CHOICE"));
    EXPECT_EQ(items.count(), 0);
    EXPECT_EQ(form.GetMenuItemNumber(), -1);
    form.OnFind();
    // The count of one also shows that none of the choices made before has put up a box.
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_EQ(BoxTexts().back(), LoadResString(6081));

    // Text attributes: contains, does not contain.
    Choose(types, QStringLiteral("River"));
    Choose(attributes, QStringLiteral("SYSTEM"));
    EXPECT_EQ(Entries(operators), (QStringList{LoadResString(6078), LoadResString(6089)}));
    EXPECT_FALSE(form.GetControl(CFeatureViewBase::kTextEdit)->isHidden());
    EXPECT_TRUE(form.GetControl(CFeatureViewBase::kMenuCombo)->isHidden());
}

TEST_F(SearchForms, ClosingTheFileEmptiesTheLists)
{
    CDeleteFeaturesForm form(features, selection, nullptr);
    // City is chosen when the form is built, so its POPULATION can be picked without choosing a
    // type.
    Choose(*form.GetCombo(CFeatureViewBase::kAttributeCombo), QStringLiteral("POPULATION"));
    static_cast<QLineEdit*>(form.GetControl(CFeatureViewBase::kNumberEdit))->setText("5");
    // The test calls nothing on the form between closing and checking, so the form has to learn of
    // the close by itself.
    ASSERT_EQ(features.GetDataFile().Close(), tRVXDataFile::kDone);
    for (const int id : {CFeatureViewBase::kFeatureTypeCombo, CFeatureViewBase::kAttributeCombo,
                         CFeatureViewBase::kOperatorCombo}) {
        EXPECT_EQ(form.GetCombo(id)->count(), 0) << id;
    }
    for (const int id : {CFeatureViewBase::kAttributeCombo, CFeatureViewBase::kOperatorCombo,
                         CFeatureViewBase::kNumberEdit, CFeatureViewBase::kAttributeLabel}) {
        EXPECT_FALSE(form.GetControl(id)->isEnabled()) << id;
    }
    EXPECT_EQ(form.GetSelectedFeatureType(), nullptr);
    EXPECT_EQ(form.GetSelectedAttribute(), nullptr);
    EXPECT_TRUE(
        static_cast<QLineEdit*>(form.GetControl(CFeatureViewBase::kNumberEdit))->text().isEmpty());
    // Searching now only says that the search is not complete.
    form.OnDelete();
    // The message comes in place of a question, so no answer is prepared for this call.
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_EQ(BoxTexts().back(), LoadResString(6081));
    // A file read again fills them.
    ASSERT_EQ(features.GetDataFile().Open(path, nullptr, tRVXDataFile::kReadWrite, false),
              tRVXDataFile::kDone);
    EXPECT_EQ(form.GetCombo(CFeatureViewBase::kFeatureTypeCombo)->count(), 4);
}

// The criteria stay the same throughout, toll roads with "Y", while the number of live matches
// goes from 10 through a refused delete, still 10, to 0 after the accepted one and back to 10
// after the restore.
TEST_F(SearchForms, DeleteAndRestoreAsk)
{
    CDeleteFeaturesForm form(features, selection, nullptr);
    Choose(*form.GetCombo(CFeatureViewBase::kFeatureTypeCombo), QStringLiteral("Road"));
    Choose(*form.GetCombo(CFeatureViewBase::kAttributeCombo), QStringLiteral("TOLL_RD"));
    form.GetCombo(CFeatureViewBase::kMenuCombo)->setCurrentIndex(1);
    const QString road = QStringLiteral("Road");
    // Restore first: nothing deleted yet.
    form.OnRestore();
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_EQ(BoxTexts().back(), LoadResString(6088).arg(road));
    // No answers the question and nothing happens; Yes deletes the ten.
    m_boxes.Answer(plat::IDNO);
    form.OnDelete();
    EXPECT_EQ(BoxTexts().back(), LoadResString(6085).arg(10).arg(road));
    // The mask leaves the kind of buttons and drops the other bits of the box type, such as the
    // icon.
    EXPECT_EQ(m_boxes.Boxes().back().type & plat::MB_TYPEMASK, plat::MB_YESNO);
    std::int32_t live = 0;
    // The count comes back through live, which the later calls overwrite; the returned object must
    // be unset.
    EXPECT_FALSE(form.GetSearch().CountMatches(form.GetCriteria(), false, live).IsSet());
    EXPECT_EQ(live, 10);
    m_boxes.Answer(plat::IDYES);
    form.OnDelete();
    EXPECT_FALSE(form.GetSearch().CountMatches(form.GetCriteria(), false, live).IsSet());
    EXPECT_EQ(live, 0);
    // With no live match left the form reports this instead of asking.
    form.OnDelete();
    EXPECT_EQ(BoxTexts().back(), LoadResString(6086).arg(road));
    m_boxes.Answer(plat::IDYES);
    form.OnRestore();
    EXPECT_EQ(BoxTexts().back(), LoadResString(6087).arg(10).arg(road));
    EXPECT_FALSE(form.GetSearch().CountMatches(form.GetCriteria(), false, live).IsSet());
    EXPECT_EQ(live, 10);
}

// After a search the form changes its mode to go on from the hit: Next for the find form, Previous
// for the note form that began with Last. Pressing the button again then continues and doesn't
// return to the same feature.
TEST_F(SearchForms, FindFormsWriteTheModeBack)
{
    CFindFeatureForm find(features, selection, nullptr);
    Choose(*find.GetCombo(CFeatureViewBase::kFeatureTypeCombo), QStringLiteral("City"));
    Choose(*find.GetCombo(CFeatureViewBase::kAttributeCombo), QStringLiteral("CAPITAL"));
    find.GetCombo(CFeatureViewBase::kMenuCombo)->setCurrentIndex(0);  // C
    find.OnFind();
    EXPECT_TRUE(find.GetModes().GetButton(tFeatureSearch::kNext)->isChecked());
    EXPECT_NE(selection.GetSelectedFeature(), nullptr);
    // This search goes on from the city just selected, finds no further match and says so. The
    // mode stays at Next even then.
    find.OnFind();
    EXPECT_EQ(BoxTexts().back(), LoadResString(6080).arg(QStringLiteral("City")));
    EXPECT_TRUE(find.GetModes().GetButton(tFeatureSearch::kNext)->isChecked());

    CFindNoteForm note(features, selection, nullptr);
    // Last is set first, so that the Previous checked below can only come from the search.
    note.GetModes().SetMode(tFeatureSearch::kLast);
    note.GetTextEdit().setText(QStringLiteral("sur"));
    note.OnFind();
    EXPECT_TRUE(note.GetModes().GetButton(tFeatureSearch::kPrevious)->isChecked());
    EXPECT_EQ(note.GetSearch().searchText, QStringLiteral("sur"));
}

}  // namespace
