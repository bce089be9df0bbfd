#pragma once

#include <QByteArray>
#include <QString>

#include <bit>
#include <cstdint>
#include <utility>

namespace plat {

/// The two roots of the registry store.
enum class RegistryRoot
{
    CurrentUser,   ///< HKEY_CURRENT_USER
    LocalMachine,  ///< HKEY_LOCAL_MACHINE
};

/// Type of a stored value. Double has no counterpart in the old registry: it
/// keeps a double exactly (shortest round-trip text in the store file).
enum class RegistryType
{
    Dword,   ///< 32-bit unsigned (signed ints are stored as their bit pattern)
    Qword,   ///< 64-bit unsigned
    String,  ///< text
    Binary,  ///< bytes
    Double,  ///< double
};

/// One value of the registry store: a type and the field that the type uses.
struct RegistryValue
{
    RegistryType type = RegistryType::Dword;
    std::uint64_t number = 0;  ///< Dword (low 32 bits) and Qword
    double real = 0.0;         ///< Double
    QString text;              ///< String
    QByteArray bytes;          ///< Binary

    static RegistryValue Dword(std::uint32_t value)
    {
        RegistryValue v;
        v.type = RegistryType::Dword;
        v.number = value;
        return v;
    }
    static RegistryValue Qword(std::uint64_t value)
    {
        RegistryValue v;
        v.type = RegistryType::Qword;
        v.number = value;
        return v;
    }
    static RegistryValue String(QString value)
    {
        RegistryValue v;
        v.type = RegistryType::String;
        v.text = std::move(value);
        return v;
    }
    static RegistryValue Binary(QByteArray value)
    {
        RegistryValue v;
        v.type = RegistryType::Binary;
        v.bytes = std::move(value);
        return v;
    }
    static RegistryValue Double(double value)
    {
        RegistryValue v;
        v.type = RegistryType::Double;
        v.real = value;
        return v;
    }

    friend bool operator==(const RegistryValue& a, const RegistryValue& b)
    {
        if (a.type != b.type) {
            return false;
        }
        switch (a.type) {
        case RegistryType::Dword:
        case RegistryType::Qword:
            return a.number == b.number;
        case RegistryType::String:
            return a.text == b.text;
        case RegistryType::Binary:
            return a.bytes == b.bytes;
        case RegistryType::Double:
            // Bitwise: a NaN equals itself, and 0.0 differs from -0.0.
            return std::bit_cast<std::uint64_t>(a.real) == std::bit_cast<std::uint64_t>(b.real);
        }
        return false;
    }
};

}  // namespace plat
