/*
 * Turns a waypoint list into a sequence of RVX records and such a sequence back into waypoints.
 * The writer is a state machine that hands out a header, a programs record, two definitions and
 * their end mark, then start, feature, name, position and end for each live waypoint. The reader
 * gathers one waypoint between start and end and adds it to the list at the end record. Times and
 * coordinates are stored as offsets from a base time and an origin held in the header, so the
 * header has to come first in both directions.
 */
#include "views/waypoints/WaypointFile.h"

#include "core/messages/FormatMessage.h"
#include "core/messages/Progress.h"
#include "core/messages/ResString.h"
#include "data/rvx/RVXEndian.h"
#include "data/rvx/RVXFile.h"
#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RawRVXRecord.h"
#include "resources/ResourceIds.h"
#include "views/waypoints/WaypointList.h"

#include <QByteArray>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace waypointfile {

const char* GetDefaultWaypointName()
{
    return "ZAAA";
}

const char* GetSecondDefaultWaypointName()
{
    return "ZAAB";
}

// Cuts at a whole character, so the result can be shorter than the limit. For "aé", bytes 61 C3
// A9, and a limit of 2, the byte at index 2 is A9, a continuation byte; the size drops to 1, where
// C3 starts a character, and "a" is returned. Text within the limit is returned whole.
std::string Utf8Prefix(const QString& text, std::size_t limit)
{
    const QByteArray bytes = text.toUtf8();
    std::size_t size = std::min(static_cast<std::size_t>(bytes.size()), limit);
    if (size < static_cast<std::size_t>(bytes.size())) {
        // Back off continuation bytes (10xxxxxx) to the start of the cut
        // character.
        while (size > 0
               && (static_cast<unsigned char>(bytes[static_cast<qsizetype>(size)]) & 0xC0)
                      == 0x80) {
            --size;
        }
    }
    return std::string(bytes.constData(), size);
}

}  // namespace waypointfile

namespace {

using namespace waypointfile;

// The number of a string resource, loaded wherever the program's name is written into a record.
constexpr int kProgramName = 5050;
constexpr std::uint16_t kFormatLevel = 331;
// Bits 6-9 = 7 and bit 15 set; the rest clear.
constexpr std::uint16_t kHeaderFlags = 0x81C0;
// The largest live count put into the header's 16-bit field; a larger one is written there as 0.
constexpr std::uint16_t kCountLimit = 65534;
constexpr std::int64_t kTicksPerSecond = CtTime::kTicksPerSecond;

/// A body filled by offset.
class tBody
{
public:
    // The body starts zeroed. Gaps between fields are therefore written as zeros, and Text and
    // Chars need to copy only the characters themselves.
    explicit tBody(std::size_t size)
        : m_bytes(size, 0)
    {}

    // The value goes in little-endian order whatever the machine. The caller must keep the offset
    // plus the value's size within the body.
    template <rvx::BodyValue T>
    tBody& Put(std::size_t offset, T value)
    {
        rvx::StoreLE<T>(m_bytes.data() + offset, value);
        return *this;
    }
    /// At most size - 1 bytes of text and a NUL.
    tBody& Text(std::size_t offset, std::size_t size, const QString& text)
    {
        const std::string bytes = Utf8Prefix(text, size - 1);
        std::memcpy(m_bytes.data() + offset, bytes.data(), bytes.size());
        return *this;
    }
    // Copies no terminator, which lets a four-character identifier fill its field exactly and the
    // next field start right behind it.
    tBody& Chars(std::size_t offset, const char* text)
    {
        std::memcpy(m_bytes.data() + offset, text, std::strlen(text));
        return *this;
    }
    // Grows the body past its fixed part, so Put offsets for the fixed fields stay valid whatever
    // is appended.
    tBody& Append(const std::string& bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }

    [[nodiscard]] std::unique_ptr<tRVXRecord> Make(std::uint16_t type) const
    {
        auto record = std::make_unique<tRawRVXRecord>(type);
        record->SetBody(m_bytes);
        return record;
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

// All three coordinates are required because the origin is subtracted from each axis: an unset one
// would spoil the offsets of that axis for the whole file.
bool IsSetPoint(const tPoint3& point)
{
    return IsSet(point.x) && IsSet(point.y) && IsSet(point.z);
}

/// The time cut down to its whole second.
CtTime WholeSecond(const CtTime& time)
{
    const auto ticks = static_cast<std::int64_t>(time.GetFileTime());
    return CtTime::FromFileTime(static_cast<std::uint64_t>(ticks - ticks % kTicksPerSecond));
}

// The header holds signed 32-bit seconds. A time beyond that range is stored as the nearest limit
// and does not wrap to a wrong date.
std::int32_t UnixSeconds(const CtTime& time)
{
    const std::int64_t seconds = time.GetUnixSeconds();
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(seconds, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

bool Finite(float value)
{
    return std::isfinite(value);
}

// A coordinate is stored as a float offset from the origin. One that is not
// set (a waypoint imported without a place, or without a height) is stored
// as the largest float, which no offset on the Earth comes near, and read
// back as not set.
constexpr float kUnsetOffset = std::numeric_limits<float>::max();

// A float keeps about seven significant digits, so the subtraction is done in double first and
// only the small remainder is narrowed. A value of 10.5 with an origin of 10 is stored as 0.5.
float StoredOffset(double value, double origin)
{
    return IsSet(value) ? static_cast<float>(value - origin) : kUnsetOffset;
}

// The exact comparison works because the marker is stored and loaded bit for bit, with no
// arithmetic in between.
double ReadOffset(float offset, double origin)
{
    return offset == kUnsetOffset ? kUnset : offset + origin;
}

}  // namespace

// --- writer ------------------------------------------------------------

CWaypointFileWriter::CWaypointFileWriter(tRVXFile& sink,
                                         const CWaypointList& list,
                                         CProgress* progress)
    : tRecordPump(sink)
    , m_list(list)
    , m_progress(progress)
{}

CWaypointFileWriter::~CWaypointFileWriter() = default;

void CWaypointFileWriter::EndCopy()
{
    if (m_progress != nullptr) {
        m_progress->End();
    }
}

// One pass over the live waypoints picks the first complete point as the origin and finds the
// earliest and latest set times. Deleted waypoints take no part, so they cannot shift the base.
// The origin keeps its initial value when no point is complete.
void CWaypointFileWriter::FixBaseAndOrigin()
{
    CtTime earliest;
    CtTime latest;
    bool originSet = false;
    CWaypoint waypoint;
    for (std::int32_t i = 0; i < m_list.GetCount(); ++i) {
        if (!m_list.GetWaypoint(waypoint, i) || waypoint.IsDeleted()) {
            continue;
        }
        if (!originSet && IsSetPoint(waypoint.point)) {
            m_origin = waypoint.point;
            originSet = true;
        }
        if (!waypoint.time.IsSet()) {
            continue;
        }
        if (!earliest.IsSet() || waypoint.time < earliest) {
            earliest = waypoint.time;
        }
        if (!latest.IsSet() || latest < waypoint.time) {
            latest = waypoint.time;
        }
    }
    // With no time set anywhere, an empty list included, the header still needs a base that can be
    // read back, so both ends become the present.
    if (!earliest.IsSet()) {
        earliest = CtTime::GetUtcNow();
        latest = earliest;
    }
    // The header stores the base in whole seconds, so the offsets must be taken from the same cut
    // value. An earliest time of 12:00:00.4 gives a base of 12:00:00 and an offset of 0.4; an
    // uncut base would lose the 0.4 on reading.
    m_base = WholeSecond(earliest);
    m_end = WholeSecond(latest);
}

float CWaypointFileWriter::GetOffset(const CtTime& time) const
{
    if (!time.IsSet()) {
        // An unset time shares offset 0 with the base, so such a waypoint reads back with the base
        // time.
        return 0.0F;
    }
    // The difference is taken in whole ticks, and only the result becomes floating point, so the
    // large tick counts lose nothing before they cancel out.
    const auto ticks = static_cast<std::int64_t>(time.GetFileTime())
                       - static_cast<std::int64_t>(m_base.GetFileTime());
    return static_cast<float>(static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond));
}

// Each call makes at most one record and sets the state for the next call. States 0 to 4 run once;
// 5 to 9 repeat for each live waypoint, with m_current holding it between calls.
int CWaypointFileWriter::NextRecord(std::unique_ptr<tRVXRecord>& record, bool& flag)
{
    flag = false;
    record.reset();
    switch (m_state) {
    case 0: {
        // Must come before any record is built: the header stores the base, the end and the
        // origin, and later records hold offsets from them.
        FixBaseAndOrigin();
        const std::int32_t live = m_list.GetLiveCount();
        const QString text = u"Waypoint file from "_qs + LoadResString(kProgramName);
        // The live count is written twice. With 70000 waypoints the 16-bit field at 94 holds 0 and
        // the 32-bit field at 134 holds 70000.
        record = tBody(168)
                     .Put<std::uint16_t>(0, kFormatLevel)
                     .Put<std::uint16_t>(2, kHeaderFlags)
                     .Text(4, 81, text)
                     .Put<std::int32_t>(86, UnixSeconds(m_base))
                     .Put<std::int32_t>(90, UnixSeconds(m_end))
                     .Put<std::uint16_t>(94, live > kCountLimit ? std::uint16_t{0}
                                                                : static_cast<std::uint16_t>(live))
                     .Put<std::int16_t>(96, static_cast<std::int16_t>(m_base.GetGpsWeek()))
                     .Put<double>(98, m_base.GetGpsSecondsOfWeek())
                     .Put<double>(106, m_origin.x)
                     .Put<double>(114, m_origin.y)
                     .Put<double>(122, m_origin.z)
                     .Put<float>(130, 0.0F)
                     .Put<std::int32_t>(134, live)
                     .Make(kTypeHeader);
        m_state = 1;
        break;
    }
    case 1: {
        const QString program = LoadResString(kProgramName);
        record =
            tBody(78)
                .Put<std::uint16_t>(0, 5)
                .Text(2, 21, FormatMessage(LoadResString(str::kTextWaypointProgram), {program}))
                .Put<std::int32_t>(24, UnixSeconds(m_base))
                .Text(28, 41, FormatMessage(LoadResString(str::kTextWaypointFileFrom), {program}))
                .Make(kTypePrograms);
        m_state = 2;
        break;
    }
    case 2:
        // Four blanks at offset 86, where a parent's identifier goes, mark this as the top
        // definition. The reader recognises it by them.
        record = tBody(94)
                     .Chars(0, GetDefaultWaypointName())
                     .Text(4, 21, LoadResString(str::kTextWaypoint))
                     .Put<std::uint8_t>(84, 0x20)
                     .Chars(86, "    ")
                     .Make(kTypeDefinition);
        m_state = 3;
        break;
    case 3:
        // Names the first definition as its parent at offset 86, so it has to follow that one: the
        // reader matches the parent against the identifier it already holds.
        record = tBody(94)
                     .Chars(0, GetSecondDefaultWaypointName())
                     .Text(4, 21, LoadResString(str::kTextWaypointName))
                     .Put<std::uint8_t>(84, 0x40)
                     .Chars(86, GetDefaultWaypointName())
                     .Make(kTypeDefinition);
        m_state = 4;
        break;
    case 4:
        record = tBody(2).Make(kTypeDefinitionsEnd);
        m_state = 5;
        break;
    case 5:
        ++m_cursor;
        if (m_cursor >= m_list.GetCount()) {
            return kSourceExhausted;
        }
        // A deleted waypoint gives no record and leaves the state at 5, so the next call moves on
        // to the next index.
        if (!m_list.GetWaypoint(m_current, m_cursor) || m_current.IsDeleted()) {
            return kSourceRecord;
        }
        record = tBody(12)
                     .Put<std::uint16_t>(0, 4)
                     .Put<std::uint8_t>(2, 1)
                     .Put<float>(4, GetOffset(m_current.time))
                     .Make(kTypeStart);
        m_state = 6;
        break;
    case 6:
        record = tBody(10)
                     .Chars(0, GetDefaultWaypointName())
                     .Put<float>(4, GetOffset(m_current.time))
                     .Make(kTypeFeature);
        m_state = 7;
        break;
    case 7: {
        const std::string name = Utf8Prefix(m_current.name, kMaxNameBytes);
        // The length counts UTF-8 bytes without the closing NUL. "Müll" takes 5 bytes, so the
        // length is 5 and the body is 10 + 5 + 1 = 16 bytes long.
        record = tBody(10)
                     .Chars(0, GetSecondDefaultWaypointName())
                     .Put<float>(4, static_cast<float>(m_current.index))
                     .Put<std::uint16_t>(8, static_cast<std::uint16_t>(name.size()))
                     .Append(name)
                     .Append(std::string(1, '\0'))
                     .Make(kTypeName);
        m_state = 8;
        break;
    }
    case 8: {
        // Each axis is marked as unset on its own, so a waypoint without a height keeps its x and
        // y.
        const tPoint3& p = m_current.point;
        record = tBody(18)
                     .Put<float>(0, StoredOffset(p.x, m_origin.x))
                     .Put<float>(4, StoredOffset(p.y, m_origin.y))
                     .Put<float>(8, StoredOffset(p.z, m_origin.z))
                     .Put<float>(12, GetOffset(m_current.time))
                     .Put<std::uint16_t>(16, static_cast<std::uint16_t>(m_current.GetCode()))
                     .Make(kTypePosition);
        m_state = 9;
        break;
    }
    default:
        // State 9 closes the waypoint and returns to 5, where the cursor moves on or the source
        // ends.
        record = tBody(2).Make(kTypeEnd);
        m_state = 5;
        break;
    }
    if (m_progress != nullptr) {
        m_progress->Step();
    }
    return kSourceRecord;
}

// --- reader ------------------------------------------------------------

CWaypointFileReader::CWaypointFileReader(tRVXFile& file, CWaypointList& list, CProgress* progress)
    : tRVXRecordReader(file)
    , m_list(list)
    , m_progress(progress)
{}

CWaypointFileReader::~CWaypointFileReader() = default;

std::unique_ptr<tRVXRecord> CWaypointFileReader::CreateRecord(std::uint16_t type)
{
    // The first record through the factory (the base refuses a raw first
    // record; ProcessRecord one that is not the header); the rest as raw
    // bodies, read here by offset.
    if (type == kTypeHeader || GetRecordCount() <= 1) {
        return tRVXRecordReader::CreateRecord(type);
    }
    return std::make_unique<tRawRVXRecord>(type);
}

// The first record is never skipped, whatever its flag, because nothing after it can be read
// without the header's base and origin.
bool CWaypointFileReader::SkipRecord(std::uint16_t /*type*/, bool flag)
{
    return flag && GetRecordCount() > 1;
}

// A file that ends inside a waypoint, or with bytes left unread, is refused. A status set earlier
// is left as it is, so the first reason for stopping survives.
int CWaypointFileReader::EndRead()
{
    if (GetStatus() == 0 && (m_inside || GetFile().GetPosition() != GetFile().GetLength())) {
        return Fault();
    }
    return kGoOn;
}

// Returns the stop answer as well as setting the status, so a check can end with a single return.
int CWaypointFileReader::Fault()
{
    SetStatus(kStatusNotWaypointFile);
    return kStop;
}

// Brings both kinds of record down to a type and a span of bytes, so that Process can read them
// all by offset. A record of another class is a fault.
int CWaypointFileReader::ProcessRecord(tRVXRecord& record, bool flag)
{
    int answer = kGoOn;
    if (!flag || GetRecordCount() == 1) {
        if (const auto* raw = dynamic_cast<const tRawRVXRecord*>(&record)) {
            answer = Process(raw->GetKeptType(), raw->GetBody());
        } else if (const auto* header = dynamic_cast<const tRVXFileHeaderRecord*>(&record)) {
            answer = Process(kTypeHeader, header->GetBody());
        } else {
            answer = Fault();
        }
    }
    if (m_progress != nullptr) {
        m_progress->SetPosition(static_cast<double>(GetFile().GetPosition()));
        // Cancelling is looked at only while the read would go on, so it cannot replace the status
        // of a fault just found.
        if (answer == kGoOn && m_progress->IsCancelled()) {
            SetStatus(kStatusCancelled);
            answer = kStop;
        }
    }
    return answer;
}

// Checks each record against what came before it: the header first, the definitions before the
// records that use their identifiers, and a position before the end of its waypoint. The first
// breach stops the read.
int CWaypointFileReader::Process(std::uint16_t type, std::span<const std::uint8_t> body)
{
    const auto has = [&](std::size_t size) {
        return body.size() >= size;
    };
    // This helper and the next do not test the length. A case has to call has() with the end of
    // its last field before using them.
    const auto f32 = [&](std::size_t offset) {
        return rvx::LoadLE<float>(body.data() + offset);
    };
    const auto id = [&](std::size_t offset) {
        return std::string(reinterpret_cast<const char*>(body.data() + offset), 4);
    };

    if (GetRecordCount() == 1 && type != kTypeHeader) {
        return Fault();
    }
    switch (type) {
    case kTypeHeader: {
        // The origin's last double starts at 122 and takes 8 bytes, hence 130. The fields behind
        // it are not read, so a header without them is accepted.
        if (GetRecordCount() != 1 || !has(130)) {
            return Fault();
        }
        m_origin = {rvx::LoadLE<double>(body.data() + 106), rvx::LoadLE<double>(body.data() + 114),
                    rvx::LoadLE<double>(body.data() + 122)};
        // An origin that is infinite or not a number would carry over into every coordinate added
        // to it.
        if (!std::isfinite(m_origin.x) || !std::isfinite(m_origin.y)
            || !std::isfinite(m_origin.z)) {
            return Fault();
        }
        m_base = CtTime::FromUnixSeconds(rvx::LoadLE<std::int32_t>(body.data() + 86));
        const auto* text = reinterpret_cast<const char*>(body.data() + 4);
        // The text field may use the 82 bytes from offset 4 up to the base time at 86; strnlen
        // keeps the search for the NUL inside it.
        const QString headerText =
            QString::fromUtf8(text, static_cast<qsizetype>(strnlen(text, 82)));
        // Either the English word or the one in the program's current language will do, in any
        // case. The writer's own text begins with the English word, so its files are recognised
        // under every language.
        if (!m_base.IsSet()
            || (!headerText.contains(u"waypoint"_qs, Qt::CaseInsensitive)
                && !headerText.contains(LoadResString(str::kTextWaypoint), Qt::CaseInsensitive))) {
            return Fault();
        }
        return kGoOn;
    }
    // Accepts one top definition and one child of it, each with its expected identifier; a repeat
    // or another identifier is a fault. A definition under any other parent is passed over. The
    // parent field ends at 86 + 4 = 90.
    case kTypeDefinition: {
        if (!has(90)) {
            return Fault();
        }
        const std::string identifier = id(0);
        const std::string parent = id(86);
        if (parent == "    ") {
            if (!m_firstId.empty() || identifier != GetDefaultWaypointName()) {
                return Fault();
            }
            m_firstId = identifier;
        } else if (!m_firstId.empty() && parent == m_firstId) {
            if (!m_secondId.empty() || identifier != GetSecondDefaultWaypointName()) {
                return Fault();
            }
            m_secondId = identifier;
        }
        return kGoOn;
    }
    // Only the identifier is checked. The time offset in this record is ignored, since the
    // position record carries it too.
    case kTypeFeature:
        if (!has(4) || m_firstId.empty() || id(0) != m_firstId) {
            return Fault();
        }
        return kGoOn;
    case kTypeStart:
        if (m_firstId.empty()) {
            return Fault();
        }
        // Starting from a fresh waypoint keeps the name, time and code of the previous one from
        // carrying over when a record is absent.
        m_current = CWaypoint();
        m_inside = true;
        m_positionTaken = false;
        return kGoOn;
    case kTypePosition: {
        // Takes one position per waypoint, and only after a start record. The code at offset 16
        // takes two bytes, hence 18.
        if (!m_inside || m_positionTaken || !has(18)) {
            return Fault();
        }
        const float x = f32(0);
        const float y = f32(4);
        const float z = f32(8);
        const float offset = f32(12);
        // The marker for an unset coordinate is the largest finite float, so it passes this test;
        // infinities and NaN do not.
        if (!Finite(x) || !Finite(y) || !Finite(z) || !Finite(offset)) {
            return Fault();
        }
        m_current.point = {ReadOffset(x, m_origin.x), ReadOffset(y, m_origin.y),
                           ReadOffset(z, m_origin.z)};
        m_current.SetCode(rvx::LoadLE<std::uint16_t>(body.data() + 16));
        // Undoes the writer's GetOffset: a base of 12:00:00 and an offset of 0.4 give 12:00:00.4.
        m_current.time = m_base + CtTimeSpan::FromSeconds(offset);
        if (!m_current.time.IsSet()) {
            return Fault();
        }
        m_positionTaken = true;
        return kGoOn;
    }
    case kTypeName: {
        if (!has(10) || m_secondId.empty() || id(0) != m_secondId) {
            return Fault();
        }
        const std::size_t length = rvx::LoadLE<std::uint16_t>(body.data() + 8);
        // has(10) above keeps this unsigned subtraction from wrapping. A 16-byte body leaves room
        // for a length of up to 6.
        if (length > body.size() - 10) {
            return Fault();
        }
        const auto* text = reinterpret_cast<const char*>(body.data() + 10);
        // The name ends at the first NUL or at the stated length, whichever comes first. The index
        // stored at offset 4 is not taken over.
        m_current.name = QString::fromUtf8(text, static_cast<qsizetype>(strnlen(text, length)));
        return kGoOn;
    }
    case kTypeEnd:
        // The flag is set only after a start record and cleared here, so it also proves that a
        // waypoint is open. A name record is not required; without one the default name stays.
        if (!m_positionTaken) {
            return Fault();
        }
        if (!m_list.Add(m_current)) {
            return Fault();
        }
        m_inside = false;
        m_positionTaken = false;
        return kGoOn;
    // Other types, among them the programs record and the end of the definitions, hold nothing the
    // list needs and are passed over.
    default:
        return kGoOn;
    }
}
