#pragma once

#include "ProgramStrings.h"
#include "comui/app/Registry.h"
#include "core/files/FileLocations.h"
#include "core/settings/CommonSettings.h"
#include "data/features/DataDictionary.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/TestEnv.h"

#include <QString>

#include <memory>
#include <string>
#include <utility>
#include <vector>

/// A settings hub whose configuration folder is a fresh one, the program's
/// strings and a recorder of message boxes: what the feature style library
/// and the symbology need.
class ConfigurationFolderTest : public ProgramStringsTest
{
protected:
    ConfigurationFolderTest() { m_hub.GetFileLocations().SetConfigurationDirectory(m_folder); }

    /// The path of a file in the configuration folder.
    [[nodiscard]] QString InFolder(const char* name) const
    {
        return m_folder + u'/' + QString::fromLatin1(name);
    }

    /// The texts of the boxes shown so far.
    [[nodiscard]] std::vector<QString> BoxTexts() const
    {
        std::vector<QString> texts;
        for (const plat::MessageBoxRecorder::Box& box : m_boxes.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    QString m_folder = velmor::test::MakeTempDir(QStringLiteral("config"));
    plat::MessageBoxRecorder m_hubBoxes;  // answers what loading the hub says
    plat::RegistryStore m_store{velmor::test::MakeTempDir() + QStringLiteral("/registry.txt")};
    CtRegistry m_registry{QStringLiteral("Wendelmoor"), QString(), m_store};
    tCommonSettings m_hub{m_registry};
    plat::ServiceScope<CtRegistry> m_registryScope{m_registry};
    plat::ServiceScope<tCommonSettings> m_hubScope{m_hub};
    bool m_hubLoaded = LoadHub();
    /// The boxes of the test itself.
    plat::MessageBoxRecorder m_boxes;

private:
    bool LoadHub()
    {
        static_cast<void>(m_hub.LoadAll());
        m_hub.GetFileLocations().SetConfigurationDirectory(m_folder);
        return true;
    }
};

/// A dictionary of feature types by name and kind (0 point, 1 line, 2 area).
inline std::unique_ptr<tDataDictionary> Dictionary(
    const std::vector<std::pair<std::string, int>>& types)
{
    auto dictionary = std::make_unique<tDataDictionary>();
    int code = 0;
    for (const auto& [name, kind] : types) {
        tRVXDictItemRecord record;
        record.SetCode("T" + std::to_string(100 + code++));
        record.SetName(name);
        record.SetFlags(
            static_cast<std::uint8_t>(tRVXDictItemRecord::kFeatureTypeItem
                                      | (kind == 0   ? tRVXDictItemRecord::kPointType
                                         : kind == 1 ? tRVXDictItemRecord::kLineType
                                                     : tRVXDictItemRecord::kGeneratedArea)));
        dictionary->AddFeatureType(std::make_unique<tDictionaryFeatureType>(record));
    }
    return dictionary;
}
