#include "AppTestSupport.h"
#include "app/VelmorDoc.h"
#include "comui/ui/SingleSelReport.h"
#include "comui/ui/TabSheet.h"
#include "core/formats/PositionEntryPanel.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"
#include "data/capture/DataCapture.h"
#include "data/capture/Vector.h"
#include "data/features/Feature.h"
#include "data/features/FeatureManager.h"
#include "data/features/OpenFeature.h"
#include "data/file/DataFileCommands.h"
#include "data/file/FeatureStore.h"
#include "data/selection/SelectionManager.h"
#include "data/support/StoreDump.h"
#include "gui/AttributeValuePage.h"
#include "mapview/MapState.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "mapview/ui/MapView.h"
#include "mapview/ui/SelectFeatureTypeDialog.h"
#include "mapview/ui/VectorDlg.h"
#include "platform/user/MessageBeep.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/MexicoSurvey.h"
#include "support/Waits.h"
#include "views/ui/attributes/AttributeEditors.h"
#include "views/ui/entry/EnterAttributesView.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <numbers>

// The Enter Attributes window in the program on the Mexico sample, opened
// read-write from the command line: features chosen with the feature-type
// dialog, their values typed, positions typed or taken from the map, and
// the file saved and read again.

namespace {

constexpr double kDegree = std::numbers::pi / 180;
// A position is stored as single-precision offsets from the file's
// reference point: some 0.1 radians away, a few 1e-9 radians are lost.
constexpr double kStoredRadians = 1e-8;

// Rows of the City type.
constexpr int kNameRow = 0;
constexpr int kCapitalRow = 1;
constexpr int kPopulationRow = 2;

class EnterAttributes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ForgetLayout();
        const QString fixtures =
            qEnvironmentVariable("VELMOR_SOURCE_DIR") + QStringLiteral("/tests/fixtures/app");
        const std::vector<velmor::test::tMexicoFeature> features =
            velmor::test::ReadMexico(fixtures);
        ASSERT_FALSE(features.empty());
        m_path = velmor::test::MakeTempDir() + QStringLiteral("/mexico.rvx");
        ASSERT_TRUE(velmor::test::WriteMexicoSurvey(m_path, features));
        ASSERT_TRUE(StartOnFile(m_app, m_path, CtCoordinateSystem::Utm(14, true)));
        m_frame = m_app->GetMainFrame();
        m_windows = m_app->GetWindowManager();
        ASSERT_TRUE(Document().GetDataCapture().IsActive()) << "opened read-write";
    }
    void TearDown() override
    {
        if (m_app) {
            (void)m_app->ExitInstance();
            m_app.reset();
        }
    }

    [[nodiscard]] CVelmorDoc& Document() const { return *m_windows->GetDocument(); }
    [[nodiscard]] CFeatureManager& Features() const { return Document().GetFeatureManager(); }
    [[nodiscard]] CSelectionManager& Selection() const { return Document().GetSelectionManager(); }
    [[nodiscard]] CEnterAttributesView* View() const
    {
        return m_windows->FindView<CEnterAttributesView>();
    }
    [[nodiscard]] CAttributeSheetDialog& Sheet() const { return View()->GetSheet(); }
    [[nodiscard]] CCoordinateEntryPage& Page() const { return Sheet().GetCoordinatePage(); }

    /// The next feature-type dialog: the type chosen with the source, or
    /// cancelled (null type); `shown` counts the dialogs.
    void WhenChoosing(const char* type, int source)
    {
        // Looked for until it shows: the command that opens it may still be
        // waiting in the queue.
        auto* const timer = new QTimer(m_frame);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, type, source] {
            auto* const dialog =
                dynamic_cast<CSelectFeatureTypeDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            timer->stop();
            timer->deleteLater();
            Choose(*dialog, type, source);
            // A choice that failed leaves no dialog waiting.
            if (dialog->isVisible()) {
                dialog->EndDialog(plat::ui::IDC_CANCEL);
            }
        });
        timer->start();
    }
    void Choose(CSelectFeatureTypeDialog& dialog, const char* type, int source)
    {
        ++m_choosers;
        if (type == nullptr) {
            dialog.EndDialog(plat::ui::IDC_CANCEL);
            return;
        }
        const QList<QListWidgetItem*> found =
            dialog.GetList()->findItems(QString::fromLatin1(type), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << type;
        dialog.GetList()->setCurrentItem(found.front());
        dialog.CheckDlgButton(CSelectFeatureTypeDialog::kFirstChoiceId + source, true);
        ASSERT_TRUE(
            dialog.GetDlgItem(CSelectFeatureTypeDialog::kFirstChoiceId + source)->isEnabled());
        qobject_cast<QPushButton*>(dialog.GetDlgItem(CSelectFeatureTypeDialog::kOkId))->click();
    }
    /// The window as the user sees it, into the build tree.
    void SavePicture(const char* name) const
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(View()->parentWidget()->grab().save(
            velmor::test::OutputFolder() + QStringLiteral("/") + QString::fromLatin1(name)));
    }
    /// Processes events until that many feature-type dialogs have shown, or
    /// half a minute has passed.
    void WaitForChooser(int count) const
    {
        QElapsedTimer waited;
        waited.start();
        while (m_choosers < count && waited.elapsed() < velmor::test::kWindowWait) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    /// The Enter Attributes command with the type and source chosen.
    void Start(const char* type, int source)
    {
        WhenChoosing(type, source);
        ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_ENTER_ATTRIBUTES));
        ASSERT_NE(View(), nullptr);
    }
    /// Types into the current row's editor as the value page holds it.
    void TypeRow(int row, const QString& text)
    {
        Sheet().SelectRow(row);
        ASSERT_EQ(Sheet().GetCurrentRow(), row);
        CAttributeValuePage& values = *Sheet().GetValuePage();
        tAttributeEditor* editor = Sheet().GetCurrentEditor();
        if (editor->As<tNumericEditor>() != nullptr) {
            values.GetItem<QComboBox>(CAttributeValuePage::kCombo)->setEditText(text);
        } else if (editor->As<tTextEditor>() != nullptr) {
            values.GetItem<QLineEdit>(CAttributeValuePage::kText)->setText(text);
        } else {
            auto* list = values.GetItem<QListWidget>(CAttributeValuePage::kList);
            const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << text.toStdString();
            list->setCurrentItem(found.front());
        }
    }
    /// A WGS 84 place typed into the entry panel (UTM 14 north).
    void TypePlace(double latitude, double longitude)
    {
        CtPosition place(CtCoordinateSystem::Utm(14, true));
        ASSERT_TRUE(place.SetLatLongHeight(latitude * kDegree, longitude * kDegree, 1500.0));
        Page().GetPanel()->SetPosition(place);
        Page().GetPanel()->SetFilled(true);
    }
    [[nodiscard]] QString CountText() const
    {
        return Sheet().GetDlgItemText(CAttributeSheetDialog::kCountLabel);
    }
    static QString Count(int count)
    {
        return FormatMessage(LoadResString(8035), {QString::number(count)});
    }
    [[nodiscard]] QPushButton* Button(plat::ui::Dialog& dialog, int id) const
    {
        return qobject_cast<QPushButton*>(dialog.GetDlgItem(id));
    }
    /// Applies and answers the next feature-type dialog with Cancel.
    void ApplyAndCancelTheNext()
    {
        const int before = m_choosers;
        View()->Apply();
        EXPECT_EQ(View(), nullptr) << "the window goes with the feature";
        WhenChoosing(nullptr, 0);
        WaitForChooser(before + 1);
        EXPECT_EQ(m_choosers, before + 1) << "the next feature is asked for";
    }

    /// The store's entries from the first index on, in words; the whole
    /// dump's feature lines left out.
    [[nodiscard]] std::vector<QStringList> NewEntries(std::int32_t first) const
    {
        const CtTime base = CtTime::FromParts(1999, 1, 1, 0, 0, 0);
        std::vector<QStringList> entries;
        const QString dump = QString::fromStdString(velmor::test::DumpStore(Features(), base));
        for (const QString& line : dump.split(u'\n')) {
            const QStringList words = line.split(u' ');
            if (!words.front().endsWith(u':')) {
                continue;
            }
            bool isIndex = false;
            const int index = words.front().chopped(1).toInt(&isIndex);
            if (isIndex && index >= first) {
                entries.push_back(words);
            }
        }
        return entries;
    }

    plat::MessageBoxRecorder m_boxes;
    plat::BeepRecorder m_beeps;
    QString m_path;
    std::unique_ptr<tTestApp> m_app;
    CVelmorFrameWnd* m_frame = nullptr;
    CWindowManager* m_windows = nullptr;
    int m_choosers = 0;
};

// A city typed and logged, then a road taken from three clicks on the Map;
// both survive a save and a new read.
TEST_F(EnterAttributes, ACityTypedAndARoadFromTheMapAreSavedWhole)
{
    ASSERT_NO_FATAL_FAILURE(Start("City", 0));
    EXPECT_EQ(View()->GetHeaderText(), FormatMessage(LoadResString(5645), {u"City"_qs}));
    EXPECT_EQ(View()->parentWidget()->windowTitle(), LoadResString(5625));
    EXPECT_EQ(Sheet().GetTabs().GetCurrentPage(), CAttributeSheetDialog::kValueTab);
    EXPECT_EQ(CountText(), Count(0));
    TypeRow(kNameRow, u"Velmoor"_qs);
    TypeRow(kCapitalRow, u"Y"_qs);
    TypeRow(kPopulationRow, u"12345"_qs);
    SavePicture("enter-attributes-values.png");
    // The window opens with room for eight rows of the list.
    {
        QTreeWidget* list = Sheet().GetReport().GetControl();
        const int row = list->visualItemRect(list->topLevelItem(0)).height();
        ASSERT_GT(row, 0);
        EXPECT_GE(list->viewport()->height(), 8 * row);
    }

    // A wrong number keeps the value tab; a good one lets it go.
    TypeRow(kPopulationRow, u"lots"_qs);
    const std::size_t boxes = m_boxes.Boxes().size();
    EXPECT_FALSE(Sheet().GetTabs().SelectTab(CAttributeSheetDialog::kCoordinateTab));
    EXPECT_EQ(m_boxes.Boxes().size(), boxes + 1);
    TypeRow(kPopulationRow, u"12345"_qs);
    ASSERT_TRUE(Sheet().GetTabs().SelectTab(CAttributeSheetDialog::kCoordinateTab));
    EXPECT_EQ(Sheet().GetShownTab(), CAttributeSheetDialog::kCoordinateTab);

    // A typed position, logged by its button.
    TypePlace(25.5, -100.5);
    Button(Page(), CCoordinateEntryPage::kLogButton)->click();
    EXPECT_EQ(Document().GetDataCapture().GetPositionCount(), 1);
    EXPECT_EQ(CountText(), Count(1));
    EXPECT_FALSE(Page().GetDlgItem(CCoordinateEntryPage::kDeleteLastButton)->isEnabled())
        << "a point's one position is replaced, not deleted";
    TypePlace(25.5, -100.5);
    SavePicture("enter-attributes-coordinates.png");

    // A double click on a row from the coordinate tab goes to its editor.
    QTreeWidget* report = Sheet().GetReport().GetControl();
    const QPoint row = report->visualItemRect(report->topLevelItem(kNameRow)).center();
    QTest::mouseClick(report->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(report->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseRelease(report->viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(Sheet().GetTabs().GetCurrentPage(), CAttributeSheetDialog::kValueTab);
    ApplyAndCancelTheNext();

    // A road from three clicks of the select tool on the Map.
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_MAP));
    auto* map = m_windows->FindView<CMapView>();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->HasMapData());
    const std::int32_t locks = GetMapState()->GetLockCount();
    ASSERT_NO_FATAL_FAILURE(Start("Road", 0));
    EXPECT_EQ(View()->GetHeaderText(), FormatMessage(LoadResString(5646), {u"Road"_qs}));
    TypeRow(0, u"Paved Undivided"_qs);
    TypeRow(1, u"N"_qs);
    ASSERT_TRUE(Sheet().GetTabs().SelectTab(CAttributeSheetDialog::kCoordinateTab));
    auto* box = qobject_cast<QAbstractButton*>(Page().GetDlgItem(CCoordinateEntryPage::kMapBox));
    ASSERT_TRUE(box->isEnabled());
    box->click();
    EXPECT_EQ(GetMapState()->GetLockCount(), locks + 1);
    EXPECT_FALSE(Page().GetDlgItem(CCoordinateEntryPage::kLogButton)->isEnabled());
    m_frame->SelectToolMode(0);
    CArtistViewWidget& window = map->GetMapWindow();
    for (const QPoint at : {QPoint(30, 30), QPoint(60, 40), QPoint(90, 30)}) {
        QTest::mouseClick(&window, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(Document().GetDataCapture().GetPositionCount(), 3);
    EXPECT_EQ(CountText(), Count(3));

    // The Map goes: the box is unchecked and disabled, the lock given back.
    ASSERT_TRUE(m_windows->Close(CWindowManager::kMap));
    QCoreApplication::processEvents();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(GetMapState()->GetLockCount(), locks);
    ApplyAndCancelTheNext();

    // Saved and read again: the new entries as they were, positions as
    // closely as the file keeps them.
    const std::int32_t firstNew = Features().GetDataFile().GetEntryCount() - 8;
    const std::vector<QStringList> saved = NewEntries(firstNew);
    ASSERT_EQ(saved.size(), 8U);
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_SAVE));
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_CLOSE));
    ASSERT_TRUE(Document().GetDataFileCommands().OpenPath(m_path));
    const std::vector<QStringList> read = NewEntries(firstNew);
    ASSERT_EQ(read.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(saved[i].join(u' ').toStdString());
        ASSERT_EQ(read[i].size(), saved[i].size()) << read[i].join(u' ').toStdString();
        for (qsizetype j = 0; j < saved[i].size(); ++j) {
            bool isNumber = false;
            const double number = saved[i][j].toDouble(&isNumber);
            if (isNumber && saved[i][j].contains(u'.')) {
                EXPECT_NEAR(read[i][j].toDouble(), number, kStoredRadians);
            } else {
                EXPECT_EQ(read[i][j], saved[i][j]);
            }
        }
    }
    const QString attributes = saved[2].join(u' ');
    EXPECT_TRUE(attributes.contains(u"[0:\"Velmoor\"]"_qs)) << attributes.toStdString();
    EXPECT_TRUE(attributes.contains(u"[2:12345]"_qs));
    EXPECT_TRUE(saved[7].join(u' ').contains(u"type=1"_qs));
}

// Source 1 copies the selected city's values; No to the question keeps the
// window and the values, Yes abandons the feature.
TEST_F(EnterAttributes, ASelectedCityIsCopiedAndCancelAsksFirst)
{
    ASSERT_NO_FATAL_FAILURE(Start("City", 0));
    TypeRow(kNameRow, u"Velmoor"_qs);
    TypeRow(kPopulationRow, u"777"_qs);
    TypeRow(kCapitalRow, u"N"_qs);
    ASSERT_TRUE(Sheet().GetTabs().SelectTab(CAttributeSheetDialog::kCoordinateTab));
    TypePlace(20.0, -99.0);
    ASSERT_TRUE(Page().LogEnteredPosition(true));
    ApplyAndCancelTheNext();
    const std::int32_t city = Features().GetDataFile().GetEntryCount() - 1;
    Selection().SelectFeatureByIndex(city, 0);
    ASSERT_NE(Selection().GetSelectedFeature(), nullptr);

    ASSERT_NO_FATAL_FAILURE(Start("City", 1));
    ASSERT_EQ(View()->GetValueList()->GetCount(), 3);
    EXPECT_EQ(View()->GetValueList()->GetNode(kNameRow).value.GetText(), "Velmoor");
    EXPECT_EQ(View()->GetValueList()->GetNode(kPopulationRow).value.GetNumber(), 777.0);

    // The offset of the feature, captioned with its type: OK replaces it.
    ASSERT_FALSE(Document().GetDataCapture().GetOffset()->IsNonZero());
    bool offsetShown = false;
    WhenModal<CVectorDlg>([&offsetShown](CVectorDlg& dialog) {
        offsetShown = true;
        EXPECT_EQ(dialog.windowTitle(), FormatMessage(LoadResString(5772), {u"City"_qs}));
        EXPECT_TRUE(dialog.GetDlgItem(CVectorDlg::kFirstEdit)->isEnabled()) << "read-write";
        dialog.SetDlgItemText(CVectorDlg::kFirstEdit, u"5"_qs);
        QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
    });
    Button(Sheet(), CAttributeSheetDialog::kOffsetButton)->click();
    EXPECT_TRUE(offsetShown);
    EXPECT_TRUE(Document().GetDataCapture().GetOffset()->IsNonZero());

    // No keeps everything.
    m_boxes.Answer(plat::IDNO);
    Button(Sheet(), CAttributeSheetDialog::kCancelButton)->click();
    QCoreApplication::processEvents();
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(m_boxes.Boxes().back().text, LoadResString(5630));
    EXPECT_EQ(Document().GetDataCapture().GetDepth(), 1);
    EXPECT_EQ(View()->GetValueList()->GetNode(kNameRow).value.GetText(), "Velmoor");
    // The Escape key asks too, on either tab, and hides no page.
    for (const int index :
         {CAttributeSheetDialog::kValueTab, CAttributeSheetDialog::kCoordinateTab}) {
        Sheet().GetTabs().ShowPage(index);
        QWidget* const tab = Sheet().GetTabs().GetPage(index);
        const std::size_t asked = m_boxes.Boxes().size();
        m_boxes.Answer(plat::IDNO);
        QTest::keyClick(tab, Qt::Key_Escape);
        QCoreApplication::processEvents();
        ASSERT_NE(View(), nullptr);
        EXPECT_EQ(m_boxes.Boxes().size(), asked + 1) << index;
        EXPECT_TRUE(tab->isVisibleTo(&Sheet())) << index;
    }
    m_boxes.Answer(plat::IDNO);
    EXPECT_FALSE(View()->parentWidget()->close()) << "the close box asks too";
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(m_boxes.Boxes().back().text, LoadResString(5630));

    // Yes abandons the feature and asks for the next one; from the close
    // box once its close event is over.
    m_boxes.Answer(plat::IDYES);
    WhenChoosing(nullptr, 0);
    const int before = m_choosers;
    (void)View()->parentWidget()->close();
    WaitForChooser(before + 1);
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(Document().GetDataCapture().GetDepth(), 0);
    EXPECT_EQ(m_choosers, before + 1);
    EXPECT_NE(Selection().GetSelectedFeature(), nullptr) << "a finished city stays selected";
}

// A new feature given up before anything was recorded leaves the file as it
// was: File > Close asks nothing.
TEST_F(EnterAttributes, AnAbandonedNewFeatureLeavesNothingToSave)
{
    ASSERT_FALSE(Features().GetDataFile().GetFeatureStore().IsModified());
    ASSERT_NO_FATAL_FAILURE(Start("City", 0));
    TypeRow(kNameRow, u"Velmoor"_qs);
    m_boxes.Answer(plat::IDYES);
    WhenChoosing(nullptr, 0);
    const int before = m_choosers;
    Button(Sheet(), CAttributeSheetDialog::kCancelButton)->click();
    WaitForChooser(before + 1);
    ASSERT_EQ(View(), nullptr);
    ASSERT_EQ(m_boxes.Boxes().back().text, LoadResString(5630));
    EXPECT_EQ(Document().GetDataCapture().GetDepth(), 0);

    const std::size_t asked = m_boxes.Boxes().size();
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_CLOSE));
    EXPECT_FALSE(Features().GetDataFile().IsOpen());
    EXPECT_EQ(m_boxes.Boxes().size(), asked) << m_boxes.Boxes().back().text.toStdString();
}

// A capture that refuses the position keeps the point's old
// position and the typed text.
TEST_F(EnterAttributes, ARefusedPositionKeepsTheOldOneAndTheText)
{
    ASSERT_NO_FATAL_FAILURE(Start("City", 0));
    ASSERT_TRUE(Sheet().GetTabs().SelectTab(CAttributeSheetDialog::kCoordinateTab));
    TypePlace(20.0, -99.0);
    ASSERT_TRUE(Page().LogEnteredPosition(true));
    TypePlace(21.0, -98.0);
    const QString typed = Page().GetDlgItemText(CCoordinateEntryPage::kEdits[0]);
    // The file is dropped from capture, which refuses positions now.
    Features().GetDataFile().Notify(tRVXDataFile::kEventDropped, 0);
    ASSERT_FALSE(Document().GetDataCapture().IsActive());
    EXPECT_FALSE(Page().LogEnteredPosition(true));
    EXPECT_EQ(Page().GetDlgItemText(CCoordinateEntryPage::kEdits[0]), typed);
    EXPECT_EQ(CountText(), Count(1));
    tOpenFeature* open = Features().GetOpenFeature();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->GetNextPositionNumber(), 1);
}

}  // namespace

namespace {

// A type without attributes: the header names it, the list is empty and the
// row buttons are off. Capture's own check asks before an area of two
// positions is finished; No keeps the window, the third position lets the
// empty attribute set through.
TEST_F(EnterAttributes, ATypeWithoutAttributesAndCapturesOwnCheck)
{
    ASSERT_NO_FATAL_FAILURE(Start("Lake", 0));
    EXPECT_EQ(View()->GetHeaderText(), FormatMessage(LoadResString(5647), {u"Lake"_qs}));
    EXPECT_EQ(View()->GetValueList()->GetCount(), 0);
    EXPECT_FALSE(Sheet().GetDlgItem(CAttributePageDialog::kPreviousRow)->isEnabled());
    EXPECT_FALSE(Sheet().GetDlgItem(CAttributePageDialog::kNextRow)->isEnabled());
    ASSERT_TRUE(Sheet().GetTabs().SelectTab(CAttributeSheetDialog::kCoordinateTab));
    for (const double east : {-100.0, -99.9}) {
        TypePlace(21.0, east);
        ASSERT_TRUE(Page().LogEnteredPosition(true));
    }
    EXPECT_TRUE(Page().GetDlgItem(CCoordinateEntryPage::kDeleteLastButton)->isEnabled());

    m_boxes.Answer(plat::IDNO);
    View()->Apply();
    ASSERT_NE(View(), nullptr) << "No to finishing with two positions";
    EXPECT_TRUE(m_boxes.Boxes().back().text.endsWith(LoadResString(5650)));
    EXPECT_EQ(Document().GetDataCapture().GetDepth(), 1);

    TypePlace(21.1, -99.95);
    ASSERT_TRUE(Page().LogEnteredPosition(true));
    EXPECT_EQ(CountText(), Count(3));
    ApplyAndCancelTheNext();
    EXPECT_EQ(Document().GetDataCapture().GetDepth(), 0);
    const std::vector<QStringList> last = NewEntries(Features().GetDataFile().GetEntryCount() - 1);
    ASSERT_EQ(last.size(), 1U);
    const QString line = last.front().join(u' ');
    EXPECT_TRUE(line.contains(u": 9 00 type=3 "_qs)) << line.toStdString();
    EXPECT_FALSE(line.contains(u'[')) << "an attribute set of the Lake without values";
}

}  // namespace
