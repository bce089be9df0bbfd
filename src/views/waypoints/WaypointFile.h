#pragma once

#include "comui/time/Time.h"
#include "core/values/CancelledStatus.h"
#include "core/values/Point3.h"
#include "data/rvx/RVXRecordReader.h"
#include "data/rvx/RecordPump.h"
#include "views/waypoints/Waypoint.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class CProgress;
class CWaypointList;
class tRVXFile;

namespace waypointfile {

/// The record types of a waypoint file.
inline constexpr std::uint16_t kTypeHeader = 255;
inline constexpr std::uint16_t kTypePrograms = 51;
inline constexpr std::uint16_t kTypeDefinition = 52;
inline constexpr std::uint16_t kTypeDefinitionsEnd = 53;
inline constexpr std::uint16_t kTypeStart = 48;
inline constexpr std::uint16_t kTypeFeature = 50;
inline constexpr std::uint16_t kTypeName = 249;
inline constexpr std::uint16_t kTypePosition = 29;
inline constexpr std::uint16_t kTypeEnd = 49;

/// The identifiers of the waypoint type and of its name attribute.
[[nodiscard]] const char* GetDefaultWaypointName();        // "ZAAA"
[[nodiscard]] const char* GetSecondDefaultWaypointName();  // "ZAAB"

/// The reader's answer for a file that breaks the layout of a waypoint file.
inline constexpr std::int32_t kStatusNotWaypointFile = static_cast<std::int32_t>(0x8106000au);
/// A read that the user cancelled.
inline constexpr std::int32_t kStatusCancelled = kCancelledStatus;

/// The longest name a waypoint record holds, in UTF-8 bytes (the body of a
/// record is at most 256 bytes: 10 before the name, a NUL after it).
inline constexpr std::size_t kMaxNameBytes = 245;

/// The first `limit` bytes of the UTF-8 form of text at most, never ending
/// inside a character.
[[nodiscard]] std::string Utf8Prefix(const QString& text, std::size_t limit);

}  // namespace waypointfile

/// Writes the live waypoints of a list as a waypoint file: the file header,
/// the program texts, the definitions of the waypoint type and its name
/// attribute, and five records per waypoint (start, type, name, position,
/// end).
///
/// Times are stored as float offsets in seconds from the header's start
/// time, the earliest live waypoint's time cut to a whole second, so that
/// every live waypoint has an offset of 0 or more and a read gives back the
/// time from the same whole second. Positions are float offsets from the
/// first live waypoint with a set point.
class CWaypointFileWriter : public tRecordPump
{
public:
    /// The progress, when given, moves one step per record and is ended
    /// with the copy.
    CWaypointFileWriter(tRVXFile& sink, const CWaypointList& list, CProgress* progress);
    ~CWaypointFileWriter() override;

protected:
    void BeginCopy() override {}
    void EndCopy() override;
    [[nodiscard]] int NextRecord(std::unique_ptr<tRVXRecord>& record, bool& flag) override;

private:
    void FixBaseAndOrigin();
    [[nodiscard]] float GetOffset(const CtTime& time) const;

    const CWaypointList& m_list;
    CProgress* m_progress;
    int m_state = 0;
    std::int32_t m_cursor = -1;
    tPoint3 m_origin{0.0, 0.0, 0.0};
    CtTime m_base;
    CtTime m_end;
    CWaypoint m_current;
};

/// Reads a waypoint file into a list (in its loading mode). Any break of the
/// layout ends the read with waypointfile::kStatusNotWaypointFile; the
/// waypoints added before it stay in the list. Records marked deleted after
/// the first are skipped.
class CWaypointFileReader : public tRVXRecordReader
{
public:
    /// The progress, when given, follows the file position.
    CWaypointFileReader(tRVXFile& file, CWaypointList& list, CProgress* progress);
    ~CWaypointFileReader() override;

protected:
    /// A file that ends inside a waypoint or inside a record is cut short.
    [[nodiscard]] int EndRead() override;
    [[nodiscard]] int ProcessRecord(tRVXRecord& record, bool flag) override;
    [[nodiscard]] std::unique_ptr<tRVXRecord> CreateRecord(std::uint16_t type) override;
    [[nodiscard]] bool SkipRecord(std::uint16_t type, bool flag) override;

private:
    [[nodiscard]] int Fault();
    [[nodiscard]] int Process(std::uint16_t type, std::span<const std::uint8_t> body);

    CWaypointList& m_list;
    CProgress* m_progress;
    CWaypoint m_current;
    tPoint3 m_origin{0.0, 0.0, 0.0};
    CtTime m_base;
    std::string m_firstId;
    std::string m_secondId;
    bool m_inside = false;
    bool m_positionTaken = false;
};
