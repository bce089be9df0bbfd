#include "platform/kernel/Services.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace plat {

namespace {

struct Table
{
    std::shared_mutex mutex;
    std::unordered_map<const void*, void*> services;  // guarded by mutex
};

Table& TheTable()
{
    // Never destroyed: lookups from static destructors of other files still
    // find a table (an empty one by then).
    static Table* s_table = new Table;
    return *s_table;
}

}  // namespace

void* Services::Exchange(Key key, void* service)
{
    Table& table = TheTable();
    const std::unique_lock lock(table.mutex);
    void*& slot = table.services[key.id];
    void* const previous = slot;
    slot = service;
    if (service == nullptr) {
        table.services.erase(key.id);
    }
    return previous;
}

void* Services::FindRaw(Key key)
{
    Table& table = TheTable();
    const std::shared_lock lock(table.mutex);
    const auto found = table.services.find(key.id);
    return found == table.services.end() ? nullptr : found->second;
}

void* Services::GetRaw(Key key)
{
    if (void* const service = FindRaw(key)) {
        return service;
    }
    // The name is the text of KeyOf's signature, "... [with T = CtRegistry]".
    std::fprintf(stderr, "velmor: a service is missing, the program cannot go on: %s\n", key.name);
    std::fflush(stderr);
    std::abort();
}

}  // namespace plat
