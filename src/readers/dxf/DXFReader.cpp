/*
 * Reads a DXF drawing, text or binary, as a stream of groups, each a numeric code followed by a
 * value. DetectFormat has to settle m_formatMode first, because BuildValueTypes lays out its table
 * by it and ReadCode and ReadValue branch on it. ReadGroup then takes a code, finds its type in
 * m_valueTypes, reads or passes over the value and turns names into keyword ids, leaving the
 * result in the shared m_group. When a step fails, it records the place through Fail. A set
 * m_pushBack makes the next ReadGroup deliver the same group again.
 */
#include "readers/dxf/DXFReader.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <system_error>

// ReadValue reads doubles and integers straight into their fields without swapping bytes, so on a
// big-endian machine the numbers would come out wrong without any error.
static_assert(std::endian::native == std::endian::little,
              "binary drawings are read by copying little-endian values");

namespace {

// The position of a name is its keyword id: LookupKeyword answers the index, and BuildKeywordHash
// uses ids as indexes. A name added or moved here therefore needs the same change in the kDXF
// constants, and ATTDEF to SEQEND must stay one unbroken run.
constexpr std::array<std::string_view, 60> kKeywords = {
    "HEADER",   "CLASSES", "TABLES",    "BLOCKS",  "ENTITIES",     "EOF",      "SECTION",
    "ENDSEC",   "TABLE",   "VPORT",     "APPID",   "DIMSTYLE",     "LTYPE",    "LAYER",
    "STYLE",    "UCS",     "VIEW",      "DWGMGR",  "BLOCK_RECORD", "ENDTAB",   "$EXTMIN",
    "$EXTMAX",  "$LIMMIN", "$LIMMAX",   "$PDMODE", "$PDSIZE",      "$ACADVER", "BLOCK",
    "ENDBLK",   "ATTDEF",  "POINT",     "LINE",    "LWPOLYLINE",   "ARC",      "CIRCLE",
    "TRACE",    "3DFACE",  "SOLID",     "INSERT",  "SHAPE",        "TEXT",     "ATTRIB",
    "POLYLINE", "VERTEX",  "DIMENSION", "3DSOLID", "BODY",         "ELLIPSE",  "LEADER",
    "MLINE",    "MTEXT",   "OLEFRAME",  "RAY",     "REGION",       "SPLINE",   "TOLERANCE",
    "VIEWPORT", "XLINE",   "SEQEND",    "OBJECTS",
};

constexpr int kNoBucket = 161;

// Compared by hand, so that no locale has a say and bytes above 127, negative where char is
// signed, need no cast.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view TrimLeft(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

// As atoi reads a line, without its locale and without its undefined
// overflow: leading white space, a sign, digits; what follows is ignored and
// a value beyond 32 bits is held at the nearest end. No digit fails.
bool ParseInteger(std::string_view text, std::int32_t& value)
{
    text = TrimLeft(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return false;
    }
    std::int64_t magnitude = 0;
    // Holding the magnitude at 2^32 after each digit keeps the next multiplication far inside 64
    // bits, however long the line is. The cap still lies beyond both 32-bit ends, so the clamp
    // below sees the overflow: "99999999999" stops at 4294967296 and gives 2147483647, and
    // "-3000000000" gives -2147483648.
    constexpr std::int64_t kCap = std::int64_t{1} << 32;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        magnitude = std::min(magnitude * 10 + (c - '0'), kCap);
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    value = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(signedValue, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
    return true;
}

// The decimal exponent of the leading digit of a number that from_chars found
// out of range: above 0 it overflowed, otherwise it underflowed.
std::int64_t DecimalMagnitude(std::string_view number)
{
    std::int64_t intDigits = 0;
    std::int64_t fracZeros = 0;
    bool seenNonZero = false;
    bool afterPoint = false;
    std::size_t i = 0;
    for (; i < number.size(); ++i) {
        const char c = number[i];
        if (c == '.') {
            afterPoint = true;
        } else if (c >= '0' && c <= '9') {
            if (c != '0') {
                seenNonZero = true;
            }
            // Leading zeros of the integer part do not count, so "0012" has two digits, not four.
            if (!afterPoint && seenNonZero) {
                ++intDigits;
            } else if (afterPoint && !seenNonZero && intDigits == 0) {
                ++fracZeros;
            }
        } else {
            break;
        }
    }
    std::int64_t exponent = 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        std::int32_t e = 0;
        // The exponent is held to 32 bits, so the 64-bit sum below cannot overflow, even for an
        // absurdly long exponent.
        if (ParseInteger(number.substr(i + 1), e)) {
            exponent = e;
        }
    }
    return (intDigits > 0 ? intDigits - 1 : -(fracZeros + 1)) + exponent;
}

// As strtod reads a line in the C locale: leading white space, then a number
// ("nan" and "inf" included); what follows is ignored; overflow gives
// +-HUGE_VAL and underflow 0. No number fails.
bool ParseReal(std::string_view text, double& value)
{
    text = TrimLeft(text);
    bool negative = false;
    // The sign is taken off by hand because from_chars does not accept a leading plus.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    double magnitude = 0.0;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // The hex form of from_chars expects no "0x", so the parse starts behind the prefix.
        const auto [ptr, ec] = std::from_chars(text.data() + 2, text.data() + text.size(),
                                               magnitude, std::chars_format::hex);
        (void)ptr;
        if (ec == std::errc::result_out_of_range) {
            magnitude = HUGE_VAL;
        } else if (ec != std::errc()) {
            magnitude = 0.0;  // "0x" without hex digits reads as the 0
        }
    } else {
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
        (void)ptr;
        if (ec == std::errc::invalid_argument) {
            return false;
        }
        if (ec == std::errc::result_out_of_range) {
            // from_chars reports overflow and underflow by the same error and leaves the value
            // unset, so the size of the number has to be worked out from its text: "1e400" gives
            // 400 and becomes HUGE_VAL, "1e-400" gives -400 and becomes 0.
            magnitude = DecimalMagnitude(text) > 0 ? HUGE_VAL : 0.0;
        }
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

// The bucket of a keyword; kNoBucket for names shorter than three
// characters and negative sums.
int Hash(const std::string& name)
{
    if (name.size() < 3) {
        return kNoBucket;
    }
    const auto at = [&name](std::size_t i) {
        // Bytes above 127 count as negative on every platform, so the bucket does not depend on
        // whether char is signed; such a sum may drop below 0 and then has no bucket.
        return static_cast<int>(static_cast<signed char>(name[i]));
    };
    int sum = at(0) + at(1) + at(2) - 178;
    if (name.size() > 3) {
        sum += 4 * (at(3) - 65);
    }
    return sum < 0 ? kNoBucket : sum;
}

}  // namespace

tDXFReader::tDXFReader(const QString& path,
                       std::size_t bufferSize,
                       std::int32_t recordMode,
                       std::int32_t formatMode)
    : m_recordMode(recordMode)
    , m_formatMode(formatMode)
    , m_file(bufferSize)
{
    // A file that cannot be opened raises nothing here; DetectFormat finds it closed and answers
    // kDXFStatusCancelled.
    if (OpenFileNoThrow(m_file, path)) {
        (void)m_file.Seek(0, plat::SeekFrom::Begin);
        m_fileLength = m_file.GetLength();
    }
}

tDXFReader::~tDXFReader() = default;

// In percent mode this answers false without a call, because the callback then expects a
// percentage and not the byte count passed here.
bool tDXFReader::AskProgressCancelled() const
{
    return m_progress != nullptr && !m_percentMode && m_progress(m_progressUser, m_bytesRead) != 0;
}

void tDXFReader::SetProgressCallback(tProgress progress, void* user, bool percent)
{
    m_progress = progress;
    m_progressUser = user;
    m_percentMode = percent;
    // No percentage equals -1, so the first group is reported even at 0 percent.
    m_lastPercentage = -1;
}

std::int32_t tDXFReader::GetValueType(int code) const
{
    if (code < 0 || code >= kCodeCount) {
        return kDXFTypeNone;
    }
    return m_valueTypes[static_cast<std::size_t>(code)];
}

// Must run before BuildValueTypes and the first ReadGroup, since it replaces kFormatDetect by the
// form it found. A form chosen by the caller is taken as given, apart from the length check for
// binary files. Each successful way out leaves the file at the first group and clears m_pushBack.
std::int32_t tDXFReader::DetectFormat()
{
    if (!m_file.IsOpen() || m_file.GetPosition() > m_fileLength) {
        return kDXFStatusCancelled;
    }
    const bool detect = m_formatMode == kFormatDetect;
    char head[18] = {};
    if (detect || m_formatMode == kFormatBinary) {
        (void)m_file.Seek(0, plat::SeekFrom::Begin);
        // A file shorter than the 18 characters of the sentinel is turned away here, even if it
        // might be a text drawing.
        if (m_file.Read(head, sizeof head) < sizeof head) {
            return kDXFStatusNotDXF;
        }
    }
    if (m_formatMode == kFormatBinary
        || (detect && std::memcmp(head, "AutoCAD Binary DXF", sizeof head) == 0)) {
        m_formatMode = kFormatBinary;
        // The sentinel is 22 bytes; the first group follows. Its code bytes
        // 00 00 mean 16-bit codes; 00 and the S of SECTION 8-bit ones.
        (void)m_file.Seek(22, plat::SeekFrom::Begin);
        // Starting from 1 keeps a short read from looking like the two zero bytes of a 16-bit
        // code.
        unsigned char code[2] = {1, 1};
        const std::size_t got = m_file.Read(code, sizeof code);
        m_sixteenBitCodes = got == 2 && code[0] == 0 && code[1] == 0;
        (void)m_file.Seek(22, plat::SeekFrom::Begin);
        m_bytesRead = 22;
        m_pushBack = false;
        return kDXFStatusOk;
    }
    if (!detect) {
        m_file.SetLineEnd(m_formatMode == kFormatCrLf ? "\r\n"
                          : m_formatMode == kFormatCr ? "\r"
                                                      : "\n");
        (void)m_file.Seek(0, plat::SeekFrom::Begin);
        m_pushBack = false;
        return kDXFStatusOk;
    }
    const std::string_view lineEnd = m_file.DetectLineEnd();
    if (lineEnd.empty()) {
        return kDXFStatusNotDXF;
    }
    std::string first;
    if (!m_file.ReadLine(first, kMaxValueLength) || first.empty()) {
        return kDXFStatusNotDXF;
    }
    std::int32_t code = 0;
    // The first line of a text drawing has to be a group code. A comment group, 999, is accepted
    // by its digits alone; any other line must parse to a number from 0 to 1100.
    if (first.compare(0, 3, "999") != 0) {
        if (!ParseInteger(first, code) || code < 0 || code > 1100) {
            return kDXFStatusNotDXF;
        }
    }
    m_formatMode = lineEnd == "\r\n" ? kFormatCrLf : lineEnd == "\r" ? kFormatCr : kFormatLf;
    (void)m_file.Seek(0, plat::SeekFrom::Begin);
    m_pushBack = false;
    return kDXFStatusOk;
}

// Holds just the names that LookupKeyword needs inside ENTITIES: the run from ATTDEF to SEQEND,
// and the two that can end the section or the file. Where two names share a bucket, the later one
// would replace the earlier, so a new keyword needs a bucket of its own.
void tDXFReader::BuildKeywordHash()
{
    m_keywordHash.fill(kDXFUnknown);
    const auto put = [this](std::int32_t id) {
        const int bucket = Hash(std::string(kKeywords[static_cast<std::size_t>(id)]));
        if (bucket < static_cast<int>(m_keywordHash.size())) {
            m_keywordHash[static_cast<std::size_t>(bucket)] = id;
        }
    };
    for (std::int32_t id = kDXFAttdef; id <= kDXFSeqEnd; ++id) {
        put(id);
    }
    put(kDXFEndsec);
    put(kDXFEof);
}

// Later calls of set overwrite earlier ones, so their order matters: the general ranges come first
// and the exceptions for the format and the record mode after them. A code left without a type
// makes ReadValue fail.
void tDXFReader::BuildValueTypes()
{
    m_valueTypes.fill(kDXFTypeNone);
    const auto set = [this](int from, int to, std::int32_t type) {
        for (int code = from; code <= to; ++code) {
            m_valueTypes[static_cast<std::size_t>(code)] = type;
        }
    };
    if (m_recordMode != kRecordFull && m_recordMode != kRecordFlat) {
        return;  // every group then fails: no code has a type
    }
    set(0, 9, kDXFTypeText);
    set(100, 105, kDXFTypeText);
    set(300, 369, kDXFTypeText);
    set(999, 999, kDXFTypeText);
    set(1000, 1009, kDXFTypeText);
    set(10, 59, kDXFTypeReal);
    set(140, 149, kDXFTypeReal);
    set(210, 239, kDXFTypeReal);
    set(1010, 1059, kDXFTypeReal);
    set(60, 79, kDXFTypeInt16);
    set(170, 179, kDXFTypeInt16);
    set(270, 289, kDXFTypeInt16);
    set(370, 389, kDXFTypeInt16);
    set(1060, 1070, kDXFTypeInt16);
    set(90, 99, kDXFTypeInt32);
    set(1071, 1079, kDXFTypeInt32);
    set(110, 139, kDXFTypeSkipLine);
    set(290, 299, kDXFTypeSkipLine);
    set(390, 399, kDXFTypeSkipLine);
    // Codes of later versions of the format (64-bit integers, true colours,
    // transparency, ...): without a type every drawing that carries one
    // (such as $REQUIREDVERSIONS, 160) would fail. None is read; each is
    // passed over by its size.
    set(160, 169, kDXFTypeSkipLine);
    set(400, 481, kDXFTypeSkipLine);
    // ReadValue has no case for kDXFTypeSkipLine in a binary drawing, so each range marked that
    // way needs a type here or in the next block that tells how many bytes to pass over.
    if (m_formatMode == kFormatBinary) {
        set(160, 169, kDXFTypeSkip8);
        set(400, 409, kDXFTypeSkip2);
        set(410, 419, kDXFTypeSkipText);
        set(420, 429, kDXFTypeSkip4);
        set(430, 439, kDXFTypeSkipText);
        set(440, 459, kDXFTypeSkip4);
        set(460, 469, kDXFTypeSkip8);
        set(470, 481, kDXFTypeSkipText);
    }
    if (m_formatMode == kFormatBinary) {
        set(3, 5, kDXFTypeSkipText);
        set(100, 105, kDXFTypeSkipText);
        set(390, 399, kDXFTypeSkipText);
        set(30, 39, kDXFTypeSkip8);
        set(110, 149, kDXFTypeSkip8);
        set(1010, 1059, kDXFTypeSkip8);
        set(90, 99, kDXFTypeSkip4);
        set(1071, 1079, kDXFTypeSkip4);
        set(170, 179, kDXFTypeSkip2);
        set(270, 289, kDXFTypeSkip2);
        set(370, 389, kDXFTypeSkip2);
        set(1060, 1070, kDXFTypeSkip2);
        set(290, 299, kDXFTypeSkip1);
        set(1004, 1004, kDXFTypeSkipChunk);
    } else {
        // In flat mode these groups are still read as lines, to keep codes and values in step, but
        // they are not parsed, so a malformed number in one of them does not stop the drawing.
        if (m_recordMode == kRecordFlat) {
            set(3, 5, kDXFTypeSkipLine);
            set(30, 39, kDXFTypeSkipLine);
            set(90, 105, kDXFTypeSkipLine);
            set(110, 149, kDXFTypeSkipLine);
            set(170, 179, kDXFTypeSkipLine);
            set(270, 299, kDXFTypeSkipLine);
            set(370, 399, kDXFTypeSkipLine);
            set(1004, 1004, kDXFTypeSkipLine);
            set(1010, 1079, kDXFTypeSkipLine);
        }
        set(999, 999, kDXFTypeSkipLine);
    }
    // MTEXT's text comes in chunks of group 3 before its group 1: read in
    // every mode, so that long notes keep their beginning.
    set(3, 3, kDXFTypeText);
}

// Within ENTITIES the first name found by the list turns the hash on for the
// rest of the section. A bucket's name is compared: a name that only shares
// the bucket (IMAGE, HATCH, HEADER) is unknown.
std::int32_t tDXFReader::LookupKeyword(const std::string& name)
{
    // The hash lacks names such as TABLE, LAYER or BLOCK, so while the switch is on they are
    // unknown; other sections need the list below.
    if (m_hashSwitch) {
        const int bucket = Hash(name);
        if (bucket >= static_cast<int>(m_keywordHash.size())) {
            return kDXFUnknown;
        }
        const std::int32_t id = m_keywordHash[static_cast<std::size_t>(bucket)];
        if (id != kDXFUnknown && kKeywords[static_cast<std::size_t>(id)] == name) {
            return id;
        }
        return kDXFUnknown;
    }
    for (std::size_t i = 0; i < kKeywords.size(); ++i) {
        if (kKeywords[i] == name) {
            m_hashSwitch = m_section == kDXFEntities;
            return static_cast<std::int32_t>(i);
        }
    }
    return kDXFUnknown;
}

bool tDXFReader::ReadTextLine(std::string& text)
{
    if (!m_file.ReadLine(text, kMaxValueLength)) {
        // The line that could not be read is the one after the last counted line.
        m_failLine = m_lineNumber + 1;
        return false;
    }
    ++m_lineNumber;
    m_bytesRead += static_cast<std::int64_t>(text.size()) + 1;
    return true;
}

// A binary text up to its NUL; the end of the file before it, or more than
// kMaxValueLength bytes, fails. A null `text` drops the bytes.
bool tDXFReader::ReadBinaryText(std::string* text)
{
    if (text != nullptr) {
        text->clear();
    }
    std::size_t length = 0;
    for (;;) {
        const int byte = m_file.ReadByte();
        if (byte < 0) {
            return false;
        }
        ++m_bytesRead;
        if (byte == 0) {
            return true;
        }
        // Checked before the byte is stored, so a text of exactly kMaxValueLength bytes passes and
        // the string does not grow beyond that.
        if (++length > kMaxValueLength) {
            return false;
        }
        if (text != nullptr) {
            text->push_back(static_cast<char>(byte));
        }
    }
}

// Reads the bytes instead of seeking past them, so that a file ending inside the value shows up as
// a short read. A chunk of 255 bytes takes 31 reads of eight and one of seven.
bool tDXFReader::SkipBytes(std::size_t count)
{
    char scratch[8];
    while (count > 0) {
        const std::size_t take = std::min(count, sizeof scratch);
        if (m_file.Read(scratch, take) != take) {
            return false;
        }
        m_bytesRead += static_cast<std::int64_t>(take);
        count -= take;
    }
    return true;
}

// Leaves the code in m_group.code without checking its range, which is left to ReadGroup.
// m_cleanEnd becomes true when the input stops where a code would begin; an end inside a value
// leaves it false.
std::int32_t tDXFReader::ReadCode()
{
    m_cleanEnd = false;
    if (m_formatMode != kFormatBinary) {
        if (!ReadTextLine(m_line)) {
            m_cleanEnd = !m_file.LineTooLong();
            return kDXFStatusBadCode;
        }
        std::int32_t code = 0;
        if (!ParseInteger(m_line, code)) {
            m_failLine = m_lineNumber;
            return kDXFStatusBadCode;
        }
        m_group.code = code;
        return kDXFStatusOk;
    }
    m_failLine = 0;
    const int first = m_file.ReadByte();
    if (first < 0) {
        m_cleanEnd = true;
        return kDXFStatusBadCode;
    }
    ++m_bytesRead;
    // In the 8-bit form one byte is the whole code, unless it is 255, which announces a 16-bit
    // code behind it.
    if (!m_sixteenBitCodes && first != 255) {
        m_group.code = first;
        return kDXFStatusOk;
    }
    // A 16-bit code, or in the 8-bit form the byte 255 and a 16-bit code.
    const int low = m_sixteenBitCodes ? first : m_file.ReadByte();
    const int high = m_file.ReadByte();
    if (low < 0 || high < 0) {
        return kDXFStatusBadCode;
    }
    // The first byte is already counted, so the 16-bit form adds one more and the escaped form
    // two.
    m_bytesRead += m_sixteenBitCodes ? 1 : 2;
    // The low byte comes first: 255, 232, 3 gives 232 + 3 * 256 = 1000.
    m_group.code = low | (high << 8);
    return kDXFStatusOk;
}

// Relies on ReadGroup having set g.valueType from the table. A group that is passed over gets the
// keyword kDXFSkipped, which tells it apart from a group that carries a value.
std::int32_t tDXFReader::ReadValue()
{
    const bool binary = m_formatMode == kFormatBinary;
    tDXFGroup& g = m_group;
    if (!binary) {
        switch (g.valueType) {
        case kDXFTypeText:
            return ReadTextLine(g.text) ? kDXFStatusOk : kDXFStatusBadValue;
        case kDXFTypeSkipLine:
            if (!ReadTextLine(m_line)) {
                return kDXFStatusBadValue;
            }
            g.keyword = kDXFSkipped;
            return kDXFStatusOk;
        case kDXFTypeReal:
        case kDXFTypeInt16:
        case kDXFTypeInt32:
            break;
        default:
            m_failLine = m_lineNumber;  // the code's line: it has no type
            return kDXFStatusBadValue;
        }
        if (!ReadTextLine(m_line)) {
            return kDXFStatusBadValue;
        }
        bool ok = false;
        if (g.valueType == kDXFTypeReal) {
            ok = ParseReal(m_line, g.real);
        } else {
            std::int32_t value = 0;
            ok = ParseInteger(m_line, value);
            if (g.valueType == kDXFTypeInt16) {
                // A number beyond 16 bits keeps its low 16 bits, so 65535 becomes -1.
                g.value16 = static_cast<std::int16_t>(value);
            } else {
                g.value32 = value;
            }
        }
        if (!ok) {
            m_failLine = m_lineNumber;
            return kDXFStatusBadValue;
        }
        return kDXFStatusOk;
    }
    bool ok = false;
    switch (g.valueType) {
    case kDXFTypeText:
        ok = ReadBinaryText(&g.text);
        break;
    case kDXFTypeReal: {
        ok = m_file.Read(&g.real, sizeof g.real) == sizeof g.real;
        break;
    }
    case kDXFTypeInt16:
        ok = m_file.Read(&g.value16, sizeof g.value16) == sizeof g.value16;
        break;
    case kDXFTypeInt32:
        ok = m_file.Read(&g.value32, sizeof g.value32) == sizeof g.value32;
        break;
    case kDXFTypeSkip1:
    case kDXFTypeSkip2:
    case kDXFTypeSkip4:
    case kDXFTypeSkip8: {
        static constexpr std::size_t kSizes[] = {1, 2, 4, 8};
        // The index works only while the four skip types have consecutive values in the order of
        // their sizes.
        ok = SkipBytes(kSizes[g.valueType - kDXFTypeSkip1]);
        g.keyword = kDXFSkipped;
        return ok ? kDXFStatusOk : kDXFStatusBadValue;
    }
    case kDXFTypeSkipText:
        ok = ReadBinaryText(nullptr);
        g.keyword = kDXFSkipped;
        return ok ? kDXFStatusOk : kDXFStatusBadValue;
    case kDXFTypeSkipChunk: {
        // A chunk begins with one byte for its length, so it holds at most 255 bytes; a length of
        // 0 is valid and passes over nothing.
        const int length = m_file.ReadByte();
        ok = length >= 0 && SkipBytes(static_cast<std::size_t>(length));
        if (length >= 0) {
            ++m_bytesRead;
        }
        g.keyword = kDXFSkipped;
        return ok ? kDXFStatusOk : kDXFStatusBadValue;
    }
    default:
        return kDXFStatusBadValue;
    }
    // ReadBinaryText has counted its bytes already; the fixed sizes are added here, indexed by the
    // type's value, so the table depends on the order of the type constants.
    if (ok && g.valueType != kDXFTypeText) {
        static constexpr std::int64_t kSizes[] = {0, 0, 8, 2, 4};
        m_bytesRead += kSizes[g.valueType];
    }
    return ok ? kDXFStatusOk : kDXFStatusBadValue;
}

// The offset is that of the group's code, even when the value failed, while the line is the one
// noted by the step that failed. Binary drawings have no lines and report 0.
std::int32_t tDXFReader::Fail(std::int32_t status)
{
    m_errorOffset = m_groupOffset;
    m_errorLine = m_formatMode == kFormatBinary ? 0 : m_failLine;
    return status;
}

std::int32_t tDXFReader::ReadGroup()
{
    // m_group still holds the code, value and keyword of the last call, so nothing is read,
    // counted or reported again.
    if (m_pushBack) {
        m_pushBack = false;
        return kDXFStatusOk;
    }
    m_group.valueType = kDXFTypeNone;
    m_group.keyword = kDXFUnknown;
    // Taken before the code is read, because Fail reports the start of the group.
    m_groupOffset = m_file.GetPosition();
    std::int32_t status = ReadCode();
    ++m_groupCount;
    if (m_progress != nullptr) {
        if (!m_percentMode) {
            if (m_progress(m_progressUser, m_bytesRead) != 0) {
                // A cancel replaces whatever ReadCode answered, a bad code included.
                status = kDXFStatusCancelled;
            }
        } else {
            const auto percentage =
                static_cast<std::int32_t>(m_fileLength > 0 ? m_bytesRead * 100 / m_fileLength : 0);
            // The callback runs only when the whole percentage changes: in a file of 2000 bytes,
            // 500 bytes give 25, and the next call comes at 520 with 26.
            if (percentage != m_lastPercentage) {
                m_lastPercentage = percentage;
                if (m_progress(m_progressUser, percentage) != 0) {
                    status = kDXFStatusCancelled;
                }
            }
        }
    }
    if (status != kDXFStatusOk) {
        if (status == kDXFStatusCancelled) {
            m_failLine = m_lineNumber;
        }
        return Fail(status);
    }
    // Has to come before the table is indexed: a text line can hold a negative number, and a
    // 16-bit code reaches 65535.
    if (m_group.code < 0 || m_group.code >= kCodeCount) {
        m_failLine = m_lineNumber;
        return Fail(kDXFStatusBadCode);
    }
    m_group.valueType = m_valueTypes[static_cast<std::size_t>(m_group.code)];
    status = ReadValue();
    if (status != kDXFStatusOk) {
        return Fail(status);
    }
    // Keywords are looked up for these three codes only, so a text such as "LINE" in a note of
    // group 1 stays plain text.
    if (m_group.valueType == kDXFTypeText
        && (m_group.code == 0 || m_group.code == 2 || m_group.code == 9)) {
        m_group.keyword = LookupKeyword(m_group.text);
    }
    return kDXFStatusOk;
}

// A corner of all zeros counts as not given, and the limits stand in for it. GetDrawingMax decides
// for itself in the same way, so one corner may come from the extents and the other from the
// limits.
tDXFPoint3 tDXFReader::GetDrawingMin() const
{
    const tDXFPoint3& p = m_extMin;
    return p.x == 0.0 && p.y == 0.0 && p.z == 0.0 ? m_limMin : p;
}

tDXFPoint3 tDXFReader::GetDrawingMax() const
{
    const tDXFPoint3& p = m_extMax;
    return p.x == 0.0 && p.y == 0.0 && p.z == 0.0 ? m_limMax : p;
}

// Copies the coordinates one by one instead of assigning the point, so the has-z flag of the
// destination stays as it was.
tDXFPoint3& tDXFReader::CopyPoint(tDXFPoint3& destination, const tDXFPoint3& source)
{
    destination.x = source.x;
    destination.y = source.y;
    destination.z = source.z;
    return destination;
}
