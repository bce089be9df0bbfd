/*
 * Loads the backgrounds of a list under one progress display and provides helpers for fonts,
 * memory limits, error texts, world files and image extents. LoadAll first has CountWork add up
 * the work of the shown entries, then hands entries to the load function of their kind, together
 * with the loader and the progress. The flag m_cancelled ties the parts together: a refusal in
 * AskContinue or a cancelled progress sets it, the loop stops on it, and LoadAll then frees the
 * content of every entry and answers false.
 */
#include "backgrounds/BackgroundLoader.h"

#include "backgrounds/BackgroundEntry.h"
#include "core/geo/CoordTransform.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ProgramSettings.h"
#include "core/text/TextHelpers.h"
#include "core/values/CancelledStatus.h"
#include "graphics/fastbackdrop/FastBackdropFile.h"
#include "graphics/paint/FontSpec.h"
#include "mapview/ArtistView.h"
#include "platform/gdi/Font.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/SystemMemory.h"
#include "platform/user/MessageBox.h"
#include "readers/dxf/DXFImporter.h"
#include "readers/dxf/DXFStatus.h"
#include "readers/image/ImageStatus.h"
#include "readers/image/RasterImageFile.h"
#include "readers/shape/ShapefileReader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

constexpr int kMissingFile = 6713;
constexpr int kProgressCaption = 6716;
constexpr int kQuestion = 6717;
constexpr int kOutOfRange = 6718;
constexpr int kGoOn = 6719;
constexpr int kUnsupportedEntity = 6742;
constexpr int kNotDxf = 6735;
constexpr int kNotOpened = 6736;
constexpr int kDxfTooLarge = 6737;
constexpr int kDxfBadValue = 6738;
constexpr int kDxfBadCode = 6739;
constexpr int kDxfUnknownTable = 6740;
constexpr int kDxfAtLine = 6741;
constexpr int kDxfAtByte = 6743;

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr std::uint32_t kUnsupportedStatus = 0x810600C9u;

/// Statuses from `first` to `last`, both included.
struct tStatusRange
{
    std::uint32_t first;
    std::uint32_t last;

    [[nodiscard]] constexpr bool Holds(std::uint32_t status) const
    {
        return status >= first && status <= last;
    }
};

/// The last status of the Dudu Dedezare family that the user is told by its
/// code.
constexpr std::uint32_t kFbkLastCodedStatus = 0x81050013u;
/// The family of statuses 0x8107xxxx: the ones the user is told by their
/// code.
constexpr tStatusRange kFamily8107Coded{0x81070001u, 0x8107001Bu};

/// The statuses whose reason is their code: the Dudu Dedezare failures
/// (conversions and reading; not 0x81050003, an empty source), the
/// cancelled status, an unsupported shape and the 0x8107 family's codes.
constexpr std::array<tStatusRange, 8> kCodedStatuses = {{
    {kFbkStatusCountMismatch, kFbkStatusCountMismatch},
    {kFbkStatusNoSourceList, kFbkStatusNoConverter},
    {kFbkStatusBadSourceExtent, kFbkLastCodedStatus},
    {static_cast<std::uint32_t>(kShapeStatusUnsupported),
     static_cast<std::uint32_t>(kShapeStatusUnsupported)},
    {static_cast<std::uint32_t>(kCancelledStatus), static_cast<std::uint32_t>(kCancelledStatus)},
    kFamily8107Coded,
    {kFbkStatusEmptySource, kFbkStatusEmptySource},
    {kFbkStatusNothingSelected, kFbkStatusNothingSelected},
}};

/// A world file's lines are short; anything longer is not one.
constexpr qint64 kWorldFileMaxLine = 256;

// Plain text replacement and not formatting, so a percent sign in the file name has no special
// meaning.
QString Formatted(int id, const QString& file)
{
    return LoadResString(id).replace(QStringLiteral("%s"), file);
}

/// A number of a world file's line: blanks around it, "+" or "-", "." or
/// "," as the decimal separator.
bool ParseWorldNumber(QByteArray line, double& value)
{
    line = line.trimmed();
    line.replace(',', '.');
    // std::from_chars does not accept a leading "+".
    if (line.startsWith('+')) {
        line.remove(0, 1);
    }
    if (line.isEmpty()) {
        return false;
    }
    const char* begin = line.constData();
    const char* end = begin + line.size();
    const auto [next, error] = std::from_chars(begin, end, value);
    // The whole line must be used up: "2,5" has become "2.5" and passes, while "1,234.5" has
    // become "1.234.5" and fails at the second point. The last test is needed because from_chars
    // also reads "inf" and "nan".
    return error == std::errc() && next == end && std::isfinite(value);
}

const tProgramSettings& ProgramSettings()
{
    return plat::Services::Get<tCommonSettings>().GetProgramSettings();
}

}  // namespace

// ---------------------------------------------------------------------------
// tLoadProgress

tLoadProgress::tLoadProgress(const QString& caption, double total)
    : CProgress(nullptr, total)
{
    if (!caption.isEmpty()) {
        SetCaption(caption);
    }
}

// The pointer must have been made from a tLoadProgress*, since the cast from void* checks nothing.
// A result of 1 tells the reader that the user has cancelled.
std::int32_t tLoadProgress::Callback(void* progress, std::int64_t value)
{
    auto& self = *static_cast<tLoadProgress*>(progress);
    // The value is the reader's total so far, not a step, so only the growth since its last report
    // is added to the running sum. With a scale of 0.5 and a last scaled value of 100, a report of
    // 300 becomes 150 and adds 50.
    const auto scaled = static_cast<std::int64_t>(static_cast<double>(value) * self.m_scale);
    self.m_running += scaled - self.m_last;
    self.m_last = scaled;
    self.SetPosition(static_cast<double>(self.m_running));
    return self.IsCancelled() ? 1 : 0;
}

// Sets the position already reached once more, so a cancel can be noticed while no work is
// counted.
std::int32_t tLoadProgress::KeepAlive()
{
    SetPosition(static_cast<double>(m_running));
    return IsCancelled() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// CBackgroundLoader

CBackgroundLoader::CBackgroundLoader(CLayerStyleTable& table,
                                     const CtCoordinateSystem& system,
                                     tLayerSymbols symbols)
    : m_table(table)
    , m_system(system)
    , m_symbols(std::move(symbols))
{}

std::int64_t CBackgroundLoader::CountWork(CBackgroundEntryList& list)
{
    std::int64_t total = 0;
    for (std::size_t i = 0; i < list.GetCount(); ++i) {
        // The cast is unchecked here and in LoadAll: the list must hold CBackgroundEntry records
        // and nothing else.
        auto& entry = static_cast<CBackgroundEntry&>(list.At(i));
        if (!entry.shown) {
            continue;
        }
        // An engaged result of 0, as for an empty file, is not a missing file: it adds nothing and
        // raises no message. Only a result without a value tells the user and hides the entry.
        if (const std::optional<std::int64_t> work = background_kind::WorkOf(entry)) {
            total += *work;
        } else {
            const QString name =
                entry.GetLoadedFileName().isEmpty() ? entry.fileName : entry.GetLoadedFileName();
            static_cast<void>(CMessage::Error(Formatted(kMissingFile, name)).Show());
            entry.shown = false;
        }
    }
    return total;
}

bool CBackgroundLoader::LoadAll(CBackgroundEntryList& list)
{
    if (list.GetCount() == 0) {
        return true;
    }
    const std::int64_t total = CountWork(list);
    // Also reached when each shown entry turned out to be missing. Nothing is loaded then, yet the
    // answer is true, because false is kept for a cancelled load.
    if (total == 0) {
        return true;
    }
    tLoadProgress progress({}, static_cast<double>(total));
    progress.SetCaption(LoadResString(kProgressCaption));
    for (std::size_t i = 0; i < list.GetCount() && !m_cancelled; ++i) {
        auto& entry = static_cast<CBackgroundEntry&>(list.At(i));
        // The file test goes by entry.kind, while the load function below is chosen by
        // GetLoadedKind(). An entry passed over here raises no message.
        if (background_kind::IsFileKind(entry.kind)
            && !QFileInfo(entry.GetLoadedFileName()).isFile()) {
            continue;
        }
        // Has to come before the load, because Callback measures each report against the last
        // value of the same reader.
        progress.StartReader();
        if (const background_kind::tDescriptor* kind = background_kind::Find(entry.GetLoadedKind());
            kind != nullptr && kind->load != nullptr) {
            kind->load(*this, entry, progress);
        }
        if (entry.GetTransform() != nullptr) {
            entry.GetTransform()->ResetConverters();
        }
        // Brings a cancel in the progress into the flag that the loop tests; AskContinue, called
        // during a load, sets that flag directly.
        if (progress.IsCancelled()) {
            m_cancelled = true;
        }
    }
    // A cancelled load is undone as a whole: entries that had finished before the cancel lose
    // their content too.
    if (m_cancelled) {
        for (std::size_t i = 0; i < list.GetCount(); ++i) {
            static_cast<CBackgroundEntry&>(list.At(i)).FreeContent();
        }
    }
    progress.End();
    return !m_cancelled;
}

tFontSpec CBackgroundLoader::DrawingFont()
{
    // A height of 0 counts as no print font chosen. The choice then falls to the stock system font
    // in a Japanese locale and to Arial, with height 0, elsewhere.
    const plat::LogFont& print = ProgramSettings().GetPrintFont();
    if (print.height != 0) {
        return tFontSpec::FromFont(*plat::CreateFontIndirect(print));
    }
    if (IsJapaneseLocale()) {
        return tFontSpec::FromFont(*plat::GetStockSystemFont());
    }
    return {0, QStringLiteral("Arial")};
}

std::uint64_t CBackgroundLoader::ImageMemoryLimit(std::uint64_t available)
{
    return tProgramSettings::ShareOfMemory(ProgramSettings().GetPercentOfMemoryLeft(), available);
}

std::uint64_t CBackgroundLoader::GetImageMemoryLimit() const
{
    // A stored limit of 0 means that none was set. The share is then worked out from the memory
    // free at this moment, so two calls can give different limits.
    return m_imageMemoryLimit != 0 ? m_imageMemoryLimit
                                   : ImageMemoryLimit(plat::GetAvailablePhysicalMemory());
}

QString CBackgroundLoader::OutOfReachText()
{
    return LoadResString(kOutOfRange);
}

QString CBackgroundLoader::NotOpenedText()
{
    return LoadResString(kNotOpened);
}

// Answers true when the load is to stop, the reverse of what the name suggests, which is why
// CheckReach negates it. Every reply other than Yes counts as a stop and also ends the loop in
// LoadAll.
bool CBackgroundLoader::AskContinue(const QString& fileName, const QString& reason)
{
    QString text = LoadResString(kQuestion);
    text.replace(QStringLiteral("%1"), fileName).replace(QStringLiteral("%2"), reason);
    text += QStringLiteral("\n") + LoadResString(kGoOn);
    const bool cancel = CMessage::WarningQuestion(text).Show() != plat::IDYES;
    if (cancel) {
        m_cancelled = true;
    }
    return cancel;
}

QString CBackgroundLoader::ErrorText(std::uint32_t status)
{
    // Tested ahead of the table, so this status gets a sentence of its own and not its code.
    if (status == kUnsupportedStatus) {
        return LoadResString(kUnsupportedEntity);
    }
    const bool coded =
        std::any_of(kCodedStatuses.begin(), kCodedStatuses.end(),
                    [status](const tStatusRange& range) { return range.Holds(status); });
    // Empty means that there is no text for this status, and the caller has to choose one, as
    // DxfErrorText does.
    if (!coded) {
        return {};
    }
    return QString::asprintf("Code: 0x%08X", status);
}

// True does not mean that the extents can be transformed: it is also the answer when they cannot
// but the user chose to go on. Without a transform there is nothing to test.
bool CBackgroundLoader::CheckReach(CBackgroundEntry& entry, const tExtents& extents)
{
    tCoordTransform* transform = entry.GetTransform();
    if (transform == nullptr
        || transform->CanTransformRect(extents.x1, extents.y1, extents.x2, extents.y2)) {
        return true;
    }
    return !AskContinue(entry.fileName, LoadResString(kOutOfRange));
}

// A line of 0 or less selects the byte wording, and a negative offset is shown as byte 0.
QString CBackgroundLoader::DxfErrorText(std::int32_t status, std::int64_t line, std::int64_t offset)
{
    // Where the reader failed: the line of a text file, the byte of a
    // binary one.
    const QString where = line > 0
                              ? LoadResString(kDxfAtLine).arg(line)
                              : LoadResString(kDxfAtByte).arg(std::max<std::int64_t>(offset, 0));
    switch (status) {
    case kDXFStatusTooLarge:
        // Each arg() fills the lowest-numbered marker still in the text, so the order of the calls
        // must follow the markers: items, vertices, depth.
        return LoadResString(kDxfTooLarge)
            .arg(tDXFImporter::kMaxExpandedItems)
            .arg(tDXFImporter::kMaxExpandedVertices)
            .arg(tDXFImporter::kMaxInsertDepth);
    case kDXFStatusBadValue:
        return LoadResString(kDxfBadValue).arg(where);
    case kDXFStatusBadCode:
        return LoadResString(kDxfBadCode).arg(where);
    case kDXFStatusUnknownTable:
        return LoadResString(kDxfUnknownTable).arg(where);
    case kDXFStatusNotDXF:
    case kDXFStatusNoSection:
        return LoadResString(kNotDxf);
    default: {
        // The cast keeps the bits. A status such as 0x81070001 is negative as a signed number and
        // matches the unsigned ranges only in this form. Statuses without a text are reported as
        // not being a DXF file.
        const QString coded = ErrorText(static_cast<std::uint32_t>(status));
        return coded.isEmpty() ? LoadResString(kNotDxf) : coded;
    }
    }
}

// ---------------------------------------------------------------------------
// World files and image extents

std::int32_t FindWorldFile(const QString& imagePath,
                           double& x0,
                           double& y0,
                           double& sizeX,
                           double& sizeY)
{
    const QString name = tRasterImageFile::MakeWorldFileName(imagePath);
    QFile file(name);
    // A world file that exists but cannot be opened gets the same status as one that is not there;
    // the other status is for contents that cannot be used.
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return kImageStatusNoWorldFile;
    }
    std::array<double, 6> values{};
    for (double& value : values) {
        // A failed read is an empty line; CR of CR-LF lines goes with the
        // blanks.
        const QByteArray line = file.readLine(kWorldFileMaxLine);
        // A file with fewer than six lines ends here too, since an empty line is no number.
        if (!ParseWorldNumber(line, value)) {
            return kImageStatusBadWorldFile;
        }
    }
    sizeX = values[0];
    sizeY = values[3];
    // A turned or sheared image cannot be placed by its corners.
    const double tolerance = 1e-9 * std::max(std::abs(sizeX), std::abs(sizeY));
    // The tolerance grows with the pixel size: for sizes 2 and -2 it is 2e-9, so a rounding
    // remainder of 1e-12 passes and 0.001 is refused. By this point sizeX and sizeY are already
    // written but x0 and y0 are not, so callers may use the four only when the answer is 0.
    if (std::abs(values[1]) > tolerance || std::abs(values[2]) > tolerance) {
        return kImageStatusBadWorldFile;
    }
    x0 = values[4];
    y0 = values[5];
    return 0;
}

bool CheckImageExtents(tExtents& extents, const CtCoordinateSystem& system, double& factor)
{
    // Set before the first return, so the caller gets a usable factor even with the answer false.
    factor = 1.0;
    if (IsEmptyExtents(extents) || !system.IsDefined()) {
        return false;
    }
    if (system.IsGeographic()) {
        const int form = ClassifyLatLonPairs(extents.x1, extents.y1, extents.x2, extents.y2);
        // Form 1 is scaled from degrees to radians, so 180 becomes about 3.14159; form 2 is taken
        // as it stands, and any other form is refused.
        if (form == 1) {
            factor = kRadiansPerDegree;
        } else if (form != 2) {
            return false;
        }
    } else {
        const double metres = system.GetGridUnitInMetres();
        // With a grid unit of 0.3048 metres, a coordinate of 1000 becomes 304.8. A unit that is
        // zero, negative or not finite leaves the numbers unscaled.
        factor = metres > 0.0 && std::isfinite(metres) ? metres : 1.0;
    }
    // The caller's extents are changed in place before the last check, so after a false answer
    // they may already be scaled and must not be scaled again.
    if (factor != 1.0) {
        extents.x1 *= factor;
        extents.y1 *= factor;
        extents.x2 *= factor;
        extents.y2 *= factor;
    }
    if (!system.IsGeographic()) {
        // Both corners must lie where the projection takes them; the
        // extents stay in the system's grid coordinates.
        if (!IsPointValidInSystem(system, extents.x1, extents.y1)
            || !IsPointValidInSystem(system, extents.x2, extents.y2)) {
            return false;
        }
    }
    return true;
}
