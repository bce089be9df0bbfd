#pragma once

#include "data/features/EntryFile.h"
#include "data/features/OffsetLineBuilder.h"
#include "platform/kernel/Services.h"

/// Makes the RVX data file (tRVXDataFile) of each feature manager.
class tRVXDataFileMaker final : public tEntryFileMaker
{
public:
    [[nodiscard]] std::unique_ptr<tEntryFile> Make(CFeatureManager& manager,
                                                   const tProgramSettings& settings,
                                                   Clock now) const override;
};

/// The services of the data library that every process holding data files
/// needs: the maker of the feature managers' data files and the maker of the
/// offset lines of lines and areas recorded at an offset from the path.
/// Installed while this object lives: by the application, and by each test
/// binary, bench and fuzz target that makes feature managers. User-interface
/// thread.
class tDataServices
{
public:
    tDataServices() = default;

    tDataServices(const tDataServices&) = delete;
    tDataServices& operator=(const tDataServices&) = delete;

private:
    tRVXDataFileMaker m_fileMaker;
    plat::ServiceScope<tEntryFileMaker> m_fileMakerScope{m_fileMaker};
    tOffsetLineBuilderMaker m_offsetLineMaker;
    plat::ServiceScope<tOffsetLineMaker> m_offsetLineMakerScope{m_offsetLineMaker};
};
