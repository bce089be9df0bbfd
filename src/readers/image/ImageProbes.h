#pragma once

#include "readers/image/ImageSource.h"

/// Format probes on an open image file, each from the start of the file.
/// The decoder is chosen by the first that answers true, in the order BMP,
/// JPEG, TIFF; the extension plays no part.

/// 14 bytes that start with "BM".
[[nodiscard]] bool IsBMPFile(tImageSource& file);
/// FF D8 FF.
[[nodiscard]] bool IsJPEGFile(tImageSource& file);
/// "II" or "MM" and at least 3 bytes; the version after them is not looked at.
[[nodiscard]] bool IsTIFFFile(tImageSource& file);
