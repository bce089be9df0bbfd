#pragma once

#include "graphics/displaylist/ExportContext.h"
#include "graphics/fastbackdrop/FastBackdropFile.h"
#include "graphics/fastbackdrop/FastBackdropPrimitives.h"
#include "graphics/geometry/Extents.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <vector>

class tBackdropDisplayList;
class tDisplayList;
class tPortView;

/// Writes a fast backdrop file from a display list, whose items write
/// their own records, or from a backdrop list, whose primitives do. The
/// backgrounds build the cache of a vector background with it: they open
/// the file, make a writer over the background's list, give it the
/// description, the owner data and the owner value, and call Write.
///
/// A file is either complete or refused: Write first puts an unfinished
/// header whose lead byte is 0xFF, then the records, and only after the
/// last record reached the file the real header, with the count of records
/// written. A stopped walk, a failed write or a crash in between leaves a
/// file that every reader refuses.
class tFastBackdropWriter
{
public:
    /// Over a display list: with a filter port and `filterFlag`, items of
    /// layers hidden in that port are neither written nor listed. With
    /// `fixedDate` the creation date is 19960706, else today's UTC date.
    tFastBackdropWriter(QIODevice& file,
                        tDisplayList& list,
                        const tPortView* filterPort,
                        bool filterFlag,
                        bool fixedDate);
    /// Over a backdrop list: a non-null filter port together with
    /// `filterFlag` leaves out the primitives of layers hidden in the
    /// list's own visibility table (the port itself is not asked).
    tFastBackdropWriter(QIODevice& file,
                        tBackdropDisplayList& list,
                        const tPortView* filterPort,
                        bool filterFlag,
                        bool fixedDate);
    /// Flushes the file; it stays open.
    virtual ~tFastBackdropWriter();
    tFastBackdropWriter(const tFastBackdropWriter&) = delete;
    tFastBackdropWriter& operator=(const tFastBackdropWriter&) = delete;

    /// Asked before each object with its position in the walk, and within
    /// an object of many records with the share of it written; non-zero
    /// stops the writing (Write then answers kFbkStatusConversionCancelled).
    void SetProgress(tExportProgress progress, void* user);
    /// Stored as UTF-8, cut at a character boundary to 256 bytes.
    void SetDescription(const QString& text);
    /// Written as the owner-data record right after the header when not
    /// empty.
    void SetOwnerData(const QByteArray& data) { m_ownerData = data; }
    void SetOwnerFlag(std::uint8_t flag) { m_ownerFlag = flag; }
    void SetOwnerValue(std::uint32_t value) { m_ownerValue = value; }
    /// The window to write; empty (the default) writes the whole source.
    void SetExtent(const tExtents& extent) { m_extent = extent; }

    /// Writes the whole file at the device's position. 0; or
    /// kFbkStatusNothingSelected (success) when no object was selected;
    /// kFbkStatusConversionCancelled when the progress stopped the walk;
    /// kFbkStatusWriteFailed when a write, flush or seek failed. After a
    /// failure the file's lead byte is 0xFF. The option is kept and changes
    /// nothing.
    [[nodiscard]] std::uint32_t Write(std::uint8_t option = 0);

    /// The objects selected, and the records the last Write wrote.
    [[nodiscard]] std::uint32_t GetSelectedCount() const { return m_selected; }
    [[nodiscard]] std::uint32_t GetRecordsWritten() const { return m_recordsWritten; }
    /// The symbol entries a backdrop source had: kept for its owner, not
    /// written.
    [[nodiscard]] const std::vector<tFbkSymbolEntry>& GetSymbolEntries() const
    {
        return m_symbolEntries;
    }

protected:
    virtual void OnBeginWrite() {}
    virtual void OnEndWrite() {}
    /// Asked before each object when no progress function is set; true
    /// stops the walk.
    virtual bool OnProgress(std::uint32_t /*index*/) { return false; }

private:
    /// Fills the tables and the header's extent, count and width; a
    /// negative status stops Write.
    void Select();
    [[nodiscard]] tFbkHeader MakeHeader() const;
    /// The owner data, tags 1, 2 and 3.
    [[nodiscard]] bool WriteOpening();
    /// The records; false when the walk stopped (m_stopped) or a write
    /// failed.
    [[nodiscard]] bool WriteObjects();
    [[nodiscard]] bool WriteHeaderAt(qint64 position, const tFbkHeader& header);
    static int ProgressShim(void* writer, std::uint32_t index, double share);

    QIODevice& m_file;
    tDisplayList* m_displayList = nullptr;
    tBackdropDisplayList* m_backdropList = nullptr;
    const tPortView* m_filterPort;
    bool m_filterFlag;
    bool m_fixedDate;

    std::vector<tLayer*> m_layers;
    std::vector<tFbkLayerEntry> m_layerEntries;
    std::vector<tBitmapSymbolStyle*> m_symbolStyles;
    std::vector<tFbkSymbolEntry> m_symbolEntries;

    QByteArray m_description;
    QByteArray m_ownerData;
    std::uint8_t m_ownerFlag = 0;
    std::uint32_t m_ownerValue = 0;
    tExtents m_extent{1};
    double m_largestWidth = 0.0;
    std::uint32_t m_selected = 0;
    std::uint32_t m_recordsWritten = 0;
    tExportProgress m_progress = nullptr;
    void* m_progressUser = nullptr;
    bool m_stopped = false;
    /// The owner gave the window to write.
    bool m_ownerExtent = false;
};
