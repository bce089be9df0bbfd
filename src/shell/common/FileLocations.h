#pragma once

#include <QString>

class CtRegistry;

/// Where the user works: the suite's configuration, data and Dudu Dedezare
/// directories, kept in the section "Velmor Files" of the product family's
/// key "Common". Every folder defaults to the program's own folder.
///
/// The lists of files last chosen in the file dialogs join this group with
/// those dialogs. User-interface thread.
class tFileLocations
{
public:
    tFileLocations();

    /// Reads the directories; missing values give the program's folder.
    void Load(CtRegistry& registry);
    /// Writes the directories and flushes the user's registry.
    void Save(CtRegistry& registry) const;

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

private:
    QString m_defaultFolder;
    QString m_configurationDirectory;
    QString m_dataDirectory;
    QString m_fbkDirectory;
};
