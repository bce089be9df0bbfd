#pragma once

#include "data/file/DataFileCommands.h"

/// The data-file commands' file choices made with the program's dialogs:
/// the data-file open dialog (several files, the read-only box) and the
/// Save As dialog, whose option box shows only when it is offered.
class tProgramDataFileDialogs : public tDataFileDialogs
{
public:
    [[nodiscard]] bool ChooseFilesToOpen(QObject* owner,
                                         const QString& initialFolder,
                                         const QStringList& recentPaths,
                                         tOpenChoice& choice) override;
    [[nodiscard]] bool ChooseSaveAsFile(QObject* owner,
                                        const QString& initialFolder,
                                        bool offerOption,
                                        tSaveChoice& choice) override;
};
