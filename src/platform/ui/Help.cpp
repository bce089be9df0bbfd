/*
 * Stores a window's help id as a dynamic property on the widget itself and finds it again by
 * climbing the parents from a widget inside.
 */
#include "platform/ui/Help.h"

#include "platform/kernel/Services.h"

#include <QVariant>
#include <QWidget>

namespace plat::ui {

namespace {

constexpr const char* kHelpIdProperty = "velmorHelpId";

}  // namespace

void SetHelpId(QWidget& window, unsigned helpId)
{
    window.setProperty(kHelpIdProperty, helpId);
}

unsigned FindHelpId(const QWidget* widget)
{
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
        const QVariant id = at->property(kHelpIdProperty);
        // An id of 0 counts as none, so the climb goes on to the parent.
        if (id.isValid() && id.toUInt() != 0) {
            return id.toUInt();
        }
    }
    return 0;
}

void ShowHelp(unsigned helpId)
{
    if (HelpViewer* viewer = Services::Find<HelpViewer>()) {
        viewer->ShowHelp(helpId);
    }
}

}  // namespace plat::ui
