/*
 * Adds internet maps to the background files dialog: adding and editing them through a wizard,
 * saving an area as an image and releasing their layers on removal. List row n stands for record
 * n, so the code inserts and appends at the same index and checks a row against the record count
 * before using it. Add and edit end alike: the wizard's proxy and coordinate system are stored in
 * the entry, the entry's layer is given its proxy, and the list's owner is notified. UpdateButtons
 * then fits the controls to the selection, which decides between this dialog's commands and the
 * base's.
 */
#include "backgrounds/ui/InternetBackgroundDlg.h"

#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundList.h"
#include "backgrounds/InternetBackgrounds.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "backgrounds/webmap/WebMapInfo.h"
#include "backgrounds/webmap/ui/ImageAreaDialog.h"
#include "backgrounds/webmap/ui/WebWizard.h"
#include "core/files/ProgramFolder.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "gui/DialogTemplates.h"
#include "platform/ui/DialogTemplate.h"

#include <QDir>
#include <QFileDialog>
#include <QListWidget>

#include <algorithm>

namespace {

namespace ib = internet_background;
using plat::ui::ControlKind;
using plat::ui::DialogControl;

// String resource numbers. Two pairs swap at run time in ShowInternetControls: 782 with 783 for
// the details caption, and 784 with 785 for the coordinate system button.
constexpr int kHiddenCaption = 782;
constexpr int kShownCaption = 783;
constexpr int kSystemButton = 784;
constexpr int kServerButton = 785;
constexpr int kAddText = 786;
constexpr int kEditText = 787;
constexpr int kSaveText = 788;
constexpr int kSystemLabel = 789;
constexpr int kLayersLabel = 790;
constexpr int kNoArea = 6751;
constexpr int kLayersNotSelected = 6752;
constexpr int kNoClient = 6753;
constexpr int kAddedWithSystem = 7624;
constexpr int kImageFilter = 8206;

/// The base's controls with the internet map's rows above OK and Cancel.
void AddInternetControls(plat::ui::DialogTemplate& made)
{
    using D = CInternetBackgroundDlg;
    // The largest row used by anything but OK and Cancel. With 5 as the last row, the new rows are
    // 6 to 9 and OK and Cancel move to 10.
    int lastRow = 0;
    for (DialogControl& control : made.controls) {
        // Number 760 is the add command here; the description keeps no number.
        if (control.id == D::kAddInternetMap && control.kind == ControlKind::Label) {
            control.id = 0;
        }
        if (control.id != plat::ui::IDC_OK && control.id != plat::ui::IDC_CANCEL) {
            lastRow = std::max(lastRow, control.row);
        }
    }
    const int row = lastRow + 1;
    for (DialogControl& control : made.controls) {
        if (control.id == plat::ui::IDC_OK || control.id == plat::ui::IDC_CANCEL) {
            control.row = row + 4;
        }
    }
    made.controls.push_back(
        TemplateLine(D::kDetailsCaption, ControlKind::Label, kHiddenCaption, row, 0, 4));
    made.controls.push_back(
        TemplateLine(D::kCoordSysCaption, ControlKind::Label, kSystemLabel, row + 1, 0));
    // Created without text; UpdateButtons fills this one and the layers text when a single
    // internet map is selected.
    made.controls.push_back(TemplateLine(D::kCoordSysText, ControlKind::Label, 0, row + 1, 1, 3));
    made.controls.push_back(
        TemplateLine(D::kLayersCaption, ControlKind::Label, kLayersLabel, row + 2, 0));
    made.controls.push_back(TemplateLine(D::kLayersText, ControlKind::Label, 0, row + 2, 1, 3));
    made.controls.push_back(
        TemplateLine(D::kAddInternetMap, ControlKind::Button, kAddText, row + 3, 0));
    made.controls.push_back(
        TemplateLine(D::kEditInternetMap, ControlKind::Button, kEditText, row + 3, 1));
    made.controls.push_back(
        TemplateLine(D::kSaveImage, ControlKind::Button, kSaveText, row + 3, 2));
}

// Null for a record of another class and for an entry of another kind, so callers can test and
// convert in one step. The record list keeps ownership.
CBackgroundEntry* AsInternet(CBackgroundRecord& record)
{
    auto* entry = dynamic_cast<CBackgroundEntry*>(&record);
    return entry != nullptr && entry->kind == background_kind::kInternet ? entry : nullptr;
}

}  // namespace

// The base receives AddInternetControls as a function, so the extra rows are part of the template
// from which the base builds its controls. The store is kept by reference and lent to each wizard,
// so it must outlive the dialog.
CInternetBackgroundDlg::CInternetBackgroundDlg(CBackgroundList& list,
                                               const CtCoordSysStore& store,
                                               const CtCoordinateSystem& current,
                                               tBackgroundFilePolicy& policy,
                                               int descriptionId,
                                               int selectionId1,
                                               int selectionId2,
                                               QString defaultFolder,
                                               bool showChoice,
                                               QWidget* parent)
    : CBackgroundFilesDlg(list,
                          store,
                          current,
                          policy,
                          descriptionId,
                          selectionId1,
                          selectionId2,
                          std::move(defaultFolder),
                          showChoice,
                          &AddInternetControls,
                          parent)
    , m_coordSysStore(store)
{
    // The steps that open a window are held as functions, and the commands see only their outcome:
    // accepted or not, or a path.
    m_runWizard = [](CWebWizard& wizard) {
        return wizard.exec();
    };
    m_runImageArea = [](CImageAreaDialog& dialog) {
        return dialog.DoModal() == plat::ui::IDC_OK;
    };
    m_chooseImage = [](QWidget* owner, const QString& folder, const QString& name) {
        QFileDialog dialog(owner, QString(), QDir(folder).filePath(name));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("jpg"));
        dialog.setOption(QFileDialog::ReadOnly, false);
        // The resource holds pieces separated by bars, of which the first serves as the name
        // filter. value(0) gives an empty string instead of failing when a list has no element.
        const QStringList parts = LoadResString(kImageFilter).split(u'|');
        dialog.setNameFilter(parts.value(0));
        // An empty path means cancelled, and SaveInternetMapImage stops on it.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    OnNotify(kAddInternetMap, plat::ui::BN_CLICKED, [this] { AddInternetMap(); });
    OnNotify(kEditInternetMap, plat::ui::BN_CLICKED, [this] { EditInternetMap(false); });
    OnNotify(kSaveImage, plat::ui::BN_CLICKED, [this] { SaveInternetMapImage(); });
    // One button, two commands: with a single internet map selected it opens the wizard with start
    // set to true, otherwise it runs the base's coordinate system command. ShowInternetControls
    // changes its caption to match.
    OnNotify(kCoordSysId, plat::ui::BN_CLICKED, [this] {
        if (SelectedInternetEntry() != nullptr) {
            EditInternetMap(true);
        } else {
            OnCoordinateSystem();
        }
    });
}

CInternetBackgroundDlg::~CInternetBackgroundDlg() = default;

bool CInternetBackgroundDlg::OnInitDialog()
{
    EnableDlgItem(kAddInternetMap, !IsReadOnly());
    GetList()->setFocus();
    const bool result = CBackgroundFilesDlg::OnInitDialog();
    // Comes after the base's part, so the controls fit the list and selection as the base leaves
    // them.
    UpdateButtons();
    return result;
}

// Gives an entry only for a selection of exactly one row. With rows 2 and 5 selected, the search
// after 2 finds 5 and the result is null, as it is for no selection or a row past the records.
CBackgroundEntry* CInternetBackgroundDlg::SelectedInternetEntry() const
{
    const int first = GetList()->GetFirstSelected();
    if (first < 0 || GetList()->GetNextSelected(first) >= 0
        || static_cast<std::size_t>(first) >= GetRecords().GetCount()) {
        return nullptr;
    }
    return AsInternet(GetRecords().At(static_cast<std::size_t>(first)));
}

// The add button is not in the loop: it needs no selection and stays visible in both states.
void CInternetBackgroundDlg::ShowInternetControls(bool show)
{
    SetDlgItemText(kDetailsCaption, LoadResString(show ? kShownCaption : kHiddenCaption));
    SetDlgItemText(kCoordSysId, LoadResString(show ? kServerButton : kSystemButton));
    for (int id : {kCoordSysCaption, kCoordSysText, kLayersCaption, kLayersText, kEditInternetMap,
                   kSaveImage}) {
        if (QWidget* control = GetDlgItem(id)) {
            control->setVisible(show);
        }
    }
}

// Tells three cases apart: no internet map selected, where the base decides; one among several
// rows, where the details are hidden and the coordinate system button is disabled; and one alone,
// whose details are shown.
void CInternetBackgroundDlg::UpdateButtons()
{
    bool found = false;
    int selected = 0;
    CBackgroundEntry* internet = nullptr;
    for (int row = GetList()->GetFirstSelected(); row >= 0; row = GetList()->GetNextSelected(row)) {
        ++selected;
        if (static_cast<std::size_t>(row) < GetRecords().GetCount()) {
            if (CBackgroundEntry* entry =
                    AsInternet(GetRecords().At(static_cast<std::size_t>(row)))) {
                found = true;
                // Holds the last internet map found. It is used only when one row is selected, and
                // then it is that row's entry.
                internet = entry;
            }
        }
    }
    if (!found) {
        ShowInternetControls(false);
        CBackgroundFilesDlg::UpdateButtons();
    } else if (selected > 1) {
        EnableDlgItem(kCoordSysId, false);
        ShowInternetControls(false);
    } else {
        ShowInternetControls(true);
        EnableDlgItem(kCoordSysId, true);
        SetDlgItemText(kCoordSysText, internet->GetServiceCoordSys());
        SetDlgItemText(kLayersText, internet->GetLayerSummary());
    }
    // Comes after the cases above because the single-map case enables the coordinate system
    // button, which a read-only list must not offer.
    if (found && IsReadOnly()) {
        for (int id :
             {kAddId, kAddInternetMap, kRemoveId, kCoordSysId, kEditInternetMap, kSaveImage}) {
            EnableDlgItem(id, false);
        }
    }
    // Adding depends on the read-only state alone, so it is set last, whatever the branches above
    // did.
    EnableDlgItem(kAddInternetMap, !IsReadOnly());
}

// Merges the records with the registry and rebuilds the list. The dialog is disabled meanwhile, so
// that no click meets rows and records that do not match.
void CInternetBackgroundDlg::ReloadList()
{
    setEnabled(false);
    CBackgroundList& records = GetRecords();
    // The rows selected stay selected when their entries stay.
    QStringList selected;
    // Names are remembered instead of row numbers, because the merge may leave a record at another
    // index. They must be collected before the list is cleared.
    for (int row = GetList()->GetFirstSelected(); row >= 0; row = GetList()->GetNextSelected(row)) {
        if (static_cast<std::size_t>(row) < records.GetCount()) {
            selected << records.At(static_cast<std::size_t>(row)).fileName;
        }
    }
    GetList()->clear();
    // Entries that stay keep their proxies; those gone let go of their
    // layers first.
    for (std::size_t i = 0; i < records.GetCount(); ++i) {
        if (CBackgroundEntry* entry = AsInternet(records.At(i))) {
            if (entry->GetWebMapLayer() != nullptr) {
                static_cast<void>(entry->SetInternetLayerProxy(entry->GetProxy()));
            }
        }
    }
    records.MergeFromRegistry();
    FillList();
    for (std::size_t i = 0; i < records.GetCount(); ++i) {
        // A remembered name that is gone after the merge matches nothing, so its selection simply
        // lapses.
        if (selected.contains(records.At(i).fileName)) {
            if (QListWidgetItem* item = GetList()->item(static_cast<int>(i))) {
                item->setSelected(true);
            }
        }
    }
    setEnabled(true);
    ShowSelectionCoordSys();
    UpdateButtons();
}

// The wizard takes over the proxy, which may be null for a new map, and gets its own copy of the
// system, so cancelling leaves the caller's system as it was. Mode 0 is passed for adding and 1
// for editing.
std::unique_ptr<CWebWizard> CInternetBackgroundDlg::NewWizard(
    std::unique_ptr<CMapServerProxy> proxy,
    int mode,
    bool start,
    const CtCoordinateSystem& system)
{
    auto wizard = std::make_unique<CWebWizard>(std::move(proxy), mode, start, &m_coordSysStore,
                                               std::make_unique<CtCoordinateSystem>(system), this);
    wizard->SetHttpLimits(m_limits);
    return wizard;
}

void CInternetBackgroundDlg::AddInternetMap()
{
    if (IsReadOnly()) {
        return;
    }
    std::unique_ptr<CWebWizard> wizard = NewWizard(nullptr, 0, false, GetCurrentSystem());
    if (m_runWizard(*wizard) != QDialog::Accepted) {
        return;
    }
    // Both results are moved out of the wizard, and both are needed: if either is null, nothing is
    // added.
    std::unique_ptr<CMapServerProxy> proxy = wizard->TakeServer();
    std::unique_ptr<CtCoordinateSystem> system = wizard->TakeCoordinateSystem();
    if (proxy != nullptr && system != nullptr) {
        AddOrUpdateInternetEntry(std::move(proxy), std::move(system));
    }
}

// Takes over both objects. A map whose display name is already in the list updates that entry
// instead of adding a second row.
void CInternetBackgroundDlg::AddOrUpdateInternetEntry(std::unique_ptr<CMapServerProxy> proxy,
                                                      std::unique_ptr<CtCoordinateSystem> system)
{
    GetList()->SelectItem(-1);
    // Read at the start, since the proxy is moved away in both branches. The name is the key by
    // which the loop looks for an existing entry.
    const QString name = QString::fromStdString(proxy->GetDisplayName());
    CBackgroundList& records = GetRecords();
    bool warn = false;
    CBackgroundEntry* existing = nullptr;
    int existingRow = -1;
    for (std::size_t i = 0; i < records.GetCount(); ++i) {
        if (records.At(i).fileName == name) {
            existing = dynamic_cast<CBackgroundEntry*>(&records.At(i));
            existingRow = static_cast<int>(i);
            break;
        }
    }
    if (existing != nullptr) {
        GetList()->SelectItem(existingRow);
        // ToggleCheck turns the box over, so it is called only for an unticked, selectable row; a
        // map that is already ticked stays so.
        if (GetList()->IsSelectable(existingRow)
            && GetList()->GetState(existingRow) == CCheckListCtrl::kUnticked) {
            bool refused = false;
            existing->shown = GetList()->ToggleCheck(existingRow, refused);
        }
        // The new proxy first: the choice then reaches it, not a loaded
        // map's proxy that the entry may be sharing until OK.
        CMapServerProxy& chosen = *proxy;
        // Moving a unique_ptr leaves the object where it is, so the reference taken above still
        // names the proxy that StoreChoice reads on the next line.
        existing->SetProxy(std::move(proxy));
        ib::StoreChoice(*existing, chosen, *system);
        static_cast<void>(existing->SetInternetLayerProxy(existing->GetProxy()));
    } else {
        // For a geographic system 0 is passed as the units; otherwise they are read from the
        // record list.
        std::unique_ptr<CBackgroundEntry> entry =
            ib::NewEntry(std::move(proxy), *system, records.GetName(),
                         UnitsFor(*system, background_kind::kInternet,
                                  system->IsGeographic() ? 0 : records.ReadCoordinateUnits()));
        // Whether the entry can be shown is settled first, because its initial check depends on
        // it.
        const bool selectable = GetPolicy().CanShow(entry->fileName, entry->kind);
        entry->selectable = selectable;
        entry->shown = GetPolicy().InitialShown(entry->fileName, true, selectable, true);
        // The count before appending is the index the new entry will get: with three records, both
        // the row and the record become number 3. The row is inserted first, while the entry can
        // still be read; Append then takes it over.
        const int row = static_cast<int>(records.GetCount());
        GetList()->InsertCheckItem(row, selectable, entry->shown, entry->fileName);
        records.Append(std::move(entry));
        GetList()->SelectItem(row);
        MarkChanged();
        warn = true;
    }
    if (warn) {
        static_cast<void>(CMessage::Warning(LoadResString(kAddedWithSystem), this).Show());
    }
    NotifyChanged();
    GetList()->setFocus();
    ShowSelectionCoordSys();
    UpdateButtons();
}

// The wizard works on a proxy of its own, loaded and set to the entry's stored choices; start is
// passed on to it unchanged. Until the wizard is accepted, nothing is written to the entry.
void CInternetBackgroundDlg::EditInternetMap(bool start)
{
    CBackgroundEntry* entry = SelectedInternetEntry();
    if (entry == nullptr || IsReadOnly()) {
        return;
    }
    std::unique_ptr<CMapServerProxy> proxy;
    if (entry->GetProxy() != nullptr) {
        // A copy of the entry's proxy with a client of its own: the wizard's
        // choices reach the entry only when it finishes.
        proxy = std::make_unique<CMapServerProxy>(*entry->GetProxy());
        static_cast<void>(proxy->CreateClient());
    } else {
        // An entry without a proxy gets one built from its stored server type and address. Both
        // ways meet at the client check below, which also catches a failed CreateClient.
        proxy = std::make_unique<CMapServerProxy>(
            entry->GetServerType(), entry->GetServiceUrl().toStdString(), false, this, m_limits);
    }
    if (proxy->GetClient() == nullptr) {
        static_cast<void>(CMessage::Error(LoadResString(kNoClient), this).Show());
        return;
    }
    // This server type needs its service name set before the service information is loaded.
    if (proxy->GetServerType() == CMapServerProxy::kArcIMS) {
        proxy->SetService(entry->GetServiceName().toStdString());
    }
    // The stored coordinate system and layers are applied only after this load has succeeded. Any
    // other result ends the edit with the entry unchanged.
    if (proxy->LoadServiceInfo(this, false) != 0) {
        return;
    }
    static_cast<void>(proxy->SetCoordSys(ib::ProxyCoordSys(entry->GetServiceCoordSys())));
    // Failing to select the stored layers is no reason to stop: after the warning the wizard opens
    // and the user can choose again.
    if (proxy->SelectLayers(entry->GetServiceLayers().toStdString()) != 0) {
        static_cast<void>(CMessage::Warning(LoadResString(kLayersNotSelected), this).Show());
    }
    // A copy, taken from the entry when it has a system and from the dialog's current one
    // otherwise.
    const CtCoordinateSystem system = entry->GetCoordinateSystem() != nullptr
                                          ? *entry->GetCoordinateSystem()
                                          : GetCurrentSystem();
    std::unique_ptr<CWebWizard> wizard = NewWizard(std::move(proxy), 1, start, system);
    if (m_runWizard(*wizard) == QDialog::Accepted) {
        std::unique_ptr<CMapServerProxy> chosen = wizard->TakeServer();
        std::unique_ptr<CtCoordinateSystem> chosenSystem = wizard->TakeCoordinateSystem();
        if (chosen != nullptr && chosenSystem != nullptr) {
            // Must come before SetProxy below, which moves the chosen proxy away.
            ib::StoreChoice(*entry, *chosen, *chosenSystem);
            // A proxy the entry already has is kept and given the new choices, so others that hold
            // the same object see them too. The extent is asked for last, once the layers and the
            // system are set.
            if (CMapServerProxy* own = entry->GetProxy()) {
                static_cast<void>(own->SelectLayers(chosen->GetSelectedLayers()));
                static_cast<void>(own->SetCoordSys(chosen->GetCoordSysText()));
                static_cast<void>(own->GetLayersExtent(*chosenSystem, false));
            } else {
                entry->SetProxy(std::move(chosen));
            }
            static_cast<void>(entry->SetInternetLayerProxy(entry->GetProxy()));
            MarkChanged();
            NotifyChanged();
        }
    }
    // Runs after a cancelled wizard as well, so the texts and buttons match the entry either way.
    ShowSelectionCoordSys();
    UpdateButtons();
}

void CInternetBackgroundDlg::SaveInternetMapImage()
{
    CBackgroundEntry* entry = SelectedInternetEntry();
    if (entry == nullptr || entry->GetCoordinateSystem() == nullptr) {
        return;
    }
    const CtCoordinateSystem system = *entry->GetCoordinateSystem();
    tExtents view(1);
    CtCoordinateSystem documentSystem;
    // False when no view function is set or when it reports no view; ImageArea then gets a null
    // view to work from.
    const bool hasView = m_viewExtent && m_viewExtent(view, documentSystem);
    // In the system's display coordinates: radians for a geographic one.
    tExtents area = ib::ImageArea(*entry, hasView ? &view : nullptr, documentSystem);
    if (area.IsEmpty()) {
        static_cast<void>(CMessage::Error(LoadResString(kNoArea), this).Show());
        return;
    }
    CImageAreaDialog areaDialog(area, system, this);
    if (!m_runImageArea(areaDialog)) {
        return;
    }
    area = areaDialog.GetArea();
    // Converted only now because the area dialog works in radians: an edge at 0.5236 becomes about
    // 30 degrees for the download record.
    if (system.IsGeographic()) {
        ib::RadiansToDegrees(area);
    }
    const QString folder = LastFilesFolder();
    const QString path = m_chooseImage(this, folder, ib::ProposedImageName(folder));
    if (path.isEmpty()) {
        return;
    }
    const CWebMapInfo record =
        ib::DownloadRecord(*entry, path, area, areaDialog.GetImageWidth(),
                           areaDialog.GetImageHeight(), GetRecords().GetName());
    // A folder set on the dialog goes before the general one.
    const QString infoFolder = m_infoFolder.isEmpty() ? CWebMapInfo::InfoFolder() : m_infoFolder;
    static_cast<void>(record.StartDownload(this, GetProgramFolder(), infoFolder));
}

void CInternetBackgroundDlg::RemoveSelected()
{
    if (IsReadOnly()) {
        return;
    }
    // The layers let go of their proxies before the base removes the records. Afterwards the
    // entries would be gone and the rows would no longer match the indexes.
    for (int row = GetList()->GetFirstSelected(); row >= 0; row = GetList()->GetNextSelected(row)) {
        if (static_cast<std::size_t>(row) < GetRecords().GetCount()) {
            if (CBackgroundEntry* entry =
                    AsInternet(GetRecords().At(static_cast<std::size_t>(row)))) {
                static_cast<void>(entry->SetInternetLayerProxy(nullptr));
            }
        }
    }
    CBackgroundFilesDlg::RemoveSelected();
}
