#pragma once

#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QTabWidget>

/// Tabs over pages, over a dialog's tab control. The user's moves to
/// another tab (a click on it, the arrow, Home and End keys on the tabs,
/// Ctrl+Tab and Ctrl+Page Up/Down in the sheet) first send the owner
/// kTabLeaving: a non-zero answer keeps the tab shown (the owner has said
/// why). After a move the owner gets kTabChanged with the new tab's index
/// (wParam). ShowPage, the program's own move, asks and tells nothing.
/// User-interface thread.
class CTabSheet : public QObject
{
public:
    /// Sent after the user moved to another tab; wParam its index.
    static constexpr unsigned kTabChanged = 0x7E9;
    /// Sent before the user leaves the shown tab; non-zero: stay.
    static constexpr unsigned kTabLeaving = 0x7EA;

    /// `owner` gets the two messages (a window with a message table).
    CTabSheet(QTabWidget* control, QObject* owner);
    ~CTabSheet() override;

    CTabSheet(const CTabSheet&) = delete;
    CTabSheet& operator=(const CTabSheet&) = delete;

    [[nodiscard]] QTabWidget* GetControl() const { return m_control; }
    /// Adds a page (a window becomes a child of the sheet) under its tab
    /// title; answers its index.
    int AddPage(QWidget* page, const QString& title);
    [[nodiscard]] int GetPageCount() const;
    [[nodiscard]] QWidget* GetPage(int index) const;
    [[nodiscard]] int GetCurrentPage() const;
    /// Shows a page without asking or telling the owner.
    void ShowPage(int index);
    /// The user's move to a tab: asked, made, told. False when the owner
    /// kept the shown tab, or the index is the shown one or not a tab.
    bool SelectTab(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] int TargetOfKey(int key, Qt::KeyboardModifiers modifiers, bool onTabs) const;

    QPointer<QTabWidget> m_control;
    QPointer<QObject> m_owner;
};

/// Pages without tabs, over a dialog's page host: one page shown at a time.
/// User-interface thread.
class CDialogSheet
{
public:
    explicit CDialogSheet(QStackedWidget* control);

    [[nodiscard]] QStackedWidget* GetControl() const { return m_control; }
    /// Adds a page (a window becomes a child of the sheet); answers its
    /// index.
    int AddPage(QWidget* page);
    [[nodiscard]] int GetPageCount() const;
    [[nodiscard]] QWidget* GetPage(int index) const;
    [[nodiscard]] int GetCurrentPage() const;
    void ShowPage(int index);

private:
    QPointer<QStackedWidget> m_control;
};
