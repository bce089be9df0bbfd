/*
 * Finds the two module states through the installed CtModuleStates service and guards each state's
 * string table with its mutex.
 */
#include "comui/ModuleState.h"

#include "comui/ModuleStates.h"
#include "platform/kernel/Services.h"

#include <utility>

CtModuleState& CtModuleState::Application()
{
    return plat::Services::Get<CtModuleStates>().application;
}

CtModuleState& CtModuleState::SharedLibrary()
{
    return plat::Services::Get<CtModuleStates>().sharedLibrary;
}

void CtModuleState::SetResourceStrings(std::shared_ptr<const tStringTable> table)
{
    const std::scoped_lock lock(m_mutex);
    m_strings = std::move(table);
}

std::shared_ptr<const tStringTable> CtModuleState::GetResourceStrings() const
{
    const std::scoped_lock lock(m_mutex);
    return m_strings;
}

QString CtModuleState::LoadString(int id) const
{
    // Holding its own reference keeps the table alive during the lookup, which runs outside the
    // lock, even if another thread replaces it.
    const std::shared_ptr<const tStringTable> table = GetResourceStrings();
    return table ? table->Get(id) : QString();
}
