/*
 * Finds a status text by adding the code to the first string's number, so the strings must stay
 * consecutive and in code order: code 6 reads string 5637.
 */
#include "core/messages/CaptureStatus.h"

#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"

namespace {

constexpr int kFirstString = 5631;
constexpr std::int32_t kLastCode = 6;

}  // namespace

QString tCaptureStatus::GetText() const
{
    const std::int32_t code = GetCode();
    if (code < 0 || code > kLastCode) {
        return {};
    }
    QString text = LoadResString(kFirstString + code);
    switch (code) {
    case 2:
    case 4:
    case 6:
        return FormatMessage(text, {QString::number(m_argument)});
    default:
        return text;
    }
}
