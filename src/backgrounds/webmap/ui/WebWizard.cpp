/*
 * Leads the user through choosing a map server, its service, a coordinate system and the layers to
 * show. The pages keep little themselves: they work on the proxy, address and coordinate system
 * held by CWebWizard, reading them in initializePage and writing them back in validatePage, which
 * refuses Next or Finish on failure. CGetURLPage must have connected before the later pages have a
 * proxy, unless the wizard was opened in mode 1 with an existing one. At the end the caller takes
 * the proxy and the coordinate system out of the wizard. Addresses entered are remembered in the
 * registry by CWebWizardHistory.
 */
#include "backgrounds/webmap/ui/WebWizard.h"

#include "backgrounds/webmap/MapServerProxy.h"
#include "comui/app/Registry.h"
#include "comui/fields/DistanceField.h"
#include "comui/fields/LatitudeField.h"
#include "comui/fields/LongitudeField.h"
#include "comui/fields/NumberField.h"
#include "comui/ui/SelectCoordSys.h"
#include "core/formats/DisplayFormats.h"
#include "core/geo/CoordTransform.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/DisplayStyle.h"
#include "platform/kernel/Services.h"
#include "platform/user/MessageBeep.h"
#include "resources/BitmapResources.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

namespace ids = web_wizard_ui;

// Limit for the size of GetSelectedLayers; passing it brings a warning but does not stop the
// wizard.
constexpr int kLongestLayerText = 1500;

/// The wait cursor while it lives.
class tWaitCursor
{
public:
    // Qt keeps override cursors on a stack, so scopes may nest, as when
    // CLayersListPage::initializePage calls RefreshExtent. Each set needs exactly one restore,
    // hence no copying.
    tWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~tWaitCursor() { QApplication::restoreOverrideCursor(); }
    tWaitCursor(const tWaitCursor&) = delete;
    tWaitCursor& operator=(const tWaitCursor&) = delete;
};

void ShowError(int textId, QWidget* owner)
{
    static_cast<void>(CMessage::Error(LoadResString(textId), owner).Show());
}

QComboBox* NewCombo(QWidget* page, bool editable)
{
    auto* combo = new QComboBox(page);
    // The control number serves as the object name. Each page's combo has the same name, so a
    // search has to start from the page, not from the wizard.
    combo->setObjectName(QString::number(ids::kCombo));
    combo->setEditable(editable);
    // Text typed into an editable combo does not become an item by itself; the address list is
    // filled from the history alone.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(320);
    return combo;
}

QLabel* NewText(QWidget* page, int id)
{
    auto* label = new QLabel(page);
    label->setObjectName(QString::number(id));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

/// The text of a length-unit code as the coordinate-system page shows it.
QString UnitsText(int code)
{
    // Indexed by unit code, and not in plain number order: code 8 gives text 7212, code 9 gives
    // 7214 and code 10 gives 7213. Code 11 has no text and yields an empty string, as does a code
    // outside 0 to 12.
    static constexpr int kTexts[] = {7200, 7201, 7202, 7203, 7204, 7205, 7206,
                                     7207, 7212, 7214, 7213, 0,    7215};
    if (code < 0 || code >= static_cast<int>(std::size(kTexts)) || kTexts[code] == 0) {
        return {};
    }
    return LoadResString(kTexts[code]);
}

QPixmap ResourcePixmap(int id)
{
    const std::vector<std::uint8_t> packed = FindBitmapResource(QString::number(id));
    // The fields read below lie within the first 40 bytes, the size of a BITMAPINFOHEADER. Less
    // data, including none at all, gives a null pixmap.
    if (packed.size() < 40) {
        return {};
    }
    // A packed bitmap lacks the 14-byte file header; put one in front.
    const std::uint32_t headerSize =
        static_cast<std::uint32_t>(packed[0]) | (static_cast<std::uint32_t>(packed[1]) << 8);
    const std::uint16_t bits = static_cast<std::uint16_t>(packed[14] | (packed[15] << 8));
    const std::uint32_t colours = bits <= 8 ? (1u << bits) : 0u;
    // The pixels follow the file header, the info header and a palette of four bytes per colour.
    // With a 40-byte header, 8 bits per pixel give 14 + 40 + 256 * 4 = 1078, while 24 bits have no
    // palette and give 54.
    const std::uint32_t offset = 14 + headerSize + colours * 4;
    const std::uint32_t total = 14 + static_cast<std::uint32_t>(packed.size());
    QByteArray file;
    file.append("BM", 2);
    // Three little-endian 32-bit fields follow the two letters: file size, reserved zero and pixel
    // offset, which makes 2 + 3 * 4 = 14 bytes. Shifting out the bytes keeps the order independent
    // of the machine.
    for (std::uint32_t v : {total, 0u, offset}) {
        for (int i = 0; i < 4; ++i) {
            file.append(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    }
    file.resize(14);
    file.append(reinterpret_cast<const char*>(packed.data()),
                static_cast<qsizetype>(packed.size()));
    QPixmap pixmap;
    pixmap.loadFromData(file, "BMP");
    return pixmap;
}

}  // namespace

// ---------------------------------------------------------------------------
// History

CWebWizardHistory::CWebWizardHistory(CtRegistry* registry)
    : m_registry(registry)
{}

CWebWizardHistory::~CWebWizardHistory() = default;

QString CWebWizardHistory::Prefix(bool arcIms)
{
    return arcIms ? QStringLiteral("ArcIMS") : QStringLiteral("OpenGIS");
}

CtRegistry& CWebWizardHistory::Registry()
{
    // A registry passed to the constructor is borrowed. Without one, the history makes its own on
    // first use and keeps it in m_own.
    if (m_registry == nullptr) {
        m_own =
            std::make_unique<CtRegistry>(QStringLiteral("Wendelmoor"), QStringLiteral("Velmor"));
        m_registry = m_own.get();
    }
    return *m_registry;
}

namespace {
const QString kHistorySection = QStringLiteral("WebWizard\\History");
}

void CWebWizardHistory::Load(bool arcIms)
{
    // The list in memory serves as long as the server kind stays the same; changing the kind reads
    // that kind's own values.
    if (m_loaded && m_arcIms == arcIms) {
        return;
    }
    m_urls.clear();
    m_arcIms = arcIms;
    m_loaded = true;
    CtRegistry& registry = Registry();
    for (int n = 0; n < kRead; ++n) {
        const QString value =
            registry.GetString(kHistorySection, Prefix(arcIms) + QString::number(n));
        if (!value.isEmpty()) {
            // An entry keeps the number of its registry value. If only values 0 and 2 exist, the
            // list gets three entries and the middle one is empty.
            if (static_cast<int>(m_urls.size()) <= n) {
                m_urls.resize(static_cast<std::size_t>(n) + 1);
            }
            m_urls[static_cast<std::size_t>(n)] = value;
        }
    }
}

void CWebWizardHistory::Add(const QString& url)
{
    // The newest address is already in front, so nothing is written.
    if (!m_urls.empty() && m_urls.front() == url) {
        return;
    }
    // Compared as stored: byte for byte, case and all.
    m_urls.erase(std::remove(m_urls.begin(), m_urls.end(), url), m_urls.end());
    // The address moves to the front and the others keep their order: adding B to A, B, C gives B,
    // A, C. Anything beyond kKept entries falls off the end.
    m_urls.insert(m_urls.begin(), url);
    if (static_cast<int>(m_urls.size()) > kKept) {
        m_urls.resize(kKept);
    }
    Save();
}

void CWebWizardHistory::Save()
{
    CtRegistry& registry = Registry();
    CtRegistry::WriteScope scope(registry);
    // Adding an address shifts positions, so the whole list is rewritten. The value names use the
    // kind set by the last Load, which therefore has to come before Add.
    for (std::size_t n = 0; n < m_urls.size(); ++n) {
        static_cast<void>(
            registry.SetString(kHistorySection, Prefix(m_arcIms) + QString::number(n), m_urls[n]));
    }
}

QString CWebWizardHistory::Entry(int index) const
{
    if (index < 0 || index >= Count()) {
        return {};
    }
    return m_urls[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------
// Wizard

CWebWizard::CWebWizard(std::unique_ptr<CMapServerProxy> proxy,
                       int mode,
                       bool start,
                       const CtCoordSysStore* store,
                       std::unique_ptr<CtCoordinateSystem> system,
                       QWidget* parent,
                       CtRegistry* registry)
    : QWizard(parent)
    , m_proxy(std::move(proxy))
    , m_mode(mode)
    , m_store(store)
    , m_system(std::move(system))
    , m_history(registry)
{
    setWindowTitle(LoadResString(9033));
    setWizardStyle(QWizard::ModernStyle);
    setPixmap(QWizard::LogoPixmap, ResourcePixmap(ids::kHeaderBitmap));
    setPixmap(QWizard::WatermarkPixmap, ResourcePixmap(ids::kWatermarkBitmap));
    setOption(QWizard::NoBackButtonOnStartPage, false);
    // The pages and the system chooser start with an object even when the caller has none; an
    // undefined system simply leaves the description labels blank.
    if (m_system == nullptr) {
        m_system = std::make_unique<CtCoordinateSystem>();
    }
    if (m_mode == 1) {
        // Mode 1 edits an existing server: its address and kind are taken over, and the pages that
        // would choose them are not added.
        if (m_proxy != nullptr) {
            m_url = m_proxy->GetURL();
            m_arcIms = m_proxy->GetServerType() == CMapServerProxy::kArcIMS;
        }
        setPage(ids::kCoordSysPage, new CGetCoordSysPage(*this));
        setPage(ids::kLayersPage, new CLayersListPage(*this));
        // With start set the user begins at the coordinate system, otherwise directly at the
        // layers.
        setStartId(start ? ids::kCoordSysPage : ids::kLayersPage);
    } else {
        setPage(ids::kIntroPage, new CIntroPage(*this));
        setPage(ids::kUrlPage, new CGetURLPage(*this));
        setPage(ids::kServicePage, new CGetServicePage(*this));
        setPage(ids::kCoordSysPage, new CGetCoordSysPage(*this));
        setPage(ids::kLayersPage, new CLayersListPage(*this));
        setStartId(ids::kIntroPage);
    }
}

CWebWizard::~CWebWizard() = default;

std::unique_ptr<CMapServerProxy> CWebWizard::TakeServer()
{
    // The proxy outlives the wizard: its results go to the program's
    // message owner, never to the wizard once it is gone.
    if (m_proxy != nullptr) {
        m_proxy->SetOwnerWindow(nullptr);
    }
    return std::move(m_proxy);
}

std::unique_ptr<CtCoordinateSystem> CWebWizard::TakeCoordinateSystem()
{
    // Ownership goes to the caller and the wizard is left with null, which the pages check for
    // before using the system.
    return std::move(m_system);
}

void CWebWizard::SetCoordinateSystem(std::unique_ptr<CtCoordinateSystem> system)
{
    m_system = std::move(system);
}

void CWebWizard::SetServerKind(bool arcIms)
{
    // Address, proxy and service list belong to the old kind and are dropped together. Choosing
    // the same kind again keeps them, so Connect need not ask the server a second time.
    if (arcIms != m_arcIms) {
        m_arcIms = arcIms;
        m_url.clear();
        m_proxy.reset();
        m_services.clear();
    }
}

bool CWebWizard::Connect(const std::string& url)
{
    // Going back and forth without changing the address keeps the open connection. Both tests
    // matter, since m_url may be set while no proxy exists after a failed attempt.
    if (url == m_url && m_proxy != nullptr) {
        return true;
    }
    m_url = url;
    // The old proxy goes before the new request, so a failure leaves GetServer returning null
    // instead of the previous server.
    m_proxy.reset();
    m_services.clear();
    auto proxy = std::make_unique<CMapServerProxy>(m_arcIms ? CMapServerProxy::kArcIMS
                                                            : CMapServerProxy::kOpenGIS,
                                                   url, false, this, m_limits);
    if (proxy->GetClient() == nullptr) {
        ShowError(9044, this);
        return false;
    }
    // An ArcIMS server is asked for its list of services, from which CGetServicePage lets the user
    // choose. The other kind has no such page, so its service information is loaded right here.
    const std::int32_t code =
        m_arcIms ? proxy->GetServices(m_services, this) : proxy->LoadServiceInfo(this);
    if (code != 0) {
        m_services.clear();
        // The next Next asks again.
        m_url.clear();
        return false;
    }
    // Only a proxy that has answered is kept; on the failure paths above the local one is
    // destroyed.
    m_proxy = std::move(proxy);
    return true;
}

QString CWebWizard::CornerText(const CtCoordinateSystem& system, double x, double y, bool swapped)
{
    const QString gap = QStringLiteral("  ");
    tDisplayFormats* formats = plat::Services::Find<tDisplayFormats>();
    if (system.IsGeographic()) {
        // x and y are copies, so a conversion here does not touch the caller's extent.
        if (ClassifyLatLon(x, y) == 1) {
            DegreesToRadians2(x, y);
        }
        // The fields come from the program's display formats when that service exists, otherwise
        // from default ones. Latitude comes first in both cases; the swapped flag affects only
        // projected systems.
        if (formats != nullptr) {
            return formats->CreateLatitudeField()->FormatValue(y) + gap
                   + formats->CreateLongitudeField()->FormatValue(x);
        }
        return CtLatitudeField().FormatValue(y) + gap + CtLongitudeField().FormatValue(x);
    }
    std::unique_ptr<CtNumberField> north = std::make_unique<CtNumberField>();
    std::unique_ptr<CtNumberField> east = std::make_unique<CtNumberField>();
    if (formats != nullptr) {
        north = formats->CreateCoordinateField();
        east = formats->CreateCoordinateField2();
    }
    // Set after the fields are chosen, so three decimals apply to the program's formats as well as
    // to the defaults.
    north->SetDecimals(3);
    east->SetDecimals(3);
    const QString northText = north->FormatValue(y);
    const QString eastText = east->FormatValue(x);
    // The usual order is y, then x. For x = 500000 and y = 4000000 the northing is written first,
    // two spaces follow, then the easting; swapped puts the easting first.
    return swapped ? eastText + gap + northText : northText + gap + eastText;
}

bool CWebWizard::CoordinateOrderSwapped()
{
    return plat::Services::Get<tCommonSettings>().GetDisplayStyle().IsCoordinateOrderSwapped();
}

tExtents CWebWizard::CheckedLayersExtent(const std::vector<tMapServerLayer>& layers,
                                         const std::vector<bool>& checked,
                                         const CtCoordinateSystem& system)
{
    tExtents all(1);
    // Layers and check marks are paired by index, and the loop stops at the shorter list. A
    // checked layer for which LayerExtent fails adds nothing to the result.
    for (std::size_t i = 0; i < layers.size() && i < checked.size(); ++i) {
        tExtents one;
        if (checked[i] && CMapServerProxy::LayerExtent(layers[i], system, true, one)) {
            all.IncludeExtents(one);
        }
    }
    return all;
}

// ---------------------------------------------------------------------------
// Pages

CIntroPage::CIntroPage(CWebWizard& wizard)
    : m_wizard(wizard)
    , m_combo(NewCombo(this, false))
{
    setTitle(LoadResString(9033));
    m_combo->addItem(LoadResString(9028));
    m_combo->addItem(LoadResString(9029));
    m_combo->setCurrentIndex(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    layout->addStretch();
}

bool CIntroPage::validatePage()
{
    // The choice is recognised by its text, not its index, so texts 9028 and 9029 must differ in
    // the string table. The first means ArcIMS.
    m_wizard.SetServerKind(m_combo->currentText() == LoadResString(9028));
    return true;
}

CGetURLPage::CGetURLPage(CWebWizard& wizard)
    : m_wizard(wizard)
    , m_combo(NewCombo(this, true))
{
    setTitle(LoadResString(9019));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    layout->addStretch();
}

void CGetURLPage::initializePage()
{
    CWebWizardHistory& history = m_wizard.GetHistory();
    // Does nothing when this kind is already loaded, so addresses added since then are still in
    // the list, newest first.
    history.Load(m_wizard.IsArcIMS());
    m_combo->clear();
    for (int i = 0; i < history.Count(); ++i) {
        m_combo->addItem(history.Entry(i));
    }
    m_combo->setCurrentIndex(m_combo->count() > 0 ? 0 : -1);
}

bool CGetURLPage::validatePage()
{
    const QString typed = m_combo->currentText().trimmed();
    // The trimmed text is put back so that the field shows what is really used.
    m_combo->setEditText(typed);
    if (typed.isEmpty()) {
        plat::MessageBeep(0);
        plat::MessageBeep(0);
        m_combo->setFocus();
        return false;
    }
    // A user name or password never goes into the history or the entry.
    const QString url =
        QString::fromStdString(CMapServerProxy::WithoutUserInfo(typed.toStdString()));
    // Added before connecting, so an address whose server does not answer is still offered the
    // next time. Connect receives the same address, without the user information.
    m_wizard.GetHistory().Add(url);
    return m_wizard.Connect(url.toStdString());
}

int CGetURLPage::nextId() const
{
    // Only ArcIMS has a service to choose; for the other kind Connect has already loaded the
    // service information, and the page is skipped.
    return m_wizard.IsArcIMS() ? web_wizard_ui::kServicePage : web_wizard_ui::kCoordSysPage;
}

CGetServicePage::CGetServicePage(CWebWizard& wizard)
    : m_wizard(wizard)
    , m_combo(NewCombo(this, false))
{
    setTitle(LoadResString(9020));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    layout->addStretch();
}

void CGetServicePage::initializePage()
{
    m_combo->clear();
    int selected = 0;
    const std::string current =
        m_wizard.GetServer() != nullptr ? m_wizard.GetServer()->GetServiceName() : std::string();
    for (const std::string& service : m_wizard.GetServiceList()) {
        if (service == current) {
            // The count before adding is the index the item will get: with services A, B, C and
            // current service B, one item exists when B is met, so 1 is selected. Without a match
            // the first stays selected.
            selected = m_combo->count();
        }
        m_combo->addItem(QString::fromStdString(service));
    }
    m_combo->setCurrentIndex(m_combo->count() > 0 ? selected : -1);
}

bool CGetServicePage::validatePage()
{
    CMapServerProxy* proxy = m_wizard.GetServer();
    const QString text = m_combo->currentText();
    // An empty service list leaves the combo without a selection and its text empty, which ends
    // here too.
    if (text.isEmpty() || proxy == nullptr) {
        ShowError(9052, this);
        return false;
    }
    proxy->SetService(text.toStdString());
    // The coordinate systems and layers on the following pages depend on this information, so a
    // nonzero code keeps the user on this page.
    if (proxy->LoadServiceInfo(this) != 0) {
        ShowError(9053, this);
        return false;
    }
    return true;
}

CGetCoordSysPage::CGetCoordSysPage(CWebWizard& wizard)
    : m_wizard(wizard)
    , m_url(NewText(this, ids::kSystemUrl))
    , m_combo(NewCombo(this, false))
    , m_choose(new QPushButton(LoadResString(9034) + QStringLiteral("..."), this))
{
    setTitle(LoadResString(9021));
    m_choose->setObjectName(QString::number(ids::kChooseSystem));
    // ChooseSystem passes the store on by reference, so the button is usable only if there is one.
    m_choose->setEnabled(wizard.GetStore() != nullptr);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_url, 0, 0, 1, 2);
    layout->addWidget(m_combo, 1, 0, 1, 2);
    layout->addWidget(m_choose, 2, 0);
    for (int i = 0; i < 4; ++i) {
        // The four labels have consecutive numbers from kSystemName and fill grid rows 3 to 6;
        // Text maps a number back to its label by the same subtraction. Row 7 takes the spare
        // height.
        m_texts[i] = NewText(this, ids::kSystemName + i);
        layout->addWidget(m_texts[i], 3 + i, 0, 1, 2);
    }
    layout->setRowStretch(7, 1);
    connect(m_choose, &QPushButton::clicked, this, [this] { ChooseSystem(); });
}

QLabel* CGetCoordSysPage::Text(int id) const
{
    const int i = id - ids::kSystemName;
    return i >= 0 && i < 4 ? m_texts[i] : nullptr;
}

void CGetCoordSysPage::initializePage()
{
    m_url->setText(QString::fromStdString(m_wizard.GetURL()));
    m_combo->clear();
    std::vector<std::string> systems;
    CMapServerProxy* proxy = m_wizard.GetServer();
    if (proxy != nullptr) {
        proxy->ListCoordSystems(systems);
    }
    // Set afresh on each visit, because the user may have gone back and connected to another
    // server.
    m_complete = true;
    if (systems.empty()) {
        m_combo->addItem(LoadResString(9035));
        m_combo->setCurrentIndex(0);
        m_combo->setEnabled(false);
        // An ArcIMS server may go without a list of systems. For the other kind the page stays
        // incomplete, which keeps Next disabled.
        if (!m_wizard.IsArcIMS()) {
            m_complete = false;
        }
    } else if (proxy != nullptr) {
        m_combo->setEnabled(true);
        const std::string current = proxy->GetCoordSysText();
        int selected = 0;
        for (const std::string& system : systems) {
            // Selects the system the proxy uses now, or the first one if it is not in the list.
            if (system == current) {
                selected = m_combo->count();
            }
            m_combo->addItem(QString::fromStdString(system));
        }
        m_combo->setCurrentIndex(selected);
    }
    RefreshTexts();
    // QWizard asks isComplete again only on this signal; without it the Next button would keep its
    // earlier state.
    emit completeChanged();
    // The message comes last, when the labels and the button are up to date and the wait cursor of
    // RefreshTexts is gone.
    if (!m_complete) {
        ShowError(9057, this);
    }
}

bool CGetCoordSysPage::isComplete() const
{
    return m_complete;
}

void CGetCoordSysPage::ChooseSystem()
{
    if (m_wizard.GetStore() == nullptr) {
        return;
    }
    std::unique_ptr<CtCoordinateSystem> chosen;
    if (SelectCoordinateSystem(*m_wizard.GetStore(), m_wizard.GetCoordinateSystem(), chosen, 4, 11,
                               7000, LoadResString(9034), false, nullptr, this)
        && chosen != nullptr) {
        // This changes the wizard's own system, in which CLayersListPage computes and shows
        // extents. The system requested from the server is the separate choice in the combo, which
        // validatePage passes to the proxy.
        m_wizard.SetCoordinateSystem(std::move(chosen));
        RefreshTexts();
    }
}

void CGetCoordSysPage::RefreshTexts()
{
    tWaitCursor wait;
    // All labels are cleared first, since an undefined system returns early and a geographic one
    // fills only the first and third. In order they show system, zone, datum and units.
    for (QLabel* text : m_texts) {
        text->clear();
    }
    const CtCoordinateSystem* system = m_wizard.GetCoordinateSystem();
    if (system == nullptr || !system->IsDefined()) {
        return;
    }
    if (system->IsGeographic()) {
        m_texts[0]->setText(LoadResString(6750));
    } else {
        m_texts[0]->setText(system->IsLocalSite() ? system->GetName() : system->GetSystemName());
        m_texts[1]->setText(system->GetZoneName());
        m_texts[3]->setText(UnitsText(system->GetCoordinateUnits()));
    }
    m_texts[2]->setText(system->GetDatumName());
}

bool CGetCoordSysPage::validatePage()
{
    CMapServerProxy* proxy = m_wizard.GetServer();
    if (proxy == nullptr) {
        ShowError(9044, this);
        return false;
    }
    QString text = m_combo->currentText();
    // Text 9035 stands in the combo when the server lists no systems. It is not a system name, so
    // the proxy gets an empty text instead.
    if (text == LoadResString(9035)) {
        text.clear();
    }
    if (proxy->SetCoordSys(text.toStdString()) != 0) {
        ShowError(9036, this);
        return false;
    }
    return true;
}

CLayersListPage::CLayersListPage(CWebWizard& wizard)
    : m_wizard(wizard)
    , m_url(NewText(this, ids::kLayersUrl))
    , m_list(new QTreeWidget(this))
    , m_lowerLeft(NewText(this, ids::kLowerLeft))
    , m_upperRight(NewText(this, ids::kUpperRight))
{
    setTitle(LoadResString(9022));
    m_list->setObjectName(QString::number(ids::kLayerList));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderHidden(true);
    m_list->setColumnCount(1);
    m_list->setStyleSheet(QStringLiteral("QTreeView::item { border-bottom: 1px solid #d0d0d0; }"));
    auto* all = new QPushButton(LoadResString(9023), this);
    auto* none = new QPushButton(LoadResString(9024), this);
    all->setObjectName(QString::number(ids::kCheckAll));
    none->setObjectName(QString::number(ids::kCheckNone));
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_url, 0, 0, 1, 2);
    layout->addWidget(m_list, 1, 0, 1, 2);
    layout->addWidget(all, 2, 0);
    layout->addWidget(none, 2, 1);
    layout->addWidget(m_lowerLeft, 3, 0, 1, 2);
    layout->addWidget(m_upperRight, 4, 0, 1, 2);
    connect(all, &QPushButton::clicked, this, [this] { CheckAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { CheckAll(false); });
    // The tree sends itemChanged for changes made by code as well as by the user. The m_filling
    // flag holds back the refresh while rows are built or checked in bulk.
    connect(m_list, &QTreeWidget::itemChanged, this, [this] {
        if (!m_filling) {
            RefreshExtent();
        }
    });
}

void CLayersListPage::initializePage()
{
    tWaitCursor wait;
    m_url->setText(QString::fromStdString(m_wizard.GetURL()));
    m_filling = true;
    m_list->clear();
    if (CMapServerProxy* proxy = m_wizard.GetServer();
        proxy != nullptr && proxy->GetClient() != nullptr) {
        // Rows keep the order of this list, because CheckedRows is later matched with the client's
        // Layers by index. Sorting or filtering the tree would tie check marks to the wrong
        // layers.
        for (const tMapServerLayer& layer : proxy->GetClient()->ListLayers()) {
            auto* row = new QTreeWidgetItem(m_list);
            // A layer without a display name is shown under its request name.
            row->setText(0, QString::fromStdString(layer.displayName.empty() ? layer.requestName
                                                                             : layer.displayName));
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState(0, layer.selected != 0 ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_filling = false;
    RefreshExtent();
}

std::vector<bool> CLayersListPage::CheckedRows() const
{
    std::vector<bool> checked;
    checked.reserve(static_cast<std::size_t>(m_list->topLevelItemCount()));
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        checked.push_back(m_list->topLevelItem(i)->checkState(0) == Qt::Checked);
    }
    return checked;
}

void CLayersListPage::CheckAll(bool checked)
{
    m_filling = true;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        m_list->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    // Reset before the single refresh below. For 200 layers that is one extent calculation instead
    // of up to 200.
    m_filling = false;
    RefreshExtent();
}

void CLayersListPage::RefreshExtent()
{
    tWaitCursor wait;
    // The corners are cleared first, so that they stay blank when there is no server, no system or
    // no extent.
    m_lowerLeft->clear();
    m_upperRight->clear();
    CMapServerProxy* proxy = m_wizard.GetServer();
    const CtCoordinateSystem* system = m_wizard.GetCoordinateSystem();
    if (proxy == nullptr || proxy->GetClient() == nullptr || system == nullptr) {
        return;
    }
    const tExtents extent =
        CWebWizard::CheckedLayersExtent(proxy->GetClient()->Layers(), CheckedRows(), *system);
    if (extent.IsEmpty()) {
        return;
    }
    const bool swapped = CWebWizard::CoordinateOrderSwapped();
    m_lowerLeft->setText(CWebWizard::CornerText(*system, extent.x1, extent.y1, swapped));
    m_upperRight->setText(CWebWizard::CornerText(*system, extent.x2, extent.y2, swapped));
}

bool CLayersListPage::validatePage()
{
    CMapServerProxy* proxy = m_wizard.GetServer();
    if (proxy == nullptr || proxy->GetClient() == nullptr) {
        ShowError(9050, this);
        return false;
    }
    CMapServerBase& client = *proxy->GetClient();
    // The flags are set on a copy, which then replaces the client's list as a whole. A layer
    // without a row counts as unchecked.
    std::vector<tMapServerLayer> layers = client.Layers();
    const std::vector<bool> checked = CheckedRows();
    bool any = false;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const bool on = i < checked.size() && checked[i];
        layers[i].selected = on ? 1 : 0;
        any = any || on;
    }
    // Must come before the checks below, as GetLayersExtent and GetSelectedLayers are asked of the
    // proxy and take no list of check marks. The flags are stored even if the page then refuses to
    // close.
    client.SetLayers(std::move(layers));
    if (!any) {
        ShowError(9050, this);
        return false;
    }
    const CtCoordinateSystem* system = m_wizard.GetCoordinateSystem();
    const tExtents extent = system != nullptr ? proxy->GetLayersExtent(*system, true) : tExtents(1);
    // An extent without width or height is refused like an empty one: x1 = x2 = 10 fails even if y
    // runs from 0 to 5. A missing coordinate system is meant to end here as well, through
    // tExtents(1).
    if (extent.IsEmpty() || extent.x1 == extent.x2 || extent.y1 == extent.y2) {
        ShowError(9051, this);
        return false;
    }
    // A size of 1500 passes silently and 1501 warns; the page is accepted either way.
    if (proxy->GetSelectedLayers().size() > static_cast<std::size_t>(kLongestLayerText)) {
        static_cast<void>(CMessage::Warning(LoadResString(9072), this).Show());
    }
    return true;
}
