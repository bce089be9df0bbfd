/*
 * Runs the style commands through their real modal dialogs and checks what they leave behind. Each
 * test queues its answer to the dialog first, then calls the command, which blocks until that
 * answer closes the dialog. The outcome is read from the command's result, from the change events
 * recorded by the fixture and, after an accepted dialog, from a feature library loaded afresh from
 * the configuration folder.
 */
#include "ConfigurationFolder.h"
#include "comui/time/Time.h"
#include "core/messages/ResString.h"
#include "core/settings/ProgramSettings.h"
#include "data/features/FeatureHost.h"
#include "data/file/RVXDataFile.h"
#include "gui/ColourSwatchButton.h"
#include "mapview/symbology/ColourEntry.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "mapview/symbology/PointEntry.h"
#include "mapview/symbology/SymbolBitmaps.h"
#include "mapview/symbology/SymbolSet.h"
#include "mapview/ui/PrecisionStylePickerDialog.h"
#include "mapview/ui/StyleCommands.h"
#include "mapview/ui/SymbolButton.h"
#include "mapview/ui/SymbolPickDialog.h"
#include "mapview/ui/SymbolStyleDialog.h"
#include "resources/ResourceIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

/// Records the symbology's events.
struct tEvents
{
    // Takes the event by value and moves it in, so the record stays valid after the notification
    // returns.
    void On(tSymbologyChange event) { events.push_back(std::move(event)); }
    /// The kinds of the events so far.
    [[nodiscard]] std::vector<std::int32_t> Kinds() const
    {
        std::vector<std::int32_t> kinds;
        kinds.reserve(events.size());
        for (const tSymbologyChange& event : events) {
            kinds.push_back(event.kind);
        }
        return kinds;
    }
    std::vector<tSymbologyChange> events;
};

// Member order matters here: the symbology is built from the file and the symbol set, and the
// subscription is built from the symbology and the recorder. Destruction runs in reverse, so the
// subscription ends before either of the objects it connects goes away.
class StyleCommands : public ConfigurationFolderTest
{
protected:
    /// The symbology's special entries from the library's defaults.
    void SetUp() override
    {
        ConfigurationFolderTest::SetUp();
        CFeatureLibrary library;
        (void)library.Load(nullptr);
        m_symbology.ApplyLibraryDefaults(library);
        // Drops anything recorded while the defaults were applied, so that Kinds() holds only the
        // events of the command under test.
        m_events.events.clear();
    }

    /// Answers the next modal dialog with `act` once it shows.
    void Answer(const std::function<void(QWidget* dialog)>& act)
    {
        // A zero timer fires only when an event loop runs, which here is the dialog's own loop, so
        // this must be called before the command. The function is copied into the lambda because
        // the caller's temporary is gone by then.
        QTimer::singleShot(0, qApp, [act] { act(QApplication::activeModalWidget()); });
    }

    tProgramSettings m_settings;
    tRVXDataFile m_file{m_settings, static_cast<tFeatureHost*>(nullptr), [] {
                            return CtTime();
                        }};
    tSymbolSet m_symbols{
        std::make_unique<tSymbolBitmaps>(qEnvironmentVariable("VELMOR_BUILT_SYMBOLS"))};
    CFeatureSymbology m_symbology{m_file, m_symbols};
    tEvents m_events;
    tSubscription m_subscription = m_symbology.SubscribeScoped(&m_events, &tEvents::On);
};

TEST_F(StyleCommands, PrecisionCircleColourReachesTheSymbologyAndTheLibraryFile)
{
    int refreshes = 0;
    Answer([](QWidget* dialog) {
        auto* const picker = dynamic_cast<CPrecisionStylePickerDialog*>(dialog);
        ASSERT_NE(picker, nullptr);
        // Swatch 4 is matched below by palette colour 4.
        picker->GetSwatch(4)->click();
        picker->GetItem<QPushButton>(plat::ui::IDC_OK)->click();
    });
    ASSERT_TRUE(RunPrecisionCircleCommand(nullptr, m_symbology, [&refreshes] { ++refreshes; }));
    const tColor chosen = CColourPickerDialog::GetPaletteColour(4);
    // Comparing the whole list also fails on a repeated or additional event.
    EXPECT_EQ(m_events.Kinds(), std::vector<std::int32_t>{tSymbologyChange::kPrecisionCircle});
    const auto* entry = dynamic_cast<const tColourEntry*>(m_symbology.GetPrecisionCircleEntry());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetColour(), chosen);
    // The shown flag stayed: the survey display keeps its extents.
    EXPECT_EQ(refreshes, 0);

    // A separate library object reads the file, so these checks cover what the command saved and
    // not what the symbology holds in memory.
    CFeatureLibrary saved;
    ASSERT_TRUE(saved.Load(nullptr));
    const auto* circle = dynamic_cast<const tNamedLinearFeature*>(saved.GetDefaultStyle(6));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetColour(), chosen);
    // The circles start hidden, and choosing a colour alone must not show them.
    EXPECT_EQ(circle->GetVisible(), 0);

    // Showing the circles has the survey display work out its extents.
    Answer([](QWidget* dialog) {
        auto* const picker = dynamic_cast<CPrecisionStylePickerDialog*>(dialog);
        ASSERT_NE(picker, nullptr);
        // The click toggles the hidden state left by the first run, so the saved flag goes from 0
        // to 1.
        picker->GetItem<QCheckBox>(CStylePickerDialog::kCheckId)->click();
        picker->GetItem<QPushButton>(plat::ui::IDC_OK)->click();
    });
    ASSERT_TRUE(RunPrecisionCircleCommand(nullptr, m_symbology, [&refreshes] { ++refreshes; }));
    // The counter was still 0 after the first run, so 1 means this run refreshed exactly once.
    EXPECT_EQ(refreshes, 1);
    ASSERT_TRUE(saved.Load(nullptr));
    EXPECT_EQ(saved.GetDefaultStyle(6)->GetVisible(), 1);
}

TEST_F(StyleCommands, CancelChangesNothing)
{
    Answer([](QWidget* dialog) {
        ASSERT_NE(dialog, nullptr);
        // The cast to the base dialog class is enough, since only the Cancel button is needed.
        dynamic_cast<plat::ui::Dialog*>(dialog)
            ->GetItem<QPushButton>(plat::ui::IDC_CANCEL)
            ->click();
    });
    int refreshes = 0;
    EXPECT_FALSE(RunPrecisionCircleCommand(nullptr, m_symbology, [&refreshes] { ++refreshes; }));
    EXPECT_TRUE(m_events.events.empty());
    // Loading the defaults in SetUp creates no file, so a file found here would have come from the
    // cancelled command.
    EXPECT_FALSE(QFileInfo::exists(CFeatureLibrary::GetPath()));
}

TEST_F(StyleCommands, WaypointSymbolReachesTheSymbology)
{
    Answer([](QWidget* dialog) {
        auto* const style = dynamic_cast<CSymbolStyleDialog*>(dialog);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->windowTitle(), LoadResString(str::kTitleWaypointStyle));
        EXPECT_EQ(style->GetDlgItemText(CSymbolStyleDialog::kLabel),
                  LoadResString(str::kLabelWaypointStyle));
        EXPECT_EQ(style->GetHelpContext(), 49U);
        // This second answer is queued before ChooseSymbol() because that call blocks in the
        // symbol picker. When the timer fires, the picker is the active modal widget and no longer
        // the style dialog.
        QTimer::singleShot(0, qApp, [] {
            auto* const picker =
                dynamic_cast<CSymbolPickDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            picker->GetButton(20)->click();
            picker->GetItem<QPushButton>(plat::ui::IDC_OK)->click();
        });
        style->ChooseSymbol();
        // Reached only after the picker has closed, so OK accepts the style with symbol 20 already
        // chosen.
        style->GetItem<QPushButton>(plat::ui::IDC_OK)->click();
    });
    // The last argument selects the style: 1 is the waypoint style and 0 the default point style,
    // the same indices that GetDefaultStyle() takes below.
    ASSERT_TRUE(RunPointStyleCommand(nullptr, m_symbology, m_symbols, 1));
    EXPECT_EQ(m_events.Kinds(), std::vector<std::int32_t>{tSymbologyChange::kWaypoint});
    const auto* entry = dynamic_cast<const tPointEntry*>(m_symbology.GetWaypointEntry());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetSymbolNumber(), 20);
    CFeatureLibrary saved;
    ASSERT_TRUE(saved.Load(nullptr));
    EXPECT_EQ(saved.GetDefaultStyle(1)->GetNumber(), 20);
    // The default point style stayed as it was.
    EXPECT_EQ(saved.GetDefaultStyle(0)->GetNumber(), 1);
}

TEST_F(StyleCommands, DefaultPointStyleShownFlag)
{
    Answer([](QWidget* dialog) {
        auto* const style = dynamic_cast<CSymbolStyleDialog*>(dialog);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->windowTitle(), LoadResString(str::kTitlePointStyle));
        EXPECT_EQ(style->GetHelpContext(), 48U);
        // The default point style starts shown, so one click hides it and the saved flag must read
        // 0.
        style->GetItem<QCheckBox>(CSymbolStyleDialog::kShownCheck)->click();
        style->GetItem<QPushButton>(plat::ui::IDC_OK)->click();
    });
    ASSERT_TRUE(RunPointStyleCommand(nullptr, m_symbology, m_symbols, 0));
    EXPECT_EQ(m_events.Kinds(), std::vector<std::int32_t>{tSymbologyChange::kDefaultPoint});
    CFeatureLibrary saved;
    ASSERT_TRUE(saved.Load(nullptr));
    EXPECT_EQ(saved.GetDefaultStyle(0)->GetVisible(), 0);
}

}  // namespace
