#include "comui/time/Time.h"
#include "core/files/FileLocations.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ProgramSettings.h"
#include "data/features/FeatureHost.h"
#include "data/file/RVXDataFile.h"
#include "gui/StylePickers.h"
#include "gui/SymbolPreviews.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/FeatureSymbols.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "mapview/symbology/StyleList.h"
#include "mapview/ui/FeatureStylesCommand.h"
#include "mapview/ui/FeatureStylesDialog.h"
#include "mapview/ui/FeatureSymbolListBox.h"
#include "support/SettingsTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

/// Pickers that record their calls and answer as told.
struct tRecordingPickers final : tStylePickers
{
    // The choice is filled in even when the answer is false. A dialog told of a cancelled pick
    // must therefore go by the return value and not by whether the choice was written.
    bool PickLineStyle(QWidget*,
                       const QString& caption,
                       const tColor& colour,
                       bool joinPositions,
                       int width,
                       LineChoice& choice) override
    {
        lineCalls.push_back({caption, colour, joinPositions, width});
        choice = lineAnswer;
        return lineOk;
    }
    bool PickSymbol(QWidget*, const QString& caption, int symbolNumber, int& chosen) override
    {
        symbolCalls.push_back({caption, symbolNumber});
        chosen = symbolAnswer;
        return symbolOk;
    }

    struct LineCall
    {
        QString caption;
        tColor colour;
        bool join;
        int width;
    };
    struct SymbolCall
    {
        QString caption;
        int symbol;
    };
    std::vector<LineCall> lineCalls;
    std::vector<SymbolCall> symbolCalls;
    // Swatch 10, joined positions and width 4. The styles set up below start with width 1, so an
    // applied answer can be told from an untouched style.
    LineChoice lineAnswer{10, true, 4};
    bool lineOk = true;
    int symbolAnswer = 7;
    bool symbolOk = true;
};

/// Previews in one colour per kind; symbol bitmaps as told.
struct tPlainPreviews final : tSymbolPreviews
{
    [[nodiscard]] bool HasSymbolBitmaps() const override { return bitmaps; }
    void DrawPreview(QPainter& painter, const QRect& area, const tNamedFeature& style) override
    {
        ++drawn;
        painter.fillRect(area, style.GetType() == 2 ? Qt::blue : Qt::red);
    }
    bool bitmaps = true;
    // Runs up over the life of the object and is not reset between runs, so an exact count is
    // meaningful after a single run.
    int drawn = 0;
};

/// Runs `drive` on the feature styles dialog once its modal loop runs.
void WhenModal(const std::function<void(CFeatureStylesDialog&)>& drive)
{
    // A zero timer fires when events are next processed, so this must be called before the
    // blocking run, whose own loop then delivers it. The function is copied into the callback and
    // does not depend on the caller's reference. It has to end by closing the dialog, or the run
    // does not return.
    QTimer::singleShot(0, [drive] {
        // The cast gives null both when no modal widget is up and when the modal widget is of
        // another class. The check below stops the callback before it dereferences that.
        auto* const dialog = dynamic_cast<CFeatureStylesDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        drive(*dialog);
    });
}

void Click(plat::ui::Dialog& dialog, int id)
{
    // The click runs its handlers before it returns, so the next line of a test already sees the
    // effect. Qt ignores it on a disabled button. The id must belong to a button of the dialog,
    // since the result is dereferenced unchecked.
    dialog.GetItem<QAbstractButton>(id)->click();
}

/// Selects exactly the rows, the caret on the first.
void Select(CFeatureSymbolListBox& list, const std::vector<int>& rows)
{
    // Whatever was selected when the dialog opened would otherwise stay part of the selection.
    list.clearSelection();
    for (const int row : rows) {
        list.item(row)->setSelected(true);
    }
    // NoUpdate moves the caret and leaves the selection alone; the plain call could replace the
    // rows just selected. With {3, 1, 2} the caret lands on row 3 and rows 1 to 3 stay selected.
    // The rows must not be empty, because the first one is read.
    list.setCurrentRow(rows.front(), QItemSelectionModel::NoUpdate);
}

// Holds what the dialog edits. The not-in-feature style takes row 0 of the list, so a style at
// index i of m_styles stands at row i + 1: Road in row 1, Well in row 2 and Track in row 3.
class FeatureStylesDialog : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        auto road = std::make_unique<tNamedLinearFeature>();
        road->SetName(QStringLiteral("Road"));
        m_styles.PushBack(std::move(road));
        auto well = std::make_unique<tNamedPointFeature>();
        well->SetName(QStringLiteral("Well"));
        // Differs from the 7 that the symbol picker answers, so a test can see whether Well was
        // edited.
        well->SetSymbolNumber(3);
        m_styles.PushBack(std::move(well));
        auto track = std::make_unique<tNamedLinearFeature>();
        track->SetName(QStringLiteral("Track"));
        // The one entry that starts unticked, which gives the check tests both states to work
        // with.
        track->SetVisible(0);
        m_styles.PushBack(std::move(track));
        m_notInFeature.SetName(QStringLiteral("Positions"));
        m_notInFeature.SetJoinPositions(false);
        // Not something a picker can change. An edit that rebuilt the style without carrying it
        // over would lose the 4.
        m_notInFeature.SetDefaultIndex(4);
    }

    /// Runs the dialog, driven by `drive`; answers Run's answer.
    bool RunWith(const std::function<void(CFeatureStylesDialog&)>& drive)
    {
        // Each run gets a new dialog, while the styles, the mode and the pickers' records live in
        // the fixture. A second run in the same test therefore starts from what the first one
        // left.
        CFeatureStylesDialog dialog(nullptr, m_previews, m_pickers);
        WhenModal(drive);
        return dialog.Run(m_styles, m_showMode, m_notInFeature);
    }

    tStyleList m_styles;
    tNamedLinearFeature m_notInFeature;
    int m_showMode = 1;
    tPlainPreviews m_previews;
    tRecordingPickers m_pickers;
};

TEST_F(FeatureStylesDialog, OpensWithTheEntriesTheirChecksAndTheMode)
{
    // Proves that the callback ran. Without it, a run that returned false at once would pass with
    // none of the inner checks made.
    bool ran = false;
    EXPECT_FALSE(RunWith([&ran](CFeatureStylesDialog& dialog) {
        ran = true;
        CFeatureSymbolListBox& list = *dialog.GetList();
        ASSERT_EQ(list.count(), 4);
        EXPECT_EQ(list.item(0)->text(), QStringLiteral("Positions"));
        EXPECT_EQ(list.item(3)->text(), QStringLiteral("Track"));
        EXPECT_EQ(list.GetCheck(0), 1);
        EXPECT_EQ(list.GetCheck(3), 0);
        EXPECT_EQ(list.item(0)->sizeHint().height(), 18);
        // The radio buttons stand in mode order: 701 for mode 0, 702 for mode 1 and 703 for mode
        // 2.
        EXPECT_TRUE(dialog.IsDlgButtonChecked(702));  // show all
        EXPECT_FALSE(dialog.GetDlgItem(CFeatureStylesDialog::kLabelId)->isEnabled());
        Click(dialog, plat::ui::IDC_OK);  // nothing changed
    }));
    EXPECT_TRUE(ran);
    // One preview for each of the four rows.
    EXPECT_EQ(m_previews.drawn, 4);
}

TEST_F(FeatureStylesDialog, CancelLeavesEverythingAsItWas)
{
    EXPECT_FALSE(RunWith([](CFeatureStylesDialog& dialog) {
        // The check is set from code and the dialog is then told by a direct call, so there is a
        // pending change for Cancel to throw away.
        dialog.GetList()->SetCheck(1, 0);
        dialog.OnListSelChange();
        Click(dialog, plat::ui::IDC_CANCEL);
    }));
    EXPECT_EQ(m_showMode, 1);
    EXPECT_EQ(m_styles.GetAt(0)->GetVisible(), 1);
    EXPECT_EQ(m_notInFeature.GetVisible(), 1);
}

TEST_F(FeatureStylesDialog, UncheckingAnEntryShowsByStyle)
{
    EXPECT_TRUE(RunWith([](CFeatureStylesDialog& dialog) {
        CFeatureSymbolListBox& list = *dialog.GetList();
        // The box cleared as a click on it clears it: the dialog hears of it.
        list.item(1)->setCheckState(Qt::Unchecked);
        // Mode 1 shows a type whatever its check says, so a cleared box would have no effect
        // there. The dialog moves to mode 0, where the checks decide, and this is visible before
        // OK is clicked.
        EXPECT_EQ(dialog.GetShowMode(), 0);
        EXPECT_TRUE(dialog.IsDlgButtonChecked(701));
        Click(dialog, plat::ui::IDC_OK);
    }));
    EXPECT_EQ(m_showMode, 0);
    EXPECT_EQ(m_styles.GetAt(0)->GetVisible(), 0);
    // The not-in-feature entry in row 0 is handed back separately and must not end up among the
    // styles.
    EXPECT_EQ(m_styles.GetCount(), 3U);
    EXPECT_EQ(m_styles.GetAt(2)->GetName(), QStringLiteral("Track"));
}

// The caret's box is flipped and its new state is given to the whole selection, rather than each
// box being flipped by itself. The first key press turns Track from 0 to 1 and leaves Road and
// Well at 1; flipping each would have cleared those two. The second press takes all three to 0.
TEST_F(FeatureStylesDialog, SpaceGivesTheSelectedEntriesTheCaretsCheck)
{
    EXPECT_TRUE(RunWith([](CFeatureStylesDialog& dialog) {
        CFeatureSymbolListBox& list = *dialog.GetList();
        // The caret on Track (not ticked); Road and Well ticked.
        Select(list, {3, 1, 2});
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Space);
        EXPECT_EQ(list.GetCheck(3), 1);  // its box is ticked now
        EXPECT_EQ(list.GetCheck(1), 1);
        EXPECT_EQ(list.GetCheck(2), 1);
        // The dialog's entries are indexed by row, with the not-in-feature style at 0, so Track is
        // entry 3 here but index 2 in m_styles.
        EXPECT_EQ(dialog.GetEntries()[3]->GetVisible(), 1);
        EXPECT_EQ(dialog.GetShowMode(), 0);  // a check changed

        // Again: all three are cleared; the entry outside the selection stays.
        QTest::keyClick(&list, Qt::Key_Space);
        EXPECT_EQ(list.GetCheck(3), 0);
        EXPECT_EQ(list.GetCheck(1), 0);
        EXPECT_EQ(list.GetCheck(2), 0);
        EXPECT_EQ(list.GetCheck(0), 1);

        // In the plain check style the key changes no check.
        list.SetCheckStyle(CFeatureSymbolListBox::CheckStyle::CheckBox);
        QTest::keyClick(&list, Qt::Key_Space);
        EXPECT_EQ(list.GetCheck(3), 0);
        EXPECT_EQ(list.GetCheck(1), 0);
        Click(dialog, plat::ui::IDC_OK);
    }));
    EXPECT_EQ(m_styles.GetAt(0)->GetVisible(), 0);
    EXPECT_EQ(m_styles.GetAt(1)->GetVisible(), 0);
    EXPECT_EQ(m_styles.GetAt(2)->GetVisible(), 0);
}

// The label, and whether it is enabled, depends on the kinds in the selection. Bitmaps matter for
// points alone: without them the point text stays but is disabled, whereas lines are enabled even
// with bitmaps off.
TEST_F(FeatureStylesDialog, TheLabelFollowsTheKindsSelected)
{
    struct Case
    {
        const char* name;
        std::vector<int> rows;
        bool bitmaps;
        bool enabled;
        const char* text;  // null: not looked at
    };
    const Case cases[] = {
        {"one of each kind", {1, 2}, true, false, nullptr},
        {"points with bitmaps", {2}, true, true, "Symbol of the selected point types:"},
        {"points without bitmaps", {2}, false, false, "Symbol of the selected point types:"},
        {"lines", {0, 3}, false, true, "Line style of the selected types:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the dialog is constructed, so it holds from the first moment the dialog can
        // ask. Each case ends in Cancel, which leaves the styles the same for the next one.
        m_previews.bitmaps = c.bitmaps;
        EXPECT_FALSE(RunWith([&c](CFeatureStylesDialog& dialog) {
            Select(*dialog.GetList(), c.rows);
            EXPECT_EQ(dialog.GetDlgItem(CFeatureStylesDialog::kLabelId)->isEnabled(), c.enabled);
            if (c.text != nullptr) {
                EXPECT_EQ(dialog.GetDlgItemText(CFeatureStylesDialog::kLabelId),
                          QString::fromUtf8(c.text));
            }
            Click(dialog, plat::ui::IDC_CANCEL);
        }));
    }
}

// The first selected entry decides which picker opens, and the answer goes to the selected entries
// of that kind. Here Road brings up the line picker, Track takes the answer too, and Well keeps
// its symbol although it is selected.
TEST_F(FeatureStylesDialog, AnEditAppliesTheFirstKindsPickerToThatKindOnly)
{
    EXPECT_TRUE(RunWith([](CFeatureStylesDialog& dialog) {
        // Road first, then Well and Track: the line picker, for Road and Track.
        Select(*dialog.GetList(), {1, 2, 3});
        Click(dialog, CFeatureStylesDialog::kEditId);
        Click(dialog, plat::ui::IDC_OK);
    }));
    ASSERT_EQ(m_pickers.lineCalls.size(), 1U);
    EXPECT_TRUE(m_pickers.symbolCalls.empty());
    // With several rows selected the caption is a general text; with one row, as in the second run
    // below, it is the entry's name.
    EXPECT_EQ(m_pickers.lineCalls[0].caption, QStringLiteral("Several feature types"));
    // Road was given no width, so the picker starts from the default of 1, with positions joined.
    EXPECT_EQ(m_pickers.lineCalls[0].width, 1);
    EXPECT_TRUE(m_pickers.lineCalls[0].join);
    const auto* const road = dynamic_cast<const tNamedLinearFeature*>(m_styles.GetAt(0));
    const auto* const well = dynamic_cast<const tNamedPointFeature*>(m_styles.GetAt(1));
    const auto* const track = dynamic_cast<const tNamedLinearFeature*>(m_styles.GetAt(2));
    ASSERT_TRUE(road != nullptr && well != nullptr && track != nullptr);
    EXPECT_EQ(road->GetColour(), tColor(0xFF, 0, 0));  // swatch 10
    EXPECT_EQ(road->GetLineWidth(), 4);
    EXPECT_EQ(track->GetLineWidth(), 4);
    EXPECT_EQ(well->GetSymbolNumber(), 3);
    // Changing a style leaves the show mode alone, unlike changing a check.
    EXPECT_EQ(m_showMode, 1);

    // A point first, by a double click: the symbol picker with its name.
    EXPECT_TRUE(RunWith([](CFeatureStylesDialog& dialog) {
        CFeatureSymbolListBox& list = *dialog.GetList();
        Select(list, {2});
        // The signal is emitted directly, so the edit starts without the edit button. The row is
        // selected first because the edit works on the selection.
        emit list.itemDoubleClicked(list.item(2));
        Click(dialog, plat::ui::IDC_OK);
    }));
    ASSERT_EQ(m_pickers.symbolCalls.size(), 1U);
    EXPECT_EQ(m_pickers.symbolCalls[0].caption, QStringLiteral("Well"));
    EXPECT_EQ(m_pickers.symbolCalls[0].symbol, 3);
    EXPECT_EQ(dynamic_cast<const tNamedPointFeature*>(m_styles.GetAt(1))->GetSymbolNumber(), 7);
}

TEST_F(FeatureStylesDialog, TheNotInFeatureStyleAndTheModeComeBack)
{
    m_pickers.lineAnswer = {14, true, 2};  // swatch 14: palette 5, blue
    EXPECT_TRUE(RunWith([](CFeatureStylesDialog& dialog) {
        Select(*dialog.GetList(), {0});
        Click(dialog, CFeatureStylesDialog::kEditId);
        Click(dialog, 703);  // show none
        Click(dialog, plat::ui::IDC_OK);
    }));
    EXPECT_EQ(m_pickers.lineCalls[0].caption, QStringLiteral("Positions"));
    // The picker is offered the entry's present setting, false from SetUp, and its answer of true
    // is what comes back below.
    EXPECT_FALSE(m_pickers.lineCalls[0].join);
    EXPECT_EQ(m_notInFeature.GetColour(), tColor(0, 0, 0xFF));
    EXPECT_TRUE(m_notInFeature.GetJoinPositions());
    EXPECT_EQ(m_notInFeature.GetLineWidth(), 2);
    // Colour, join and width were replaced, but the index that marks this default style stays.
    EXPECT_EQ(m_notInFeature.GetDefaultIndex(), 4);
    EXPECT_EQ(m_showMode, 2);
    EXPECT_EQ(m_styles.GetCount(), 3U);

    // A cancelled picker changes nothing: OK then reports no change.
    m_pickers.lineOk = false;
    EXPECT_FALSE(RunWith([](CFeatureStylesDialog& dialog) {
        Select(*dialog.GetList(), {0});
        Click(dialog, CFeatureStylesDialog::kEditId);
        Click(dialog, plat::ui::IDC_OK);
    }));
    EXPECT_EQ(m_showMode, 2);
}

/// The feature styles command over a data file with a line type Road and a
/// point type Well, its symbology given the library's defaults as the
/// document gives them.
class FeatureStylesCommand : public SettingsTest
{
protected:
    // Answers null for every style. The tests below look at modes, lines and stored bytes, so they
    // need no bitmap.
    struct tNoSymbols final : tFeatureSymbols
    {
        [[nodiscard]] const tBitmap* GetFeatureSymbol(const tNamedFeature&) const override
        {
            return nullptr;
        }
        [[nodiscard]] tColor GetSymbolColour() const override { return {255, 255, 255}; }
    };

    struct tRecorder
    {
        void On(tSymbologyChange event) { events.push_back(std::move(event)); }
        std::vector<tSymbologyChange> events;
    };

    void SetUp() override
    {
        SettingsTest::SetUp();
        static_cast<void>(m_hub.LoadAll());
        // Must come before the library is first used, so that feature.bin is read from and written
        // to the temporary folder.
        m_hub.GetFileLocations().SetConfigurationDirectory(m_folder);
        for (const auto& [name, flags] : {std::pair{"Road", tRVXDictItemRecord::kLineType},
                                          std::pair{"Well", tRVXDictItemRecord::kPointType}}) {
            tRVXDictItemRecord record;
            record.SetCode(name);
            record.SetName(name);
            record.SetFlags(flags);
            m_file.GetDataDictionary().AddFeatureType(
                std::make_unique<tDictionaryFeatureType>(record));
        }
        // Filling the dictionary does not announce it. This event makes the symbology build its
        // entries for the types.
        m_file.Notify(tRVXDataFile::kEventDictionary, -1);
        CFeatureLibrary library;
        ASSERT_TRUE(library.Load(&m_file.GetDataDictionary()));
        // Gives the symbology its show mode and its special entries, among them the not-in-feature
        // style that the command shows in row 0.
        m_symbology.ApplyLibraryDefaults(library);
        // The events of the set-up are dropped, so the tests count just those the command causes.
        m_recorder.events.clear();
        // Taken last, so that a test can show that the command itself brought up no message box.
        m_boxesBefore = m_hubBoxes.Boxes().size();
    }

    // The command creates the dialog itself, so its results are read from m_symbology and the
    // stored file instead of from variables passed in.
    bool RunWith(const std::function<void(CFeatureStylesDialog&)>& drive)
    {
        WhenModal(drive);
        return RunFeatureStylesCommand(nullptr, m_symbology, &m_file.GetDataDictionary(),
                                       m_previews, m_pickers);
    }

    [[nodiscard]] QByteArray Stored() const
    {
        return velmor::test::ReadFile(m_folder + QStringLiteral("/feature.bin"));
    }

    QString m_folder = velmor::test::MakeTempDir(QStringLiteral("config"));
    tCommonSettings m_hub{m_registry};
    plat::ServiceScope<CtRegistry> m_registryScope{m_registry};
    plat::ServiceScope<tCommonSettings> m_hubScope{m_hub};
    tProgramSettings m_settings;
    tRVXDataFile m_file{m_settings, static_cast<tFeatureHost*>(nullptr), [] {
                            return CtTime();
                        }};
    tNoSymbols m_symbols;
    // Uses m_file and m_symbols, so it is declared after them and destroyed before them.
    CFeatureSymbology m_symbology{m_file, m_symbols};
    tRecorder m_recorder;
    // Declared after both the symbology and the recorder, so the subscription ends before either
    // of them is destroyed.
    tSubscription m_subscription = m_symbology.SubscribeScoped(&m_recorder, &tRecorder::On);
    tPlainPreviews m_previews;
    tRecordingPickers m_pickers;
    std::size_t m_boxesBefore = 0;
};

// Going from mode 1 to mode 2 hides everything, and the change is reported in two events: first
// kind 4 for the not-in-feature entry at default index 4, then kind 6 with one record per type.
// The value 2 in each record is the bit for a changed shown state.
TEST_F(FeatureStylesCommand, AModeChangeReachesTheMapAndTheFile)
{
    ASSERT_EQ(m_symbology.GetShowMode(), 1);
    EXPECT_TRUE(RunWith([](CFeatureStylesDialog& dialog) {
        // The in-use styles, after the not-in-feature style.
        ASSERT_EQ(dialog.GetList()->count(), 3);
        EXPECT_EQ(dialog.GetList()->item(1)->text(), QStringLiteral("Road"));
        Click(dialog, 703);  // show none
        Click(dialog, plat::ui::IDC_OK);
    }));
    ASSERT_EQ(m_recorder.events.size(), 2U);
    EXPECT_EQ(m_recorder.events[0].kind, 4);
    EXPECT_EQ(m_recorder.events[0].records, (std::vector<tSymbologyChangeRecord>{{4, 2}}));
    EXPECT_EQ(m_recorder.events[1].kind, 6);
    EXPECT_EQ(m_recorder.events[1].records, (std::vector<tSymbologyChangeRecord>{{0, 2}, {1, 2}}));
    EXPECT_FALSE(m_symbology.IsTypeShown(0));
    EXPECT_FALSE(m_symbology.IsNotInFeatureShown());
    // The file ends with the mode as four bytes, low byte first, so 2 is stored as 02 00 00 00.
    // The length is passed because the array would otherwise end at the first zero byte.
    EXPECT_EQ(Stored().right(4), QByteArray("\x02\0\0\0", 4));
    CFeatureLibrary saved;
    ASSERT_TRUE(saved.Load(nullptr));
    EXPECT_EQ(saved.GetShowMode(), 2);
    EXPECT_EQ(saved.GetStyles().GetCount(), 2U);
    EXPECT_EQ(m_hubBoxes.Boxes().size(), m_boxesBefore);
}

TEST_F(FeatureStylesCommand, EditedStylesGoBackIntoTheLibrary)
{
    m_pickers.lineAnswer = {14, false, 5};  // blue, not joined, width 5
    EXPECT_TRUE(RunWith([](CFeatureStylesDialog& dialog) {
        Select(*dialog.GetList(), {0, 1});
        Click(dialog, CFeatureStylesDialog::kEditId);
        Click(dialog, plat::ui::IDC_OK);
    }));
    // The not-in-feature entry and Road changed; the mode did not.
    ASSERT_EQ(m_recorder.events.size(), 2U);
    EXPECT_EQ(m_recorder.events[0].kind, 4);
    // The mask is 0x04 for colour plus 0x20 for width. The join bit 0x10 is missing because this
    // entry was already not joined, so the picker's false changed nothing.
    EXPECT_EQ(m_recorder.events[0].records, (std::vector<tSymbologyChangeRecord>{{4, 0x24}}));
    EXPECT_EQ(m_recorder.events[1].kind, 6);
    // Road was joined before, so 0x10 is added: 0x04 + 0x10 + 0x20 = 0x34. Well has no record, as
    // nothing about it changed.
    EXPECT_EQ(m_recorder.events[1].records, (std::vector<tSymbologyChangeRecord>{{0, 0x34}}));
    CFeatureLibrary saved;
    ASSERT_TRUE(saved.Load(nullptr));
    const auto* road = dynamic_cast<const tNamedLinearFeature*>(saved.GetStyles().GetAt(0));
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->GetLineWidth(), 5);
    EXPECT_EQ(road->GetColour(), tColor(0, 0, 0xFF));
    const auto* outside = dynamic_cast<const tNamedLinearFeature*>(saved.GetDefaultStyle(4));
    EXPECT_EQ(outside->GetLineWidth(), 5);
    EXPECT_EQ(outside->GetDefaultIndex(), 4);
}

// Covers both ways of ending without a change: a new mode that is then cancelled, and OK on an
// untouched dialog. Neither may send an event or alter the stored bytes.
TEST_F(FeatureStylesCommand, NoChangeLeavesTheMapAndTheFile)
{
    const QByteArray before = Stored();
    EXPECT_FALSE(RunWith([](CFeatureStylesDialog& dialog) {
        Click(dialog, 703);
        Click(dialog, plat::ui::IDC_CANCEL);
    }));
    EXPECT_FALSE(RunWith([](CFeatureStylesDialog& dialog) { Click(dialog, plat::ui::IDC_OK); }));
    EXPECT_TRUE(m_recorder.events.empty());
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(m_symbology.GetShowMode(), 1);
}

}  // namespace
