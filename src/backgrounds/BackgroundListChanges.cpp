#include "backgrounds/BackgroundListChanges.h"

#include "backgrounds/BackgroundList.h"
#include "platform/kernel/AtomicFile.h"
#include "platform/kernel/NamedLock.h"
#include "platform/kernel/RuntimeFolder.h"

#include <QFile>

namespace {

/// A count is a short line of digits.
constexpr qint64 kMaxCountBytes = 32;

}  // namespace

QString tBackgroundListChanges::GetPath()
{
    const QString folder = plat::PrivateRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/background-list.changes");
}

std::uint64_t tBackgroundListChanges::Read()
{
    QFile file(GetPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    bool ok = false;
    const std::uint64_t count = file.read(kMaxCountBytes).trimmed().toULongLong(&ok);
    return ok ? count : 0;
}

std::uint64_t tBackgroundListChanges::Announce()
{
    const QString path = GetPath();
    if (path.isEmpty()) {
        return 0;
    }
    // Under the list's lock, so that two processes never count the same
    // number twice; written whole, so that a reader never sees half.
    plat::NamedLock lock(QString::fromLatin1(CBackgroundList::kLockName));
    const plat::NamedLockScope scope(lock);
    const std::uint64_t next = Read() + 1;
    QString error;
    if (!plat::WriteFileAtomically(path, QByteArray::number(static_cast<qulonglong>(next)), error,
                                   0600)) {
        return 0;
    }
    return next;
}
