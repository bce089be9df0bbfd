#pragma once

#include <QString>

#include <cstdint>

/// A status code with a text from the resource strings. The default status
/// is no error; one made from a code is an error. The derived status decides
/// what text each code has.
class tCodedStatus
{
public:
    tCodedStatus() = default;

    explicit tCodedStatus(std::int32_t code)
        : m_code(code)
        , m_error(true)
    {}

    virtual ~tCodedStatus() = default;

    tCodedStatus(const tCodedStatus&) = default;
    tCodedStatus& operator=(const tCodedStatus&) = default;

    [[nodiscard]] bool IsError() const { return m_error; }
    [[nodiscard]] std::int32_t GetCode() const { return m_code; }

    /// The text the user sees for this status.
    [[nodiscard]] virtual QString GetText() const = 0;

private:
    std::int32_t m_code = 0;
    bool m_error = false;
};
