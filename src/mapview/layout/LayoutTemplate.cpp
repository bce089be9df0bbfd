/*
 * Picks the layout template file that suits a paper size and reads typed values out of such files.
 * FindLayoutTemplate lists a folder, parses a size from each file title and keeps the path with
 * the least spare room; the ReadIni functions take a path, a section and a key. Each of them
 * fetches its text through Value and, except for the plain string, runs it through a
 * tTemplateScan. Results reach the output only after the whole pattern has matched, so callers may
 * preset defaults.
 */
#include "mapview/layout/LayoutTemplate.h"

#include "comui/files/Path.h"
#include "mapview/layout/TemplateScan.h"
#include "platform/kernel/Profile.h"

#include <QStringList>

#include <cmath>
#include <string>

namespace layout_template {
namespace {

/// The profile reader's buffer: 1024 characters with the terminator.
constexpr int kValueChars = 1023;
/// The longest face name a font value may give.
constexpr std::size_t kFaceChars = 100;

QString Value(const QString& path, const char* section, const char* key)
{
    // The default is an empty string, so a missing key and an empty one look alike to the readers.
    return plat::GetProfileString(path, QString::fromLatin1(section), QString::fromLatin1(key),
                                  QString(), kValueChars);
}

bool ReadFinite(tTemplateScan& scan, double& out)
{
    double value = 0.0;
    // Infinity and NaN count as a failed parse.
    if (!scan.Double(value) || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

bool ReadTitleSize(const QString& title, int& width, int& height)
{
    // Upper case lets one literal match both x and X. Text after the second number is not looked
    // at, so "210x297 A4" gives 210 and 297.
    const std::string text = title.toUpper().toStdString();
    tTemplateScan scan(text);
    int w = 0;
    int h = 0;
    if (!scan.Int(w) || !scan.Literal('X') || !scan.Int(h)) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

QString FindLayoutTemplate(double width, double height, const QString& folder)
{
    const double w = width + kAllowance;
    const double h = height + kAllowance;
    QStringList files;
    if (!CtPath::ListFiles(folder, QString::fromLatin1(kPattern), files)) {
        return {};
    }
    QString best;
    double bestSpare = 0.0;
    for (const QString& file : files) {
        int titleWidth = 0;
        int titleHeight = 0;
        if (!ReadTitleSize(CtPath::GetBaseName(file), titleWidth, titleHeight)) {
            continue;
        }
        const double sheetWidth = titleWidth * 0.001;
        const double sheetHeight = titleHeight * 0.001;
        if (sheetWidth > w || sheetHeight > h) {
            continue;
        }
        // A sheet of 0.210 by 0.297 gives w 0.212 and h 0.299: a 210X297 template leaves 0.004
        // spare and a 200X280 one 0.031, so the first wins. A 297X210 one was skipped above as too
        // wide; sheets are not turned.
        const double spare = (w - sheetWidth) + (h - sheetHeight);
        if (best.isEmpty() || spare < bestSpare) {
            best = file;
            bestSpare = spare;
        }
    }
    return best;
}

bool ReadIniString(const QString& path, const char* section, const char* key, QString& out)
{
    const QString value = Value(path, section, key);
    if (value.isEmpty()) {
        return false;
    }
    out = value;
    return true;
}

bool ReadIniDouble(const QString& path, const char* section, const char* key, double& out)
{
    const std::string text = Value(path, section, key).toStdString();
    tTemplateScan scan(text);
    return ReadFinite(scan, out);
}

bool ReadIniPoint(const QString& path, const char* section, const char* key, QPointF& out)
{
    const std::string text = Value(path, section, key).toStdString();
    tTemplateScan scan(text);
    double x = 0.0;
    double y = 0.0;
    if (!scan.Literal('(') || !ReadFinite(scan, x) || !scan.Literal(',') || !ReadFinite(scan, y)) {
        return false;
    }
    out = {x, y};
    return true;
}

bool ReadIniRect(const QString& path, const char* section, const char* key, tExtents& out)
{
    const std::string text = Value(path, section, key).toStdString();
    tTemplateScan scan(text);
    double v[4] = {};
    if (!scan.Literal('(')) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        // A comma is expected before each number but the first, and the scan ends with the fourth
        // number.
        if ((i > 0 && !scan.Literal(',')) || !ReadFinite(scan, v[i])) {
            return false;
        }
    }
    out.Set(v[0], v[1], v[2], v[3]);
    return true;
}

bool ReadIniFont(const QString& path, const char* section, const char* key, tFontSpec& out)
{
    const std::string text = Value(path, section, key).toStdString();
    tTemplateScan scan(text);
    std::string face;
    int size = 0;
    int weight = 0;
    if (!scan.UpTo(',', kFaceChars, face) || !scan.Literal(',') || !scan.Int(size)
        || !scan.Literal(',') || !scan.Int(weight)) {
        return false;
    }
    // The file gives the size in points, so SetPointSize supplies it; the 0 passed here only holds
    // the place.
    tFontSpec font(0, QString::fromStdString(face));
    font.SetPointSize(size);
    font.SetWeight(weight);
    out = font;
    return true;
}

QString ReadLayoutName(const QString& path)
{
    QString name;
    return ReadIniString(path, "Planform", "Name", name) ? name : QString();
}

}  // namespace layout_template
