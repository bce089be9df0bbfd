/*
 * Loads string tables by kind and points a module state at each, remembering the pair so that it
 * can be undone on replacement or destruction.
 */
#include "comui/ResourceModules.h"

#include "comui/ModuleState.h"
#include "resources/ResourceFolder.h"

#include <utility>

namespace {

/// Points the state back at nothing, unless someone has replaced the table since.
void Release(CtModuleState& state, const std::shared_ptr<const tStringTable>& table)
{
    if (state.GetResourceStrings() == table) {
        state.SetResourceStrings(nullptr);
    }
}

}  // namespace

CtResourceModules::~CtResourceModules()
{
    // The states are held by plain pointer, so each must outlive its entry here.
    for (auto& [kind, library] : m_libraries) {
        Release(*library.state, library.table);
    }
}

bool CtResourceModules::Load(int kind, const QString& libraryName, CtModuleState* moduleState)
{
    QString error;
    std::shared_ptr<const tStringTable> table =
        tStringTable::Load(ResourceLibraryPath(libraryName), &error);
    // The old table is released only after this check, so a failed load leaves the kind as it was.
    if (!table) {
        m_lastError = error;
        return false;
    }
    m_lastError.clear();
    CtModuleState& state = moduleState != nullptr ? *moduleState : CtModuleState::SharedLibrary();
    if (const auto previous = m_libraries.find(kind); previous != m_libraries.end()) {
        Release(*previous->second.state, previous->second.table);
    }
    // Must come before the next line, which moves the table away.
    state.SetResourceStrings(table);
    m_libraries[kind] = tLibrary{std::move(table), &state};
    return true;
}
