#include "core/geo/PositionEntryData.h"

#include "core/messages/ResString.h"

namespace {

constexpr int kDefaultNameString = 6235;

}  // namespace

tPositionEntryData::tPositionEntryData()
    : name(LoadResString(kDefaultNameString))
    , time(CtTime::GetUtcNow())
{}
