#pragma once

#include "platform/ui/Dialog.h"

#include <cstdint>

/// The status choice of a feature (template 182): three radio buttons
/// 1052-1054 and OK. Read-only, it shows the choice and cannot change it.
class CThreeWayChoiceDialog : public plat::ui::Dialog
{
public:
    static constexpr int kTemplateId = 182;
    static constexpr int kFirstChoiceId = 1052;

    explicit CThreeWayChoiceDialog(QWidget* parent);

    /// Before running it.
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    [[nodiscard]] int GetChoice() const { return m_choice; }
    void SetChoice(int choice) { m_choice = choice; }

    /// The choice of a feature record's flag byte: 0 while bit 0x02 is clear,
    /// 2 when 0x04 is set too, 1 otherwise.
    [[nodiscard]] static int ChoiceFromFlags(std::uint8_t flags);
    /// The flag byte with a choice: 0 clears 0x02 and 0x04, 1 sets 0x02 and
    /// clears 0x04, 2 sets both; the other bits stay.
    [[nodiscard]] static std::uint8_t FlagsWithChoice(std::uint8_t flags, int choice);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(plat::ui::DataExchange& exchange) override;

private:
    int m_choice = -1;
    bool m_readOnly = false;
};
