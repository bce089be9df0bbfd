#pragma once

#include "shell/common/OptionalString.h"

#include <memory>

class CtRegistry;
class tCoordSysSettings;
class tFileLocations;
class tProgramSettings;

/// The program's one settings hub: it owns the settings groups, loads them
/// all at start-up and saves those that are written at exit. Other code
/// reaches it through the program-wide accessor and reads the group it needs.
///
/// The hub works on the registry helper it is given, which outlives it.
/// User-interface thread.
class tCommonSettings
{
public:
    explicit tCommonSettings(CtRegistry& registry);
    virtual ~tCommonSettings();

    tCommonSettings(const tCommonSettings&) = delete;
    tCommonSettings& operator=(const tCommonSettings&) = delete;

    /// Makes and loads every group in order. Unset on success; set, with the
    /// text for the user, when a group could not be loaded.
    [[nodiscard]] tOptionalString LoadAll();

    /// Writes the program settings and the current coordinate system. Does nothing before LoadAll,
    /// so that a start that ended early never writes defaults over stored settings.
    void SaveAll();

    /// The groups; each exists once LoadAll made it.
    [[nodiscard]] tProgramSettings& GetProgramSettings() const;
    [[nodiscard]] tFileLocations& GetFileLocations() const;
    /// Made by LoadAll; its system comes later in start-up (Create).
    [[nodiscard]] tCoordSysSettings& GetCoordSysSettings() const;

private:
    CtRegistry& m_registry;
    std::unique_ptr<tProgramSettings> m_programSettings;
    std::unique_ptr<tCoordSysSettings> m_coordSysSettings;
    std::unique_ptr<tFileLocations> m_fileLocations;
};
