#include "shell/common/PositionEntryData.h"

#include "shell/common/ResString.h"

namespace {

constexpr int kDefaultNameString = 6235;

}  // namespace

tPositionEntryData::tPositionEntryData()
    : name(LoadResString(kDefaultNameString))
    , time(CtTime::GetUtcNow())
{}
