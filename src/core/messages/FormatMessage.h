#pragma once

#include <QString>
#include <QStringList>

/// The message formatting of resource texts: each %1 to %9 is replaced by
/// the insert of that number (an insert that was not given leaves the
/// marker out); every other character, a lone % included, is copied.
/// Inserts are not scanned again, so a % in an insert stays as it is.
[[nodiscard]] QString FormatMessage(const QString& pattern, const QStringList& inserts);
