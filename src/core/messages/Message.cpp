/*
 * Builds message boxes from a text, a button set and an icon, and shows them through the platform
 * layer. The named constructors fix the button and icon flags, SetDefaultButton may then choose
 * another default, and Show passes the combined flags on. Call SetDefaultButton before Show, since
 * the flags are combined at that moment.
 */
#include "core/messages/Message.h"

#include "platform/user/MessageBox.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

CMessage::CMessage(const QString& text, QObject* owner, unsigned buttons, unsigned icon)
    : m_caption(QCoreApplication::applicationName())
    , m_text(text)
    , m_buttons(buttons)
    , m_icon(icon)
    , m_owner(owner)
{}

CMessage CMessage::Error(const QString& text, QObject* owner)
{
    return CMessage(text, owner, plat::MB_OK, plat::MB_ICONSTOP);
}

CMessage CMessage::Warning(const QString& text, QObject* owner)
{
    return CMessage(text, owner, plat::MB_OK, plat::MB_ICONEXCLAMATION);
}

CMessage CMessage::WarningQuestion(const QString& text, QObject* owner, bool withCancel)
{
    return CMessage(text, owner, withCancel ? plat::MB_YESNOCANCEL : plat::MB_YESNO,
                    plat::MB_ICONEXCLAMATION);
}

CMessage CMessage::Question(const QString& text, QObject* owner, bool withCancel)
{
    return CMessage(text, owner, withCancel ? plat::MB_YESNOCANCEL : plat::MB_YESNO,
                    plat::MB_ICONQUESTION);
}

CMessage CMessage::Information(const QString& text, QObject* owner)
{
    return CMessage(text, owner, plat::MB_OK, plat::MB_ICONINFORMATION);
}

CMessage& CMessage::SetDefaultButton(int button)
{
    const std::vector<int> buttons = plat::MessageBoxButtons(m_buttons);
    const auto found = std::find(buttons.begin(), buttons.end(), button);
    // The position in the box's own button order counts, not the button's identifier. In a Yes/No
    // box IDNO has index 1, which the shift turns into 256; index 0 stands for the first button.
    const auto index = found != buttons.end() ? static_cast<unsigned>(found - buttons.begin()) : 0U;
    m_default = (index << 8) & plat::MB_DEFMASK;
    return *this;
}

unsigned CMessage::GetType() const
{
    unsigned type = m_icon | m_buttons | m_default;
    if (m_owner == nullptr) {
        type |= plat::MB_TASKMODAL;
    }
    return type;
}

int CMessage::Show() const
{
    return plat::MessageBox(m_owner, m_text, m_caption, GetType());
}
