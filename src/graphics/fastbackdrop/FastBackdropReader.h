#pragma once

#include "graphics/fastbackdrop/FastBackdropFile.h"
#include "graphics/fastbackdrop/FastBackdropRecords.h"
#include "graphics/geometry/Extents.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class tBackdropDisplayList;
class tFBKPrimitive;

/// Reads a fast backdrop file into a backdrop list, in two steps:
/// ReadHeader alone lets the backgrounds judge whether a cache is still
/// valid (description, extent, owner data and value); ReadRecords then
/// fills the list with the layer table and the primitives.
///
/// Any file may come here, also a user's: every read is checked, every
/// size is bounded by the bytes the file has left before anything is
/// allocated for it, and the reading goes through a buffer. Records of a
/// tag the reader does not know are skipped by their size; primitives with
/// a coordinate that is not a finite number are counted but not kept; a
/// file whose records are out of left-edge order, or wider than its
/// header's largest width, is sorted or widened once at the end, so that it
/// draws completely.
class tFastBackdropReader
{
public:
    /// Called with the user value and the bytes consumed after each record;
    /// non-zero cancels.
    using tProgress = int (*)(void* user, std::uint64_t bytesConsumed);

    /// Reads from the device's position; neither is owned.
    tFastBackdropReader(QIODevice& file, tBackdropDisplayList& target);
    virtual ~tFastBackdropReader();
    tFastBackdropReader(const tFastBackdropReader&) = delete;
    tFastBackdropReader& operator=(const tFastBackdropReader&) = delete;

    void SetProgress(tProgress progress, void* user);

    /// 0; kFbkStatusBadSignature for a wrong lead byte or signature (only
    /// the first seven bytes are read); kFbkStatusNewerVersion for a
    /// version above 6 (the header read whole); kFbkStatusBadRecord when
    /// the file ends inside the header or its owner-data record.
    [[nodiscard]] std::uint32_t ReadHeader();
    /// After ReadHeader: 0; kFbkStatusBadRecord for tag 0 or a record the
    /// file ends inside of; kFbkStatusReadCancelled; kFbkStatusCountMismatch
    /// when the records read differ from the header's count. What was read
    /// before a stop stays in the list. The option changes nothing.
    [[nodiscard]] std::uint32_t ReadRecords(std::uint8_t option = 0);

    [[nodiscard]] const tFbkHeader& GetHeader() const { return m_header; }
    /// UTF-8, or Windows-1252 when the bytes are not UTF-8.
    [[nodiscard]] QString GetDescription() const;
    [[nodiscard]] tExtents GetExtent() const { return m_header.extent; }
    [[nodiscard]] std::uint32_t GetOwnerValue() const { return m_header.ownerValue; }
    /// True, with the data, when the file carries owner data.
    [[nodiscard]] bool GetOwnerData(QByteArray& data) const;

    [[nodiscard]] std::uint64_t GetBytesConsumed() const { return m_consumed; }
    /// Primitive records left out for a coordinate that is not finite.
    [[nodiscard]] std::uint32_t GetNonFiniteCount() const { return m_nonFinite; }
    /// Whether the records came out of left-edge order, or wider than the
    /// header's largest width (the list was then sorted or widened).
    [[nodiscard]] bool WasOutOfOrder() const { return m_outOfOrder; }
    [[nodiscard]] bool WasTooWide() const { return m_tooWide; }

protected:
    /// Asked after each record when no progress function is set; true
    /// cancels.
    virtual bool OnProgress(std::uint64_t /*bytesConsumed*/) { return false; }

private:
    class tInput;

    /// One record after its tag; a failure status ends the reading.
    [[nodiscard]] std::uint32_t ReadRecord(std::uint8_t tag);
    [[nodiscard]] std::uint32_t ReadLayerTable();
    [[nodiscard]] std::uint32_t SkipSized();
    /// A tag-4 record: the look of the text record after it, when it is
    /// one this program writes; skipped otherwise.
    [[nodiscard]] std::uint32_t ReadTextLook();
    [[nodiscard]] std::uint32_t ReadPrimitive(std::uint8_t tag);
    /// Tags 20, 21, 25 and 26, from the fixed part read before.
    [[nodiscard]] std::uint32_t ReadListPrimitive(std::uint8_t tag,
                                                  std::span<const std::uint8_t> fixed);
    /// Keeps the primitive (or counts it as not finite) and notes its order.
    void Keep(std::unique_ptr<tFBKPrimitive> primitive, bool finite);

    std::unique_ptr<tInput> m_input;
    tBackdropDisplayList& m_target;
    tFbkHeader m_header;
    bool m_headerRead = false;
    QByteArray m_ownerData;
    std::uint64_t m_consumed = 0;
    std::uint32_t m_recordsRead = 0;
    std::uint32_t m_nonFinite = 0;
    std::optional<tFbkTextLook> m_textLook;  // for the next record, when it is a text
    double m_lastLeft = 0.0;
    bool m_outOfOrder = false;
    bool m_tooWide = false;
    tProgress m_progress = nullptr;
    void* m_progressUser = nullptr;
};
