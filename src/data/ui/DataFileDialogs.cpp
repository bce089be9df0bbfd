/*
 * Answers the data-file commands' requests for paths by running one modal dialog per call. Both
 * methods return true only when the dialog was accepted with a path that is not empty or at least
 * one file, and a cancelled dialog leaves the caller's choice as it was.
 */
#include "data/ui/DataFileDialogs.h"

#include "gui/FileDialogs.h"
#include "platform/user/MessageBox.h"

#include <QCheckBox>
#include <QWidget>

namespace {

QWidget* ParentOf(QObject* owner)
{
    // Gives null for an owner that is null or not a widget; the dialog then has no parent.
    return qobject_cast<QWidget*>(owner);
}

}  // namespace

bool tProgramDataFileDialogs::ChooseFilesToOpen(QObject* owner,
                                                const QString& initialFolder,
                                                const QStringList& recentPaths,
                                                tOpenChoice& choice)
{
    tVelmorOpenFileDialog dialog(ParentOf(owner));
    if (!recentPaths.isEmpty()) {
        dialog.SetRecentPaths(recentPaths);
    }
    dialog.SetInitialFolder(initialFolder);
    if (dialog.DoModal() != plat::IDOK) {
        return false;
    }
    choice.paths = dialog.GetSelectedPaths();
    choice.readOnly = dialog.GetReadOnlyPref();
    return !choice.paths.isEmpty();
}

bool tProgramDataFileDialogs::ChooseSaveAsFile(QObject* owner,
                                               const QString& initialFolder,
                                               bool offerOption,
                                               tSaveChoice& choice)
{
    tLarunFileSaveAsDialog dialog(ParentOf(owner));
    dialog.SetInitialFolder(initialFolder);
    if (QCheckBox* option = dialog.GetCheckBox(tLarunFileSaveAsDialog::kOption)) {
        option->setVisible(offerOption);
    }
    if (dialog.DoModal() != plat::IDOK) {
        return false;
    }
    choice.path = dialog.GetPathName();
    // A hidden box can still be checked, so its state counts only when the option was offered.
    choice.option = offerOption && dialog.IsOptionChecked();
    return !choice.path.isEmpty();
}
