#pragma once

#include <QString>

class CtRegistry;

/// Where the user works: the suite's configuration, data and Dudu Dedezare
/// directories, kept in the section "Velmor Files" of the product family's
/// key "Common".
///
/// An installed program's own folder is not the user's to write, so the
/// folders default to the user's: the configuration directory to
/// $XDG_CONFIG_HOME/velmor, the data directory (and the default folder) to
/// the home folder, the Dudu Dedezare directory to $XDG_CACHE_HOME/velmor.
/// A default configuration or Dudu Dedezare directory is made when missing.
///
/// The lists of files last chosen in the file dialogs join this group with
/// those dialogs. User-interface thread.
class tFileLocations
{
public:
    tFileLocations();

    /// Reads the directories; missing values give the defaults.
    void Load(CtRegistry& registry);
    /// Writes the directories and flushes the user's registry; false when
    /// they could not be written.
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

private:
    QString m_defaultFolder;
    QString m_configurationDirectory;
    QString m_dataDirectory;
    QString m_fbkDirectory;
};
