/*
 * Puts the program's acknowledgement before the library's and counts picture clicks towards the
 * credits.
 */
#include "gui/AboutBox.h"

#include "core/messages/ResString.h"
#include "gui/CreditsDialog.h"

CAboutBox::CAboutBox(QWidget* owner)
    : CKorvaneAboutBox(10000, 133, owner, false, 3000)
{
    SetAcknowledgement(LoadResString(9620) + QStringLiteral("\n\n") + GetAcknowledgement());
}

bool CAboutBox::OnCommand(int id)
{
    if (id != kPictureCommand) {
        return CKorvaneAboutBox::OnCommand(id);
    }
    // The sixth click makes 6 > 5; resetting before the modal roll starts the next count from
    // zero.
    if (++m_clicks > 5) {
        m_clicks = 0;
        RunCredits();
    }
    return true;
}

void CAboutBox::RunCredits()
{
    CCreditsDialog credits(nullptr);
    (void)credits.DoModal();
}
