#pragma once

#include "platform/registry/RegistryValue.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace plat {

/// The registry of the old program: one typed, hierarchical store per root,
/// kept in a text file of its own.
///
/// Files: the current user's store is $XDG_CONFIG_HOME/velmor/registry.txt.
/// The machine store is $VELMOR_MACHINE_CONFIG_DIR/registry.txt when that
/// variable is set, else $XDG_CONFIG_HOME/velmor/machine/registry.txt (a user
/// cannot write a system folder, so the machine keys live beside the user's).
///
/// Keys are paths of names separated by backslashes ("SOFTWARE\Korvane");
/// empty parts are ignored, so "A\\B\" is "A\B". Key and value names compare
/// without regard to case and keep the case they were made with; the empty
/// value name is the key's default value. Enumeration is in a stable order:
/// case-folded names, ascending.
///
/// Every change is written at once, unless a WriteScope gathers changes into
/// one write: under an exclusive lock on the file's ".lock" companion, the
/// file is read again when another process changed it, the changes are
/// applied to what was read, and the result replaces the store through
/// plat::WriteFileAtomically (written beside, synced, renamed), so no reader
/// ever sees a half-written file and a written change is on the disk. Two
/// processes (or two stores on one file) that write at once thus lose
/// nothing; the last writer of one value wins. A reader sees another
/// process's change on its next call. On a file system that keeps no locks
/// the store writes without the lock and says so once.
///
/// Keys lie at most kMaxKeyDepth levels deep, as in the old registry: a
/// change to a deeper key is refused, and a file with a deeper key is
/// damaged. Names and texts keep every UTF-16 unit, and every byte of a
/// hand-made file, exactly (see the text form in the source).
///
/// A damaged store file (it does not parse, or it ends before its end line)
/// is reported through TakeWarnings(), read as empty, and moved aside to
/// "<file>.damaged-<date>-<time>" before the next write, never over an older
/// copy; nothing crashes and the damaged content is kept for the user. A
/// change that cannot be written stays in memory, is visible to this
/// process, and is written with the next change or Flush().
///
/// Thread-safe: every call takes the store's mutex.
class RegistryStore
{
public:
    /// The deepest key, counted in names below the root.
    static constexpr qsizetype kMaxKeyDepth = 512;
    /// The largest file read as a store: far more than the settings of any
    /// installation. A larger one is damage and is kept aside unread, as
    /// every damaged store is; a FIFO or device at the path is never read.
    static constexpr std::int64_t kLargestFile = std::int64_t{64} * 1024 * 1024;

    explicit RegistryStore(QString filePath);
    ~RegistryStore();

    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    /// The file of a root's store as described above.
    [[nodiscard]] static QString DefaultPath(RegistryRoot root);

    [[nodiscard]] const QString& FilePath() const { return m_path; }

    [[nodiscard]] std::optional<RegistryValue> GetValue(const QString& key, const QString& name);
    /// Creates the key (and the keys above it) when missing. Changes to a key
    /// deeper than kMaxKeyDepth answer false with LastError() set.
    [[nodiscard]] bool SetValue(const QString& key,
                                const QString& name,
                                const RegistryValue& value);
    /// True when the value is gone afterwards (also when it never existed).
    [[nodiscard]] bool DeleteValue(const QString& key, const QString& name);

    [[nodiscard]] bool KeyExists(const QString& key);
    /// Creates the key and the keys above it; true when it exists afterwards.
    [[nodiscard]] bool CreateKey(const QString& key);
    /// Deletes the key with its values and every key below it. True when it
    /// is gone afterwards. The empty path (the root) cannot be deleted.
    [[nodiscard]] bool DeleteKey(const QString& key);
    /// Deletes every value and subkey of the key and keeps the key itself.
    [[nodiscard]] bool ClearKey(const QString& key);

    /// Names of the subkeys and of the values of a key, in the stable order.
    /// Empty when the key is missing.
    [[nodiscard]] QStringList SubKeys(const QString& key);
    [[nodiscard]] QStringList ValueNames(const QString& key);

    /// Writes what could not be written before; true when all is on the disk.
    [[nodiscard]] bool Flush();

    /// Gathers the changes made through the store while it lives (on any
    /// thread) and writes them in one write when it ends; the changes show at
    /// once to this process. Scopes nest: the outermost one writes. What
    /// cannot be written stays pending as with a single change.
    class WriteScope
    {
    public:
        explicit WriteScope(RegistryStore& store);
        /// Ends the scope when End was not called; a failure is then kept in
        /// LastError() and the warnings.
        ~WriteScope();
        WriteScope(const WriteScope&) = delete;
        WriteScope& operator=(const WriteScope&) = delete;

        /// Ends the scope; true when everything it gathered was written (or
        /// an outer scope still gathers).
        [[nodiscard]] bool End();

    private:
        RegistryStore* m_store;
    };

    /// Problems met since the last call (damaged file, failed writes), as
    /// texts for the user; empties the list.
    [[nodiscard]] QStringList TakeWarnings();

    /// Text of the last failed write, empty after a successful one.
    [[nodiscard]] QString LastError() const;

    /// Internal: a key of the store in memory, and one change to it.
    struct Node;
    struct Change;

private:
    struct FileIdentity
    {
        bool exists = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t mtimeNs = 0;
        friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    };

    [[nodiscard]] bool Commit(Change change);
    [[nodiscard]] bool Persist();
    void Refresh();
    FileIdentity Identify() const;
    [[nodiscard]] bool ReadFile(std::unique_ptr<Node>& into, bool& damaged, QString& problem) const;
    [[nodiscard]] bool WriteFile(const Node& root);
    void Warn(const QString& text);
    bool NotSaved(const QString& reason);

    const QString m_path;
    mutable std::mutex m_mutex;
    std::unique_ptr<Node> m_root;   // the file as last read, plus m_pending
    std::vector<Change> m_pending;  // changes not yet written
    FileIdentity m_identity;        // of the file m_root was read from
    bool m_loaded = false;
    int m_scopes = 0;  // open write scopes; changes wait for the last one
    QStringList m_warnings;
    QString m_lastError;
};

/// The program's stores of the two roots, each made on its first use on the
/// file described above (RegistryStore::DefaultPath): a service
/// (plat::Services) that the program's main installs for the whole run, as
/// each test binary whose tests root a registry helper does, so that every
/// registry helper of the process works on the one store of its root.
/// Thread-safe.
class RegistryStores
{
public:
    RegistryStores();
    ~RegistryStores();

    RegistryStores(const RegistryStores&) = delete;
    RegistryStores& operator=(const RegistryStores&) = delete;

    [[nodiscard]] RegistryStore& ForRoot(RegistryRoot root);

private:
    std::mutex m_lock;
    std::unique_ptr<RegistryStore> m_user;
    std::unique_ptr<RegistryStore> m_machine;
};

}  // namespace plat
