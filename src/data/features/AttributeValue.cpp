/*
 * Keeps one attribute value as a kind plus a separate member for each sort of content, where the
 * kind decides which member is streamed. The Make functions build a finished value, while
 * InitForAttribute takes the kind from the dictionary and the setters then fill in the content.
 * The setters do not change the kind, so it has to be right before they are called. Read and Write
 * share a common head of kind, empty flag and attribute index, and then branch on the kind.
 */
#include "data/features/AttributeValue.h"

#include "data/entries/EntryReader.h"
#include "data/entries/EntryWriter.h"
#include "data/features/DataDictionary.h"

#include <algorithm>
#include <vector>

namespace {

// The first maximumLength bytes of text (none for a negative length).
std::string_view Cut(std::string_view text, std::int32_t maximumLength)
{
    // The limit is raised to 0 before the cast, since -1 cast directly would become the largest
    // size and keep the whole text. A limit beyond the end of the text returns all of it.
    return text.substr(0, static_cast<std::size_t>(std::max(maximumLength, 0)));
}

}  // namespace

// The value counts as given whatever the number is; the test for the unset number is made in
// SetNumber and Read.
tAttributeValue tAttributeValue::MakeNumber(double number, std::int32_t attribute)
{
    tAttributeValue value(attribute);
    value.m_kind = kNumber;
    value.m_empty = false;
    value.m_number = number;
    return value;
}

tAttributeValue tAttributeValue::MakeText(std::string_view text,
                                          std::int32_t maximumLength,
                                          std::int32_t attribute)
{
    tAttributeValue value(attribute);
    value.m_kind = kText;
    value.m_empty = false;
    value.m_maximumLength = maximumLength;
    value.m_text = Cut(text, maximumLength);
    return value;
}

tAttributeValue tAttributeValue::MakeMenuItem(std::int32_t menuIndex, std::int32_t attribute)
{
    tAttributeValue value(attribute);
    value.m_kind = kMenuItem;
    value.m_menuIndex = menuIndex;
    value.m_empty = menuIndex == -1;
    return value;
}

tAttributeValue tAttributeValue::MakeTime(const CtTime& time, std::int32_t attribute)
{
    tAttributeValue value(attribute);
    value.m_kind = kTime;
    value.m_empty = false;
    value.m_time = time;
    return value;
}

tAttributeValue tAttributeValue::MakeDate(const CtDate& date, std::int32_t attribute)
{
    tAttributeValue value(attribute);
    value.m_kind = kDate;
    value.m_empty = false;
    value.m_date = date;
    return value;
}

// Only the attribute, the empty flag, the kind and, for a text, the maximum length change here.
// Earlier content stays in its member behind the empty flag, and an index the dictionary does not
// have leaves the kind as it was.
void tAttributeValue::InitForAttribute(const tDataDictionary& dictionary, std::int32_t attribute)
{
    m_attribute = attribute;
    m_empty = true;
    const tDictionaryAttribute* item = dictionary.GetAttributeAt(attribute);
    if (item == nullptr) {
        return;
    }
    switch (item->GetValueKind()) {
    case tRVXAttributeDefRecord::kNone:
        m_kind = kNone;
        break;
    case tRVXAttributeDefRecord::kNumber:
        m_kind = kNumber;
        break;
    case tRVXAttributeDefRecord::kText:
        m_kind = kText;
        m_maximumLength = item->GetLength();
        break;
    case tRVXAttributeDefRecord::kMenu:
        m_kind = kMenuItem;
        break;
    case tRVXAttributeDefRecord::kTime:
        m_kind = kTime;
        break;
    case tRVXAttributeDefRecord::kDate:
        m_kind = kDate;
        break;
    default:
        break;
    }
}

void tAttributeValue::SetNumber(double number)
{
    m_number = number;
    m_empty = !IsSet(number);
}

// The limit must be in place first, from MakeText, InitForAttribute or Read. With the initial
// limit of 1, "AB" is kept as "A". An empty text still counts as given.
void tAttributeValue::SetText(std::string_view text)
{
    m_text = Cut(text, m_maximumLength);
    m_empty = false;
}

void tAttributeValue::SetMenuItem(std::int32_t menuIndex)
{
    m_menuIndex = menuIndex;
    m_empty = menuIndex == -1;
}

void tAttributeValue::SetTime(const CtTime& time)
{
    m_time = time;
    m_empty = time.IsUnset();
}

void tAttributeValue::SetDate(const CtDate& date)
{
    m_date = date;
    m_empty = date.IsUnset();
}

tFileStatus tAttributeValue::Read(tRVXFile& file)
{
    tEntryReader in(file);
    m_kind = in.Value<std::int32_t>();
    m_empty = in.Value<std::uint8_t>() != 0;
    m_attribute = in.Value<std::int32_t>();
    switch (m_kind) {
    case kNumber:
        m_number = in.Value<double>();
        // Content that is unset makes the value empty even when the stored flag says otherwise; a
        // stored empty flag is never cleared by the content.
        m_empty = m_empty || !IsSet(m_number);
        break;
    case kText: {
        m_maximumLength = in.Value<std::int32_t>();
        m_text.clear();
        // The field holds the text and its zero byte: a length below 0 is
        // damage, not an empty field.
        if (m_maximumLength < 0) {
            m_maximumLength = 0;
            in.Fail();
            break;
        }
        // Checked before the buffer is allocated, so a damaged length cannot ask for up to 2 GB.
        // The sum is made in 64 bits because the largest 32-bit length plus 1 would overflow.
        if (!in.Need(static_cast<std::int64_t>(m_maximumLength) + 1)) {
            break;
        }
        std::vector<char> field(static_cast<std::size_t>(m_maximumLength) + 1);
        if (in.Bytes(field.data(), field.size())) {
            // The last byte is left out of the search, so a field without a zero still gives at
            // most L characters. With L = 4, the bytes "AB" and three zeros give "AB", and "ABCD"
            // and a zero give "ABCD".
            const auto end = std::find(field.begin(), field.end() - 1, '\0');
            m_text.assign(field.begin(), end);
        }
        break;
    }
    case kTime:
        m_time = in.Time();
        m_empty = m_empty || m_time.IsUnset();
        break;
    case kDate:
        m_date = in.Date();
        m_empty = m_empty || m_date.IsUnset();
        break;
    case kMenuItem:
        m_menuIndex = in.Value<std::int32_t>();
        m_empty = m_empty || m_menuIndex == -1;
        break;
    default:
        break;
    }
    return in.GetStatus();
}

tFileStatus tAttributeValue::Write(tRVXFile& file) const
{
    tEntryWriter out(file);
    out.Value(m_kind);
    out.Value<std::uint8_t>(m_empty ? 1 : 0);
    out.Value(m_attribute);
    switch (m_kind) {
    case kNumber:
        out.Value(m_number);
        break;
    case kText: {
        const std::int32_t length = std::max(m_maximumLength, 0);
        const std::string_view text = Cut(m_text, length);
        out.Value(length);
        out.Bytes(text.data(), text.size());
        // Fills the field up to L + 1 bytes: with L = 4 and "AB", 4 + 1 - 2 = 3 zeros follow. The
        // cut above keeps the text within L, so the subtraction cannot wrap and at least one zero
        // is written.
        out.Zeros(static_cast<std::size_t>(length) + 1 - text.size());
        break;
    }
    case kTime:
        out.Time(m_time);
        break;
    case kDate:
        out.Date(m_date);
        break;
    case kMenuItem:
        out.Value(m_menuIndex);
        break;
    default:
        break;
    }
    return out.GetStatus();
}

bool operator==(const tAttributeValue& a, const tAttributeValue& b)
{
    // NaN differs from itself, so two NaN numbers are matched by that test; otherwise a value
    // holding NaN would not equal its own copy.
    const bool sameNumber =
        a.m_number == b.m_number || (a.m_number != a.m_number && b.m_number != b.m_number);
    // Members that the kind does not use are compared too, so two empty values of the same kind
    // can differ through content left from earlier use.
    return a.m_attribute == b.m_attribute && a.m_kind == b.m_kind && a.m_empty == b.m_empty
           && sameNumber && a.m_text == b.m_text && a.m_maximumLength == b.m_maximumLength
           && a.m_menuIndex == b.m_menuIndex && a.m_time == b.m_time && a.m_date == b.m_date;
}
