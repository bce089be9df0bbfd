#pragma once

#include "comui/ui/ExtendedFileDialog.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

/// The base of the program's file dialogs: the filter made of resource
/// strings, widened by the extensions of recently used files; the initial
/// folder, the title, the default extension and the file name preset; one
/// or several chosen paths. Made in the program's time zone.
class tLarunFileDialogBase : public CExtendedFileDialog
{
public:
    /// An open dialog wants existing files (title 57688), a save dialog asks
    /// before replacing one (title 57689); the read-only box is hidden.
    tLarunFileDialogBase(QWidget* parent, bool open, bool multipleSelection);
    ~tLarunFileDialogBase() override;

    /// Hands over the title and the default extension, presets the file name
    /// of the first recent path, runs the dialog and keeps its outcome
    /// (QDialog::Accepted or Rejected).
    virtual int DoModal();
    [[nodiscard]] int GetResult() const { return m_outcome; }

    void SetInitialFolder(const QString& folder);
    [[nodiscard]] const QString& GetInitialFolder() const { return m_initialFolder; }
    /// The recent list grows or is replaced; replacing it makes the folder
    /// of its first path the initial folder (none for an empty list). Both
    /// widen the filter.
    void AddRecentPath(const QString& path);
    void SetRecentPaths(const QStringList& paths);
    [[nodiscard]] const QStringList& GetRecentPaths() const { return m_recentPaths; }

    /// The filter text ("description|pattern|" pairs).
    [[nodiscard]] const QString& GetFilterText() const { return m_filterText; }

    /// The first filter entry takes ";*.ext" for every extension of the
    /// recent paths that it does not hold yet (without regard to case); the
    /// rest of the filter follows unchanged.
    [[nodiscard]] static QString WidenFilter(const QString& filter, const QStringList& paths);

protected:
    /// The filter from resource strings, each "description|pattern".
    void SetFilterStrings(std::initializer_list<int> ids);
    void SetTitleString(int id);
    void SetDefaultExtensionString(int id);
    /// Shows the Help button, which stands for the help id.
    void UseHelp(unsigned helpId);

    /// Runs the dialog itself with the title and extension as they are.
    int RunDialog();

private:
    void ApplyFilter();

    QString m_filterText;
    QStringList m_recentPaths;
    QString m_initialFolder;
    QString m_defaultExtension;
    QString m_title;
    int m_outcome = 0;
};
