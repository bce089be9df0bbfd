/*
 * Writes a display list or a backdrop list as a fast backdrop file. Write first lets Select gather
 * the layer entries, extent, count and largest width, and MakeHeader builds the header from them,
 * so that order matters. A provisional header goes out first, then the opening records and the
 * primitives. Only when these have been flushed is the header written again in its place, with the
 * final lead byte and the real record count. The device therefore has to support seeking.
 */
#include "graphics/fastbackdrop/FastBackdropWriter.h"

#include "graphics/displaylist/DisplayList.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/fastbackdrop/FastBackdropText.h"

#include <QDate>
#include <QDateTime>
#include <QFileDevice>

#include <limits>

namespace {

constexpr std::size_t kDescriptionBytes = 256;
constexpr std::size_t kLayerNameBytes = 31;
/// The lead byte of a header that is not final yet.
constexpr std::uint8_t kUnfinishedLead = 0xFF;

bool WriteAll(QIODevice& out, const std::uint8_t* bytes, std::size_t size)
{
    return out.write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(size))
           == static_cast<qint64>(size);
}

/// Every byte written so far handed to the system.
bool Flush(QIODevice& out)
{
    // Devices that are not files, such as a QBuffer, have nothing to flush here and count as
    // successful.
    auto* file = qobject_cast<QFileDevice*>(&out);
    return file == nullptr || (file->flush() && file->error() == QFileDevice::NoError);
}

// The date as eight digits, year first: 5 March 2024 gives 20240305. UTC keeps it independent of
// the machine's time zone.
QByteArray TodayUtc()
{
    const QDate today = QDateTime::currentDateTimeUtc().date();
    return QByteArray::number(today.year()).rightJustified(4, '0').left(4)
           + QByteArray::number(today.month()).rightJustified(2, '0')
           + QByteArray::number(today.day()).rightJustified(2, '0');
}

}  // namespace

// Setting m_displayList makes this the source; Select and WriteObjects test that pointer to choose
// between the two kinds of list.
tFastBackdropWriter::tFastBackdropWriter(QIODevice& file,
                                         tDisplayList& list,
                                         const tPortView* filterPort,
                                         bool filterFlag,
                                         bool fixedDate)
    : m_file(file)
    , m_displayList(&list)
    , m_filterPort(filterPort)
    , m_filterFlag(filterFlag)
    , m_fixedDate(fixedDate)
{
    m_layers.reserve(256);
    m_layerEntries.reserve(256);
    m_symbolStyles.reserve(256);
}

tFastBackdropWriter::tFastBackdropWriter(QIODevice& file,
                                         tBackdropDisplayList& list,
                                         const tPortView* filterPort,
                                         bool filterFlag,
                                         bool fixedDate)
    : m_file(file)
    , m_backdropList(&list)
    , m_filterPort(filterPort)
    , m_filterFlag(filterFlag)
    , m_fixedDate(fixedDate)
{
    m_layerEntries.reserve(256);
}

// Flushes through the device, so the device has to outlive the writer. A failure cannot be
// reported from here.
tFastBackdropWriter::~tFastBackdropWriter()
{
    (void)Flush(m_file);
}

void tFastBackdropWriter::SetProgress(tExportProgress progress, void* user)
{
    m_progress = progress;
    m_progressUser = user;
}

void tFastBackdropWriter::SetDescription(const QString& text)
{
    m_description = FbkEncodeText(text, kDescriptionBytes);
}

// A static function, because the lists take a plain callback with a user pointer, which carries
// the writer. A progress function, when set, replaces OnProgress.
int tFastBackdropWriter::ProgressShim(void* writer, std::uint32_t index, double share)
{
    auto* self = static_cast<tFastBackdropWriter*>(writer);
    const bool stop = self->m_progress != nullptr
                          ? self->m_progress(self->m_progressUser, index, share) != 0
                          : self->OnProgress(index);
    // Remembered for Write, which otherwise sees just a failed export and could not tell a
    // cancellation from a write error.
    self->m_stopped = self->m_stopped || stop;
    return stop ? 1 : 0;
}

void tFastBackdropWriter::Select()
{
    // Noted before an empty extent is filled in below, since WriteObjects uses m_extent as a
    // window only when it was set beforehand.
    m_ownerExtent = !m_extent.IsEmpty();
    m_layers.clear();
    m_layerEntries.clear();
    m_symbolStyles.clear();
    m_symbolEntries.clear();
    if (m_displayList != nullptr) {
        if (m_extent.IsEmpty()) {
            m_extent = m_displayList->GetExtents(true);
        }
        std::vector<QString> names;
        std::vector<tExtents> extents;
        std::vector<std::int32_t> values;
        // A count made before writing; Write replaces it in the final header.
        m_selected = static_cast<std::uint32_t>(
            m_displayList->CollectExportTables(m_layers, names, extents, values, m_symbolStyles,
                                               m_extent, m_filterPort, m_filterFlag));
        for (std::size_t i = 0; i < names.size(); ++i) {
            tFbkLayerEntry entry;
            entry.SetName(FbkEncodeText(names[i], kLayerNameBytes));
            entry.extent = extents[i];
            entry.userValue = static_cast<std::uint32_t>(values[i]);
            m_layerEntries.push_back(entry);
        }
        m_largestWidth = m_displayList->GetMaxItemWidth(m_extent);
        return;
    }
    std::vector<QByteArray> names;
    std::vector<tExtents> extents;
    std::vector<std::uint32_t> values;
    tExtents fileExtent(1);
    m_selected = m_backdropList->PrepareWrite(names, extents, values, m_symbolEntries, fileExtent);
    if (m_extent.IsEmpty()) {
        // The file's own extent: it holds every primitive, also those of
        // layers past the table's 255 and of none, which the union of the
        // layer extents may leave out.
        m_extent = fileExtent.IsEmpty() ? m_backdropList->GetExtent(true) : fileExtent;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        tFbkLayerEntry entry;
        // These names are already bytes, so they are not encoded or cut here as those of a display
        // list are.
        entry.SetName(names[i]);
        entry.extent = extents[i];
        entry.userValue = values[i];
        m_layerEntries.push_back(entry);
    }
    m_largestWidth = m_backdropList->GetLargestWidth();
}

tFbkHeader tFastBackdropWriter::MakeHeader() const
{
    // The fixed date makes the header independent of the day it is written on.
    tFbkHeader header = tFbkHeader::MakeNew(m_fixedDate ? QByteArray("19960706") : TodayUtc());
    // A null description leaves the one from MakeNew in place.
    if (!m_description.isNull()) {
        header.SetDescription(m_description);
    }
    header.extent = m_extent;
    header.objectCount = m_selected;
    header.largestWidth = m_largestWidth;
    header.ownerFlag = m_ownerFlag;
    header.ownerValue = m_ownerValue;
    // Has to follow the same condition as WriteOpening, or the header would announce a record that
    // is not there.
    header.SetHasOwnerData(!m_ownerData.isEmpty());
    return header;
}

bool tFastBackdropWriter::WriteOpening()
{
    if (!m_ownerData.isEmpty() && !WriteFbkOwnerData(m_file, m_ownerData)) {
        return false;
    }
    // The chain stops at the first failure, so the layer table is not written after a failed
    // opening record.
    return WriteFbkOpening(m_file) && WriteFbkLayerTable(m_file, m_layerEntries)
           && WriteFbkClosing(m_file);
}

bool tFastBackdropWriter::WriteObjects()
{
    // Both are reset for each run, so that an earlier cancellation or count does not show in this
    // one.
    m_recordsWritten = 0;
    m_stopped = false;
    if (m_displayList != nullptr) {
        return m_displayList->ExportItems(m_file, m_extent, &ProgressShim, this, m_filterPort,
                                          m_filterFlag, m_layers, m_symbolStyles,
                                          &m_recordsWritten);
    }
    // Without a window from the owner every primitive is written: the
    // file's extent, as another writer kept it, need not hold them all.
    const double most = std::numeric_limits<double>::max();
    tExtents everything;
    everything.Set(-most, -most, most, most);
    return m_backdropList->WritePrimitives(m_file, m_ownerExtent ? m_extent : everything,
                                           &ProgressShim, this, m_filterPort, m_filterFlag,
                                           &m_recordsWritten);
}

bool tFastBackdropWriter::WriteHeaderAt(qint64 position, const tFbkHeader& header)
{
    const auto bytes = header.Encode();
    // Leaves the position just behind the header, which is where the opening records go the first
    // time.
    return m_file.seek(position) && WriteAll(m_file, bytes.data(), bytes.size());
}

std::uint32_t tFastBackdropWriter::Write(std::uint8_t /*option*/)
{
    OnBeginWrite();
    Select();
    tFbkHeader header = MakeHeader();
    // The file may begin anywhere in the device; the second header returns to this position, not
    // to 0.
    const qint64 start = m_file.pos();
    // Differs from the final header in its lead byte, so a run that breaks off leaves a file
    // marked as unfinished.
    tFbkHeader unfinished = header;
    unfinished.lead = kUnfinishedLead;
    if (!WriteHeaderAt(start, unfinished) || !WriteOpening()) {
        return kFbkStatusWriteFailed;
    }
    const bool complete = WriteObjects();
    OnEndWrite();
    if (!complete) {
        return m_stopped ? kFbkStatusConversionCancelled : kFbkStatusWriteFailed;
    }
    // The records reach the file before the header that vouches for them.
    if (!Flush(m_file)) {
        return kFbkStatusWriteFailed;
    }
    const qint64 end = m_file.pos();
    // The records actually written count, not the selection: with 120 selected and 118 written the
    // header says 118, as a reader compares the two.
    header.objectCount = m_recordsWritten;
    // Rewriting the header moved the position back, so it is set behind the last record again for
    // whatever the caller writes next.
    if (!WriteHeaderAt(start, header) || !Flush(m_file) || !m_file.seek(end)) {
        return kFbkStatusWriteFailed;
    }
    // An empty selection still leaves a complete file with a final header; the status only tells
    // the caller about it.
    return m_selected == 0 ? kFbkStatusNothingSelected : kFbkStatusOk;
}
