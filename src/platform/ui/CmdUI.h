#pragma once

#include <QString>

#include <optional>

namespace plat::ui {

/// What an update rule says about a command: enabled, checked (a rule that
/// sets the check, on or off, makes its command one that shows a check mark)
/// and, where the rule sets one, the caption. Made for one command id at a time by whoever
/// asks (the idle update, a menu about to open) and then applied to the
/// command's actions.
class CmdUI
{
public:
    explicit CmdUI(unsigned id)
        : m_id(id)
    {}

    [[nodiscard]] unsigned GetId() const { return m_id; }

    void Enable(bool enable = true) { m_enabled = enable; }
    void SetCheck(bool checked = true)
    {
        m_checked = checked;
        m_checkSet = true;
    }
    void SetText(const QString& text) { m_text = text; }

    [[nodiscard]] bool IsEnabled() const { return m_enabled; }
    [[nodiscard]] bool IsChecked() const { return m_checked; }
    /// True when the rule set the check, checked or not.
    [[nodiscard]] bool IsCheckSet() const { return m_checkSet; }
    /// The caption the rule set; none when it left the caption alone.
    [[nodiscard]] const std::optional<QString>& GetText() const { return m_text; }

private:
    unsigned m_id;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_checkSet = false;
    std::optional<QString> m_text;
};

}  // namespace plat::ui
