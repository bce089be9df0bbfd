#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

/// Keeps controls in step with their dialog's size: each control added with
/// four shares (right, bottom, left, top, in percent) moves those edges by
/// that share of the dialog's growth. It stands on the dialog's Qt layout:
/// a control that takes the whole growth of the right and bottom edges
/// expands with the layout's cell, the others keep their size.
class CtDialogResizer
{
public:
    CtDialogResizer() = default;

    /// Binds the resizer to a dialog whose client area is `client` now.
    void Attach(QWidget* dialog, const QRect& client);
    [[nodiscard]] bool IsAttached() const { return !m_dialog.isNull(); }

    /// Adds a control with the shares of its right, bottom, left and top
    /// edges.
    void Add(QWidget* control, int rightShare, int bottomShare, int leftShare, int topShare);

    /// The dialog's new size (its WM_SIZE): the layout places the controls.
    void OnSize(const QSize& size);

private:
    QPointer<QWidget> m_dialog;
    QRect m_client;
};
