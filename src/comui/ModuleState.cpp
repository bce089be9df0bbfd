#include "comui/ModuleState.h"

#include <utility>

CtModuleState& CtModuleState::Application()
{
    static CtModuleState state;
    return state;
}

CtModuleState& CtModuleState::SharedLibrary()
{
    static CtModuleState state;
    return state;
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
    const std::shared_ptr<const tStringTable> table = GetResourceStrings();
    return table ? table->Get(id) : QString();
}
