/*
 * Turns edge shares into Qt size policies and leaves the placing to the dialog's layout. Attach
 * comes first, because Add and OnSize reach the layout through the stored dialog pointer and skip
 * that step without one.
 */
#include "comui/ui/DialogResizer.h"

#include <QLayout>

void CtDialogResizer::Attach(QWidget* dialog, const QRect& client)
{
    m_dialog = dialog;
    m_client = client;
}

void CtDialogResizer::Add(QWidget* control,
                          int rightShare,
                          int bottomShare,
                          int leftShare,
                          int topShare)
{
    if (control == nullptr) {
        return;
    }
    // An edge pair that takes growth stretches; the rest keep their size.
    const auto policy = [](int near, int far) {
        // Shares of 0 and 100 stretch the control; 100 and 100 move both edges alike, so it stays
        // Fixed.
        if (far > near) {
            return QSizePolicy::Expanding;
        }
        return QSizePolicy::Fixed;
    };
    control->setSizePolicy(policy(leftShare, rightShare), policy(topShare, bottomShare));
    if (QLayout* const layout = m_dialog != nullptr ? m_dialog->layout() : nullptr) {
        layout->invalidate();
    }
}

void CtDialogResizer::OnSize(const QSize& size)
{
    m_client.setSize(size);
    if (QLayout* const layout = m_dialog != nullptr ? m_dialog->layout() : nullptr) {
        layout->activate();
    }
}
