#pragma once

#include "platform/ui/Dialog.h"

class CCreditsControl;

/// The hidden credits roll of the about box (template 160): one control,
/// the roll. On a screen of 256 colours or fewer it ends at once with 3.
class CCreditsDialog : public plat::ui::Dialog
{
public:
    static constexpr int kTemplateId = 160;
    /// What DoModal answers when the roll cannot start.
    static constexpr int kCannotStart = 3;

    explicit CCreditsDialog(QWidget* owner);
    ~CCreditsDialog() override;

    [[nodiscard]] CCreditsControl* GetControl() const { return m_control; }

protected:
    /// Title, centred, the roll started (seeded with the time).
    bool OnInitDialog() override;
    /// Bits per pixel of the screen the dialog shows on.
    [[nodiscard]] virtual int GetScreenDepth() const;

private:
    CCreditsControl* m_control = nullptr;  // owned by the dialog
};
