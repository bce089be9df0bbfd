#pragma once

#include <QString>

#include <cstdint>

class tRasterImageFile;

/// The user's reason why an image background or a map service's image was
/// refused: the cause behind the status its decoder or raster file answered
/// (kImageStatus...), from the string table. A world file at fault is named
/// with its line when the file that refused it is given. Empty for a user's
/// Cancel, which says nothing.
[[nodiscard]] QString ImageRefusalText(std::int32_t status, const tRasterImageFile* file = nullptr);

/// The string number of a status's reason (0 for a Cancel): a table for
/// callers that format the text themselves.
[[nodiscard]] int ImageRefusalTextId(std::int32_t status);

/// The user's word that an image file ends before its image does (a JPEG
/// cut short): what it holds is shown, the rest stays empty.
[[nodiscard]] QString ImageCutShortText();
