/*
 * Answers from the application's string table, or else with a placeholder and one warning per id.
 */
#include "core/messages/ResString.h"

#include "comui/ModuleState.h"

#include <QSet>

#include <mutex>

QString LoadResString(int id)
{
    const std::shared_ptr<const tStringTable> table =
        CtModuleState::Application().GetResourceStrings();
    if (table && table->Contains(id)) {
        return table->Get(id);
    }
    static std::mutex s_mutex;
    static QSet<int> s_reported;
    // The lock lasts to the end of the if, so check and insert are one step and two threads cannot
    // both report an id.
    if (const std::scoped_lock lock(s_mutex); !s_reported.contains(id)) {
        s_reported.insert(id);
        qWarning("Resource text %d is missing from %s", id,
                 table ? qPrintable(table->GetSource()) : "the program (no library is loaded)");
    }
    return QStringLiteral("[missing text %1]").arg(id);
}
