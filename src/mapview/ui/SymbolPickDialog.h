#pragma once

#include "platform/ui/Dialog.h"
#include "resources/ResourceIds.h"

#include <QString>

#include <array>

class CSymbolButton;
class tSymbolBitmaps;

/// Offers the symbol bitmaps as a grid of ten by ten buttons (template 700,
/// help 45); pressing one chooses it. Symbol number n is bitmap n + 1 and
/// button 1000 + n. The caller reads GetSelectedIndex after OK. Without
/// symbol bitmaps only OK, Cancel and help show. User-interface thread.
class CSymbolPickDialog : public plat::ui::Dialog
{
public:
    static constexpr int kTemplateId = 700;
    static constexpr unsigned kHelpId = 45;
    static constexpr int kHelpButton = static_cast<int>(cmd::ID_HELP);
    static constexpr int kFirstButtonId = 1000;
    static constexpr int kSlots = 100;
    static constexpr int kButtonSize = 24;

    /// `bitmaps` may be null (no symbols); it outlives the dialog.
    CSymbolPickDialog(QWidget* parent,
                      const QString& caption,
                      const tSymbolBitmaps* bitmaps,
                      int selectedIndex);
    ~CSymbolPickDialog() override;

    /// The chosen symbol number, zero-based.
    [[nodiscard]] int GetSelectedIndex() const { return m_selectedIndex; }
    /// The button of a symbol number; null outside the symbols shown.
    [[nodiscard]] CSymbolButton* GetButton(int number) const;

    /// Chooses a symbol number: the old choice's button (when there is one)
    /// and then the new one take the focus, so that both are drawn again.
    void SelectSymbol(int number);

protected:
    /// The grid of buttons and the dialog's size around it; OK, Cancel and
    /// help centred below.
    bool OnInitDialog() override;

private:
    [[nodiscard]] int GetCount() const;

    QString m_caption;
    const tSymbolBitmaps* m_bitmaps;
    int m_selectedIndex;
    std::array<CSymbolButton*, kSlots> m_buttons{};  // owned by the dialog's widget tree
};
