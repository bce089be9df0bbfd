/*
 * Puts a project list and a free-space text into slots the toolbar already has, and keeps both
 * current. Create must succeed first: it sets the two control pointers and hands the project list
 * a callback to Fill. Fill and OnProjectChosen both stop the refresh timer, do their work and
 * start it again when ShowFreeSpace could show a figure. A timer tick comes back through OnTimer
 * to ShowFreeSpace, which stops the timer itself when the folder gives no answer.
 */
#include "app/ProjectToolBar.h"

#include "comui/files/DiskSpace.h"
#include "comui/files/Path.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ProjectList.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace {

constexpr std::chrono::milliseconds kRefreshInterval{5000};
/// The height of the list with its drop-down part open.
constexpr int kOpenListHeight = 100;
constexpr int kFreeSpaceDecimals = 0;

/// Puts the control into the bar's slot of its id; false without a slot.
bool PutIntoSlot(QToolBar& bar, unsigned id, QWidget* control, int topOffset)
{
    // The slot is the child widget whose object name is the id in decimal digits. When there is
    // none the control is untouched and still belongs to the caller, which has to delete it.
    auto* slot = bar.findChild<QWidget*>(QString::number(id));
    if (slot == nullptr) {
        return false;
    }
    auto* layout = new QHBoxLayout(slot);
    layout->setContentsMargins(0, topOffset, 0, 0);
    layout->setSpacing(0);
    control->setParent(slot);
    layout->addWidget(control);
    return true;
}

}  // namespace

tProjectToolBar::tProjectToolBar(QWidget* frame)
    : plat::ui::Window<QToolBar>(frame)
{
    setObjectName(QString::number(kBarId));
    Messages().On(plat::WM_TIMER, [this](quintptr id, qintptr) {
        OnTimer(static_cast<unsigned>(id));
        return qintptr{0};
    });
}

// The timer and the project list's callback end here, while the bar is still whole, so neither can
// reach a half-destroyed one.
tProjectToolBar::~tProjectToolBar()
{
    (void)KillTimer(kFreeSpaceTimer);
    m_changedScope.reset();
}

bool tProjectToolBar::Create()
{
    setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);

    auto* list = new QComboBox;
    list->setObjectName(QString::number(kProjectList));
    list->setEditable(false);
    // The row count comes from the font height: at 16 pixels, 100 / 16 gives 6 rows. The lower
    // bound of 1 keeps a zero height from dividing by zero.
    list->setMaxVisibleItems(kOpenListHeight / std::max(1, list->fontMetrics().height()));
    list->setFont(font);
    if (!PutIntoSlot(*this, kProjectList, list, 0)) {
        delete list;
        return false;
    }
    m_list = list;
    // Only a choice of the user makes a project current, not the filling.
    connect(list, &QComboBox::activated, this, [this] { OnProjectChosen(); });

    auto* text = new QLabel;
    text->setObjectName(QString::number(kFreeSpace));
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    text->setFont(font);
    if (!PutIntoSlot(*this, kFreeSpace, text, 2)) {
        delete text;
        return false;
    }
    m_freeSpace = text;
    // Room for the widest text; the slot's width is the least it has.
    if (QWidget* slot = text->parentWidget()) {
        slot->setMinimumWidth(slot->width());
        slot->setMaximumWidth(QWIDGETSIZE_MAX);
    }

    setWindowTitle(LoadResString(kCaption));
    // Both pointers are set by now, so a Fill that comes through the callback finds its controls.
    m_changedScope.emplace([this] { Fill(); });
    Fill();
    return true;
}

// An exact match wins over an earlier prefix match: with "Alphabet" and "alpha", the name "alpha"
// gives 1, while "ALP" gives 0.
int tProjectToolBar::FindEntry(const QStringList& entries, const QString& name)
{
    // Any entry begins with an empty string, so without this test an empty name would pick entry
    // 0.
    if (name.isEmpty()) {
        return -1;
    }
    const auto exact = entries.indexOf(name);
    if (exact >= 0) {
        return static_cast<int>(exact);
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).startsWith(name, Qt::CaseInsensitive)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void tProjectToolBar::Fill()
{
    (void)KillTimer(kFreeSpaceTimer);
    tProjectList& projects = GetCommonSettings().GetProjectList();
    QStringList names;
    if (m_list != nullptr && projects.GetProjectNames(names)) {
        const QSignalBlocker quiet(m_list);
        m_list->clear();
        m_list->addItems(names);
        // Adding items to an empty combo box makes the first one current. Setting the index, even
        // to -1, replaces that choice with the real one or with none.
        m_list->setCurrentIndex(FindEntry(names, projects.GetName()));
    }
    if (ShowFreeSpace()) {
        StartRefresh();
    }
}

bool tProjectToolBar::ShowFreeSpace()
{
    const QString folder = GetCommonSettings().GetProjectList().GetProjectDirectory();
    // An empty value stands for both a missing folder and a disk that gives no figure. A full disk
    // is different: 0 bytes is a value and is shown.
    const std::optional<std::uint64_t> free =
        CtPath::FolderExists(folder) ? CtDiskSpace::GetFreeBytes(folder) : std::nullopt;
    if (!free) {
        (void)KillTimer(kFreeSpaceTimer);
        if (m_freeSpace != nullptr) {
            m_freeSpace->clear();
        }
        return false;
    }
    if (m_freeSpace != nullptr) {
        m_freeSpace->setText(CtDiskSpace::FormatSize(*free, kFreeSpaceDecimals));
    }
    return true;
}

// Uses m_list without a null test, unlike Fill, so it may run only after Create has put the list
// in place.
void tProjectToolBar::OnProjectChosen()
{
    (void)KillTimer(kFreeSpaceTimer);
    // What cannot be written stays as it was; the list shows the project
    // that is current then.
    (void)GetCommonSettings().GetProjectList().SetCurrentProject(m_list->currentText());
    if (ShowFreeSpace()) {
        StartRefresh();
    }
}

void tProjectToolBar::OnTimer(unsigned id)
{
    if (id == kFreeSpaceTimer) {
        (void)ShowFreeSpace();
    }
}

void tProjectToolBar::StartRefresh()
{
    SetTimer(kFreeSpaceTimer, kRefreshInterval);
}
