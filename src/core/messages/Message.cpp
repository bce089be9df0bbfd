#include "core/messages/Message.h"

#include "platform/user/MessageBox.h"

#include <QCoreApplication>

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

unsigned CMessage::GetType() const
{
    unsigned type = m_icon | m_buttons;
    if (m_owner == nullptr) {
        type |= plat::MB_TASKMODAL;
    }
    return type;
}

int CMessage::Show() const
{
    return plat::MessageBox(m_owner, m_text, m_caption, GetType());
}
