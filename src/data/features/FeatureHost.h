#pragma once

#include "comui/coord/CoordinateSystem.h"

#include <QString>

#include <cstdint>
#include <source_location>

class tFeature;
class tNotInFeature;
class tProgramSettings;
class tEntryFile;

/// Feature events: code, feature, value.
enum tFeatureEventCode : std::int32_t
{
    kFeatureDeleted = 0,  ///< also a not-in-feature run removed, a note deleted
    kFeatureUndeleted = 1,
    kFeatureChanged = 4,    ///< positions, attributes or precision changed
    kFeatureMoved = 5,      ///< value: the old entry index
    kFeatureNested = 6,     ///< the nested state changed
    kFeatureCompleted = 7,  ///< closed, resolved, or a run finished; in the cache
    kFeatureOpened = 8,
    kFeatureAbandoning = 9,
    kFeaturePositionAdded = 10,  ///< value: the index of the new position
};

/// What features ask of the feature manager that owns them: references to
/// other features, deletion of typed features, the open depth at an entry,
/// the current not-in-feature run, re-keying, and the manager's events.
/// The feature manager implements it; references are taken and released in
/// the caller's name (file and line, not kept).
///
/// User-interface thread only.
class tFeatureHost
{
public:
    virtual ~tFeatureHost() = default;

    /// The data file that holds the features' entries.
    [[nodiscard]] virtual tEntryFile& GetEntryFile() = 0;
    /// "Max loop size" and "Offset method" for offset lines.
    [[nodiscard]] virtual const tProgramSettings& GetProgramSettings() const = 0;
    /// The current coordinate system, which new features take.
    [[nodiscard]] virtual CtCoordinateSystem GetCoordinateSystem() const = 0;
    /// The display style's text for values not given.
    [[nodiscard]] virtual QString GetEmptyValueText() const = 0;

    /// The feature of an entry with one more reference; null for -1 or an
    /// entry that makes no feature.
    [[nodiscard]] virtual tFeature* GetFeature(
        std::int32_t entryIndex,
        std::source_location caller = std::source_location::current()) = 0;
    /// Gives up the reference and nulls the holder's pointer.
    virtual void ReleaseFeature(tFeature*& feature,
                                std::source_location caller = std::source_location::current()) = 0;

    virtual void DeleteFeature(tFeature& feature) = 0;
    virtual void UndeleteFeature(tFeature& feature) = 0;

    /// The number of features open at the entry (0, 1 or 2).
    [[nodiscard]] virtual std::int32_t GetOpenDepth(std::int32_t entryIndex) = 0;

    virtual void Notify(std::int32_t code, tFeature* feature, std::int32_t value) = 0;

    /// Ends the current not-in-feature run and starts the given one (with a
    /// new reference) or a new empty one.
    virtual void StartNewNotInFeature(tNotInFeature* run) = 0;
    /// Re-keys a feature under a new identifying entry.
    virtual void SetFeatureEntry(tFeature& feature, std::int32_t entryIndex) = 0;
};
