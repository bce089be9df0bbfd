#pragma once

// The parts of the data-file library that its combine and its compare share:
// the inputs read for their headers and dictionaries, the progress calls,
// the dictionaries' contents, and the dictionary merge of the combine. Inside
// the library only.

#include "data/features/DataDictionary.h"
#include "data/features/DictionaryCodeCounter.h"
#include "data/file/DataFileLibrary.h"
#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RVXRecord.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class tDictionaryAttribute;
class tDictionaryFeatureType;

namespace datafiles::detail {

using Clock = std::chrono::steady_clock;

// The progress function is called at least this often.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

// Record types the combine treats itself.
constexpr std::uint16_t kStatisticsType = 3;
constexpr std::uint16_t kDictHeaderType = 51;
constexpr std::uint16_t kDictItemType = 52;
constexpr std::uint16_t kDictEndType = 53;
constexpr std::uint16_t kDictDefinitionType = 54;
constexpr std::uint16_t kExtraType = 248;

// Offsets of the attribute numbers in dictionary bodies.
constexpr std::size_t kItemNumberOffset = 92;
constexpr std::size_t kDefinitionNumberOffset = 0;

[[nodiscard]] bool IsDictionaryRecord(std::uint16_t type);
[[nodiscard]] std::string Upper(std::string_view code);
/// Copies text into a buffer of datafiles::kErrorTextSize bytes.
void PutText(char* buffer, const QString& text);

/// Calls the caller's progress function no less often than every 50 ms.
class tProgress
{
public:
    tProgress(tDataFileProgress function, void* context, double total)
        : m_function(function)
        , m_context(context)
        , m_total(total > 0.0 ? total : 1.0)
    {}

    void SetCaption(const QString& caption)
    {
        m_caption = caption.toUtf8();
        Call(m_done);
    }

    /// The work done so far; false once the caller cancelled.
    bool Report(double done)
    {
        if (m_cancelled) {
            return false;
        }
        const Clock::time_point now = Clock::now();
        if (now - m_last >= kProgressInterval) {
            Call(done);
        }
        return !m_cancelled;
    }

    void Finish() { Call(m_total); }

    [[nodiscard]] bool IsCancelled() const { return m_cancelled; }

private:
    void Call(double done)
    {
        m_done = done;
        m_last = Clock::now();
        if (m_function == nullptr || m_cancelled) {
            return;
        }
        std::int32_t cancel = 0;
        const double percent = std::clamp(done * 100.0 / m_total, 0.0, 100.0);
        m_function(&cancel, static_cast<std::int16_t>(percent), m_caption.constData(), m_context);
        m_cancelled = cancel != 0;
    }

    tDataFileProgress m_function;
    void* m_context;
    double m_total;
    double m_done = 0.0;
    QByteArray m_caption;
    Clock::time_point m_last = Clock::now();
    bool m_cancelled = false;
};

/// One file to combine or compare: its header and data dictionary, read
/// through the whole file so that a damaged record is found before anything
/// is written.
struct tInput
{
    QString path;
    QString name;
    std::int64_t size = 0;
    std::unique_ptr<tRVXFileHeaderRecord> header;
    tDataDictionary dictionary;
    bool dictionaryComplete = false;
    /// The record number of the last position; quality records after it
    /// wait for no position of their file.
    std::int64_t lastPosition = -1;
    /// Codes of this file's dictionary that the combined one names anew.
    std::map<std::string, std::string> codes;
};

enum class tScan
{
    Read,
    Failed,
    Cancelled,
};

/// Reads the file of the input; a failure puts the text naming it.
[[nodiscard]] tScan Scan(tInput& input,
                         tProgress& progress,
                         double done,
                         bool dictionaryOnly,
                         QString& error);

/// Equal bodies, the attribute number at offset apart (none for npos).
[[nodiscard]] bool SameItem(const tRVXRecord& a, const tRVXRecord& b, std::size_t numberOffset);
/// The dictionary records in the order the dictionary writer gives them,
/// type and body, sorted: equal contents give equal lists.
[[nodiscard]] std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> ContentOf(
    const tDataDictionary& dictionary);

/// The inputs of the paths, not read yet.
[[nodiscard]] std::vector<tInput> MakeInputs(const char* const* paths, std::int32_t count);
/// The sum of the inputs' file sizes.
[[nodiscard]] double TotalSize(const std::vector<tInput>& inputs);

/// Builds the combined data dictionary from the inputs' dictionaries.
class tDictionaryMerge
{
public:
    explicit tDictionaryMerge(tDataDictionary& merged)
        : m_merged(merged)
    {}

    /// Adds the first dictionary as it is.
    void AddFirst(tInput& input);
    /// Merges a later dictionary; the input learns its codes named anew.
    void Merge(tInput& input);

private:
    static bool SameExtra(const tDictionaryFeatureType* a, const tDictionaryFeatureType* b);
    /// The attribute under the merged feature type (same, or a new one).
    void MergeAttribute(tInput& input,
                        const tDictionaryAttribute& attribute,
                        const tDictionaryFeatureType* sameType,
                        const std::string& typeCode);
    /// The code an item of the input takes in the combined dictionary: its
    /// own while the combined one does not know it, else a new one.
    std::string Rename(tInput& input, const std::string& code);

    tDataDictionary& m_merged;
    tDictionaryCodeCounter m_counter{"Z000"};
    int m_number = 0;
};

}  // namespace datafiles::detail
