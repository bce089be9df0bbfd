#include "views/ui/entry/EnterAttributesView.h"

#include "comui/ui/TabSheet.h"
#include "core/formats/DisplayFormats.h"
#include "core/formats/PositionEntryPanel.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/UnitsSettings.h"
#include "core/values/Point3.h"
#include "data/capture/DataCapture.h"
#include "data/capture/Vector.h"
#include "data/features/DataDictionary.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/Feature.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureManager.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/SelectionManager.h"
#include "gui/AttributeValuePage.h"
#include "gui/ViewWindows.h"
#include "gui/WindowPlacements.h"
#include "mapview/symbology/FeatureTypeStyleList.h"
#include "mapview/ui/VectorDlg.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Messages.h"
#include "resources/ResourceIds.h"
#include "views/attributes/AttributeHistory.h"
#include "views/attributes/AttributeValueList.h"
#include "views/attributes/Latin1Text.h"

#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Strings of the window.
constexpr int kFrameCaption = 5625;
constexpr int kAbandonQuestion = 5630;
constexpr int kPointHeader = 5645;  // 5646 a line, 5647 an area
constexpr int kOffsetCaption = 5772;
constexpr int kValuesTitle = 5775;
constexpr int kCoordinatesTitle = 8034;
constexpr int kCountText = 8035;
constexpr int kOffsetText = 9681;
constexpr int kApplyText = 5778;
constexpr int kCancelText = 9415;
constexpr int kPreviousText = 5783;
constexpr int kNextText = 5785;

// "Offset format" 1: offsets by slope distance and inclination.
constexpr int kSlopeOffsets = 1;

plat::ui::DialogTemplate MakeSheetTemplate()
{
    using plat::ui::ControlKind;
    using Sheet = CAttributeSheetDialog;
    plat::ui::DialogTemplate made{Sheet::kTemplateId, QString(), 0, {}};
    made.controls = {
        {Sheet::kReport, ControlKind::Report, QString(), 0, 0, 4},
        {Sheet::kPreviousRow, ControlKind::Button, LoadResString(kPreviousText), 1, 0},
        {Sheet::kNextRow, ControlKind::Button, LoadResString(kNextText), 1, 1},
        {Sheet::kTabs, ControlKind::Tab, QString(), 2, 0, 4},
        {Sheet::kCountLabel, ControlKind::Label, QString(), 3, 0},
        {Sheet::kOffsetButton, ControlKind::Button, LoadResString(kOffsetText), 3, 1},
        {Sheet::kApplyButton, ControlKind::Button, LoadResString(kApplyText), 3, 2},
        {Sheet::kCancelButton, ControlKind::Button, LoadResString(kCancelText), 3, 3},
    };
    return made;
}

plat::ui::DialogTemplate MakeFormTemplate()
{
    using plat::ui::ControlKind;
    plat::ui::DialogTemplate made{CEnterAttributesView::kFormId, QString(), 0, {}};
    made.controls = {
        {CEnterAttributesView::kHeader, ControlKind::Label, QString(), 0, 0},
        {CEnterAttributesView::kPageHost, ControlKind::PageHost, QString(), 1, 0},
    };
    return made;
}

/// The coordinate entry page as a tab of the sheet: Escape there is the
/// window's Cancel, as on the other tab, instead of hiding the page.
class tSheetCoordinatePage final : public CCoordinateEntryPage
{
public:
    tSheetCoordinatePage(QWidget* parent,
                         CAttributeSheetDialog& sheet,
                         CEnterAttributesView& view,
                         const tEnterAttributesParts& parts)
        : CCoordinateEntryPage(parent,
                               sheet,
                               *parts.controller,
                               *parts.features,
                               parts.mapState,
                               parts.selection)
        , m_view(view)
    {}

protected:
    void OnOK() override {}
    void OnCancel() override { m_view.QueryCloseLater(); }

private:
    CEnterAttributesView& m_view;
};

}  // namespace

// The attribute sheet.

CAttributeSheetDialog::CAttributeSheetDialog(QWidget* parent,
                                             CEnterAttributesView& view,
                                             const tEnterAttributesParts& parts,
                                             tDisplayFormats& formats)
    : CAttributePageDialog(MakeSheetTemplate(), parent, formats)
    , m_view(view)
    , m_tabs(std::make_unique<CTabSheet>(GetItem<QTabWidget>(kTabs), this))
{
    m_valuePage = new CAttributeValuePage(this, *this, view);
    SetValuePage(m_valuePage);
    m_coordinatePage = new tSheetCoordinatePage(this, *this, view, parts);

    using plat::ui::BN_CLICKED;
    OnNotify(kOffsetButton, BN_CLICKED, [this] { m_view.OpenOffsetDialog(); });
    OnNotify(kApplyButton, BN_CLICKED, [this] { m_view.ApplyLater(); });
    OnNotify(kCancelButton, BN_CLICKED, [this] { m_view.QueryCloseLater(); });
    OnNotify(kReport, plat::ui::NM_DBLCLK, [this] { OnDoubleClick(); });
    Messages().On(CTabSheet::kTabChanged, [this](quintptr index, qintptr) {
        OnTabChanged(static_cast<int>(index));
        return 1;
    });
    // The value tab is left only when the current editor takes its text.
    Messages().On(CTabSheet::kTabLeaving, [this](quintptr, qintptr) {
        return m_shownTab == kValueTab && !ValidateCurrent() ? 1 : 0;
    });
}

CAttributeSheetDialog::~CAttributeSheetDialog() = default;

bool CAttributeSheetDialog::OnInitDialog()
{
    (void)CAttributePageDialog::OnInitDialog();
    const int valueTab = m_tabs->AddPage(m_valuePage, LoadResString(kValuesTitle));
    const int coordinateTab = m_tabs->AddPage(m_coordinatePage, LoadResString(kCoordinatesTitle));
    (void)m_valuePage->Create();
    (void)m_coordinatePage->Create();
    m_tabs->ShowPage(valueTab);
    // Creating a page shows it: only the shown tab's page stays visible.
    m_coordinatePage->setVisible(m_tabs->GetCurrentPage() == coordinateTab);
    m_shownTab = kValueTab;
    if (auto* const grid = qobject_cast<QGridLayout*>(layout())) {
        // The report takes the added height; the tabs and the buttons keep
        // to the bottom edge, the buttons to the right.
        grid->setRowStretch(0, 1);
        grid->setColumnStretch(0, 1);
    }
    if (auto* const report = GetItem<QTreeWidget>(kReport)) {
        // Eight attributes before the list scrolls: the frame's least size,
        // and so the size it opens at, has room for them.
        constexpr int kRows = 8;
        const int row = std::max(report->fontMetrics().height() + 4, report->iconSize().height());
        report->setMinimumHeight(report->header()->sizeHint().height() + kRows * row
                                 + 2 * report->frameWidth());
    }
    SetCountText(0);
    m_coordinatePage->UpdateCount();
    setFocus(Qt::OtherFocusReason);
    return true;
}

void CAttributeSheetDialog::OnCancel()
{
    m_view.QueryCloseLater();
}

void CAttributeSheetDialog::SetCountText(int count)
{
    SetDlgItemText(kCountLabel, FormatMessage(LoadResString(kCountText), {QString::number(count)}));
}

void CAttributeSheetDialog::OnDoubleClick()
{
    // On the value tab the click has chosen the row; from the coordinate tab
    // a double click goes to the row's editor.
    if (m_shownTab != kCoordinateTab) {
        return;
    }
    m_tabs->ShowPage(kValueTab);
    m_shownTab = kValueTab;
    FocusEditor();
}

void CAttributeSheetDialog::OnTabChanged(int index)
{
    m_shownTab = index;
    FocusTab(index);
}

void CAttributeSheetDialog::FocusTab(int index)
{
    if (index == kValueTab) {
        FocusEditor();
    } else if (CPositionEntryPanel* panel = m_coordinatePage->GetPanel()) {
        panel->FocusEdit(0);
    }
}

// The view.

CEnterAttributesView::CEnterAttributesView(const tEnterAttributesParts& parts)
    : m_parts(parts)
{
    // The form scrolls in a client area too small for it whole.
    auto* const scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_form = new plat::ui::Dialog(MakeFormTemplate(), scroll);
    m_form->setWindowFlags(Qt::Widget);
    scroll->setWidget(m_form);
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    if (auto* const grid = qobject_cast<QGridLayout*>(m_form->layout())) {
        grid->setRowStretch(1, 1);  // the page host grows with the view
    }
    m_pages = std::make_unique<CDialogSheet>(m_form->GetItem<QStackedWidget>(kPageHost));
    m_sheet = new CAttributeSheetDialog(this, *this, m_parts, GetDisplayFormats());
    (void)m_pages->AddPage(m_sheet);
    (void)m_form->Create();
    (void)m_sheet->Create();
    m_pages->ShowPage(0);
    setFocusProxy(m_form);
    // The value page's Cancel (its Escape key) comes here.
    Messages().On(plat::WM_COMMAND, [this](quintptr id, qintptr) -> qintptr {
        if (id == static_cast<quintptr>(plat::IDCANCEL)) {
            QueryCloseLater();
            return 1;
        }
        return 0;
    });
}

CEnterAttributesView::~CEnterAttributesView()
{
    // The pages refer to the list: they go first.
    delete m_form;
    m_form = nullptr;
    m_list.reset();
}

void CEnterAttributesView::OnInitialUpdate()
{
    CVelmorView::OnInitialUpdate();
    if (QWidget* const frame = parentWidget()) {
        frame->setWindowTitle(LoadResString(kFrameCaption));
    }
    m_sheet->setFocus(Qt::OtherFocusReason);
}

void CEnterAttributesView::GetFrameLimits(QSize& minimum, QSize& /*maximum*/) const
{
    // The frame never gets smaller than the form needs, every tab's page
    // whole: the form's least size and the frame's edges; in a client area
    // smaller than that, the client area, and the form scrolls.
    QSize least = m_form->minimumSizeHint();
    if (const QWidget* const frame = parentWidget()) {
        least += frame->minimumSizeHint() - minimumSizeHint();
        if (const QWidget* const area = frame->parentWidget()) {
            least = least.boundedTo(area->size());
        }
    }
    // It alone decides: a least size of an earlier, larger area goes.
    minimum = least;
}

QString CEnterAttributesView::GetHeaderText() const
{
    return m_form->GetDlgItemText(kHeader);
}

QString CEnterAttributesView::FeatureTypeName() const
{
    if (m_attributes == nullptr || m_parts.features == nullptr) {
        return {};
    }
    const tDictionaryFeatureType* type =
        m_parts.features->GetDataFile().GetDataDictionary().GetFeatureTypeAt(
            m_attributes->GetFeatureTypeIndex());
    return type != nullptr ? FromLatin1Bytes(type->GetName()) : QString();
}

void CEnterAttributesView::SetFeature(std::unique_ptr<tFeatureAttributes> attributes,
                                      std::int32_t source,
                                      tFeatureTypeStyleList& tracker)
{
    // The page lets go of the old list before it goes.
    m_sheet->Show(nullptr);
    m_list.reset();
    m_attributes = std::move(attributes);
    m_modified = false;
    if (m_attributes == nullptr || m_parts.features == nullptr) {
        m_form->SetDlgItemText(kHeader, QString());
        return;
    }
    const std::int32_t typeIndex = m_attributes->GetFeatureTypeIndex();
    std::int32_t entry = -1;
    if (source == 1 && m_parts.selection != nullptr) {
        entry = m_parts.selection->GetSelectedFeatureIndex();
    } else if (source == 2) {
        entry = tracker.GetLastEntryOfType(typeIndex);
    }
    tRVXDataFile& file = m_parts.features->GetDataFile();
    m_list = std::make_unique<tAttributeValueList>();
    // A source that cannot be read gives the type's defaults.
    if (!m_list->Load(file, *m_attributes, entry, true) && entry != -1) {
        (void)m_list->Load(file, *m_attributes, -1, true);
    }
    if (m_parts.history != nullptr) {
        m_list->FillHistory(*m_parts.history);
    }

    QString header;
    if (const tDictionaryFeatureType* type = file.GetDataDictionary().GetFeatureTypeAt(typeIndex)) {
        const int kind = std::clamp(type->GetKind(), tDictionaryFeatureType::kPoint,
                                    tDictionaryFeatureType::kArea);
        header =
            FormatMessage(LoadResString(kPointHeader + kind), {FromLatin1Bytes(type->GetName())});
    }
    m_form->SetDlgItemText(kHeader, header);

    m_sheet->Show(m_list.get());
    if (m_list->GetCount() > 0) {
        m_sheet->SelectRow(0);
    }
    m_sheet->GetCoordinatePage().UpdateMapCheck();
    m_sheet->GetCoordinatePage().UpdateCount();
    KeepFrameAroundForm();
}

bool CEnterAttributesView::event(QEvent* event)
{
    const bool handled = CVelmorView::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        KeepFrameAroundForm();
    }
    return handled;
}

void CEnterAttributesView::KeepFrameAroundForm()
{
    // The editors of the feature's type are shown now: the frame grows to
    // hold them when it is smaller.
    if (QWidget* const frame = parentWidget()) {
        QSize minimum = frame->minimumSize();
        QSize maximum = frame->maximumSize();
        GetFrameLimits(minimum, maximum);
        frame->setMinimumSize(minimum);
        // Grown, it stays inside the client area.
        KeepChildInside(*frame);
    }
}

void CEnterAttributesView::ForgetPendingSelection()
{
    // The feature being captured goes (finished or abandoned): a selection
    // of it is over.
    if (m_parts.selection == nullptr) {
        return;
    }
    if (const tFeature* selected = m_parts.selection->GetSelectedFeature();
        selected != nullptr && selected->GetKind() == tFeature::kOpen) {
        m_parts.selection->ClearSelection();
    }
}

void CEnterAttributesView::Apply()
{
    if (!m_sheet->ValidateCurrent() || !m_sheet->CheckRequired()) {
        return;
    }
    if (m_attributes == nullptr || m_list == nullptr || m_parts.controller == nullptr) {
        return;
    }
    ForgetPendingSelection();
    m_sheet->StoreValues();
    tFeatureAttributes set(m_parts.features->GetDataFile().GetDataDictionary(),
                           m_attributes->GetFeatureTypeIndex());
    m_list->StoreToFeature(set);
    if (m_parts.history != nullptr) {
        m_list->AppendHistory(*m_parts.history);
    }
    // Capture closes this window when it takes the feature: nothing of the
    // view is touched after.
    m_parts.controller->AddFeature(set);
}

bool CEnterAttributesView::AskAbandon()
{
    return CMessage::Question(LoadResString(kAbandonQuestion), this).Show() == plat::IDYES;
}

bool CEnterAttributesView::AbandonFeature(bool next)
{
    if (!AskAbandon()) {
        return false;
    }
    ForgetPendingSelection();
    // This window goes with the feature.
    if (m_parts.controller != nullptr) {
        m_parts.controller->EndFeature(next);
    }
    return true;
}

bool CEnterAttributesView::QueryClose()
{
    return AbandonFeature(true);
}

bool CEnterAttributesView::QueryCloseForCapture()
{
    // The data file is going: no next feature is asked for.
    return AbandonFeature(false);
}

bool CEnterAttributesView::QueryCloseFrame()
{
    // The frame is closing already: the feature is abandoned (and the frame
    // closed by capture) once this close event is over.
    if (AskAbandon()) {
        ForgetPendingSelection();
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_parts.controller != nullptr) {
                    m_parts.controller->EndFeature(true);
                }
            },
            Qt::QueuedConnection);
    }
    return false;
}

void CEnterAttributesView::ApplyLater()
{
    QMetaObject::invokeMethod(
        this, [this] { Apply(); }, Qt::QueuedConnection);
}

void CEnterAttributesView::QueryCloseLater()
{
    QMetaObject::invokeMethod(
        this, [this] { (void)QueryClose(); }, Qt::QueuedConnection);
}

void CEnterAttributesView::RefreshIfModified()
{
    if (m_modified) {
        m_sheet->RefreshCurrentRow();
    }
}

void CEnterAttributesView::OpenOffsetDialog()
{
    if (m_parts.capture == nullptr || m_parts.features == nullptr) {
        return;
    }
    std::unique_ptr<tVector> vector = m_parts.capture->GetOffset();
    if (vector == nullptr) {
        return;
    }
    const QString caption = FormatMessage(LoadResString(kOffsetCaption), {FeatureTypeName()});
    const tUnitsSettings& units = GetCommonSettings().GetUnitsSettings();
    if (units.GetOffsetFormat() != kSlopeOffsets) {
        vector->ToggleSlopeForm();
    }
    const bool readOnly =
        m_parts.features->GetDataFile().GetAccessMode() == tRVXDataFile::kReadOnly;
    CVectorDlg dialog(this, *vector, units.GetOffsetUnits(), kUnset, kUnset, kUnset, caption,
                      readOnly);
    if (dialog.DoModal() == plat::ui::IDC_OK && !readOnly) {
        (void)m_parts.capture->SetOffset(*vector);
    }
}

void RegisterEnterAttributesView(tViewWindows& windows,
                                 std::function<std::optional<tEnterAttributesParts>()> parts)
{
    windows.RegisterView(
        kEnterAttributesKind.kind, [parts = std::move(parts)]() -> std::unique_ptr<CVelmorView> {
            const std::optional<tEnterAttributesParts> shown = parts ? parts() : std::nullopt;
            if (!shown || shown->features == nullptr || shown->controller == nullptr) {
                return nullptr;
            }
            return std::make_unique<CEnterAttributesView>(*shown);
        });
}
