#pragma once

#include "backgrounds/webmap/HttpSession.h"
#include "backgrounds/webmap/MapServerLayer.h"
#include "comui/coord/CoordinateSystem.h"
#include "graphics/geometry/Extents.h"

#include <QString>
#include <QStringList>
#include <QWizard>
#include <QWizardPage>

#include <memory>
#include <string>
#include <vector>

class CMapServerProxy;
class CtCoordSysStore;
class CtRegistry;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

/// Page and control numbers of the web-map wizard.
namespace web_wizard_ui {
inline constexpr int kIntroPage = 9000;
inline constexpr int kUrlPage = 9001;
inline constexpr int kServicePage = 9002;
inline constexpr int kCoordSysPage = 9003;
inline constexpr int kLayersPage = 9004;
inline constexpr int kCombo = 9007;
inline constexpr int kChooseSystem = 9008;
inline constexpr int kSystemName = 9009;
inline constexpr int kSystemSecond = 9010;
inline constexpr int kSystemThird = 9011;
inline constexpr int kSystemUnits = 9012;
inline constexpr int kCheckAll = 9013;
inline constexpr int kCheckNone = 9014;
inline constexpr int kLayerList = 9015;
inline constexpr int kHeaderBitmap = 9016;
inline constexpr int kWatermarkBitmap = 9017;
inline constexpr int kLayersUrl = 9037;
inline constexpr int kLowerLeft = 9039;
inline constexpr int kUpperRight = 9040;
inline constexpr int kSystemUrl = 9042;
}  // namespace web_wizard_ui

/// The server URLs the user typed, newest first, per server kind, kept under
/// "WebWizard\History" of the program's registry key as "ArcIMS<n>" and
/// "OpenGIS<n>" (0 the newest).
class CWebWizardHistory
{
public:
    static constexpr int kKept = 20;
    static constexpr int kRead = 21;

    /// Over the program's registry (null) or the given helper (tests).
    explicit CWebWizardHistory(CtRegistry* registry = nullptr);
    ~CWebWizardHistory();
    CWebWizardHistory(const CWebWizardHistory&) = delete;
    CWebWizardHistory& operator=(const CWebWizardHistory&) = delete;

    /// Reads the kind's list unless it is loaded already.
    void Load(bool arcIms);
    /// Puts the URL first (once) and saves the list.
    void Add(const QString& url);
    void Save();
    [[nodiscard]] QString Entry(int index) const;
    [[nodiscard]] int Count() const { return static_cast<int>(m_urls.size()); }

    [[nodiscard]] static QString Prefix(bool arcIms);

private:
    CtRegistry& Registry();

    std::unique_ptr<CtRegistry> m_own;
    CtRegistry* m_registry;
    std::vector<QString> m_urls;
    bool m_arcIms = true;
    bool m_loaded = false;
};

/// Leads the user through choosing an internet map: server kind, URL,
/// service (ArcIMS only), coordinate system and layers, each step asked of
/// the live server through a map-service proxy the wizard owns until the
/// caller takes it. Mode 0 adds a map (pages 9000 to 9004); mode 1 edits one
/// (pages 9003 and 9004), opening on the layers page unless `start` is set.
class CWebWizard : public QWizard
{
public:
    CWebWizard(std::unique_ptr<CMapServerProxy> proxy,
               int mode,
               bool start,
               const CtCoordSysStore* store,
               std::unique_ptr<CtCoordinateSystem> system,
               QWidget* parent = nullptr,
               CtRegistry* registry = nullptr);
    ~CWebWizard() override;

    [[nodiscard]] std::unique_ptr<CMapServerProxy> TakeServer();
    [[nodiscard]] std::unique_ptr<CtCoordinateSystem> TakeCoordinateSystem();
    [[nodiscard]] CMapServerProxy* GetServer() const { return m_proxy.get(); }
    [[nodiscard]] const CtCoordinateSystem* GetCoordinateSystem() const { return m_system.get(); }
    [[nodiscard]] const std::string& GetURL() const { return m_url; }
    [[nodiscard]] int GetMode() const { return m_mode; }
    [[nodiscard]] bool IsArcIMS() const { return m_arcIms; }
    [[nodiscard]] const CtCoordSysStore* GetStore() const { return m_store; }
    [[nodiscard]] CWebWizardHistory& GetHistory() { return m_history; }
    /// The services the last Connect listed (ArcIMS).
    [[nodiscard]] const std::vector<std::string>& GetServiceList() const { return m_services; }

    void SetCoordinateSystem(std::unique_ptr<CtCoordinateSystem> system);
    /// A change of kind forgets the URL and the proxy.
    void SetServerKind(bool arcIms);
    /// Keeps the proxy when the URL is the one in use; otherwise makes a
    /// new one and loads the services (ArcIMS) or the capabilities.
    bool Connect(const std::string& url);

    /// Time-outs of the proxies the wizard makes (tests).
    void SetHttpLimits(tHttpLimits limits) { m_limits = limits; }

    /// A corner as the layers page shows it: latitude then longitude for a
    /// geographic system (values in radians, or degrees that are turned
    /// into radians), else north and east (east first when `swapped`) with
    /// 3 decimals. Two spaces between.
    [[nodiscard]] static QString CornerText(const CtCoordinateSystem& system,
                                            double x,
                                            double y,
                                            bool swapped);
    /// The display style shows east before north.
    [[nodiscard]] static bool CoordinateOrderSwapped();
    /// The union of the checked layers' extents in the system, as the
    /// layers page shows it; empty when no layer counts.
    [[nodiscard]] static tExtents CheckedLayersExtent(const std::vector<tMapServerLayer>& layers,
                                                      const std::vector<bool>& checked,
                                                      const CtCoordinateSystem& system);

private:
    std::unique_ptr<CMapServerProxy> m_proxy;
    int m_mode;
    const CtCoordSysStore* m_store;
    std::unique_ptr<CtCoordinateSystem> m_system;
    std::string m_url;
    bool m_arcIms = true;
    tHttpLimits m_limits;
    std::vector<std::string> m_services;
    CWebWizardHistory m_history;
};

/// The pages; public for the tests, which press their buttons.
class CIntroPage : public QWizardPage
{
public:
    explicit CIntroPage(CWebWizard& wizard);
    bool validatePage() override;
    [[nodiscard]] QComboBox* Combo() const { return m_combo; }

private:
    CWebWizard& m_wizard;
    QComboBox* m_combo;
};

class CGetURLPage : public QWizardPage
{
public:
    explicit CGetURLPage(CWebWizard& wizard);
    void initializePage() override;
    bool validatePage() override;
    [[nodiscard]] int nextId() const override;
    [[nodiscard]] QComboBox* Combo() const { return m_combo; }

private:
    CWebWizard& m_wizard;
    QComboBox* m_combo;
};

class CGetServicePage : public QWizardPage
{
public:
    explicit CGetServicePage(CWebWizard& wizard);
    void initializePage() override;
    bool validatePage() override;
    [[nodiscard]] QComboBox* Combo() const { return m_combo; }

private:
    CWebWizard& m_wizard;
    QComboBox* m_combo;
};

class CGetCoordSysPage : public QWizardPage
{
public:
    explicit CGetCoordSysPage(CWebWizard& wizard);
    void initializePage() override;
    bool validatePage() override;
    [[nodiscard]] bool isComplete() const override;
    [[nodiscard]] QComboBox* Combo() const { return m_combo; }
    [[nodiscard]] QLabel* Text(int id) const;
    void ChooseSystem();
    void RefreshTexts();

private:
    CWebWizard& m_wizard;
    QLabel* m_url;
    QComboBox* m_combo;
    QPushButton* m_choose;
    QLabel* m_texts[4];
    bool m_complete = true;
};

class CLayersListPage : public QWizardPage
{
public:
    explicit CLayersListPage(CWebWizard& wizard);
    void initializePage() override;
    bool validatePage() override;
    [[nodiscard]] QTreeWidget* List() const { return m_list; }
    [[nodiscard]] QLabel* LowerLeft() const { return m_lowerLeft; }
    [[nodiscard]] QLabel* UpperRight() const { return m_upperRight; }
    void CheckAll(bool checked);
    void RefreshExtent();

private:
    [[nodiscard]] std::vector<bool> CheckedRows() const;

    CWebWizard& m_wizard;
    QLabel* m_url;
    QTreeWidget* m_list;
    QLabel* m_lowerLeft;
    QLabel* m_upperRight;
    bool m_filling = false;
};
