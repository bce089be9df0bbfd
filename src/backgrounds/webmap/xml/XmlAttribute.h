#pragma once

#include <string>
#include <utility>

/// One attribute of an element: a name and its value, both kept as the bytes
/// given.
class CXmlAttribute
{
public:
    CXmlAttribute() = default;
    CXmlAttribute(std::string name, std::string value)
        : m_name(std::move(name))
        , m_value(std::move(value))
    {}

    /// Takes the name and value of another attribute.
    void Copy(const CXmlAttribute& other)
    {
        m_name = other.m_name;
        m_value = other.m_value;
    }
    /// Empties the name and the value.
    void Empty()
    {
        m_name.clear();
        m_value.clear();
    }

    const std::string& GetName() const { return m_name; }
    const std::string& GetValue() const { return m_value; }
    void SetName(std::string name) { m_name = std::move(name); }
    void SetValue(std::string value) { m_value = std::move(value); }

private:
    std::string m_name;
    std::string m_value;
};
