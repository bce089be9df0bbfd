#pragma once

#include "comui/time/TimeZone.h"
#include "platform/ui/Window.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <map>

class QCheckBox;

/// The suite's file dialog: Qt's own file dialog (the same on every
/// desktop, so that the suite can add its controls), set up with the
/// Windows-style flags and a filter text of "description|pattern|" pairs
/// whose patterns are separated by ';' and matched without regard to case.
///
/// The dialog asks its own questions through the message-box seam: with the
/// must-exist flag it refuses a name that does not exist, with the overwrite
/// flag it asks before a file is replaced. Unless the read-only box is
/// hidden, check box 1040 shows below the file list; controls of the caller
/// (check boxes by id) are added there too. User-interface thread.
class CExtendedFileDialog : public plat::ui::Window<QFileDialog>
{
public:
    // Flags of the dialog.
    static constexpr unsigned kReadOnly = 0x1;
    static constexpr unsigned kOverwritePrompt = 0x2;
    static constexpr unsigned kHideReadOnly = 0x4;
    static constexpr unsigned kShowHelp = 0x10;
    static constexpr unsigned kEnableTemplate = 0x40;
    static constexpr unsigned kAllowMultiSelect = 0x200;
    static constexpr unsigned kFileMustExist = 0x1000;

    /// The read-only box's control id.
    static constexpr int kReadOnlyBox = 1040;

    CExtendedFileDialog(bool open,
                        const CtTimeZone& zone,
                        const QString& defaultExtension,
                        const QString& fileName,
                        unsigned flags,
                        const QString& filter,
                        QWidget* parent);
    ~CExtendedFileDialog() override;

    [[nodiscard]] bool IsOpenDialog() const { return m_open; }
    [[nodiscard]] unsigned GetFlags() const { return m_flags; }
    /// Takes the flags; the file mode, the read-only box and the Help button
    /// follow them.
    void SetFlags(unsigned flags);

    /// The filter of "description|pattern|" pairs.
    void SetFilter(const QString& filter);
    [[nodiscard]] const QString& GetFilter() const { return m_filter; }
    /// The Qt name filters of a filter text ("Data files (*.rvx *.bak)").
    [[nodiscard]] static QStringList ToNameFilters(const QString& filter);

    void SetDefaultExtension(const QString& extension);
    /// The folder the dialog starts in; an empty text leaves it as it is.
    void SetStartFolder(const QString& folder);
    void SetInitialFileName(const QString& name);
    void SetTitle(const QString& title) { setWindowTitle(title); }
    /// The text of the OK button.
    void SetOkText(const QString& text) { setLabelText(QFileDialog::Accept, text); }
    /// The help id the Help button (and F1) stands for.
    void SetHelpId(unsigned helpId);
    [[nodiscard]] unsigned GetHelpId() const { return m_helpId; }

    /// Adds a check box below the file list; it is found by its id.
    QCheckBox* AddCheckBox(int id, const QString& text);
    [[nodiscard]] QCheckBox* GetCheckBox(int id) const;

    /// Whether the read-only box is checked (after the dialog ended: as it
    /// was when OK was pressed; the flag kReadOnly follows it).
    [[nodiscard]] bool GetReadOnlyPref() const;

    /// The program's time zone, in which the dialog was made.
    [[nodiscard]] const CtTimeZone& GetTimeZone() const { return m_zone; }

    /// The first chosen path; empty when none.
    [[nodiscard]] QString GetPathName() const;
    /// Every chosen path; none unless the dialog ended with OK.
    [[nodiscard]] QStringList GetSelectedPaths() const;
    /// How many entries are selected in the file list now.
    [[nodiscard]] int GetSelectedCount() const;

    void accept() override;

protected:
    /// The selection of the file list changed.
    virtual void OnSelectionChanged() {}

private:
    /// The detail view's size, type and date columns wide enough for their
    /// texts.
    void WidenDetailColumns();
    void ApplyFlags();

    bool m_open;
    CtTimeZone m_zone;
    unsigned m_flags = 0;
    unsigned m_helpId = 0;
    QString m_filter;
    std::map<int, QCheckBox*> m_checkBoxes;  // owned by the dialog's widget tree
};
