#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

/// The data-file library: combines several data files into one and compares
/// their data dictionaries. Paths are UTF-8. Both call the progress function
/// at least every tenth of a second with a percentage and a caption; a
/// progress function that sets *cancel to 1 stops the work, and nothing is
/// written then.
///
/// User-interface thread (the callback runs on the caller's thread).

/// Progress function: the cancel flag (cleared before each call), the
/// percentage, the caption, the caller's context.
using tDataFileProgress = void (*)(std::int32_t* cancel,
                                   std::int16_t percent,
                                   const char* caption,
                                   void* context);

namespace datafiles {

/// Answers of DoMultiRVX: the combined file was written; it was not (the
/// error text says why); the caller cancelled (no text).
inline constexpr std::uint16_t kCombined = 100;
inline constexpr std::uint16_t kFailed = 1;
inline constexpr std::uint16_t kCancelled = 2;

/// The most files one combine takes.
inline constexpr std::int32_t kMaxFiles = 1000;
/// The size of the error text buffer, its terminating zero included.
inline constexpr std::size_t kErrorTextSize = 260;

/// Bits of DoCompareDD's answer: the data dictionaries differ in content; a
/// file could not be read.
inline constexpr std::uint16_t kDictionariesDiffer = 1;
inline constexpr std::uint16_t kUnreadable = 2;

/// Option bytes of DoMultiRVX, byte 0 lowest: byte 2 set to 1 takes the
/// first file's data dictionary as it is (the caller found the dictionaries
/// equal); 0 merges them.
[[nodiscard]] constexpr std::uint32_t MakeOptions(std::uint8_t b0,
                                                  std::uint8_t b1,
                                                  std::uint8_t b2,
                                                  std::uint8_t b3)
{
    return static_cast<std::uint32_t>(b0) | (static_cast<std::uint32_t>(b1) << 8U)
           | (static_cast<std::uint32_t>(b2) << 16U) | (static_cast<std::uint32_t>(b3) << 24U);
}

/// Paths in the form the library takes: UTF-8 texts and the array of
/// pointers to them, valid while the object lives.
class tPathList
{
public:
    template <class TPaths>
    explicit tPathList(const TPaths& paths)
    {
        for (const auto& path : paths) {
            m_texts.push_back(path.toUtf8());
        }
        for (const QByteArray& text : m_texts) {
            m_pointers.push_back(text.constData());
        }
    }

    [[nodiscard]] const char* const* GetPaths() const { return m_pointers.data(); }
    [[nodiscard]] std::int32_t GetCount() const
    {
        return static_cast<std::int32_t>(m_pointers.size());
    }

private:
    std::vector<QByteArray> m_texts;
    std::vector<const char*> m_pointers;
};

}  // namespace datafiles

/// Combines count data files (at most datafiles::kMaxFiles) into the file at
/// output: one file header (the earliest start, the latest end, the positions
/// of all, the text and reference point of the earliest file), one data
/// dictionary, then each file in the order of its start time behind a
/// "***name***" note, every record kept with its deleted flag and its time
/// and position offsets counted from the combined header, and fresh
/// statistics at the end. Merging dictionaries keeps equal items once; a code
/// that means something else in a later file gets a new code there, and
/// attribute numbers stay unique. The output is written beside its place and
/// renamed into it when complete. A file that cannot be read, a waypoint
/// file, or one that is no data file answers datafiles::kFailed with a text
/// naming it in errorText (datafiles::kErrorTextSize bytes).
std::uint16_t DoMultiRVX(const char* const* paths,
                         std::int32_t count,
                         const char* output,
                         std::uint32_t options,
                         char* errorText,
                         tDataFileProgress progress,
                         void* context);

/// Compares the data dictionaries of count data files: the bits
/// datafiles::kDictionariesDiffer and datafiles::kUnreadable. result
/// (datafiles::kErrorTextSize bytes, may be null) receives the name of the
/// first file that differs or could not be read.
std::uint16_t DoCompareDD(const char* const* paths,
                          std::int32_t count,
                          char* result,
                          tDataFileProgress progress,
                          void* context);
