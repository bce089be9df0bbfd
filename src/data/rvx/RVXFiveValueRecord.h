#pragma once

#include "data/rvx/FixedRVXRecord.h"

/// Type 77: values: floats at 2, 8 and 14 with bytes carried through around
/// them. Every type-77 record is valid; the reader keeps it whole as an entry.
class tRVXFiveValueRecord : public tFixedRVXRecord<tRVXFiveValueRecord, 77, 18>
{};
