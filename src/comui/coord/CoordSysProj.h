#pragma once

#include <proj.h>

struct CoordSysDefinition;

/// Owns one PROJ object of a given context and destroys it in that context.
/// Private to the coordinate classes; includes proj.h, so it stays out of
/// public headers.
class ProjObject
{
public:
    ProjObject(PJ_CONTEXT* context, PJ* object)
        : m_context(context)
        , m_object(object)
    {}
    ~ProjObject()
    {
        if (m_object != nullptr) {
            proj_destroy(m_object);
        }
    }
    ProjObject(const ProjObject&) = delete;
    ProjObject& operator=(const ProjObject&) = delete;

    [[nodiscard]] PJ* get() const { return m_object; }
    /// Hands the object to the caller, who destroys it.
    [[nodiscard]] PJ* release()
    {
        PJ* object = m_object;
        m_object = nullptr;
        return object;
    }
    explicit operator bool() const { return m_object != nullptr; }

private:
    [[maybe_unused]] PJ_CONTEXT* m_context;
    PJ* m_object;
};

namespace coordsys {

/// The PROJ system of a definition that is not a local site: by EPSG code,
/// or a UTM zone built on its datum. Null on failure; the caller destroys it.
[[nodiscard]] PJ* CreateCrs(PJ_CONTEXT* context, const CoordSysDefinition& definition);

}  // namespace coordsys
