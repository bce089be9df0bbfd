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

namespace {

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

bool IsDictionaryRecord(std::uint16_t type)
{
    return (type >= kDictHeaderType && type <= kDictDefinitionType) || type == kExtraType;
}

std::string Upper(std::string_view code)
{
    std::string upper(code);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return upper;
}

/// Copies text into a buffer of datafiles::kErrorTextSize bytes.
void PutText(char* buffer, const QString& text)
{
    if (buffer == nullptr) {
        return;
    }
    QByteArray bytes = text.toUtf8();
    bytes.truncate(static_cast<qsizetype>(datafiles::kErrorTextSize - 1));
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
}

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
    bool SkipRecord(std::uint16_t /*type*/, bool /*flag*/) override { return false; }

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
            const int answer = m_dictionaryReader.TakeRecord(record, flag);
            if (answer == kStopWithError || m_dictionaryReader.GetStatus() < 0) {
                SetStatus(m_dictionaryReader.GetStatus() < 0 ? m_dictionaryReader.GetStatus()
                                                             : rvx::kStatusBadRecord);
                return kStop;
            }
            if (answer == kStop) {
                m_input.dictionaryComplete = true;
                if (m_dictionaryOnly) {
                    return kStop;
                }
            }
        } else if (type == tRVXPositionRecord::kType) {
            m_input.lastPosition = GetRecordCount();
        }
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

enum class tScan
{
    Read,
    Failed,
    Cancelled,
};

/// Reads the file of the input; a failure puts the text naming it.
tScan Scan(tInput& input, tProgress& progress, double done, bool dictionaryOnly, QString& error)
{
    tRVXDiskFile file;
    if (!file.Open(input.path, plat::FileAccess::Read, plat::FileShare::DenyWrite)) {
        error = QStringLiteral("\"%1\" could not be opened.").arg(input.name);
        return tScan::Failed;
    }
    input.size = file.GetLength();
    tScanner scanner(file, input, progress, done, dictionaryOnly);
    const std::int32_t status = scanner.ReadAll();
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
    if (input.dictionaryComplete
        && CSurveyReader::IsWaypointDictionary(input.dictionary, input.header->GetText())) {
        error = QStringLiteral("\"%1\" is a waypoint file, not a data file.").arg(input.name);
        return tScan::Failed;
    }
    return tScan::Read;
}

/// The body of a record as written.
std::vector<std::uint8_t> BodyOf(tRVXRecord& record)
{
    tRVXMemoryFile file;
    static_cast<void>(record.WriteBody(file));
    static_cast<void>(file.Flush());
    return file.GetBytes();
}

/// Equal bodies, the attribute number at offset apart (none for npos).
bool SameItem(const tRVXRecord& a, const tRVXRecord& b, std::size_t numberOffset)
{
    std::vector<std::uint8_t> first = BodyOf(*a.Clone());
    std::vector<std::uint8_t> second = BodyOf(*b.Clone());
    if (numberOffset != std::string::npos) {
        for (auto* body : {&first, &second}) {
            if (body->size() >= numberOffset + 2) {
                (*body)[numberOffset] = 0;
                (*body)[numberOffset + 1] = 0;
            }
        }
    }
    return first == second;
}

/// The dictionary records in the order the dictionary writer gives them,
/// type and body, sorted: equal contents give equal lists.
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
    std::sort(content.begin(), content.end());
    return content;
}

/// Builds the combined data dictionary from the inputs' dictionaries.
class tDictionaryMerge
{
public:
    explicit tDictionaryMerge(tDataDictionary& merged)
        : m_merged(merged)
    {}

    /// Adds the first dictionary as it is.
    void AddFirst(tInput& input)
    {
        const tDataDictionary& from = input.dictionary;
        if (from.HasHeader()) {
            m_merged.SetHeader(from.GetHeader());
        }
        for (const tDictionaryFeatureType* type = from.GetFirstFeatureType(); type != nullptr;
             type = from.GetNextFeatureType(type)) {
            m_merged.AddItem(type->GetRecord(), nullptr);
            if (const tDictionaryExtra* extra = type->GetExtra()) {
                m_merged.AddExtraRecord(extra->GetRecord());
            }
            for (const tDictionaryAttribute* attribute = type->GetFirstAttribute();
                 attribute != nullptr; attribute = attribute->GetNext()) {
                m_merged.AddItem(attribute->GetRecord(), attribute->HasDefinition()
                                                             ? &attribute->GetDefinition()
                                                             : nullptr);
                m_number = std::max<int>(m_number, attribute->GetRecord().GetAttributeNumber());
                for (const tDictionaryValue* value = attribute->GetFirstValue(); value != nullptr;
                     value = value->GetNext()) {
                    m_merged.AddItem(value->GetRecord(), nullptr);
                }
            }
        }
    }

    /// Merges a later dictionary; the input learns its codes named anew.
    void Merge(tInput& input)
    {
        const tDataDictionary& from = input.dictionary;
        if (!m_merged.HasHeader() && from.HasHeader()) {
            m_merged.SetHeader(from.GetHeader());
        }
        for (const tDictionaryFeatureType* type = from.GetFirstFeatureType(); type != nullptr;
             type = from.GetNextFeatureType(type)) {
            tRVXDictItemRecord item = type->GetRecord();
            const tDictionaryFeatureType* same = nullptr;
            tDictionaryCode found;
            if (m_merged.FindCode(item.GetCode(), found)) {
                same = m_merged.GetFeatureTypeAt(found.GetFeatureTypeIndex());
                if (same != nullptr
                    && (!SameItem(item, same->GetRecord(), std::string::npos)
                        || !SameExtra(type, same))) {
                    same = nullptr;
                }
            }
            std::string typeCode = item.GetCode();
            if (same == nullptr) {
                typeCode = Rename(input, item.GetCode());
                item.SetCode(typeCode);
                m_merged.AddItem(item, nullptr);
                if (const tDictionaryExtra* extra = type->GetExtra()) {
                    tRVXFeatureTypeExtraRecord copy = extra->GetRecord();
                    copy.SetText(2, 4, 4, typeCode);
                    m_merged.AddExtraRecord(copy);
                }
            }
            for (const tDictionaryAttribute* attribute = type->GetFirstAttribute();
                 attribute != nullptr; attribute = attribute->GetNext()) {
                MergeAttribute(input, *attribute, same, typeCode);
            }
        }
    }

private:
    static bool SameExtra(const tDictionaryFeatureType* a, const tDictionaryFeatureType* b)
    {
        const tDictionaryExtra* first = a->GetExtra();
        const tDictionaryExtra* second = b->GetExtra();
        if (first == nullptr || second == nullptr) {
            return first == second;
        }
        return SameItem(first->GetRecord(), second->GetRecord(), std::string::npos);
    }

    /// The attribute under the merged feature type (same, or a new one).
    void MergeAttribute(tInput& input,
                        const tDictionaryAttribute& attribute,
                        const tDictionaryFeatureType* sameType,
                        const std::string& typeCode)
    {
        tRVXDictItemRecord item = attribute.GetRecord();
        tRVXAttributeDefRecord definition = attribute.GetDefinition();
        const tDictionaryAttribute* same = nullptr;
        tDictionaryCode found;
        if (sameType != nullptr && m_merged.FindCode(item.GetCode(), found)) {
            same = m_merged.GetAttributeAt(found.GetAttributeIndex());
            if (same != nullptr
                && (same->GetFeatureType() != sameType
                    || !SameItem(item, same->GetRecord(), kItemNumberOffset)
                    || !SameItem(definition, same->GetDefinition(), kDefinitionNumberOffset))) {
                same = nullptr;
            }
        }
        std::string attributeCode = item.GetCode();
        if (same == nullptr) {
            attributeCode = Rename(input, item.GetCode());
            item.SetCode(attributeCode);
            item.SetParentCode(typeCode);
            const auto number = static_cast<std::int16_t>(++m_number);
            item.SetAttributeNumber(number);
            definition.SetAttributeNumber(number);
            m_merged.AddItem(item, attribute.HasDefinition() ? &definition : nullptr);
        }
        for (const tDictionaryValue* value = attribute.GetFirstValue(); value != nullptr;
             value = value->GetNext()) {
            tRVXDictItemRecord valueItem = value->GetRecord();
            if (same != nullptr && m_merged.FindCode(valueItem.GetCode(), found)) {
                const tDictionaryValue* existing = m_merged.GetValueAt(found.GetValueIndex());
                if (existing != nullptr && existing->GetAttribute() == same
                    && SameItem(valueItem, existing->GetRecord(), std::string::npos)) {
                    continue;
                }
            }
            valueItem.SetCode(Rename(input, valueItem.GetCode()));
            valueItem.SetParentCode(attributeCode);
            m_merged.AddItem(valueItem, nullptr);
        }
    }

    /// The code an item of the input takes in the combined dictionary: its
    /// own while the combined one does not know it, else a new one.
    std::string Rename(tInput& input, const std::string& code)
    {
        tDictionaryCode found;
        if (!code.empty() && !m_merged.FindCode(code, found)) {
            return code;
        }
        std::string fresh;
        do {
            m_counter.Increment();
            fresh = m_counter.Get();
        } while (m_merged.FindCode(fresh, found));
        input.codes[Upper(code)] = fresh;
        return fresh;
    }

    tDataDictionary& m_merged;
    tDictionaryCodeCounter m_counter{"Z000"};
    int m_number = 0;
};

/// Copies the records of one input into the combined file.
class tCopier : public tRVXRecordReader
{
public:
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
            Shift<tRVXTimedThreeValueRecord>(record, 12);
            break;
        case tRVXFeatureStartRecord::kType:
            Shift<tRVXFeatureStartRecord>(record, 4);
            break;
        case tRVXFeatureCodeRecord::kType: {
            auto& code = static_cast<tRVXFeatureCodeRecord&>(record);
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
            if (!flag) {
                m_heightOffset =
                    static_cast<const tRVXHeightOffsetRecord&>(record).GetHeightValue();
                m_combinedHeight = m_heightOffset;
            }
            break;
        default:
            break;
        }
        if (keep) {
            m_writeStatus = m_writer.WriteRecord(&record, flag);
            if (m_writeStatus < 0) {
                return kStop;
            }
        }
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

    template <class TRecord>
    void Shift(tRVXRecord& record, std::size_t offset)
    {
        auto& typed = static_cast<TRecord&>(record);
        typed.template Set<float>(offset,
                                  static_cast<float>(Shifted(typed.template Get<float>(offset))));
    }

    void MovePosition(tRVXPositionRecord& position)
    {
        const tPoint3 point(m_from.x + static_cast<double>(position.GetLatitudeOffset()),
                            m_from.y + static_cast<double>(position.GetLongitudeOffset()),
                            m_from.z + static_cast<double>(position.GetHeightOffset()));
        const bool fixedHeight = (position.GetFlags() & tRVXPositionRecord::kFlagFixedHeight) != 0;
        // The reader takes the height offset in force off the height: this
        // file's own, which the combined file may not have reached yet.
        const tPoint3 stored(point.x, point.y, point.z - (fixedHeight ? 0.0 : m_heightOffset));
        const double height = fixedHeight ? point.z : stored.z + m_combinedHeight;
        position.Set<float>(0, static_cast<float>(point.x - m_to.x));
        position.Set<float>(4, static_cast<float>(point.y - m_to.y));
        position.Set<float>(8, static_cast<float>(height - m_to.z));
        Shift<tRVXPositionRecord>(position, 12);
        if (std::isfinite(stored.x) && std::isfinite(stored.y) && std::isfinite(stored.z)) {
            m_statistics.Add(stored);
        }
    }

    [[nodiscard]] std::string Renamed(const std::string& code) const
    {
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

std::vector<tInput> MakeInputs(const char* const* paths, std::int32_t count)
{
    std::vector<tInput> inputs(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        tInput& input = inputs[static_cast<std::size_t>(i)];
        input.path = QString::fromUtf8(paths[i] != nullptr ? paths[i] : "");
        input.name = QFileInfo(input.path).fileName();
    }
    return inputs;
}

double TotalSize(const std::vector<tInput>& inputs)
{
    double total = 0.0;
    for (const tInput& input : inputs) {
        total += static_cast<double>(std::max<std::int64_t>(0, QFileInfo(input.path).size()));
    }
    return total;
}

/// Writes the combined file to the temporary path: 0, or the failure.
std::uint16_t WriteCombined(std::vector<tInput*>& order,
                            const QString& temporary,
                            bool firstDictionary,
                            tProgress& progress,
                            double done,
                            QString& error)
{
    tInput& first = *order.front();
    tRVXFileHeaderRecord header = *first.header;
    std::int32_t start = first.header->GetStartTime();
    std::int32_t end = first.header->GetEndTime();
    std::uint64_t positions = 0;
    for (const tInput* input : order) {
        start = std::min(start, input->header->GetStartTime());
        end = std::max(end, input->header->GetEndTime());
        positions += input->header->GetPositionCount();
    }
    header.SetStartTime(rvx::FromUnixSeconds(start));
    header.SetEndTime(rvx::FromUnixSeconds(end));
    header.SetPositionCount(
        static_cast<std::uint32_t>(std::min<std::uint64_t>(positions, 0xffffffffU)));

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
    if (!file.Open(temporary, plat::FileAccess::Write, plat::FileShare::DenyAll,
                   plat::FileDisposition::CreateNew)) {
        error = QStringLiteral("The combined file could not be made: %1")
                    .arg(file.GetFile().LastErrorText());
        return datafiles::kFailed;
    }
    tRVXRecordWriter writer(file);
    std::int32_t status = writer.WriteRecord(&header, false);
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
        if (status < 0) {
            break;
        }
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
    for (std::size_t c = 0; c < 3 && status >= 0; ++c) {
        status = writer.WriteRecord(statistics.MakeRecord(c).get(), false);
    }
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
        order.push_back(&input);
    }
    std::stable_sort(order.begin(), order.end(), [](const tInput* a, const tInput* b) {
        return a->header->GetStartTime() < b->header->GetStartTime();
    });

    const QString target = QString::fromUtf8(output);
    const QString temporary = target + QStringLiteral(".part");
    static_cast<void>(QFile::remove(temporary));
    progress.SetCaption(QStringLiteral("Combining the data files"));
    const bool firstDictionary = ((options >> 16U) & 0xffU) == 1U;
    const std::uint16_t answer =
        WriteCombined(order, temporary, firstDictionary, progress, done, error);
    if (answer == datafiles::kCombined && !plat::MoveFileAtomically(temporary, target, error)) {
        static_cast<void>(QFile::remove(temporary));
        PutText(errorText, QStringLiteral("The combined file could not be written: %1").arg(error));
        return datafiles::kFailed;
    }
    static_cast<void>(QFile::remove(temporary));
    if (answer != datafiles::kCombined) {
        PutText(errorText, error);
        return answer;
    }
    progress.Finish();
    return datafiles::kCombined;
}

std::uint16_t DoCompareDD(const char* const* paths,
                          std::int32_t count,
                          char* result,
                          tDataFileProgress progressFunction,
                          void* context)
{
    PutText(result, {});
    if (paths == nullptr || count < 1) {
        return 0;
    }
    std::vector<tInput> inputs = MakeInputs(paths, count);
    tProgress progress(progressFunction, context, TotalSize(inputs));
    progress.SetCaption(QStringLiteral("Comparing the data dictionaries"));
    std::uint16_t bits = 0;
    double done = 0.0;
    bool firstRead = false;
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> first;
    for (tInput& input : inputs) {
        QString error;
        const tScan scan = Scan(input, progress, done, true, error);
        done += static_cast<double>(input.size);
        if (scan == tScan::Cancelled) {
            return bits;
        }
        if (scan == tScan::Failed) {
            if (bits == 0) {
                PutText(result, input.name);
            }
            bits |= datafiles::kUnreadable;
            continue;
        }
        auto content = ContentOf(input.dictionary);
        if (!firstRead) {
            first = std::move(content);
            firstRead = true;
        } else if (content != first) {
            if (bits == 0) {
                PutText(result, input.name);
            }
            bits |= datafiles::kDictionariesDiffer;
        }
    }
    progress.Finish();
    return bits;
}
