/*
 * Handles the text input and symbol lookup that concrete value fields build on. SetText trims the
 * text, sends the unset text to SetUnsetTextValue and passes other text to the derived
 * SetTrimmedText. A symbol comes from the field's own list if it has one, else from the shared
 * format settings. Split lists are cached on first use, so a change of symbols, settings or
 * separator use has to end in SymbolsChanged.
 */
#include "comui/fields/ValueField.h"

#include <utility>

CtValueField::CtValueField()
    : m_settings(CtFormatSettings::GetCurrent())
{}

bool CtValueField::SetText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return false;
    }
    if (IsUnsetText(trimmed)) {
        SetUnsetTextValue();
        return true;
    }
    return SetTrimmedText(trimmed);
}

void CtValueField::SetDisplayOptions(int a, int b)
{
    m_displayA = a;
    m_displayB = b;
}

void CtValueField::SymbolsChanged()
{
    // The separator lists are built from a list in m_listCache, so the caches are dropped
    // together.
    m_listCache.clear();
    m_separatorCache[0].reset();
    m_separatorCache[1].reset();
    ++m_generation;
}

void CtValueField::SetSymbolList(int kind, const QString& list)
{
    m_ownSymbols[kind] = list;
    SymbolsChanged();
}

void CtValueField::ResetSymbolList(int kind)
{
    m_ownSymbols.erase(kind);
    SymbolsChanged();
}

QString CtValueField::GetSymbol(int kind) const
{
    const auto own = m_ownSymbols.find(kind);
    // An own list that is empty still wins; ResetSymbolList brings the settings' symbol back.
    return own != m_ownSymbols.end() ? own->second : m_settings->GetSymbol(kind);
}

const QStringList& CtValueField::GetSymbolList(int kind) const
{
    auto cached = m_listCache.find(kind);
    if (cached == m_listCache.end()) {
        cached = m_listCache.emplace(kind, SplitSymbolList(GetSymbol(kind))).first;
    }
    return cached->second;
}

void CtValueField::SetFormatSettings(std::shared_ptr<const CtFormatSettings> settings)
{
    // A null pointer is ignored because the lookups dereference m_settings without a check.
    if (settings != nullptr) {
        m_settings = std::move(settings);
        SymbolsChanged();
    }
}

QString CtValueField::GetDecimalSeparator() const
{
    if (m_userSeparators && !m_settings->GetUserDecimalSeparator().isEmpty()) {
        return m_settings->GetUserDecimalSeparator();
    }
    return QStringLiteral(".");
}

const QStringList& CtValueField::GetAcceptedSeparators(bool withoutColon) const
{
    std::optional<QStringList>& cached = m_separatorCache[withoutColon ? 1 : 0];
    if (!cached) {
        QStringList accepted = GetSymbolList(CtFormatSettings::kAcceptedSeparators);
        if (accepted.isEmpty()) {
            accepted.append(QStringLiteral("."));
        }
        if (m_userSeparators && !m_settings->GetUserDecimalSeparator().isEmpty()) {
            accepted.append(m_settings->GetUserDecimalSeparator());
        }
        if (withoutColon) {
            // Runs after the user's separator is appended, so a ":" set there is dropped as well.
            accepted.removeAll(QStringLiteral(":"));
        }
        cached = std::move(accepted);
    }
    return *cached;
}

bool CtValueField::IsUnsetText(const QString& trimmed) const
{
    const QString unsetText = GetUnsetText().trimmed();
    return !unsetText.isEmpty() && trimmed.compare(unsetText, Qt::CaseInsensitive) == 0;
}
