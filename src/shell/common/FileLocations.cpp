/*
 * Moves the user's working directories between memory and the registry. The constructor sets the
 * defaults, and Load builds a second object to read them from, so that a stored value wins and a
 * missing one falls back. Load and Save share the key, section and value names, so changing one of
 * these constants makes Load miss the values stored before.
 */
#include "shell/common/FileLocations.h"

#include "comui/app/Registry.h"

#include <QDir>
#include <QStandardPaths>

namespace {

const QString kKeyPath = QStringLiteral("Common");
const QString kSection = QStringLiteral("Velmor Files");
const QString kConfiguration = QStringLiteral("Configuration directory");
const QString kData = QStringLiteral("Data directory");
const QString kFbk = QStringLiteral("FBK directory");

QString UserFolder(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location) + QStringLiteral("/velmor");
}

// Makes a default folder that is missing; a folder the user chose is left
// as it is.
QString Made(const QString& folder, const QString& defaultFolder)
{
    // The comparison is by text, so a stored value that equals the default is made as well.
    if (folder == defaultFolder) {
        QDir().mkpath(folder);
    }
    return folder;
}

}  // namespace

// m_dataDirectory can copy m_defaultFolder because members are initialised in declaration order
// and m_defaultFolder is declared first.
tFileLocations::tFileLocations()
    : m_defaultFolder(QDir::homePath())
    , m_configurationDirectory(UserFolder(QStandardPaths::GenericConfigLocation))
    , m_dataDirectory(m_defaultFolder)
    , m_fbkDirectory(UserFolder(QStandardPaths::GenericCacheLocation))
{}

void tFileLocations::Load(CtRegistry& registry)
{
    const tFileLocations defaults;
    const CtRegistry::KeyScope common(registry, kKeyPath);
    m_configurationDirectory =
        Made(registry.GetString(kSection, kConfiguration, defaults.m_configurationDirectory),
             defaults.m_configurationDirectory);
    m_dataDirectory = registry.GetString(kSection, kData, defaults.m_dataDirectory);
    m_fbkDirectory =
        Made(registry.GetString(kSection, kFbk, defaults.m_fbkDirectory), defaults.m_fbkDirectory);
}

bool tFileLocations::Save(CtRegistry& registry) const
{
    const CtRegistry::KeyScope common(registry, kKeyPath);
    CtRegistry::WriteScope write(registry);
    bool ok = registry.SetString(kSection, kConfiguration, m_configurationDirectory);
    // The call stands to the left of && so that it runs even after an earlier failure; the other
    // way round, one failed value would skip the rest.
    ok = registry.SetString(kSection, kData, m_dataDirectory) && ok;
    ok = registry.SetString(kSection, kFbk, m_fbkDirectory) && ok;
    ok = write.End() && ok;
    return registry.Flush() && ok;
}
