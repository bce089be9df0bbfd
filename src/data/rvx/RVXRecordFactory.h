#pragma once

#include <cstdint>
#include <memory>

class tRVXRecord;

/// The record factory: a new, empty record of the class for the type, its
/// body at its initial values; for a type outside the catalogue a
/// tRawRVXRecord that keeps the type (its low 12 bits). Never null.
[[nodiscard]] std::unique_ptr<tRVXRecord> CreateRVXRecord(std::uint16_t type);
