/*
 * Enters warning times in the dialog's time combo, clicks OK and checks the settings, the registry
 * and the Flagpins' points. The fixture fills a feature store with three Flagpins that stay
 * unplaced at the initial 5 s and get a point at 15 s, so counting the placed ones shows which
 * time was applied last. A message box recorder answers in the user's place, and a progress host
 * can cancel the pass partway.
 */
#include "comui/ProgressHost.h"
#include "comui/app/Registry.h"
#include "comui/fields/TimeSpanField.h"
#include "core/settings/ProgramSettings.h"
#include "data/entries/FeatureStartEntry.h"
#include "data/entries/PositionEntry.h"
#include "data/features/FeatureManager.h"
#include "data/features/FlagpinFeature.h"
#include "data/file/RVXDataFile.h"
#include "data/support/FeatureStoreFill.h"
#include "data/support/ProgramStrings.h"
#include "data/ui/FlagpinAssistantDialog.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QComboBox>

#include <gtest/gtest.h>

#include <vector>

namespace {

using plat::ui::IDC_OK;
using velmor::test::At;

/// A progress dialog whose Cancel is pressed once it has been moved on a
/// given number of times.
class tCancellingProgress : public CtProgressWindow
{
public:
    // The press is derived from the number of SetPercentComplete calls, whatever percentage they
    // carry. With 2 steps, IsCancelPressed is false after the first call and true from the second
    // on, as the count never goes down.
    explicit tCancellingProgress(int steps)
        : m_steps(steps)
    {}
    void SetPercentComplete(int) override { ++m_moves; }
    bool IsCancelPressed() const override { return m_moves >= m_steps; }
    void SetCaption(const QString& text) override { m_caption = text; }
    QString GetCaption() const override { return m_caption; }
    void DisableCancel() override {}
    void End() override {}

private:
    int m_steps;
    int m_moves = 0;
    QString m_caption;
};

class tCancellingHost : public CtProgressHost
{
public:
    std::unique_ptr<CtProgressWindow> CreateProgressDialog(int,
                                                           QObject*,
                                                           const QString&,
                                                           const QString&,
                                                           unsigned) override
    {
        // Lets a test tell how many progress dialogs were asked for.
        ++m_made;
        return std::make_unique<tCancellingProgress>(2);
    }
    void EnableMainWindow(bool) override {}

    int m_made = 0;
};

/// Three Flagpins, each 10 s after the position before it and 10 s before
/// the one after it: placed with a warning time of 10 s or more, unplaced
/// below.
class FlagpinAssistantDialogTest : public ::testing::Test
{
protected:
    // The manager is handed m_settings, so the settings must be declared before it. Its clock
    // returns the fixed base time, which keeps the runs independent of the real time.
    FlagpinAssistantDialogTest()
        : m_manager(m_settings, nullptr, nullptr, [] { return velmor::test::kBaseTime; })
    {
        // 5 s is less than the 10 s to the nearest position, so no Flagpin has a point at the
        // start.
        m_settings.SetFlagpinWarningTime(CtTimeSpan::FromSeconds(5));
        const QString path = velmor::test::MakeTempDir(QStringLiteral("assistant"))
                             + QStringLiteral("/wdvel~db.dat");
        EXPECT_FALSE(m_manager.GetDataFile().GetFeatureStore().CreateStore(path).IsError());
        velmor::test::tStoreFill fill(m_manager.GetDataFile());
        // For i = 1 the positions lie at 30 s and 50 s with the Flagpin at 40 s; the next round
        // starts at 60 s.
        for (int i = 0; i < 3; ++i) {
            fill.Position(48 + 0.001 * i, 11, 100, At(30.0 * i));
            const auto start = fill.Start(4, At(30.0 * i + 10));
            // The value from End is what Placed later loads the attributes with.
            m_flagpins.push_back(fill.End(start, At(30.0 * i + 10)));
            fill.Position(48.0005 + 0.001 * i, 11, 100, At(30.0 * i + 20));
        }
    }

    std::unique_ptr<CFlagpinAssistantDialog> MakeDialog()
    {
        // The function captures this fixture and builds the place only when called, so a dialog
        // must not outlive the fixture.
        return std::make_unique<CFlagpinAssistantDialog>(
            m_manager, m_settings, m_registry, std::make_unique<CtTimeSpanField>(), [this] {
                tFlagpinLogPlace place;
                place.folder = m_folder;
                place.locale = QLocale::c();
                place.separatorSymbol = QStringLiteral(":-/");
                return place;
            });
    }

    /// How many of the Flagpins have a point.
    int Placed()
    {
        // An entry that cannot be loaded counts as unplaced, just like one whose x is unset.
        int placed = 0;
        for (const std::int32_t end : m_flagpins) {
            const auto set = m_manager.GetDataFile().LoadAttributeEntry(end);
            placed += set && IsSet(set->GetPoint().x) ? 1 : 0;
        }
        return placed;
    }

    double StoredSeconds()
    {
        // Fresh settings are loaded from the registry, so a time that was only changed in
        // m_settings and not saved does not pass.
        tProgramSettings stored;
        stored.Load(m_registry);
        CtTimeSpan span;
        stored.GetFlagpinWarningTime(span);
        return span.GetSeconds();
    }

    velmor::test::tProgramStrings m_strings;
    QString m_folder = velmor::test::MakeTempDir(QStringLiteral("config"));
    // The registry works on m_store, so the store has to be declared first and is destroyed after
    // it.
    plat::RegistryStore m_store{velmor::test::MakeTempDir() + QStringLiteral("/registry.txt")};
    CtRegistry m_registry{QStringLiteral("Wendelmoor"), QString(), m_store};
    tProgramSettings m_settings;
    CFeatureManager m_manager;
    std::vector<std::int32_t> m_flagpins;
};

TEST_F(FlagpinAssistantDialogTest, TimesOutsideTheRangeAreRefused)
{
    auto dialog = MakeDialog();
    ASSERT_TRUE(dialog->Create());
    EXPECT_EQ(dialog->GetHelpContext(), 106U);
    EXPECT_EQ(dialog->GetItem<QComboBox>(CFlagpinAssistantDialog::kTimeCombo)->count(), 6);
    // One text lies below the accepted range and one above it.
    for (const char* text : {"0.05", "31"}) {
        SCOPED_TRACE(text);
        // A recorder for each text starts the count at zero, so exactly one box is expected per
        // refusal.
        plat::MessageBoxRecorder boxes;
        dialog->SetDlgItemText(CFlagpinAssistantDialog::kTimeCombo, QString::fromLatin1(text));
        dialog->GetItem<QAbstractButton>(IDC_OK)->click();
        EXPECT_EQ(boxes.Boxes().size(), 1U);
        EXPECT_TRUE(dialog->isVisible());
    }
    CtTimeSpan span;
    m_settings.GetFlagpinWarningTime(span);
    EXPECT_EQ(span.GetSeconds(), 5.0);
    EXPECT_EQ(Placed(), 0);
}

TEST_F(FlagpinAssistantDialogTest, ACancelledPassLeavesTheOldTime)
{
    tCancellingHost host;
    // Must be in place before OK is clicked, so that the pass gets its progress dialog from this
    // host.
    const plat::ServiceScope<CtProgressHost> scope(host);
    auto dialog = MakeDialog();
    ASSERT_TRUE(dialog->Create());
    // IDNO is the answer to the question that the log of the old time asks.
    plat::MessageBoxRecorder boxes({plat::IDNO});
    dialog->SetDlgItemText(CFlagpinAssistantDialog::kTimeCombo, QStringLiteral("15"));
    dialog->GetItem<QAbstractButton>(IDC_OK)->click();
    // One dialog only: going back to the old time asks the host for no second one.
    EXPECT_EQ(host.m_made, 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Placed(), 0);  // all placed again with the old 5 s
    CtTimeSpan span;
    m_settings.GetFlagpinWarningTime(span);
    EXPECT_EQ(span.GetSeconds(), 5.0);
    // The fresh log of the old time lists all three and asks.
    EXPECT_EQ(boxes.Boxes().size(), 1U);
}

TEST_F(FlagpinAssistantDialogTest, ACompletedPassStoresAndSavesTheNewTime)
{
    auto dialog = MakeDialog();
    ASSERT_TRUE(dialog->Create());
    plat::MessageBoxRecorder boxes;
    dialog->SetDlgItemText(CFlagpinAssistantDialog::kTimeCombo, QStringLiteral("15"));
    dialog->GetItem<QAbstractButton>(IDC_OK)->click();
    // At 15 s every Flagpin is placed, as its positions are only 10 s away, so there is nothing to
    // ask about.
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Placed(), 3);
    CtTimeSpan span;
    m_settings.GetFlagpinWarningTime(span);
    EXPECT_EQ(span.GetSeconds(), 15.0);
    EXPECT_EQ(StoredSeconds(), 15.0);
}

}  // namespace
