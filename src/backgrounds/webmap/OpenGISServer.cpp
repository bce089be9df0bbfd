/*
 * Fetches a map server's capabilities document, picks coordinate systems and layers out of it, and
 * asks for map images by URL. GetCapabilities queues one request and waits; OnCapabilitiesReply
 * parses the reply, stores the result and clears busy. LoadCoordSystems and LoadLayers read the
 * parsed document, and fetch it first when the loaded flag is down. Map requests work from a copy
 * of the published choice, and OnMapReply turns a finished one into a posted result that carries
 * the request's tag.
 */
#include "backgrounds/webmap/OpenGISServer.h"

#include "backgrounds/webmap/FileSniffer.h"
#include "backgrounds/webmap/WmsCapabilities.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace {

namespace code = map_server_result;

/// "Line %1, column %2: %3": where the parser stopped, and why.
constexpr int kParseErrorAt = 9111;

// A capabilities reply the session takes is read whole.
static_assert(CWmsCapabilities::kMaxReplyBytes >= CMapServerBase::kLongestTextReply);

// Commas separate the BBOX values, so a decimal comma from the user's locale must not get into
// this text. With six decimals, 0.5 is written as 0.500000.
std::string Number(double value)
{
    return CMapServerBase::FixedText(value, 6);
}

/// A map area and size a server can draw: finite, not flat, some pixels.
bool IsDrawable(double maxY, double minY, double minX, double maxX, int height, int width)
{
    // The finite tests can't be dropped: NaN compares unequal to everything, so maxX != minX alone
    // would let it through. Corners in reverse order pass, since only equal ones count as flat.
    return std::isfinite(maxY) && std::isfinite(minY) && std::isfinite(minX) && std::isfinite(maxX)
           && maxX != minX && maxY != minY && height > 0 && width > 0;
}

// The ranges are spelled out so that the answer doesn't depend on the locale. Bytes from 0x80 up
// are not kept, while the colon is, so "EPSG:4326" goes through unchanged.
bool IsKeptInQuery(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
           || c == '.' || c == '_' || c == '~' || c == ':';
}

}  // namespace

COpenGISServer::COpenGISServer(const std::string& agent, QObject* ownerWindow, tHttpLimits limits)
    : CMapServerBase(agent, ownerWindow, limits)
{}

COpenGISServer::~COpenGISServer()
{
    // Must run here and not be left to the base's destructor: by then m_capabilities is destroyed
    // and a completion no longer reaches this class's OnRequestComplete.
    ShutDown();
}

std::string COpenGISServer::WithQuery(const std::string& serverUrl)
{
    const auto query = serverUrl.find('?');
    if (query == std::string::npos) {
        return serverUrl + "?";
    }
    // A '?' was found, so the text isn't empty and back() is valid. "wms" becomes "wms?",
    // "wms?map=a" becomes "wms?map=a&", and "wms?" stays as it is.
    const char last = serverUrl.back();
    return last == '?' || last == '&' ? serverUrl : serverUrl + "&";
}

std::string COpenGISServer::Escaped(const std::string& value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(value.size());
    for (const char c : value) {
        // Without the cast a char above 0x7F could be negative, and the shift below would index
        // outside kHex. The UTF-8 bytes C3 A9 come out as "%C3%A9", a space as "%20".
        const auto byte = static_cast<unsigned char>(c);
        if (IsKeptInQuery(byte)) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        }
    }
    return escaped;
}

std::string COpenGISServer::CapabilitiesUrl(const std::string& serverUrl)
{
    return WithQuery(serverUrl) + "WMTVER=1.0.1&REQUEST=capabilities";
}

std::string COpenGISServer::MapUrl(const std::string& serverUrl,
                                   const std::vector<tMapServerLayer>& layers,
                                   const std::string& coordSys,
                                   const tImageFrame& frame)
{
    std::string names;
    for (const tMapServerLayer& layer : layers) {
        if (layer.selected == 0) {
            continue;
        }
        if (!names.empty()) {
            names += ',';
        }
        // Each name is escaped by itself, before joining: a comma inside a name becomes "%2C", and
        // only the commas between names stay as separators.
        names += Escaped(layer.requestName);
    }
    // BBOX runs minX, minY, maxX, maxY, unlike the argument order of the image requests, which
    // starts with maxY. With no selected layer LAYERS would be empty; SendImageRequest rules that
    // out before it calls this.
    return WithQuery(serverUrl) + "WMTVER=1.0.0&REQUEST=map&LAYERS=" + names
           + "&STYLES=&SRS=" + Escaped(coordSys) + "&BBOX=" + Number(frame.minX) + ","
           + Number(frame.minY) + "," + Number(frame.maxX) + "," + Number(frame.maxY)
           + "&WIDTH=" + std::to_string(static_cast<int>(frame.width))
           + "&HEIGHT=" + std::to_string(static_cast<int>(frame.height)) + "&FORMAT=JPEG";
}

tResult COpenGISServer::GetCapabilities()
{
    Log("*** OpenGIS GetCapabilities");
    // The flag and the layers are dropped before the request goes out, so a failed load leaves no
    // layers of an earlier document behind. The user's layers come back only through LoadLayers.
    m_capabilitiesLoaded = false;
    m_layers.clear();
    m_layersValid = false;
    const std::string url = CapabilitiesUrl(m_serverUrl);
    Log("    URL: " + LoggedUrl(url));
    // A failure of an earlier request says nothing about this one.
    SetFailed(false);
    // Busy is raised before queueing. The other way round, a quick reply could clear it first, and
    // it would then stay raised with nothing left to clear it.
    SetBusy(true);
    static_cast<void>(QueueRequest(url, {}, 0, tMapServerRequest::kWmsCapabilities));
    tResult result = WaitForCompletion();
    // The result covers the parse as well as the transfer, because OnCapabilitiesReply stores what
    // ParseCapabilities returned. A document that arrived but was refused therefore doesn't count
    // as loaded.
    m_capabilitiesLoaded = !result.IsError();
    PublishChoice();
    Log("*** OpenGIS GetCapabilities end");
    return result;
}

tResult COpenGISServer::OnServerChanged()
{
    // Nothing is fetched here. Lowering the flag makes the next LoadCoordSystems or LoadLayers
    // request the capabilities again.
    m_capabilitiesLoaded = false;
    return {};
}

tResult COpenGISServer::GetServices()
{
    // There is no service list to ask for, so this sends no request and only repeats the result
    // stored last.
    return GetStoredResult();
}

tResult COpenGISServer::GetServiceInfo()
{
    return GetStoredResult();
}

tResult COpenGISServer::LoadCoordSystems()
{
    m_coordSystemsValid = false;
    if (!m_capabilitiesLoaded) {
        tResult loaded = GetCapabilities();
        if (loaded.IsError()) {
            return loaded;
        }
    }
    m_coordSystems.clear();
    // The set drops repeated codes and sorts the rest, so the list has a fixed order whatever the
    // order in the document.
    std::set<std::string> codes;
    if (m_capabilities != nullptr && m_capabilities->CollectCoordinateSystems(codes)
        && !codes.empty()) {
        m_coordSystems.assign(codes.begin(), codes.end());
        m_coordSystemsValid = true;
        return {};
    }
    return tResult(code::kNoCoordSys);
}

tResult COpenGISServer::CheckCoordSys()
{
    // Refuses only when the server offers exactly one system and the choice is another. With
    // several systems, or none loaded, the choice passes unchecked here.
    if (m_coordSystems.size() == 1 && m_coordSys != m_coordSystems.front()) {
        return tResult(code::kNotOnlyCoordSys);
    }
    return {};
}

// Returns success even without layers: the failure is put in the stored result and shows in
// m_layersValid. A caller that looks only at the returned value won't notice it.
tResult COpenGISServer::LoadLayers()
{
    if (!m_capabilitiesLoaded) {
        static_cast<void>(GetCapabilities());  // an empty layer list says it
    }
    m_layers.clear();
    m_layersValid = false;
    std::vector<std::unique_ptr<tMapServerLayer>> built;
    if (m_capabilities != nullptr && m_capabilities->BuildLayerList(m_coordSys, built)) {
        for (const auto& layer : built) {
            // The layers are copied out of the built list, so m_layers doesn't depend on it once
            // this method ends.
            m_layers.push_back(*layer);
        }
        m_layersValid = true;
    } else {
        StoreResult(tResult(code::kNoLayers));
    }
    PublishChoice();
    return {};
}

int COpenGISServer::SendImageRequest(const char* what,
                                     double maxY,
                                     double minY,
                                     double minX,
                                     double maxX,
                                     int height,
                                     int width,
                                     bool sync)
{
    Log(std::string("*** OpenGIS ") + what + ": " + Number(maxY) + " " + Number(minX) + " "
        + Number(minY) + " " + Number(maxX) + " " + std::to_string(height) + " "
        + std::to_string(width));
    // The drawing thread asks too: the choice is a copy, taken once.
    const tRequestChoice choice = GetRequestChoice();
    // Returning 0 means that nothing was queued and no result will follow for this call; callers
    // must treat it as "no request", not as a tag.
    if (!choice.HasSelectedLayers()) {
        Log("*** OpenGIS ImageRequest: no layers");
        return 0;
    }
    if (!IsDrawable(maxY, minY, minX, maxX, height, width)) {
        Log("*** OpenGIS ImageRequest: no area to draw");
        return 0;
    }
    // The extent and size travel with the request: a newer request never
    // changes the world file of an older one.
    tImageFrame frame;
    frame.minX = minX;
    frame.minY = minY;
    frame.maxX = maxX;
    frame.maxY = maxY;
    frame.height = height;
    frame.width = width;
    const std::string url = MapUrl(choice.serverUrl, choice.layers, choice.coordSys, frame);
    Log("    URL: " + LoggedUrl(url));
    return QueueRequest(url, {}, 0, tMapServerRequest::kWmsMap, frame, sync);
}

int COpenGISServer::ImageRequest(double maxY,
                                 double minY,
                                 double minX,
                                 double maxX,
                                 int height,
                                 int width)
{
    return SendImageRequest("ImageRequest", maxY, minY, minX, maxX, height, width, false);
}

tMapServerResult COpenGISServer::ImageRequestSync(double maxY,
                                                  double minY,
                                                  double minX,
                                                  double maxX,
                                                  int height,
                                                  int width)
{
    tMapServerResult answer;
    // The tests of SendImageRequest are made here first, because its 0 can't tell missing layers
    // from a bad area, and the synchronous caller gets a result for each.
    if (!GetRequestChoice().HasSelectedLayers()) {
        Log("*** OpenGIS ImageRequestSync: no layers");
        answer.result = tResult(code::kNoLayers);
        return answer;
    }
    if (!IsDrawable(maxY, minY, minX, maxX, height, width)) {
        Log("*** OpenGIS ImageRequestSync: no area to draw");
        answer.result = tResult(QStringLiteral("The map area to fetch is not valid."), kEFail);
        return answer;
    }
    const int tag =
        SendImageRequest("ImageRequestSync", maxY, minY, minX, maxX, height, width, true);
    // Still possible after the tests above: SendImageRequest takes a fresh copy of the choice, and
    // the layers may have been deselected in between.
    if (tag == 0) {
        answer.result = tResult(code::kNoLayers);
        return answer;
    }
    answer = WaitForImage(tag);
    Log("*** OpenGIS ImageRequestSync end");
    return answer;
}

tResult COpenGISServer::ParseCapabilities(const std::string& replyFile)
{
    // The old document goes first, so a reply that can't be opened or parsed leaves none, and the
    // readers' null tests then report no systems or layers.
    m_capabilities.reset();
    GetSession().SetProgress(0, 7, 0, {});
    std::FILE* file = std::fopen(replyFile.c_str(), "rb");
    if (file == nullptr) {
        return tResult(code::kNotReadable);
    }
    auto capabilities = std::make_unique<CWmsCapabilities>(file);
    // Closed before the first question to the reader, so the constructor has to finish all reading
    // from the file.
    std::fclose(file);
    if (!capabilities->IsValid() || capabilities->GetDocument() == nullptr) {
        // The parser's reason, where it stopped (a document nested deeper
        // than it reads, say).
        std::string message;
        std::uint32_t line = 0;
        std::uint32_t column = 0;
        if (!capabilities->GetParseError(message, line, column)) {
            return tResult(code::kNotReadable);
        }
        return tResult(FormatMessage(LoadResString(kParseErrorAt),
                                     {QString::number(line), QString::number(column),
                                      QString::fromStdString(message)})
                           .trimmed(),
                       code::kNotReadable);
    }
    const std::uint32_t status = capabilities->Check();
    // The document is kept whatever Check said; its status goes back as the result and decides
    // whether the capabilities count as loaded.
    m_capabilities = std::move(capabilities);
    return status == 0 ? tResult() : tResult(static_cast<std::int32_t>(status));
}

void COpenGISServer::OnRequestComplete(const tHttpCompletion& completion,
                                       const tMapServerRequest& request)
{
    switch (request.kind) {
    case tMapServerRequest::kWmsMap:
        OnMapReply(completion, request);
        break;
    case tMapServerRequest::kWmsCapabilities:
        OnCapabilitiesReply(completion);
        break;
    default:
        break;
    }
}

void COpenGISServer::OnMapReply(const tHttpCompletion& completion, const tMapServerRequest& request)
{
    const int number = completion.requestNumber;
    tMapServerResult posted;
    posted.tag = request.tag;
    switch (completion.state) {
    case tHttpCompletion::kFirstData: {
        const std::string world = WorldFileName(completion.replyFile);
        // The world file is written at the first data, from the frame stored with this request. A
        // failure is only logged, and the image still goes on.
        if (!WriteWorldFile(completion.replyFile, request.frame)) {
            Log("    Image req, world file not written: " + world);
        }
        Log("    Image req, data available, name: " + world);
        // The request stays open: nothing is posted and busy stays raised until it completes or
        // fails.
        return;
    }
    case tHttpCompletion::kComplete:
        Log("    Image req, complete, type: " + std::to_string(completion.contentKind));
        if (completion.contentKind == tFileSniffer::kJpeg) {
            posted.result = completion.result;
            if (!posted.result.IsError()) {
                // The file name is handed on only with a good result; in the error case the file
                // is dropped, so the owner never gets a name for it.
                posted.imageFile = completion.replyFile;
            } else {
                DropReplyFile(completion.replyFile);
            }
        } else if (completion.contentKind == tFileSniffer::kXml
                   || completion.contentKind == tFileSniffer::kHtml) {
            // An exception report or a page: held for the proxy to show.
            HoldReplyFile(completion.replyFile);
            posted.result = tResult(code::kHtmlReply);
        } else {
            // No JPEG, so no image: the owner hears of it rather than
            // getting a success without a file.
            DropReplyFile(completion.replyFile);
            posted.result = tResult(code::kOtherContent);
        }
        break;
    case tHttpCompletion::kFailed:
        Log("    Image request fail");
        SetFailed(true);
        DropReplyFile(completion.replyFile);
        posted.result = code::FromCompletion(completion);
        break;
    default:
        return;
    }
    // The result is stored before the move empties it. Busy falls last, so whoever waits for that
    // finds the result in place and the request removed.
    StoreResult(posted.result);
    RemoveRequest(number);
    PostResult(std::move(posted));
    SetBusy(false);
}

void COpenGISServer::OnCapabilitiesReply(const tHttpCompletion& completion)
{
    const int number = completion.requestNumber;
    if (completion.state == tHttpCompletion::kFailed) {
        Log("    Capab request fail");
        SetFailed(true);
        DropReplyFile(completion.replyFile);
        StoreResult(code::FromCompletion(completion));
        RemoveRequest(number);
        SetBusy(false);
        return;
    }
    // Progress states leave the request queued; only completion or failure removes it and clears
    // busy.
    if (completion.state != tHttpCompletion::kComplete) {
        return;
    }
    Log("    Capab req, complete, type: " + std::to_string(completion.contentKind)
        + " name: " + completion.replyFile);
    if (completion.contentKind == tFileSniffer::kXml) {
        tResult parsed = ParseCapabilities(completion.replyFile);
        // The parsed document is in memory by now, so the file can go. An HTML page is held
        // instead, because it is still to be shown.
        DropReplyFile(completion.replyFile);
        StoreResult(std::move(parsed));
    } else if (completion.contentKind == tFileSniffer::kHtml) {
        HoldReplyFile(completion.replyFile);
        StoreResult(tResult(code::kHtmlReply));
    } else {
        DropReplyFile(completion.replyFile);
        StoreResult(tResult(code::kOtherContent));
    }
    // Unlike a map reply, nothing is posted: GetCapabilities is waiting and takes the result from
    // there.
    RemoveRequest(number);
    SetBusy(false);
}
