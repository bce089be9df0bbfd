/*
 * Runs Qt's widget-based file dialog under a set of flag bits, with extra check boxes, a help
 * button and its own questions before closing. The constructor applies the filter and flags, then
 * hooks up the child widgets it finds by type or object name. The flags decide the file mode, the
 * read-only box and the Help button, and they steer the checks in accept(). On acceptance the
 * read-only choice is written back into them, and the selected paths can be read only after that.
 */
#include "comui/ui/ExtendedFileDialog.h"

#include "comui/ModuleState.h"
#include "platform/ui/Help.h"
#include "platform/user/MessageBox.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace {

constexpr int kReplaceQuestion = 4330;
constexpr int kFileMissing = 4331;
constexpr int kReadOnlyText = 4332;

QString Text(int id)
{
    return CtModuleState::SharedLibrary().LoadString(id);
}

}  // namespace

CExtendedFileDialog::CExtendedFileDialog(bool open,
                                         const CtTimeZone& zone,
                                         const QString& defaultExtension,
                                         const QString& fileName,
                                         unsigned flags,
                                         const QString& filter,
                                         QWidget* parent)
    : Window(parent)
    , m_open(open)
    , m_zone(zone)
    , m_flags(flags)
{
    // Qt's own dialog on every desktop: the suite adds controls to it, and
    // asks its questions itself.
    setOption(QFileDialog::DontUseNativeDialog);
    // accept() puts the replace question itself when kOverwritePrompt is set; with Qt's own check
    // left on, the user could be asked twice.
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    SetDefaultExtension(defaultExtension);
    if (!fileName.isEmpty()) {
        SetInitialFileName(fileName);
    }
    SetFilter(filter);
    ApplyFlags();
    if (auto* const buttons = findChild<QDialogButtonBox*>()) {
        // The lambda reads m_helpId at the click, so an id given later through SetHelpId is the
        // one used. The connection is to the button box, so it also serves a Help button that
        // ApplyFlags adds afterwards.
        connect(buttons, &QDialogButtonBox::helpRequested, this,
                [this] { plat::ui::ShowHelp(m_helpId); });
    }
    WidenDetailColumns();
    // The detail view shares the list's selection model.
    if (auto* const list = findChild<QListView*>(QStringLiteral("listView"))) {
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { OnSelectionChanged(); });
    }
}

CExtendedFileDialog::~CExtendedFileDialog() = default;

void CExtendedFileDialog::SetHelpId(unsigned helpId)
{
    m_helpId = helpId;
    plat::ui::SetHelpId(*this, helpId);
}

void CExtendedFileDialog::WidenDetailColumns()
{
    auto* const tree = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (tree == nullptr) {
        return;
    }
    // Qt sizes the size, type and date columns to bare sample texts, which
    // the cell's margins then cut ("121…KiB"): room for the longest texts
    // they show, with the margins and the sort arrow of the header.
    const QFontMetrics metrics(tree->font());
    const int margins = 2 * tree->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, tree)
                        + tree->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, tree)
                        + 4 * metrics.averageCharWidth();
    // Two-digit day, month, hour and minute make the short date format about as long as it gets.
    const QDateTime latest(QDate(2028, 12, 28), QTime(23, 58, 58));
    const QString samples[] = {
        QStringLiteral("1,023.99 KiB"),
        QStringLiteral("WWWWW File"),
        QLocale().toString(latest, QLocale::ShortFormat),
    };
    QHeaderView* const header = tree->header();
    int total = header->sectionSize(0);
    for (int column = 1; column <= 3; ++column) {
        const int needed = metrics.horizontalAdvance(samples[column - 1]) + margins;
        // Columns are only ever widened here. Column 0, the name, keeps its width and just counts
        // toward the total.
        header->resizeSection(column, std::max(header->sectionSize(column), needed));
        total += header->sectionSize(column);
    }
    // The dialog opens wide enough to show the columns whole.
    resize(std::max(width(), total + 8 * metrics.averageCharWidth()), height());
    // A folder read may bring longer texts (a type's description): the
    // columns grow to them, never below the widths above.
    if (auto* const model = qobject_cast<QFileSystemModel*>(tree->model())) {
        // With the tree as context object, the connection ends when the tree is destroyed, so the
        // captured pointer is not used after that.
        connect(model, &QFileSystemModel::directoryLoaded, tree, [tree] {
            QHeaderView* const columns = tree->header();
            for (int column = 1; column <= 3; ++column) {
                const int before = columns->sectionSize(column);
                tree->resizeColumnToContents(column);
                // resizeColumnToContents may also shrink a column, so the earlier width is the
                // floor: 120 before and 90 for the contents gives 120, while 150 for the contents
                // gives 150.
                columns->resizeSection(column, std::max(before, columns->sectionSize(column)));
            }
        });
    }
}

void CExtendedFileDialog::SetFlags(unsigned flags)
{
    m_flags = flags;
    ApplyFlags();
}

void CExtendedFileDialog::ApplyFlags()
{
    // Saving must accept a name that does not exist yet, so kAllowMultiSelect counts only when
    // opening.
    if (!m_open) {
        setFileMode(QFileDialog::AnyFile);
    } else {
        setFileMode((m_flags & kAllowMultiSelect) != 0 ? QFileDialog::ExistingFiles
                                                       : QFileDialog::ExistingFile);
    }
    if ((m_flags & kHideReadOnly) == 0) {
        // The box is created the first time it is needed and reused afterwards, so repeated
        // SetFlags calls do not add a second one.
        QCheckBox* box = GetCheckBox(kReadOnlyBox);
        if (box == nullptr) {
            box = AddCheckBox(kReadOnlyBox, Text(kReadOnlyText));
        }
        // The flag overrides whatever the box showed, so a tick the user made is lost unless the
        // new flags carry kReadOnly.
        box->setChecked((m_flags & kReadOnly) != 0);
        box->setVisible(true);
    } else if (QCheckBox* const box = GetCheckBox(kReadOnlyBox)) {
        // Hidden rather than deleted: the box stays registered, and GetReadOnlyPref then goes by
        // the flag instead.
        box->setVisible(false);
    }
    if (auto* const buttons = findChild<QDialogButtonBox*>()) {
        QPushButton* help = buttons->button(QDialogButtonBox::Help);
        if ((m_flags & kShowHelp) != 0 && help == nullptr) {
            buttons->addButton(QDialogButtonBox::Help);
        } else if ((m_flags & kShowHelp) == 0 && help != nullptr) {
            buttons->removeButton(help);
            // removeButton takes the button out of the box without deleting it, so it has to be
            // freed here.
            delete help;
        }
    }
}

// Reads the filter as description and pattern pairs split by '|'. "Text (*.txt)|*.txt;*.log||"
// becomes the single entry "Text (*.txt *.log)": the old parentheses are cut, the patterns are
// joined by spaces, and the empty pair from the closing bars is skipped. A last part without a
// partner is ignored.
QStringList CExtendedFileDialog::ToNameFilters(const QString& filter)
{
    static const QRegularExpression s_patterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) {
            continue;
        }
        QString description = parts[i];
        description.remove(s_patterns);  // Qt shows the patterns in parentheses
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
        }
        // SkipEmptyParts ran before the trimming, so a blank pattern, as in "*.a; ;*.b", becomes
        // empty only now.
        patterns.removeAll(QString());
        if (patterns.isEmpty()) {
            continue;
        }
        filters << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters;
}

void CExtendedFileDialog::SetFilter(const QString& filter)
{
    m_filter = filter;
    const QStringList filters = ToNameFilters(filter);
    // A text without a usable pair leaves the dialog's present name filters in place, though
    // m_filter still takes the new text.
    if (!filters.isEmpty()) {
        setNameFilters(filters);
    }
}

void CExtendedFileDialog::SetDefaultExtension(const QString& extension)
{
    // ".txt" and "txt" both give the suffix "txt".
    setDefaultSuffix(extension.startsWith(u'.') ? extension.mid(1) : extension);
}

void CExtendedFileDialog::SetStartFolder(const QString& folder)
{
    if (!folder.isEmpty()) {
        setDirectory(folder);
    }
}

void CExtendedFileDialog::SetInitialFileName(const QString& name)
{
    selectFile(name);
}

// The dialog is the box's parent and deletes it. The box gets a new row across the full width of
// the grid, and its id serves both as object name and as key for GetCheckBox; adding the same id
// again makes the lookup return the newer box.
QCheckBox* CExtendedFileDialog::AddCheckBox(int id, const QString& text)
{
    auto* const box = new QCheckBox(text, this);
    box->setObjectName(QString::number(id));
    if (auto* const grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
    }
    m_checkBoxes[id] = box;
    return box;
}

QCheckBox* CExtendedFileDialog::GetCheckBox(int id) const
{
    const auto found = m_checkBoxes.find(id);
    return found == m_checkBoxes.end() ? nullptr : found->second;
}

bool CExtendedFileDialog::GetReadOnlyPref() const
{
    const QCheckBox* const box = GetCheckBox(kReadOnlyBox);
    // A hidden box may hold an outdated state, so its tick counts only while kHideReadOnly is
    // clear.
    const bool shown = box != nullptr && (m_flags & kHideReadOnly) == 0;
    return shown ? box->isChecked() : (m_flags & kReadOnly) != 0;
}

QString CExtendedFileDialog::GetPathName() const
{
    const QStringList paths = GetSelectedPaths();
    return paths.isEmpty() ? QString() : paths.constFirst();
}

QStringList CExtendedFileDialog::GetSelectedPaths() const
{
    // Before acceptance, or after a cancel, the list is empty even if files are highlighted;
    // GetPathName relies on this too.
    return result() == QDialog::Accepted ? selectedFiles() : QStringList();
}

int CExtendedFileDialog::GetSelectedCount() const
{
    const auto* const list = findChild<QListView*>(QStringLiteral("listView"));
    if (list == nullptr || list->selectionModel() == nullptr) {
        return 0;
    }
    // Each selected row counts once, however many of its cells are selected.
    const QModelIndexList cells = list->selectionModel()->selectedIndexes();
    // Column 0 stands for the row: three files selected across four columns are 12 cells but count
    // as 3.
    return static_cast<int>(std::count_if(
        cells.cbegin(), cells.cend(), [](const QModelIndex& cell) { return cell.column() == 0; }));
}

// Checks each chosen path before the dialog may close. A missing file or a refused replacement
// returns without calling the base class, so the dialog stays open with its selection and m_flags
// unchanged.
void CExtendedFileDialog::accept()
{
    const QStringList chosen = selectedFiles();
    for (const QString& path : chosen) {
        const QFileInfo info(path);
        // A folder is opened in the dialog itself.
        if (info.isDir()) {
            QFileDialog::accept();
            return;
        }
        if ((m_flags & kFileMustExist) != 0 && !info.exists()) {
            (void)plat::MessageBox(this, Text(kFileMissing).arg(info.fileName()), windowTitle(),
                                   plat::MB_OK | plat::MB_ICONEXCLAMATION);
            return;
        }
        // The conditions run left to right, so the question appears only when saving over a file
        // that exists; any answer but Yes keeps the dialog open.
        if (!m_open && (m_flags & kOverwritePrompt) != 0 && info.exists()
            && plat::MessageBox(this, Text(kReplaceQuestion).arg(info.fileName()), windowTitle(),
                                plat::MB_YESNO | plat::MB_ICONEXCLAMATION)
                   != plat::IDYES) {
            return;
        }
    }
    // Stores the user's choice in the flags once all paths have passed. With the box hidden, this
    // writes the same bit back.
    m_flags = GetReadOnlyPref() ? (m_flags | kReadOnly) : (m_flags & ~kReadOnly);
    QFileDialog::accept();
}
