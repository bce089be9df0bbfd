#pragma once

#include <QString>

#include <cstdint>

class CBackgroundEntry;
class CBackgroundLoader;
class tLoadProgress;

/// The kinds of background, as the file sniffer tells them and the list
/// stores them: one descriptor each, in one table (BackgroundKinds.cpp). A
/// new format is its reader's folder and one row there.
namespace background_kind {
inline constexpr int kTiffOther = 12;
inline constexpr int kInternet = 15;
inline constexpr int kUnknown = 18;
inline constexpr int kUnreadable = 19;

/// What a kind's drawing is made of.
enum class tFamily : std::uint8_t
{
    kDataFile,  ///< RVX data files, drawn as vectors
    kDrawing,   ///< DXF and shape files, drawn as vectors
    kBackdrop,  ///< Dudu Dedezare files
    kRaster,    ///< images, the internet map included
    kNone,      ///< kinds that do not load
};

/// Reads the entry's file (or its service) and attaches the drawing.
using tLoad = void (*)(CBackgroundLoader& loader, CBackgroundEntry& entry, tLoadProgress& progress);

/// One kind of background.
struct tDescriptor
{
    /// The number the settings store; never changes.
    int stored = kUnknown;
    /// The short name the layers dialog shows ("RVX", "DXF", ...); empty
    /// for kinds without one.
    const char* name = "";
    tFamily family = tFamily::kNone;
    /// The background is a file: the load's work is its size in bytes and
    /// a missing file is not loaded. Else one unit of work.
    bool isFile = true;
    /// Null for kinds that do not load.
    tLoad load = nullptr;
};

/// The kind's descriptor; null for a number no kind has.
[[nodiscard]] const tDescriptor* Find(int kind);

/// RVX data files.
[[nodiscard]] bool IsDataFileKind(int kind);
/// Dudu Dedezare files.
[[nodiscard]] bool IsBackdropKind(int kind);
/// Images, the internet map included.
[[nodiscard]] bool IsRasterKind(int kind);
/// Drawings read from data, DXF and shape files.
[[nodiscard]] bool IsVectorKind(int kind);
/// The background is a file (true for numbers no kind has).
[[nodiscard]] bool IsFileKind(int kind);
/// The short name the layers dialog shows ("RVX", "DXF", ...); empty for
/// kinds without one.
[[nodiscard]] QString KindName(int kind);
}  // namespace background_kind
