#pragma once

// The data files the reader's tests open, built record by record: each has a
// copy in tests/fixtures/data/survey/ (see its README) that a test compares
// with the builder, and which seeds the fuzz target of the open.

#include "data/support/SurveyBytes.h"

#include <string>
#include <vector>

namespace velmor::test {

// 2030-06-01 12:00:00 UTC, the base time of the fixtures.
inline constexpr std::int32_t kStart = 1906545600;
// The reference point: 52 degrees north, 5 east, 10 m.
inline constexpr double kLatitude = 0.907571211037051;
inline constexpr double kLongitude = 0.0872664625997165;

/// The dictionary of the fixtures: a point type with a number and a text
/// attribute, a line type with a menu attribute, an area type.
inline RvxBytes& SurveyDictionary(RvxBytes& file)
{
    return file.Record(51, DictHeader("Survey"))
        .Record(52, DictItem("POLE", "Pole", 0x21, "    "))
        .Record(52, DictItem("HGHT", "Height", 0x41, "POLE", 1, 1))
        .Record(54, DictDefinition(1, 0xcb, 1, 0))
        .Record(52, DictItem("NAME", "Name", 0x41, "POLE", 1, 2))
        .Record(54, DictDefinition(2, 0xcb, 2, 6))
        .Record(52, DictItem("ROAD", "Road", 0x22, "    "))
        .Record(52, DictItem("SURF", "Surface", 0x42, "ROAD", 1, 3))
        .Record(52, DictItem("ASPH", "Asphalt", 0x00, "SURF"))
        .Record(52, DictItem("GRVL", "Gravel", 0x00, "SURF"))
        .Record(52, DictItem("PARK", "Park", 0x24, "    "))
        .Record(53, kDictEnd);
}

inline RvxBytes SurveyHeader()
{
    RvxBytes file;
    file.Record(255, FileHeader(kStart, kLatitude, kLongitude, 10.0));
    return file;
}

/// Every kind of record the reader handles, in and out of features.
inline Bytes FullSurvey()
{
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file)
        .Record(69, HeightOffset("  1.500"))
        .Record(16, GpsTime(388800.0F, 2163))
        .Record(29, Position(0.001F, 0.002F, 3.0F, 1.0F))
        .Record(22, Quality(2.0F, 1.5F))
        .Record(29, Position(0.001F, 0.002F, 3.0F, 2.0F))  // quality of its own time
        .Record(22, Quality(3.5F))
        .Record(29, Position(0.001F, 0.002F, 3.0F, 3.0F))        // a quality of another time
        .Record(29, Position(0.001F, 0.002F, 3.0F, 4.0F, 0x08))  // height not offset
        .Record(48, FeatureStart(1, 5.0F))
        .Record(50, Code("POLE", 5.0F))
        .Record(251, NumberValue("HGHT", 5.0F, 12.5))
        .Record(249, TextValue("NAME", 5.5F, "  Old oak tree  "))
        .Record(29, Position(0.003F, 0.004F, 1.0F, 5.5F))
        .Record(29, Position(0.003F, 0.004F, 1.0F, 6.0F))
        .Record(49, FeatureEnd())
        .Record(48, FeatureStart(2, 7.0F))
        .Record(50, Code("ROAD", 7.0F))
        .Record(50, Code("GRVL", 7.5F))
        .Record(86, SegmentStart())
        .Record(29, Position(0.005F, 0.006F, 1.0F, 8.0F))
        .Record(29, Position(0.005F, 0.006F, 1.0F, 9.0F))
        .Record(87, SegmentEnd())
        .Record(29, Position(0.007F, 0.008F, 1.0F, 10.0F))
        .Record(49, FeatureEnd())
        .Record(48, FeatureStart(3, 11.0F))
        .Record(50, Code("PARK", 11.0F))
        .Record(29, Position(0.0F, 0.0F, 1.0F, 11.0F))
        .Record(29, Position(0.001F, 0.0F, 1.0F, 12.0F))
        .Record(29, Position(0.0F, 0.001F, 1.0F, 13.0F))
        .Record(49, FeatureEnd())
        .Record(250, Text("A plain note"))
        .Record(250, Text(":a colon note"))
        .Record(250, Text("***C:\\field\\day2.rvx***"))
        .Record(250, Text("Deleted note"), DeletedFrame())
        .Record(29, Position(0.0F, 0.0F, 1.0F, 14.0F), DeletedFrame())
        .Record(70, MeasurementHeader(388814000.0, 2))
        .Record(71, MeasurementItem(3, false))
        .Record(71, MeasurementItem(5, true))
        .Record(72, MeasurementSecond())
        .Record(81, SatelliteItem(9))  // no group waits for it
        .Record(80, SatelliteHeader(2))
        .Record(81, SatelliteItem(1))
        .Record(81, SatelliteItem(2))
        .Record(0x123, RvxBody(6).U16(0, 7).Get());  // a type nobody knows

    return file.Get();
}

/// A waypoint file: its dictionary is a single "ZAAA" point type with one
/// "ZAAB" text attribute.
inline Bytes WaypointFile()
{
    RvxBytes file;
    file.Record(255, FileHeader(kStart, kLatitude, kLongitude, 0.0, "Waypoint file from Velmor"))
        .Record(51, DictHeader("Waypoints"))
        .Record(52, DictItem("ZAAA", "Waypoint", 0x21, "    "))
        .Record(52, DictItem("ZAAB", "Name", 0x41, "ZAAA", 1, 1))
        .Record(53, kDictEnd);
    return file.Get();
}

struct tSurveyFixture
{
    std::string name;
    Bytes bytes;
};

/// The fixtures by file name.
inline std::vector<tSurveyFixture> SurveyFixtures()
{
    return {
        {"header-only.rvx", SurveyHeader().Get()},
        {"full-survey.rvx", FullSurvey()},
        {"dictionary-first.rvx", RvxBytes().Record(51, DictHeader("D")).Record(53, kDictEnd).Get()},
        {"waypoint-dictionary.rvx", WaypointFile()},
        {"cut-body.rvx", SurveyHeader().Record(29, Position(0, 0, 0, 1), CutFrame(10)).Get()},
    };
}

}  // namespace velmor::test
