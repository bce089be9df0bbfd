#pragma once

#include <QFont>
#include <QPushButton>

#include <cstdint>
#include <memory>

class QMenu;

/// A push button with a menu of commands and a down arrow at its right.
/// With several items a press opens the menu below the button, its right
/// edge at the button's right edge, and the chosen command goes to the
/// parent window; with exactly one item releasing the button sends that
/// command and no menu opens; with none the button shows disabled and does
/// nothing. A press while the menu was just closed over the button only
/// arms it again. Commands reach the parent as posted WM_COMMAND messages.
/// User-interface thread.
class CDropDownButton : public QPushButton
{
public:
    CDropDownButton();
    ~CDropDownButton() override;

    /// The button as a visible child of the parent with the text, the
    /// rectangle (parent coordinates) and the control id; its caption font
    /// is the parent's. False, with no button shown, when the menu cannot
    /// be made.
    bool Create(const QString& caption, const QRect& rect, QWidget* parent, int id);

    /// Appends the command whose text is the resource string of its id.
    void AddItem(unsigned commandId);
    /// An empty menu.
    void ResetMenu();
    /// Greys out the item of a command.
    void DisableItem(unsigned commandId);

    [[nodiscard]] int GetItemCount() const;
    [[nodiscard]] QMenu* GetMenu() const { return m_menu.get(); }
    [[nodiscard]] bool IsPressed() const { return m_pressed != 0; }
    [[nodiscard]] bool IsArmed() const { return m_armed != 0; }
    /// The width of the arrow's area at the right.
    [[nodiscard]] int GetArrowWidth() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void PostCommand(unsigned commandId) const;

    std::unique_ptr<QMenu> m_menu;
    std::uint8_t m_pressed = 0;
    QFont m_captionFont;
    QFont m_arrowFont;
    std::uint8_t m_armed = 1;
};
