#include "platform/registry/RegistryStore.h"

#include "platform/kernel/AtomicFile.h"
#include "platform/kernel/ErrnoText.h"
#include "platform/kernel/FileBytes.h"
#include "platform/kernel/FileLocks.h"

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

// A key of the store: its name as made, its values and subkeys, each map
// keyed by the case-folded name (which gives the stable enumeration order).
struct RegistryStore::Node
{
    struct NamedValue
    {
        QString name;
        RegistryValue value;
    };

    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // Frees the keys below without recursion, however deep they go.
    ~Node();

    QString name;
    std::map<QString, NamedValue> values;
    std::map<QString, std::unique_ptr<Node>> keys;
};

RegistryStore::Node::~Node()
{
    std::vector<std::unique_ptr<Node>> pending;
    const auto takeKeys = [&pending](Node& node) {
        for (auto& [folded, child] : node.keys) {
            pending.push_back(std::move(child));
        }
        node.keys.clear();
    };
    takeKeys(*this);
    while (!pending.empty()) {
        std::unique_ptr<Node> node = std::move(pending.back());
        pending.pop_back();
        takeKeys(*node);
    }  // each node goes with no keys left below it
}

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

constexpr char kHeader[] = "velmor-registry 1";

QString Fold(const QString& name)
{
    return name.toCaseFolded();
}

QStringList SplitPath(const QString& key)
{
    return key.split(u'\\', Qt::SkipEmptyParts);
}

using Node = RegistryStore::Node;

Node* Find(Node& root, const QStringList& path)
{
    Node* node = &root;
    for (const QString& part : path) {
        const auto it = node->keys.find(Fold(part));
        if (it == node->keys.end()) {
            return nullptr;
        }
        node = it->second.get();
    }
    return node;
}

Node& Make(Node& root, const QStringList& path)
{
    Node* node = &root;
    for (const QString& part : path) {
        auto& slot = node->keys[Fold(part)];
        if (!slot) {
            slot = std::make_unique<Node>();
            slot->name = part;
        }
        node = slot.get();
    }
    return *node;
}

// ---- Text form of the store file -------------------------------------------
//
//   velmor-registry 1
//   key "SOFTWARE" "Korvane"            one quoted name per path part
//   value "Name" dword 12               dword, qword: unsigned decimal
//   value "Scale" double 0.1            shortest text that reads back exactly
//   value "Title" string "a \"b\""      escapes \\ \" \n \r \t \xHH \uHHHH
//   value "Blob" binary 00ff10          lower-case hex
//   end 3                               count of key and value lines
//
// Values belong to the key line above them. The end line makes a file that
// was cut short recognisable. Lines may end in CR LF (a file converted by an
// editor or a copy tool reads as it was written).
//
// Names and texts are UTF-8. Nothing of a name or text is lost on the way
// through the file: a UTF-16 unit that is half of no pair is written as
// \uHHHH, and a byte of the file that is not part of sound UTF-8 is read as
// the unit U+DC80 plus the byte (and written back in that escaped form), so
// that two names that differ only in such bytes stay two names.

constexpr char kHex[] = "0123456789abcdef";

void AppendEscapedByte(QByteArray& out, unsigned char c)
{
    if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
    } else if (c == '\n') {
        out += "\\n";
    } else if (c == '\r') {
        out += "\\r";
    } else if (c == '\t') {
        out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    } else {
        out += static_cast<char>(c);
    }
}

void AppendUtf8(QByteArray& out, char32_t code)
{
    if (code < 0x80) {
        AppendEscapedByte(out, static_cast<unsigned char>(code));
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void AppendQuoted(QByteArray& out, const QString& text)
{
    out += '"';
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            AppendUtf8(out, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out += kHex[(unit >> shift) & 15];
            }
        } else {
            AppendUtf8(out, unit);
        }
    }
    out += '"';
}

// UTF-8 to text, keeping every byte that is not part of sound UTF-8 as the
// unit U+DC80 plus the byte (overlong forms, encoded surrogates and code
// points above U+10FFFF are not sound).
void AppendDecoded(QString& out, const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        int extra = 0;
        char32_t code = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            out += QChar(lead);
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
            least = 0x10000;
        }
        bool sound = extra > 0;
        for (int k = 1; sound && k <= extra; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) {
                sound = false;
            } else {
                code = (code << 6) | (p[i + k] & 0x3F);
            }
        }
        sound = sound && code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!sound) {
            out += QChar(static_cast<char16_t>(0xDC00 | lead));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(static_cast<char16_t>(code));
        }
        i += 1 + extra;
    }
}

// An unsigned number in decimal, or a double in the shortest text that reads
// back exactly; never in the user's locale.
template <typename T>
void AppendNumber(QByteArray& out, T value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

void WriteValues(QByteArray& out, const Node& node, std::uint64_t& lines)
{
    for (const auto& [folded, named] : node.values) {
        out += "value ";
        AppendQuoted(out, named.name);
        const RegistryValue& v = named.value;
        switch (v.type) {
        case RegistryType::Dword:
            out += " dword ";
            AppendNumber(out, v.number & 0xFFFFFFFFu);
            break;
        case RegistryType::Qword:
            out += " qword ";
            AppendNumber(out, v.number);
            break;
        case RegistryType::Double:
            out += " double ";
            AppendNumber(out, v.real);
            break;
        case RegistryType::String:
            out += " string ";
            AppendQuoted(out, v.text);
            break;
        case RegistryType::Binary:
            out += " binary ";
            out += v.bytes.toHex();
            break;
        }
        out += '\n';
        ++lines;
    }
}

// Writes every key below the root, depth first, without recursion.
void WriteTree(QByteArray& out, const Node& root, std::uint64_t& lines)
{
    struct Frame
    {
        const Node* node;
        std::map<QString, std::unique_ptr<Node>>::const_iterator next;
    };
    std::vector<Frame> stack;
    QStringList path;
    const auto enter = [&](const Node& node) {
        out += "key";
        for (const QString& part : path) {
            out += ' ';
            AppendQuoted(out, part);
        }
        out += '\n';
        ++lines;
        WriteValues(out, node, lines);
        stack.push_back(Frame{&node, node.keys.begin()});
    };
    enter(root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.node->keys.end()) {
            stack.pop_back();
            if (!path.isEmpty()) {
                path.removeLast();
            }
            continue;
        }
        const Node& child = *(top.next++)->second;
        path.append(child.name);
        enter(child);
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

struct Token
{
    QByteArray word;  // a bare word
    QString text;     // a quoted string, escapes undone
    bool quoted = false;
};

// Splits a line into bare words and quoted strings (escapes undone).
bool Tokenize(const QByteArray& line, std::vector<Token>& tokens)
{
    tokens.clear();
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        Token token;
        if (line[i] != '"') {
            while (i < n && line[i] != ' ' && line[i] != '"') {
                token.word += line[i++];
            }
            tokens.push_back(std::move(token));
            continue;
        }
        token.quoted = true;
        ++i;
        bool closed = false;
        QByteArray bytes;  // not yet decoded
        while (i < n) {
            const char c = line[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c != '\\') {
                bytes += c;
                continue;
            }
            if (i >= n) {
                return false;
            }
            const char e = line[i++];
            switch (e) {
            case '\\':
            case '"':
                bytes += e;
                break;
            case 'n':
                bytes += '\n';
                break;
            case 'r':
                bytes += '\r';
                break;
            case 't':
                bytes += '\t';
                break;
            case 'x': {
                if (i + 1 >= n) {
                    return false;
                }
                const int high = HexDigit(line[i]);
                const int low = HexDigit(line[i + 1]);
                if (high < 0 || low < 0) {
                    return false;
                }
                bytes += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            case 'u': {
                if (i + 3 >= n) {
                    return false;
                }
                int unit = 0;
                for (int k = 0; k < 4; ++k) {
                    const int digit = HexDigit(line[i + k]);
                    if (digit < 0) {
                        return false;
                    }
                    unit = unit * 16 + digit;
                }
                i += 4;
                AppendDecoded(token.text, std::exchange(bytes, {}));
                token.text += QChar(static_cast<char16_t>(unit));
                break;
            }
            default:
                return false;
            }
        }
        if (!closed || (i < n && line[i] != ' ')) {
            return false;
        }
        AppendDecoded(token.text, bytes);
        tokens.push_back(std::move(token));
    }
    return true;
}

template <typename T>
bool ParseNumber(const QByteArray& text, T& value)
{
    const char* begin = text.constData();
    const char* end = begin + text.size();
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end && !text.isEmpty();
}

// Parses the whole file; false (with the line number in `problem`) when any
// line is malformed or the end line is missing or does not match.
bool Parse(const QByteArray& data, Node& root, QString& problem)
{
    QList<QByteArray> lines = data.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    if (lines.isEmpty() || lines.front() != kHeader) {
        problem = QStringLiteral("it does not start with the store header");
        return false;
    }
    Node* current = nullptr;
    std::uint64_t counted = 0;
    std::vector<Token> tokens;
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QByteArray& line = lines[index];
        const auto bad = [&](const char* what) {
            problem = QStringLiteral("line %1: %2").arg(index + 1).arg(QLatin1String(what));
            return false;
        };
        if (!Tokenize(line, tokens)) {
            return bad("malformed text");
        }
        if (tokens.empty()) {
            continue;
        }
        const QByteArray& word = tokens[0].word;
        if (tokens[0].quoted) {
            return bad("unexpected text");
        }
        if (word == "end") {
            std::uint64_t expected = 0;
            if (tokens.size() != 2 || !ParseNumber(tokens[1].word, expected)) {
                return bad("malformed end line");
            }
            if (expected != counted) {
                return bad("the line count does not match");
            }
            for (qsizetype rest = index + 1; rest < lines.size(); ++rest) {
                if (!lines[rest].trimmed().isEmpty()) {
                    problem = QStringLiteral("line %1: text after the end line").arg(rest + 1);
                    return false;
                }
            }
            return true;
        }
        if (word == "key") {
            if (tokens.size() - 1 > static_cast<std::size_t>(RegistryStore::kMaxKeyDepth)) {
                return bad("the key lies deeper than the store allows");
            }
            QStringList path;
            for (std::size_t t = 1; t < tokens.size(); ++t) {
                if (!tokens[t].quoted || tokens[t].text.isEmpty()
                    || tokens[t].text.contains(u'\\')) {
                    return bad("malformed key name");
                }
                path.append(tokens[t].text);
            }
            current = &Make(root, path);
            ++counted;
            continue;
        }
        if (word != "value") {
            return bad("unknown line");
        }
        // An empty binary value has no data word.
        if (tokens.size() == 3 && !tokens[2].quoted && tokens[2].word == "binary") {
            tokens.push_back(Token{});
        }
        if (current == nullptr || tokens.size() != 4 || !tokens[1].quoted || tokens[2].quoted) {
            return bad("malformed value line");
        }
        const QByteArray& type = tokens[2].word;
        const QByteArray& text = tokens[3].word;
        RegistryValue value;
        bool ok = true;
        if (type == "dword") {
            std::uint32_t number = 0;
            ok = !tokens[3].quoted && ParseNumber(text, number);
            value = RegistryValue::Dword(number);
        } else if (type == "qword") {
            std::uint64_t number = 0;
            ok = !tokens[3].quoted && ParseNumber(text, number);
            value = RegistryValue::Qword(number);
        } else if (type == "double") {
            double number = 0;
            ok = !tokens[3].quoted && ParseNumber(text, number);
            value = RegistryValue::Double(number);
        } else if (type == "string") {
            ok = tokens[3].quoted;
            value = RegistryValue::String(tokens[3].text);
        } else if (type == "binary") {
            ok = !tokens[3].quoted && text.size() % 2 == 0;
            for (const char c : text) {
                ok = ok && HexDigit(c) >= 0;
            }
            value = RegistryValue::Binary(QByteArray::fromHex(text));
        } else {
            ok = false;
        }
        if (!ok) {
            return bad("malformed value");
        }
        const QString& name = tokens[1].text;
        current->values[Fold(name)] = Node::NamedValue{name, std::move(value)};
        ++counted;
    }
    problem = QStringLiteral("the file ends before its end line (it was cut short)");
    return false;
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

RegistryStore& RegistryStore::ForRoot(RegistryRoot root)
{
    if (root == RegistryRoot::CurrentUser) {
        static RegistryStore s_user(DefaultPath(RegistryRoot::CurrentUser));
        return s_user;
    }
    static RegistryStore s_machine(DefaultPath(RegistryRoot::LocalMachine));
    return s_machine;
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
    if (!Parse(data, *into, problem)) {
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
    QByteArray out = kHeader;
    out += '\n';
    std::uint64_t lines = 0;
    WriteTree(out, root, lines);
    out += "end ";
    AppendNumber(out, lines);
    out += '\n';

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
