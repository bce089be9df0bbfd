#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace plat {

/// The one registry of the program-wide services: the objects that code deep
/// in the libraries reaches without being handed them (the settings hub, the
/// registry helper, the coordinate-system store, the message-box handler, the
/// progress host, the resource texts, ...). A service is keyed by its type.
///
/// Services are put in place only through a ServiceScope, by the application
/// at start-up and by tests in the same way, and taken out when the scope
/// ends; nothing here owns a service. Lookups may come from any thread (a
/// worker reads the resource texts); installing and removing happens on the
/// user-interface thread while no worker runs.
class Services
{
public:
    /// The installed service of the type, or null when there is none: for
    /// services that the code may run without (the progress host).
    template <class T>
    [[nodiscard]] static T* Find()
    {
        return static_cast<T*>(FindRaw(KeyOf<T>()));
    }

    /// The installed service of the type. A missing one is a fault of the
    /// program, in every build: it ends the process with the type's name on
    /// standard error instead of running on with a null object.
    template <class T>
    [[nodiscard]] static T& Get()
    {
        return *static_cast<T*>(GetRaw(KeyOf<T>()));
    }

private:
    template <class T>
    friend class ServiceScope;

    /// What names a service type: an address unique to the type (a service
    /// may be an incomplete type where it is looked up) and, for the message
    /// about a missing one, a text that holds the type's name.
    struct Key
    {
        const void* id;
        const char* name;
    };

    template <class T>
    [[nodiscard]] static Key KeyOf()
    {
        static const char s_id = 0;
        return Key{&s_id, __PRETTY_FUNCTION__};
    }

    /// Puts the service of a type in place and answers the one it replaces.
    static void* Exchange(Key key, void* service);
    [[nodiscard]] static void* FindRaw(Key key);
    [[nodiscard]] static void* GetRaw(Key key);
};

/// Installs a service for as long as the scope lives and puts back the one it
/// replaced (usually none) when it ends. Scopes end in the reverse order of
/// their making; the service must outlive its scope.
template <class T>
class ServiceScope
{
public:
    explicit ServiceScope(T& service)
        : m_previous(static_cast<T*>(Services::Exchange(Services::KeyOf<T>(), &service)))
    {}

    ~ServiceScope() { (void)Services::Exchange(Services::KeyOf<T>(), m_previous); }

    ServiceScope(const ServiceScope&) = delete;
    ServiceScope& operator=(const ServiceScope&) = delete;

private:
    T* m_previous;
};

/// Owns a service and installs it while it holds one: what the application
/// keeps for each service it makes. Reset removes the service before it
/// deletes it, so nobody finds a deleted one.
template <class T>
class OwnedService
{
public:
    OwnedService() = default;
    ~OwnedService() { Reset(); }

    OwnedService(const OwnedService&) = delete;
    OwnedService& operator=(const OwnedService&) = delete;

    /// Makes the service (replacing one held before) and installs it.
    template <class... Args>
    T& Emplace(Args&&... args)
    {
        Reset();
        m_object = std::make_unique<T>(std::forward<Args>(args)...);
        m_scope.emplace(*m_object);
        return *m_object;
    }

    void Reset()
    {
        m_scope.reset();
        m_object.reset();
    }

    [[nodiscard]] T* Get() const { return m_object.get(); }
    [[nodiscard]] T* operator->() const { return m_object.get(); }
    [[nodiscard]] T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    std::unique_ptr<T> m_object;
    std::optional<ServiceScope<T>> m_scope;
};

}  // namespace plat
