/*
 * Loads the symbol grid from a bitmap file and cuts it into separate small bitmaps. The
 * constructor resolves the path and calls Read, which takes the bytes through DecodeFile, converts
 * the image to 32 bits and copies out each cell at its CellOrigin. Loading is all or nothing: the
 * members are set only after the last cell is made, so any failure leaves the count at 0, and the
 * constructor then shows the message.
 */
#include "mapview/symbology/SymbolBitmaps.h"

#include "comui/files/Path.h"
#include "core/files/FileLocations.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ProgramSettings.h"
#include "platform/gdi/Dib.h"
#include "platform/kernel/FileBytes.h"
#include "platform/kernel/Thread.h"

#include <vector>

namespace {

constexpr int kSymbolsMessage = 5976;
constexpr int kColumns = 10;
constexpr int kCellPitch = 25;
constexpr int kGridLeft = 5;
constexpr int kGridTop = 29;
constexpr int kBits = 4;
// A 4-bit pixel can select one of 16 table entries.
constexpr std::uint32_t kMaxColours = 1u << kBits;
// Position in the file header of the 32-bit offset at which the pixel rows start.
constexpr std::uint32_t kOffBitsAt = 10;
/// Larger than any 4-bit image the device-context layer makes
/// (32767 × 32767 pixels): more is never read.
constexpr std::int64_t kMaxFileSize = std::int64_t{1} << 29;

std::uint32_t Read32(const std::uint8_t* at)
{
    // Little-endian, whatever the host's byte order or the pointer's alignment: bytes 76 00 00 00
    // (hex) give 118.
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16
           | std::uint32_t{at[3]} << 24;
}

QString SettingsPath()
{
    const tCommonSettings& settings = GetCommonSettings();
    return CtPath::Join(settings.GetFileLocations().GetConfigurationDirectory(),
                        settings.GetProgramSettings().GetSymbolBitmapFile());
}

}  // namespace

tSymbolBitmaps::tSymbolBitmaps()
    : tSymbolBitmaps(SettingsPath())
{}

tSymbolBitmaps::tSymbolBitmaps(const QString& path)
{
    // Construction may show a message, so it has to run on the user-interface thread.
    plat::AssertUiThread();
    const QString found = CtPath::ResolveCase(path);
    Read(found);
    if (m_count == 0) {
        (void)CMessage::Information(FormatMessage(LoadResString(kSymbolsMessage), {found}),
                                    GetMessageOwner())
            .Show();
    }
}

tSymbolBitmaps::~tSymbolBitmaps() = default;

const tBitmap* tSymbolBitmaps::GetBitmap(int symbol) const
{
    // Symbols count from 1 while the array counts from 0. With nothing loaded m_count is 0, so
    // every number gives null.
    if (symbol < 1 || symbol > m_count) {
        return nullptr;
    }
    return m_bitmaps[static_cast<std::size_t>(symbol - 1)].get();
}

QPoint tSymbolBitmaps::CellOrigin(int symbol)
{
    // Symbol 23 has column 2 and row 2, so its cell starts at (55, 79). Symbol 100 starts at (230,
    // 254), so an image of at least 246 × 270 covers every cell in full.
    const int column = (symbol - 1) % kColumns;
    const int row = (symbol - 1) / kColumns;
    return {kCellPitch * column + kGridLeft, kCellPitch * row + kGridTop};
}

std::optional<QImage> tSymbolBitmaps::DecodeFile(std::span<const std::uint8_t> bytes)
{
    const auto size = static_cast<std::int64_t>(bytes.size());
    // Both headers must be present before either is read, including the offset taken from the file
    // header below.
    if (size < plat::kBitmapFileHeaderSize + plat::kBitmapInfoHeaderSize) {
        return std::nullopt;
    }
    const std::optional<plat::BitmapInfoHeader> read =
        plat::ReadBitmapInfoHeader(bytes.subspan(plat::kBitmapFileHeaderSize));
    if (!read) {
        return std::nullopt;
    }
    plat::BitmapInfoHeader header = *read;
    // Later headers (108 and 124 bytes) only add fields after the first 40;
    // the table follows the whole header.
    const std::int64_t tableAt = std::int64_t{plat::kBitmapFileHeaderSize} + header.size;
    // The sum is 64-bit, so a huge header size cannot wrap round and pass the test. A height of
    // zero or below, which includes images stored top row first, is refused.
    if (header.size < static_cast<std::uint32_t>(plat::kBitmapInfoHeaderSize) || tableAt > size
        || header.bitCount != kBits || header.compression != plat::kBiRgb || header.height <= 0
        || header.clrUsed > kMaxColours) {
        return std::nullopt;
    }
    const std::uint32_t colours = header.clrUsed == 0 ? kMaxColours : header.clrUsed;
    const std::int64_t tableBytes = std::int64_t{4} * colours;
    const std::int64_t rowsAt = Read32(bytes.data() + kOffBitsAt);
    // With a 40-byte header and 16 colours the table starts at 54 and takes 64 bytes, so the rows
    // may start at 118 or later. A gap after the table is accepted.
    if (tableAt + tableBytes > size || rowsAt < tableAt + tableBytes || rowsAt > size) {
        return std::nullopt;
    }
    // The image as a plain 40-byte header with its table, for the layer's
    // reader, which checks the rest (size, planes, rows inside the file).
    header.size = plat::kBitmapInfoHeaderSize;
    // The table size is written out explicitly, matching the entries appended below, and the
    // file's own image size is not passed on.
    header.clrUsed = colours;
    header.sizeImage = 0;
    std::vector<std::uint8_t> info;
    plat::WriteBitmapInfoHeader(header, info);
    const auto table =
        bytes.subspan(static_cast<std::size_t>(tableAt), static_cast<std::size_t>(tableBytes));
    info.insert(info.end(), table.begin(), table.end());
    const std::optional<plat::DibView> dib =
        plat::ReadDib(info, bytes.subspan(static_cast<std::size_t>(rowsAt)));
    if (!dib) {
        return std::nullopt;
    }
    const plat::BitmapHandle bitmap = plat::CreateDIBitmap(*dib);
    if (!bitmap) {
        return std::nullopt;
    }
    return bitmap->image;
}

void tSymbolBitmaps::Read(const QString& path)
{
    if (!CtPath::FileExists(path)) {
        return;
    }
    // Other programs are kept from writing the file while it is read, and the size limit bounds
    // the memory used.
    const std::optional<std::vector<std::uint8_t>> bytes =
        plat::ReadFileBytes(path, plat::FileShare::DenyWrite, kMaxFileSize);
    if (!bytes) {
        return;
    }
    const std::optional<QImage> image = DecodeFile(*bytes);
    if (!image) {
        return;
    }
    // One 32-bit pixel layout lets the loops below copy whole QRgb values instead of palette
    // indices.
    const QImage whole = image->convertToFormat(QImage::Format_RGB32);
    // Cells collect in a local array, so an early return discards them and leaves the object
    // empty.
    std::array<std::unique_ptr<tBitmap>, kSymbolCount> made;
    for (int k = 1; k <= kSymbolCount; ++k) {
        auto symbol = std::make_unique<tBitmap>();
        const plat::BitmapHandle cell = plat::CreateCompatibleBitmap(kSymbolSize, kSymbolSize);
        if (!cell || !symbol->Attach(cell)) {
            return;
        }
        // White goes in first because the copy below stops at the image's edge. With a height of
        // 260, symbol 91 gets 6 copied rows (254 to 259) and keeps 10 white ones.
        cell->image.fill(0xFFFFFFFFu);
        const QPoint origin = CellOrigin(k);
        for (int y = 0; y < kSymbolSize; ++y) {
            const int sourceY = origin.y() + y;
            if (sourceY >= whole.height()) {
                break;
            }
            const auto* in = reinterpret_cast<const QRgb*>(whole.constScanLine(sourceY));
            auto* out = reinterpret_cast<QRgb*>(cell->image.scanLine(y));
            for (int x = 0; x < kSymbolSize && origin.x() + x < whole.width(); ++x) {
                out[x] = in[origin.x() + x];
            }
        }
        made[static_cast<std::size_t>(k - 1)] = std::move(symbol);
    }
    // The bitmaps and the count change together, so GetBitmap never finds an empty slot within its
    // range.
    m_bitmaps = std::move(made);
    m_count = kSymbolCount;
}
