#pragma once

#include "comui/coord/Position.h"
#include "comui/time/Time.h"
#include "core/values/Point3.h"
#include "core/values/Precision.h"
#include "data/entries/PrecisionSummary.h"
#include "platform/kernel/Unset.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class tFeature;
class tPositionEntry;

/// The satellite numbers of a position's precision entry; an averaged vertex
/// keeps the union of its positions' lists, so there is room for 32.
struct tPositionValueList
{
    static constexpr std::size_t kCapacity = 32;

    std::int32_t count = 0;
    std::array<std::int16_t, kCapacity> values{};

    [[nodiscard]] bool Contains(std::int16_t value) const;
    /// Adds a value that the list lacks while there is room; false when the
    /// list is full.
    bool AddMissing(std::int16_t value);
};

/// The optional parts of a position; a position holds them only when it has
/// at least one, so a plain position costs no more than its fixed members.
struct tPositionExtras
{
    std::optional<tPrecision> quality;
    /// The first four floats of the record-43 entry the position names.
    std::optional<std::array<float, 4>> values;
    std::optional<tPositionValueList> valueList;

    [[nodiscard]] bool IsEmpty() const { return !quality && !values && !valueList; }
};

/// One position of a feature, made from a position entry, or computed (entry
/// index -1). It keeps its place as WGS 84 latitude, longitude (radians) and
/// height (metres, 1e308 unset) and shares its feature's coordinate system,
/// which makes the position objects on request.
///
/// Position numbers count only positions that are not deleted.
class tPosition
{
public:
    static constexpr std::int32_t kKind = 0;

    /// A computed position of the feature: unset place, no entry.
    explicit tPosition(tFeature* feature);
    /// From a position entry: place, time, flags, the quality block when the
    /// entry has one, the deleted mark as the entry's.
    tPosition(tFeature* feature, const tPositionEntry& entry, bool deleted);
    virtual ~tPosition();

    tPosition(const tPosition&) = delete;
    tPosition& operator=(const tPosition&) = delete;

    /// The position itself when it is of the kind (0 for every position).
    [[nodiscard]] virtual tPosition* QueryKind(std::int32_t kind);
    [[nodiscard]] virtual std::int32_t GetKind() const { return kKind; }
    /// Marks the entry deleted in the data file, with the second mark when
    /// asked, and sets the deleted flag. The include-run flag matters to
    /// averaged positions.
    virtual void Delete(bool includeRun, bool mark);
    /// Clears the entry's mark and the deleted flag.
    virtual void Undelete();

    [[nodiscard]] tFeature* GetFeature() const { return m_feature; }
    /// A feature that adopts the position.
    void SetFeature(tFeature* feature) { m_feature = feature; }
    [[nodiscard]] std::int32_t GetNumber() const { return m_number; }
    void SetNumber(std::int32_t number) { m_number = number; }
    [[nodiscard]] std::int32_t GetEntryIndex() const { return m_entryIndex; }
    void SetEntryIndex(std::int32_t index) { m_entryIndex = index; }
    [[nodiscard]] bool IsDeleted() const { return m_deleted; }
    void SetDeleted(bool deleted) { m_deleted = deleted; }

    /// WGS 84 latitude, longitude and height as stored.
    [[nodiscard]] tPoint3 GetPoint() const { return {m_latitude, m_longitude, m_height}; }
    void SetPoint(const tPoint3& point);
    /// The place is set and finite.
    [[nodiscard]] bool HasPlace() const;
    /// The position object in the feature's coordinate system.
    [[nodiscard]] CtPosition GetPositionObject() const;
    /// The position as shown: the offset position of the feature when it has
    /// an offset and one for this position's number, else the own one.
    [[nodiscard]] CtPosition GetCoordinates() const;

    [[nodiscard]] const CtTime& GetTime() const { return m_time; }
    void SetTime(const CtTime& time) { m_time = time; }
    [[nodiscard]] std::int32_t GetFlags() const { return m_flags; }
    void SetFlags(std::int32_t flags) { m_flags = flags; }

    [[nodiscard]] tPrecisionSummary GetSummary() const;
    void SetSummary(const tPrecisionSummary& summary);

    /// The optional parts; null when absent.
    [[nodiscard]] const tPrecision* GetQuality() const;
    [[nodiscard]] const std::array<float, 4>* GetValues() const;
    [[nodiscard]] const tPositionValueList* GetValueList() const;
    void SetQuality(const tPrecision& quality);
    void SetValues(const std::array<float, 4>& values);
    void SetValueList(const tPositionValueList& list);
    /// Copies every optional part of another position.
    void CopyExtras(const tPosition& other);

    /// 1-sigma horizontal and vertical precision of the quality block;
    /// 1e308 when absent or unset.
    [[nodiscard]] double GetHorizontalPrecision() const;
    [[nodiscard]] double GetVerticalPrecision() const;

    [[nodiscard]] std::int32_t GetSourceFileEntry() const { return m_sourceFileEntry; }
    void SetSourceFileEntry(std::int32_t entry) { m_sourceFileEntry = entry; }
    /// The text of the source-file entry, or the empty-value text.
    [[nodiscard]] QString GetText() const;

protected:
    /// Marks or clears one entry in the data file.
    void MarkEntry(std::int32_t index, bool deleted, bool mark) const;

private:
    tPositionExtras& Extras();

    tFeature* m_feature;  // not owned
    double m_latitude = kUnset;
    double m_longitude = kUnset;
    double m_height = kUnset;
    CtTime m_time;
    std::int32_t m_number = 0;
    std::int32_t m_entryIndex = -1;
    std::int32_t m_flags = 0;
    std::int32_t m_sourceFileEntry = -1;
    std::int32_t m_summaryMode = 0;
    std::uint8_t m_summaryCount = 0;
    std::uint8_t m_summaryFlag = 0;
    bool m_deleted = false;
    std::unique_ptr<tPositionExtras> m_extras;
};

/// A run of positions averaged into one vertex, or the one averaged position
/// of a point feature. Its entry index is its first entry.
class tAveragedPosition : public tPosition
{
public:
    static constexpr std::int32_t kKind = 1;

    explicit tAveragedPosition(tFeature* feature);

    [[nodiscard]] tPosition* QueryKind(std::int32_t kind) override;
    [[nodiscard]] std::int32_t GetKind() const override { return kKind; }
    /// Marks the first and last entries, and with includeRun every position
    /// entry strictly between them.
    void Delete(bool includeRun, bool mark) override;
    void Undelete() override;

    [[nodiscard]] std::int32_t GetAveragedCount() const { return m_count; }
    void SetAveragedCount(std::int32_t count) { m_count = count; }
    [[nodiscard]] double GetWeightSum() const { return m_weightSum; }
    void SetWeightSum(double sum) { m_weightSum = sum; }
    [[nodiscard]] std::int32_t GetFirstEntry() const { return m_firstEntry; }
    [[nodiscard]] std::int32_t GetLastEntry() const { return m_lastEntry; }
    void SetEntries(std::int32_t first, std::int32_t last);

    /// A position entry strictly between the first and last entry is deleted.
    [[nodiscard]] bool HasDeletedInnerPosition() const;

private:
    void ChangeInner(bool deleted, bool mark) const;

    std::int32_t m_count = 0;
    double m_weightSum = 0.0;
    std::int32_t m_firstEntry = -1;
    std::int32_t m_lastEntry = -1;
};

/// The positions of a feature, owned.
using tPositionList = std::vector<std::unique_ptr<tPosition>>;
