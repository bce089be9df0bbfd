#pragma once

#include "graphics/geometry/Extents.h"
#include "graphics/paint/FontSpec.h"

#include <QPointF>
#include <QString>

/// Layout templates: small INI files of the configuration folder, one per
/// paper size, named by the size they are made for ("210X297 A4.wdd").
/// Every position in them is in metres on the sheet, origin at its
/// lower-left corner, y upward.
namespace layout_template {

/// The pattern of template files (the display-file extension).
inline constexpr const char* kPattern = "*.wdd";
/// How much larger than the paper a template may be, each way, in metres.
inline constexpr double kAllowance = 0.002;

/// The path of the template that fits a sheet of `width` by `height`
/// metres best: among the files whose title reads "<width>X<height>" in
/// whole millimetres (either case) and that are at most kAllowance larger
/// each way, the one with the least spare; the first listed on a tie. Empty
/// when none qualifies or the folder cannot be listed.
[[nodiscard]] QString FindLayoutTemplate(double width, double height, const QString& folder);

/// The paper size a template's file title declares, in whole millimetres;
/// false when the title does not begin with "<int>X<int>".
[[nodiscard]] bool ReadTitleSize(const QString& title, int& width, int& height);

// The readers of one key: false when the key is missing, empty or does not
// parse; the output then stays as it was.

/// The value as it stands.
[[nodiscard]] bool ReadIniString(const QString& path,
                                 const char* section,
                                 const char* key,
                                 QString& out);
/// "%lf": a finite number.
[[nodiscard]] bool ReadIniDouble(const QString& path,
                                 const char* section,
                                 const char* key,
                                 double& out);
/// "(%lf,%lf)".
[[nodiscard]] bool ReadIniPoint(const QString& path,
                                const char* section,
                                const char* key,
                                QPointF& out);
/// "(%lf,%lf,%lf,%lf)": x1, y1, x2, y2 as given, not reordered.
[[nodiscard]] bool ReadIniRect(const QString& path,
                               const char* section,
                               const char* key,
                               tExtents& out);
/// "%100[^,],%d,%d": face name, size in points, weight code (0 light, 2
/// bold, other normal).
[[nodiscard]] bool ReadIniFont(const QString& path,
                               const char* section,
                               const char* key,
                               tFontSpec& out);

/// The template's "Planform" "Name"; empty when it has none.
[[nodiscard]] QString ReadLayoutName(const QString& path);

}  // namespace layout_template
