/*
 * Gives a new entry its default name, read from the string resources, and the current UTC time.
 */
#include "core/geo/PositionEntryData.h"

#include "core/messages/ResString.h"
#include "resources/ResourceIds.h"

namespace {

constexpr int kDefaultNameString = str::kTextWaypoint;

}  // namespace

tPositionEntryData::tPositionEntryData()
    : name(LoadResString(kDefaultNameString))
    , time(CtTime::GetUtcNow())
{}
