/*
 * Sets up the concrete file dialogs on top of a shared base. Each constructor chooses open or save
 * and single or multiple selection, then overrides some of the base's filter, title, extension and
 * help settings by string id. The base has applied its own defaults by then, so whatever a
 * constructor leaves alone keeps the base's value.
 */
#include "gui/FileDialogs.h"

#include "core/messages/ResString.h"
#include "resources/ResourceIds.h"

#include <QCheckBox>

namespace {

constexpr int kSaveTitle = str::kTitleSaveAs;

}  // namespace

tLarunFileSaveAsDialog::tLarunFileSaveAsDialog(QWidget* parent)
    : tLarunFileDialogBase(parent, false, false)
{
    SetDefaultExtensionString(7028);
    UseHelp(7);
    QCheckBox* const option = AddCheckBox(kOption, LoadResString(kOption));
    // Copied at each toggle, so IsOptionChecked reads a member and does not need the check box.
    connect(option, &QCheckBox::toggled, this, [this](bool on) { m_optionChecked = on; });
}

int tLarunFileSaveAsDialog::DoModal()
{
    // The base's DoModal is bypassed, so no recent file name is preset; the constructor has
    // already handed over the default extension.
    SetTitle(LoadResString(kSaveTitle));
    return RunDialog();
}

tLarunFileOpenDialog::tLarunFileOpenDialog(QWidget* parent)
    : tLarunFileDialogBase(parent, true, false)
{
    SetFilterStrings({str::kFilterAllFiles});
    SetTitleString(5611);
}

tLarunSelectWaypointFileDialog::tLarunSelectWaypointFileDialog(QWidget* parent)
    : tLarunFileDialogBase(parent, true, false)
{
    SetFilterStrings({4279, 4290, str::kFilterAllFiles});
    SetTitleString(7013);
    SetDefaultExtensionString(7025);
    UseHelp(16);
}

tLarunNewWaypointFileDialog::tLarunNewWaypointFileDialog(QWidget* parent)
    : tLarunFileDialogBase(parent, false, false)
{
    SetFilterStrings({4279, 4290, str::kFilterAllFiles});
    SetTitleString(7011);
    SetDefaultExtensionString(7025);
    UseHelp(15);
    SetOkText(LoadResString(7531));
}

tLarunSelectASCIIWaypointFileDialog::tLarunSelectASCIIWaypointFileDialog(QWidget* parent)
    : tLarunFileDialogBase(parent, true, false)
{
    SetFilterStrings({4280, 4281, str::kFilterAllFiles});
    SetTitleString(7036);
    SetDefaultExtensionString(7039);
    UseHelp(18);
}

tLarunRVXFileOpenDialog::tLarunRVXFileOpenDialog(QWidget* parent, bool open, bool multipleSelection)
    : tLarunFileDialogBase(parent, open, multipleSelection)
{
    SetFlags(GetFlags() | kEnableTemplate);
    SetTitleString(57690);
}

tVelmorOpenFileDialog::tVelmorOpenFileDialog(QWidget* parent)
    : tLarunRVXFileOpenDialog(parent, true, true)
{
    // The base sets kHideReadOnly for each dialog; it is cleared here because OnSelectionChanged
    // works on that box.
    SetFlags(GetFlags() & ~kHideReadOnly);
    SetHelpId(5);
}

void tVelmorOpenFileDialog::OnSelectionChanged()
{
    QCheckBox* const box = GetCheckBox(kReadOnlyBox);
    if (box == nullptr) {
        return;
    }
    // Several files are combined, and a combination is opened read-only.
    if (GetSelectedCount() >= 2) {
        box->setEnabled(false);
        box->setChecked(true);
    } else if (!box->isEnabled()) {
        // Reached only while the box is greyed: going from three files to one clears it, but going
        // from one file to another leaves the user's own tick alone.
        box->setEnabled(true);
        box->setChecked(false);
    }
}
