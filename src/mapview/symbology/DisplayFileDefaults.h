#pragma once

#include <QString>

/// The display files a first start finds in place, as after an install: the
/// program's own symbol bitmap file ("symbols.bmp", made when the program
/// was built and kept in its resource folder) and a feature style library
/// ("feature.bin") of the seven default styles, and the program's layout
/// templates ("*.wdd" of its resource folder: A4, A3 and Letter, each
/// portrait and landscape) when the folder holds no layout template.
namespace DisplayFileDefaults {

/// The name of the program's own symbol bitmap file in its resource folder.
inline constexpr const char* kSymbolFileName = "symbols.bmp";

/// Puts each file into the configuration folder when no file of that name
/// (without regard to case) is there; quietly, since a folder that cannot
/// be written has been reported at start-up. Answers how many were placed.
int Place(const QString& folder, const QString& resourceFolder);

}  // namespace DisplayFileDefaults
