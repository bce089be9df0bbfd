#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

/// A JPEG library error: the library's message and the status code
/// kImageStatusJpegBase | the library's message code. Thrown and caught
/// inside the JPEG decoder only.
class CJPEGException : public std::exception
{
public:
    CJPEGException(std::string message, std::int32_t code)
        : m_message(std::move(message))
        , m_code(code)
    {}

    [[nodiscard]] const char* what() const noexcept override { return m_message.c_str(); }
    [[nodiscard]] std::int32_t GetCode() const { return m_code; }
    /// Copies at most size - 1 characters of the message and a NUL.
    bool GetErrorMessage(char* text, std::size_t size) const
    {
        if (text == nullptr || size == 0) {
            return false;
        }
        const std::size_t count = std::min(size - 1, m_message.size());
        m_message.copy(text, count);
        text[count] = '\0';
        return true;
    }

private:
    std::string m_message;
    std::int32_t m_code = 0;
};
