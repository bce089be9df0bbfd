/*
 * Keeps one table from id to live client, entered by the constructor and left by the destructor.
 * PostResults sends only the id, and FindClient turns it back into a pointer or null. One mutex
 * guards registration, lookup and the sweep of EndAllRequests.
 */
#include "core/notify/MapServerClients.h"

#include "platform/user/Messages.h"

#include <map>
#include <mutex>

namespace {

/// The live clients by id. Clients come and go on the user-interface
/// thread; the lock keeps the table whole should one be made elsewhere.
struct tClientTable
{
    std::mutex lock;
    std::map<std::uint64_t, CMapServiceClient*> clients;
    std::uint64_t lastId = 0;
};

tClientTable& Table()
{
    static tClientTable s_table;
    return s_table;
}

}  // namespace

CMapServiceClient::CMapServiceClient()
{
    tClientTable& table = Table();
    const std::lock_guard<std::mutex> guard(table.lock);
    // Incremented before use, so the first client gets 1 and 0 stays free to mean none.
    m_id = ++table.lastId;
    table.clients.emplace(m_id, this);
}

CMapServiceClient::~CMapServiceClient()
{
    tClientTable& table = Table();
    const std::lock_guard<std::mutex> guard(table.lock);
    table.clients.erase(m_id);
}

bool CMapServiceClient::PostResults(QObject* window) const
{
    return plat::PostMessage(window, kResultsMessage, 0, static_cast<qintptr>(m_id));
}

void CMapServiceClient::EndAllRequests()
{
    tClientTable& table = Table();
    const std::lock_guard<std::mutex> guard(table.lock);
    // The lock is held across these calls and is not recursive: an EndRequests must not make,
    // destroy or look up a client on this thread.
    for (const auto& [id, client] : table.clients) {
        client->EndRequests();
    }
}

CMapServiceClient* CMapServiceClient::FindClient(qintptr id)
{
    if (id <= 0) {
        return nullptr;
    }
    tClientTable& table = Table();
    const std::lock_guard<std::mutex> guard(table.lock);
    const auto found = table.clients.find(static_cast<std::uint64_t>(id));
    return found == table.clients.end() ? nullptr : found->second;
}
