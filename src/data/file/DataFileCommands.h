#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class CFeatureManager;
class CProgress;
class QObject;
class tRVXDataFile;

/// The file choices of the data-file commands: the program's File Open and
/// Save As dialogs, or a test's answers. Installed as a service
/// (plat::Services) while the program's frame lives (the commands that
/// need a choice come from its menus); the program cannot go on without it.
class tDataFileDialogs
{
public:
    virtual ~tDataFileDialogs() = default;

    struct tOpenChoice
    {
        QStringList paths;
        bool readOnly = false;
    };
    struct tSaveChoice
    {
        QString path;
        /// The option box: leave out the features of types the map hides.
        bool option = false;
    };

    /// The data-file open dialog (several files may be chosen); recent
    /// paths may be empty. False unless OK was pressed.
    [[nodiscard]] virtual bool ChooseFilesToOpen(QObject* owner,
                                                 const QString& initialFolder,
                                                 const QStringList& recentPaths,
                                                 tOpenChoice& choice) = 0;
    /// The Save As dialog, with the option box when offerOption is set.
    [[nodiscard]] virtual bool ChooseSaveAsFile(QObject* owner,
                                                const QString& initialFolder,
                                                bool offerOption,
                                                tSaveChoice& choice) = 0;
};

/// Whether the map shows the features of a data-dictionary feature type
/// (the feature symbology). Installed as a service when there is a map.
class tShownFeatureTypes
{
public:
    virtual ~tShownFeatureTypes() = default;
    [[nodiscard]] virtual bool IsTypeShown(std::int32_t featureType) const = 0;
};

/// The user's data-file commands on the one open data file: the start-up
/// check for a crashed open, File Open (one file, or several combined into
/// "~~comb~~.rvx" in the data directory and opened read-only), a file named
/// on the command line or dropped on the main frame, Save, Save As, and the
/// save-changes prompt that runs before anything replaces or closes the open
/// file. Questions and messages go to the owner window through CMessage.
///
/// User-interface thread only.
class tDataFileCommands
{
public:
    /// Answers of AskSaveChanges are message-box buttons (plat::IDYES ...).
    /// Modes of its text: 0 names the file, 1 asks to go on.
    static constexpr int kModeSave = 0;
    static constexpr int kModeGoOn = 1;
    /// Bits of CompareFiles: the dictionaries differ; the files span more
    /// than a week.
    static constexpr int kDictionariesDiffer = 1;
    static constexpr int kLongerThanAWeek = 4;

    /// The settings hub is the application's (GetCommonSettings).
    tDataFileCommands(QObject* owner, CFeatureManager& manager);
    ~tDataFileCommands() = default;

    tDataFileCommands(const tDataFileCommands&) = delete;
    tDataFileCommands& operator=(const tDataFileCommands&) = delete;

    /// Points the working files at the data directory and recovers a file
    /// whose open a crash interrupted (message 7762); when a recovery was
    /// itself interrupted, keeps the working files as "wdvel~*.bak" copies
    /// and names them (message 7761).
    void CheckForRecovery();
    [[nodiscard]] bool IsRecovered() const { return m_recovered; }

    bool OpenCommand();
    /// A path that does not exist only beeps (and answers true).
    bool OpenPath(const QString& path);
    bool OpenDroppedFiles(const QStringList& paths);
    bool SaveCommand();
    bool SaveAsCommand();

    /// True when the caller may go on: nothing open, nothing to save, or
    /// the user's answer was carried out. With closeFile the file is closed.
    bool QuerySaveChanges(bool closeFile);
    bool CloseAll() { return QuerySaveChanges(true); }
    /// The end with no one to ask (the quit signal): nothing is asked. A
    /// file with changes that QuerySaveChanges would ask about is left for
    /// the next start's recovery, as after a crash, and the data file keeps
    /// its bytes; any other file closes.
    void EndUnattended();
    /// The save question; after a partial recovery it says so, names where
    /// the data file as it was will be kept, and defaults to No.
    int AskSaveChanges(bool withCancel, int mode);

    bool CombineFiles(const QStringList& paths);
    [[nodiscard]] int CompareFiles(const QStringList& paths);

private:
    static void OnLibraryProgress(std::int32_t* cancel,
                                  std::int16_t percent,
                                  const char* caption,
                                  void* context);
    [[nodiscard]] QString GetDataDirectory() const;
    [[nodiscard]] QString GetProjectDirectory() const;
    void SaveFileLocations();
    /// The open file has changes a save would keep: modified, not read-only.
    [[nodiscard]] bool HasChangesToSave() const;
    /// Deletes the typed features whose types the map hides; their entry
    /// indices, to undelete them should the save not happen.
    std::vector<std::int32_t> DeleteHiddenFeatures(const tShownFeatureTypes& shown);
    void UndeleteFeatures(const std::vector<std::int32_t>& features);

    QObject* m_owner;
    CFeatureManager& m_manager;
    tRVXDataFile& m_dataFile;
    bool m_recovered = false;
    CProgress* m_progress = nullptr;  // while the data-file library works
};
