/*
 * Lets the user pick a coordinate system from lists grouped by kind, and reports the pick only
 * when it differs from the current system. FillList builds the rows and, in step with them, m_ids,
 * whose text ids GetSelectedSystem turns back into systems. A new kind or datum refills the list,
 * typing only hides rows, and a row change refreshes the description. ShowKind and FillList block
 * signals while they change the widgets and then do the refresh themselves. SelectCoordinateSystem
 * wraps all this in one modal run.
 */
#include "comui/ui/SelectCoordSys.h"

#include "comui/ModuleState.h"
#include "platform/ui/Help.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <array>

namespace {

QString Text(int id)
{
    return CtModuleState::SharedLibrary().LoadString(id);
}

// Must follow the order of enum Kind, because the index in the kind box is used as the kind
// itself.
constexpr int kKindTexts[] = {4311, 4312, 4313, 4314};
// One value label is made for each caption, and UpdateDescription writes labels 0 to 3, so the
// count and the order must match it.
constexpr int kCaptionTexts[] = {4319, 4320, 4321, 4322};

/// The datums a UTM zone may be on: EPSG geographic systems.
constexpr std::array<int, 3> kUtmDatums = {4326, 4269, 4258};

/// The text a row is found by besides its own.
constexpr int kSearchRole = Qt::UserRole;

// Zone 32 north on datum 4326 gives "UTM:32:N:4326". SelectSystem and GetSelectedSystem split this
// at the colons and read parts 1 to 3, so a change of the layout must be made there too.
QString UtmId(int zone, bool north, int datum)
{
    return QStringLiteral("UTM:%1:%2:%3").arg(zone).arg(north ? 'N' : 'S').arg(datum);
}

}  // namespace

// The store is kept by reference and must outlive the dialog; the current system is copied, and a
// null one becomes an undefined system.
CSelectCoordSysDialog::CSelectCoordSysDialog(const CtCoordSysStore& store,
                                             const CtCoordinateSystem* current,
                                             int helpContext,
                                             const QString& title,
                                             bool keepCurrent,
                                             QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_current(current ? *current : CtCoordinateSystem())
    , m_helpContext(helpContext)
{
    setWindowTitle(title.isEmpty() ? Text(4310) : title);
    auto* layout = new QGridLayout(this);
    int row = 0;
    layout->addWidget(new QLabel(Text(4324), this), row, 0);
    m_kind = new QComboBox(this);
    for (const int id : kKindTexts) {
        m_kind->addItem(Text(id));
    }
    layout->addWidget(m_kind, row++, 1);
    layout->addWidget(new QLabel(Text(4315), this), row, 0);
    m_datum = new QComboBox(this);
    for (const int code : kUtmDatums) {
        // The EPSG code travels as the item's data: FillList reads it back and ShowKind searches
        // for it.
        m_datum->addItem(CtCoordinateSystem::FromEpsg(code).GetDatumName(), code);
    }
    layout->addWidget(m_datum, row++, 1);
    layout->addWidget(new QLabel(Text(4318), this), row, 0);
    m_find = new QLineEdit(this);
    layout->addWidget(m_find, row++, 1);
    m_list = new QListWidget(this);
    layout->addWidget(m_list, row++, 0, 1, 2);
    for (const int id : kCaptionTexts) {
        layout->addWidget(new QLabel(Text(id), this), row, 0);
        m_values.push_back(new QLabel(this));
        layout->addWidget(m_values.back(), row++, 1);
    }
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    layout->addWidget(buttons, row, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The help context is the dialog's page of the help.
    if (helpContext > 0) {
        buttons->addButton(QDialogButtonBox::Help);
        plat::ui::SetHelpId(*this, static_cast<unsigned>(helpContext));
        connect(buttons, &QDialogButtonBox::helpRequested, this,
                [this] { plat::ui::ShowHelp(static_cast<unsigned>(m_helpContext)); });
    }

    // Connected only after the boxes are filled: the first item added to a combo box changes its
    // index, which would call FillList before the list exists.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { FillList(); });
    connect(m_datum, &QComboBox::currentIndexChanged, this, [this] { FillList(); });
    connect(m_find, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { UpdateDescription(); });

    // The store's suggestion wins only when the caller does not ask to keep the current system and
    // a map centre is known.
    const CtCoordinateSystem proposed =
        !keepCurrent && m_store.HasMapCentre() ? m_store.GetSuggestedSystem() : m_current;
    ShowKind(KindOf(proposed), proposed);
}

CSelectCoordSysDialog::~CSelectCoordSysDialog() = default;

// The order of the tests matters: an undefined system falls to the geographic kind, so that the
// dialog has a list to open on, and a local site is recognised before its system name is looked
// at.
int CSelectCoordSysDialog::KindOf(const CtCoordinateSystem& system) const
{
    if (!system.IsDefined() || system.IsGeographic()) {
        return kGeographic;
    }
    if (system.IsLocalSite()) {
        return kLocalSites;
    }
    return system.GetSystemName() == QLatin1String("UTM") ? kUtm : kProjected;
}

void CSelectCoordSysDialog::ShowKind(int kind, const CtCoordinateSystem& system)
{
    // The datum has to be set before FillList, which builds the UTM rows for the datum shown. A
    // datum that is not offered leaves the box as it is.
    if (kind == kUtm && system.IsDefined()) {
        const int index = m_datum->findData(system.GetDatumCode());
        if (index >= 0) {
            const QSignalBlocker block(m_datum);
            m_datum->setCurrentIndex(index);
        }
    }
    {
        // Without the block the index change would fill the list once here and again below.
        const QSignalBlocker block(m_kind);
        m_kind->setCurrentIndex(kind);
    }
    FillList();
    if (system.IsDefined()) {
        (void)SelectSystem(system);
    }
}

void CSelectCoordSysDialog::FillList()
{
    const int kind = m_kind->currentIndex();
    m_datum->setEnabled(kind == kUtm);
    // Clearing the list or moving its current row would otherwise call UpdateDescription while
    // m_ids and the rows are out of step. The block lasts to the end of the method, so the
    // description is refreshed explicitly there.
    const QSignalBlocker block(m_list);
    m_list->clear();
    m_ids.clear();
    if (kind == kUtm) {
        const int datum = m_datum->currentData().toInt();
        // North zones take rows 0 to 59 and south zones rows 60 to 119, so zone 32 south is row
        // 91.
        for (const bool north : {true, false}) {
            for (int zone = 1; zone <= 60; ++zone) {
                auto* item = new QListWidgetItem(Text(north ? 4316 : 4317).arg(zone), m_list);
                // The zone is found by its EPSG code too, where EPSG lists one.
                const int code = CtCoordinateSystem::UtmEpsgCode(zone, north, datum);
                if (code != 0) {
                    item->setData(kSearchRole, QStringLiteral("EPSG:%1").arg(code));
                }
                m_ids.push_back(UtmId(zone, north, datum));
            }
        }
    } else {
        const CtCoordSysStore::ListKind listKind =
            kind == kGeographic  ? CtCoordSysStore::ListKind::Geographic
            : kind == kProjected ? CtCoordSysStore::ListKind::Projected
                                 : CtCoordSysStore::ListKind::LocalSites;
        for (const CtCoordSysStore::Entry& entry : m_store.ListSystems(listKind)) {
            // The code is part of the row's text here, so the filter finds it without the search
            // role.
            m_list->addItem(entry.epsg != 0
                                ? QStringLiteral("%1 (EPSG:%2)").arg(entry.name).arg(entry.epsg)
                                : entry.name);
            m_ids.push_back(entry.id);
        }
    }
    ApplyFilter();
    UpdateDescription();
}

// Rows are hidden, not removed, so a row number stays a valid index into m_ids. A row without
// search data yields an empty text there, which matches nothing that was typed.
void CSelectCoordSysDialog::ApplyFilter()
{
    const QString text = m_find->text().trimmed();
    int first = -1;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const bool shown =
            text.isEmpty() || item->text().contains(text, Qt::CaseInsensitive)
            || item->data(kSearchRole).toString().contains(text, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && first < 0) {
            first = row;
        }
    }
    const QListWidgetItem* current = m_list->currentItem();
    // The selection moves only when the typed text hides it or there was none. If no row matches,
    // first is still -1, which clears the current row, and accept then keeps the dialog open.
    if ((current == nullptr || current->isHidden()) && !text.isEmpty()) {
        m_list->setCurrentRow(first);
    }
}

bool CSelectCoordSysDialog::SelectRow(int row)
{
    if (row < 0 || row >= m_list->count()) {
        return false;
    }
    m_list->setCurrentRow(row);
    // Setting the row that is already current emits no signal, so the description is refreshed
    // directly.
    UpdateDescription();
    return true;
}

// Searches only the rows now in the list, so the right kind must be shown first. UTM ids are
// rebuilt into systems and compared with Equals; other ids are compared as text, "EPSG:" with the
// code or "LOCAL:" with the site's name.
bool CSelectCoordSysDialog::SelectSystem(const CtCoordinateSystem& system)
{
    for (std::size_t row = 0; row < m_ids.size(); ++row) {
        const QString& id = m_ids[row];
        if (id.startsWith(QLatin1String("UTM:"))) {
            const QStringList parts = id.split(QLatin1Char(':'));
            if (CtCoordinateSystem::Utm(parts[1].toInt(), parts[2] == QLatin1String("N"),
                                        parts[3].toInt())
                    .Equals(system)) {
                return SelectRow(static_cast<int>(row));
            }
        } else if ((system.GetEpsgCode() != 0
                    && id == QStringLiteral("EPSG:%1").arg(system.GetEpsgCode()))
                   || (system.IsLocalSite() && id == QStringLiteral("LOCAL:") + system.GetName())) {
            return SelectRow(static_cast<int>(row));
        }
    }
    return false;
}

CtCoordinateSystem CSelectCoordSysDialog::GetSelectedSystem() const
{
    const int row = m_list->currentRow();
    // No current row gives an undefined system, which UpdateDescription and accept both test for.
    if (row < 0 || row >= static_cast<int>(m_ids.size())) {
        return {};
    }
    const QString& id = m_ids[static_cast<std::size_t>(row)];
    if (id.startsWith(QLatin1String("UTM:"))) {
        const QStringList parts = id.split(QLatin1Char(':'));
        return CtCoordinateSystem::Utm(parts[1].toInt(), parts[2] == QLatin1String("N"),
                                       parts[3].toInt());
    }
    return m_store.MakeSystem(id);
}

QString CSelectCoordSysDialog::GetDescriptionValue(int index) const
{
    return index >= 0 && index < static_cast<int>(m_values.size()) ? m_values[index]->text()
                                                                   : QString();
}

void CSelectCoordSysDialog::UpdateDescription()
{
    const CtCoordinateSystem system = GetSelectedSystem();
    if (!system.IsDefined()) {
        for (QLabel* value : m_values) {
            value->clear();
        }
        return;
    }
    const QString none = Text(4323);
    m_values[0]->setText(system.GetName().isEmpty() ? none : system.GetName());
    // A geographic system has no projection to name, so the kind's own text stands here and the
    // zone shows the "none" text.
    m_values[1]->setText(system.IsGeographic() ? Text(4311) : system.GetSystemName());
    m_values[2]->setText(system.IsGeographic() ? none : system.GetZoneName());
    m_values[3]->setText(system.GetDatumName());
}

void CSelectCoordSysDialog::accept()
{
    const CtCoordinateSystem selected = GetSelectedSystem();
    if (!selected.IsDefined()) {
        return;  // nothing chosen yet: the dialog stays
    }
    // An undefined result means that the current system stays: OK on an unchanged selection makes
    // SelectCoordinateSystem return true with a null `chosen`.
    m_chosen = selected.Equals(m_current) ? CtCoordinateSystem() : selected;
    QDialog::accept();
}

bool SelectCoordinateSystem(const CtCoordSysStore& store,
                            const CtCoordinateSystem* current,
                            std::unique_ptr<CtCoordinateSystem>& chosen,
                            int mode,
                            int helpContext,
                            int templateId,
                            const QString& title,
                            bool keepCurrent,
                            CtCoordSysUnitChoice* units,
                            QWidget* parent)
{
    (void)templateId;  // the library has one layout
    // Cleared first so that Cancel leaves it null. `current` must not point to the object held
    // here, as it is read only afterwards, by the dialog's constructor.
    chosen.reset();
    CSelectCoordSysDialog dialog(store, current, helpContext, title, keepCurrent, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    if (dialog.GetChosen().IsDefined()) {
        chosen = std::make_unique<CtCoordinateSystem>(dialog.GetChosen());
        // The units are left untouched in any other mode, on Cancel and when the current system
        // stayed, so the caller's earlier values survive.
        if (mode == 0 && units != nullptr) {
            units->coordinateUnits = chosen->GetCoordinateUnits();
            units->heightUnits = chosen->GetHeightUnits();
            units->altitudeReference = chosen->GetAltitudeReference();
        }
    }
    return true;
}
