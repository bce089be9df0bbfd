#pragma once

#include "comui/fields/FormatSettings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

/// Base of the value fields: a field holds one value with its format
/// settings, writes it as text (GetText) and reads it back from a text
/// (SetText, false when the text does not parse; the value is then kept).
///
/// Texts are written and read the same way whatever the process locale,
/// unless the field is told to use the user's separators. Every field writes
/// the unset text (symbol kind 0) for an unset value and reads that text back
/// as unset; an empty or blank text never parses.
///
/// A field's symbols come from the library's current format settings, taken
/// when the field is made, unless the field is given a symbol list of its own
/// for a kind (SetSymbolList).
class CtValueField
{
public:
    virtual ~CtValueField() = default;

    [[nodiscard]] virtual QString GetText() const = 0;
    /// Blanks at both ends are ignored; the unset text makes the value unset
    /// (Clear), any other text goes to the field's own reading.
    [[nodiscard]] bool SetText(const QString& text);
    [[nodiscard]] virtual bool IsUnset() const = 0;

    /// Makes the value unset.
    virtual void Clear() = 0;

    /// Display options (a, b): a = 0 leaves unit texts and angle marks out of
    /// the texts written (angles then separate their parts by blanks); b = 0
    /// writes a whole number without its fraction in the number and angle
    /// fields: the separator and the zeros after it go ("0 m", "12°30'",
    /// but "0.50 m"). Both are 1 when a field is made.
    virtual void SetDisplayOptions(int a, int b);
    [[nodiscard]] int GetDisplayOptionA() const { return m_displayA; }
    [[nodiscard]] int GetDisplayOptionB() const { return m_displayB; }

    /// A symbol list of the field's own for a kind (entries separated by line
    /// breaks); it replaces the format settings' symbol of that kind.
    virtual void SetSymbolList(int kind, const QString& list);
    /// Back to the format settings' symbol of the kind.
    void ResetSymbolList(int kind);

    /// The symbol of a kind as the field uses it (its own list or the
    /// settings'), and its entries (the list stays valid until the field's
    /// symbols or settings change).
    [[nodiscard]] QString GetSymbol(int kind) const;
    [[nodiscard]] const QStringList& GetSymbolList(int kind) const;

    [[nodiscard]] QString GetUnsetText() const { return GetSymbol(CtFormatSettings::kUnsetText); }
    void SetUnsetText(const QString& text) { SetSymbolList(CtFormatSettings::kUnsetText, text); }

    /// Replaces the format settings the field took when it was made.
    void SetFormatSettings(std::shared_ptr<const CtFormatSettings> settings);
    [[nodiscard]] const CtFormatSettings& GetFormatSettings() const { return *m_settings; }

    /// With the user's separators the field writes the user's decimal
    /// separator (format settings) and accepts it besides the listed ones.
    void SetUseUserSeparators(bool on)
    {
        m_userSeparators = on;
        SymbolsChanged();
    }
    [[nodiscard]] bool GetUseUserSeparators() const { return m_userSeparators; }

protected:
    CtValueField();

    /// The field's own reading of a text that is neither blank nor the unset
    /// text, blanks removed at both ends; false keeps the value.
    [[nodiscard]] virtual bool SetTrimmedText(const QString& trimmed) = 0;
    /// What the unset text does to the field: it makes the value unset
    /// (Clear) unless a field gives that text a value of its own.
    virtual void SetUnsetTextValue() { Clear(); }
    CtValueField(const CtValueField&) = default;
    CtValueField& operator=(const CtValueField&) = default;

    /// The decimal separator written: "." or the user's.
    [[nodiscard]] QString GetDecimalSeparator() const;
    /// The decimal separators accepted: symbol list kind 11, plus the user's
    /// separator when the field uses it; without ":" when the field reads
    /// ':' as a separator of parts (angles, clock times).
    [[nodiscard]] const QStringList& GetAcceptedSeparators(bool withoutColon = false) const;

    /// Whether a text, blanks removed at both ends, is the unset text (an
    /// empty unset text never matches).
    [[nodiscard]] bool IsUnsetText(const QString& trimmed) const;

    /// Changes whenever a symbol the field uses may have changed, so that
    /// derived fields can keep what they build from the symbols.
    [[nodiscard]] std::uint64_t GetSymbolGeneration() const { return m_generation; }

private:
    void SymbolsChanged();

    std::shared_ptr<const CtFormatSettings> m_settings;
    std::map<int, QString> m_ownSymbols;
    int m_displayA = 1;
    int m_displayB = 1;
    bool m_userSeparators = false;
    std::uint64_t m_generation = 0;
    // The split lists by kind, built on first use; a field is used by one
    // thread at a time.
    mutable std::map<int, QStringList> m_listCache;
    mutable std::optional<QStringList> m_separatorCache[2];
};
