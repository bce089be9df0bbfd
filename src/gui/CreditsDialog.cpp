/*
 * Hosts the credits roll in a modal dialog. OnInitDialog sets the title, settles the size, centres
 * the window and then starts the control with a time seed and the screen's colour depth. If the
 * control declines, the dialog ends with its own result code.
 */
#include "gui/CreditsDialog.h"

#include "core/messages/ResString.h"
#include "gui/CreditsControl.h"
#include "gui/DialogTemplates.h"
#include "resources/ResourceIds.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>

CCreditsDialog::CCreditsDialog(QWidget* owner)
    : plat::ui::Dialog(LoadDialogTemplate(kTemplateId), owner)
    , m_control(new CCreditsControl(this))
{
    if (auto* const grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(m_control, 0, 0);
    }
}

CCreditsDialog::~CCreditsDialog() = default;

bool CCreditsDialog::OnInitDialog()
{
    if (!plat::ui::Dialog::OnInitDialog()) {
        return false;
    }
    setWindowTitle(LoadResString(str::kTitleCredits));
    // Centred on the owner, or on the screen without one.
    adjustSize();
    const QWidget* const owner = parentWidget();
    const QRect area = owner != nullptr      ? owner->frameGeometry()
                       : screen() != nullptr ? screen()->availableGeometry()
                                             : QRect();
    if (area.isValid()) {
        // Needs the final size, so it follows adjustSize. A 420 by 240 dialog on a 1000 by 800
        // area at the origin moves to 499 - 209 = 290, 399 - 119 = 280.
        move(area.center() - rect().center());
    }
    const auto seed = static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
    if (!m_control->Start(seed, GetScreenDepth())) {
        EndDialog(kCannotStart);
        return false;
    }
    return true;
}

int CCreditsDialog::GetScreenDepth() const
{
    const QScreen* const shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    // Without a screen the answer is 32, which lets the roll start.
    return shown != nullptr ? shown->depth() : 32;
}
