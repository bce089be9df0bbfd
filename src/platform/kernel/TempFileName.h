#pragma once

#include <QString>

namespace plat {

/// Forms the name of a temporary file in `folder`: up to the first three
/// characters of `prefix`, a unique number in upper-case hexadecimal and
/// ".tmp", such as "~TX1.tmp".
///
/// A non-zero `unique` only forms the name from its low 16 bits; nothing is
/// created or checked. A `unique` of 0 picks numbers (starting from one drawn
/// from the clock) until it creates a new empty file of that name, and answers
/// its name: the file then belongs to the caller.
///
/// Answers an empty text on failure (the folder is missing or not writable,
/// or every number is taken); `error` then gets the errno value.
[[nodiscard]] QString GetTempFileName(const QString& folder,
                                      const QString& prefix,
                                      unsigned unique,
                                      int* error = nullptr);

}  // namespace plat
