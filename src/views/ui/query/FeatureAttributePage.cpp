/*
 * Lays out a feature's attributes as a list with three tabs: details, value and precision. The
 * constructor makes the pages and connects tab changes, tab leaving and double-clicks in the list
 * to the owner; OnInitDialog then creates the pages and adds them as tabs. An event filter on the
 * tab widget lets its height grow but not shrink.
 */
#include "views/ui/query/FeatureAttributePage.h"

#include "comui/ui/TabSheet.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/UnitsSettings.h"
#include "gui/AttributeValuePage.h"
#include "gui/FeatureDetailsPage.h"
#include "views/ui/query/PrecisionPage.h"
#include "views/ui/query/QueryTemplates.h"

#include <QEvent>
#include <QGridLayout>
#include <QSizePolicy>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>

namespace {

constexpr int kDetailsTitle = 5774;
constexpr int kValuesTitle = 5775;

}  // namespace

namespace {

/// Keeps a widget at the tallest height its contents have asked for: a
/// shorter page does not give height back.
class tTallestHeight final : public QObject
{
public:
    // Being a child of the widget, the filter is deleted with it, so nobody has to keep the
    // pointer and m_widget stays valid for the filter's life.
    explicit tTallestHeight(QWidget& widget)
        : QObject(&widget)
        , m_widget(widget)
    {
        widget.setSizePolicy(widget.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        widget.installEventFilter(this);
        Hold();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_widget && event->type() == QEvent::LayoutRequest) {
            Hold();
        }
        // The event is only observed; returning true would keep the widget from laying itself out.
        return false;
    }

private:
    void Hold()
    {
        const int height = m_widget.sizeHint().height();
        // A fixed height also sets the minimum height, which thus records the tallest so far.
        // Hints of 200, 240 and 220 give heights of 200, 240 and 240.
        if (height > m_widget.minimumHeight()) {
            m_widget.setFixedHeight(height);
        }
    }

    QWidget& m_widget;
};

}  // namespace

CFeatureAttributePage::CFeatureAttributePage(QWidget* parent,
                                             tFeatureAttributePageOwner& owner,
                                             tDisplayFormats& formats)
    : CAttributePageDialog(LoadQueryTemplate(kTemplateId), parent, formats)
    , m_owner(owner)
    , m_tabs(std::make_unique<CTabSheet>(GetItem<QTabWidget>(kTabs), this))
{
    // The pages are children of the tabs from the start, never windows of
    // their own.
    QTabWidget* tabs = m_tabs->GetControl();
    m_details = new CFeatureDetailsPage(tabs, owner);
    m_values = new CAttributeValuePage(tabs, *this, owner);
    m_precision = new CPrecisionPage(tabs);
    for (QWidget* page : {static_cast<QWidget*>(m_details), static_cast<QWidget*>(m_values),
                          static_cast<QWidget*>(m_precision)}) {
        page->setWindowFlags(Qt::Widget);
    }
    SetValuePage(m_values);
    // The list takes the height the tabs leave, and the tabs keep the
    // tallest height their pages have asked for: stepping to another
    // feature moves nothing.
    if (auto* const grid = qobject_cast<QGridLayout*>(layout())) {
        grid->setRowStretch(0, 1);
    }
    new tTallestHeight(*tabs);

    Messages().On(CTabSheet::kTabChanged, [this](quintptr index, qintptr) {
        m_owner.OnAttributeTabChanged(static_cast<int>(index));
        return qintptr{1};
    });
    // Answers 1, an objection to leaving, only when page type 1 is shown and its current value
    // fails validation. For other page types ValidateCurrent is not run at all.
    Messages().On(CTabSheet::kTabLeaving, [this](quintptr, qintptr) {
        return m_owner.GetShownPageType() == 1 && !ValidateCurrent() ? qintptr{1} : qintptr{0};
    });
    using plat::ui::NM_DBLCLK;
    // The value tab is brought up first, so that the editor is on the visible page when it gets
    // the focus.
    OnNotify(kReport, NM_DBLCLK, [this] {
        if (m_tabs->GetCurrentPage() != kValueTab) {
            m_tabs->ShowPage(kValueTab);
            m_owner.ShowPageType(1);
        }
        FocusEditor();
    });
}

CFeatureAttributePage::~CFeatureAttributePage() = default;

bool CFeatureAttributePage::OnInitDialog()
{
    if (!CAttributePageDialog::OnInitDialog()) {
        return false;
    }
    // All three pages are created before any is added, so a failure leaves no partial set of tabs.
    // The order of adding fixes the indexes that kValueTab and kPrecisionTab must match.
    if (!m_details->Create() || !m_values->Create() || !m_precision->Create()) {
        return false;
    }
    (void)m_tabs->AddPage(m_details, LoadResString(kDetailsTitle));
    (void)m_tabs->AddPage(m_values, LoadResString(kValuesTitle));
    (void)m_tabs->AddPage(
        m_precision, LoadResString(GetCommonSettings().GetUnitsSettings().GetConfidenceTextId()));
    return true;
}

void CFeatureAttributePage::SetPrecisionTitle(const QString& title)
{
    // Qt ignores a tab index that does not exist, so a title set before OnInitDialog has added the
    // pages is lost.
    if (QTabWidget* tabs = m_tabs->GetControl()) {
        tabs->setTabText(kPrecisionTab, title);
    }
}

void CFeatureAttributePage::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    CAttributePageDialog::SetReadOnly(readOnly);
}
