/*
 * Runs the Edit Feature view: it follows the map document's selection and shows the selected
 * object on a note page, an attribute page or an empty page. The navigation buttons do not show
 * anything themselves; they change the selection, OnSelectionChanging may veto that while edits
 * are unsettled, and OnSelectionChanged then calls ShowFeature. ShowFeature rebuilds the value
 * list, ShowObject fills the pages, and EnableCommands sets the buttons last. The view holds
 * counted references to the shown, first and last feature. File, feature and settings events lead
 * back into the same methods.
 */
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
#include "gui/FeatureDetailsPage.h"
#include "gui/NotePageDialog.h"
#include "gui/OwnerCancelDialog.h"
#include "gui/ThreeWayChoiceDialog.h"
#include "gui/ViewWindows.h"
#include "mapview/ui/MapDocument.h"
#include "mapview/ui/VectorDlg.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Unset.h"
#include "platform/ui/Dialog.h"
#include "platform/user/MessageBeep.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageEvent.h"
#include "views/attributes/AttributeHistory.h"
#include "views/attributes/AttributeValueList.h"
#include "views/attributes/Latin1Text.h"
#include "views/ui/query/FeatureViewParts.h"
#include "views/ui/query/PrecisionPage.h"
#include "views/ui/query/QueryTemplates.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

using feature_view::IsPositional;

// Strings of the view.
constexpr int kDeleteText = 5752;
// Caption of the delete button while a deleted object is shown; the button then restores it.
constexpr int kRestoreText = 5753;

// Details page statics that follow the deleted state.
constexpr int kOffsetLine = 506;
// Disabled together with the offset line, as a deleted object must not be changed through either.
constexpr int kFlagsLine = 1051;

/// Paints the strip at the top of the form: from the right edge of the
/// delete button to the form's right edge, as high as the button, in the
/// highlight colour of buttons, with a black line across the whole width
/// below it. The buttons draw over it.
class tTopStrip final : public QObject
{
public:
    // The form is the parent and so deletes the strip; nobody else has to keep a pointer to it.
    explicit tTopStrip(plat::ui::Dialog& form)
        : QObject(&form)
        , m_form(form)
    {
        form.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_form && event->type() == QEvent::Paint) {
            if (const QWidget* button = m_form.GetDlgItem(CQueryFeatureView::kDelete)) {
                const QRect edge = button->geometry();
                // QRect::bottom() is the last row inside the button. With a bottom of 29 the strip
                // is 30 rows high and the black line lies on row 30. In the same way, a right edge
                // of 79 on a form 300 wide gives a strip of 220 from column 80.
                const int height = edge.bottom() + 1;
                QPainter painter(&m_form);
                painter.fillRect(
                    QRect(edge.right() + 1, 0, m_form.width() - edge.right() - 1, height),
                    m_form.palette().color(QPalette::Light));
                painter.fillRect(QRect(0, height, m_form.width(), 1), Qt::black);
            }
        }
        // The event is not consumed, so the form still handles its own painting.
        return false;
    }

private:
    plat::ui::Dialog& m_form;
};

// Accepts null and answers false for it. Objects outside a feature and those of kind kOpen are
// never brought up by a selection.
bool IsShowable(const tFeature* feature)
{
    return feature != nullptr && feature->GetKind() != tFeature::kNotInFeature
           && feature->GetKind() != tFeature::kOpen;
}

}  // namespace

// Builds the form, ties its buttons to the view and creates the three pages. Subscriptions and
// formatters wait for OnCreate, so no event reaches a half-built view.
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
    new tTopStrip(*m_form);
    // A feature type's name is shown as it is, "&" and "<" included.
    if (auto* title = m_form->GetItem<QLabel>(kTitle)) {
        title->setTextFormat(Qt::PlainText);
    }
    // The keyboard's second buttons do what the first ones do.
    for (const int id : {kPrevious2, kNext2}) {
        // The second buttons stay hidden but still answer their notification.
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
        // The low 16 bits of the parameter hold the command id and the bits above them the
        // notification code, so 0x00010005 is command 5.
        if ((command & 0xFFFFU) == plat::ui::IDC_CANCEL) {
            CloseLater();
        } else if ((command & 0xFFFFU) == kOffsetCommand) {
            OpenOffsetDialog();
        }
        return qintptr{0};
    });
    // The pages are children of the page host from the start.
    QStackedWidget* host = m_sheet->GetControl();
    // The pages get the view as their owner, so they can report to it from now on.
    m_note = new CNotePageDialog(host, *this);
    m_attributes = new CFeatureAttributePage(host, *this, GetDisplayFormats());
    m_empty = new COwnerCancelDialog(host, this);
    for (QWidget* page : {static_cast<QWidget*>(m_note), static_cast<QWidget*>(m_attributes),
                          static_cast<QWidget*>(m_empty)}) {
        // Removes the window flags of a dialog, so that the page lies inside the host and does not
        // open as a window of its own.
        page->setWindowFlags(Qt::Widget);
    }
    (void)m_note->Create();
    (void)m_attributes->Create();
    (void)m_empty->Create();
    // The page numbers are kept because ShowPageType names the pages by them.
    m_notePage = m_sheet->AddPage(m_note);
    m_attributePage = m_sheet->AddPage(m_attributes);
    m_emptyPage = m_sheet->AddPage(m_empty);
    if (QPlainTextEdit* edit = m_note->GetTextEdit()) {
        connect(edit, &QPlainTextEdit::textChanged, this, [this] { LimitNoteText(); });
    }
    // The frame takes its limits before the first update: the pages are
    // there by then.
    m_minimumSize = m_form->minimumSizeHint();
    // Focus given to the view goes on to the form.
    setFocusProxy(m_form);
}

CQueryFeatureView::~CQueryFeatureView()
{
    // Notifications end first, so that releasing the features cannot call back into a view that is
    // going away.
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

// Tells the access mode and nothing about whether a file is open. ShowFeature and the dialogs
// therefore test IsFileOpen as well.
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
    // The formatters come before the subscriptions, because a units or feature event can lead
    // straight to ShowDetails, which uses them.
    CreateFormatters();
    Subscribe();
    return true;
}

void CQueryFeatureView::OnInitialUpdate()
{
    CVelmorView::OnInitialUpdate();
    // The ends have to be known before FollowSelection, which falls back on the last feature when
    // nothing is selected.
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
    // Takes the larger width and the larger height separately: limits of 300 by 200 and 250 by 260
    // give 300 by 260.
    minimum = minimum.expandedTo(m_minimumSize);
}

void CQueryFeatureView::CloseLater()
{
    // Pending edits are settled first; the window goes after the click.
    if (!QueryCloseFrame()) {
        return;
    }
    // Queued, because closing at once could destroy the view and its button while the click is
    // still being handled. With the view as context object, the call is dropped if the view goes
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (tViewWindows* manager = GetWindowManager()) {
                (void)manager->Close(GetKind());
            }
        },
        Qt::QueuedConnection);
}

// Settles pending edits and then takes the value list away from the page. A false result keeps the
// frame open.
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

// Settles edits as QueryCloseFrame does, but keeps the list and shows the page again, since the
// view stays open.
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

// With discard set, the edit no longer counts as pending, so the next QueryLeave asks no question
// about it.
void CQueryFeatureView::EndFeatureEdit(int /*feature*/, bool discard)
{
    if (discard) {
        m_modified = false;
    }
}

// --- Settings and notifications

void CQueryFeatureView::CreateFormatters()
{
    // The fields are replaced and not adjusted. Whoever calls this after a change of settings must
    // call ShowDetails as well, or the old texts stay on the page.
    tDisplayFormats& formats = GetDisplayFormats();
    m_distance = formats.CreateDistanceField();
    m_precision = formats.CreatePrecisionField();
    m_bearing = formats.CreateBearingField();
    m_area = formats.CreateAreaField();
}

// The subscriptions are held in members and last until Unsubscribe resets them.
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
    // Reset in the reverse order of Subscribe. Both OnDestroyView and the destructor call this.
    m_unitsSubscription.Reset();
    m_styleSubscription.Reset();
    m_changedSubscription.Reset();
    m_changingSubscription.Reset();
    m_featureSubscription.Reset();
    m_fileSubscription.Reset();
}

// Keeps the view in step with the data file. Reading sets the view up anew, a close request can be
// refused, and closing empties it.
void CQueryFeatureView::OnFileEvent(std::int32_t code, std::int32_t /*value*/)
{
    switch (code) {
    case tRVXDataFile::kEventRead:
        // A newly read file starts on the details tab, not on the tab last used.
        m_lastTabType = kDetailsPage;
        ResetEnds();
        EnableCommands();
        FollowSelection();
        break;
    case tRVXDataFile::kEventCloseRequested:
        // A Cancel or a failed store stops the file from closing.
        if (!QueryLeave(true)) {
            Features().GetDataFile().CancelClose();
        }
        break;
    case tRVXDataFile::kEventClosing:
    case tRVXDataFile::kEventDropped:
        // Every feature goes with the file: nothing of it stays shown.
        ShowFeature(nullptr);
        // Runs after the page has been emptied, so the page no longer shows values of a feature
        // that is being released.
        ReleaseAll();
        EnableCommands();
        UpdateNavigation();
        break;
    case tRVXDataFile::kEventSettled:
        RefreshShownFeature();
        break;
    // Pending edits go into the save without a question.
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
        // Other features may change freely; only the shown one needs to be drawn again.
        if (feature != nullptr && feature == m_current) {
            RefreshShownFeature();
        }
        break;
    case 7:
        // The feature joins the range that the navigation buttons cover, without being shown.
        AddToEnds(feature);
        break;
    default:
        break;
    }
}

// The last moment to keep the user on an object with unsettled edits. No question is asked when
// the new selection holds no feature or the one already shown, because the view then stays where
// it is.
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
        // Makes the selection manager drop the change, so OnSelectionChanged does not move the
        // view.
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
    // The text for empty values appears in all formatted fields, so this one bit calls for a full
    // refresh.
    if ((bits & tDisplayStyle::kNullStringChanged) != 0) {
        RefreshAll();
    }
}

void CQueryFeatureView::OnUnitsChanged(std::uint16_t /*bits*/)
{
    // New fields first, then the title and the details that depend on them.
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
    // The three members hold a reference each, even when they name the same feature, so each is
    // released separately.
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

// Finds the first and last feature again from the data. The references that StepFeature returns
// pass to the two members.
void CQueryFeatureView::ResetEnds()
{
    CFeatureManager& features = Features();
    if (m_first != nullptr) {
        features.ReleaseFeature(m_first);
    }
    if (m_last != nullptr) {
        features.ReleaseFeature(m_last);
    }
    if (IsFileOpen()) {
        m_first = StepFeature(nullptr, 1);
        m_last = StepFeature(nullptr, -1);
    }
    UpdateNavigation();
}

// Returns the next object in the given direction, or null at the end of the data. Objects of kind
// kNotInFeature are passed over: with A, such an object and then B, a step forward from A gives B.
// A null start gives the first or last feature. The result carries a reference that the caller
// must release.
tFeature* CQueryFeatureView::StepFeature(tFeature* from, int direction)
{
    CFeatureManager& features = Features();
    tFeatureIterator walk(features);
    walk.Start(from);
    tFeature* feature = direction > 0 ? walk.Next() : walk.Previous();
    while (feature != nullptr && feature->GetKind() == tFeature::kNotInFeature) {
        feature = direction > 0 ? walk.Next() : walk.Previous();
    }
    return feature != nullptr ? features.AddRefFeature(feature) : nullptr;
}

// A new feature becomes the last one, and also the first when there was none.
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
    // When it is the last one already, the reference is kept as it is.
    if (m_last != feature) {
        if (m_last != nullptr) {
            features.ReleaseFeature(m_last);
        }
        m_last = features.AddRefFeature(feature);
    }
    UpdateNavigation();
}

// Sets the buttons for the current state. UpdateNavigation, called at the end, has the last word
// on the six navigation buttons.
void CQueryFeatureView::EnableCommands()
{
    const bool any = m_first != nullptr || m_last != nullptr || m_current != nullptr
                     || Selection().GetSelectedFeature() != nullptr;
    for (const int id : {kFirst, kPrevious, kPrevious2, kNext, kNext2, kLast}) {
        m_form->EnableDlgItem(id, any);
    }
    // Needs a shown object and a view that may be edited, so m_readOnly must be up to date before
    // this runs.
    m_form->EnableDlgItem(kDelete, any && !m_readOnly && m_current != nullptr);
    UpdateNavigation();
}

void CQueryFeatureView::UpdateNavigation()
{
    // With A first and C last, showing A allows only forward, B both ways and C only back. A
    // single feature that is shown allows neither. With nothing shown both are allowed, and Step
    // then goes to an end.
    const bool back = m_first != nullptr && m_current != m_first;
    const bool forward = m_last != nullptr && m_current != m_last;
    for (const int id : {kFirst, kPrevious, kPrevious2}) {
        m_form->EnableDlgItem(id, back);
    }
    for (const int id : {kNext, kNext2, kLast}) {
        m_form->EnableDlgItem(id, forward);
    }
    // Disabling a button can leave the keyboard without a usable target, for example after
    // stepping to the last feature. The focus then moves to a direction that still works, but only
    // in the active window, so that it is not taken from another one.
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
    // On a positional object the focus is left where it is, so stepping does not pull it out of
    // the attribute page.
    if (m_positional || !isActiveWindow()) {
        return;
    }
    // For a deleted note, the button that restores it is the useful target.
    if (m_deleted && !m_readOnly) {
        m_form->GotoDlgCtrl(kDelete);
    } else {
        m_form->GotoDlgCtrl(plat::ui::IDC_CANCEL);
    }
}

void CQueryFeatureView::SelectFirst()
{
    if (m_first != nullptr) {
        // Goes through the selection and not straight to ShowFeature, so that pending edits can
        // veto the move and the other views follow.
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

// Moves by one object. With nothing shown, forward starts at the first feature and back at the
// last.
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
    if (tFeature* target = StepFeature(m_current, direction)) {
        Selection().SelectFeature(target, 0);
        // StepFeature's reference is needed only until the selection has changed; ShowFeature
        // takes its own.
        Features().ReleaseFeature(target);
    }
    RestoreFocus();
}

// Brings selection and view together. A showable selection wins; otherwise the shown feature is
// selected again, then the last one, and with none of these the view goes empty.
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
        // Usually OnSelectionChanged has already shown the feature by now. If it has not, the
        // feature is shown here.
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
    // The page already shown is left alone, so its row and editor stay as they are.
    if (type == m_pageType || m_attributes == nullptr) {
        return;
    }
    CTabSheet& tabs = m_attributes->GetTabSheet();
    switch (type) {
    case kValuesPage: {
        m_sheet->ShowPage(m_attributePage);
        tabs.ShowPage(CFeatureAttributePage::kValueTab);
        // Read before Reshow and selected again after it. Row 3 stays row 3, and a negative
        // number, meaning no selection, becomes row 0.
        const int row = m_attributes->GetReport().GetSelectedRow();
        m_attributes->Reshow(false);
        if (m_list && m_list->GetCount() > 0) {
            m_attributes->SelectRow(row >= 0 ? row : 0);
        }
        // Remembered so that the next positional object opens on the same tab. The note page and
        // the empty page leave it unchanged, so a note in between does not lose the choice.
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
    // Set last; until then m_pageType still names the page being left.
    m_pageType = type;
}

void CQueryFeatureView::OnAttributeTabChanged(int tab)
{
    // Tab 0 gives the details and tab 2 the precision; every other tab counts as the values.
    int type = kValuesPage;
    if (tab == CFeatureAttributePage::kDetailsTab) {
        type = kDetailsPage;
    } else if (tab == CFeatureAttributePage::kPrecisionTab) {
        type = kPrecisionPage;
    }
    ShowPageType(type);
}

// Takes over the object to show, builds its value list and fills the pages. Calling it with the
// object already shown keeps the reference and rebuilds the rest, which is how RefreshShownFeature
// reloads values.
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
        // A positional object gets a list even without a dictionary type; it then has no values
        // loaded.
        m_list = std::make_unique<tAttributeValueList>();
        if (type != nullptr) {
            m_list->LoadFromFeature(*type, typed->GetAttributeRecord(), false);
        }
        // Both the function and the history it returns may be missing.
        if (tAttributeHistory* history = m_history ? m_history() : nullptr) {
            m_list->FillHistory(*history);
        }
    }
    ShowObject(m_current, !IsFileOpen() || IsFileReadOnly());
    // Follows ShowObject, because it depends on the m_readOnly set there and corrects the delete
    // button.
    EnableCommands();
}

// Puts the object on its page and sets the view's state flags. Null clears the title and flags and
// brings up the empty page.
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
    // Comes before SetDeletedState, which combines the deleted state with m_readOnly.
    SetReadOnly(readOnly);
    const bool deleted = feature->IsDeleted();
    if (feature->GetKind() == tFeature::kNote) {
        ShowPageType(kNotePage);
        ShowNoteText();
    } else {
        // The page type is settled before the list is shown, so that the test below knows whether
        // the values are in front.
        ShowPageType(m_lastTabType);
        m_attributes->SetEditable(!deleted && !readOnly);
        m_attributes->Show(m_list.get());
        // Makes QueryLeave check a Flagpin's required attributes even if the user changes nothing.
        m_checkRequired = feature->GetKind() == tFeature::kFlagpin;
        ShowDetails();
        if (m_list && m_list->GetCount() > 0 && m_pageType == kValuesPage) {
            m_attributes->SelectRow(0);
        }
    }
    SetDeletedState(deleted);
    m_form->SetDlgItemText(kTitle, GetTitleText());
    // Cleared last, so that a change reported while the pages were being filled does not count as
    // the user's edit.
    m_modified = false;
}

void CQueryFeatureView::ShowNoteText()
{
    auto* note = dynamic_cast<tNoteFeature*>(m_current);
    m_noteText = note != nullptr ? note->GetNoteText() : std::string();
    if (QPlainTextEdit* edit = m_note->GetTextEdit()) {
        // Setting the text would otherwise raise textChanged and run LimitNoteText as if the user
        // had typed.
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
    // Characters can stand for bytes here, because Latin-1 uses one byte for each.
    if (text.size() <= kMaxNoteBytes) {
        return;
    }
    m_limitingNote = true;
    {
        const QSignalBlocker quiet(edit);
        // Of 300 characters pasted, the first 255 stay. Setting the text puts the cursor at the
        // start, so it is moved back to the end.
        edit->setPlainText(text.left(kMaxNoteBytes));
        edit->moveCursor(QTextCursor::End);
    }
    plat::MessageBeep(0);
    m_limitingNote = false;
}

void CQueryFeatureView::RefreshShownFeature()
{
    // During a store the values are still being read from m_list, which a refresh would destroy.
    if (m_storing || m_current == nullptr) {
        return;
    }
    // The extra reference keeps the feature alive while ShowFeature lets go of the old list and
    // builds the new one.
    tFeature* shown = Features().AddRefFeature(m_current);
    ShowFeature(shown);
    Features().ReleaseFeature(shown);
}

void CQueryFeatureView::RefreshAll()
{
    // Only positional objects have rows of values to draw again.
    if (m_positional && m_attributes != nullptr) {
        m_attributes->Refresh();
    }
    CreateFormatters();
    if (m_current != nullptr) {
        ShowDetails();
    }
}

// Passes the state to the form and both pages. The button is set from readOnly alone;
// EnableCommands later takes the shown object into account.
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
        // Either reason is enough to lock the text, so restoring a note in a read-only file does
        // not open it for editing.
        edit->setReadOnly(deleted || m_readOnly);
    }
    m_attributes->SetEditable(!deleted && !m_readOnly);
}
