#pragma once

#include "comui/time/Date.h"
#include "comui/time/Time.h"
#include "data/entries/FileStatus.h"
#include "platform/kernel/Unset.h"

#include <cstdint>
#include <string>
#include <string_view>

class tDataDictionary;
class tRVXFile;

/// One attribute value of a feature: a number, a text, a time of day, a date
/// or a menu choice, for the attribute of the data dictionary at its
/// attribute index. The empty flag marks a value not given. Texts are kept
/// as the bytes that were read or entered; decoding them for display is the
/// views' business.
class tAttributeValue
{
public:
    /// Kinds of value.
    static constexpr std::int32_t kNone = 0;
    static constexpr std::int32_t kNumber = 8;
    static constexpr std::int32_t kText = 9;
    static constexpr std::int32_t kTime = 10;
    static constexpr std::int32_t kDate = 11;
    static constexpr std::int32_t kMenuItem = 12;

    /// An empty value of kind none, for no attribute or the given one.
    tAttributeValue() = default;
    explicit tAttributeValue(std::int32_t attribute)
        : m_attribute(attribute)
    {}

    virtual ~tAttributeValue() = default;
    tAttributeValue(const tAttributeValue&) = default;
    tAttributeValue& operator=(const tAttributeValue&) = default;

    [[nodiscard]] static tAttributeValue MakeNumber(double number, std::int32_t attribute);
    /// The text is cut to its first maximumLength bytes.
    [[nodiscard]] static tAttributeValue MakeText(std::string_view text,
                                                  std::int32_t maximumLength,
                                                  std::int32_t attribute);
    /// Empty exactly when the menu index is -1.
    [[nodiscard]] static tAttributeValue MakeMenuItem(std::int32_t menuIndex,
                                                      std::int32_t attribute);
    /// A time of day.
    [[nodiscard]] static tAttributeValue MakeTime(const CtTime& time, std::int32_t attribute);
    [[nodiscard]] static tAttributeValue MakeDate(const CtDate& date, std::int32_t attribute);

    /// Makes the value an empty one of the attribute: its kind by the
    /// attribute's value kind (number, text with the attribute's length, menu
    /// item, time, date; none for none; unchanged for any other).
    void InitForAttribute(const tDataDictionary& dictionary, std::int32_t attribute);

    [[nodiscard]] std::int32_t GetAttribute() const { return m_attribute; }
    [[nodiscard]] std::int32_t GetKind() const { return m_kind; }
    [[nodiscard]] bool IsEmpty() const { return m_empty; }
    [[nodiscard]] double GetNumber() const { return m_number; }
    [[nodiscard]] const std::string& GetText() const { return m_text; }
    [[nodiscard]] std::int32_t GetMaximumLength() const { return m_maximumLength; }
    [[nodiscard]] std::int32_t GetMenuItem() const { return m_menuIndex; }
    [[nodiscard]] CtTime GetTime() const { return m_time; }
    [[nodiscard]] CtDate GetDate() const { return m_date; }

    /// Empty exactly when the number is the unset value.
    void SetNumber(double number);
    /// Cut to the maximum length; not empty.
    void SetText(std::string_view text);
    /// Empty exactly when the index is -1.
    void SetMenuItem(std::int32_t menuIndex);
    /// Empty exactly when the time or date is unset.
    void SetTime(const CtTime& time);
    void SetDate(const CtDate& date);

    /// Stream form: kind (4), empty flag (1), attribute index (4), then by
    /// kind the number (8); the maximum length L (4) and exactly L + 1 bytes
    /// of text padded with zeros; the time or date (8, two -1 words when
    /// unset); the menu index (4); nothing for any other kind.
    virtual tFileStatus Read(tRVXFile& file);
    virtual tFileStatus Write(tRVXFile& file) const;

    /// Every member equal.
    friend bool operator==(const tAttributeValue& a, const tAttributeValue& b);

protected:
    std::int32_t m_attribute = -1;
    std::int32_t m_kind = kNone;
    bool m_empty = true;
    double m_number = kUnset;
    std::string m_text;
    std::int32_t m_maximumLength = 1;
    std::int32_t m_menuIndex = -1;
    CtTime m_time;
    CtDate m_date;
};
