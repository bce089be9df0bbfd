#include "platform/registry/RegistryStore.h"

#include "platform/kernel/AtomicFile.h"
#include "platform/kernel/ErrnoText.h"
#include "platform/kernel/FileBytes.h"
#include "platform/kernel/FileLocks.h"
#include "platform/registry/RegistryText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace plat {
// One change, kept until it is written so that it can be applied again on
// top of a file that another process changed in the meantime.
struct RegistryStore::Change
{
    enum class Kind
    {
        SetValue,
        DeleteValue,
        CreateKey,
        DeleteKey,
        ClearKey,
    };
    Kind kind = Kind::SetValue;
    QStringList path;
    QString name;
    RegistryValue value;
};
namespace {

using Node = RegistryStore::Node;
using registry_text::Find;
using registry_text::Fold;
using registry_text::Make;

QStringList SplitPath(const QString& key)
{
    return key.split(u'\\', Qt::SkipEmptyParts);
}

RegistryStore::Change MakeChange(RegistryStore::Change::Kind kind,
                                 QStringList path,
                                 const QString& name = {},
                                 const RegistryValue& value = {})
{
    RegistryStore::Change change;
    change.kind = kind;
    change.path = std::move(path);
    change.name = name;
    change.value = value;
    return change;
}

void Apply(Node& root, const RegistryStore::Change& change)
{
    using Kind = RegistryStore::Change::Kind;
    switch (change.kind) {
    case Kind::SetValue:
        Make(root, change.path).values[Fold(change.name)] =
            Node::NamedValue{change.name, change.value};
        break;
    case Kind::DeleteValue:
        if (Node* node = Find(root, change.path)) {
            node->values.erase(Fold(change.name));
        }
        break;
    case Kind::CreateKey:
        Make(root, change.path);
        break;
    case Kind::DeleteKey:
        if (!change.path.isEmpty()) {
            QStringList parentPath = change.path;
            const QString last = parentPath.takeLast();
            if (Node* parent = Find(root, parentPath)) {
                parent->keys.erase(Fold(last));
            }
        }
        break;
    case Kind::ClearKey:
        if (Node* node = Find(root, change.path)) {
            node->values.clear();
            node->keys.clear();
        }
        break;
    }
}

}  // namespace

RegistryStore::RegistryStore(QString filePath)
    : m_path(std::move(filePath))
    , m_root(std::make_unique<Node>())
{}

RegistryStore::~RegistryStore() = default;

QString RegistryStore::DefaultPath(RegistryRoot root)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                           + QStringLiteral("/velmor");
    if (root == RegistryRoot::CurrentUser) {
        return config + QStringLiteral("/registry.txt");
    }
    const QString machine = qEnvironmentVariable("VELMOR_MACHINE_CONFIG_DIR");
    if (!machine.isEmpty()) {
        return machine + QStringLiteral("/registry.txt");
    }
    return config + QStringLiteral("/machine/registry.txt");
}

RegistryStores::RegistryStores() = default;
RegistryStores::~RegistryStores() = default;

RegistryStore& RegistryStores::ForRoot(RegistryRoot root)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    std::unique_ptr<RegistryStore>& store = root == RegistryRoot::CurrentUser ? m_user : m_machine;
    if (!store) {
        store = std::make_unique<RegistryStore>(RegistryStore::DefaultPath(root));
    }
    return *store;
}

void RegistryStore::Warn(const QString& text)
{
    qWarning("%s", qPrintable(text));
    m_warnings.append(text);
}

RegistryStore::FileIdentity RegistryStore::Identify() const
{
    FileIdentity identity;
    struct stat info = {};
    if (stat(QFile::encodeName(m_path).constData(), &info) != 0) {
        return identity;
    }
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.mtimeNs =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return identity;
}

bool RegistryStore::ReadFile(std::unique_ptr<Node>& into, bool& damaged, QString& problem) const
{
    damaged = false;
    into = std::make_unique<Node>();
    QByteArray data;
    switch (ReadRegularFile(m_path, kLargestFile, data, problem)) {
    case RegularFileRead::Read:
        break;
    case RegularFileRead::Missing:
        // Missing, or a link to a file not made yet: an empty store.
        problem.clear();
        return true;
    case RegularFileRead::TooLarge:
        // No settings file grows this large: it is damaged, and is kept
        // aside like any other damaged store.
        damaged = true;
        return true;
    case RegularFileRead::NotRegular:
    case RegularFileRead::Failed:
        return false;
    }
    if (!registry_text::Parse(data, *into, problem)) {
        damaged = true;
        into = std::make_unique<Node>();
    }
    return true;
}

// Reads the file again when it changed since it was last read, and puts the
// changes that are not written yet on top. The caller holds m_mutex.
void RegistryStore::Refresh()
{
    const FileIdentity identity = Identify();
    if (m_loaded && identity == m_identity) {
        return;
    }
    std::unique_ptr<Node> root;
    bool damaged = false;
    QString problem;
    if (!ReadFile(root, damaged, problem)) {
        if (!m_loaded) {
            Warn(
                QStringLiteral("The settings file \"%1\" cannot be read: %2").arg(m_path, problem));
        }
        m_loaded = true;
        m_identity = identity;
        return;  // keep what is in memory
    }
    if (damaged) {
        Warn(QStringLiteral("The settings file \"%1\" is damaged (%2); the settings start from "
                            "their defaults.")
                 .arg(m_path, problem));
    }
    for (const Change& change : m_pending) {
        Apply(*root, change);
    }
    m_root = std::move(root);
    m_identity = identity;
    m_loaded = true;
}

bool RegistryStore::WriteFile(const Node& root)
{
    const QByteArray out = registry_text::Write(root);

    // Readable and writable by the user only.
    QString error;
    if (!WriteFileAtomically(m_path, out, error, 0600)) {
        m_lastError = error;
        return false;
    }
    return true;
}

namespace {

// An exclusive open-file-description lock on the store's ".lock" file, held
// for one read-modify-write. It ends with the descriptor, also when the
// process dies, so a crashed writer never blocks the others.
class StoreLock
{
public:
    explicit StoreLock(const QString& storePath)
    {
        const QByteArray path = QFile::encodeName(storePath) + ".lock";
        // A link planted at the lock's name is not followed: the lock is
        // refused as a foreign one is, and nothing is made at its target.
        m_fd = open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        struct stat info = {};
        if (fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            m_error = EINVAL;
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0;
        lock.l_len = 1;
        if (LockControl(m_fd, F_OFD_SETLKW, &lock) != 0) {
            // A file system without locks: write unprotected, as the
            // platform's own registry would on such a folder.
            if (IsLockingUnsupported(errno)) {
                WarnLockingUnsupported(QFile::decodeName(path));
                m_enforced = false;
                return;
            }
            m_error = errno;
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~StoreLock()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    [[nodiscard]] bool Held() const { return m_fd >= 0; }
    /// Held, and the file system keeps the lock.
    [[nodiscard]] bool Enforced() const { return Held() && m_enforced; }
    [[nodiscard]] int Error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
    bool m_enforced = true;
};

}  // namespace

namespace {

// Renames a damaged file to "<file>.damaged-<date>-<time>" (with "-2", "-3"
// ... when that name is taken), never over an older copy. Answers the new
// name, or false with the reason in `aside`.
bool MoveAside(const QString& path, QString& aside)
{
    const QByteArray from = QFile::encodeName(path);
    const QString stem = path + QStringLiteral(".damaged-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        aside = attempt == 1 ? stem : stem + u'-' + QString::number(attempt);
        const QByteArray to = QFile::encodeName(aside);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE)
            == 0) {
            return true;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (errno != EINVAL && errno != ENOSYS) {
            aside = ErrnoText(errno);
            return false;
        }
        // A file system without the no-replace rename: a new link fails
        // on an existing name just the same.
        if (::link(from.constData(), to.constData()) == 0) {
            if (::unlink(from.constData()) == 0) {
                return true;
            }
            const int error = errno;
            ::unlink(to.constData());
            aside = ErrnoText(error);
            return false;
        }
        if (errno != EEXIST) {
            aside = ErrnoText(errno);
            return false;
        }
    }
    aside = ErrnoText(EEXIST);
    return false;
}

}  // namespace

// Keeps why the pending changes could not be written and tells the user;
// answers false. The caller holds m_mutex.
bool RegistryStore::NotSaved(const QString& reason)
{
    m_lastError = reason;
    Warn(QStringLiteral("Settings are not saved: %1").arg(reason));
    return false;
}

// Writes the pending changes: lock, read the file again when another writer
// changed it, apply the pending changes on top, write. The caller holds
// m_mutex.
bool RegistryStore::Persist()
{
    if (m_pending.empty()) {
        m_lastError.clear();
        return true;
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        return NotSaved(QStringLiteral("cannot make the folder \"%1\"").arg(folder));
    }
    const StoreLock lock(m_path);
    if (!lock.Held()) {
        const QString why = lock.Error() == ELOOP    ? QStringLiteral("its lock file is a link")
                            : lock.Error() == EINVAL ? QStringLiteral("its lock file is not a file")
                                                     : ErrnoText(lock.Error());
        return NotSaved(QStringLiteral("cannot lock \"%1\": %2").arg(m_path, why));
    }
    // Every writer holds the lock while its temporary file exists, so any
    // such file seen now is left by a writer that was killed.
    if (lock.Enforced()) {
        (void)RemoveWriteLeftovers(m_path);
    }
    std::unique_ptr<Node> root;
    bool damaged = false;
    QString problem;
    if (!ReadFile(root, damaged, problem)) {
        return NotSaved(QStringLiteral("cannot read \"%1\": %2").arg(m_path, problem));
    }
    if (damaged) {
        QString aside;
        if (!MoveAside(ResolveWriteTarget(m_path), aside)) {
            return NotSaved(
                QStringLiteral("cannot move the damaged \"%1\" aside: %2").arg(m_path, aside));
        }
        Warn(QStringLiteral("The damaged settings file \"%1\" (%2) was kept as \"%3\".")
                 .arg(m_path, problem, aside));
    }
    for (const Change& change : m_pending) {
        Apply(*root, change);
    }
    if (!WriteFile(*root)) {
        m_root = std::move(root);  // still shows the pending changes
        return NotSaved(m_lastError);
    }
    m_pending.clear();
    m_root = std::move(root);
    m_identity = Identify();
    m_loaded = true;
    m_lastError.clear();
    return true;
}

bool RegistryStore::Commit(Change change)
{
    const std::scoped_lock lock(m_mutex);
    if (change.path.size() > kMaxKeyDepth) {
        m_lastError = QStringLiteral("The key \"%1\" lies deeper than %2 levels")
                          .arg(change.path.first() + QStringLiteral("\\...\\") + change.path.last())
                          .arg(kMaxKeyDepth);
        return false;
    }
    Refresh();
    Apply(*m_root, change);
    m_pending.push_back(std::move(change));
    return m_scopes > 0 || Persist();
}

RegistryStore::WriteScope::WriteScope(RegistryStore& store)
    : m_store(&store)
{
    const std::scoped_lock lock(store.m_mutex);
    ++store.m_scopes;
}

RegistryStore::WriteScope::~WriteScope()
{
    (void)End();
}

bool RegistryStore::WriteScope::End()
{
    if (m_store == nullptr) {
        return true;
    }
    RegistryStore& store = *std::exchange(m_store, nullptr);
    const std::scoped_lock lock(store.m_mutex);
    return --store.m_scopes > 0 || store.Persist();
}

std::optional<RegistryValue> RegistryStore::GetValue(const QString& key, const QString& name)
{
    const std::scoped_lock lock(m_mutex);
    Refresh();
    const Node* node = Find(*m_root, SplitPath(key));
    if (node == nullptr) {
        return std::nullopt;
    }
    const auto it = node->values.find(Fold(name));
    if (it == node->values.end()) {
        return std::nullopt;
    }
    return it->second.value;
}

bool RegistryStore::SetValue(const QString& key, const QString& name, const RegistryValue& value)
{
    return Commit(MakeChange(Change::Kind::SetValue, SplitPath(key), name, value));
}

bool RegistryStore::DeleteValue(const QString& key, const QString& name)
{
    return Commit(MakeChange(Change::Kind::DeleteValue, SplitPath(key), name));
}

bool RegistryStore::KeyExists(const QString& key)
{
    const std::scoped_lock lock(m_mutex);
    Refresh();
    return Find(*m_root, SplitPath(key)) != nullptr;
}

bool RegistryStore::CreateKey(const QString& key)
{
    return Commit(MakeChange(Change::Kind::CreateKey, SplitPath(key)));
}

bool RegistryStore::DeleteKey(const QString& key)
{
    QStringList path = SplitPath(key);
    if (path.isEmpty()) {
        return false;  // the root stays
    }
    return Commit(MakeChange(Change::Kind::DeleteKey, std::move(path)));
}

bool RegistryStore::ClearKey(const QString& key)
{
    return Commit(MakeChange(Change::Kind::ClearKey, SplitPath(key)));
}

QStringList RegistryStore::SubKeys(const QString& key)
{
    const std::scoped_lock lock(m_mutex);
    Refresh();
    QStringList names;
    if (const Node* node = Find(*m_root, SplitPath(key))) {
        for (const auto& [folded, child] : node->keys) {
            names.append(child->name);
        }
    }
    return names;
}

QStringList RegistryStore::ValueNames(const QString& key)
{
    const std::scoped_lock lock(m_mutex);
    Refresh();
    QStringList names;
    if (const Node* node = Find(*m_root, SplitPath(key))) {
        for (const auto& [folded, named] : node->values) {
            names.append(named.name);
        }
    }
    return names;
}

bool RegistryStore::Flush()
{
    const std::scoped_lock lock(m_mutex);
    return Persist();
}

QStringList RegistryStore::TakeWarnings()
{
    const std::scoped_lock lock(m_mutex);
    return std::exchange(m_warnings, {});
}

QString RegistryStore::LastError() const
{
    const std::scoped_lock lock(m_mutex);
    return m_lastError;
}

}  // namespace plat
