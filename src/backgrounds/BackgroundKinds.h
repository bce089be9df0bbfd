#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class CBackgroundEntry;
class CBackgroundLoader;
class tLoadProgress;

/// The kinds of background, as the file sniffer tells them and the list
/// stores them: one descriptor each. Each format registers its own rows
/// from its own file in backgrounds/kinds/ (its loader and its layer
/// styling beside them); kinds/Formats.cpp lists the formats. A new format
/// is one file there and one line in that list.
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
/// The units of work the entry's load counts in its progress; none when
/// the entry's file is missing.
using tCountWork = std::optional<std::int64_t> (*)(const CBackgroundEntry& entry);

/// The work of a file's load: its size in bytes; none when the loaded file
/// is no file.
[[nodiscard]] std::optional<std::int64_t> FileWork(const CBackgroundEntry& entry);
/// One unit of work, whatever the entry.
[[nodiscard]] std::optional<std::int64_t> OneUnitOfWork(const CBackgroundEntry& entry);

/// One kind of background.
struct tDescriptor
{
    /// The number the settings store; never changes.
    int stored = kUnknown;
    /// The short name the layers dialog shows ("RVX", "DXF", ...); empty
    /// for kinds without one.
    const char* name = "";
    tFamily family = tFamily::kNone;
    /// The background is a file: a missing file is not loaded.
    bool isFile = true;
    /// Null for kinds that do not load.
    tLoad load = nullptr;
    /// What the load's progress counts for the entry.
    tCountWork work = &FileWork;
};

/// The rows of the kinds, as the formats register them.
class tRegistry
{
public:
    /// Adds a kind. A stored number given twice is a fault of the
    /// registrations and stops the program with the number.
    void Add(const tDescriptor& row);
    [[nodiscard]] const std::vector<tDescriptor>& Rows() const { return m_rows; }

private:
    std::vector<tDescriptor> m_rows;
};

/// Every format's registration, in the list of kinds/Formats.cpp.
void RegisterFormats(tRegistry& registry);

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
/// The work the entry's load counts, by the entry's kind (a number no kind
/// has counts as a file); none when its file is missing.
[[nodiscard]] std::optional<std::int64_t> WorkOf(const CBackgroundEntry& entry);
}  // namespace background_kind
