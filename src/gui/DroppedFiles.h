#pragma once

#include <QStringList>

#include <optional>

class QMimeData;

/// The files of a drop on the main frame, in drop order, each a full path
/// with its links resolved to the file they lead to. Nothing when the drop
/// holds anything else: a web address, a folder, a link that leads nowhere
/// or round in a circle, or no file at all (the frame then only beeps).
[[nodiscard]] std::optional<QStringList> CollectDroppedFiles(const QMimeData& data);
