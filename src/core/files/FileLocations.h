#pragma once

#include "core/files/SelectedFiles.h"

#include <QString>

class CtRegistry;

/// Where the user works: the files last chosen in the file dialogs (data
/// files, data dictionaries, waypoint files, background files, other files)
/// and the suite's configuration, data and Dudu Dedezare directories, kept
/// in the section "Velmor Files" of the product family's key "Common".
///
/// An installed program's own folder is not the user's to write, so the
/// folders default to the user's: the configuration directory to
/// $XDG_CONFIG_HOME/velmor, the data directory, the default folder and the
/// folder of every list to the home folder, the Dudu Dedezare directory to
/// $XDG_CACHE_HOME/velmor. A default configuration or Dudu Dedezare
/// directory is made when missing.
///
/// Setters do not save: their callers call Save. User-interface thread.
class tFileLocations
{
public:
    tFileLocations();

    /// Reads the lists and the directories; missing values give the defaults.
    void Load(CtRegistry& registry);
    /// Writes them and flushes the user's registry; false when they could
    /// not be written.
    [[nodiscard]] bool Save(CtRegistry& registry) const;

    [[nodiscard]] const QString& GetDefaultFolder() const { return m_defaultFolder; }
    [[nodiscard]] const QString& GetConfigurationDirectory() const
    {
        return m_configurationDirectory;
    }
    void SetConfigurationDirectory(const QString& folder) { m_configurationDirectory = folder; }
    [[nodiscard]] const QString& GetDataDirectory() const { return m_dataDirectory; }
    void SetDataDirectory(const QString& folder) { m_dataDirectory = folder; }
    [[nodiscard]] const QString& GetFbkDirectory() const { return m_fbkDirectory; }
    void SetFbkDirectory(const QString& folder) { m_fbkDirectory = folder; }

    /// The folders of the data-file and the waypoint-file lists.
    [[nodiscard]] const QString& GetLastDataFolder() const { return m_dataFiles.GetFolder(); }
    [[nodiscard]] const QString& GetLastWaypointFolder() const
    {
        return m_waypointFiles.GetFolder();
    }
    /// The data-file list from its text form (a folder alone, or a folder
    /// with quoted names).
    void SetLastDataFiles(const QString& text) { m_dataFiles.SetFromText(text); }
    void SetLastDataFileList(const tSelectedFiles& files) { m_dataFiles.CopyFrom(files); }
    void SetLastWaypointFiles(const QString& text) { m_waypointFiles.SetFromText(text); }
    void SetLastBackgroundFiles(const tSelectedFiles& files) { m_backgroundFiles.CopyFrom(files); }

    [[nodiscard]] const tSelectedFiles& GetLastDataFiles() const { return m_dataFiles; }
    [[nodiscard]] const tSelectedFiles& GetLastDictionaries() const { return m_dictionaries; }
    [[nodiscard]] const tSelectedFiles& GetLastWaypointFiles() const { return m_waypointFiles; }
    [[nodiscard]] const tSelectedFiles& GetLastBackgroundFiles() const { return m_backgroundFiles; }
    [[nodiscard]] const tSelectedFiles& GetLastOtherFiles() const { return m_otherFiles; }

private:
    tSelectedFiles m_dataFiles;
    tSelectedFiles m_dictionaries;
    tSelectedFiles m_waypointFiles;
    tSelectedFiles m_backgroundFiles;
    tSelectedFiles m_otherFiles;
    QString m_defaultFolder;
    QString m_configurationDirectory;
    QString m_dataDirectory;
    QString m_fbkDirectory;
};
