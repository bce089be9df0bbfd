/*
 * Joins several data files into one, in order of their start times. DoMultiRVX scans the inputs,
 * sorts them, has WriteCombined fill a temporary file and moves that over the target only once it
 * is complete. The output holds one header, one dictionary, then a name marker and the copied
 * records of each input, and last the statistics. A copier per input rewrites times, coordinates
 * and codes to fit the common header and dictionary. The statistics and the height offset in force
 * live outside the copiers, since they run on from one input to the next.
 */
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
#include "data/file/DataFileLibrary.h"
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

using namespace datafiles::detail;

namespace {

/// Copies the records of one input into the combined file.
class tCopier : public tRVXRecordReader
{
public:
    // The references must outlive the copier. Times and coordinates are stored relative to a
    // header, so both headers are needed: an input that starts 600 s after the combined start has
    // a shift of 600, and its time offset 5 becomes 605. The subtraction is done in double, where
    // two 32-bit times cannot overflow.
    tCopier(tRVXFile& file,
            const tInput& input,
            tRVXRecordWriter& writer,
            const tRVXFileHeaderRecord& header,
            tCoordinateStatistics& statistics,
            double& combinedHeight,
            tProgress& progress,
            double done)
        : tRVXRecordReader(file)
        , m_input(input)
        , m_writer(writer)
        , m_statistics(statistics)
        , m_combinedHeight(combinedHeight)
        , m_progress(progress)
        , m_done(done)
        , m_timeShift(static_cast<double>(input.header->GetStartTime())
                      - static_cast<double>(header.GetStartTime()))
        , m_from{input.header->GetReferenceLatitude(), input.header->GetReferenceLongitude(),
                 input.header->GetReferenceHeight()}
        , m_to{header.GetReferenceLatitude(), header.GetReferenceLongitude(),
               header.GetReferenceHeight()}
    {}

    [[nodiscard]] bool IsCancelled() const { return m_cancelled; }
    [[nodiscard]] std::int32_t GetWriteStatus() const { return m_writeStatus; }

protected:
    bool SkipRecord(std::uint16_t /*type*/, bool /*flag*/) override { return false; }

    // Changes the record in place and then writes it, so the cases below have to finish before the
    // write. A type without a case is copied as it is.
    int ProcessRecord(tRVXRecord& record, bool flag) override
    {
        const std::uint16_t type = record.GetType();
        // The combined file has one header, one dictionary and statistics
        // of its own.
        bool keep = type != tRVXFileHeaderRecord::kType && !IsDictionaryRecord(type)
                    && type != kStatisticsType;
        switch (type) {
        case tRVXQualityRecord::kType:
            // A quality record no position of its file follows is dropped,
            // so that it cannot reach the next file's first position.
            keep = keep && GetRecordCount() < m_input.lastPosition;
            Shift<tRVXQualityRecord>(record, 0);
            break;
        case tRVXPositionRecord::kType:
            MovePosition(static_cast<tRVXPositionRecord&>(record));
            break;
        case tRVXTimedThreeValueRecord::kType:
            // The number is the byte offset of the time within the record, which differs from type
            // to type.
            Shift<tRVXTimedThreeValueRecord>(record, 12);
            break;
        case tRVXFeatureStartRecord::kType:
            Shift<tRVXFeatureStartRecord>(record, 4);
            break;
        case tRVXFeatureCodeRecord::kType: {
            auto& code = static_cast<tRVXFeatureCodeRecord&>(record);
            // Feature and attribute codes go through the same map, so that the data keep naming
            // the right items of the combined dictionary.
            code.SetCode(Renamed(code.GetCode()));
            Shift<tRVXFeatureCodeRecord>(record, 4);
            break;
        }
        case tRVXAttributeNumberRecord::kType: {
            auto& number = static_cast<tRVXAttributeNumberRecord&>(record);
            rvx::StoreCode(number.GetBody().data(), Renamed(number.GetCode()));
            Shift<tRVXAttributeNumberRecord>(record, 4);
            break;
        }
        case tRVXAttributeTextRecord::kType: {
            auto& text = static_cast<tRVXAttributeTextRecord&>(record);
            // Copied out first, because Set rewrites the record the text comes from.
            const std::string value(text.GetText());
            static_cast<void>(
                text.Set(Renamed(text.GetCode()), Shifted(text.GetTimeOffset()), value));
            break;
        }
        case tRVXTimedTextRecord::kType: {
            auto& text = static_cast<tRVXTimedTextRecord&>(record);
            const std::string value(text.GetText());
            static_cast<void>(text.Set(Shifted(text.GetTimeOffset()), text.GetValue(), value));
            break;
        }
        case tRVXHeightOffsetRecord::kType:
            // A record with the flag set is still copied, but leaves both offsets alone.
            if (!flag) {
                m_heightOffset =
                    static_cast<const tRVXHeightOffsetRecord&>(record).GetHeightValue();
                // Kept by reference, so the value stays in force for the next input, while each
                // copier starts its own offset at 0.
                m_combinedHeight = m_heightOffset;
            }
            break;
        default:
            break;
        }
        if (keep) {
            // The status is kept for the caller, which has to tell a failed write from a damaged
            // input.
            m_writeStatus = m_writer.WriteRecord(&record, flag);
            if (m_writeStatus < 0) {
                return kStop;
            }
        }
        // The bytes of the finished work plus the place in this file give the overall progress. A
        // false answer is the user's cancel.
        if (!m_progress.Report(m_done + static_cast<double>(GetFile().GetPosition()))) {
            m_cancelled = true;
            return kStop;
        }
        return kGoOn;
    }

private:
    [[nodiscard]] double Shifted(float seconds) const
    {
        return static_cast<double>(seconds) + m_timeShift;
    }

    // Reads a float at a byte offset and writes it back shifted. TRecord has to be the record's
    // real type, since the cast is not checked.
    template <class TRecord>
    void Shift(tRVXRecord& record, std::size_t offset)
    {
        auto& typed = static_cast<TRecord&>(record);
        typed.template Set<float>(offset,
                                  static_cast<float>(Shifted(typed.template Get<float>(offset))));
    }

    // Moves a position from the input's reference point to the combined one and keeps its final
    // height. With reference height 100, offset 5 and own height offset 2, the stored height is
    // 103. If the combined file has no height offset yet and its reference height is 90, 13 is
    // written, and a reader gets 90 + 13 - 0 = 103. Once the offset 2 is in force there as well,
    // 15 is written, with the same result.
    void MovePosition(tRVXPositionRecord& position)
    {
        const tPoint3 point(m_from.x + static_cast<double>(position.GetLatitudeOffset()),
                            m_from.y + static_cast<double>(position.GetLongitudeOffset()),
                            m_from.z + static_cast<double>(position.GetHeightOffset()));
        const bool fixedHeight = (position.GetFlags() & tRVXPositionRecord::kFlagFixedHeight) != 0;
        // The reader takes the height offset in force off the height: this
        // file's own, which the combined file may not have reached yet.
        const tPoint3 stored(point.x, point.y, point.z - (fixedHeight ? 0.0 : m_heightOffset));
        // A fixed height takes no height offset on either side, so it goes through unchanged apart
        // from the reference.
        const double height = fixedHeight ? point.z : stored.z + m_combinedHeight;
        position.Set<float>(0, static_cast<float>(point.x - m_to.x));
        position.Set<float>(4, static_cast<float>(point.y - m_to.y));
        position.Set<float>(8, static_cast<float>(height - m_to.z));
        Shift<tRVXPositionRecord>(position, 12);
        // One NaN or infinity would spoil the sums for good, so such a position is copied but not
        // counted.
        if (std::isfinite(stored.x) && std::isfinite(stored.y) && std::isfinite(stored.z)) {
            m_statistics.Add(stored);
        }
    }

    [[nodiscard]] std::string Renamed(const std::string& code) const
    {
        // Looked up in upper case, so the spelling of a code does not matter. A code without an
        // entry stays as it is.
        const auto found = m_input.codes.find(Upper(code));
        return found == m_input.codes.end() ? code : found->second;
    }

    const tInput& m_input;
    tRVXRecordWriter& m_writer;
    tCoordinateStatistics& m_statistics;
    double& m_combinedHeight;  // the height offset the combined file's reader has
    tProgress& m_progress;
    double m_done;
    double m_timeShift;
    tPoint3 m_from;
    tPoint3 m_to;
    double m_heightOffset = 0.0;
    std::int32_t m_writeStatus = 0;
    bool m_cancelled = false;
};

/// Writes the combined file to the temporary path: 0, or the failure.
std::uint16_t WriteCombined(std::vector<tInput*>& order,
                            const QString& temporary,
                            bool firstDictionary,
                            tProgress& progress,
                            double done,
                            QString& error)
{
    // The list must not be empty. Its first input has the earliest start and gives every header
    // value not set below, the reference point among them.
    tInput& first = *order.front();
    tRVXFileHeaderRecord header = *first.header;
    std::int32_t start = first.header->GetStartTime();
    std::int32_t end = first.header->GetEndTime();
    std::uint64_t positions = 0;
    for (const tInput* input : order) {
        start = std::min(start, input->header->GetStartTime());
        // The order says nothing about the ends: with files running 100 to 900 and 200 to 500, the
        // first one ends last.
        end = std::max(end, input->header->GetEndTime());
        positions += input->header->GetPositionCount();
    }
    header.SetStartTime(rvx::FromUnixSeconds(start));
    header.SetEndTime(rvx::FromUnixSeconds(end));
    // The sum is kept in 64 bits and capped at what the header field can hold: 6,000,000,000
    // positions are stored as 4,294,967,295.
    header.SetPositionCount(
        static_cast<std::uint32_t>(std::min<std::uint64_t>(positions, 0xffffffffU)));

    // Declared outside the branch because the dictionary pointer may refer to it until the records
    // are written.
    tDataDictionary merged;
    const tDataDictionary* dictionary = &first.dictionary;
    if (!firstDictionary) {
        tDictionaryMerge merge(merged);
        merge.AddFirst(first);
        for (std::size_t i = 1; i < order.size(); ++i) {
            merge.Merge(*order[i]);
        }
        dictionary = &merged;
    }

    tRVXDiskFile file;
    // CreateNew fails on an existing file, which is why the caller removes a leftover first.
    if (!file.Open(temporary, plat::FileAccess::Write, plat::FileShare::DenyAll,
                   plat::FileDisposition::CreateNew)) {
        error = QStringLiteral("The combined file could not be made: %1")
                    .arg(file.GetFile().LastErrorText());
        return datafiles::kFailed;
    }
    tRVXRecordWriter writer(file);
    std::int32_t status = writer.WriteRecord(&header, false);
    // A dictionary without a header is left out altogether. Otherwise its records go ahead of the
    // data records that use its codes.
    if (status >= 0 && dictionary->HasHeader()) {
        tDictionaryWriter records(file, *dictionary);
        std::unique_ptr<tRVXRecord> record;
        bool flag = false;
        while (status >= 0 && records.TakeRecord(record, flag) == tRecordPump::kSourceRecord
               && record) {
            status = writer.WriteRecord(record.get(), flag);
        }
    }

    tCoordinateStatistics statistics;
    double combinedHeight = 0.0;
    for (const tInput* input : order) {
        // Leaves the loop instead of returning, so that a failed write reaches the common closing
        // and error text below.
        if (status < 0) {
            break;
        }
        // Marks where an input begins: one named A gets the note ***A***.
        tRVXNoteRecord marker;
        static_cast<void>(marker.SetText("***" + input->name.toLatin1().toStdString() + "***"));
        status = writer.WriteRecord(&marker, false);
        tRVXDiskFile source;
        if (status >= 0
            && !source.Open(input->path, plat::FileAccess::Read, plat::FileShare::DenyWrite)) {
            error = QStringLiteral("\"%1\" could not be opened.").arg(input->name);
            return datafiles::kFailed;
        }
        if (status < 0) {
            break;
        }
        tCopier copier(source, *input, writer, header, statistics, combinedHeight, progress, done);
        const std::int32_t read = copier.ReadAll();
        // Cancel and write failure are tested before the read result, so that a stop the copier
        // asked for is not reported as a damaged input.
        if (copier.IsCancelled()) {
            return datafiles::kCancelled;
        }
        if (copier.GetWriteStatus() < 0) {
            status = copier.GetWriteStatus();
        } else if (read < 0) {
            error = QStringLiteral("\"%1\" is damaged: the record at byte %2 could not be read.")
                        .arg(input->name)
                        .arg(copier.GetErrorOffset());
            return datafiles::kFailed;
        }
        done += static_cast<double>(input->size);
    }
    // Written last, when every input has been counted. Indexes 0, 1 and 2 become coordinates 7, 8
    // and 9. Two heights 1 and 3 give sum 4 and sum of squares 10, so mean 2 and spread sqrt((10 -
    // 16 / 2) / 1), about 1.414.
    for (std::size_t c = 0; c < 3 && status >= 0; ++c) {
        status = writer.WriteRecord(statistics.MakeRecord(c).get(), false);
    }
    // Both calls run even after a failed write, and before their answers are tested. The data have
    // to be on disk and the file closed before the caller moves it over the target.
    const bool synced = file.SyncData();
    const bool closed = file.Close();
    if (status < 0 || !synced || !closed) {
        error = QStringLiteral("The combined file could not be written: %1")
                    .arg(file.GetFile().LastErrorText());
        return datafiles::kFailed;
    }
    return datafiles::kCombined;
}

}  // namespace

std::uint16_t DoMultiRVX(const char* const* paths,
                         std::int32_t count,
                         const char* output,
                         std::uint32_t options,
                         char* errorText,
                         tDataFileProgress progressFunction,
                         void* context)
{
    // Cleared at once, so a cancelled run leaves an empty text.
    PutText(errorText, {});
    if (paths == nullptr || output == nullptr || count < 1) {
        PutText(errorText, QStringLiteral("No files to combine."));
        return datafiles::kFailed;
    }
    if (count > datafiles::kMaxFiles) {
        PutText(errorText,
                QStringLiteral("At most %1 files can be combined.").arg(datafiles::kMaxFiles));
        return datafiles::kFailed;
    }
    std::vector<tInput> inputs = MakeInputs(paths, count);
    // Each file is read twice: for its header and dictionary, then copied.
    const double size = TotalSize(inputs);
    // Scanning and copying each count the full size. Inputs of 30 and 70 bytes make a total of
    // 200, and the copying starts at 100, half way.
    tProgress progress(progressFunction, context, 2.0 * size);
    progress.SetCaption(QStringLiteral("Reading the data files"));
    double done = 0.0;
    QString error;
    for (tInput& input : inputs) {
        switch (Scan(input, progress, done, false, error)) {
        case tScan::Failed:
            PutText(errorText, error);
            return datafiles::kFailed;
        case tScan::Cancelled:
            return datafiles::kCancelled;
        case tScan::Read:
            break;
        }
        done += static_cast<double>(input.size);
    }

    std::vector<tInput*> order;
    order.reserve(inputs.size());
    for (tInput& input : inputs) {
        // These point into the inputs, so that vector must not grow or be reordered from here on.
        order.push_back(&input);
    }
    // Stable, so files with the same start time keep the caller's order. The order also decides
    // which file lends its header and, if asked for, its dictionary.
    std::stable_sort(order.begin(), order.end(), [](const tInput* a, const tInput* b) {
        return a->header->GetStartTime() < b->header->GetStartTime();
    });

    const QString target = QString::fromUtf8(output);
    // Beside the target and so in the same folder, which lets the finished file take its place by
    // a move. Until then an existing target stays untouched.
    const QString temporary = target + QStringLiteral(".part");
    static_cast<void>(QFile::remove(temporary));
    progress.SetCaption(QStringLiteral("Combining the data files"));
    // Bits 16 to 23 hold the dictionary choice: 0x00010000 gives 1, the first file's dictionary
    // alone, and any other value merges them all. No other bits are read here.
    const bool firstDictionary = ((options >> 16U) & 0xffU) == 1U;
    const std::uint16_t answer =
        WriteCombined(order, temporary, firstDictionary, progress, done, error);
    if (answer == datafiles::kCombined && !plat::MoveFileAtomically(temporary, target, error)) {
        static_cast<void>(QFile::remove(temporary));
        PutText(errorText, QStringLiteral("The combined file could not be written: %1").arg(error));
        return datafiles::kFailed;
    }
    // After a failure or a cancel this removes the partial file; after a successful move nothing
    // is left under that name.
    static_cast<void>(QFile::remove(temporary));
    if (answer != datafiles::kCombined) {
        PutText(errorText, error);
        return answer;
    }
    progress.Finish();
    return datafiles::kCombined;
}
