#include "readers/image/RasterImageFile.h"

#include "readers/FileCE.h"
#include "readers/MapFile.h"
#include "readers/image/ImageStatus.h"

#include <QDir>
#include <QFileInfo>

#include <locale.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kWorldFileBuffer = 4096;
// No world file has lines this long; a longer one is not a world file.
constexpr std::size_t kWorldFileMaxLine = 4096;
constexpr std::string_view kSeparators("\n\r\t ,;:");
// Rotation terms up to this share of the pixel size are rounding noise.
constexpr double kRotationTolerance = 1e-9;

// The C locale's number conversion whatever the program's locale is.
double ParseNumber(const std::string& text, bool& ok)
{
    static const locale_t s_c = newlocale(LC_ALL_MASK, "C", nullptr);
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = strtod_l(begin, &end, s_c);
    ok = end != begin && std::isfinite(value);
    return value;
}

// Cuts the line's numbers: separators at both ends go, runs of separators
// between numbers count once; an empty line gives one empty number.
void CutNumbers(std::string_view line, std::vector<std::string>& numbers, std::size_t wanted)
{
    const std::size_t first = line.find_first_not_of(kSeparators);
    if (first == std::string_view::npos) {
        numbers.emplace_back();
        return;
    }
    line = line.substr(first, line.find_last_not_of(kSeparators) - first + 1);
    std::size_t at = 0;
    while (at < line.size() && numbers.size() < wanted) {
        const std::size_t end = std::min(line.find_first_of(kSeparators, at), line.size());
        numbers.emplace_back(line.substr(at, end - at));
        at = line.find_first_not_of(kSeparators, end);
        if (at == std::string_view::npos) {
            break;
        }
    }
}

// The file named `path`, or the one in its folder whose name differs only in
// case; empty when neither exists.
QString FindCaseInsensitive(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile()) {
        return path;
    }
    const QDir folder = info.dir();
    const QString name = info.fileName();
    QStringList entries = folder.entryList(QDir::Files | QDir::Hidden);
    entries.sort();
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return folder.filePath(entry);
        }
    }
    return {};
}

}  // namespace

tRasterImageFile::tRasterImageFile(const QString& path, std::size_t bufferSize, bool memoryMapping)
{
    if (memoryMapping) {
        m_mapFile = std::make_unique<CMapFile>();
    } else {
        m_bufferedFile = std::make_unique<CFileCE>(bufferSize);
    }
    if (path.isEmpty()) {
        return;
    }
    // Read-only in both modes: an image the user may only read still opens.
    if (m_mapFile) {
        if (m_mapFile->Open(path)) {
            m_fileLength = m_mapFile->GetLength();
        }
    } else if (m_bufferedFile->Open(path, plat::FileAccess::Read, plat::FileShare::DenyWrite)) {
        m_fileLength = m_bufferedFile->GetLength();
    }
}

tRasterImageFile::~tRasterImageFile()
{
    // The decoder reads through the file: it goes first.
    m_decoder.reset();
    if (m_mapFile) {
        m_mapFile->Close();
    }
    if (m_bufferedFile) {
        m_bufferedFile->Close();
    }
}

std::int32_t tRasterImageFile::Open()
{
    return m_decoder ? m_decoder->Open() : kImageStatusNoDecoder;
}

std::int32_t tRasterImageFile::ReadRegion(double minX, double minY, double maxX, double maxY)
{
    if (!m_decoder) {
        return kImageStatusNoDecoder;
    }
    const std::int32_t status = m_decoder->ReadRegion(minX, minY, maxX, maxY);
    if (m_decoder->HasDataEnded()) {
        m_cutShort.store(true);
    }
    return status;
}

tImagePoint tRasterImageFile::GetFirstCorner() const
{
    return m_decoder ? m_decoder->GetFirstCorner() : tImagePoint{};
}

tImagePoint tRasterImageFile::GetSecondCorner() const
{
    return m_decoder ? m_decoder->GetSecondCorner() : tImagePoint{};
}

int tRasterImageFile::ClassifyGeoreference()
{
    if (m_state == kGeoNoWorldFile) {
        return m_state;
    }
    const tImagePoint first = GetFirstCorner();
    const tImagePoint second = GetSecondCorner();
    const double xs[] = {std::abs(m_centreX), std::abs(first.x), std::abs(second.x)};
    const double ys[] = {std::abs(m_centreY), std::abs(first.y), std::abs(second.y)};
    const auto allAtMost = [](const double(&values)[3], double limit) {
        return std::all_of(std::begin(values), std::end(values),
                           [limit](double v) { return v <= limit; });
    };
    if (allAtMost(xs, std::numbers::pi) && allAtMost(ys, std::numbers::pi / 2.0)) {
        m_state = kGeoRadians;
    } else if (allAtMost(xs, 180.0) && allAtMost(ys, 90.0)) {
        m_state = kGeoDegrees;
    } else {
        m_state = kGeoOther;
    }
    return m_state;
}

void tRasterImageFile::OnChunk(const tImagePoint& /*first*/,
                               const tImagePoint& /*second*/,
                               std::int64_t /*bytes*/,
                               const unsigned char* /*rows*/,
                               std::int32_t& /*status*/)
{}

tChunkTarget tRasterImageFile::GetChunkTarget(const tImagePoint& /*first*/,
                                              const tImagePoint& /*second*/)
{
    return {};
}

void tRasterImageFile::OnChunkInPlace(const tImagePoint& /*first*/,
                                      const tImagePoint& /*second*/,
                                      std::int32_t& /*status*/)
{}

void tRasterImageFile::OnChunkReference(const tImagePoint& /*first*/,
                                        const tImagePoint& /*second*/,
                                        std::int64_t /*offset*/,
                                        std::int64_t /*bytes*/,
                                        std::int32_t& /*status*/)
{}

void tRasterImageFile::OnReset() {}

void tRasterImageFile::OnCancel() {}

void tRasterImageFile::OnChunkFormat(std::int64_t /*width*/,
                                     std::int64_t /*rows*/,
                                     std::int64_t /*bytes*/)
{}

tImagePoint tRasterImageFile::TransformPoint(const tImagePoint& point) const
{
    return point;
}

void tRasterImageFile::SetProgressCallback(tProgress progress, void* user, std::int32_t step)
{
    m_progress = progress;
    m_progressUser = user;
    m_progressStep = step;
    m_lastPercent = 0;
}

std::int32_t tRasterImageFile::GetImageInfo(plat::BitmapInfoHeader* header) const
{
    if (!m_decoder || header == nullptr) {
        return kImageStatusNoDecoder;
    }
    *header = m_decoder->GetHeader();
    return kImageStatusOk;
}

std::int32_t tRasterImageFile::GetPalette(const tRgbQuad*& palette) const
{
    palette = nullptr;
    if (!m_decoder) {
        return kImageStatusNoDecoder;
    }
    palette = m_decoder->GetPalette();
    return kImageStatusOk;
}

int tRasterImageFile::GetSamplesPerPixel() const
{
    return m_decoder ? m_decoder->GetSamplesPerPixel() : 0;
}

std::uint64_t tRasterImageFile::GetMemoryLimit() const
{
    return m_decoder ? m_decoder->GetMemoryLimit() : 0;
}

QString tRasterImageFile::MakeWorldFileName(const QString& imagePath)
{
    // The extension is looked for in the file name only: a dot in a folder
    // name is no extension.
    const qsizetype slash = imagePath.lastIndexOf(u'/');
    const qsizetype dot = imagePath.lastIndexOf(u'.');
    const bool hasExtension = dot > slash;
    const QString base = hasExtension ? imagePath.left(dot) : imagePath;
    const QString extension = hasExtension ? imagePath.mid(dot) : QString();

    QStringList candidates;
    if (extension.compare(QStringLiteral(".sid"), Qt::CaseInsensitive) == 0) {
        candidates << base + QStringLiteral(".sdw");
    } else {
        if (extension.size() == 4) {
            candidates << base + u'.' + extension[1] + extension[3] + u'w';
        }
        if (hasExtension) {
            candidates << base + extension + u'w';
        }
        candidates << base + QStringLiteral(".wld") << base + QStringLiteral(".tfw");
        if (!hasExtension) {
            candidates << imagePath + u'w';
        }
    }
    for (const QString& candidate : std::as_const(candidates)) {
        QString found = FindCaseInsensitive(candidate);
        if (!found.isEmpty()) {
            return found;
        }
    }
    return {};
}

std::int32_t tRasterImageFile::ReadWorldFile(const QString& imagePath,
                                             tImagePoint& first,
                                             tImagePoint& second,
                                             double width,
                                             double height)
{
    m_worldFault = WorldFileFault::None;
    m_worldFaultLine = 0;
    const auto refuse = [this](WorldFileFault fault, std::size_t line) {
        m_worldFault = fault;
        m_worldFaultLine = static_cast<int>(line);
        return kImageStatusBadWorldFile;
    };
    const QString name = MakeWorldFileName(imagePath);
    CFileCE file(kWorldFileBuffer);
    if (name.isEmpty() || !OpenFileNoThrow(file, name)) {
        return kImageStatusNoWorldFile;
    }
    // The line end is looked for: a CR-only file read as CR-LF would lose the
    // first character of every line.
    (void)file.DetectLineEnd();
    if (file.LineEnd().empty()) {
        file.SetLineEnd("\n");
    }
    constexpr std::size_t kNumbers = 6;
    std::vector<std::string> numbers;
    // The line each number came from (a line may hold several).
    std::vector<std::size_t> lines;
    std::string line;
    for (std::size_t i = 0; i < kNumbers && numbers.size() < kNumbers; ++i) {
        if (!file.ReadLine(line, kWorldFileMaxLine)) {
            if (file.LineTooLong()) {
                // Far longer than any number: that line is no number.
                return refuse(WorldFileFault::NotNumber, i + 1);
            }
            break;
        }
        CutNumbers(line, numbers, kNumbers);
        lines.resize(numbers.size(), i + 1);
    }
    if (numbers.size() < kNumbers) {
        return refuse(WorldFileFault::Missing, lines.empty() ? 1 : lines.back() + 1);
    }
    std::array<double, kNumbers> values{};
    for (std::size_t i = 0; i < kNumbers; ++i) {
        bool ok = false;
        values[i] = ParseNumber(numbers[i], ok);
        if (!ok) {
            return refuse(WorldFileFault::NotNumber, lines[i]);
        }
    }
    const double a = values[0];
    const double d = values[1];
    const double b = values[2];
    const double e = values[3];
    // Rotated or sheared images cannot be placed by two corners.
    const double tolerance = kRotationTolerance * std::max(std::abs(a), std::abs(e));
    if (std::abs(b) > tolerance || std::abs(d) > tolerance) {
        return refuse(WorldFileFault::Rotated, lines[std::abs(d) > tolerance ? 1 : 2]);
    }
    // A pixel size so small that it has lost its precision (a subnormal
    // number) places the image nowhere that can be computed with.
    for (const std::size_t i : {std::size_t{0}, std::size_t{3}}) {
        if (values[i] != 0.0 && !std::isnormal(values[i])) {
            return refuse(WorldFileFault::TinyPixel, lines[i]);
        }
    }
    // A pixel size of zero is read as it stands, and places the image
    // nowhere: its line is kept for whoever refuses such an image.
    if (a == 0.0 || e == 0.0) {
        m_worldFault = WorldFileFault::ZeroPixel;
        m_worldFaultLine = static_cast<int>(lines[a == 0.0 ? 0 : 3]);
    }
    m_pixelX = a;
    m_pixelY = e;
    m_centreX = values[4];
    m_centreY = values[5];
    first = {m_centreX - m_pixelX / 2.0, m_centreY + (height - 0.5) * m_pixelY, 0.0};
    second = {m_centreX + (width - 0.5) * m_pixelX, m_centreY - m_pixelY / 2.0, 0.0};
    m_state = kGeoUnclassified;
    return kImageStatusOk;
}

void tRasterImageFile::ReportProgress(std::int64_t first,
                                      std::int64_t last,
                                      std::int64_t current,
                                      std::int32_t& status)
{
    if (m_progress == nullptr) {
        return;
    }
    // An empty range is done at once; it is never divided by.
    double share = 1.0;
    if (last != first) {
        share = (static_cast<double>(current) - static_cast<double>(first))
                / (static_cast<double>(last) - static_cast<double>(first));
    }
    const auto percent = static_cast<std::int32_t>(std::clamp(share * 100.0, -1e9, 1e9));
    if (percent < m_lastPercent) {
        m_lastPercent = 0;  // a new run
    }
    if (m_progressStep > 0) {
        if (percent < m_lastPercent + m_progressStep) {
            return;
        }
        m_lastPercent = percent;
    }
    if (m_progress(m_progressUser, percent) != 0) {
        OnCancel();
        status = kImageStatusCancelled;
    }
}

tImageSource tRasterImageFile::GetSource() const
{
    if (m_mapFile) {
        return tImageSource(m_mapFile.get());
    }
    return tImageSource(m_bufferedFile.get());
}

void tRasterImageFile::SetDecoder(std::unique_ptr<tImageDecoder> decoder, int format)
{
    m_decoder = std::move(decoder);
    m_format = m_decoder ? format : kFormatNone;
}
