#include "shell/common/FileLocations.h"

#include "comui/app/Registry.h"
#include "shell/common/ProgramFolder.h"

namespace {

const QString kKeyPath = QStringLiteral("Common");
const QString kSection = QStringLiteral("Velmor Files");
const QString kConfiguration = QStringLiteral("Configuration directory");
const QString kData = QStringLiteral("Data directory");
const QString kFbk = QStringLiteral("FBK directory");

/// Runs work with the registry helper's key path switched to "Common" and
/// puts the caller's key path back afterwards.
template <class Work>
void InCommonKey(CtRegistry& registry, Work work)
{
    const QString saved = registry.GetKeyPath();
    registry.SetKeyPath(kKeyPath);
    work();
    registry.SetKeyPath(saved);
}

}  // namespace

tFileLocations::tFileLocations()
    : m_defaultFolder(GetProgramFolder())
    , m_configurationDirectory(m_defaultFolder)
    , m_dataDirectory(m_defaultFolder)
    , m_fbkDirectory(m_defaultFolder)
{}

void tFileLocations::Load(CtRegistry& registry)
{
    InCommonKey(registry, [&] {
        m_configurationDirectory = registry.GetString(kSection, kConfiguration, m_defaultFolder);
        m_dataDirectory = registry.GetString(kSection, kData, m_defaultFolder);
        m_fbkDirectory = registry.GetString(kSection, kFbk, m_defaultFolder);
    });
}

void tFileLocations::Save(CtRegistry& registry) const
{
    InCommonKey(registry, [&] {
        registry.SetString(kSection, kConfiguration, m_configurationDirectory);
        registry.SetString(kSection, kData, m_dataDirectory);
        registry.SetString(kSection, kFbk, m_fbkDirectory);
    });
    registry.Flush();
}
