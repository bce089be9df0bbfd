#pragma once

// Test-only bodies of the records a data file holds, written from their
// layout tables, and a builder of whole data files from them.

#include "data/support/DictionaryBytes.h"
#include "data/support/RvxBytes.h"

#include <cfloat>
#include <cstdint>
#include <string_view>

namespace velmor::test {

/// The frame of a record flagged deleted.
inline RvxFrame DeletedFrame()
{
    RvxFrame frame;
    frame.deleted = true;
    return frame;
}

/// The frame of a record whose body the file cuts after n bytes.
inline RvxFrame CutFrame(std::size_t n)
{
    RvxFrame frame;
    frame.keepBodyBytes = n;
    return frame;
}

/// The file header (255): start time in seconds since 1970, the reference
/// point (latitude and longitude in radians, height in metres) and the text.
inline Bytes FileHeader(std::int32_t startSeconds,
                        double latitude,
                        double longitude,
                        double height,
                        std::string_view text = "Survey")
{
    return RvxBody(168)
        .I16(0, 331)
        .Chars(4, text)
        .I32(86, startSeconds)
        .I32(90, startSeconds)
        .F64(106, latitude)
        .F64(114, longitude)
        .F64(122, height)
        .Get();
}

/// A position (29): offsets from the reference point and seconds after the
/// base time.
inline Bytes Position(float dLatitude,
                      float dLongitude,
                      float dHeight,
                      float seconds,
                      std::uint16_t flags = 0)
{
    return RvxBody(18)
        .F32(0, dLatitude)
        .F32(4, dLongitude)
        .F32(8, dHeight)
        .F32(12, seconds)
        .U16(16, flags)
        .Get();
}

/// A quality record (22) for the position of the same seconds; the nine
/// values from first on by one, the words -1, -1, 0.
inline Bytes Quality(float seconds, float first = 1.0F)
{
    RvxBody body(46);
    body.F32(0, seconds);
    for (std::size_t i = 0; i < 9; ++i) {
        body.F32(4 + 4 * i, first + static_cast<float>(i));
    }
    return body.I16(40, -1).I16(42, -1).I16(44, 0).Get();
}

/// A feature start (48) of a kind (1 point, 2 line, 3 area, 4 Flagpin).
inline Bytes FeatureStart(std::uint8_t kind, float seconds)
{
    return RvxBody(12).U16(0, 4).U8(2, kind).F32(4, seconds).Get();
}

inline Bytes FeatureEnd()
{
    return RvxBody(2).Get();
}

/// A code (50) of a feature type or menu value.
inline Bytes Code(std::string_view code, float seconds)
{
    return RvxBody(10).Chars(0, code).F32(4, seconds).Get();
}

/// A feature's offset (55): slope distance (metres), bearing and inclination
/// (radians) and kind (0 bearing, 2 left/right); with the three extra
/// offsets (latitude and longitude in radians, height in metres) when given.
struct OffsetExtras
{
    float latitude = 0.0F;
    float longitude = 0.0F;
    float height = 0.0F;
};

inline Bytes Offset(float distance,
                    float bearing,
                    float inclination = 0.0F,
                    std::int16_t kind = 0,
                    const OffsetExtras* extras = nullptr)
{
    RvxBody body(46);
    body.F32(4, distance).F32(8, bearing).F32(12, inclination).F32(16, distance).I16(32, kind);
    if (extras != nullptr) {
        body.U8(20, 1).F32(34, extras->longitude).F32(38, extras->latitude).F32(42, extras->height);
    }
    return body.Get();
}

inline Bytes SegmentStart()
{
    return RvxBody(4).Get();
}

inline Bytes SegmentEnd()
{
    return RvxBody(2).Get();
}

/// A text value (249) of an attribute.
inline Bytes TextValue(std::string_view code, float seconds, std::string_view text)
{
    return RvxBody(10)
        .Chars(0, code)
        .F32(4, seconds)
        .U16(8, static_cast<std::uint16_t>(text.size()))
        .Append(text)
        .AppendU8(0)
        .Get();
}

/// A number value (251) of an attribute; kind 8 carries the value.
inline Bytes NumberValue(std::string_view code, float seconds, double value, std::uint8_t kind = 8)
{
    return RvxBody(18).Chars(0, code).F32(4, seconds).U8(8, kind).F64(10, value).Get();
}

/// A text (250): a note, a colon note or a "***name***" marker.
inline Bytes Text(std::string_view text)
{
    return RvxBody(0).Append(text).AppendU8(0).Get();
}

/// A height offset (69): the value as "%7.3f", code and kind letter.
inline Bytes HeightOffset(std::string_view value, std::string_view code = "E ", char kind = 'V')
{
    return RvxBody(12).Chars(0, value).Chars(8, code).U8(10, static_cast<std::uint8_t>(kind)).Get();
}

/// A measurement group header (70): time of week in milliseconds and the
/// item count.
inline Bytes MeasurementHeader(double timeOfWeekMs, std::uint8_t count)
{
    return RvxBody(18).F64(0, timeOfWeekMs).U8(16, count).Get();
}

/// A measurement item (71); with a second part (72) when asked.
inline Bytes MeasurementItem(std::uint8_t satellite, bool secondPart)
{
    return RvxBody(30).U8(0, satellite).U8(1, secondPart ? 1 : 0).Get();
}

inline Bytes MeasurementSecond()
{
    return RvxBody(22).Get();
}

/// A satellite group header (80): the item count in the top byte.
inline Bytes SatelliteHeader(std::uint8_t count)
{
    return RvxBody(10).U32(0, static_cast<std::uint32_t>(count) << 24).Get();
}

inline Bytes SatelliteItem(std::uint8_t satellite)
{
    return RvxBody(20).U8(0, satellite).Get();
}

/// A GPS time (16): seconds of week and week.
inline Bytes GpsTime(float secondsOfWeek, std::int16_t week)
{
    return RvxBody(10).F32(0, secondsOfWeek).I16(4, week).Get();
}

}  // namespace velmor::test
