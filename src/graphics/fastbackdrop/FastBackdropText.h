#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

/// The texts of a fast backdrop file are UTF-8: header texts and layer names
/// in their fixed fields, labels in their counted arrays. A text longer than
/// its field is cut at a character boundary, never inside a character.
[[nodiscard]] QByteArray FbkEncodeText(const QString& text, std::size_t maxBytes);

/// Bytes of a file as text: UTF-8 when they are valid UTF-8, else
/// Windows-1252 (files of other writers), whose five unassigned bytes
/// become U+FFFD.
[[nodiscard]] QString FbkDecodeText(const QByteArray& bytes);
