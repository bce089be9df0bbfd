#pragma once

#include "comui/time/TimeSpan.h"
#include "data/features/FlagpinLog.h"
#include "platform/ui/Dialog.h"

#include <functional>
#include <memory>

class CFeatureManager;
class CtRegistry;
class CtTimeSpanField;
class tProgramSettings;

/// The Flagpin assistant (dialog 137): the user picks or types the
/// "Flagpin warning time" (0.1 to 30 s) and every Flagpin of the open data
/// file is placed again with it, with a new Flagpin log. A pass cancelled
/// from its progress dialog places them all again with the old time (a
/// fresh log) and keeps the dialog open; the new time is stored and the
/// program settings saved only after a completed pass, or at once when no
/// file is open.
class CFlagpinAssistantDialog : public plat::ui::Dialog
{
public:
    static constexpr int kTemplateId = 137;
    static constexpr int kHelpId = 106;
    static constexpr int kTimeCombo = 2551;

    /// The formatter writes and reads the time (the display formats' span
    /// field); place gives the log's place for each pass.
    CFlagpinAssistantDialog(CFeatureManager& manager,
                            tProgramSettings& settings,
                            CtRegistry& registry,
                            std::unique_ptr<CtTimeSpanField> formatter,
                            std::function<tFlagpinLogPlace()> place,
                            QWidget* parent = nullptr);
    ~CFlagpinAssistantDialog() override;

    [[nodiscard]] const CtTimeSpan& GetWarningTime() const { return m_time; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(plat::ui::DataExchange& exchange) override;
    void OnOK() override;

private:
    /// Places every Flagpin again with the time and the log; false when the
    /// progress dialog (when there is one) was cancelled.
    bool ResolveAll(const CtTimeSpan& time, tFlagpinLog& log, bool withProgress);
    void StoreTime();

    CFeatureManager& m_manager;
    tProgramSettings& m_settings;
    CtRegistry& m_registry;
    std::unique_ptr<CtTimeSpanField> m_formatter;
    std::function<tFlagpinLogPlace()> m_place;
    CtTimeSpan m_time;
};
