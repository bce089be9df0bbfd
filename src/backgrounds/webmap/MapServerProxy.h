#pragma once

#include "backgrounds/webmap/MapServerBase.h"
#include "core/values/Result.h"
#include "graphics/geometry/Extents.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CtCoordinateSystem;
class CtRegistry;
class QObject;
class QWidget;

/// What the program holds for one internet map service: it makes the
/// client for the server's type, shows progress around the synchronous
/// calls, turns result codes into messages, switches map-service logging on,
/// and carries the user's choices (service, coordinate system, layers,
/// extent) as the texts the background entry stores.
///
/// Windows only through the map-service dialogs (a service; without one
/// nothing is shown and nothing asked). User-interface thread.
class CMapServerProxy
{
public:
    enum tServerType : int
    {
        kArcIMS = 0,
        kOpenGIS = 1,
    };

    /// The agent every map-service client sends.
    static constexpr const char* kAgent = "WDV agent";

    /// Makes the client; unless quiet, may ask once per run whether logging
    /// is to stop. A user name and password in the URL are dropped: they
    /// come only from the server's password question. `ownerWindow` gets the
    /// finished image requests; none: the message owner.
    CMapServerProxy(int serverType,
                    const std::string& url,
                    bool quiet,
                    QObject* ownerWindow = nullptr,
                    tHttpLimits limits = {});
    /// The choices without a client: the caller calls CreateClient.
    CMapServerProxy(const CMapServerProxy& other);
    CMapServerProxy& operator=(const CMapServerProxy&) = delete;
    ~CMapServerProxy();

    /// A client for the server type (none for an unknown type); false
    /// without one.
    bool CreateClient();
    [[nodiscard]] CMapServerBase* GetClient() const { return m_client.get(); }
    /// The window the client's results go to from now on; none: the
    /// program's message owner.
    void SetOwnerWindow(QObject* ownerWindow);

    /// Loads the service list (ArcIMS) with progress; 0, or the code after
    /// the message.
    std::int32_t GetServices(std::vector<std::string>& services, QWidget* parent = nullptr);
    void SetService(const std::string& name);
    /// Loads the service information (ArcIMS) or the capabilities (WMS)
    /// with progress, unless loaded already and not forced.
    std::int32_t LoadServiceInfo(QWidget* parent = nullptr, bool force = false);
    void ListCoordSystems(std::vector<std::string>& coordSystems);
    /// Chooses the coordinate system; shows an error and clears the choice
    /// when the server refuses it.
    std::int32_t SetCoordSys(const std::string& coordSys);
    /// The names of the selected layers joined with ",", kept as the choice.
    std::string GetSelectedLayers();
    /// Selects the named layers (names joined with ","); 0x8119001B when a
    /// name has no layer (the others are still selected) or there are none.
    std::int32_t SelectLayers(const std::string& names);
    /// The union of the selected layers' extents in `system`'s display
    /// coordinates; warns once when it came from latitude and longitude.
    tExtents GetLayersExtent(const CtCoordinateSystem& system, bool warn);
    /// One layer's part of the layers' extent, in `system`'s display
    /// coordinates; false for an unknown, flat or invalid extent. Corners
    /// in latitude and longitude (extentInDegrees) are converted into the
    /// system, degrees read as such, and `fromLatLon` is set when the
    /// extent is known. With `degreesInGeographic`, other corners that
    /// read as degrees become radians in a geographic system.
    [[nodiscard]] static bool LayerExtent(const tMapServerLayer& layer,
                                          const CtCoordinateSystem& system,
                                          bool degreesInGeographic,
                                          tExtents& extent,
                                          bool* fromLatLon = nullptr);
    [[nodiscard]] const tExtents& GetStoredLayersExtent() const { return m_layersExtent; }

    [[nodiscard]] std::string GetDisplayName() const;
    [[nodiscard]] std::string GetURL() const { return m_url; }
    [[nodiscard]] std::string GetServiceName() const { return m_serviceName; }
    [[nodiscard]] std::string GetCoordSysText() const { return m_coordSys; }
    [[nodiscard]] int GetServerType() const { return m_serverType; }

    /// Shows what a result means to the user: the server's HTML page, or an
    /// error box with the code's text; nothing for code 0 or a code with no
    /// text (a cancel).
    void ReportResult(const tResult& result, QWidget* parent = nullptr);
    /// The text ReportResult shows for a result; empty: nothing is shown.
    [[nodiscard]] static QString ResultText(const tResult& result);

    /// The log file named by "IMS Logging" (empty value: no logging). With
    /// `ask`, the first call of the run asks whether logging is to stop;
    /// stopping writes the value empty. None when logging is off or the file
    /// cannot be opened.
    [[nodiscard]] static std::optional<std::string> OpenLog(bool ask);
    [[nodiscard]] static std::optional<std::string> OpenLog(bool ask, CtRegistry& registry);
    /// A new run as far as the logging question goes (tests).
    static void ForgetLoggingQuestion();

    /// The URL without a user name and password.
    [[nodiscard]] static std::string WithoutUserInfo(const std::string& url);

private:
    void Log(const std::string& line) const;

    int m_serverType;
    std::string m_url;
    std::string m_serviceName;
    bool m_serviceInfoLoaded = false;
    std::string m_coordSys;
    std::string m_selectedLayers;
    tExtents m_layersExtent;
    QObject* m_ownerWindow = nullptr;
    tHttpLimits m_limits;
    std::unique_ptr<CMapServerBase> m_client;
};
