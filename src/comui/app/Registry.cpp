/*
 * Turns a section and a value name into a full key path below a fixed family key and passes typed
 * reads and writes at that path to the registry store. Apart from that store, the state is a base
 * path, a current key path and a stack of earlier key paths that OpenKey pushes and CloseKey pops.
 * KeyOf joins base, current path and section, so moving the current path redirects later calls
 * without touching stored data. Getters look at the stored type and convert only where the value
 * fits, otherwise the caller's default comes back.
 */
#include "comui/app/Registry.h"

#include "comui/coord/CoordinateSystem.h"
#include "platform/kernel/Services.h"

#include <charconv>
#include <limits>

namespace {

QString BasePath(const QString& family, const QString& product)
{
    QString base = QStringLiteral("SOFTWARE\\Korvane\\") + family;
    if (!product.isEmpty()) {
        base += u'\\' + product;
    }
    return base;
}

// A key path with its empty parts left out: "\A\\B\" is "A\B".
QString CleanKeyPath(const QString& path)
{
    return path.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

// Adds the separator only between two non-empty parts, so an empty key path or section leaves no
// doubled or trailing backslash: "A" and "" give "A", "A" and "B" give "A\B".
QString JoinKeys(const QString& a, const QString& b)
{
    if (a.isEmpty()) {
        return b;
    }
    if (b.isEmpty()) {
        return a;
    }
    return a + u'\\' + b;
}

// Whole text as a number, locale-independent: "12", "-3", "0.25".
template <typename T>
bool ParseText(const QString& text, T& value)
{
    // Characters outside Latin-1 do not survive as digits, so such text fails to parse.
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    const auto result = std::from_chars(begin, end, value);
    // The parse must use up all the text: "12abc" stops at "a", and "12.5" read as an int stops at
    // the point, so both fail. A number too large for T fails through result.ec.
    return !bytes.isEmpty() && result.ec == std::errc() && result.ptr == end;
}

}  // namespace

CtRegistry::CtRegistry(const QString& family, const QString& product, plat::RegistryRoot root)
    : CtRegistry(family, product, plat::Services::Get<plat::RegistryStores>().ForRoot(root))
{}

CtRegistry::CtRegistry(const QString& family, const QString& product, plat::RegistryStore& store)
    : m_store(store)
    , m_base(BasePath(family, product))
{}

void CtRegistry::SetKeyPath(const QString& path)
{
    QString cleaned = CleanKeyPath(path);
    if (cleaned.compare(m_base, Qt::CaseInsensitive) == 0) {
        cleaned.clear();
    } else if (cleaned.startsWith(m_base + u'\\', Qt::CaseInsensitive)) {
        // The backslash in the prefix makes the match end at a whole key name; a sibling key whose
        // name merely begins with the base's last part is not cut. The extra 1 skips that
        // backslash.
        cleaned = cleaned.mid(m_base.size() + 1);
    }
    m_keyPath = cleaned;
    // The remembered paths belong to the position just left; if they stayed, a later CloseKey
    // would jump back there.
    m_openedFrom.clear();
}

CtRegistry::KeyScope::KeyScope(CtRegistry& registry, const QString& keyPath)
    : m_registry(registry)
    , m_keyPath(registry.m_keyPath)
    , m_openedFrom(registry.m_openedFrom)
{
    // Must come after the members have copied the old state, because SetKeyPath overwrites the
    // path and empties the stack.
    registry.SetKeyPath(keyPath);
}

CtRegistry::KeyScope::~KeyScope()
{
    // Both fields are put back directly, since SetKeyPath would clear the stack. The registry must
    // outlive the scope, and nested scopes must end in reverse order to restore the right path.
    m_registry.m_keyPath = std::move(m_keyPath);
    m_registry.m_openedFrom = std::move(m_openedFrom);
}

QString CtRegistry::KeyOf(const QString& section) const
{
    return JoinKeys(JoinKeys(m_base, m_keyPath), section);
}

int CtRegistry::GetInt(const QString& section, const QString& name, int defaultValue) const
{
    const auto value = m_store.GetValue(KeyOf(section), name);
    if (!value) {
        return defaultValue;
    }
    switch (value->type) {
    case plat::RegistryType::Dword:
        // The 32 bits are read as signed, the reverse of SetInt: 0xFFFFFFFF gives -1.
        return static_cast<int>(static_cast<std::uint32_t>(value->number));
    case plat::RegistryType::Qword:
        // A larger number gives the default instead of being cut to its low bits; 2147483647 is
        // the highest accepted.
        if (value->number <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            return static_cast<int>(value->number);
        }
        return defaultValue;
    case plat::RegistryType::String: {
        int parsed = 0;
        return ParseText(value->text, parsed) ? parsed : defaultValue;
    }
    case plat::RegistryType::Binary:
    case plat::RegistryType::Double:
        break;
    }
    return defaultValue;
}

double CtRegistry::GetDouble(const QString& section, const QString& name, double defaultValue) const
{
    const auto value = m_store.GetValue(KeyOf(section), name);
    if (!value) {
        return defaultValue;
    }
    switch (value->type) {
    case plat::RegistryType::Double:
        return value->real;
    case plat::RegistryType::Dword:
        // Goes through int so that a negative number written by SetInt keeps its sign: -1 reads as
        // -1.0, not 4294967295.0.
        return static_cast<int>(static_cast<std::uint32_t>(value->number));
    case plat::RegistryType::Qword:
        // Taken as unsigned; above 2^53 the double may be rounded.
        return static_cast<double>(value->number);
    case plat::RegistryType::String: {
        double parsed = 0;
        return ParseText(value->text, parsed) ? parsed : defaultValue;
    }
    case plat::RegistryType::Binary:
        break;
    }
    return defaultValue;
}

QString CtRegistry::GetString(const QString& section,
                              const QString& name,
                              const QString& defaultValue) const
{
    const auto value = m_store.GetValue(KeyOf(section), name);
    // Numbers are not turned into text. A stored empty string is returned as it is, not replaced
    // by the default.
    if (!value || value->type != plat::RegistryType::String) {
        return defaultValue;
    }
    return value->text;
}

QChar CtRegistry::GetChar(const QString& section, const QString& name, QChar defaultValue) const
{
    const auto value = m_store.GetValue(KeyOf(section), name);
    if (!value) {
        return defaultValue;
    }
    if (value->type == plat::RegistryType::String && !value->text.isEmpty()) {
        return value->text.front();
    }
    // A number counts as a UTF-16 code unit, so 65 gives "A"; anything above 0xFFFF does not fit
    // one QChar and falls through to the default.
    if (value->type == plat::RegistryType::Dword && value->number <= 0xFFFF) {
        return QChar(static_cast<char16_t>(value->number));
    }
    return defaultValue;
}

QByteArray CtRegistry::GetBinary(const QString& section,
                                 const QString& name,
                                 const QByteArray& defaultValue) const
{
    const auto value = m_store.GetValue(KeyOf(section), name);
    if (!value || value->type != plat::RegistryType::Binary) {
        return defaultValue;
    }
    return value->bytes;
}

bool CtRegistry::ValueExists(const QString& section, const QString& name) const
{
    return m_store.GetValue(KeyOf(section), name).has_value();
}

bool CtRegistry::SetInt(const QString& section, const QString& name, int value)
{
    return m_store.SetValue(KeyOf(section), name,
                            plat::RegistryValue::Dword(static_cast<std::uint32_t>(value)));
}

bool CtRegistry::SetDouble(const QString& section, const QString& name, double value)
{
    return m_store.SetValue(KeyOf(section), name, plat::RegistryValue::Double(value));
}

bool CtRegistry::SetString(const QString& section, const QString& name, const QString& value)
{
    return m_store.SetValue(KeyOf(section), name, plat::RegistryValue::String(value));
}

bool CtRegistry::SetChar(const QString& section, const QString& name, QChar value)
{
    // Stored as a one-character string, which GetChar reads back through its first character.
    return m_store.SetValue(KeyOf(section), name, plat::RegistryValue::String(QString(value)));
}

bool CtRegistry::SetBinary(const QString& section, const QString& name, const QByteArray& value)
{
    return m_store.SetValue(KeyOf(section), name, plat::RegistryValue::Binary(value));
}

bool CtRegistry::DeleteValue(const QString& section, const QString& name)
{
    return m_store.DeleteValue(KeyOf(section), name);
}

std::optional<plat::RegistryValue> CtRegistry::GetValue(const QString& section,
                                                        const QString& name) const
{
    return m_store.GetValue(KeyOf(section), name);
}

bool CtRegistry::SetValue(const QString& section,
                          const QString& name,
                          const plat::RegistryValue& value)
{
    return m_store.SetValue(KeyOf(section), name, value);
}

bool CtRegistry::OpenKey(const QString& subkey, bool create)
{
    const QString path = JoinKeys(m_keyPath, CleanKeyPath(subkey));
    const QString full = JoinKeys(m_base, path);
    // CreateKey runs only when the key is missing and creation was asked for. Failure returns
    // before the path or stack changes, so only a successful OpenKey needs a CloseKey.
    if (!m_store.KeyExists(full) && (!create || !m_store.CreateKey(full))) {
        return false;
    }
    // The whole previous path is saved, not one level, so a single CloseKey undoes OpenKey("A\B").
    m_openedFrom.push_back(m_keyPath);
    m_keyPath = path;
    return true;
}

void CtRegistry::CloseKey()
{
    if (!m_openedFrom.empty()) {
        m_keyPath = m_openedFrom.back();
        m_openedFrom.pop_back();
    }
}

bool CtRegistry::EnumKey(int index, QString& name) const
{
    // The list is fetched anew on each call, so deleting keys while counting upwards shifts the
    // later ones down and skips some. On false, name is left untouched.
    const QStringList keys = m_store.SubKeys(KeyOf({}));
    if (index < 0 || index >= keys.size()) {
        return false;
    }
    name = keys[index];
    return true;
}

bool CtRegistry::EnumValue(int index, QString& name) const
{
    const QStringList values = m_store.ValueNames(KeyOf({}));
    if (index < 0 || index >= values.size()) {
        return false;
    }
    name = values[index];
    return true;
}

bool CtRegistry::DeleteKey(const QString& subkey)
{
    // Cleaning first makes a path of backslashes alone count as empty too.
    if (CleanKeyPath(subkey).isEmpty()) {
        return false;  // never the current key itself through an empty name
    }
    return m_store.DeleteKey(KeyOf(subkey));
}

bool CtRegistry::DeleteSubKeys()
{
    bool ok = true;
    for (const QString& key : m_store.SubKeys(KeyOf({}))) {
        // The deletion stands before "&& ok" so that it still runs after an earlier failure; one
        // failed subkey makes the result false but does not stop the rest.
        ok = m_store.DeleteKey(KeyOf(key)) && ok;
    }
    return ok;
}

bool CtRegistry::ClearKey()
{
    return m_store.ClearKey(KeyOf({}));
}

bool CtRegistry::Flush()
{
    return m_store.Flush();
}

bool CtRegistry::WriteCoordinateSystem(const QString& section,
                                       const QString& name,
                                       const CtCoordinateSystem& system)
{
    const QString text = system.ToRegistryText();
    if (text.isEmpty()) {
        return DeleteValue(section, name);
    }
    return SetString(section, name, text);
}

bool CtRegistry::ReadCoordinateSystem(const QString& section,
                                      const QString& name,
                                      CtCoordinateSystem& system) const
{
    // An absent value and one that is not a string both arrive here as empty text, so
    // FromRegistryText decides the result for them as well.
    return CtCoordinateSystem::FromRegistryText(GetString(section, name), system);
}

QStringList CtRegistry::TakeWarnings()
{
    return m_store.TakeWarnings();
}
