#pragma once

#include "resources/StringTable.h"

#include <QString>

#include <map>
#include <memory>

class CtModuleState;

/// Loads the resource libraries of the program and of this shared library.
/// A library is a string table file in the resource folder (ResourceFolder);
/// "WDVelRes.dll" is read from "WDVelRes.strings". A loaded library becomes
/// the resource handle of the given module state, or of this shared library's
/// own state when none is given. Destruction unloads them.
class CtResourceModules
{
public:
    /// Kinds the program loads: its own library and this library's.
    enum : int
    {
        kSharedLibrary = 5,
        kProgram = 7,
    };

    CtResourceModules() = default;
    ~CtResourceModules();

    CtResourceModules(const CtResourceModules&) = delete;
    CtResourceModules& operator=(const CtResourceModules&) = delete;

    /// Loads a library as the given kind, replacing an earlier one of that
    /// kind. A missing or damaged library fails and changes nothing.
    [[nodiscard]] bool Load(int kind,
                            const QString& libraryName,
                            CtModuleState* moduleState = nullptr);

    /// Why the last Load failed.
    [[nodiscard]] const QString& GetLastError() const { return m_lastError; }

    [[nodiscard]] bool IsLoaded(int kind) const { return m_libraries.count(kind) != 0; }

private:
    struct tLibrary
    {
        std::shared_ptr<const tStringTable> table;
        CtModuleState* state = nullptr;
    };

    std::map<int, tLibrary> m_libraries;
    QString m_lastError;
};
