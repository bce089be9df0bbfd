/*
 * Builds a new tRVXDataFile on each call from the settings, the manager's address and the clock;
 * the caller owns it.
 */
#include "data/file/DataServices.h"

#include "data/features/FeatureManager.h"
#include "data/file/RVXDataFile.h"

std::unique_ptr<tEntryFile> tRVXDataFileMaker::Make(CFeatureManager& manager,
                                                    const tProgramSettings& settings,
                                                    Clock now) const
{
    return std::make_unique<tRVXDataFile>(settings, &manager, std::move(now));
}
