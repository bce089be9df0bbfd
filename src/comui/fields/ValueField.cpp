#include "comui/fields/ValueField.h"

#include <utility>

CtValueField::CtValueField()
    : m_settings(CtFormatSettings::GetCurrent())
{}

void CtValueField::SetDisplayOptions(int a, int b)
{
    m_displayA = a;
    m_displayB = b;
}

void CtValueField::SetSymbolList(int kind, const QString& list)
{
    m_ownSymbols[kind] = list;
}

void CtValueField::ResetSymbolList(int kind)
{
    m_ownSymbols.erase(kind);
}

QString CtValueField::GetSymbol(int kind) const
{
    const auto own = m_ownSymbols.find(kind);
    return own != m_ownSymbols.end() ? own->second : m_settings->GetSymbol(kind);
}

QStringList CtValueField::GetSymbolList(int kind) const
{
    return SplitSymbolList(GetSymbol(kind));
}

void CtValueField::SetFormatSettings(std::shared_ptr<const CtFormatSettings> settings)
{
    if (settings != nullptr) {
        m_settings = std::move(settings);
    }
}

QString CtValueField::GetDecimalSeparator() const
{
    if (m_userSeparators && !m_settings->GetUserDecimalSeparator().isEmpty()) {
        return m_settings->GetUserDecimalSeparator();
    }
    return QStringLiteral(".");
}

QStringList CtValueField::GetAcceptedSeparators(const QStringList& excluded) const
{
    QStringList accepted = GetSymbolList(CtFormatSettings::kAcceptedSeparators);
    if (accepted.isEmpty()) {
        accepted.append(QStringLiteral("."));
    }
    if (m_userSeparators && !m_settings->GetUserDecimalSeparator().isEmpty()) {
        accepted.append(m_settings->GetUserDecimalSeparator());
    }
    for (const QString& entry : excluded) {
        accepted.removeAll(entry);
    }
    return accepted;
}

bool CtValueField::IsUnsetText(const QString& trimmed) const
{
    const QString unsetText = GetUnsetText().trimmed();
    return !unsetText.isEmpty() && trimmed.compare(unsetText, Qt::CaseInsensitive) == 0;
}
