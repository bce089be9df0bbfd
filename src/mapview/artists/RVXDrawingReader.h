#pragma once

#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/PositionAverager.h"
#include "core/values/Point3.h"
#include "data/rvx/RVXRecordReader.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class tDisplayList;
class tFillStyle;
class tLayer;
class tLineStyleBase;
class tPointStyle;
class tRVXOffsetRecord;
class tRVXQualityRecord;
class tStyle;

/// Draws a data file straight into a map display list, record by record,
/// without features, positions or a feature store: the data file shown as a
/// background.
///
/// Point features become symbol items at their averaged place, lines line
/// items, areas filled items, Flagpins symbol items placed by time between
/// the positions before and after them (when neither is more than the
/// Flagpin limit away), and the runs of positions outside features lines.
/// Averaged segments (86 to 87) become one vertex. Offsets are applied as
/// the feature model applies them: a point by its bearing from north, a
/// Flagpin along the direction from the position before to the one after,
/// a line or area through the offset-line builder; an offset record with its
/// three extra values set adds those instead. Items go into generic layers
/// in generic styles, or those a subclass's GetStyles gives by feature name.
///
/// Feature names come from the file's data dictionary: its items are read
/// as they come, or, at the first feature start while none are known, by a
/// pass of their own over the whole file, after which the read goes on where
/// it was. A file whose dictionary has no feature type stops there with
/// kStatusNoFeatureTypes.
///
/// Positions and offsets that are not finite count as unset: they are never
/// drawn, averaged or given to a geodesic. A feature whose offset fails, or
/// that has too few places (a point none, a line none, an area fewer than
/// three), is dropped; a line with one place is a zero-length line.
class tRVXDrawingReader : public tRVXRecordReader
{
public:
    /// The feature kinds of GetStyles.
    static constexpr std::int32_t kPointKind = 1;
    static constexpr std::int32_t kLineKind = 2;
    static constexpr std::int32_t kAreaKind = 3;
    static constexpr std::int32_t kFlagpinKind = 4;
    static constexpr std::int32_t kOutsideKind = 999;

    /// The first record is not a file header, or the file's dictionary names
    /// no feature type.
    static constexpr std::int32_t kStatusNoFeatureTypes = static_cast<std::int32_t>(0x8116006cu);
    /// Read's answer when the progress callback or IsCancelled stopped it.
    static constexpr std::int32_t kCancelled = 2;

    /// The name of the runs of positions outside features.
    static constexpr const char* kOutsideName = "Not In Feature";

    /// Answers false to stop the read; receives the file position after
    /// each record.
    using tProgressCallback = std::function<bool(std::int64_t position)>;

    /// The file and the display list must outlive the reader. Offsets are
    /// computed on the system's ellipsoid.
    tRVXDrawingReader(tRVXFile& file, tDisplayList& displayList, CtCoordinateSystem system);
    ~tRVXDrawingReader() override;

    /// Reads the file from its position: 0, kCancelled, or the failure
    /// status of the record library (with GetErrorOffset).
    [[nodiscard]] std::int32_t Read();

    void SetProgress(tProgressCallback progress) { m_progress = std::move(progress); }
    /// Seconds a Flagpin may lie from the positions it is placed between
    /// (5 by default).
    void SetFlagpinLimit(double seconds) { m_flagpinLimit = seconds; }
    /// The offset-line method (0 plain, any other weighted; 1 by default) and
    /// loop limit (100 by default) of the program settings.
    void SetOffsetParameters(std::int32_t method, std::int32_t maxLoopSize)
    {
        m_offsetMethod = method;
        m_maxLoopSize = maxLoopSize;
    }

    /// The generic layer and styles of a kind, made on first use.
    [[nodiscard]] tLayer* GetGenericLayer(std::int32_t kind);
    [[nodiscard]] tStyle* GetGenericStyle(std::int32_t kind);
    [[nodiscard]] tStyle* GetGenericFillStyle();

protected:
    [[nodiscard]] int EndRead() override;
    [[nodiscard]] int ProcessRecord(tRVXRecord& record, bool flag) override;
    [[nodiscard]] bool SkipRecord(std::uint16_t type, bool flag) override;

    /// The layer and styles of a feature: by default the generic ones of
    /// the kind (a point or Flagpin its symbol style; a line, run or area
    /// its line style, an area its fill style too). A null answer is
    /// replaced by the generic one, except the symbol style of a line or
    /// area: given, it marks every vertex.
    virtual void GetStyles(const std::string& name,
                           const std::string& code,
                           std::int32_t kind,
                           tLayer*& layer,
                           tPointStyle*& symbol,
                           tLineStyleBase*& line,
                           tFillStyle*& fill);
    /// The display point of a place: (longitude, latitude).
    [[nodiscard]] virtual tPoint3 ToDisplay(const tPoint3& place) const;
    [[nodiscard]] virtual bool IsCancelled() const { return false; }

private:
    /// What a feature start saves of the feature around it, put back at its
    /// end.
    struct tOpenFrame
    {
        std::int32_t type;
        std::string name;
        std::string code;
        std::unique_ptr<tRVXOffsetRecord> offset;
        std::optional<std::vector<tPoint3>> points;
    };

    struct tPendingFlagpin
    {
        std::string name;
        std::string code;
        double time;
        std::unique_ptr<tRVXOffsetRecord> offset;
    };

    /// Records of the types drawn or read for names, not flagged deleted.
    [[nodiscard]] static bool IsDrawingRecord(std::uint16_t type, bool flag);
    [[nodiscard]] bool ReadNames();
    int OnFeatureStart(const tRVXRecord& record);
    void OnFeatureEnd();
    void OnPosition(const tRVXRecord& record);
    void ResolveFlagpins(const tPoint3& place, double time);
    void AddToAverager(const tPoint3& place, double time);

    void DrawPoint(const std::string& name,
                   const std::string& code,
                   std::int32_t kind,
                   const tPoint3& place,
                   const tRVXOffsetRecord* offset,
                   const tPoint3* before,
                   const tPoint3* after);
    void DrawLine(const std::string& name,
                  const std::string& code,
                  std::int32_t kind,
                  std::vector<tPoint3> points,
                  const tRVXOffsetRecord* offset);
    void FlushRun();
    void Styles(const std::string& name,
                const std::string& code,
                std::int32_t kind,
                tLayer*& layer,
                tPointStyle*& symbol,
                tLineStyleBase*& line,
                tFillStyle*& fill);
    /// Moves the places by an offset record; false when the offset fails.
    [[nodiscard]] bool ApplyOffset(std::vector<tPoint3>& places,
                                   const tRVXOffsetRecord& offset,
                                   bool closed,
                                   const tPoint3* before,
                                   const tPoint3* after) const;

    tDisplayList& m_list;
    CtCoordinateSystem m_system;

    // The names of the dictionary's feature types by code.
    std::map<std::string, std::string> m_names;
    bool m_namesPassDone = false;

    tPoint3 m_basePoint;
    bool m_haveLast = false;
    tPoint3 m_lastPlace;
    double m_lastTime = 0.0;
    double m_currentTime = 0.0;

    std::int32_t m_type = kOutsideKind;
    std::string m_name;
    std::string m_code = "    ";
    std::vector<tOpenFrame> m_frames;
    std::optional<std::vector<tPoint3>> m_points;
    std::unique_ptr<tRVXOffsetRecord> m_offset;
    double m_flagpinTime = 0.0;

    CtPositionAverager m_averager;
    bool m_averaging = false;
    std::unique_ptr<tRVXQualityRecord> m_quality;

    std::vector<tPendingFlagpin> m_flagpins;
    double m_flagpinLimit = 5.0;
    std::int32_t m_offsetMethod = 1;
    std::int32_t m_maxLoopSize = 100;

    tProgressCallback m_progress;
    bool m_cancelled = false;
    bool m_firstRecord = true;

    // Generic layers and styles by kind index (point, line, area, Flagpin,
    // outside); styles belong to the display list, layers join it.
    std::array<tLayer*, 5> m_layers{};
    std::array<tStyle*, 5> m_styles{};
    tStyle* m_fill = nullptr;
};
