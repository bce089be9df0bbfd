/*
 * Checks that the feature and position windows keep in step with the shared selection, the common
 * settings and the data file. The fixtures share one base and prepare their file in SetUp, so a
 * test body begins with a file already open. A test then opens a window through a frame command,
 * moves the selection or presses a control, and compares the window's texts and the stored records
 * with known values. Answers to message boxes are handed over before the action that raises the
 * box, and the texts asked so far are read back through Texts().
 */
#include "AppTestSupport.h"
#include "WindowsOnFile.h"
#include "app/VelmorDoc.h"
#include "comui/ui/SingleSelReport.h"
#include "comui/ui/TabSheet.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/ResString.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "data/capture/Vector.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/features/NoteFeature.h"
#include "data/features/Position.h"
#include "data/features/TypedFeature.h"
#include "data/file/DataFileCommands.h"
#include "data/selection/SelectionManager.h"
#include "data/support/DictionaryBytes.h"
#include "data/support/SurveyBytes.h"
#include "data/support/SurveyFixtures.h"
#include "gui/AttributeValuePage.h"
#include "gui/FeatureDetailsPage.h"
#include "gui/NotePageDialog.h"
#include "gui/ThreeWayChoiceDialog.h"
#include "mapview/MapState.h"
#include "mapview/ui/DropDownButton.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/MexicoSurvey.h"
#include "views/ui/query/FeatureAttributePage.h"
#include "views/ui/query/QueryFeatureView.h"
#include "views/ui/query/QueryPositionView.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

// The program on the Mexico sample and on small files of its own writer:
// the Edit Feature and Position Properties windows opened by their commands
// and driven as a user drives them.

namespace {

using namespace velmor::test;

// The folder hangs on an environment variable. When it is not set, qEnvironmentVariable gives an
// empty string and the path starts at the root, so reading the sample depends on the variable
// being set for the run.
QString Fixtures()
{
    return qEnvironmentVariable("VELMOR_SOURCE_DIR") + QStringLiteral("/tests/fixtures/app");
}

// True only when the file opened and the count written equals the count asked for, so a short
// write fails too. The first && keeps write() from running on a file that did not open. The QFile
// closes as it leaves scope, before the caller opens the same path.
bool WriteBytes(const QString& path, const Bytes& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
           && file.write(reinterpret_cast<const char*>(bytes.data()),
                         static_cast<qint64>(bytes.size()))
                  == static_cast<qint64>(bytes.size());
}

// Gives an empty string for null, for a feature that is not typed, such as a note, and for a typed
// feature without a dictionary entry. dynamic_cast on a null pointer yields null, so the caller
// need not test first.
std::string TypeName(tFeature* feature)
{
    const auto* typed = dynamic_cast<const tTypedFeature*>(feature);
    const tDictionaryFeatureType* type = typed ? typed->GetDictionaryFeature() : nullptr;
    return type ? std::string(type->GetName()) : std::string();
}

/// The value of a feature's first attribute as text.
std::string FirstText(tFeature* feature)
{
    // The same chain of fallbacks as in TypeName: without an attribute record the result is empty.
    // A comparison with a real text therefore also proves that the record is there.
    const auto* typed = dynamic_cast<const tTypedFeature*>(feature);
    const tFeatureAttributes* set = typed ? typed->GetAttributeRecord() : nullptr;
    return set ? set->GetValue(set->GetFirstAttributeNumber()).GetText() : std::string();
}

// Holds the steps the fixtures below have in common: starting on a file, finding and selecting a
// feature, pressing a button, and opening either window. It has no SetUp of its own; a derived
// fixture supplies the file there.
class QueryWindowsBase : public WindowsOnFile
{
protected:
    /// Writes the file in a folder of its own under the name and starts on
    /// it.
    void StartOn(const QString& name, const RvxBytes& file)
    {
        const QString path = MakeTempDir() + u'/' + name;
        // A failed ASSERT leaves only this function. When the write fails, Start is not reached,
        // and because the callers are SetUp methods, GoogleTest then skips the test body as well.
        ASSERT_TRUE(WriteBytes(path, file.Get()));
        Start(path);
    }
    /// The finished features but runs outside features, in file order.
    [[nodiscard]] std::vector<std::int32_t> FileOrder() const
    {
        // Collects entry indexes rather than pointers, so the list holds no references and can be
        // compared directly with the indexes the step buttons visit.
        std::vector<std::int32_t> order;
        tFeatureIterator walk(Features());
        for (tFeature* f = walk.First(); f != nullptr; f = walk.Next()) {
            if (f->GetKind() != tFeature::kNotInFeature) {
                order.push_back(f->GetEntryIndex());
            }
        }
        return order;
    }
    /// The n-th feature of a type in file order (a reference the caller
    /// releases).
    [[nodiscard]] tFeature* Nth(const char* type, int n) const
    {
        // Counts matches from zero, and an empty type name stands for notes. The && lets n-- run
        // on matches alone: with n = 1 the first match compares 1 and leaves 0, the second
        // compares 0 and is returned. The reference is taken while the iterator is still alive.
        // Past the last match the result is null, which the road count in TextsComeFromTheRecords
        // uses as its end.
        tFeatureIterator walk(Features());
        for (tFeature* f = walk.First(); f != nullptr; f = walk.Next()) {
            const bool note = f->GetKind() == tFeature::kNote;
            const bool match = type[0] == 0 ? note : !note && TypeName(f) == type;
            if (match && n-- == 0) {
                return Features().AddRefFeature(f);
            }
        }
        return nullptr;
    }
    // Moves the shared selection and leaves it to the open windows to follow. An edit still
    // pending in the feature window can raise a question here and refuse the move, so a test must
    // have its answer ready and cannot take for granted that the feature is selected afterwards.
    // The reference from Nth is given back on this path whether or not the move went through.
    void Show(const char* type, int n)
    {
        tFeature* feature = Nth(type, n);
        ASSERT_NE(feature, nullptr) << type << " " << n;
        // Selecting comes before releasing, so the test's own reference holds the feature for the
        // whole call, including anything the windows do in response.
        Selection().SelectFeature(feature, 0);
        Features().ReleaseFeature(feature);
    }
    static void Click(plat::ui::Dialog& dialog, int id)
    {
        auto* button = dialog.GetItem<QPushButton>(id);
        ASSERT_NE(button, nullptr);
        // QPushButton::click() does nothing on a disabled button. Without this check a test would
        // go on quietly and fail later at a place that says little about the cause.
        ASSERT_TRUE(button->isEnabled()) << id;
        button->click();
    }
    // Uses EXPECT because the ASSERT macros need a function returning void. The pointer can
    // therefore be null after a failure, and the callers test it with ASSERT_NE before they use
    // it.
    CQueryFeatureView* OpenFeatureView()
    {
        EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_EDIT_FEATURE));
        auto* view = m_windows->FindView<CQueryFeatureView>();
        EXPECT_NE(view, nullptr);
        if (view != nullptr) {
            EXPECT_EQ(view->GetKind(), CWindowManager::kEditFeature);
        }
        return view;
    }
    // As in OpenFeatureView, a failure is only noted here and null can come back, so the caller
    // has to stop the test itself.
    CQueryPositionView* OpenPositionView()
    {
        EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_POSITION_PROPERTIES));
        auto* view = m_windows->FindView<CQueryPositionView>();
        EXPECT_NE(view, nullptr);
        return view;
    }
    /// Saves the picture of a view under the screenshot folder, when a
    /// display and the folder are given.
    static void Picture(QWidget& view, const QString& name)
    {
        const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOT_DIR");
        // Returns without a failure when there is nothing to do, so a run on the offscreen
        // platform or without the folder still passes.
        if (folder.isEmpty() || QGuiApplication::platformName() == QStringLiteral("offscreen")) {
            return;
        }
        // Pending layout and paint events are handled first; otherwise the picture could show the
        // page as it was before the last change.
        QApplication::processEvents();
        QWidget* frame = view.window() != nullptr ? view.parentWidget() : &view;
        EXPECT_TRUE(
            frame->grab().save(folder + QStringLiteral("/") + name + QStringLiteral(".png")));
    }
};

// The fixture on the Mexico survey. The tests count on the extras added to it: the two state names
// become the notes found by Nth with an empty type, Jalisco first, and the deleted road comes last
// among the roads.
class QueryWindows : public QueryWindowsBase
{
protected:
    void SetUp() override
    {
        // The path is kept in a member because some tests close the file and open it again, once
        // to read back what was saved and once in read-only mode.
        m_path = MakeTempDir() + QStringLiteral("/mexico.rvx");
        tMexicoExtras extras;
        extras.mark = true;
        extras.deletedRoad = true;
        extras.stateNames = {QStringLiteral("Jalisco"), QStringLiteral("Sonora")};
        ASSERT_TRUE(WriteMexicoSurvey(m_path, ReadMexico(Fixtures()), kMexicoTypes, extras));
        Start(m_path);
    }
    QString m_path;
};

TEST_F(QueryWindows, TheButtonsStepThroughTheFeaturesInFileOrder)
{
    CQueryFeatureView* view = OpenFeatureView();
    ASSERT_NE(view, nullptr);
    plat::ui::Dialog& form = view->GetForm();
    // Starts from a known end, since the window need not open on the first feature. Previous must
    // be disabled there, which is the counterpart of the check on Last once the walk is over.
    Click(form, CQueryFeatureView::kFirst);
    ASSERT_NE(view->GetShownFeature(), nullptr);
    EXPECT_FALSE(form.GetDlgItem(CQueryFeatureView::kPrevious)->isEnabled());
    std::vector<std::int32_t> visited = {view->GetShownFeature()->GetEntryIndex()};
    // Follows Next until the window itself disables it. The limit of 500 ends the test with a
    // failure if the button stays enabled for good, where the loop would otherwise not end.
    while (form.GetDlgItem(CQueryFeatureView::kNext)->isEnabled()) {
        Click(form, CQueryFeatureView::kNext);
        visited.push_back(view->GetShownFeature()->GetEntryIndex());
        ASSERT_LT(visited.size(), 500U);
    }
    EXPECT_EQ(visited, FileOrder());
    EXPECT_FALSE(form.GetDlgItem(CQueryFeatureView::kLast)->isEnabled());
    Click(form, CQueryFeatureView::kPrevious);
    // The walk ends on the last visited entry, so one step back is the one before it: with five
    // entries, at 0 to 4, Previous must show visited[3]. This needs a sample with at least two
    // features.
    EXPECT_EQ(view->GetShownFeature()->GetEntryIndex(), visited[visited.size() - 2]);
    Click(form, CQueryFeatureView::kLast);
    EXPECT_EQ(view->GetShownFeature()->GetEntryIndex(), visited.back());
    Click(form, CQueryFeatureView::kFirst);
    EXPECT_EQ(view->GetShownFeature()->GetEntryIndex(), visited.front());
    EXPECT_EQ(CQueryFeatureView::GetToolTipText(CQueryFeatureView::kNext), LoadResString(7903));
}

TEST_F(QueryWindows, TextsComeFromTheRecords)
{
    CQueryFeatureView* view = OpenFeatureView();
    ASSERT_NE(view, nullptr);
    Show("City", 0);
    // The first argument names the page that holds the item. Zero means the form around the pages,
    // where the title and the delete button are.
    EXPECT_EQ(view->GetItemText(0, CQueryFeatureView::kTitle), QStringLiteral("Point: City"));
    view->ShowPageType(CQueryFeatureView::kValuesPage);
    QTreeWidget* report = view->GetAttributePage().GetReport().GetControl();
    // The city has three attributes, one row for each, with the value in column 1. The row count
    // is asserted first because topLevelItem gives null for a row that is not there.
    ASSERT_EQ(report->topLevelItemCount(), 3);
    EXPECT_EQ(report->topLevelItem(0)->text(1), QStringLiteral("Monterrey"));
    EXPECT_EQ(report->topLevelItem(1)->text(1), QStringLiteral("Y"));
    EXPECT_EQ(report->topLevelItem(2)->text(1), QStringLiteral("2015000"));

    // The first road's length; outside the program, from its four vertices
    // in the ogrinfo dump of roads.shp:
    //   printf "22.5520477294922 -98.1392059326172 23.2404594421387 -98.8069839477539\n
    //           23.2404594421387 -98.8069839477539 23.2842636108398 -98.8630599975586\n
    //           23.2842636108398 -98.8630599975586 23.3168277740479 -99.0011444091797\n"
    //   | GeodSolve -i -p 6
    // 102499.483736 + 7513.827058 + 14578.351152 = 124591.661946 m.
    Show("Road", 0);
    view->ShowPageType(CQueryFeatureView::kDetailsPage);
    EXPECT_EQ(view->GetItemText(0, CQueryFeatureView::kTitle), QStringLiteral("Line: Road"));
    // The expected text is made by the program's own formatter, so the check follows the unit and
    // the rounding in force and tests the length alone, not the way it is written.
    const std::unique_ptr<CtDistanceField> distance = GetDisplayFormats().CreateDistanceField();
    EXPECT_EQ(view->GetItemText(CQueryFeatureView::kDetailsPage, 507),
              distance->FormatValue(124591.661946));
    EXPECT_EQ(view->GetItemText(CQueryFeatureView::kDetailsPage, 504), LoadResString(4019));
    EXPECT_EQ(view->GetItemText(CQueryFeatureView::kDetailsPage, 506), LoadResString(6490));
    EXPECT_EQ(view->GetItemText(CQueryFeatureView::kDetailsPage, 1051), LoadResString(4038));
    // A new confidence level renames the precision tab of both windows.
    CQueryPositionView* positions = OpenPositionView();
    ASSERT_NE(positions, nullptr);
    // Neither window is selected anew or opened again here: the change of the setting alone must
    // reach both. The precision tab is at index 2 in the feature window and at index 1 in the
    // position window. Setting 0 again checks the way back.
    GetCommonSettings().GetUnitsSettings().SetConfidenceInterval(1);
    EXPECT_EQ(view->GetAttributePage().GetTabSheet().GetControl()->tabText(2), LoadResString(5779));
    EXPECT_EQ(positions->GetTabSheet().GetControl()->tabText(1), LoadResString(5779));
    GetCommonSettings().GetUnitsSettings().SetConfidenceInterval(0);
    EXPECT_EQ(view->GetAttributePage().GetTabSheet().GetControl()->tabText(2), LoadResString(5782));

    // The deleted road, the sample's first once more.
    int roads = 0;
    // Nth hands out a reference each time round, so each is released before the next. The loop
    // ends on the null after the last road, and roads then holds the count: with n roads the last
    // one is number n - 1.
    while (tFeature* road = Nth("Road", roads)) {
        Features().ReleaseFeature(road);
        ++roads;
    }
    Show("Road", roads - 1);
    EXPECT_EQ(view->GetItemText(0, CQueryFeatureView::kTitle),
              QStringLiteral("Line: Road (") + LoadResString(5768) + QStringLiteral(")"));
    EXPECT_EQ(view->GetItemText(0, CQueryFeatureView::kDelete), LoadResString(5753));
    // Item 506, which shows the offset of a line, cannot be used while the feature is deleted.
    EXPECT_FALSE(view->GetAttributePage().GetDetailsPage()->GetDlgItem(506)->isEnabled());
}

TEST_F(QueryWindows, EditsAreStoredOrDroppedAsTheUserSays)
{
    CQueryFeatureView* view = OpenFeatureView();
    ASSERT_NE(view, nullptr);
    Show("City", 0);
    view->ShowPageType(CQueryFeatureView::kValuesPage);
    CFeatureAttributePage& page = view->GetAttributePage();
    CAttributeValuePage& values = *page.GetValuePage();

    // A population out of range: one message, the row kept.
    page.SelectRow(2);
    // The numeric row is edited in the combo box and the name in the line edit, so the visibility
    // checks below also show that the row brought up the right control.
    auto* number = values.GetItem<QComboBox>(CAttributeValuePage::kCombo);
    ASSERT_TRUE(number->isVisible());
    number->setEditText(QStringLiteral("30000000"));
    // Moving to another row is what triggers the range check. The move is refused, so the current
    // row is still 2 afterwards.
    page.SelectRow(0);
    ASSERT_EQ(Texts().size(), 1U);
    // Only the first ten characters are compared, which is enough to tell which message came up
    // without checking the rest of it.
    EXPECT_TRUE(Texts()[0].startsWith(LoadResString(5723).arg(QStringLiteral("0")).left(10)));
    EXPECT_EQ(page.GetCurrentRow(), 2);
    // Puts the old value back. With the number still out of range, the next SelectRow would be
    // refused as well and the test could not reach the name.
    number->setEditText(QStringLiteral("2015000"));

    // The name changed, another city clicked: Cancel keeps the selection.
    page.SelectRow(0);
    auto* text = values.GetItem<QLineEdit>(CAttributeValuePage::kText);
    ASSERT_TRUE(text->isVisible());
    text->setText(QStringLiteral("Monterrey Norte"));
    ASSERT_TRUE(view->IsModified());
    // A reference of the test's own, since the selection moves away from this feature and back
    // several times below. It is released before the file is closed.
    tFeature* monterrey = Features().AddRefFeature(view->GetShownFeature());
    m_boxes.Answer(plat::IDCANCEL);
    Show("City", 1);
    // Cancel must stop the change in the selection itself and not just in this window, so both are
    // compared with the old feature.
    EXPECT_EQ(Selection().GetSelectedFeature(), monterrey);
    EXPECT_EQ(view->GetShownFeature(), monterrey);
    EXPECT_EQ(Texts().back(), LoadResString(5761));

    // No drops the edit.
    m_boxes.Answer(plat::IDNO);
    Show("City", 1);
    EXPECT_NE(view->GetShownFeature(), monterrey);
    EXPECT_EQ(FirstText(monterrey), "Monterrey");

    // Yes stores it.
    Selection().SelectFeature(monterrey, 0);
    view->ShowPageType(CQueryFeatureView::kValuesPage);
    page.SelectRow(0);
    text->setText(QStringLiteral("Monterrey Norte"));
    m_boxes.Answer(plat::IDYES);
    Show("City", 1);
    EXPECT_NE(view->GetShownFeature(), monterrey);
    EXPECT_EQ(FirstText(monterrey), "Monterrey Norte");
    Features().ReleaseFeature(monterrey);

    // Saved and read again, the file holds it.
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_SAVE));
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_CLOSE));
    EXPECT_EQ(view->GetShownFeature(), nullptr);
    ASSERT_EQ(Features().GetDataFile().Open(m_path, nullptr, tRVXDataFile::kReadWrite, false),
              tRVXDataFile::kDone);
    tFeature* again = Nth("City", 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(FirstText(again), "Monterrey Norte");
    Features().ReleaseFeature(again);
}

TEST_F(QueryWindows, TheProgramAsksForPendingEditsBeforeItCloses)
{
    CQueryFeatureView* view = OpenFeatureView();
    ASSERT_NE(view, nullptr);
    Show("City", 4);
    view->ShowPageType(CQueryFeatureView::kValuesPage);
    view->GetAttributePage().SelectRow(0);
    view->GetAttributePage()
        .GetValuePage()
        ->GetItem<QLineEdit>(CAttributeValuePage::kText)
        ->setText(QStringLiteral("Ciudad de Mexico"));
    ASSERT_TRUE(view->IsModified());
    // QueryClose only asks whether the document may close and does not close it, so the view can
    // still be looked at after either answer. Cancel must leave the edit pending, and No must drop
    // it.
    CVelmorDoc& document = *m_windows->GetDocument();
    m_boxes.Answer(plat::IDCANCEL);
    EXPECT_FALSE(document.QueryClose());
    EXPECT_EQ(Texts().back(), LoadResString(5761));
    EXPECT_TRUE(view->IsModified());
    m_boxes.Answer(plat::IDNO);
    m_boxes.Answer(plat::IDNO);  // the data file's own question, should it ask
    EXPECT_TRUE(document.QueryClose());
    EXPECT_FALSE(view->IsModified());
}

TEST_F(QueryWindows, ANoteTakesAtMost255Bytes)
{
    CQueryFeatureView* view = OpenFeatureView();
    ASSERT_NE(view, nullptr);
    // The empty name selects the first note. The window has to change to the note page by itself,
    // as the test does not call ShowPageType.
    Show("", 0);
    ASSERT_EQ(view->GetShownPageType(), CQueryFeatureView::kNotePage);
    EXPECT_EQ(view->GetItemText(0, CQueryFeatureView::kTitle), LoadResString(5769));
    QPlainTextEdit* edit = view->GetNotePage().GetTextEdit();
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Jalisco"));
    // The editor itself cuts the text from 300 to 255 characters, so the limit already holds
    // before StoreChanges runs. The letter n takes one byte, which makes characters and bytes the
    // same count here.
    edit->setPlainText(QString(300, u'n'));
    EXPECT_EQ(edit->toPlainText().size(), 255);
    ASSERT_TRUE(view->IsModified());
    ASSERT_TRUE(view->StoreChanges());
    auto* note = dynamic_cast<tNoteFeature*>(view->GetShownFeature());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetNoteText(), std::string(255, 'n'));
    EXPECT_FALSE(view->IsModified());
    // A text the file cannot hold is refused with a reason; the edit stays.
    edit->setPlainText(QString::fromUtf8("Guadalajara \xc5\x91"));
    EXPECT_FALSE(view->StoreChanges());
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(Texts().back(), LoadResString(9711).arg(255));
    EXPECT_EQ(note->GetNoteText(), std::string(255, 'n'));
    EXPECT_EQ(edit->toPlainText(), QString::fromUtf8("Guadalajara \xc5\x91"));
}

TEST_F(QueryWindows, CancelClosesTheWindowOnceTheEditsAreSettled)
{
    CQueryFeatureView* view = OpenFeatureView();
    ASSERT_NE(view, nullptr);
    Show("", 1);
    view->GetNotePage().GetTextEdit()->setPlainText(QStringLiteral("Sonora, north"));
    m_boxes.Answer(plat::IDCANCEL);
    Click(view->GetForm(), plat::ui::IDC_CANCEL);
    // Events are processed before the window is looked for, so that a close which is posted and
    // not done at once has taken effect. Both halves of the test do the same, or the first could
    // pass simply because it looked too early.
    QApplication::processEvents();
    ASSERT_TRUE(m_windows->IsOpen(CWindowManager::kEditFeature));
    // Closing the window asks with string 5762, while moving to another feature asks with 5761.
    EXPECT_EQ(Texts().back(), LoadResString(5762));
    m_boxes.Answer(plat::IDYES);
    Click(view->GetForm(), plat::ui::IDC_CANCEL);
    QApplication::processEvents();
    EXPECT_FALSE(m_windows->IsOpen(CWindowManager::kEditFeature));
    // After the window has closed, view must not be used any more. The stored text is therefore
    // read from the feature, found afresh by its place among the notes.
    tFeature* note = Nth("", 1);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(dynamic_cast<tNoteFeature*>(note)->GetNoteText(), "Sonora, north");
    Features().ReleaseFeature(note);
}

TEST_F(QueryWindows, DeleteAndRestoreAFeature)
{
    CQueryFeatureView* view = OpenFeatureView();
    ASSERT_NE(view, nullptr);
    Show("City", 3);
    // Deleting only marks the feature: it stays selected and shown, under a title that says so.
    // The same button then restores it, and its caption changes between strings 5752 and 5753
    // accordingly.
    tFeature* city = Features().AddRefFeature(view->GetShownFeature());
    m_boxes.Answer(plat::IDYES);
    Click(view->GetForm(), CQueryFeatureView::kDelete);
    EXPECT_EQ(Texts().back(), LoadResString(5759));
    EXPECT_TRUE(city->IsDeleted());
    EXPECT_EQ(view->GetShownFeature(), city);
    EXPECT_EQ(view->GetItemText(0, CQueryFeatureView::kTitle),
              QStringLiteral("Point: City (") + LoadResString(5768) + QStringLiteral(")"));
    EXPECT_EQ(view->GetItemText(0, CQueryFeatureView::kDelete), LoadResString(5753));
    // Deleting asks first and restoring does not. The count is taken between the two clicks, so a
    // question raised by the second one would show.
    const std::size_t asked = Texts().size();
    Click(view->GetForm(), CQueryFeatureView::kDelete);
    EXPECT_EQ(Texts().size(), asked);  // restored without a question
    EXPECT_FALSE(city->IsDeleted());
    EXPECT_EQ(view->GetItemText(0, CQueryFeatureView::kDelete), LoadResString(5752));
    Features().ReleaseFeature(city);
}

TEST_F(QueryWindows, OffsetAndFlagsAreStoredInTheFeatureRecord)
{
    CQueryFeatureView* view = OpenFeatureView();
    ASSERT_NE(view, nullptr);
    Show("Road", 1);
    // The pointer is used without a reference of its own, which holds as long as the road stays
    // selected for the rest of the test.
    auto* road = dynamic_cast<tTypedFeature*>(view->GetShownFeature());
    ASSERT_NE(road, nullptr);
    // 2 m to the right, level.
    tVector vector;
    vector.Reset(1, tVector::kKindLine);
    // To the right means a quarter turn, hence the bearing of pi/2 in the stored record. The first
    // component is 0, so the offset is level, and the slope distance equals the horizontal 2 m.
    vector.SetRight(1);
    vector.SetFirst(0.0);
    vector.SetSecond(2.0);
    view->StoreOffset(vector);
    const tRVXOffsetRecord& offset = road->GetStartRecord()->GetOffsetRecord();
    const auto body = offset.GetBody();
    // Compared as hex so that a failure shows which byte differs. The numbers are little-endian:
    // 2.0f is 0x40000000 and appears as 00000040, pi/2 as a float is 0x3fc90fdb and appears as
    // db0fc93f. The four parts below come to 20 + 12 + 2 + 12 = 46 bytes, which fixes the length
    // of the body too.
    const QByteArray hex =
        QByteArray(reinterpret_cast<const char*>(body.data()), static_cast<qsizetype>(body.size()))
            .toHex();
    // Mark 1, horizontal 2.0f, bearing pi/2 as a float, inclination 0, slope
    // 2.0f, kind 2 at byte 32, zeros elsewhere.
    EXPECT_EQ(hex, QByteArray("0000010000000040db0fc93f0000000000000040"
                              "000000000000000000000000"
                              "0200"
                              "000000000000000000000000"));
    EXPECT_EQ(view->GetItemText(CQueryFeatureView::kDetailsPage, 506),
              LoadResString(4023).arg(GetDisplayFormats().CreateDistanceField()->FormatValue(2.0)));

    // The flags keep the bits that are not theirs.
    tRVXFeatureStartRecord start = road->GetStartRecord()->GetStartRecord();
    start.SetStatusFlags(0x81);
    road->SetFeatureTypeRecord(start);
    view->StoreFeatureFlags(2);
    EXPECT_EQ(road->GetStartRecord()->GetStartRecord().GetStatusFlags(), 0x87);
    EXPECT_EQ(view->GetItemText(CQueryFeatureView::kDetailsPage, 1051), LoadResString(4040));
    view->StoreFeatureFlags(0);
    EXPECT_EQ(road->GetStartRecord()->GetStartRecord().GetStatusFlags(), 0x81);
}

TEST_F(QueryWindows, TheStripAndTheStatusDialogAsTheUserSeesThem)
{
    CQueryFeatureView* view = OpenFeatureView();
    ASSERT_NE(view, nullptr);
    // A fixed size gives the form a known layout for the pixel checks and the list height. Events
    // are processed before the picture is taken, so the new size is already laid out.
    view->parentWidget()->resize(460, 520);
    Show("Road", 1);
    view->ShowPageType(CQueryFeatureView::kDetailsPage);
    QCoreApplication::processEvents();
    // The strip right of the delete button, as high as it, over a black line.
    plat::ui::Dialog& form = view->GetForm();
    const QWidget* remove = form.GetDlgItem(CQueryFeatureView::kDelete);
    ASSERT_NE(remove, nullptr);
    // QRect's right() and bottom() are the last column and row inside the rectangle. For a button
    // 20 wide at x = 10, right() is 29 and right() + 2 is 31, just past it; bottom() + 1 is the
    // first row below. The positions match the picture as long as one logical pixel is one picture
    // pixel.
    const QRect edge = remove->geometry();
    const QImage picture = form.grab().toImage();
    const QColor light = form.palette().color(QPalette::Light);
    EXPECT_EQ(picture.pixelColor(edge.right() + 2, 1), light);
    EXPECT_EQ(picture.pixelColor(form.width() - 2, edge.bottom()), light);
    EXPECT_EQ(picture.pixelColor(1, edge.bottom() + 1), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(form.width() - 2, edge.bottom() + 1), QColor(Qt::black));
    EXPECT_NE(picture.pixelColor(edge.left() - 2, 1), light);

    // Once each page has been shown, the list keeps its height from feature
    // to feature and page to page: the tabs give back no height they took.
    QWidget* list = view->GetAttributePage().GetDlgItem(CAttributePageDialog::kReport);
    ASSERT_NE(list, nullptr);
    // Goes through three pages for City, Road and City again, nine steps in all, and calls seen
    // after each. The second City covers the change back from a line to a point.
    const auto tour = [&](const std::function<void(const char*, int)>& seen) {
        for (const char* type : {"City", "Road", "City"}) {
            for (const int page :
                 {CQueryFeatureView::kValuesPage, CQueryFeatureView::kPrecisionPage,
                  CQueryFeatureView::kDetailsPage}) {
                Show(type, 0);
                view->ShowPageType(page);
                QCoreApplication::processEvents();
                seen(type, page);
            }
        }
    };
    // The first round checks nothing; it only lets each page be shown once, so that the tabs have
    // taken the height they need. The height is measured after it and must hold through the second
    // round.
    tour([](const char*, int) {});
    const int height = list->height();
    EXPECT_GT(height, 0);
    tour([&](const char* type, int page) {
        EXPECT_EQ(list->height(), height) << type << " " << page;
    });

    // The status dialog says what the details line says, under a whole
    // title.
    auto* status = view->findChild<QAbstractButton*>(QStringLiteral("1049"));
    ASSERT_NE(status, nullptr);
    bool shown = false;
    // Has to be set up before the click, because click() does not return until the modal dialog
    // has ended. The callback must end the dialog itself, or the test would hang. The flag shown
    // proves afterwards that the callback ran at all, since its checks would otherwise be skipped
    // unnoticed.
    WhenModal<CThreeWayChoiceDialog>([&](CThreeWayChoiceDialog& dialog) {
        shown = true;
        for (int i = 0; i < 3; ++i) {
            // The ampersands that mark the shortcut keys are removed before comparing. The three
            // choices then match strings 4038, 4039 and 4040, the series from which the details
            // line takes its text.
            const QString text =
                dialog.GetDlgItemText(CThreeWayChoiceDialog::kFirstChoiceId + i).remove(u'&');
            EXPECT_EQ(text, LoadResString(4038 + i));
        }
        // 188 pixels cut the title beside a window manager's buttons.
        EXPECT_GE(dialog.width(), 240);
        dialog.grab().save(velmor::test::OutputFolder() + QStringLiteral("/feature-status.png"));
        dialog.EndDialog(plat::ui::IDC_CANCEL);
    });
    status->click();
    EXPECT_TRUE(shown);
}

TEST_F(QueryWindows, APositionIsShownAndTheMapStaysLocked)
{
    tMapState* state = GetMapState();
    ASSERT_NE(state, nullptr);
    // The open position window holds one lock on the map and gives it back on closing. Comparing
    // with the count from before the window opened keeps the test free of locks held by others.
    const std::int32_t locks = state->GetLockCount();
    CQueryPositionView* view = OpenPositionView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(state->GetLockCount(), locks + 1);
    Click(view->GetForm(), CQueryPositionView::kFirstPosition);
    ASSERT_NE(view->GetCurrentFeature(), nullptr);
    EXPECT_EQ(view->GetPositionIndex(), 0);
    EXPECT_FALSE(view->GetForm().GetDlgItem(CQueryPositionView::kFirstPosition)->isEnabled());
    EXPECT_EQ(view->GetItemText(29121), LoadResString(5294));
    EXPECT_EQ(view->GetItemText(29122), LoadResString(5295));
    // Monterrey, the first city, -100.317085266113 25.6773529052734:
    //   cs2cs -f "%.3f" +proj=longlat +datum=WGS84 +to +proj=utm +zone=14 +datum=WGS84
    //   367823.882 2840611.857
    // The file keeps positions as float offsets from its reference point:
    // within a centimetre.
    EXPECT_EQ(FirstText(view->GetCurrentFeature()), "Monterrey");
    const auto metres = [view](int id) {
        QString text = view->GetItemText(id);
        text.chop(2);  // " m"
        return text.toDouble();
    };
    EXPECT_NEAR(metres(29141), 367823.882, 0.01);
    EXPECT_NEAR(metres(29142), 2840611.857, 0.01);
    // The new system must reach the open window without a new selection. The two captions change
    // from 5294 and 5295 to 5292 and 5293, and the same two fields then hold latitude and
    // longitude where they held east and north.
    GetCommonSettings().GetCoordSysSettings().SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(4326)));
    EXPECT_EQ(view->GetItemText(29121), LoadResString(5292));
    EXPECT_EQ(view->GetItemText(29122), LoadResString(5293));
    // Degrees, minutes and seconds to a tenth (about 3 m).
    constexpr double kRadians = 3.14159265358979323846 / 180.0;
    // The fields take radians, hence the factor. Only the leading characters are compared, because
    // the stored position is off by up to a centimetre and the last digits may differ. The
    // longitude is compared one character further, as 100 degrees takes a digit more than 25.
    const QString latitude =
        GetDisplayFormats().CreateLatitudeField()->FormatValue(25.6773529052734 * kRadians);
    const QString longitude =
        GetDisplayFormats().CreateLongitudeField()->FormatValue(-100.317085266113 * kRadians);
    EXPECT_EQ(view->GetItemText(29141).left(10), latitude.left(10));
    EXPECT_EQ(view->GetItemText(29142).left(11), longitude.left(11));
    // And back.
    GetCommonSettings().GetCoordSysSettings().SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::Utm(14, true)));
    EXPECT_EQ(view->GetItemText(29121), LoadResString(5294));
    EXPECT_NEAR(metres(29141), 367823.882, 0.01);
    ASSERT_TRUE(m_windows->Close(CWindowManager::kPositionProperties));
    EXPECT_EQ(state->GetLockCount(), locks);
}

TEST_F(QueryWindows, ADoubleClickOnACityOpensTheWindow)
{
    ASSERT_FALSE(m_windows->IsOpen(CWindowManager::kEditFeature));
    // Selecting alone does not open the window; the notification below does. The window must then
    // show the feature that is already selected.
    Show("City", 2);
    // The map's select tool sends the double-clicked selection on.
    auto selection = Selection().GetSelection()->Clone();
    Selection().GetOpenNotifier().Notify(selection.get());
    ASSERT_TRUE(m_windows->IsOpen(CWindowManager::kEditFeature));
    auto* view = m_windows->FindView<CQueryFeatureView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetShownFeature(), Selection().GetSelectedFeature());
    EXPECT_EQ(FirstText(view->GetShownFeature()), "Guadalajara");
}

TEST_F(QueryWindows, AReadOnlyFileIsShownButNotEdited)
{
    // SetUp has opened the file for writing, so it is closed and opened again in read-only mode
    // before the window appears.
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_CLOSE));
    ASSERT_EQ(Features().GetDataFile().Open(m_path, nullptr, tRVXDataFile::kReadOnly, false),
              tRVXDataFile::kDone);
    CQueryFeatureView* view = OpenFeatureView();
    ASSERT_NE(view, nullptr);
    Show("City", 0);
    EXPECT_FALSE(view->GetForm().GetDlgItem(CQueryFeatureView::kDelete)->isEnabled());
    EXPECT_TRUE(view->GetAttributePage().IsReadOnly());
    // In a read-only file the call has no effect and raises no message: the status flags are still
    // 0, and the list of texts is empty at the end.
    view->StoreFeatureFlags(2);
    auto* city = dynamic_cast<tTypedFeature*>(view->GetShownFeature());
    EXPECT_EQ(city->GetStartRecord()->GetStartRecord().GetStatusFlags(), 0);
    Show("", 0);
    EXPECT_TRUE(view->GetNotePage().GetTextEdit()->isReadOnly());
    EXPECT_TRUE(view->QueryLeave(true));
    EXPECT_TRUE(Texts().empty());

    CQueryPositionView* positions = OpenPositionView();
    ASSERT_NE(positions, nullptr);
    Show("Road", 0);
    // The drop-down of the position window offers no commands at all when the file cannot be
    // changed.
    EXPECT_EQ(positions->GetDropDown()->GetItemCount(), 0);
}

// Both windows on each of their pages, as pictures in the build tree, for
// a look (only on a real display with a screenshot folder).
TEST_F(QueryWindows, Pictures)
{
    CQueryFeatureView* feature = OpenFeatureView();
    ASSERT_NE(feature, nullptr);
    if (QWidget* frame = feature->parentWidget()) {
        frame->resize(460, 520);
    }
    Show("City", 0);
    const std::pair<int, const char*> pages[] = {{CQueryFeatureView::kDetailsPage, "details"},
                                                 {CQueryFeatureView::kValuesPage, "values"},
                                                 {CQueryFeatureView::kPrecisionPage, "precision"}};
    for (const auto& [type, name] : pages) {
        feature->ShowPageType(type);
        Picture(*feature, QStringLiteral("edit-feature-") + QString::fromLatin1(name));
    }
    Show("Road", 0);
    feature->ShowPageType(CQueryFeatureView::kDetailsPage);
    Picture(*feature, QStringLiteral("edit-feature-road-details"));
    Show("", 0);
    Picture(*feature, QStringLiteral("edit-feature-note"));
    CQueryPositionView* position = OpenPositionView();
    ASSERT_NE(position, nullptr);
    Show("Road", 0);
    for (int tab = 0; tab < 3; ++tab) {
        position->GetTabSheet().ShowPage(tab);
        Picture(*position, QStringLiteral("position-properties-%1").arg(tab));
    }
    // The window outlives the file, so this last picture shows it without a feature.
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_CLOSE));
    Picture(*feature, QStringLiteral("edit-feature-empty"));
}

/// A file of the program's own writer: a line [P0, A, P2] whose A is
/// averaged from three fixes.
class PositionWindow : public QueryWindowsBase
{
protected:
    void SetUp() override
    {
        // Records 48 and 49 open and close a feature, whose kind is the first number of
        // FeatureStart, 2 for a line. Record 50 gives its type by the dictionary code, 29 is a
        // position, and 86 and 87 enclose the fixes averaged into one vertex. The last number is
        // the time in seconds.
        RvxBytes file = SurveyHeader();
        SurveyDictionary(file)
            .Record(48, FeatureStart(2, 1.0F))
            .Record(50, Code("ROAD", 1.0F))
            .Record(29, Position(0.000F, 0.000F, 1.0F, 1.0F))
            .Record(86, SegmentStart())
            .Record(29, Position(0.001F, 0.000F, 1.0F, 2.0F))
            .Record(29, Position(0.001F, 0.0001F, 1.0F, 3.0F))
            .Record(29, Position(0.001F, 0.0002F, 1.0F, 4.0F))
            .Record(87, SegmentEnd())
            .Record(29, Position(0.002F, 0.000F, 1.0F, 5.0F))
            .Record(49, FeatureEnd());
        StartOn(QStringLiteral("line.rvx"), file);
    }
};

TEST_F(PositionWindow, TheDropDownDeletesAndRestoresAnAveragedVertex)
{
    CQueryPositionView* view = OpenPositionView();
    ASSERT_NE(view, nullptr);
    Click(view->GetForm(), CQueryPositionView::kFirstPosition);
    tFeature* line = view->GetCurrentFeature();
    ASSERT_NE(line, nullptr);
    // The file has five position records, but the three fixes between the segment marks count as
    // one vertex, which leaves three.
    ASSERT_EQ(line->GetPositionCount(), 3);
    Selection().SelectVertex(1);
    CDropDownButton* dropDown = view->GetDropDown();
    ASSERT_NE(dropDown, nullptr);
    EXPECT_EQ(dropDown->GetItemCount(), 2);
    EXPECT_EQ(view->GetItemText(29131), LoadResString(4013).arg(3));

    view->RunCommand(CQueryPositionView::kDeletePosition);
    // Deleting the averaged vertex brings its fixes back into the list. It grows from 3 to 6: P0
    // at 0, the fixes at 1 to 3, the deleted A at 4 and P2 at 5. The selection follows A from 1 to
    // 4, and a second run of the same command puts all of this back.
    EXPECT_EQ(line->GetPositionCount(), 6);
    EXPECT_EQ(view->GetPositionIndex(), 4);
    ASSERT_NE(line->GetPosition(4), nullptr);
    EXPECT_TRUE(line->GetPosition(4)->IsDeleted());
    EXPECT_EQ(dropDown->text(), LoadResString(7978));

    view->RunCommand(CQueryPositionView::kDeletePosition);  // restores
    EXPECT_EQ(line->GetPositionCount(), 3);
    EXPECT_EQ(view->GetPositionIndex(), 1);
    EXPECT_FALSE(line->GetPosition(1)->IsDeleted());

    // A plain position keeps the count and the selection.
    Selection().SelectVertex(2);
    view->RunCommand(CQueryPositionView::kDeletePosition);
    EXPECT_EQ(line->GetPositionCount(), 3);
    EXPECT_EQ(view->GetPositionIndex(), 2);
    view->RunCommand(CQueryPositionView::kDeletePosition);
    EXPECT_FALSE(line->GetPosition(2)->IsDeleted());

    // The run taken with A: A leaves the list, nothing is selected anew.
    Selection().SelectVertex(1);
    view->RunCommand(CQueryPositionView::kDeleteRun);
    // The fixes go together with A and do not come back into the list as they do after
    // kDeletePosition, so only P0 and P2 are left.
    EXPECT_EQ(line->GetPositionCount(), 2);
}

/// The line of PositionWindow, a position outside features and a Flagpin
/// after it.
class AveragedThenFlagpin : public QueryWindowsBase
{
protected:
    void SetUp() override
    {
        // The line takes the times 1 to 5 and is followed by a position at 6 that belongs to no
        // feature. The Flagpin at 7 has no position record of its own, so what the window shows
        // for it has to come from its neighbours.
        RvxBytes file = SurveyHeader();
        SurveyDictionary(file)
            .Record(48, FeatureStart(2, 1.0F))
            .Record(50, Code("ROAD", 1.0F))
            .Record(29, Position(0.000F, 0.000F, 1.0F, 1.0F))
            .Record(86, SegmentStart())
            .Record(29, Position(0.001F, 0.000F, 1.0F, 2.0F))
            .Record(29, Position(0.001F, 0.0001F, 1.0F, 3.0F))
            .Record(29, Position(0.001F, 0.0002F, 1.0F, 4.0F))
            .Record(87, SegmentEnd())
            .Record(29, Position(0.002F, 0.000F, 1.0F, 5.0F))
            .Record(49, FeatureEnd())
            .Record(29, Position(0.003F, 0.000F, 1.0F, 6.0F))
            .Record(48, FeatureStart(4, 7.0F))
            .Record(50, Code("POLE", 7.0F))
            .Record(49, FeatureEnd());
        StartOn(QStringLiteral("flagpin.rvx"), file);
    }
};

TEST_F(AveragedThenFlagpin, TheFlagpinShowsNoAveragingOfTheVertexBefore)
{
    CQueryPositionView* view = OpenPositionView();
    ASSERT_NE(view, nullptr);
    Show("Road", 0);
    Selection().SelectVertex(1);
    // Makes sure the averaging text is there first. Only then does the empty text for the Flagpin
    // prove that the item was cleared and had not been blank from the start.
    ASSERT_EQ(view->GetItemText(29131), LoadResString(4013).arg(3));

    Show("Pole", 0);
    ASSERT_NE(view->GetCurrentFeature(), nullptr);
    ASSERT_EQ(view->GetCurrentFeature()->GetKind(), tFeature::kFlagpin);
    ASSERT_EQ(view->GetPositionIndex(), 0);
    EXPECT_EQ(view->GetItemText(29146), LoadResString(4025));  // after the last position
    EXPECT_EQ(view->GetItemText(29131), QString());
}

/// A file of one position.
class OnePosition : public QueryWindowsBase
{
protected:
    void SetUp() override
    {
        // Kind 1 is a point, here with a single position record, so the first and the last
        // position of the file are the same.
        RvxBytes file = SurveyHeader();
        SurveyDictionary(file)
            .Record(48, FeatureStart(1, 1.0F))
            .Record(50, Code("POLE", 1.0F))
            .Record(29, Position(0.001F, 0.002F, 3.0F, 1.0F))
            .Record(49, FeatureEnd());
        StartOn(QStringLiteral("one.rvx"), file);
    }
};

TEST_F(OnePosition, EveryButtonIsDisabledOnTheOnlyPosition)
{
    CQueryPositionView* view = OpenPositionView();
    ASSERT_NE(view, nullptr);
    // Click itself asserts that the button was enabled, so the buttons are seen to go from enabled
    // to disabled once the only position is current.
    Click(view->GetForm(), CQueryPositionView::kLastPosition);
    ASSERT_EQ(view->GetPositionIndex(), 0);
    // The loop counts on the step buttons having consecutive ids, from the first position to the
    // end of the feature. A new button added between them is checked as well.
    for (int id = CQueryPositionView::kFirstPosition; id <= CQueryPositionView::kFeatureEnd2;
         ++id) {
        EXPECT_FALSE(view->GetForm().GetDlgItem(id)->isEnabled()) << id;
    }
    EXPECT_EQ(view->GetFirstFeature(), view->GetLastFeature());
}

}  // namespace

namespace {

/// The program's full survey fixture: a quality position outside features.
class QualityPosition : public QueryWindowsBase
{
protected:
    void SetUp() override
    {
        const QString path = MakeTempDir() + QStringLiteral("/full-survey.rvx");
        // QFile::copy does not overwrite and fails when the target exists, so an old copy is
        // removed first. The test works on the copy and leaves the fixture as it is.
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("VELMOR_SOURCE_DIR")
                                    + QStringLiteral("/tests/fixtures/data/survey/full-survey.rvx"),
                                path));
        Start(path);
    }
};

TEST_F(QualityPosition, ItsTextsComeFromItsRecords)
{
    CQueryPositionView* view = OpenPositionView();
    ASSERT_NE(view, nullptr);
    Click(view->GetForm(), CQueryPositionView::kFirstPosition);
    ASSERT_NE(view->GetCurrentFeature(), nullptr);
    ASSERT_EQ(view->GetCurrentFeature()->GetKind(), tFeature::kNotInFeature);
    // The second position has the quality record of its own time: values
    // 1.5, 2.5, 3.5, ... 9.5; north 2.5, east 3.5, vertical 5.5 at 68%, the
    // horizontal sqrt(2.5^2 + 3.5^2) * 1.04 = 4.47.
    Click(view->GetForm(), CQueryPositionView::kNextPosition);
    ASSERT_EQ(view->GetPositionIndex(), 1);
    EXPECT_EQ(view->GetItemText(29126), LoadResString(4012));
    // The text counts from one, so the position at index 1 appears as 2.
    EXPECT_EQ(view->GetItemText(29146), LoadResString(4015).arg(2).arg(4));
    EXPECT_EQ(view->GetItemText(1020), QStringLiteral("3.5 m"));
    EXPECT_EQ(view->GetItemText(1021), QStringLiteral("2.5 m"));
    EXPECT_EQ(view->GetItemText(1022), QStringLiteral("5.5 m"));
    // The root of 6.25 + 12.25 is 4.301, and times 1.04 that gives 4.473, shown with one decimal
    // as 4.5.
    EXPECT_EQ(view->GetItemText(29147), QStringLiteral("4.5 m"));
    // No dilutions or satellites in its records.
    EXPECT_EQ(view->GetItemText(1031), GetCommonSettings().GetDisplayStyle().GetNullString());
    EXPECT_EQ(view->GetItemText(1035), QString());
    // A position without a quality record.
    Click(view->GetForm(), CQueryPositionView::kNextPosition);
    EXPECT_EQ(view->GetItemText(1020), GetCommonSettings().GetDisplayStyle().GetNullString());
}

}  // namespace

namespace {

/// A type name of 20 characters with "&", "%1" and markup, shown as it is.
constexpr const char* kFlagName = "Fl&g %1 <b>twenty</b";

/// Two Flagpins of a type with a required label: one between two positions,
/// one after the last.
class Flagpins : public QueryWindowsBase
{
protected:
    void SetUp() override
    {
        // The times decide what the details page shows: a position at 1, a Flagpin at 2, a
        // position at 5 and a Flagpin at 9. The first Flagpin lies between two positions, the
        // second has none after it. The label that belongs to FLAG is left without a value in
        // both.
        RvxBytes file = SurveyHeader();
        file.Record(51, DictHeader("Flags"))
            .Record(52, DictItem("FLAG", kFlagName, 0x21, "    "))
            .Record(52, DictItem("LABL", "Label", 0x41, "FLAG", 1, 1))
            .Record(54, DictDefinition(1, 0xc3, 2, 8))
            .Record(53, kDictEnd)
            .Record(29, Position(0.001F, 0.002F, 3.0F, 1.0F))
            .Record(48, FeatureStart(4, 2.0F))
            .Record(50, Code("FLAG", 2.0F))
            .Record(49, FeatureEnd())
            .Record(29, Position(0.002F, 0.002F, 3.0F, 5.0F))
            .Record(48, FeatureStart(4, 9.0F))
            .Record(50, Code("FLAG", 9.0F))
            .Record(49, FeatureEnd());
        StartOn(QStringLiteral("flagpins.rvx"), file);
    }
};

TEST_F(Flagpins, LeavingAnUneditedFlagpinChecksItsRequiredLabelOnce)
{
    // The window opens on the last feature: the Flagpin after the last
    // position, which has no place.
    CQueryFeatureView* view = OpenFeatureView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetShownFeature(), nullptr);
    ASSERT_EQ(view->GetShownFeature()->GetKind(), tFeature::kFlagpin);
    // The type name contains %1, so it would come out changed if the title were passed through a
    // further arg() after the name had been put in. The comparison with the unchanged name covers
    // that.
    EXPECT_EQ(view->GetItemText(0, CQueryFeatureView::kTitle),
              QStringLiteral("Flagpin without a position: ") + QString::fromLatin1(kFlagName));
    EXPECT_FALSE(view->IsModified());
    // Nothing has been edited, and yet the first attempt to leave is refused with one message,
    // because the required label is empty. The second attempt goes through without a message, so
    // the user is not held on the feature.
    EXPECT_FALSE(view->QueryLeave(true));
    ASSERT_EQ(Texts().size(), 1U);
    EXPECT_EQ(Texts()[0], LoadResString(5610));
    EXPECT_TRUE(view->QueryLeave(true));
    Show(kFlagName, 0);
    // The count is still 1, so moving on through the selection does not raise the message again
    // either.
    EXPECT_EQ(Texts().size(), 1U);
    EXPECT_EQ(view->GetItemText(0, CQueryFeatureView::kTitle),
              QStringLiteral("Flagpin: ") + QString::fromLatin1(kFlagName));
    // The times to its neighbours, one second before and three after.
    EXPECT_EQ(view->GetItemText(CQueryFeatureView::kDetailsPage, 504), LoadResString(4026));
    // The Flagpin was set at 2, the positions around it at 1 and 5, which makes 2 - 1 = 1 second
    // back and 5 - 2 = 3 seconds on.
    EXPECT_EQ(view->GetItemText(CQueryFeatureView::kDetailsPage, 507), QStringLiteral("1.00 s"));
    EXPECT_EQ(view->GetItemText(CQueryFeatureView::kDetailsPage, 508), QStringLiteral("3.00 s"));
    EXPECT_EQ(view->GetItemText(CQueryFeatureView::kPrecisionPage, 1038),
              GetCommonSettings().GetDisplayStyle().GetNullString());
}

}  // namespace

namespace {

/// A park, then a Flagpin after its last position.
class AreaThenFlagpin : public QueryWindowsBase
{
protected:
    void SetUp() override
    {
        // Kind 3 is an area. Unlike in AveragedThenFlagpin, no position stands between the two
        // features, so the last position before the Flagpin is a vertex of the park.
        RvxBytes file = SurveyHeader();
        SurveyDictionary(file)
            .Record(48, FeatureStart(3, 1.0F))
            .Record(50, Code("PARK", 1.0F))
            .Record(29, Position(0.000F, 0.000F, 1.0F, 1.0F))
            .Record(29, Position(0.001F, 0.000F, 1.0F, 2.0F))
            .Record(29, Position(0.001F, 0.001F, 1.0F, 3.0F))
            .Record(49, FeatureEnd())
            .Record(48, FeatureStart(4, 4.0F))
            .Record(50, Code("POLE", 4.0F))
            .Record(49, FeatureEnd());
        StartOn(QStringLiteral("park.rvx"), file);
    }
};

TEST_F(AreaThenFlagpin, TheFlagpinShowsNoFigureOfTheAreaBefore)
{
    CQueryFeatureView* view = OpenFeatureView();
    ASSERT_NE(view, nullptr);
    Show("Park", 0);
    view->ShowPageType(CQueryFeatureView::kDetailsPage);
    ASSERT_EQ(view->GetShownFeature()->GetKind(), tFeature::kArea);
    // Item 1055 must be filled for the park first. Otherwise its being empty for the Flagpin would
    // not show that the figures of the area were taken away.
    ASSERT_EQ(view->GetItemText(CQueryFeatureView::kDetailsPage, 1055), LoadResString(4029));

    Show("Pole", 0);
    ASSERT_EQ(view->GetShownFeature()->GetKind(), tFeature::kFlagpin);
    EXPECT_EQ(view->GetItemText(CQueryFeatureView::kDetailsPage, 504), LoadResString(4026));
    EXPECT_EQ(view->GetItemText(CQueryFeatureView::kDetailsPage, 505), LoadResString(4027));
    EXPECT_EQ(view->GetItemText(CQueryFeatureView::kDetailsPage, 1055), QString());
    EXPECT_EQ(view->GetItemText(CQueryFeatureView::kDetailsPage, 1056), QString());
}

}  // namespace

namespace {

/// A file with a dictionary and nothing recorded.
class EmptyFile : public QueryWindowsBase
{
protected:
    void SetUp() override
    {
        RvxBytes file = SurveyHeader();
        // The call writes the dictionary into file itself; the result it returns serves only for
        // chaining records and is not needed here.
        SurveyDictionary(file);
        StartOn(QStringLiteral("empty.rvx"), file);
    }
};

TEST_F(EmptyFile, BothWindowsShowNothingAndStepNowhere)
{
    CQueryFeatureView* view = OpenFeatureView();
    ASSERT_NE(view, nullptr);
    // With no feature to show, the window opens all the same, on a page of its own for this case.
    EXPECT_EQ(view->GetShownPageType(), CQueryFeatureView::kEmptyPage);
    EXPECT_EQ(view->GetItemText(0, CQueryFeatureView::kTitle), QString());
    EXPECT_EQ(view->GetFirstFeature(), nullptr);
    for (const int id :
         {CQueryFeatureView::kFirst, CQueryFeatureView::kPrevious, CQueryFeatureView::kNext,
          CQueryFeatureView::kLast, CQueryFeatureView::kDelete}) {
        EXPECT_FALSE(view->GetForm().GetDlgItem(id)->isEnabled()) << id;
    }
    CQueryPositionView* positions = OpenPositionView();
    ASSERT_NE(positions, nullptr);
    for (int id = CQueryPositionView::kFirstPosition; id <= CQueryPositionView::kFeatureEnd2;
         ++id) {
        EXPECT_FALSE(positions->GetForm().GetDlgItem(id)->isEnabled()) << id;
    }
    EXPECT_EQ(positions->GetDropDown()->GetItemCount(), 0);
    // An item for a value shows the null string of the display style when there is no position,
    // while the title of the feature window is simply empty.
    EXPECT_EQ(positions->GetItemText(29141), GetCommonSettings().GetDisplayStyle().GetNullString());
}

}  // namespace
