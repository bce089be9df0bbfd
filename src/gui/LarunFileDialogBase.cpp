/*
 * Prepares a file dialog from string resources and runs it. A change to the filter or the recent
 * paths goes through ApplyFilter, which widens the filter text and hands it on at once, while the
 * title is only stored until DoModal hands it over. Derived constructors run after the defaults
 * set here and may replace them. RunDialog is the common last step and keeps the outcome for
 * GetResult.
 */
#include "gui/LarunFileDialogBase.h"

#include "comui/files/Path.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/TimeManager.h"
#include "resources/ResourceIds.h"

namespace {

constexpr int kOpenTitle = 57688;
constexpr int kSaveTitle = str::kTitleSaveAs;

unsigned BaseFlags(bool open, bool multipleSelection)
{
    unsigned flags = CExtendedFileDialog::kHideReadOnly | CExtendedFileDialog::kOverwritePrompt;
    if (multipleSelection) {
        flags |= CExtendedFileDialog::kAllowMultiSelect;
    }
    if (open) {
        flags |= CExtendedFileDialog::kFileMustExist;
    }
    return flags;
}

}  // namespace

tLarunFileDialogBase::tLarunFileDialogBase(QWidget* parent, bool open, bool multipleSelection)
    : CExtendedFileDialog(open,
                          GetTimeManager().GetTimeZone(),
                          QString(),
                          QString(),
                          BaseFlags(open, multipleSelection),
                          QString(),
                          parent)
    , m_title(LoadResString(open ? kOpenTitle : kSaveTitle))
{
    SetFilterStrings({4271, 4274, 4275, 4276, 4277, str::kFilterAllFiles});
}

tLarunFileDialogBase::~tLarunFileDialogBase() = default;

void tLarunFileDialogBase::SetFilterStrings(std::initializer_list<int> ids)
{
    m_filterText.clear();
    for (const int id : ids) {
        // Each string is a "description|pattern" pair, so the added bar joins two of them as
        // "A|*.a|B|*.b|".
        m_filterText += LoadResString(id) + u'|';
    }
    // The rebuilt text has lost the extensions of the recent paths; this adds them again.
    ApplyFilter();
}

void tLarunFileDialogBase::SetTitleString(int id)
{
    m_title = LoadResString(id);
}

void tLarunFileDialogBase::SetDefaultExtensionString(int id)
{
    m_defaultExtension = LoadResString(id);
    SetDefaultExtension(m_defaultExtension);
}

void tLarunFileDialogBase::UseHelp(unsigned helpId)
{
    // Added to the flags already set, so those chosen by the constructor stay.
    SetFlags(GetFlags() | kShowHelp);
    SetHelpId(helpId);
}

void tLarunFileDialogBase::SetInitialFolder(const QString& folder)
{
    m_initialFolder = folder;
    SetStartFolder(folder);
}

void tLarunFileDialogBase::AddRecentPath(const QString& path)
{
    m_recentPaths << path;
    ApplyFilter();
}

void tLarunFileDialogBase::SetRecentPaths(const QStringList& paths)
{
    m_recentPaths = paths;
    SetInitialFolder(paths.isEmpty() ? QString() : CtPath::GetFolder(paths.constFirst()));
    ApplyFilter();
}

void tLarunFileDialogBase::ApplyFilter()
{
    // The widened text replaces the stored one. Repeating this adds nothing twice, but extensions
    // of paths since replaced stay until SetFilterStrings rebuilds the text.
    m_filterText = WidenFilter(m_filterText, m_recentPaths);
    SetFilter(m_filterText);
}

QString tLarunFileDialogBase::WidenFilter(const QString& filter, const QStringList& paths)
{
    QStringList parts = filter.split(u'|');
    // Without a second part there is no pattern to widen; an empty filter splits into one empty
    // part and comes back as it was.
    if (parts.size() < 2) {
        return filter;
    }
    for (const QString& path : paths) {
        const QString extension = CtPath::GetExtension(path);
        if (extension.isEmpty()) {
            continue;
        }
        const QString pattern = QStringLiteral("*.") + extension;
        // Split anew for each path, so a pattern just added counts. With "Data|*.a|All|*.*|" and
        // the extensions b and B, the first gives "Data|*.a;*.b|All|*.*|" and the second adds
        // nothing.
        const QStringList first = parts[1].split(u';', Qt::SkipEmptyParts);
        if (!first.contains(pattern, Qt::CaseInsensitive)) {
            parts[1] += u';' + pattern;
        }
    }
    return parts.join(u'|');
}

int tLarunFileDialogBase::RunDialog()
{
    m_outcome = exec();
    return m_outcome;
}

int tLarunFileDialogBase::DoModal()
{
    SetTitle(m_title);
    SetDefaultExtension(m_defaultExtension);
    if (!m_recentPaths.isEmpty()) {
        // Only the name is preset; the folder comes from SetInitialFolder, which SetRecentPaths
        // calls and AddRecentPath does not.
        SetInitialFileName(CtPath::GetFileName(m_recentPaths.constFirst()));
    }
    return RunDialog();
}
