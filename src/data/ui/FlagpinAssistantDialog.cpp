/*
 * Lets the user set the Flagpin warning time and applies it to the Flagpins of the open data file.
 * The time starts from the settings, passes through DoDataExchange to and from the combo box, and
 * on OK goes to ResolveAll, which visits the features and hands each Flagpin the time and a log.
 * The settings take the new time only after a complete pass, or at once when no file is open. A
 * cancelled pass is undone by a second pass with the old time.
 */
#include "data/ui/FlagpinAssistantDialog.h"

#include "comui/fields/TimeSpanField.h"
#include "core/messages/Progress.h"
#include "core/messages/ResString.h"
#include "core/settings/ProgramSettings.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/features/FlagpinFeature.h"
#include "data/file/RVXDataFile.h"
#include "gui/DataExchangeHelpers.h"
#include "platform/ui/DataExchange.h"
#include "platform/user/WaitCursor.h"
#include "resources/ResourceIds.h"

#include <QComboBox>

namespace {

using plat::ui::ControlKind;
using plat::ui::DialogTemplate;

constexpr int kMessageBadTime = 7817;
constexpr int kPresetTimes = 7816;
constexpr int kProgressCaption = 7818;
constexpr int kCaption = 7819;
constexpr int kLabel = 7820;
constexpr int kOk = str::kButtonOk;
constexpr int kCancel = 9415;
constexpr int kHelp = 9416;

DialogTemplate MakeTemplate()
{
    DialogTemplate made{CFlagpinAssistantDialog::kTemplateId,
                        LoadResString(kCaption),
                        CFlagpinAssistantDialog::kHelpId,
                        {}};
    made.controls = {
        {0, ControlKind::Label, LoadResString(kLabel), 0, 0, 1, false},
        {CFlagpinAssistantDialog::kTimeCombo, ControlKind::ComboBox, {}, 0, 1, 2, false},
        {plat::ui::IDC_OK, ControlKind::DefaultButton, LoadResString(kOk), 1, 0, 1, false},
        {plat::ui::IDC_CANCEL, ControlKind::Button, LoadResString(kCancel), 1, 1, 1, false},
        {plat::ui::IDC_HELP, ControlKind::Button, LoadResString(kHelp), 1, 2, 1, false},
    };
    return made;
}

}  // namespace

CFlagpinAssistantDialog::CFlagpinAssistantDialog(CFeatureManager& manager,
                                                 tProgramSettings& settings,
                                                 CtRegistry& registry,
                                                 std::unique_ptr<CtTimeSpanField> formatter,
                                                 std::function<tFlagpinLogPlace()> place,
                                                 QWidget* parent)
    : plat::ui::Dialog(MakeTemplate(), parent)
    , m_manager(manager)
    , m_settings(settings)
    , m_registry(registry)
    , m_formatter(std::move(formatter))
    , m_place(std::move(place))
{
    m_settings.GetFlagpinWarningTime(m_time);
}

CFlagpinAssistantDialog::~CFlagpinAssistantDialog() = default;

bool CFlagpinAssistantDialog::OnInitDialog()
{
    if (auto* combo = GetItem<QComboBox>(kTimeCombo)) {
        // One string holds all the presets, one per line; skipping empty parts keeps a trailing
        // line break from adding a blank entry.
        combo->addItems(LoadResString(kPresetTimes).split(u'\n', Qt::SkipEmptyParts));
    }
    return plat::ui::Dialog::OnInitDialog();
}

void CFlagpinAssistantDialog::DoDataExchange(plat::ui::DataExchange& exchange)
{
    DDX_FormattedTime(exchange, kTimeCombo, m_time, kMessageBadTime, m_formatter.get());
    // Must follow the line above, which fills m_time from the combo box. Times from 0.1 to 30
    // seconds pass; 45 seconds does not.
    DDV_TimeRange(exchange, kTimeCombo, m_time, CtTimeSpan::FromSeconds(0.1),
                  CtTimeSpan::FromSeconds(30), m_formatter.get());
}

bool CFlagpinAssistantDialog::ResolveAll(const CtTimeSpan& time,
                                         tFlagpinLog& log,
                                         bool withProgress)
{
    std::unique_ptr<CProgress> progress;
    if (withProgress) {
        // The bar runs over all entries of the file because the position set below is an entry
        // index, not a count of features.
        progress = std::make_unique<CProgress>(this, m_manager.GetDataFile().GetEntryCount());
        progress->SetCaption(LoadResString(kProgressCaption));
    }
    tFeatureIterator features(m_manager);
    for (tFeature* feature = features.First(); feature; feature = features.Next()) {
        if (progress) {
            progress->SetPosition(feature->GetEntryIndex());
            if (progress->IsCancelled()) {
                // Flagpins visited before this point already have the new time, so the caller has
                // to run another pass to restore them.
                return false;
            }
        }
        if (feature->GetKind() == tFeature::kFlagpin) {
            static_cast<tFlagpinFeature*>(feature)->Resolve(time, &log);
        }
    }
    return true;
}

void CFlagpinAssistantDialog::StoreTime()
{
    m_settings.SetFlagpinWarningTime(m_time);
    static_cast<void>(m_settings.Save(m_registry));
}

void CFlagpinAssistantDialog::OnOK()
{
    CtTimeSpan old;
    // Read from the settings and not from m_time, which UpdateData overwrites and which may still
    // hold the time of an earlier cancelled try.
    m_settings.GetFlagpinWarningTime(old);
    if (!UpdateData(true)) {
        // The input was refused: nothing is stored or resolved, and the dialog stays open.
        return;
    }
    tRVXDataFile& file = m_manager.GetDataFile();
    // Without an open feature store there is nothing to resolve, so the time is only stored.
    if (!file.GetFeatureStore().IsOpen()) {
        StoreTime();
        EndDialog(plat::ui::IDC_OK);
        return;
    }
    auto log = std::make_unique<tFlagpinLog>(file.GetPathName(), m_time, false, m_place());
    if (ResolveAll(m_time, *log, true)) {
        StoreTime();
        log->Finish();
        EndDialog(plat::ui::IDC_OK);
        return;
    }
    // Cancelled: every Flagpin goes back to the old time, with a fresh log.
    log.reset();
    // The first log is destroyed without Finish before this one is made for the same path.
    log = std::make_unique<tFlagpinLog>(file.GetPathName(), old, false, m_place());
    {
        const plat::WaitCursor wait;
        // Without a progress window there is no way to cancel, so this pass runs to its end and
        // its result can be ignored.
        static_cast<void>(ResolveAll(old, *log, false));
    }
    // No EndDialog here: the dialog stays open with the settings unchanged, and the user can try
    // another time.
    log->Finish();
}
