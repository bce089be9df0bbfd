/*
 * Holds the user's folders and the lists of last chosen files, and moves them between memory and
 * the registry. A new object already has usable defaults; Load replaces them with the stored
 * values, falling back where a value is missing or empty, and Save writes the lists and
 * directories under the same names. Load also creates two of the directories, but only at their
 * default places.
 */
#include "core/files/FileLocations.h"

#include "comui/app/Registry.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// Load and Save share these stored names; after changing one, values saved earlier are no longer
// found and the default comes back.
const QString kKeyPath = QStringLiteral("Common");
const QString kSection = QStringLiteral("Velmor Files");
const QString kConfiguration = QStringLiteral("Configuration directory");
const QString kData = QStringLiteral("Data directory");
const QString kFbk = QStringLiteral("FBK directory");
const QString kDataFiles = QStringLiteral("Last Data Files");
const QString kDictionaries = QStringLiteral("Last Data Dictionaries");
const QString kWaypointFiles = QStringLiteral("Last Waypoint Files");
const QString kBackgroundFiles = QStringLiteral("Last Background Files");
const QString kOtherFiles = QStringLiteral("Last Other Files");

QString UserFolder(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location) + QStringLiteral("/velmor");
}

// Makes a default folder that is missing; a folder the user chose is left
// as it is.
QString Made(const QString& folder, const QString& defaultFolder)
{
    // The texts are compared, so a stored path equal to the default is made as well. mkpath also
    // makes missing parents and accepts a folder that is already there.
    if (folder == defaultFolder) {
        QDir().mkpath(folder);
    }
    return folder;
}

}  // namespace

// m_dataDirectory copies m_defaultFolder, which works because the class declares m_defaultFolder
// first: members are initialised in declaration order.
tFileLocations::tFileLocations()
    : m_defaultFolder(QDir::homePath())
    , m_configurationDirectory(UserFolder(QStandardPaths::GenericConfigLocation))
    , m_dataDirectory(m_defaultFolder)
    , m_fbkDirectory(UserFolder(QStandardPaths::GenericCacheLocation))
{
    for (tSelectedFiles* list :
         {&m_dataFiles, &m_dictionaries, &m_waypointFiles, &m_backgroundFiles, &m_otherFiles}) {
        list->SetFolderOnly(m_defaultFolder);
    }
}

void tFileLocations::Load(CtRegistry& registry)
{
    // A fresh object supplies the defaults, since this one's directories may hold values from a
    // setter or an earlier Load.
    const tFileLocations defaults;
    const CtRegistry::KeyScope common(registry, kKeyPath);
    // An empty text names no folder: the default stays.
    const auto readList = [&](const QString& name, tSelectedFiles& list) {
        const QString text = registry.GetString(kSection, name, m_defaultFolder);
        list.SetFromText(text.isEmpty() ? m_defaultFolder : text);
    };
    readList(kDataFiles, m_dataFiles);
    readList(kDictionaries, m_dictionaries);
    readList(kWaypointFiles, m_waypointFiles);
    readList(kBackgroundFiles, m_backgroundFiles);
    readList(kOtherFiles, m_otherFiles);
    const auto readFolder = [&](const QString& name, const QString& defaultFolder) {
        const QString folder = registry.GetString(kSection, name, defaultFolder);
        return folder.isEmpty() ? defaultFolder : folder;
    };
    m_configurationDirectory = Made(readFolder(kConfiguration, defaults.m_configurationDirectory),
                                    defaults.m_configurationDirectory);
    m_dataDirectory = readFolder(kData, defaults.m_dataDirectory);
    m_fbkDirectory = Made(readFolder(kFbk, defaults.m_fbkDirectory), defaults.m_fbkDirectory);
}

bool tFileLocations::Save(CtRegistry& registry) const
{
    const CtRegistry::KeyScope common(registry, kKeyPath);
    CtRegistry::WriteScope write(registry);
    bool ok = registry.SetString(kSection, kDataFiles, m_dataFiles.ToText());
    // The call stands left of && so that it runs even after a failure: one value that cannot be
    // written does not stop the rest.
    ok = registry.SetString(kSection, kDictionaries, m_dictionaries.ToText()) && ok;
    ok = registry.SetString(kSection, kWaypointFiles, m_waypointFiles.ToText()) && ok;
    ok = registry.SetString(kSection, kBackgroundFiles, m_backgroundFiles.ToText()) && ok;
    ok = registry.SetString(kSection, kOtherFiles, m_otherFiles.ToText()) && ok;
    ok = registry.SetString(kSection, kConfiguration, m_configurationDirectory) && ok;
    ok = registry.SetString(kSection, kData, m_dataDirectory) && ok;
    ok = registry.SetString(kSection, kFbk, m_fbkDirectory) && ok;
    // Ended by hand to get its result, and before the flush.
    ok = write.End() && ok;
    return registry.Flush() && ok;
}
