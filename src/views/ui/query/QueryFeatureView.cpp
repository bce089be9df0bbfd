#include "views/ui/query/QueryFeatureView.h"

#include "comui/fields/AreaField.h"
#include "comui/fields/DistanceField.h"
#include "comui/fields/TimeSpanField.h"
#include "comui/ui/SingleSelReport.h"
#include "comui/ui/TabSheet.h"
#include "core/formats/BearingField.h"
#include "core/formats/DisplayFormats.h"
#include "core/formats/PrecisionValue.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ConfidenceFactors.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "data/capture/Vector.h"
#include "data/entries/NoteEntry.h"
#include "data/features/AreaFeature.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/features/FlagpinFeature.h"
#include "data/features/LineFeature.h"
#include "data/features/NoteFeature.h"
#include "data/features/PointFeature.h"
#include "data/features/TypedFeature.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/Selection.h"
#include "data/selection/SelectionManager.h"
#include "mapview/ui/MapDocument.h"
#include "mapview/ui/VectorDlg.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Unset.h"
#include "platform/ui/Dialog.h"
#include "platform/user/MessageBeep.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageEvent.h"
#include "shell/ui/FeatureDetailsPage.h"
#include "shell/ui/NotePageDialog.h"
#include "shell/ui/OwnerCancelDialog.h"
#include "shell/ui/ThreeWayChoiceDialog.h"
#include "shell/ui/ViewWindows.h"
#include "views/attributes/AttributeHistory.h"
#include "views/attributes/AttributeValueList.h"
#include "views/attributes/Latin1Text.h"
#include "views/ui/query/PrecisionPage.h"
#include "views/ui/query/QueryTemplates.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

// Strings of the view.
constexpr int kDeleteText = 5752;
constexpr int kRestoreText = 5753;
constexpr int kDeleteFeatureQuestion = 5759;
constexpr int kDeleteNoteQuestion = 5760;
constexpr int kStoreFeatureQuestion = 5761;
constexpr int kStoreNoteQuestion = 5762;
constexpr int kDeletedText = 5768;
constexpr int kOffsetCaption = 5772;
constexpr int kNoteRefused = 9711;

// Details page statics.
constexpr int kOffsetLine = 506;
constexpr int kFlagsLine = 1051;
constexpr int kDescription = 1041;
constexpr int kCaptionA = 504;
constexpr int kValueA = 507;
constexpr int kCaptionB = 505;
constexpr int kValueB = 508;
constexpr int kCaptionC = 1055;
constexpr int kValueC = 1056;

constexpr double kSideTolerance = 0.001;
constexpr double kRadiansToDegrees = 57.29577951308232;

bool IsPositional(const tFeature* feature)
{
    const std::int32_t kind = feature != nullptr ? feature->GetKind() : 0;
    return kind >= tFeature::kPoint && kind <= tFeature::kArea;
}

bool IsShowable(const tFeature* feature)
{
    return feature != nullptr && feature->GetKind() != tFeature::kNotInFeature
           && feature->GetKind() != tFeature::kOpen;
}

std::uint8_t StatusFlags(const tTypedFeature& typed)
{
    const tFeatureStartEntry* start = typed.GetStartRecord();
    return start != nullptr ? start->GetStartRecord().GetStatusFlags() : std::uint8_t{0};
}

}  // namespace

CQueryFeatureView::CQueryFeatureView(tMapDocument& document,
                                     std::function<tAttributeHistory*()> history)
    : m_document(document)
    , m_history(std::move(history))
{
    m_form = new plat::ui::Dialog(LoadQueryTemplate(kFormId), this);
    m_form->setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);
    m_sheet = std::make_unique<CDialogSheet>(m_form->GetItem<QStackedWidget>(kPageHost));
    // A feature type's name is shown as it is, "&" and "<" included.
    if (auto* title = m_form->GetItem<QLabel>(kTitle)) {
        title->setTextFormat(Qt::PlainText);
    }
    // The keyboard's second buttons do what the first ones do.
    for (const int id : {kPrevious2, kNext2}) {
        if (QWidget* button = m_form->GetDlgItem(id)) {
            button->hide();
        }
    }
    using plat::ui::BN_CLICKED;
    m_form->OnNotify(kFirst, BN_CLICKED, [this] { SelectFirst(); });
    m_form->OnNotify(kPrevious, BN_CLICKED, [this] { Step(-1); });
    m_form->OnNotify(kPrevious2, BN_CLICKED, [this] { Step(-1); });
    m_form->OnNotify(kNext, BN_CLICKED, [this] { Step(1); });
    m_form->OnNotify(kNext2, BN_CLICKED, [this] { Step(1); });
    m_form->OnNotify(kLast, BN_CLICKED, [this] { SelectLast(); });
    m_form->OnNotify(kDelete, BN_CLICKED, [this] { ToggleDeleted(); });
    m_form->OnNotify(plat::ui::IDC_CANCEL, BN_CLICKED, [this] { CloseLater(); });
    for (const int id : {kFirst, kPrevious, kNext, kLast}) {
        if (QWidget* button = m_form->GetDlgItem(id)) {
            button->setToolTip(GetToolTipText(id));
        }
    }
    // Cancel from the pages, and the offset command.
    Messages().On(plat::WM_COMMAND, [this](quintptr command, qintptr) {
        if ((command & 0xFFFFU) == plat::ui::IDC_CANCEL) {
            CloseLater();
        } else if ((command & 0xFFFFU) == kOffsetCommand) {
            OpenOffsetDialog();
        }
        return qintptr{0};
    });
    // The pages are children of the page host from the start.
    QStackedWidget* host = m_sheet->GetControl();
    m_note = new CNotePageDialog(host, *this);
    m_attributes = new CFeatureAttributePage(host, *this, GetDisplayFormats());
    m_empty = new COwnerCancelDialog(host, this);
    for (QWidget* page : {static_cast<QWidget*>(m_note), static_cast<QWidget*>(m_attributes),
                          static_cast<QWidget*>(m_empty)}) {
        page->setWindowFlags(Qt::Widget);
    }
    (void)m_note->Create();
    (void)m_attributes->Create();
    (void)m_empty->Create();
    m_notePage = m_sheet->AddPage(m_note);
    m_attributePage = m_sheet->AddPage(m_attributes);
    m_emptyPage = m_sheet->AddPage(m_empty);
    if (QPlainTextEdit* edit = m_note->GetTextEdit()) {
        connect(edit, &QPlainTextEdit::textChanged, this, [this] { LimitNoteText(); });
    }
    // The frame takes its limits before the first update: the pages are
    // there by then.
    m_minimumSize = m_form->minimumSizeHint();
    setFocusProxy(m_form);
}

CQueryFeatureView::~CQueryFeatureView()
{
    Unsubscribe();
    ReleaseAll();
    m_list.reset();
}

CFeatureManager& CQueryFeatureView::Features() const
{
    return m_document.GetFeatureManager();
}

CSelectionManager& CQueryFeatureView::Selection() const
{
    return m_document.GetSelectionManager();
}

bool CQueryFeatureView::IsFileOpen() const
{
    return Features().GetDataFile().IsOpen();
}

bool CQueryFeatureView::IsFileReadOnly() const
{
    return Features().GetDataFile().GetAccessMode() == tRVXDataFile::kReadOnly;
}

QString CQueryFeatureView::GetToolTipText(int id)
{
    switch (id) {
    case kFirst:
        return LoadResString(7901);
    case kPrevious:
        return LoadResString(7902);
    case kNext:
        return LoadResString(7903);
    case kLast:
        return LoadResString(7904);
    default:
        return {};
    }
}

bool CQueryFeatureView::OnCreate()
{
    CreateFormatters();
    Subscribe();
    return true;
}

void CQueryFeatureView::OnInitialUpdate()
{
    CVelmorView::OnInitialUpdate();
    ResetEnds();
    EnableCommands();
    FollowSelection();
}

void CQueryFeatureView::OnDestroyView()
{
    Unsubscribe();
    ReleaseAll();
    CVelmorView::OnDestroyView();
}

void CQueryFeatureView::GetFrameLimits(QSize& minimum, QSize& maximum) const
{
    CVelmorView::GetFrameLimits(minimum, maximum);
    minimum = minimum.expandedTo(m_minimumSize);
}

void CQueryFeatureView::CloseLater()
{
    // Pending edits are settled first; the window goes after the click.
    if (!QueryCloseFrame()) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (tViewWindows* manager = GetWindowManager()) {
                (void)manager->Close(GetKind());
            }
        },
        Qt::QueuedConnection);
}

bool CQueryFeatureView::QueryCloseFrame()
{
    if (!QueryLeave(true)) {
        return false;
    }
    if (m_attributes != nullptr) {
        m_attributes->Show(nullptr);
    }
    return true;
}

bool CQueryFeatureView::QueryDiscardEdits()
{
    if (!QueryLeave(true)) {
        return false;
    }
    if (m_attributes != nullptr) {
        m_attributes->Reshow(false);
    }
    return true;
}

void CQueryFeatureView::EndFeatureEdit(int /*feature*/, bool discard)
{
    if (discard) {
        m_modified = false;
    }
}

// --- Settings and notifications

void CQueryFeatureView::CreateFormatters()
{
    tDisplayFormats& formats = GetDisplayFormats();
    m_distance = formats.CreateDistanceField();
    m_precision = formats.CreatePrecisionField();
    m_bearing = formats.CreateBearingField();
    m_area = formats.CreateAreaField();
}

void CQueryFeatureView::Subscribe()
{
    m_fileSubscription =
        Features().GetDataFile().SubscribeScoped(this, &CQueryFeatureView::OnFileEvent);
    m_featureSubscription = Features().SubscribeScoped(this, &CQueryFeatureView::OnFeatureEvent);
    m_changingSubscription = Selection().GetChangingNotifier().SubscribeScoped(
        this, &CQueryFeatureView::OnSelectionChanging);
    m_changedSubscription = Selection().GetSelectionNotifier().SubscribeScoped(
        this, &CQueryFeatureView::OnSelectionChanged);
    tCommonSettings& settings = GetCommonSettings();
    m_styleSubscription =
        settings.GetDisplayStyle().SubscribeScoped(this, &CQueryFeatureView::OnDisplayStyleChanged);
    m_unitsSubscription =
        settings.GetUnitsSettings().SubscribeScoped(this, &CQueryFeatureView::OnUnitsChanged);
}

void CQueryFeatureView::Unsubscribe()
{
    m_unitsSubscription.Reset();
    m_styleSubscription.Reset();
    m_changedSubscription.Reset();
    m_changingSubscription.Reset();
    m_featureSubscription.Reset();
    m_fileSubscription.Reset();
}

void CQueryFeatureView::OnFileEvent(std::int32_t code, std::int32_t /*value*/)
{
    switch (code) {
    case tRVXDataFile::kEventRead:
        m_lastTabType = kDetailsPage;
        ResetEnds();
        EnableCommands();
        FollowSelection();
        break;
    case tRVXDataFile::kEventCloseRequested:
        if (!QueryLeave(true)) {
            Features().GetDataFile().CancelClose();
        }
        break;
    case tRVXDataFile::kEventClosing:
    case tRVXDataFile::kEventDropped:
        // Every feature goes with the file: nothing of it stays shown.
        ShowFeature(nullptr);
        ReleaseAll();
        EnableCommands();
        UpdateNavigation();
        break;
    case tRVXDataFile::kEventSettled:
        RefreshShownFeature();
        break;
    case tRVXDataFile::kEventSaving:
        (void)QueryLeave(false);
        break;
    default:
        break;
    }
}

void CQueryFeatureView::OnFeatureEvent(std::int32_t code, tFeature* feature, std::int32_t)
{
    switch (code) {
    case 0:
    case 1:
    case 4:
    case 10:
        if (feature != nullptr && feature == m_current) {
            RefreshShownFeature();
        }
        break;
    case 7:
        AddToEnds(feature);
        break;
    default:
        break;
    }
}

void CQueryFeatureView::OnSelectionChanging(tSelection* selection)
{
    if (m_current == nullptr) {
        return;
    }
    const auto* featureSelection = dynamic_cast<const tFeatureSelection*>(selection);
    if (featureSelection == nullptr) {
        return;
    }
    const tFeature* next = featureSelection->GetFeature();
    if (next == nullptr || next == m_current || next->GetKind() == tFeature::kNotInFeature) {
        return;
    }
    if (!QueryLeave(true)) {
        Selection().VetoSelectionChange();
    }
}

void CQueryFeatureView::OnSelectionChanged(tSelection* /*previous*/)
{
    tFeature* selected = Selection().GetSelectedFeature();
    // A selection without a feature (a map point, nothing) leaves the shown
    // feature as it is.
    if (selected != m_current && IsShowable(selected)) {
        ShowFeature(selected);
        RestoreFocus();
    }
}

void CQueryFeatureView::OnDisplayStyleChanged(std::uint16_t bits)
{
    if ((bits & tDisplayStyle::kNullStringChanged) != 0) {
        RefreshAll();
    }
}

void CQueryFeatureView::OnUnitsChanged(std::uint16_t /*bits*/)
{
    CreateFormatters();
    if (m_attributes != nullptr) {
        m_attributes->SetPrecisionTitle(
            LoadResString(GetCommonSettings().GetUnitsSettings().GetConfidenceTextId()));
    }
    if (m_current != nullptr) {
        ShowDetails();
    }
    update();
}

// --- Ends and navigation

void CQueryFeatureView::ReleaseAll()
{
    CFeatureManager& features = Features();
    if (m_current != nullptr) {
        features.ReleaseFeature(m_current);
    }
    if (m_first != nullptr) {
        features.ReleaseFeature(m_first);
    }
    if (m_last != nullptr) {
        features.ReleaseFeature(m_last);
    }
}

void CQueryFeatureView::ResetEnds()
{
    CFeatureManager& features = Features();
    if (m_first != nullptr) {
        features.ReleaseFeature(m_first);
    }
    if (m_last != nullptr) {
        features.ReleaseFeature(m_last);
    }
    if (!IsFileOpen()) {
        UpdateNavigation();
        return;
    }
    {
        tFeatureIterator walk(features);
        tFeature* feature = walk.First();
        while (feature != nullptr && feature->GetKind() == tFeature::kNotInFeature) {
            feature = walk.Next();
        }
        if (feature != nullptr) {
            m_first = features.AddRefFeature(feature);
        }
    }
    {
        tFeatureIterator walk(features);
        walk.Start(nullptr);
        tFeature* feature = walk.Previous();
        while (feature != nullptr && feature->GetKind() == tFeature::kNotInFeature) {
            feature = walk.Previous();
        }
        if (feature != nullptr) {
            m_last = features.AddRefFeature(feature);
        }
    }
    UpdateNavigation();
}

void CQueryFeatureView::AddToEnds(tFeature* feature)
{
    if (feature == nullptr || feature->GetKind() == tFeature::kNotInFeature
        || feature->GetKind() == tFeature::kOpen) {
        return;
    }
    CFeatureManager& features = Features();
    if (m_first == nullptr) {
        m_first = features.AddRefFeature(feature);
    }
    if (m_last != feature) {
        if (m_last != nullptr) {
            features.ReleaseFeature(m_last);
        }
        m_last = features.AddRefFeature(feature);
    }
    UpdateNavigation();
}

void CQueryFeatureView::EnableCommands()
{
    const bool any = m_first != nullptr || m_last != nullptr || m_current != nullptr
                     || Selection().GetSelectedFeature() != nullptr;
    for (const int id : {kFirst, kPrevious, kPrevious2, kNext, kNext2, kLast}) {
        m_form->EnableDlgItem(id, any);
    }
    m_form->EnableDlgItem(kDelete, any && !m_readOnly && m_current != nullptr);
    UpdateNavigation();
}

void CQueryFeatureView::UpdateNavigation()
{
    const bool back = m_first != nullptr && m_current != m_first;
    const bool forward = m_last != nullptr && m_current != m_last;
    for (const int id : {kFirst, kPrevious, kPrevious2}) {
        m_form->EnableDlgItem(id, back);
    }
    for (const int id : {kNext, kNext2, kLast}) {
        m_form->EnableDlgItem(id, forward);
    }
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || !focus->isVisible() || !focus->isEnabled()) {
        if (back && isActiveWindow()) {
            m_form->GotoDlgCtrl(kPrevious);
        } else if (forward && isActiveWindow()) {
            m_form->GotoDlgCtrl(kNext);
        }
    }
}

void CQueryFeatureView::RestoreFocus()
{
    if (m_positional || !isActiveWindow()) {
        return;
    }
    if (m_deleted && !m_readOnly) {
        m_form->GotoDlgCtrl(kDelete);
    } else {
        m_form->GotoDlgCtrl(plat::ui::IDC_CANCEL);
    }
}

void CQueryFeatureView::SelectFirst()
{
    if (m_first != nullptr) {
        Selection().SelectFeature(m_first, 0);
    }
    RestoreFocus();
}

void CQueryFeatureView::SelectLast()
{
    if (m_last != nullptr) {
        Selection().SelectFeature(m_last, 0);
    }
    RestoreFocus();
}

void CQueryFeatureView::Step(int direction)
{
    if (m_current == nullptr) {
        if (direction > 0) {
            SelectFirst();
        } else {
            SelectLast();
        }
        return;
    }
    CFeatureManager& features = Features();
    tFeature* target = nullptr;
    {
        tFeatureIterator walk(features);
        walk.Start(m_current);
        tFeature* feature = direction > 0 ? walk.Next() : walk.Previous();
        while (feature != nullptr && feature->GetKind() == tFeature::kNotInFeature) {
            feature = direction > 0 ? walk.Next() : walk.Previous();
        }
        if (feature != nullptr) {
            target = features.AddRefFeature(feature);
        }
    }
    if (target != nullptr) {
        Selection().SelectFeature(target, 0);
        features.ReleaseFeature(target);
    }
    RestoreFocus();
}

void CQueryFeatureView::FollowSelection()
{
    tFeature* selected = Selection().GetSelectedFeature();
    if (IsShowable(selected)) {
        if (selected != m_current) {
            ShowFeature(selected);
        }
    } else if (m_current != nullptr) {
        Selection().SelectFeature(m_current, 0);
    } else if (m_last != nullptr) {
        Selection().SelectFeature(m_last, 0);
        if (Selection().GetSelectedFeature() != m_current) {
            ShowFeature(Selection().GetSelectedFeature());
        }
    } else {
        ShowFeature(IsShowable(selected) ? selected : nullptr);
    }
    RestoreFocus();
}

// --- Showing

void CQueryFeatureView::ShowPageType(int type)
{
    if (type == m_pageType || m_attributes == nullptr) {
        return;
    }
    CTabSheet& tabs = m_attributes->GetTabSheet();
    switch (type) {
    case kValuesPage: {
        m_sheet->ShowPage(m_attributePage);
        tabs.ShowPage(CFeatureAttributePage::kValueTab);
        const int row = m_attributes->GetReport().GetSelectedRow();
        m_attributes->Reshow(false);
        if (m_list && m_list->GetCount() > 0) {
            m_attributes->SelectRow(row >= 0 ? row : 0);
        }
        m_lastTabType = kValuesPage;
        break;
    }
    case kDetailsPage:
        m_sheet->ShowPage(m_attributePage);
        tabs.ShowPage(CFeatureAttributePage::kDetailsTab);
        m_lastTabType = kDetailsPage;
        break;
    case kPrecisionPage:
        m_sheet->ShowPage(m_attributePage);
        tabs.ShowPage(CFeatureAttributePage::kPrecisionTab);
        m_lastTabType = kPrecisionPage;
        break;
    case kNotePage:
        m_sheet->ShowPage(m_notePage);
        break;
    default:
        m_sheet->ShowPage(m_emptyPage);
        break;
    }
    m_pageType = type;
}

void CQueryFeatureView::OnAttributeTabChanged(int tab)
{
    int type = kValuesPage;
    if (tab == CFeatureAttributePage::kDetailsTab) {
        type = kDetailsPage;
    } else if (tab == CFeatureAttributePage::kPrecisionTab) {
        type = kPrecisionPage;
    }
    ShowPageType(type);
}

void CQueryFeatureView::ShowFeature(tFeature* feature)
{
    if (m_attributes == nullptr) {
        return;
    }
    CFeatureManager& features = Features();
    if (feature != m_current) {
        if (m_current != nullptr) {
            features.ReleaseFeature(m_current);
        }
        if (feature != nullptr) {
            m_current = features.AddRefFeature(feature);
        }
    }
    // The page lets go of the old list before it goes.
    m_attributes->Show(nullptr);
    m_list.reset();
    if (IsPositional(m_current)) {
        auto* typed = dynamic_cast<tTypedFeature*>(m_current);
        const tDictionaryFeatureType* type = typed ? typed->GetDictionaryFeature() : nullptr;
        m_list = std::make_unique<tAttributeValueList>();
        if (type != nullptr) {
            m_list->LoadFromFeature(*type, typed->GetAttributeRecord(), false);
        }
        if (tAttributeHistory* history = m_history ? m_history() : nullptr) {
            m_list->FillHistory(*history);
        }
    }
    ShowObject(m_current, !IsFileOpen() || IsFileReadOnly());
    EnableCommands();
}

void CQueryFeatureView::ShowObject(tFeature* feature, bool readOnly)
{
    if (feature == nullptr) {
        ShowPageType(kEmptyPage);
        m_form->SetDlgItemText(kTitle, QString());
        m_positional = false;
        m_deleted = false;
        m_modified = false;
        m_checkRequired = false;
        m_form->EnableDlgItem(kDelete, false);
        return;
    }
    m_positional = IsPositional(feature);
    SetReadOnly(readOnly);
    const bool deleted = feature->IsDeleted();
    if (feature->GetKind() == tFeature::kNote) {
        ShowPageType(kNotePage);
        ShowNoteText();
    } else {
        ShowPageType(m_lastTabType);
        m_attributes->SetEditable(!deleted && !readOnly);
        m_attributes->Show(m_list.get());
        m_checkRequired = feature->GetKind() == tFeature::kFlagpin;
        ShowDetails();
        if (m_list && m_list->GetCount() > 0 && m_pageType == kValuesPage) {
            m_attributes->SelectRow(0);
        }
    }
    SetDeletedState(deleted);
    m_form->SetDlgItemText(kTitle, GetTitleText());
    m_modified = false;
}

void CQueryFeatureView::ShowNoteText()
{
    auto* note = dynamic_cast<tNoteFeature*>(m_current);
    m_noteText = note != nullptr ? note->GetNoteText() : std::string();
    if (QPlainTextEdit* edit = m_note->GetTextEdit()) {
        const QSignalBlocker quiet(edit);
        edit->setPlainText(FromLatin1Bytes(m_noteText));
    }
}

void CQueryFeatureView::LimitNoteText()
{
    // The note takes at most 255 bytes: a longer text is cut as it is
    // typed or pasted, so that nothing typed is lost at the store.
    QPlainTextEdit* edit = m_note != nullptr ? m_note->GetTextEdit() : nullptr;
    if (edit == nullptr || m_limitingNote) {
        return;
    }
    const QString text = edit->toPlainText();
    if (text.size() <= kMaxNoteBytes) {
        return;
    }
    m_limitingNote = true;
    {
        const QSignalBlocker quiet(edit);
        edit->setPlainText(text.left(kMaxNoteBytes));
        edit->moveCursor(QTextCursor::End);
    }
    plat::MessageBeep(0);
    m_limitingNote = false;
}

void CQueryFeatureView::RefreshShownFeature()
{
    if (m_storing || m_current == nullptr) {
        return;
    }
    tFeature* shown = Features().AddRefFeature(m_current);
    ShowFeature(shown);
    Features().ReleaseFeature(shown);
}

void CQueryFeatureView::RefreshAll()
{
    if (m_positional && m_attributes != nullptr) {
        m_attributes->Refresh();
    }
    CreateFormatters();
    if (m_current != nullptr) {
        ShowDetails();
    }
}

void CQueryFeatureView::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_form->EnableDlgItem(kDelete, !readOnly);
    if (QPlainTextEdit* edit = m_note->GetTextEdit()) {
        edit->setReadOnly(readOnly);
    }
    m_attributes->SetReadOnly(readOnly);
}

void CQueryFeatureView::SetDeletedState(bool deleted)
{
    m_deleted = deleted;
    m_form->SetDlgItemText(kDelete, LoadResString(deleted ? kRestoreText : kDeleteText));
    if (CFeatureDetailsPage* details = m_attributes->GetDetailsPage()) {
        details->EnableDlgItem(kOffsetLine, !deleted);
        details->EnableDlgItem(kFlagsLine, !deleted);
    }
    if (QPlainTextEdit* edit = m_note->GetTextEdit()) {
        edit->setReadOnly(deleted || m_readOnly);
    }
    m_attributes->SetEditable(!deleted && !m_readOnly);
}

QString CQueryFeatureView::GetTitleText() const
{
    const tFeature* feature = m_current;
    if (feature == nullptr) {
        return {};
    }
    int format = 0;
    switch (feature->GetKind()) {
    case tFeature::kNote:
        format = 5769;
        break;
    case tFeature::kPoint:
        format = 5763;
        break;
    case tFeature::kFlagpin: {
        tPosition* first = const_cast<tFeature*>(feature)->GetFirstPosition();
        format = first == nullptr || !first->HasPlace() ? 5773 : 5767;
        break;
    }
    case tFeature::kLine:
        format = 5764;
        break;
    case tFeature::kArea:
        format = 5765;
        break;
    default:
        return {};
    }
    QString text = LoadResString(format);
    if (IsPositional(feature)) {
        const auto* typed = dynamic_cast<const tTypedFeature*>(feature);
        const tDictionaryFeatureType* type = typed ? typed->GetDictionaryFeature() : nullptr;
        // The type's name is shown as it is, "%" and "&" included.
        const QString name = type != nullptr ? FromLatin1Bytes(type->GetName()) : QString();
        text = text.arg(name);
    }
    if (feature->IsDeleted()) {
        text += QStringLiteral(" (") + LoadResString(kDeletedText) + QStringLiteral(")");
    }
    return text;
}

QString CQueryFeatureView::GetItemText(int page, int id) const
{
    switch (page) {
    case kDetailsPage:
        return m_attributes->GetDetailsPage()->GetDlgItemText(id);
    case kPrecisionPage:
        return m_attributes->GetPrecisionPage()->GetDlgItemText(id);
    default:
        return m_form->GetDlgItemText(id);
    }
}

void CQueryFeatureView::ShowDetails()
{
    CFeatureDetailsPage& d = *m_attributes->GetDetailsPage();
    CPrecisionPage& p = *m_attributes->GetPrecisionPage();
    auto* typed = dynamic_cast<tTypedFeature*>(m_current);
    if (typed == nullptr) {
        return;
    }
    const int level = GetCommonSettings().GetUnitsSettings().GetConfidenceInterval();
    const std::int32_t kind = typed->GetKind();
    const auto unset = [this](double value) {
        return m_precision->FormatValue(value);
    };

    // The offset.
    if (typed->HasOffset()) {
        const tRVXOffsetRecord& offset = typed->GetStartRecord()->GetOffsetRecord();
        const double distanceValue = offset.GetHorizontalDistance();
        const QString distance =
            m_distance->FormatValue(std::isfinite(distanceValue) ? distanceValue : kUnset);
        const double bearing = offset.GetBearing();
        if (kind == tFeature::kPoint) {
            if (m_bearing->GetNorthMode() == 1) {
                auto* point = dynamic_cast<tPointFeature*>(typed);
                std::unique_ptr<tAveragedPosition> averaged;
                const tPosition* reference = typed->GetFirstPosition();
                if (reference == nullptr && point != nullptr) {
                    averaged = point->GetAveragedPosition();
                    reference = averaged.get();
                }
                if (reference != nullptr) {
                    m_bearing->SetPosition(reference->GetPoint());
                }
            }
            d.SetDlgItemText(kOffsetLine,
                             LoadResString(4028).arg(distance, m_bearing->FormatValue(bearing)));
        } else {
            const double right = std::numbers::pi / 2;
            const double left = 3 * std::numbers::pi / 2;
            QString format = QStringLiteral(" ??? %1");
            if (std::isfinite(bearing) && std::abs(bearing - right) <= kSideTolerance) {
                format = LoadResString(4023);
            } else if (std::isfinite(bearing) && std::abs(bearing - left) <= kSideTolerance) {
                format = LoadResString(4024);
            }
            d.SetDlgItemText(kOffsetLine, format.arg(distance));
        }
    } else {
        d.SetDlgItemText(kOffsetLine, LoadResString(6490));
    }
    d.EnableDlgItem(kOffsetLine, !typed->IsDeleted());

    // The flags.
    const std::uint8_t flags = StatusFlags(*typed);
    d.SetDlgItemText(kFlagsLine, LoadResString((flags & 0x02U) == 0   ? 4038
                                               : (flags & 0x04U) != 0 ? 4040
                                                                      : 4039));
    d.SetDlgItemText(kDescription, typed->GetFeatureText());

    const auto setPrecision = [&p](int c1, int c2, int c3, int c4) {
        p.SetDlgItemText(CPrecisionPage::kFirstCaption, c1 ? LoadResString(c1) : QString());
        p.SetDlgItemText(CPrecisionPage::kSecondCaption, c2 ? LoadResString(c2) : QString());
        p.SetDlgItemText(CPrecisionPage::kThirdCaption, c3 ? LoadResString(c3) : QString());
        p.SetDlgItemText(CPrecisionPage::kFourthCaption, c4 ? LoadResString(c4) : QString());
    };
    switch (kind) {
    case tFeature::kPoint: {
        tPosition* first = typed->GetFirstPosition();
        auto* averaged =
            first != nullptr
                ? static_cast<tAveragedPosition*>(first->QueryKind(tAveragedPosition::kKind))
                : nullptr;
        d.SetDlgItemText(kCaptionA, first ? LoadResString(5776) : QString());
        d.SetDlgItemText(kValueA,
                         averaged ? QString::number(averaged->GetAveragedCount()) : QString());
        d.SetDlgItemText(kCaptionB, first ? LoadResString(4014) : QString());
        d.SetDlgItemText(kValueB,
                         averaged ? m_precision->FormatValue(averaged->GetWeightSum()) : QString());
        d.SetDlgItemText(kCaptionC, QString());
        d.SetDlgItemText(kValueC, QString());
        setPrecision(8056, 8057, 0, 0);
        const tPrecision* quality = first ? first->GetQuality() : nullptr;
        if (quality != nullptr) {
            const tPrecisionValue value(*quality, level);
            p.SetDlgItemText(CPrecisionPage::kFirstValue, unset(value.GetHorizontalPrecision()));
            p.SetDlgItemText(CPrecisionPage::kSecondValue, unset(value.GetVerticalPrecision()));
        } else {
            p.SetDlgItemText(CPrecisionPage::kFirstValue, unset(kUnset));
            p.SetDlgItemText(CPrecisionPage::kSecondValue, unset(kUnset));
        }
        p.SetDlgItemText(CPrecisionPage::kThirdValue, QString());
        p.SetDlgItemText(CPrecisionPage::kFourthValue, QString());
        break;
    }
    case tFeature::kLine:
    case tFeature::kArea: {
        auto* line = dynamic_cast<tLineFeature*>(typed);
        if (line == nullptr) {
            break;
        }
        const double length = line->GetLength();
        const double slope = line->GetSlopeLength();
        if (kind == tFeature::kLine) {
            d.SetDlgItemText(kCaptionA, LoadResString(4019));
            d.SetDlgItemText(kValueA, m_distance->FormatValue(length));
            d.SetDlgItemText(kCaptionB, LoadResString(4041));
            d.SetDlgItemText(kValueB, IsSet(slope) ? m_distance->FormatValue(slope) : QString());
            d.SetDlgItemText(kCaptionC, QString());
            d.SetDlgItemText(kValueC, QString());
        } else {
            auto* area = static_cast<tAreaFeature*>(line);
            d.SetDlgItemText(kCaptionA, LoadResString(4016));
            d.SetDlgItemText(kValueA, m_area->FormatValue(area->GetArea()));
            d.SetDlgItemText(kCaptionB, LoadResString(4017));
            d.SetDlgItemText(kValueB, m_distance->FormatValue(length));
            d.SetDlgItemText(kCaptionC, LoadResString(4029));
            d.SetDlgItemText(kValueC, IsSet(slope) ? m_distance->FormatValue(slope) : QString());
        }
        setPrecision(8058, 8039, 8040, 8041);
        p.SetDlgItemText(CPrecisionPage::kFirstValue,
                         unset(ScaleHorizontalPrecision(line->GetHorizontalPrecision(), level)));
        p.SetDlgItemText(
            CPrecisionPage::kSecondValue,
            unset(ScaleHorizontalPrecision(line->GetWorstHorizontalPrecision(), level)));
        p.SetDlgItemText(CPrecisionPage::kThirdValue,
                         unset(ScalePositionalPrecision(line->GetVerticalPrecision(), level)));
        p.SetDlgItemText(CPrecisionPage::kFourthValue,
                         unset(ScalePositionalPrecision(line->GetWorstVerticalPrecision(), level)));
        break;
    }
    case tFeature::kFlagpin: {
        auto* flagpin = dynamic_cast<tFlagpinFeature*>(typed);
        CtTimeSpanField span;
        span.SetUnitText(QStringLiteral("s's'"));
        span.SetDisplayOptions(CtTimeSpanField::kNoUnitText, 1);
        CtTimeSpan before;
        CtTimeSpan after;
        before.Clear();
        after.Clear();
        if (flagpin != nullptr) {
            if (flagpin->GetPositionBefore() == nullptr && flagpin->GetPositionAfter() == nullptr) {
                flagpin->FindNeighbours();
            }
            if (flagpin->GetPositionBefore() != nullptr) {
                before = flagpin->GetTimeBefore();
            }
            if (flagpin->GetPositionAfter() != nullptr) {
                after = flagpin->GetTimeAfter();
            }
        }
        d.SetDlgItemText(kCaptionA, LoadResString(4026));
        d.SetDlgItemText(kValueA, span.FormatValue(before));
        d.SetDlgItemText(kCaptionB, LoadResString(4027));
        d.SetDlgItemText(kValueB, span.FormatValue(after));
        setPrecision(8056, 8057, 0, 0);
        p.SetDlgItemText(CPrecisionPage::kFirstValue, unset(kUnset));
        p.SetDlgItemText(CPrecisionPage::kSecondValue, unset(kUnset));
        p.SetDlgItemText(CPrecisionPage::kThirdValue, QString());
        p.SetDlgItemText(CPrecisionPage::kFourthValue, QString());
        break;
    }
    default:
        break;
    }
}

// --- Edits

void CQueryFeatureView::MarkAttributesChanged()
{
    m_modified = true;
    if (!m_deleted) {
        m_form->EnableDlgItem(kDelete, false);
    }
}

void CQueryFeatureView::RefreshCurrentAttribute()
{
    if (!m_deleted) {
        m_form->EnableDlgItem(kDelete, false);
    }
    if (m_modified && m_attributes != nullptr) {
        m_attributes->RefreshCurrentRow();
    }
}

bool CQueryFeatureView::QueryLeave(bool ask)
{
    if (m_current == nullptr || m_attributes == nullptr || m_readOnly || m_deleted) {
        return true;
    }
    if (m_modified) {
        if (!ask) {
            return StoreChanges();
        }
        const int question = m_positional ? kStoreFeatureQuestion : kStoreNoteQuestion;
        const int answer = CMessage::Question(LoadResString(question), this, true).Show();
        if (answer == plat::IDCANCEL) {
            return false;
        }
        if (answer == plat::IDYES) {
            return StoreChanges();
        }
        m_modified = false;
        RefreshShownFeature();
        return true;
    }
    if (m_checkRequired) {
        m_checkRequired = false;
        return m_attributes->CheckRequired();
    }
    return true;
}

bool CQueryFeatureView::StoreChanges()
{
    if (m_current == nullptr) {
        return true;
    }
    m_storing = true;
    bool stored = true;
    if (m_positional) {
        auto* typed = dynamic_cast<tTypedFeature*>(m_current);
        if (!m_attributes->ValidateCurrent() || !m_attributes->CheckRequired()) {
            m_storing = false;
            return false;
        }
        m_attributes->StoreValues();
        if (typed != nullptr && typed->GetAttributeRecord() != nullptr && m_list) {
            tFeatureAttributes set = *typed->GetAttributeRecord();
            m_list->StoreToFeature(set);
            std::vector<tAttributeValue> values;
            const std::int32_t first = set.GetFirstAttributeNumber();
            for (std::int32_t i = 0; first >= 0 && i < m_list->GetCount(); ++i) {
                values.push_back(set.GetValue(first + i));
            }
            typed->StoreAttributeValues(values);
            if (tAttributeHistory* history = m_history ? m_history() : nullptr) {
                m_list->AppendHistory(*history);
            }
        }
    } else if (auto* note = dynamic_cast<tNoteFeature*>(m_current)) {
        const QString text = m_note->GetTextEdit()->toPlainText();
        const std::string bytes = ToLatin1Bytes(text);
        if (!IsLatin1(text) || bytes.size() > static_cast<std::size_t>(kMaxNoteBytes)
            || !note->SetNoteText(bytes)) {
            stored = false;
        } else {
            m_noteText = bytes;
        }
    }
    m_storing = false;
    if (!stored) {
        // The edit stays, and the user learns why it was not taken.
        CMessage::Warning(LoadResString(kNoteRefused).arg(kMaxNoteBytes), this).Show();
        return false;
    }
    m_modified = false;
    RefreshShownFeature();
    return true;
}

void CQueryFeatureView::ToggleDeleted()
{
    if (m_current == nullptr || m_readOnly) {
        return;
    }
    tFeature* feature = Features().AddRefFeature(m_current);
    if (!feature->IsDeleted()) {
        const int question = m_positional ? kDeleteFeatureQuestion : kDeleteNoteQuestion;
        if (CMessage::Question(LoadResString(question), this).Show() != plat::IDYES) {
            Features().ReleaseFeature(feature);
            return;
        }
        m_modified = false;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        feature->Delete();
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        feature->Undelete();
    }
    QApplication::restoreOverrideCursor();
    // The shown feature follows what the data now says.
    if (feature == m_current) {
        ShowFeature(feature);
    }
    Features().ReleaseFeature(feature);
    RestoreFocus();
}

void CQueryFeatureView::OpenOffsetDialog()
{
    auto* typed = dynamic_cast<tTypedFeature*>(m_current);
    if (typed == nullptr || typed->GetStartRecord() == nullptr) {
        return;
    }
    const tRVXOffsetRecord& record = typed->GetStartRecord()->GetOffsetRecord();
    const bool point = typed->GetKind() == tFeature::kPoint;
    tVector vector;
    vector.Reset(1, point ? tVector::kKindBearing : tVector::kKindLine);
    const double inclination = record.GetInclination();
    const double slope = record.GetSlopeDistance();
    vector.SetFirst(std::isfinite(inclination) ? inclination * kRadiansToDegrees : 0.0);
    vector.SetSecond(std::isfinite(slope) ? slope : 0.0);
    const double bearing = record.GetBearing();
    if (point) {
        vector.SetBearing(std::isfinite(bearing) ? bearing * kRadiansToDegrees : 0.0);
    } else {
        vector.SetRight(std::isfinite(bearing) && bearing < std::numbers::pi ? 1 : 0);
    }
    tUnitsSettings& units = GetCommonSettings().GetUnitsSettings();
    if (units.GetOffsetFormat() != 1) {
        vector.ToggleSlopeForm();
    }
    tPoint3 reference(kUnset, kUnset, kUnset);
    std::unique_ptr<tAveragedPosition> averaged;
    if (point && typed->IsDeleted()) {
        if (auto* feature = dynamic_cast<tPointFeature*>(typed)) {
            averaged = feature->GetAveragedPosition();
        }
        if (averaged) {
            reference = averaged->GetPoint();
        }
    } else if (tPosition* first = typed->GetFirstPosition()) {
        reference = first->GetPoint();
    }
    const tDictionaryFeatureType* type = typed->GetDictionaryFeature();
    const QString caption =
        LoadResString(kOffsetCaption).arg(type ? FromLatin1Bytes(type->GetName()) : QString());
    CVectorDlg dialog(this, vector, units.GetOffsetUnits(), reference.x, reference.y, reference.z,
                      caption, !IsFileOpen() || IsFileReadOnly());
    if (dialog.DoModal() == plat::ui::IDC_OK && !IsFileReadOnly()) {
        StoreOffset(vector);
    }
}

void CQueryFeatureView::StoreOffset(const tVector& vector)
{
    auto* typed = dynamic_cast<tTypedFeature*>(m_current);
    if (typed == nullptr || IsFileReadOnly()) {
        return;
    }
    tVector stored = vector;
    if (!stored.IsSlopeForm()) {
        stored.ToggleSlopeForm();
    }
    typed->SetFeatureRecordValues(stored.ToOffsetRecord());
}

void CQueryFeatureView::EditFeatureFlags()
{
    auto* typed = dynamic_cast<tTypedFeature*>(m_current);
    if (typed == nullptr || typed->GetStartRecord() == nullptr) {
        return;
    }
    CThreeWayChoiceDialog dialog(this);
    dialog.SetReadOnly(!IsFileOpen() || IsFileReadOnly());
    dialog.SetChoice(CThreeWayChoiceDialog::ChoiceFromFlags(StatusFlags(*typed)));
    if (dialog.DoModal() == plat::ui::IDC_OK && !IsFileReadOnly()) {
        StoreFeatureFlags(dialog.GetChoice());
    }
}

void CQueryFeatureView::StoreFeatureFlags(int choice)
{
    auto* typed = dynamic_cast<tTypedFeature*>(m_current);
    if (typed == nullptr || typed->GetStartRecord() == nullptr || IsFileReadOnly()) {
        return;
    }
    tRVXFeatureStartRecord record = typed->GetStartRecord()->GetStartRecord();
    record.SetStatusFlags(CThreeWayChoiceDialog::FlagsWithChoice(record.GetStatusFlags(), choice));
    typed->SetFeatureTypeRecord(record);
}
