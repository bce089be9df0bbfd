/*
 * Connects five edit commands to whichever edit field has the focus. Bind pairs each command
 * number with an action and a test, and BindOne wraps both in handlers that ask GetFocusEdit for
 * the field anew when they run. The helpers take a plain QWidget and try QLineEdit, QTextEdit and
 * QPlainTextEdit in turn, as these Qt classes share no base class with the edit operations. A new
 * kind of field therefore has to be added to GetFocusEdit and to the helpers that cast.
 */
#include "gui/EditCommands.h"

#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandTarget.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool HasSelection(QWidget* edit)
{
    if (auto* const line = qobject_cast<QLineEdit*>(edit)) {
        return line->hasSelectedText();
    }
    if (auto* const text = qobject_cast<QTextEdit*>(edit)) {
        return text->textCursor().hasSelection();
    }
    if (auto* const plain = qobject_cast<QPlainTextEdit*>(edit)) {
        return plain->textCursor().hasSelection();
    }
    return false;
}

bool CanUndo(QWidget* edit)
{
    // A line edit tells its undo state itself; the two text widgets keep it in their document.
    if (auto* const line = qobject_cast<QLineEdit*>(edit)) {
        return line->isUndoAvailable();
    }
    if (auto* const text = qobject_cast<QTextEdit*>(edit)) {
        return text->document()->isUndoAvailable();
    }
    if (auto* const plain = qobject_cast<QPlainTextEdit*>(edit)) {
        return plain->document()->isUndoAvailable();
    }
    return false;
}

bool ClipboardHasText()
{
    const QMimeData* const data = QGuiApplication::clipboard()->mimeData();
    // The clipboard may offer no data object at all, hence the null test before hasText.
    return data != nullptr && data->hasText();
}

void Copy(QWidget* edit)
{
    if (auto* const line = qobject_cast<QLineEdit*>(edit)) {
        line->copy();
    } else if (auto* const text = qobject_cast<QTextEdit*>(edit)) {
        text->copy();
    } else if (auto* const plain = qobject_cast<QPlainTextEdit*>(edit)) {
        plain->copy();
    }
}

void Cut(QWidget* edit)
{
    if (auto* const line = qobject_cast<QLineEdit*>(edit)) {
        line->cut();
    } else if (auto* const text = qobject_cast<QTextEdit*>(edit)) {
        text->cut();
    } else if (auto* const plain = qobject_cast<QPlainTextEdit*>(edit)) {
        plain->cut();
    }
}

// Deletes the selection only, never the character after the cursor.
void Clear(QWidget* edit)
{
    // Needed because del without a selection removes the next character: with the cursor after the
    // a of abc it would take the b.
    if (!HasSelection(edit)) {
        return;
    }
    if (auto* const line = qobject_cast<QLineEdit*>(edit)) {
        if (!line->isReadOnly()) {
            line->del();
        }
    } else if (auto* const text = qobject_cast<QTextEdit*>(edit)) {
        // Edits through a text cursor are not stopped by the widget's read-only state, so it is
        // tested here.
        if (!text->isReadOnly()) {
            text->textCursor().removeSelectedText();
        }
    } else if (auto* const plain = qobject_cast<QPlainTextEdit*>(edit)) {
        if (!plain->isReadOnly()) {
            plain->textCursor().removeSelectedText();
        }
    }
}

void Paste(QWidget* edit)
{
    if (auto* const line = qobject_cast<QLineEdit*>(edit)) {
        line->paste();
    } else if (auto* const text = qobject_cast<QTextEdit*>(edit)) {
        text->paste();
    } else if (auto* const plain = qobject_cast<QPlainTextEdit*>(edit)) {
        plain->paste();
    }
}

void Undo(QWidget* edit)
{
    if (auto* const line = qobject_cast<QLineEdit*>(edit)) {
        line->undo();
    } else if (auto* const text = qobject_cast<QTextEdit*>(edit)) {
        text->undo();
    } else if (auto* const plain = qobject_cast<QPlainTextEdit*>(edit)) {
        plain->undo();
    }
}

/// A command on the focused edit field, enabled by a test of it.
void BindOne(plat::ui::CommandTarget& target,
             unsigned id,
             void (*action)(QWidget*),
             bool (*enabled)(QWidget*))
{
    // The action is a function pointer captured by value, so the handler holds no field that could
    // be deleted before it runs. The field is tested for null here too, since the focus may have
    // moved after the command was enabled.
    target.OnCommand(id, [action] {
        if (QWidget* const edit = tEditCommands::GetFocusEdit()) {
            action(edit);
        }
    });
    target.OnUpdateCommand(id, [enabled](plat::ui::CmdUI& ui) {
        QWidget* const edit = tEditCommands::GetFocusEdit();
        ui.Enable(edit != nullptr && enabled(edit));
    });
}

}  // namespace

void tEditCommands::Bind(plat::ui::CommandTarget& target)
{
    BindOne(target, kCopy, &Copy, &HasSelection);
    BindOne(target, kCut, &Cut, &HasSelection);
    BindOne(target, kClear, &Clear, &HasSelection);
    // Paste depends on the clipboard alone, so the lambda ignores the field; having no captures,
    // it converts to the function pointer that BindOne takes.
    BindOne(target, kPaste, &Paste, [](QWidget*) { return ClipboardHasText(); });
    BindOne(target, kUndo, &Undo, &CanUndo);
}

QWidget* tEditCommands::GetFocusEdit()
{
    // The active window's focus child stays while a menu of it is open.
    QWidget* const window = QApplication::activeWindow();
    // Without an active window the application's focus widget is asked instead, which may be null
    // too.
    QWidget* const focus = window != nullptr ? window->focusWidget() : QApplication::focusWidget();
    if (focus == nullptr) {
        return nullptr;
    }
    // A combo box that holds the focus itself stands for its inner line edit; a drop-down list has
    // none and gives null.
    if (auto* const combo = qobject_cast<QComboBox*>(focus)) {
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    }
    // The edit field of an editable combo box.
    if (auto* const combo = qobject_cast<QComboBox*>(focus->parentWidget());
        combo != nullptr && qobject_cast<QLineEdit*>(focus) != nullptr) {
        return combo->isEditable() ? focus : nullptr;
    }
    // Only types that the helpers can cast to may pass: for another type, Paste would be enabled
    // by the clipboard and then do nothing.
    if (qobject_cast<QLineEdit*>(focus) != nullptr || qobject_cast<QTextEdit*>(focus) != nullptr
        || qobject_cast<QPlainTextEdit*>(focus) != nullptr) {
        return focus;
    }
    return nullptr;
}
