#pragma once

#include <QString>

#include <utility>

/// An error text or nothing. The settings loaders return it: set means the
/// load failed and the text says why.
class [[nodiscard]] tOptionalString
{
public:
    tOptionalString() = default;

    /// That text, set.
    explicit tOptionalString(QString text)
        : m_text(std::move(text))
        , m_set(true)
    {}

    [[nodiscard]] bool IsSet() const { return m_set; }
    [[nodiscard]] const QString& GetText() const { return m_text; }

private:
    QString m_text;
    bool m_set = false;
};
