#pragma once

#include "comui/time/Date.h"
#include "comui/time/Time.h"
#include "comui/time/TimeSpan.h"
#include "data/features/AttributeValue.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class tAttributeHistory;
class tDictionaryAttribute;
class tDictionaryFeatureType;
class tFeatureAttributes;
class tRVXDataFile;

/// The program's local time now; the views take one so that tests fix it.
using tLocalClock = std::function<CtTime()>;
/// The time manager's local time when the program has one, else the
/// system's local time.
[[nodiscard]] tLocalClock GetProgramLocalClock();

/// One attribute of a shown feature: its definition (the dictionary's), a
/// copy of its value and the strings entered for it before, most recent
/// first.
struct tAttributeValueNode
{
    const tDictionaryAttribute* attribute = nullptr;
    tAttributeValue value;
    std::vector<QString> history;
};

/// The attribute values of one feature as the attribute pages edit them:
/// one node per attribute of the feature type, in the dictionary's order.
/// Values are copies; nothing reaches the feature before StoreToFeature.
/// The view that shows the feature owns its list. User-interface thread.
class tAttributeValueList
{
public:
    explicit tAttributeValueList(tLocalClock clock = GetProgramLocalClock());

    /// The nodes of the set's feature type, with the values of the attribute
    /// set stored at the entry (-1: none, the defaults) or, for a new
    /// feature, the current time where the attribute asks for it. False (an
    /// empty list) when the set's feature type is not in the file's
    /// dictionary or the entry could not be read.
    [[nodiscard]] bool Load(tRVXDataFile& file,
                            const tFeatureAttributes& set,
                            std::int32_t entry,
                            bool isNew);
    /// The nodes of the feature type: the source's values (none: the
    /// defaults); with isNew, times and dates with the current-time default
    /// take the current local time even over a source's value.
    void LoadFromFeature(const tDictionaryFeatureType& type,
                         const tFeatureAttributes* source,
                         bool isNew);

    /// Each node's history becomes the document's strings for its number.
    void FillHistory(const tAttributeHistory& history);
    /// The newest string of each number, text, time and date node into the
    /// document's history (menus and attributes without a value never).
    void AppendHistory(tAttributeHistory& history) const;
    /// Each node's value into the set, from its first attribute on.
    void StoreToFeature(tFeatureAttributes& set) const;

    [[nodiscard]] std::int32_t GetCount() const
    {
        return static_cast<std::int32_t>(m_nodes.size());
    }
    [[nodiscard]] const tAttributeValueNode& GetNode(std::int32_t index) const
    {
        return m_nodes.at(static_cast<std::size_t>(index));
    }
    void Clear() { m_nodes.clear(); }

    // What the page's editors hold, stored into node `index` with the typed
    // text put first in its history. Each does nothing to a node whose value
    // is of another kind.

    /// A number node.
    void StoreNumber(std::int32_t index, double number, const QString& text);
    /// A text node: the text's Latin-1 bytes, cut to the attribute's length.
    void StoreText(std::int32_t index, const QString& text);
    /// A time node: today's local date with the time of day; none gives an
    /// unset time and keeps the history as it is.
    void StoreTimeOfDay(std::int32_t index,
                        std::optional<CtTimeSpan> timeOfDay,
                        const QString& text);
    /// A date node.
    void StoreDate(std::int32_t index, const CtDate& date, const QString& text);
    /// A menu node: the item at the selected index (-1: none); no history.
    void StoreMenuIndex(std::int32_t index, std::int32_t selected);

    /// The program's local time by this list's clock.
    [[nodiscard]] CtTime GetLocalNow() const { return m_clock(); }

    /// Attribute number (the history's key) of a definition.
    [[nodiscard]] static std::int32_t GetNumber(const tDictionaryAttribute& attribute);
    /// A number attribute's decimals, kept from 0 to 15.
    [[nodiscard]] static int GetDecimals(const tDictionaryAttribute& attribute);
    /// The dictionary index of a menu attribute's first item; -1 without
    /// items.
    [[nodiscard]] static std::int32_t GetFirstItem(const tDictionaryAttribute& attribute);

private:
    [[nodiscard]] tAttributeValue MakeDefault(const tDictionaryAttribute& attribute) const;
    [[nodiscard]] tAttributeValueNode* NodeOfKind(std::int32_t index, std::int32_t kind);

    tLocalClock m_clock;
    std::vector<tAttributeValueNode> m_nodes;
};
