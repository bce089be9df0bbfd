#pragma once

#include "core/values/OptionalString.h"
#include "platform/kernel/HookScope.h"

#include <functional>
#include <memory>

class CtRegistry;
class tCoordSysSettings;
class tDisplayStyle;
class tFileLocations;
class tProgramSettings;
class tProjectList;
class tUnitsSettings;

/// The program's one settings hub: it owns the settings groups, loads them
/// all at start-up and saves those that are written at exit, in one write of
/// the settings file. Other code reaches it through the program-wide
/// accessor and reads the group it needs. Only SaveAll writes: the hub's
/// destructor does not, so settings are saved once at exit.
///
/// The map display state and the time-line settings belong to libraries
/// above this one: the hub makes them with the makers those libraries
/// register (tMakerScope) and only owns them; without a maker the group
/// stays empty.
///
/// The hub works on the registry helper it is given, which outlives it.
/// User-interface thread.
class tCommonSettings
{
public:
    /// A group the hub owns but whose type lives in a library above it.
    class tOwnedGroup
    {
    public:
        virtual ~tOwnedGroup() = default;
    };
    using tGroupMaker = std::function<std::unique_ptr<tOwnedGroup>()>;

    explicit tCommonSettings(CtRegistry& registry);
    /// Saves (SaveAll), then deletes the groups in member order.
    virtual ~tCommonSettings();

    tCommonSettings(const tCommonSettings&) = delete;
    tCommonSettings& operator=(const tCommonSettings&) = delete;

    /// The two upper groups.
    enum class tUpperGroupKind
    {
        kMapState,
        kTimeLine,
    };
    /// Registers the maker of an upper group while the scope lives; the
    /// maker before (usually none) comes back when it ends.
    class tMakerScope
    {
    public:
        tMakerScope(tUpperGroupKind kind, tGroupMaker maker);

    private:
        plat::HookScope<tGroupMaker> m_scope;
    };

    /// Makes and loads every group in order. Unset on success; set, with the
    /// text for the user, when a group could not be loaded (the later groups
    /// are then not made). A project list that cannot be used is reported in
    /// an information box without owner and replaced by an empty one;
    /// start-up goes on.
    [[nodiscard]] tOptionalString LoadAll();

    /// Writes the program settings and the current coordinate system, all in one
    /// write. Does nothing before
    /// LoadAll, so that a start that ended early never writes defaults over
    /// stored settings. Unset on success; set, with the text for the user
    /// (naming the settings folder and the reason), when they could not be
    /// written.
    [[nodiscard]] tOptionalString SaveAll();

    /// The groups; each exists once LoadAll made it.
    [[nodiscard]] tProgramSettings& GetProgramSettings() const;
    [[nodiscard]] tUnitsSettings& GetUnitsSettings() const;
    [[nodiscard]] tDisplayStyle& GetDisplayStyle() const;
    [[nodiscard]] tFileLocations& GetFileLocations() const;
    [[nodiscard]] tProjectList& GetProjectList() const;
    /// Made by LoadAll; its system comes later in start-up (Create).
    [[nodiscard]] tCoordSysSettings& GetCoordSysSettings() const;
    /// The upper groups; null while no maker was registered.
    [[nodiscard]] tOwnedGroup* GetMapState() const { return m_mapState.get(); }
    [[nodiscard]] tOwnedGroup* GetTimeLineSettings() const { return m_timeLineSettings.get(); }

private:
    CtRegistry& m_registry;
    // In member order: the destructor deletes them in this order.
    std::unique_ptr<tProgramSettings> m_programSettings;
    std::unique_ptr<tUnitsSettings> m_unitsSettings;
    std::unique_ptr<tDisplayStyle> m_displayStyle;
    std::unique_ptr<tCoordSysSettings> m_coordSysSettings;
    std::unique_ptr<tOwnedGroup> m_mapState;
    std::unique_ptr<tOwnedGroup> m_timeLineSettings;
    std::unique_ptr<tFileLocations> m_fileLocations;
    std::unique_ptr<tProjectList> m_projectList;
};
