/*
 * Starts a position entry with the default name from the string resources and the current UTC
 * time.
 */
#include "shell/common/PositionEntryData.h"

#include "resources/ResourceIds.h"
#include "shell/common/ResString.h"

namespace {

constexpr int kDefaultNameString = str::kTextWaypoint;

}  // namespace

tPositionEntryData::tPositionEntryData()
    : name(LoadResString(kDefaultNameString))
    , time(CtTime::GetUtcNow())
{}
