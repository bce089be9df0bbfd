/*
 * Turns a store's key tree into the text of its file and back, and holds the tree lookups that go
 * with it. Write walks the tree with WriteTree and WriteValues, counting key and value lines, and
 * ends with that count. Parse splits the text into lines, has Tokenize undo the quoting, rebuilds
 * the keys through Make, and accepts the result only when its own count matches the end line. Both
 * directions share the escape rules, so a change to AppendQuoted or AppendDecoded needs its match
 * in Tokenize. Nothing here locks or touches the disk; the functions work on the tree or text they
 * are given.
 */
#include "platform/registry/RegistryText.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace plat {

// The default destructor would destroy child keys through nested unique_ptr calls, one stack level
// per key level. Moving the children into a flat list first keeps the stack use constant: for
// A\B\C, A gives up B before it dies, then B gives up C.
RegistryStore::Node::~Node()
{
    std::vector<std::unique_ptr<Node>> pending;
    const auto takeKeys = [&pending](Node& node) {
        for (auto& [folded, child] : node.keys) {
            pending.push_back(std::move(child));
        }
        // The slots hold null pointers after the moves, so the map is emptied before anything can
        // walk it again.
        node.keys.clear();
    };
    takeKeys(*this);
    while (!pending.empty()) {
        // The node is moved out before pop_back, because takeKeys pushes to the same vector and
        // may reallocate it.
        std::unique_ptr<Node> node = std::move(pending.back());
        pending.pop_back();
        takeKeys(*node);
    }  // each node goes with no keys left below it
}

namespace registry_text {

using Node = RegistryStore::Node;

namespace {

// Write puts this line first and Parse compares the whole first line with it, so changing the text
// makes stores already on disk unreadable.
constexpr char kHeader[] = "velmor-registry 1";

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

// Control characters must not appear raw: Parse cuts the data at line feeds before it looks at
// quotes, so a raw one inside a name would split its line. Byte 0x1b, for example, becomes \x1b.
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

// Only ASCII can need an escape, so longer sequences go out as plain bytes. U+20AC takes the
// three-byte branch and gives E2 82 AC. The caller must pass no surrogates, which AppendQuoted
// ensures.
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
        // A sound pair is joined into one code point and takes two units, hence the extra step of
        // i. The bounds test comes first, so a high surrogate at the very end counts as unpaired.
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
    // Read as unsigned bytes, since a signed char would make the range comparisons below fail for
    // bytes from 0x80 up.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        int extra = 0;
        char32_t code = 0;
        // The smallest code point that needs this sequence length; anything below it is an
        // overlong form, such as E0 80 80 for zero.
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
        // Bytes 80 to C1 and F5 to FF cannot start a sequence, leave extra at 0 and so are unsound
        // at once.
        bool sound = extra > 0;
        for (int k = 1; sound && k <= extra; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) {
                sound = false;
            } else {
                code = (code << 6) | (p[i + k] & 0x3F);
            }
        }
        // The upper limits catch what the lead byte lets through: F4 90 80 80 would be 0x110000,
        // and ED A0 80 would be the surrogate 0xD800.
        sound = sound && code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!sound) {
            // Only the lead byte is consumed, and decoding resumes at the next one, so no byte is
            // swallowed. E2 82 41 gives the units DCE2 and DC82, then the letter A.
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
    // to_chars writes no terminating zero, so the length comes from its end pointer. The longest
    // results are 20 digits for a 64-bit number and 24 characters for a double, well within the
    // buffer.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

// Writes the values of one key in the order of their folded names, and adds each to the line
// count. Must run directly after the key's own line, as Parse gives a value to the latest key
// line.
void WriteValues(QByteArray& out, const Node& node, std::uint64_t& lines)
{
    for (const auto& [folded, named] : node.values) {
        out += "value ";
        AppendQuoted(out, named.name);
        const RegistryValue& v = named.value;
        switch (v.type) {
        case RegistryType::Dword:
            out += " dword ";
            // Parse reads a dword into 32 bits and rejects the whole file on overflow, so higher
            // bits are cut here: 0x100000005 is written as 5.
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
            // Empty bytes leave the line ending after the type word; Parse supplies the missing
            // data word.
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
        // The stack holds one frame per open key, with the next child to visit; path holds the
        // names of those keys except the root, so it is one shorter than the stack.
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
    // The root gets a bare "key" line without names, which gives its own values a key line to
    // follow. Parse reads it as the empty path. An empty store thus has one counted line and ends
    // with "end 1".
    enter(root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.node->keys.end()) {
            stack.pop_back();
            // Popping the root's frame finds the path already empty; any other frame takes its own
            // name with it.
            if (!path.isEmpty()) {
                path.removeLast();
            }
            continue;
        }
        // The iterator moves on before enter, whose push_back can reallocate the stack and leave
        // top dangling. The child reference survives that, because the tree owns the node, not the
        // stack.
        const Node& child = *(top.next++)->second;
        path.append(child.name);
        enter(child);
    }
}

// Gives 0 to 15, or -1 for any other character. Upper-case digits are accepted too, although the
// writer uses lower case.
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

// The flag decides which field counts. Parse has to check it, since a quoted token leaves word
// empty and would otherwise look like a missing bare word.
struct Token
{
    QByteArray word;  // a bare word
    QString text;     // a quoted string, escapes undone
    bool quoted = false;
};

// Splits a line into bare words and quoted strings (escapes undone).
bool Tokenize(const QByteArray& line, std::vector<Token>& tokens)
{
    // Parse reuses one vector for all lines. When false is returned, it may hold the tokens before
    // the error and must not be used.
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
            // A quote also ends a bare word, so key"A" reads like key "A".
            while (i < n && line[i] != ' ' && line[i] != '"') {
                token.word += line[i++];
            }
            tokens.push_back(std::move(token));
            continue;
        }
        token.quoted = true;
        ++i;
        bool closed = false;
        // Bytes are collected and decoded together because one character may span several of them,
        // raw or escaped: \xc3\xa9 becomes the single character U+00E9.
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
                // Both digits, at i and i + 1, must lie within the line.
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
                // The bytes gathered so far are decoded first to keep the order of the text, and
                // exchange leaves the buffer empty for what follows. The unit itself skips the
                // decoder, which would not accept an encoded surrogate.
                AppendDecoded(token.text, std::exchange(bytes, {}));
                token.text += QChar(static_cast<char16_t>(unit));
                break;
            }
            default:
                return false;
            }
        }
        // An unclosed quote fails, and so does text directly after a closing one, such as "a"b or
        // "a""b".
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
    // The whole word must be the number: "12x" stops before the end, "-1" does not fit an unsigned
    // type, and 4294967296 overflows a dword; each of these fails.
    const char* begin = text.constData();
    const char* end = begin + text.size();
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end && !text.isEmpty();
}

}  // namespace

// Inserts and lookups in both maps must go through this one function, or a name stored under one
// form would not be found under another.
QString Fold(const QString& name)
{
    return name.toCaseFolded();
}

// An empty path gives the root itself. The tree keeps ownership, so the pointer is good only until
// that key is removed.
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

// An existing key keeps the spelling it was first made with: after "Korvane", asking for "KORVANE"
// returns the same node and leaves its name alone. The depth is not checked here; Parse does so
// before it calls.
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

QByteArray Write(const Node& root)
{
    QByteArray out = kHeader;
    out += '\n';
    std::uint64_t lines = 0;
    WriteTree(out, root, lines);
    // The count is known only once the tree has been walked, and standing last it also shows that
    // the text is complete.
    out += "end ";
    AppendNumber(out, lines);
    out += '\n';
    return out;
}

// On failure the root may already hold keys and values from the lines before the bad one, so the
// caller must not take it for a loaded store.
bool Parse(const QByteArray& data, Node& root, QString& problem)
{
    QList<QByteArray> lines = data.split('\n');
    for (QByteArray& line : lines) {
        // A carriage return within a name is written as an escape, so one at the end of a line can
        // only belong to the line ending.
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    if (lines.isEmpty() || lines.front() != kHeader) {
        problem = QStringLiteral("it does not start with the store header");
        return false;
    }
    // Stays null until the first key line, so that a value line before it is refused.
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
        // Blank lines are skipped and not counted; the number in a problem text still includes
        // them.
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
            // Catches lost or added lines, and also a cut inside the end line: "end 12" shortened
            // to "end 1" no longer matches twelve counted lines.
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
            // The token list is not empty here, so the subtraction cannot wrap; what remains is
            // the number of names. Checking before Make keeps a too deep key out of the tree.
            if (tokens.size() - 1 > static_cast<std::size_t>(RegistryStore::kMaxKeyDepth)) {
                return bad("the key lies deeper than the store allows");
            }
            QStringList path;
            for (std::size_t t = 1; t < tokens.size(); ++t) {
                // Key paths are split at backslashes and drop empty parts, so a key with such a
                // name could not be reached through a path.
                if (!tokens[t].quoted || tokens[t].text.isEmpty()
                    || tokens[t].text.contains(u'\\')) {
                    return bad("malformed key name");
                }
                path.append(tokens[t].text);
            }
            // The pointer stays good while further keys are added, since nodes live on the heap
            // and the maps only move their owners. A repeated key line finds the same key again
            // and adds to it.
            current = &Make(root, path);
            ++counted;
            continue;
        }
        if (word != "value") {
            return bad("unknown line");
        }
        // An empty binary value has no data word.
        if (tokens.size() == 3 && !tokens[2].quoted && tokens[2].word == "binary") {
            // Added before the size check below, which wants four tokens. The empty word then
            // passes the binary checks and gives empty bytes.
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
            // Digits are checked one by one because fromHex skips characters that are not hex,
            // which would turn a damaged value into a shorter one without notice.
            ok = !tokens[3].quoted && text.size() % 2 == 0;
            for (const char c : text) {
                ok = ok && HexDigit(c) >= 0;
            }
            value = RegistryValue::Binary(QByteArray::fromHex(text));
        } else {
            // An unknown type fails the whole file instead of dropping the value, which the next
            // write would otherwise lose.
            ok = false;
        }
        if (!ok) {
            return bad("malformed value");
        }
        const QString& name = tokens[1].text;
        // A repeated name, in whatever case, replaces the earlier value and its spelling. Both
        // lines still count, as the end line counts lines and not distinct values.
        current->values[Fold(name)] = Node::NamedValue{name, std::move(value)};
        ++counted;
    }
    // Reached only when no end line was found, since that line returns in every case.
    problem = QStringLiteral("the file ends before its end line (it was cut short)");
    return false;
}

}  // namespace registry_text

}  // namespace plat
