#pragma once

#include <QString>

#include <cstdint>
#include <utility>

/// E_FAIL of the HRESULT family: the code a result made from a text carries.
inline constexpr std::int32_t kEFail = static_cast<std::int32_t>(0x80004005u);

/// Outcome of an operation. Success by default; an error carries a code in
/// the HRESULT style (negative means failure) and, where useful, a text.
class [[nodiscard]] tResult
{
public:
    tResult() = default;

    /// An error with code E_FAIL and that text.
    explicit tResult(QString message)
        : m_message(std::move(message))
        , m_code(kEFail)
    {}

    /// An error exactly when the code is not 0; a text given with code 0 is
    /// kept but the result is still a success.
    explicit tResult(std::int32_t code, QString message = {})
        : m_message(std::move(message))
        , m_code(code)
    {}

    /// Text first, as the map-service clients write it.
    tResult(QString message, std::int32_t code)
        : tResult(code, std::move(message))
    {}

    [[nodiscard]] bool IsError() const { return m_code != 0; }
    [[nodiscard]] std::int32_t GetCode() const { return m_code; }
    [[nodiscard]] const QString& GetMessage() const { return m_message; }

private:
    QString m_message;
    std::int32_t m_code = 0;
};
