#pragma once

#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/Position.h"
#include "data/features/Position.h"

#include <cstdint>
#include <memory>
#include <vector>

class tFeatureHost;
class tPositionEntry;
class tPositionReader;
class tEntryFile;
class tRVXDataFile;

/// A recorded item of the open data file, made from the entries between its
/// start and end entry: a note, point, Flagpin, line, area, a run of
/// positions logged outside features, or a feature still open. Features are
/// made, counted and released only by the feature manager (tFeatureHost).
///
/// The position list and the offset positions are made on first use and
/// dropped by ForgetDerivedData. Every position shares the feature's
/// coordinate system.
///
/// User-interface thread only.
class tFeature
{
public:
    enum Kind : std::int32_t
    {
        kKey = -1,  ///< the manager's search key
        kNote = 1,
        kPoint = 2,
        kFlagpin = 3,
        kLine = 4,
        kArea = 5,
        kNotInFeature = 6,
        kOpen = 7,
    };

    /// Entry kinds as features read them.
    static constexpr std::int32_t kEntryStart = 2;
    static constexpr std::int32_t kEntryPosition = 8;
    static constexpr std::int32_t kEntryEnd = 9;
    static constexpr std::int32_t kEntryNote = 10;
    static constexpr std::int32_t kEntrySegmentStart = 27;
    static constexpr std::int32_t kEntrySegmentEnd = 28;

    tFeature(tFeatureHost* host, CtCoordinateSystem system, std::int32_t kind);
    virtual ~tFeature();

    tFeature(const tFeature&) = delete;
    tFeature& operator=(const tFeature&) = delete;

    /// Kinds with a data-dictionary feature type (2, 3, 4, 5, 7).
    [[nodiscard]] virtual bool IsTypedFeature() const { return false; }
    /// Has positions and is not nested.
    [[nodiscard]] virtual bool IsTopLevelWithPositions() { return false; }
    [[nodiscard]] virtual bool IsDeleted() const { return false; }
    virtual void Delete() {}
    virtual void Undelete() {}
    [[nodiscard]] virtual bool ConnectsPositions() const { return false; }
    [[nodiscard]] virtual bool HasOffset() const { return false; }
    /// Undeletes every deleted position, renumbering as it goes; event 4
    /// when something changed.
    virtual void UndeleteAllPositions();
    /// Deletes the vertices of these numbers (each with its run); event 4.
    virtual void DeletePositions(const std::vector<std::int32_t>& numbers);
    /// Deletes the position at the index; with remove it leaves the list;
    /// `mark` deletes its entry with the second mark.
    virtual void DeletePosition(std::int32_t index, bool remove, bool mark = false);
    /// Undeletes the position at the index; the list is built again (a
    /// computed position only renumbers the later ones); event 4.
    virtual void UndeletePosition(std::int32_t index);
    /// Drops the position list and the offset positions.
    virtual void ForgetDerivedData();
    /// Adds the position to the data file as a new entry (marked deleted
    /// when asked) and to the list with the next number; event 10 with its
    /// index unless the file is being read. False when the store failed.
    virtual bool AppendPositionRecord(tPositionEntry& record, bool deleted);

    [[nodiscard]] std::int32_t GetKind() const { return m_kind; }
    [[nodiscard]] std::int32_t GetEntryIndex() const { return m_entryIndex; }
    void SetEntryIndex(std::int32_t index) { m_entryIndex = index; }
    [[nodiscard]] tFeatureHost* GetHost() const { return m_host; }
    /// The data file that holds the feature's entries.
    [[nodiscard]] tEntryFile& GetEntryFile() const;
    /// The same file whole, for the program above the features.
    [[nodiscard]] tRVXDataFile& GetDataFile() const;
    [[nodiscard]] const CtCoordinateSystem& GetCoordinateSystem() const { return m_system; }
    /// Every position and offset position takes the system, and the feature
    /// keeps it for later ones.
    void SetCoordinateSystem(const CtCoordinateSystem& system);

    /// Reference count, kept by the manager.
    [[nodiscard]] std::int32_t GetRefCount() const { return m_refCount; }
    void AddRef() { ++m_refCount; }
    /// The count after the release.
    std::int32_t Release() { return --m_refCount; }

    /// The position list, made on first use.
    [[nodiscard]] tPositionList& GetPositions();
    [[nodiscard]] tPosition* GetPosition(std::int32_t index);
    [[nodiscard]] std::int32_t GetPositionCount();
    /// Null for a deleted feature or an empty list.
    [[nodiscard]] tPosition* GetFirstPosition();
    /// 0 for an empty list; else the last position's number when it is
    /// deleted, otherwise that number plus 1.
    [[nodiscard]] std::int32_t GetNextPositionNumber();
    /// Index of the position with that entry index, or -1.
    [[nodiscard]] std::int32_t FindPositionByKey(std::int32_t entryIndex);
    /// The first index at or after start whose number equals start, that is
    /// not deleted and is not an averaged position of no positions; -1.
    [[nodiscard]] std::int32_t FindNextSegmentStart(std::int32_t start);

    /// The offset position of a position number, or null.
    [[nodiscard]] const CtPosition* GetOffsetCoordinate(std::int32_t number);
    /// Whether the position list exists (tests and the manager).
    [[nodiscard]] bool HasPositionList() const { return m_positions != nullptr; }

protected:
    /// Builds the position list (an empty one by default).
    [[nodiscard]] virtual std::unique_ptr<tPositionList> MakePositionList();
    /// Builds the offset positions (none by default).
    [[nodiscard]] virtual std::unique_ptr<std::vector<CtPosition>> MakeCoordinateList();

    /// The positions the feature's walk yields, each by itself, numbered.
    [[nodiscard]] std::unique_ptr<tPositionList> BuildPlainList(std::size_t room);
    /// An offset list of the one point, in the feature's system.
    [[nodiscard]] std::unique_ptr<std::vector<CtPosition>> MakeSingleCoordinate(
        const tPoint3& point) const;

    /// Event 4 on the feature.
    void NotifyChanged();
    void SetPositionList(std::unique_ptr<tPositionList> list) { m_positions = std::move(list); }
    [[nodiscard]] tPositionList* PeekPositions() const { return m_positions.get(); }
    void DropCoordinateList() { m_coordinates.reset(); }
    [[nodiscard]] bool AreFiguresComputed() const { return m_figuresComputed; }
    void SetFiguresComputed(bool computed) { m_figuresComputed = computed; }

private:
    tFeatureHost* m_host;  // not owned
    CtCoordinateSystem m_system;
    std::unique_ptr<tPositionList> m_positions;
    // Makes the positions appended to the list, keeping the precision and
    // record-43 entries they name between appends; dropped with the list.
    std::unique_ptr<tPositionReader> m_appendReader;
    std::unique_ptr<std::vector<CtPosition>> m_coordinates;
    bool m_coordinatesMade = false;
    bool m_figuresComputed = false;
    std::int32_t m_entryIndex = -1;
    std::int32_t m_kind;
    std::int32_t m_refCount = 0;
};
