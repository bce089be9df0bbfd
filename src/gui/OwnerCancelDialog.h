#pragma once

#include "platform/ui/Dialog.h"

#include <QPointer>

/// A dialog embedded in a view or page that leaves Cancel to its owner:
/// Cancel (the button or the Escape key) does not close it but reaches the
/// owner window as WM_COMMAND with IDCANCEL, so that the owner's window or
/// page closes; without an owner nothing happens. On its own (template
/// 28347) it is the empty page of the Edit Feature view.
class COwnerCancelDialog : public plat::ui::Dialog
{
public:
    static constexpr int kTemplateId = 28347;

    /// The empty page over `parent`, leaving Cancel to `owner`.
    COwnerCancelDialog(QWidget* parent, QObject* owner);
    ~COwnerCancelDialog() override;

    [[nodiscard]] QObject* GetOwner() const { return m_owner.data(); }

protected:
    /// For the dialogs built on this one: their template, parent and owner.
    COwnerCancelDialog(plat::ui::DialogTemplate dialogTemplate, QWidget* parent, QObject* owner);

    void SetOwner(QObject* owner) { m_owner = owner; }
    /// Sends IDCANCEL to the owner.
    void OnCancel() override;

private:
    QPointer<QObject> m_owner;
};
