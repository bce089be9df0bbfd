#pragma once

#include "resources/StringTable.h"

#include <memory>
#include <mutex>

/// The state of a module (the program, or this shared library): here only
/// its resource handle, the string table its texts are looked up in. The
/// resource-library loader points it at a loaded library; LoadResString reads
/// the application's. Texts may be read from any thread.
class CtModuleState
{
public:
    /// The program's module state, of the installed CtModuleStates.
    [[nodiscard]] static CtModuleState& Application();

    /// This shared library's own module state, of the installed CtModuleStates.
    [[nodiscard]] static CtModuleState& SharedLibrary();

    void SetResourceStrings(std::shared_ptr<const tStringTable> table);
    [[nodiscard]] std::shared_ptr<const tStringTable> GetResourceStrings() const;

    /// The text of an id in the current table; empty for an unknown id or
    /// while no library is loaded.
    [[nodiscard]] QString LoadString(int id) const;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const tStringTable> m_strings;  // guarded by m_mutex
};
