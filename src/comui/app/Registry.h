#pragma once

#include "platform/registry/RegistryStore.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class CtCoordinateSystem;

/// The suite's registry helper: typed values below the product family's key
/// "SOFTWARE\Korvane\<family>[\<product>]" of one root of the registry store.
///
/// Values are addressed by a section and a value name. The section is a key
/// path below the current key path, which is itself below the family key; an
/// empty section is the current key. So with the key path "Common", section
/// "Velmor Files" is "SOFTWARE\Korvane\Wendelmoor\Common\Velmor Files".
///
/// Getters answer the given default when the value is absent or has a type
/// that does not give the asked one. Setters write at once (see
/// plat::RegistryStore: another process sees the change on its next read),
/// or when the enclosing WriteScope ends, and answer false when the store
/// could not be written; the value then still holds for this process and is
/// written with the next change or Flush().
///
/// User-interface thread; the store underneath is thread-safe.
class CtRegistry
{
public:
    /// Rooted at the root's store of the program (plat::RegistryStores, a service).
    CtRegistry(const QString& family,
               const QString& product,
               plat::RegistryRoot root = plat::RegistryRoot::CurrentUser);

    /// Rooted at the given store, which must outlive the helper (tests).
    CtRegistry(const QString& family, const QString& product, plat::RegistryStore& store);

    /// "SOFTWARE\Korvane\<family>" plus "\<product>" when that is not empty.
    [[nodiscard]] const QString& GetBasePath() const { return m_base; }

    /// The current key path below the family key; "" is the family key.
    [[nodiscard]] const QString& GetKeyPath() const { return m_keyPath; }
    /// Sets the current key path and forgets the keys opened with OpenKey. A
    /// path that starts with the base path ("SOFTWARE\Korvane\Wendelmoor\...")
    /// is taken as a full path of the root and cut to the part below the base.
    void SetKeyPath(const QString& path);

    /// Switches the helper to another key path (as SetKeyPath) while it
    /// lives; the key path and the keys opened with OpenKey before it come
    /// back when it ends.
    class KeyScope
    {
    public:
        KeyScope(CtRegistry& registry, const QString& keyPath);
        ~KeyScope();
        KeyScope(const KeyScope&) = delete;
        KeyScope& operator=(const KeyScope&) = delete;

    private:
        CtRegistry& m_registry;
        QString m_keyPath;
        std::vector<QString> m_openedFrom;
    };

    /// Gathers every change made through the helper's store while it lives
    /// into one write of the settings file (plat::RegistryStore::WriteScope).
    class WriteScope : public plat::RegistryStore::WriteScope
    {
    public:
        explicit WriteScope(CtRegistry& registry)
            : plat::RegistryStore::WriteScope(registry.m_store)
        {}
    };

    [[nodiscard]] int GetInt(const QString& section, const QString& name, int defaultValue) const;
    [[nodiscard]] double GetDouble(const QString& section,
                                   const QString& name,
                                   double defaultValue) const;
    [[nodiscard]] QString GetString(const QString& section,
                                    const QString& name,
                                    const QString& defaultValue = {}) const;
    [[nodiscard]] QChar GetChar(const QString& section,
                                const QString& name,
                                QChar defaultValue) const;
    [[nodiscard]] QByteArray GetBinary(const QString& section,
                                       const QString& name,
                                       const QByteArray& defaultValue = {}) const;
    [[nodiscard]] bool ValueExists(const QString& section, const QString& name) const;
    /// The value as stored, whatever its type (to carry values that the
    /// caller does not read over to a rewritten key); none when absent.
    [[nodiscard]] std::optional<plat::RegistryValue> GetValue(const QString& section,
                                                              const QString& name) const;
    [[nodiscard]] bool SetValue(const QString& section,
                                const QString& name,
                                const plat::RegistryValue& value);

    [[nodiscard]] bool SetInt(const QString& section, const QString& name, int value);
    /// Stored exactly: the same double reads back.
    [[nodiscard]] bool SetDouble(const QString& section, const QString& name, double value);
    [[nodiscard]] bool SetString(const QString& section, const QString& name, const QString& value);
    [[nodiscard]] bool SetChar(const QString& section, const QString& name, QChar value);
    [[nodiscard]] bool SetBinary(const QString& section,
                                 const QString& name,
                                 const QByteArray& value);
    [[nodiscard]] bool DeleteValue(const QString& section, const QString& name);

    /// Opens the subkey below the current key (creating it when asked and
    /// missing); it becomes the current key until CloseKey. False when it is
    /// missing and not to be created, or cannot be created.
    [[nodiscard]] bool OpenKey(const QString& subkey, bool create = true);
    /// Goes back to the key that was current before the last OpenKey; nothing
    /// when no key is open.
    void CloseKey();

    /// The name of the index-th subkey (or value) of the current key in the
    /// store's stable order; false at the end.
    [[nodiscard]] bool EnumKey(int index, QString& name) const;
    [[nodiscard]] bool EnumValue(int index, QString& name) const;

    /// Deletes a subkey of the current key with everything below it.
    [[nodiscard]] bool DeleteKey(const QString& subkey);
    /// Deletes every subkey of the current key; its values stay.
    [[nodiscard]] bool DeleteSubKeys();
    /// Deletes every value and subkey of the current key.
    [[nodiscard]] bool ClearKey();

    /// Writes whatever could not be written before. True when all is written.
    [[nodiscard]] bool Flush();

    /// Writes a coordinate system as its registry text (an undefined system
    /// removes the value). Reads one back: false, with `system` undefined,
    /// when the value is absent or does not give a system.
    [[nodiscard]] bool WriteCoordinateSystem(const QString& section,
                                             const QString& name,
                                             const CtCoordinateSystem& system);
    [[nodiscard]] bool ReadCoordinateSystem(const QString& section,
                                            const QString& name,
                                            CtCoordinateSystem& system) const;

    /// Problems of the store (damaged file, failed writes) for the user.
    [[nodiscard]] QStringList TakeWarnings();
    /// Why the last write of the store failed (it names the file); empty
    /// after a successful one.
    [[nodiscard]] QString GetLastError() const { return m_store.LastError(); }
    /// The settings file of the store.
    [[nodiscard]] const QString& GetStorePath() const { return m_store.FilePath(); }

private:
    [[nodiscard]] QString KeyOf(const QString& section) const;

    plat::RegistryStore& m_store;
    QString m_base;
    QString m_keyPath;
    std::vector<QString> m_openedFrom;  // key paths before each OpenKey
};
