/*
 * Drives one ArcIMS or WMS client and keeps the server, service, coordinate system and layer
 * choice beside it, turning the client's results into codes for the caller and messages for the
 * user. The calls build on each other: SetService marks the service information stale,
 * LoadServiceInfo fetches it, SetCoordSys brings in the layers, SelectLayers marks them, and
 * GetLayersExtent and GetSelectedLayers read the marks. The client can be absent, after an unknown
 * server type or in a copy, so it is tested before use. Dialogs are looked up when needed and may
 * be missing too. The logging question is shared by all proxies of a run.
 */
#include "backgrounds/webmap/MapServerProxy.h"

#include "backgrounds/webmap/ArcIMSServer.h"
#include "backgrounds/webmap/MapServiceDialogs.h"
#include "backgrounds/webmap/OpenGISServer.h"
#include "comui/app/Registry.h"
#include "core/geo/CoordTransform.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "platform/kernel/Services.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

namespace {

namespace code = map_server_result;

/// Whether the logging question was asked in this run.
std::atomic<bool> s_loggingAsked{false};

// A registry value of 512 bytes or more is cut to its first 511.
constexpr int kLoggingValueBytes = 512;
/// The warning that the layers' extent came from latitude and longitude.
constexpr int kExtentConverted = 9068;

/// The texts of the map-service result codes, by string number. The first
/// row of a code wins.
struct tResultText
{
    std::int32_t code;
    int textId;  // kNothing: nothing is shown; kOwnText: the result's own text
    /// The result's own text follows on a line of its own (the server's
    /// error, the system's reason), or fills in the string's %1.
    bool withOwn = false;
};

constexpr int kNothing = 0;
constexpr int kOwnText = -1;
/// No connection could be made: the fallback of every failure without a text.
constexpr int kNoConnection = 9044;

// Two names look alike here: code::kNoConnection is a result code, the bare kNoConnection the
// string number 9044. A code without a row still gets a text, its own or else 9044, so a code that
// must stay silent needs a kNothing row.
const tResultText kResultTexts[] = {
    {code::kServerError, 9069, true},
    {code::kNoExpectedElement, 9045},
    {code::kCancelled, kNothing},
    {code::kFailed, kNoConnection},
    {code::kHtmlReply, kNothing},
    {code::kOtherContent, 9046},
    {code::kNotReadable, 9110, true},
    {code::kNotOnlyCoordSys, 9049},
    {code::kNoCapabilities, 9058},
    {code::kVersionUnsupported, 9055},
    {code::kNoJpeg, 9056},
    {code::kNoLayerElement, 9059},
    {code::kNoCoordSys, 9070},
    {code::kNoLayers, 9071},
    {code::kNoServices, kNothing},
    {code::kTransport, kOwnText},
    {code::kNoConnection, kNoConnection, true},
    {code::kTimedOut, 9102},
    {code::kCutShort, 9103},
    {code::kRedirected, 9104},
    {code::kNotHttp, 9105},
    {code::kTooBig, 9106, true},
    {code::kEmptyReply, 9107},
    {code::kRefused, 9108, true},
    {code::kNoPassword, 9109},
    {code::kNotStored, 9096, true},
    {code::kUnreadableImage, kOwnText},
};

// Null when no dialogs are registered; the request then runs without progress and cannot be
// cancelled through a dialog.
std::unique_ptr<tMapServiceProgress> OpenProgress(QWidget* parent, int captionId)
{
    tMapServiceDialogs* dialogs = plat::Services::Find<tMapServiceDialogs>();
    return dialogs != nullptr ? dialogs->OpenProgress(parent, captionId) : nullptr;
}

/// Shows progress on the client while it lives.
class tProgressScope
{
public:
    tProgressScope(CMapServerBase& client, QWidget* parent, int captionId)
        : m_client(client)
        , m_progress(OpenProgress(parent, captionId))
    {
        if (m_progress != nullptr) {
            // The callback holds the address of this scope, which is why the scope can be neither
            // copied nor assigned.
            m_client.SetProgressCallback(
                [this](const tHttpProgress& progress) { return m_progress->Report(progress); });
        }
    }
    // Runs before m_progress is destroyed, so the callback is withdrawn while the dialog it
    // reports to still exists. It also clears the client's callback when no dialog was opened, so
    // one set earlier by other code does not survive the scope.
    ~tProgressScope() { m_client.SetProgressCallback({}); }
    tProgressScope(const tProgressScope&) = delete;
    tProgressScope& operator=(const tProgressScope&) = delete;

private:
    CMapServerBase& m_client;
    std::unique_ptr<tMapServiceProgress> m_progress;
};

std::string LocalTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream text;
    // The classic locale keeps the month name in English whatever the program's locale is.
    text.imbue(std::locale::classic());
    text << std::put_time(&local, "%H:%M:%S %B %d, %Y");
    return text.str();
}

}  // namespace

// User name and password are cut from the URL before it is stored, so m_url never holds them. An
// unknown server type leaves the proxy without a client and without a log. `quiet` only suppresses
// the question about logging; a log path in the registry is still used.
CMapServerProxy::CMapServerProxy(int serverType,
                                 const std::string& url,
                                 bool quiet,
                                 QObject* ownerWindow,
                                 tHttpLimits limits)
    : m_serverType(serverType)
    , m_url(WithoutUserInfo(url))
    , m_ownerWindow(ownerWindow)
    , m_limits(limits)
{
    if (!CreateClient()) {
        return;
    }
    if (const std::optional<std::string> log = OpenLog(!quiet)) {
        m_client->SetLogFile(*log);
        Log("Logging started - Proxy created OK at " + LocalTimeText() + " by "
            + QCoreApplication::applicationName().toStdString());
    }
}

// Takes over the choices but not the client or the loaded service information. Until CreateClient
// has run on the copy, GetServices and LoadServiceInfo answer kEFail, while SetCoordSys just
// remembers its argument.
CMapServerProxy::CMapServerProxy(const CMapServerProxy& other)
    : m_serverType(other.m_serverType)
    , m_url(other.m_url)
    , m_serviceName(other.m_serviceName)
    , m_coordSys(other.m_coordSys)
    , m_selectedLayers(other.m_selectedLayers)
    , m_layersExtent(other.m_layersExtent)
    , m_ownerWindow(other.m_ownerWindow)
    , m_limits(other.m_limits)
{}

CMapServerProxy::~CMapServerProxy()
{
    if (m_client != nullptr) {
        m_client->SetLogFile({});
        m_client.reset();
    }
}

// Replaces any client the proxy had; an unknown server type leaves none and answers false.
// Service, coordinate system and layers are not passed on to the new client here.
bool CMapServerProxy::CreateClient()
{
    QObject* owner = m_ownerWindow != nullptr ? m_ownerWindow : GetMessageOwner();
    switch (m_serverType) {
    case kArcIMS:
        m_client = std::make_unique<CArcIMSServer>(kAgent, owner, m_limits);
        break;
    case kOpenGIS:
        m_client = std::make_unique<COpenGISServer>(kAgent, owner, m_limits);
        break;
    default:
        m_client.reset();
        return false;
    }
    static_cast<void>(m_client->SetServerURL(m_url));  // the scheme only: no request
    // Captures nothing, so it does not depend on the proxy's lifetime. Without dialogs it answers
    // no credentials.
    m_client->SetCredentialsQuestion([](const tCredentialsPrompt& prompt) {
        tMapServiceDialogs* dialogs = plat::Services::Find<tMapServiceDialogs>();
        return dialogs != nullptr ? dialogs->AskCredentials(prompt, nullptr)
                                  : std::optional<plat::inet::HttpCredentials>();
    });
    return true;
}

void CMapServerProxy::SetOwnerWindow(QObject* ownerWindow)
{
    // Keeps the null as given, while the client gets the message owner in its place; a later
    // CreateClient then looks up the message owner of that moment.
    m_ownerWindow = ownerWindow;
    if (m_client != nullptr) {
        m_client->SetOwnerWindow(ownerWindow != nullptr ? ownerWindow : GetMessageOwner());
    }
}

void CMapServerProxy::Log(const std::string& line) const
{
    if (m_client != nullptr && m_client->IsLogging()) {
        m_client->GetSession().Log(line);
    }
}

std::int32_t CMapServerProxy::GetServices(std::vector<std::string>& services, QWidget* parent)
{
    services.clear();
    if (m_client == nullptr) {
        return kEFail;
    }
    tResult result;
    {
        // The inner block ends the progress scope before a failure is reported, so the progress
        // dialog is gone when the error message opens.
        const tProgressScope progress(*m_client, parent, tMapServiceDialogs::kCaptionServiceList);
        result = m_client->ListServices(services);
    }
    if (result.IsError()) {
        ReportResult(result, parent);
        return result.GetCode();
    }
    // A successful but empty list is an error for the caller, yet only the log tells of it: no
    // message is shown.
    if (services.empty()) {
        Log("**** no services - cannot continue");
        return code::kNoServices;
    }
    return 0;
}

// Sends nothing; a new name only makes the next LoadServiceInfo ask the server again, and the same
// name keeps what was loaded.
void CMapServerProxy::SetService(const std::string& name)
{
    if (name != m_serviceName) {
        m_serviceName = name;
        m_serviceInfoLoaded = false;
    }
}

std::int32_t CMapServerProxy::LoadServiceInfo(QWidget* parent, bool force)
{
    if (!force && m_serviceInfoLoaded) {
        return 0;
    }
    // Cleared before the request, so after a failure the next call tries again even without
    // `force`.
    m_serviceInfoLoaded = false;
    if (m_client == nullptr) {
        return kEFail;
    }
    tResult result;
    {
        const tProgressScope progress(*m_client, parent, tMapServiceDialogs::kCaptionServiceInfo);
        // A WMS client reads its capabilities, and m_serviceName plays no part; an ArcIMS client
        // is given the service name.
        if (auto* wms = dynamic_cast<COpenGISServer*>(m_client.get())) {
            result = wms->GetCapabilities();
        } else {
            result = m_client->SetService(m_serviceName);
        }
    }
    if (result.IsError()) {
        ReportResult(result, parent);
        return result.GetCode();
    }
    m_serviceInfoLoaded = true;
    return 0;
}

void CMapServerProxy::ListCoordSystems(std::vector<std::string>& coordSystems)
{
    coordSystems.clear();
    if (m_client != nullptr) {
        static_cast<void>(m_client->ListCoordSystems(coordSystems));  // the list says it
    }
}

std::int32_t CMapServerProxy::SetCoordSys(const std::string& coordSys)
{
    // Stored first, so the choice is remembered even without a client; a client that refuses it
    // clears it again.
    m_coordSys = coordSys;
    if (m_client == nullptr) {
        return 0;
    }
    const tResult result = m_client->SetCoordSys(coordSys);
    if (result.IsError()) {
        m_coordSys.clear();
        // The result's own text comes first here, the table only when there is none; ReportResult
        // asks the table first.
        const QString text =
            result.GetMessage().isEmpty() ? ResultText(result) : result.GetMessage();
        if (!text.isEmpty()) {
            static_cast<void>(CMessage::Error(text, GetMessageOwner()).Show());
        }
        return result.GetCode();
    }
    // Called for its effect on the client: GetSelectedLayers and GetLayersExtent read Layers(),
    // which loads nothing.
    static_cast<void>(m_client->ListLayers());
    return 0;
}

// Joins the request names with commas, the form SelectLayers takes, and remembers the text in
// m_selectedLayers, which becomes empty when there is no client.
std::string CMapServerProxy::GetSelectedLayers()
{
    std::string names;
    if (m_client != nullptr) {
        for (const tMapServerLayer& layer : m_client->Layers()) {
            if (layer.selected == 0) {
                continue;
            }
            if (!names.empty()) {
                names += ',';
            }
            names += layer.requestName;
        }
    }
    m_selectedLayers = names;
    return names;
}

// Replaces the whole selection. Names that match are selected even when others do not, and the
// code kNoLayers then tells that at least one was missing. With no names or no layers the client's
// selection stays as it was.
std::int32_t CMapServerProxy::SelectLayers(const std::string& names)
{
    m_selectedLayers = names;
    if (m_client == nullptr || names.empty()) {
        return code::kNoLayers;
    }
    // A copy: the marks reach the client, and its image requests, only through SetLayers below.
    std::vector<tMapServerLayer> layers = m_client->ListLayers();
    if (layers.empty()) {
        return code::kNoLayers;
    }
    for (tMapServerLayer& layer : layers) {
        layer.selected = 0;
    }
    std::int32_t result = 0;
    std::size_t start = 0;
    // For "a,b" the names start at 0 and 2; the missing last comma counts as 3, the length, so
    // start becomes 4 and the loop ends. The `<=` makes a trailing comma yield one more, empty
    // name, which normally matches no layer.
    while (start <= names.size()) {
        const std::size_t comma = std::min(names.find(',', start), names.size());
        const std::string name = names.substr(start, comma - start);
        bool found = false;
        for (tMapServerLayer& layer : layers) {
            if (layer.requestName == name) {
                layer.selected = 1;
                found = true;
                break;
            }
        }
        if (!found) {
            result = code::kNoLayers;
        }
        start = comma + 1;
    }
    m_client->SetLayers(std::move(layers));
    return result;
}

// Answers false, with `extent` untouched, for a layer whose extent is unknown, has no width or
// height, or has a corner not valid in `system`. `fromLatLon` is only ever set to true, so the
// caller must start it at false and can collect it over several layers.
bool CMapServerProxy::LayerExtent(const tMapServerLayer& layer,
                                  const CtCoordinateSystem& system,
                                  bool degreesInGeographic,
                                  tExtents& extent,
                                  bool* fromLatLon)
{
    double x1 = std::min(layer.minX, layer.maxX);
    double x2 = std::max(layer.minX, layer.maxX);
    double y1 = std::min(layer.minY, layer.maxY);
    double y2 = std::max(layer.minY, layer.maxY);
    // After the sorting an unknown side, 1e308, is always the larger of its pair, so testing x2
    // and y2 is enough.
    if (!std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(y1) || !std::isfinite(y2)
        || x2 >= tMapServerLayer::kUnknown || y2 >= tMapServerLayer::kUnknown) {
        return false;
    }
    const bool degrees = ClassifyLatLonPairs(x1, y1, x2, y2) == 1;
    if (layer.extentInDegrees != 0) {
        // Set before the conversion is tried, so it also reports a layer whose corners then fail
        // to convert.
        if (fromLatLon != nullptr) {
            *fromLatLon = true;
        }
        if (degrees) {
            DegreesToRadians2(x1, y1);
            DegreesToRadians2(x2, y2);
        }
        if (!ConvertCornersToSystemCoords(system, x1, y1, x2, y2)) {
            return false;
        }
    } else if (degreesInGeographic && system.IsGeographic() && degrees) {
        // The extent is already in the coordinates of `system`; only a caller that asks for it
        // gets degree values turned into radians. GetLayersExtent does not ask.
        DegreesToRadians2(x1, y1);
        DegreesToRadians2(x2, y2);
    }
    if (x1 == x2 || y1 == y2 || !IsPointValidInSystem(system, x1, y1)
        || !IsPointValidInSystem(system, x2, y2)) {
        return false;
    }
    extent.Set(x1, y1, x2, y2);
    extent.Normalize(0);
    return true;
}

// Unites the extents of the selected layers, skipping those LayerExtent refuses, and remembers the
// result. The warning comes once, however many layers were converted.
tExtents CMapServerProxy::GetLayersExtent(const CtCoordinateSystem& system, bool warn)
{
    tExtents all(1);
    bool converted = false;
    if (m_client != nullptr) {
        for (const tMapServerLayer& layer : m_client->Layers()) {
            tExtents one;
            if (layer.selected != 0 && LayerExtent(layer, system, false, one, &converted)) {
                all.IncludeExtents(one);
            }
        }
    }
    if (converted && warn) {
        static_cast<void>(
            CMessage::Warning(LoadResString(kExtentConverted), GetMessageOwner()).Show());
    }
    m_layersExtent = all;
    return all;
}

std::string CMapServerProxy::GetDisplayName() const
{
    std::string name = m_url.starts_with("http://") ? m_url : "http://" + m_url;
    if (m_serverType == kArcIMS) {
        if (!name.ends_with('/')) {
            name += '/';
        }
        name += ", " + m_serviceName;
    }
    return name;
}

// An empty text means that nothing is to be shown, as for success or a cancelled request.
QString CMapServerProxy::ResultText(const tResult& result)
{
    const std::int32_t resultCode = result.GetCode();
    if (resultCode == 0) {
        return {};
    }
    for (const tResultText& row : kResultTexts) {
        if (row.code != resultCode) {
            continue;
        }
        if (row.textId == kOwnText) {
            // Leaves the loop for the last line, where a result without a text of its own falls
            // back to string 9044.
            break;
        }
        if (row.textId == kNothing) {
            return {};
        }
        QString text = LoadResString(row.textId);
        // A string with %1 takes the result's text inside; one without it gets the text on a new
        // line, and only when there is one.
        if (row.withOwn && text.contains(QLatin1String("%1"))) {
            text = FormatMessage(text, {result.GetMessage()});
        } else if (row.withOwn && !result.GetMessage().isEmpty()) {
            text += QStringLiteral("\n") + result.GetMessage();
        }
        return text;
    }
    return result.GetMessage().isEmpty() ? LoadResString(kNoConnection) : result.GetMessage();
}

void CMapServerProxy::ReportResult(const tResult& result, QWidget* parent)
{
    if (!result.IsError()) {
        return;
    }
    if (result.GetCode() == code::kHtmlReply && m_client != nullptr) {
        // The page stands in for a message. It is deleted as soon as ShowHtmlReply returns, or at
        // once without dialogs. With no page held, the kNothing row of the table keeps the failure
        // silent.
        const std::string page = m_client->GetReplyFile();
        if (!page.empty()) {
            Log("received HTML file " + page);
            if (tMapServiceDialogs* dialogs = plat::Services::Find<tMapServiceDialogs>()) {
                dialogs->ShowHtmlReply(page, parent);
            }
            m_client->DeleteReplyFile();
            return;
        }
    }
    const QString text = ResultText(result);
    if (text.isEmpty()) {
        return;
    }
    Log(text.toStdString());
    static_cast<void>(CMessage::Error(text, GetMessageOwner()).Show());
}

std::optional<std::string> CMapServerProxy::OpenLog(bool ask)
{
    CtRegistry registry(QStringLiteral("Wendelmoor"), QStringLiteral("Common"));
    return OpenLog(ask, registry);
}

// Answers the log's path when logging is on and the file can be opened, else none. With `ask`, the
// user is asked once per run whether to turn logging off; agreeing empties the registry value.
std::optional<std::string> CMapServerProxy::OpenLog(bool ask, CtRegistry& registry)
{
    const QString name = QStringLiteral("IMS Logging");
    std::string path = registry.GetString({}, name).toStdString();
    if (path.size() >= kLoggingValueBytes) {
        path.resize(kLoggingValueBytes - 1);
    }
    const bool on = !path.empty();
    if (ask && !s_loggingAsked.load()) {
        // Returns before the question counts as asked, so a path entered later in the same run
        // still brings it up.
        if (!on) {
            return std::nullopt;
        }
        s_loggingAsked.store(true);
        tMapServiceDialogs* dialogs = plat::Services::Find<tMapServiceDialogs>();
        if (dialogs != nullptr && dialogs->AskLoggingOff() != 0) {
            static_cast<void>(registry.SetString({}, name, QString()));  // a failed write: on
                                                                         // again next run
            return std::nullopt;
        }
    }
    if (!on) {
        return std::nullopt;
    }
    // Only tests that the path can be written, creating a missing file readable and writable by
    // its owner alone; the client gets the path, not this descriptor. Without O_TRUNC an existing
    // log keeps its contents.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return std::nullopt;
    }
    ::close(fd);
    return path;
}

// The next OpenLog with `ask` puts the question again, provided a path is set.
void CMapServerProxy::ForgetLoggingQuestion()
{
    s_loggingAsked.store(false);
}

std::string CMapServerProxy::WithoutUserInfo(const std::string& url)
{
    const auto scheme = url.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const auto end = url.find_first_of("/?#", start);
    // Searches backwards from the end of the host part, so a password containing @ is removed
    // whole: "a:b@c@host/d" becomes "host/d". An @ after the first slash, as in "host/a@b", is
    // left alone.
    const auto at = url.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at == std::string::npos || at < start) {
        return url;
    }
    return url.substr(0, start) + url.substr(at + 1);
}
