/*
 * Reads data files for their header and dictionary and turns dictionaries into forms that can be
 * compared. MakeInputs sets up the inputs, TotalSize gives the scale for the progress, and Scan
 * then fills one input by running a record reader over its file. ContentOf and SameItem work on
 * the bytes the records would write, so equality means equal written bodies. Scan must have
 * succeeded before an input's header is used.
 */
#include "data/file/DataFileLibrary.h"

#include "data/features/DataDictionary.h"
#include "data/features/DictionaryAttribute.h"
#include "data/features/DictionaryCode.h"
#include "data/features/DictionaryCodeCounter.h"
#include "data/features/DictionaryExtra.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/DictionaryReader.h"
#include "data/features/DictionaryValue.h"
#include "data/features/DictionaryWriter.h"
#include "data/file/CoordinateStatistics.h"
#include "data/file/DataFileInputs.h"
#include "data/file/SurveyReader.h"
#include "data/rvx/RVXAttributeDefRecord.h"
#include "data/rvx/RVXAttributeNumberRecord.h"
#include "data/rvx/RVXAttributeTextRecord.h"
#include "data/rvx/RVXDictItemRecord.h"
#include "data/rvx/RVXDiskFile.h"
#include "data/rvx/RVXFeatureCodeRecord.h"
#include "data/rvx/RVXFeatureStartRecord.h"
#include "data/rvx/RVXFeatureTypeExtraRecord.h"
#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RVXHeightOffsetRecord.h"
#include "data/rvx/RVXMemoryFile.h"
#include "data/rvx/RVXNoteRecord.h"
#include "data/rvx/RVXPositionRecord.h"
#include "data/rvx/RVXQualityRecord.h"
#include "data/rvx/RVXRecordReader.h"
#include "data/rvx/RVXRecordWriter.h"
#include "data/rvx/RVXStatisticsRecord.h"
#include "data/rvx/RVXText.h"
#include "data/rvx/RVXTimedTextRecord.h"
#include "data/rvx/RVXTimedThreeValueRecord.h"
#include "platform/kernel/AtomicFile.h"
#include "platform/kernel/File.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace datafiles::detail {

namespace {

/// Reads a file for its header and dictionary, every record once.
class tScanner : public tRVXRecordReader
{
public:
    tScanner(tRVXFile& file, tInput& input, tProgress& progress, double done, bool dictionaryOnly)
        : tRVXRecordReader(file)
        , m_input(input)
        , m_dictionaryReader(file, input.dictionary, nullptr, false)
        , m_progress(progress)
        , m_done(done)
        , m_dictionaryOnly(dictionaryOnly)
    {
        m_dictionaryReader.SetMidFile(true);
    }

    [[nodiscard]] bool IsNotDataFile() const { return m_notDataFile; }
    [[nodiscard]] bool IsCancelled() const { return m_cancelled; }

protected:
    // No record is passed over unseen, so the record count that ProcessRecord relies on covers the
    // whole file.
    bool SkipRecord(std::uint16_t /*type*/, bool /*flag*/) override { return false; }

    // Sorts each record into the input: the first must be the file header, dictionary records go
    // to the dictionary reader until it reports the end, and positions only leave their number.
    // Stopping alone does not tell why, so a flag or the status is set first for Scan to read.
    int ProcessRecord(tRVXRecord& record, bool flag) override
    {
        const std::uint16_t type = record.GetType();
        if (GetRecordCount() == 1) {
            if (type != tRVXFileHeaderRecord::kType) {
                m_notDataFile = true;
                return kStop;
            }
            m_input.header = std::make_unique<tRVXFileHeaderRecord>(
                static_cast<const tRVXFileHeaderRecord&>(record));
        } else if (IsDictionaryRecord(type) && !m_input.dictionaryComplete) {
            // Once the dictionary is complete, later dictionary records no longer come here and
            // leave it unchanged.
            const int answer = m_dictionaryReader.TakeRecord(record, flag);
            if (answer == kStopWithError || m_dictionaryReader.GetStatus() < 0) {
                // The dictionary reader's own negative status is kept where there is one;
                // otherwise its error answer is turned into a bad-record status.
                SetStatus(m_dictionaryReader.GetStatus() < 0 ? m_dictionaryReader.GetStatus()
                                                             : rvx::kStatusBadRecord);
                return kStop;
            }
            // Here a stop means that the dictionary has ended, not that something failed; a full
            // scan reads on to find damage further back.
            if (answer == kStop) {
                m_input.dictionaryComplete = true;
                if (m_dictionaryOnly) {
                    return kStop;
                }
            }
        } else if (type == tRVXPositionRecord::kType) {
            // Overwritten at each position, so the last one remains; a file without positions
            // keeps -1.
            m_input.lastPosition = GetRecordCount();
        }
        // Progress is counted in bytes over all the files: with 3000 bytes done before this file
        // and 500 read in it, 3500 is reported.
        if (!m_progress.Report(m_done + static_cast<double>(GetFile().GetPosition()))) {
            m_cancelled = true;
            return kStop;
        }
        return kGoOn;
    }

private:
    tInput& m_input;
    tDictionaryReader m_dictionaryReader;
    tProgress& m_progress;
    double m_done;
    bool m_dictionaryOnly;
    bool m_notDataFile = false;
    bool m_cancelled = false;
};

/// The body of a record as written.
std::vector<std::uint8_t> BodyOf(tRVXRecord& record)
{
    tRVXMemoryFile file;
    static_cast<void>(record.WriteBody(file));
    static_cast<void>(file.Flush());
    return file.GetBytes();
}

}  // namespace

bool IsDictionaryRecord(std::uint16_t type)
{
    // Types 51 to 54 are one run and 248 stands apart, so 53 passes and 55 does not.
    return (type >= kDictHeaderType && type <= kDictDefinitionType) || type == kExtraType;
}

std::string Upper(std::string_view code)
{
    // Only a to z change; other bytes, such as those of multi-byte characters, stay as they are
    // whatever the locale.
    std::string upper(code);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return upper;
}

void PutText(char* buffer, const QString& text)
{
    if (buffer == nullptr) {
        return;
    }
    QByteArray bytes = text.toUtf8();
    // The limit counts UTF-8 bytes, not characters, and leaves one byte for the terminator.
    bytes.truncate(static_cast<qsizetype>(datafiles::kErrorTextSize - 1));
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
}

tScan Scan(tInput& input, tProgress& progress, double done, bool dictionaryOnly, QString& error)
{
    tRVXDiskFile file;
    if (!file.Open(input.path, plat::FileAccess::Read, plat::FileShare::DenyWrite)) {
        error = QStringLiteral("\"%1\" could not be opened.").arg(input.name);
        return tScan::Failed;
    }
    // Set only after a successful open, so a file that could not be opened adds nothing to the
    // caller's progress.
    input.size = file.GetLength();
    tScanner scanner(file, input, progress, done, dictionaryOnly);
    const std::int32_t status = scanner.ReadAll();
    // Cancelling is tested first, because a scan cut short may lack a header without the file
    // being at fault.
    if (scanner.IsCancelled()) {
        return tScan::Cancelled;
    }
    if (scanner.IsNotDataFile() || (status >= 0 && !input.header)) {
        error = QStringLiteral("\"%1\" is not a data file.").arg(input.name);
        return tScan::Failed;
    }
    if (status < 0) {
        error = QStringLiteral("\"%1\" is damaged: the record at byte %2 could not be read.")
                    .arg(input.name)
                    .arg(scanner.GetErrorOffset());
        return tScan::Failed;
    }
    // The header can be used here: a scan that ended without error but found none has already
    // returned above.
    if (input.dictionaryComplete
        && CSurveyReader::IsWaypointDictionary(input.dictionary, input.header->GetText())) {
        error = QStringLiteral("\"%1\" is a waypoint file, not a data file.").arg(input.name);
        return tScan::Failed;
    }
    return tScan::Read;
}

bool SameItem(const tRVXRecord& a, const tRVXRecord& b, std::size_t numberOffset)
{
    // BodyOf needs records it may change, so it gets clones and the caller's records stay
    // untouched.
    std::vector<std::uint8_t> first = BodyOf(*a.Clone());
    std::vector<std::uint8_t> second = BodyOf(*b.Clone());
    if (numberOffset != std::string::npos) {
        for (auto* body : {&first, &second}) {
            // The number takes two bytes: with offset 92, bytes 92 and 93 are cleared in both
            // bodies, so items that differ only there compare equal. A body shorter than 94 bytes
            // is compared as it stands.
            if (body->size() >= numberOffset + 2) {
                (*body)[numberOffset] = 0;
                (*body)[numberOffset + 1] = 0;
            }
        }
    }
    return first == second;
}

std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> ContentOf(
    const tDataDictionary& dictionary)
{
    tRVXMemoryFile sink;
    tDictionaryWriter writer(sink, dictionary);
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> content;
    std::unique_ptr<tRVXRecord> record;
    bool flag = false;
    while (writer.TakeRecord(record, flag) == tRecordPump::kSourceRecord && record) {
        content.emplace_back(record->GetType(), BodyOf(*record));
    }
    // Sorting by type and then body makes the order of the records irrelevant, while duplicates
    // still count.
    std::sort(content.begin(), content.end());
    return content;
}

std::vector<tInput> MakeInputs(const char* const* paths, std::int32_t count)
{
    // The count must not be negative, as the cast would make it a huge size; DoCompareDD turns
    // away counts below 1 beforehand.
    std::vector<tInput> inputs(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        tInput& input = inputs[static_cast<std::size_t>(i)];
        // A null entry becomes an empty path, which keeps the inputs in step with the caller's
        // list.
        input.path = QString::fromUtf8(paths[i] != nullptr ? paths[i] : "");
        input.name = QFileInfo(input.path).fileName();
    }
    return inputs;
}

double TotalSize(const std::vector<tInput>& inputs)
{
    double total = 0.0;
    for (const tInput& input : inputs) {
        // Sizes come from the file system before anything is opened; a missing file counts as 0.
        total += static_cast<double>(std::max<std::int64_t>(0, QFileInfo(input.path).size()));
    }
    return total;
}

}  // namespace datafiles::detail
