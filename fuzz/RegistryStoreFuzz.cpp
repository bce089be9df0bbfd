// Three parts, all fed by every input.
//
// Reading: any bytes are the store's file. A damaged file must give a warning
// and an empty store, never a crash; a sound one, written again after one
// change, must read back to everything it held plus that change.
//
// Writing: the bytes are a little program that builds a tree of keys and
// values through the store (deep and wide keys, names and texts with units
// that UTF-8 cannot carry as they are, every value type). What was written
// must read back, from the file, to exactly what the writer sees; a key
// deeper than the store allows is refused and never written.
//
// The text form alone: any bytes that parse as a store's file, written out
// and parsed again, write to the same text (the written form is its own
// fixed point: nothing is lost or changed on the way through).
#include "platform/registry/RegistryStore.h"
#include "platform/registry/RegistryText.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace {

using plat::RegistryStore;
using plat::RegistryValue;

QString ScratchPath()
{
    static const QString s_path = [] {
        // Damaged inputs are expected: nothing is printed for each one.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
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

void WriteRaw(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::abort();
    }
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}

// Everything a store holds, one entry per key and per value, in the stable
// order; values with their type and exact content.
QStringList Snapshot(RegistryStore& store)
{
    QStringList entries;
    std::vector<QString> pending{QString()};
    while (!pending.empty()) {
        const QString key = pending.back();
        pending.pop_back();
        entries.append(QStringLiteral("key ") + key);
        for (const QString& name : store.ValueNames(key)) {
            const std::optional<RegistryValue> value = store.GetValue(key, name);
            if (!value) {
                std::abort();  // a listed value is there
            }
            QString text = QStringLiteral("value ") + key + u'|' + name + u'|'
                           + QString::number(static_cast<int>(value->type)) + u'|';
            switch (value->type) {
            case plat::RegistryType::Dword:
            case plat::RegistryType::Qword:
                text += QString::number(value->number);
                break;
            case plat::RegistryType::Double: {
                std::uint64_t bits = 0;
                std::memcpy(&bits, &value->real, sizeof bits);
                text += QString::number(bits, 16);
                break;
            }
            case plat::RegistryType::String:
                text += value->text;
                break;
            case plat::RegistryType::Binary:
                text += QString::fromLatin1(value->bytes.toHex());
                break;
            }
            entries.append(text);
        }
        const QStringList subkeys = store.SubKeys(key);
        for (auto it = subkeys.rbegin(); it != subkeys.rend(); ++it) {
            pending.push_back(key.isEmpty() ? *it : key + u'\\' + *it);
        }
    }
    return entries;
}

// Bounds that keep one run short: the walk's own depth, the deep chains and
// the keys made side by side per input.
constexpr qsizetype kMaxWalkDepth = 32;
constexpr int kMaxDeepChains = 1;
constexpr int kMaxWideKeys = 1024;

class Program
{
public:
    Program(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {}

    [[nodiscard]] bool AtEnd() const { return m_at >= m_size; }
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }

    // A name or text of up to `most` units: plain letters, the characters
    // the file must escape, letters beyond Latin-1, and surrogates that are
    // and are not half of a pair.
    QString Text(int most)
    {
        const int length = Byte() % (most + 1);
        QString text;
        for (int i = 0; i < length; ++i) {
            const std::uint8_t b = Byte();
            if (b < 0x80) {
                text += QChar(b == '\\' ? u'/' : char16_t(b));
            } else if (b < 0xC0) {
                text += QChar(static_cast<char16_t>(0x100 + b * 7));
            } else if (b < 0xE0) {
                text += QChar(static_cast<char16_t>(0xDC00 | (b << 2)));  // a lone low half
            } else if (b < 0xF0) {
                text += QChar(static_cast<char16_t>(0xD800 | (b << 2)));  // a lone high half
            } else {
                text += QChar(QChar::highSurrogate(0x10000u + b * 977u));
                text += QChar(QChar::lowSurrogate(0x10000u + b * 977u));
            }
        }
        return text;
    }

    QString Name()
    {
        QString name = Text(12);
        return name.isEmpty() ? QStringLiteral("k") : name;
    }

    RegistryValue Value()
    {
        switch (Byte() % 5) {
        case 0:
            return RegistryValue::Dword(Number());
        case 1:
            return RegistryValue::Qword(std::uint64_t(Number()) << 32 | Number());
        case 2: {
            const std::uint64_t bits = std::uint64_t(Number()) << 32 | Number();
            double real = 0;
            std::memcpy(&real, &bits, sizeof real);
            // The file keeps a NaN's sign, not its payload bits.
            if (std::isnan(real)) {
                real = std::copysign(std::numeric_limits<double>::quiet_NaN(), real);
            }
            return RegistryValue::Double(real);
        }
        case 3: {
            QByteArray bytes;
            for (int n = Byte() % 24; n > 0; --n) {
                bytes += static_cast<char>(Byte());
            }
            return RegistryValue::Binary(bytes);
        }
        default:
            return RegistryValue::String(Text(64));
        }
    }

private:
    std::uint32_t Number()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value = value << 8 | Byte();
        }
        return value;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

void CheckSet(RegistryStore& store,
              const QStringList& path,
              const QString& name,
              const RegistryValue& value)
{
    const QString key = path.join(u'\\');
    const bool written = store.SetValue(key, name, value);
    if (written != (path.size() <= RegistryStore::kMaxKeyDepth)) {
        std::abort();  // refused exactly when too deep
    }
    const std::optional<RegistryValue> read = store.GetValue(key, name);
    if (written != read.has_value() || (written && !(*read == value))) {
        std::abort();
    }
}

void RunWrites(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile::remove(path);
    {
        RegistryStore store(path);
        Program program(data, size);
        QStringList current;
        int deepChains = 0;
        int wideKeys = 0;
        {
            RegistryStore::WriteScope scope(store);
            for (int steps = 0; steps < 4096 && !program.AtEnd(); ++steps) {
                switch (program.Byte() % 8) {
                case 0:
                    if (current.size() < kMaxWalkDepth) {
                        current.append(program.Name());
                    }
                    break;
                case 1:
                    if (!current.isEmpty()) {
                        current.removeLast();
                    }
                    break;
                case 2:
                case 3: {
                    const QString name = program.Text(12);
                    CheckSet(store, current, name, program.Value());
                    break;
                }
                case 4: {
                    // A chain of keys, up to just past the deepest allowed; one
                    // per input keeps each run short.
                    if (++deepChains > kMaxDeepChains) {
                        break;
                    }
                    QStringList deep = current;
                    // Mostly short; one selector value reaches past the
                    // deepest allowed, where each key costs its depth.
                    const int levels =
                        program.Byte() == 0xFF ? 480 + program.Byte() % 64 : program.Byte() % 64;
                    for (int i = 0; i < levels; ++i) {
                        deep.append(QStringLiteral("d"));
                    }
                    CheckSet(store, deep, QStringLiteral("deep"), program.Value());
                    break;
                }
                case 5: {
                    const int count = std::min<int>(program.Byte(), kMaxWideKeys - wideKeys);
                    wideKeys += count;
                    const QString key = current.join(u'\\');
                    const bool allowed = current.size() < RegistryStore::kMaxKeyDepth;
                    for (int i = 0; i < count; ++i) {
                        if (store.CreateKey(key + u'\\' + QString::number(i)) != allowed) {
                            std::abort();
                        }
                    }
                    break;
                }
                case 6:
                    (void)store.DeleteValue(current.join(u'\\'), program.Text(12));
                    break;
                default:
                    if (!current.isEmpty()
                        && store.DeleteKey(current.join(u'\\'))
                               != (current.size() <= RegistryStore::kMaxKeyDepth)) {
                        std::abort();
                    }
                    if (!current.isEmpty()) {
                        current.removeLast();
                    }
                    break;
                }
            }
            if (!scope.End()) {
                std::abort();
            }
        }
        const QStringList written = Snapshot(store);
        RegistryStore reread(path);
        if (Snapshot(reread) != written || !reread.TakeWarnings().isEmpty()) {
            std::abort();
        }
    }
}

void RunRead(const QString& path, const std::uint8_t* data, std::size_t size)
{
    WriteRaw(path, data, size);
    RegistryStore store(path);
    QStringList before = Snapshot(store);
    const bool damaged = !store.TakeWarnings().isEmpty();
    if (damaged) {
        if (before.size() != 1) {
            std::abort();  // a damaged file reads as an empty store
        }
        return;
    }
    // A sound file written again keeps all it held.
    const QString name = QStringLiteral("written again");
    if (!store.SetValue(QString(), name, RegistryValue::Dword(1))) {
        std::abort();
    }
    RegistryStore reread(path);
    QStringList after = Snapshot(reread);
    const auto isTheChange = [](const QString& entry) {
        return entry.toCaseFolded().startsWith(QStringLiteral("value |written again|"));
    };
    after.removeIf(isTheChange);
    before.removeIf(isTheChange);
    if (after != before || !reread.TakeWarnings().isEmpty()) {
        std::abort();
    }
}

}  // namespace

void RunText(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    RegistryStore::Node first;
    QString problem;
    if (!plat::registry_text::Parse(bytes, first, problem)) {
        return;
    }
    const QByteArray written = plat::registry_text::Write(first);
    RegistryStore::Node second;
    if (!plat::registry_text::Parse(written, second, problem)
        || plat::registry_text::Write(second) != written) {
        std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RunText(data, size);
    const QString path = ScratchPath();
    RunRead(path, data, size);
    RunWrites(path, data, size);
    return 0;
}
