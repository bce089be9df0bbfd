#pragma once

// The document's managers of the map benches, made as the program makes
// them: the settings hub in a folder of its own and in the system given,
// the features with their data file working quietly in that folder, the
// selection, the symbols and the symbology.

#include "BenchDocument.h"
#include "comui/coord/CoordinateSystem.h"
#include "comui/time/Time.h"
#include "core/settings/CommonSettings.h"
#include "data/features/FeatureManager.h"
#include "data/selection/SelectionManager.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/SymbolSet.h"
#include "support/QuietWorkingFolder.h"

namespace velmor::test {

struct tBenchManagers
{
    explicit tBenchManagers(const CtCoordinateSystem& system)
        : settings(system)
    {
        UseQuietWorkingFolder(features.GetDataFile(), settings.folder);
    }

    /// Loaded, and in the system, before the managers are made.
    tBenchSettings settings;
    tCommonSettings& hub = settings.hub;
    CFeatureManager features{hub.GetProgramSettings(), &hub.GetCoordSysSettings(),
                             &hub.GetDisplayStyle(), [] {
                                 return CtTime::GetUtcNow();
                             }};
    CSelectionManager selection{features, nullptr, &hub.GetCoordSysSettings()};
    tSymbolSet symbols{nullptr};
    CFeatureSymbology symbology{features.GetDataFile(), symbols};
};

}  // namespace velmor::test
