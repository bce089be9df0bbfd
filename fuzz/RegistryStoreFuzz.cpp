// Feeds any bytes to the registry store as its file and walks everything it
// read: a damaged settings file must give a warning and an empty store, never
// a crash.
#include "platform/registry/RegistryStore.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Walk(plat::RegistryStore& store, const QString& key, int depth)
{
    if (depth > 64) {
        return;
    }
    for (const QString& name : store.ValueNames(key)) {
        (void)store.GetValue(key, name);
    }
    for (const QString& sub : store.SubKeys(key)) {
        Walk(store, key.isEmpty() ? sub : key + u'\\' + sub, depth + 1);
    }
}

QString ScratchPath()
{
    static const QString s_path = [] {
        QByteArray folder = QDir::tempPath().toLocal8Bit() + "/velmor-fuzz-registry-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr) {
            std::abort();
        }
        static const QString s_folder = QString::fromLocal8Bit(folder);
        std::atexit([] { QDir(s_folder).removeRecursively(); });
        return s_folder + QStringLiteral("/registry.txt");
    }();
    return s_path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = ScratchPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::abort();
        }
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    plat::RegistryStore store(path);
    Walk(store, QString(), 0);
    (void)store.TakeWarnings();
    return 0;
}
