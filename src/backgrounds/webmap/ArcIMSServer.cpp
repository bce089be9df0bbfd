/*
 * Talks to an ArcIMS map server by sending ArcXML bodies over HTTP and picking values out of the
 * replies by plain text search, without an XML parser. GetServices and GetServiceInfo queue one
 * request and wait, while OnCatalogReply fills the shared lists; LoadCoordSystems and LoadLayers
 * then only hand back the stored result, so GetServiceInfo has to run before them. An image takes
 * two requests under one tag: the first reply names an address and an extent, and the second
 * fetches the file. ImageRequest returns that tag to its caller, and ImageRequestSync waits on it.
 */
#include "backgrounds/webmap/ArcIMSServer.h"

#include "backgrounds/webmap/FileSniffer.h"

#include <cctype>
#include <charconv>

namespace {

namespace code = map_server_result;

std::string Number(double value)
{
    return CMapServerBase::FixedText(value, 6);
}

/// A decimal number at the start of `text` (blanks, a sign and an opening
/// quote allowed), as "%lf" reads one in the C locale; `value` is kept when
/// there is none.
void ReadNumber(const std::string& text, std::size_t start, double& value)
{
    // With the input "-12.5" in double quotes, the scan steps over the opening quote and
    // from_chars stops at the closing one, giving -12.5.
    std::size_t at = start;
    while (at < text.size()
           && (std::isspace(static_cast<unsigned char>(text[at])) != 0 || text[at] == '"')) {
        ++at;
    }
    // std::from_chars accepts a minus sign but not a plus sign, so a plus has to be stepped over
    // by hand.
    if (at < text.size() && text[at] == '+') {
        ++at;
    }
    double read = 0.0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), read);
    // The result goes through a local first, so a missing or out-of-range number leaves the
    // caller's value as it was. ParseImageReply relies on this to keep the requested extent.
    if (error == std::errc() && end != text.data() + at) {
        value = read;
    }
}

// Accepts an address that starts with the seven characters of the http scheme, in upper or lower
// case, and has at least one more after them; hence the minimum of 8. An https address fails,
// because its fifth character is already different from the colon expected there.
bool IsHttpUrl(const std::string& url)
{
    if (url.size() < 8) {
        return false;
    }
    std::string scheme = url.substr(0, 7);
    for (char& c : scheme) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme == "http://";
}

}  // namespace

CArcIMSServer::CArcIMSServer(const std::string& agent, QObject* ownerWindow, tHttpLimits limits)
    : CMapServerBase(agent, ownerWindow, limits)
{}

CArcIMSServer::~CArcIMSServer()
{
    // Done here and not left to the base destructor: by the time that one runs, this part of the
    // object is gone and virtual calls no longer reach this class.
    ShutDown();
}

std::string CArcIMSServer::ServiceUrl(const std::string& service) const
{
    return ServiceUrl(m_serverUrl, service);
}

// Takes the server address as an argument so that SendImageRequest can pass its copied choice
// instead of reading m_serverUrl. The three parts are joined as they are, with no separator added.
std::string CArcIMSServer::ServiceUrl(const std::string& serverUrl, const std::string& service)
{
    return serverUrl + kServicePath + service;
}

std::string CArcIMSServer::ServicesBody()
{
    return "<GETCLIENTSERVICES/>\n";
}

std::string CArcIMSServer::ServiceInfoBody()
{
    // Envelopes are asked for because ParseServiceInfo reads each layer's extent from the reply;
    // renderers and fields are turned off, and nothing here reads them.
    return "<ARCXML version=\"1.0\">\n"
           "<REQUEST>\n"
           "<GET_SERVICE_INFO envelope=\"true\" renderer=\"false\" fields=\"false\" "
           "extensions=\"true\" />"
           "</REQUEST>\n"
           "</ARCXML>\n";
}

std::string CArcIMSServer::ImageBody(const tImageFrame& frame,
                                     const std::vector<tMapServerLayer>& layers)
{
    std::string body = "<ARCXML version=\"1.0\">\n<REQUEST>\n<GET_IMAGE>\n<PROPERTIES>\n";
    body += "<ENVELOPE minx=\"" + Number(frame.minX) + "\" miny=\"" + Number(frame.minY)
            + "\" maxx=\"" + Number(frame.maxX) + "\" maxy=\"" + Number(frame.maxY) + "\" />\n";
    body += "<IMAGESIZE width=\"" + std::to_string(static_cast<int>(frame.width)) + "\" height=\""
            + std::to_string(static_cast<int>(frame.height)) + "\" />\n";
    // Layers that are not selected are still listed, with visible set to false, so the server is
    // told about both states. With no layers at all the whole LAYERLIST element is left out.
    if (!layers.empty()) {
        body += "<LAYERLIST>\n";
        for (const tMapServerLayer& layer : layers) {
            body += "<LAYERDEF id=\"" + layer.requestName + "\"\nvisible=\"";
            body += layer.selected != 0 ? "true\"/>\n" : "false\"/>\n";
        }
        body += "</LAYERLIST>\n";
    }
    body += "<OUTPUT type=\"JPG\" />\n<BACKGROUND color=\"255,255,255\" "
            "/>\n</PROPERTIES>\n</GET_IMAGE>\n"
            "</REQUEST>\n</ARCXML>\n";
    return body;
}

tResult CArcIMSServer::OnServerChanged()
{
    return {};
}

tResult CArcIMSServer::GetServices()
{
    Log("*** ArcIMS GetServices");
    // ParseServices only appends, so without this a second call would list the earlier names
    // again.
    m_services.clear();
    const std::string url = ServiceUrl(kCatalogService);
    Log("    URL: " + LoggedUrl(url));
    SetBusy(true);
    static_cast<void>(
        QueueRequest(url, ServicesBody(), NextTag(), tMapServerRequest::kArcImsServices));
    tResult result = WaitForCompletion();
    // OnCatalogReply sets this flag from the parse alone; setting it again from the final result
    // also covers replies that never got as far as parsing.
    m_servicesValid = !result.IsError();
    Log("*** ArcIMS GetServices end");
    return result;
}

tResult CArcIMSServer::GetServiceInfo()
{
    Log("*** ArcIMS GetServiceInfo");
    // Layers and systems are appended by ParseServiceInfo, so both lists must start empty. The
    // chosen system goes too, since it belonged to the service described before.
    m_layers.clear();
    m_coordSystems.clear();
    m_coordSys.clear();
    const std::string url = ServiceUrl(m_serviceName);
    Log("    URL: " + LoggedUrl(url));
    SetFailed(false);
    SetBusy(true);
    static_cast<void>(
        QueueRequest(url, ServiceInfoBody(), NextTag(), tMapServerRequest::kArcImsServiceInfo));
    tResult result = WaitForCompletion();
    // Comes after the wait because the layers that go into image requests are known only once the
    // reply has been parsed. It runs on an error as well.
    PublishChoice();
    Log("*** ArcIMS GetServiceInfo end");
    return result;
}

tResult CArcIMSServer::LoadCoordSystems()
{
    // Sends nothing: the GetServiceInfo reply already carried the coordinate system, so this
    // reports how that request ended.
    return GetStoredResult();
}

tResult CArcIMSServer::CheckCoordSys()
{
    // The check bites only when exactly one system is listed. With a list holding just "A", a
    // choice of "A" passes and any other choice, or none, is an error; with an empty list
    // everything passes. ParseServiceInfo adds at most one system per reply.
    if (m_coordSystems.size() == 1 && m_coordSys != m_coordSystems.front()) {
        return tResult(QStringLiteral("Must select the dafault coordinate system for ArcIMS"),
                       kEFail);
    }
    return {};
}

tResult CArcIMSServer::LoadLayers()
{
    // As with LoadCoordSystems, the layers came with the service information, so only the stored
    // result is returned.
    return GetStoredResult();
}

// Shared by both image calls, which differ in the log label and the sync flag. The order of the
// sides is easy to mix up, as they are all doubles: an area with x from 10 to 20 and y from 50 to
// 60 is passed as 60, 50, 10, 20, then height before width. The log line uses another order: maxY,
// minX, minY, maxX.
int CArcIMSServer::SendImageRequest(const char* what,
                                    double maxY,
                                    double minY,
                                    double minX,
                                    double maxX,
                                    int height,
                                    int width,
                                    bool sync)
{
    Log(std::string(what) + ": " + Number(maxY) + " " + Number(minX) + " " + Number(minY) + " "
        + Number(maxX) + " " + std::to_string(height) + " " + std::to_string(width));
    tImageFrame frame;
    frame.minX = minX;
    frame.minY = minY;
    frame.maxX = maxX;
    frame.maxY = maxY;
    frame.height = height;
    frame.width = width;
    // The drawing thread asks too: the choice is a copy, taken once.
    const tRequestChoice choice = GetRequestChoice();
    const std::string url = ServiceUrl(choice.serverUrl, choice.serviceName);
    const std::string body = ImageBody(frame, choice.layers);
    Log("    URL: " + LoggedUrl(url));
    Log("    data " + body);
    const int tag = NextTag();
    // The frame travels with the request, so OnImageReply can start from the requested extent and
    // size when it reads what the server says it drew.
    static_cast<void>(QueueRequest(url, body, tag, tMapServerRequest::kArcImsImage, frame, sync));
    return tag;
}

int CArcIMSServer::ImageRequest(double maxY,
                                double minY,
                                double minX,
                                double maxX,
                                int height,
                                int width)
{
    return SendImageRequest("ArcIMS ImageRequest", maxY, minY, minX, maxX, height, width, false);
}

tMapServerResult CArcIMSServer::ImageRequestSync(double maxY,
                                                 double minY,
                                                 double minX,
                                                 double maxX,
                                                 int height,
                                                 int width)
{
    const int tag =
        SendImageRequest("ArcIMS ImageRequestSync", maxY, minY, minX, maxX, height, width, true);
    // One wait covers both HTTP steps, because OnImageReply queues the fetch of the file under the
    // tag of the first request.
    tMapServerResult answer = WaitForImage(tag);
    Log("*** ArcIMS ImageRequestSync end");
    return answer;
}

void CArcIMSServer::Finish(int number)
{
    RemoveRequest(number);
    SetBusy(false);
}

// The single way out for an image request, good or bad: the outcome is stored and posted before
// Finish removes the request and clears the busy state. An empty file name goes with the outcomes
// that have no image.
void CArcIMSServer::PostAndFinish(const tMapServerRequest& request,
                                  int number,
                                  tResult result,
                                  std::string file)
{
    // Must stay ahead of the std::move below, which leaves result without a dependable value.
    StoreResult(result);
    tMapServerResult posted;
    posted.tag = request.tag;
    posted.result = std::move(result);
    posted.imageFile = std::move(file);
    PostResult(std::move(posted));
    Finish(number);
}

void CArcIMSServer::OnRequestComplete(const tHttpCompletion& completion,
                                      const tMapServerRequest& request)
{
    // Image requests pass through two handlers in turn, while both catalog kinds share one and are
    // told apart there. Requests of other kinds are ignored.
    switch (request.kind) {
    case tMapServerRequest::kArcImsImage:
        OnImageReply(completion, request);
        break;
    case tMapServerRequest::kArcImsImageFetch:
        OnImageFetched(completion, request);
        break;
    case tMapServerRequest::kArcImsServices:
    case tMapServerRequest::kArcImsServiceInfo:
        OnCatalogReply(completion, request);
        break;
    default:
        break;
    }
}

void CArcIMSServer::OnImageReply(const tHttpCompletion& completion,
                                 const tMapServerRequest& request)
{
    const int number = completion.requestNumber;
    if (completion.state == tHttpCompletion::kFailed) {
        Log("    Image req, failure");
        SetFailed(true);
        PostAndFinish(request, number, code::FromCompletion(completion));
        return;
    }
    // Progress states are of no use here, as the reply is parsed only when it is whole.
    if (completion.state != tHttpCompletion::kComplete) {
        return;
    }
    // The content kind, not the HTTP state, decides whether the reply can be parsed. An HTML page
    // is held and reported with its own code, while other content that is not XML is dropped.
    if (completion.contentKind == tFileSniffer::kHtml) {
        HoldReplyFile(completion.replyFile);
        PostAndFinish(request, number, tResult(code::kHtmlReply));
        return;
    }
    if (completion.contentKind != tFileSniffer::kXml) {
        DropReplyFile(completion.replyFile);
        PostAndFinish(request, number, tResult(code::kOtherContent));
        return;
    }
    std::string reply;
    tResult failure;
    if (!ReadReply(completion.replyFile, reply, failure)) {
        PostAndFinish(request, number, failure);
        return;
    }
    std::string url;
    // Starts as a copy of the requested frame; ParseImageReply overwrites just the sides the
    // server names, so width and height stay as requested.
    tImageFrame frame = request.frame;
    tResult parsed = ParseImageReply(reply, url, frame);
    if (!parsed.IsError() && !IsHttpUrl(url)) {
        // Only an http: address is fetched; anything else is not an image.
        parsed = tResult(QStringLiteral("The server named no http address for the image."),
                         code::kNoExpectedElement);
    }
    if (parsed.IsError()) {
        Log("    Image req, error: " + std::to_string(parsed.GetCode()));
        PostAndFinish(request, number, parsed);
        return;
    }
    // Only the first request is removed here. Finish is not called and nothing is posted, because
    // the image itself is still to come.
    RemoveRequest(number);
    Log("    Image req, ask for image: " + LoggedUrl(url));
    static_cast<void>(
        QueueRequest(url, {}, request.tag, tMapServerRequest::kArcImsImageFetch, frame));
}

void CArcIMSServer::OnImageFetched(const tHttpCompletion& completion,
                                   const tMapServerRequest& request)
{
    const int number = completion.requestNumber;
    switch (completion.state) {
    case tHttpCompletion::kFirstData: {
        const std::string world = WorldFileName(completion.replyFile);
        // The world file is written as soon as data arrives, from the frame that OnImageReply
        // corrected with the server's extent. A failure is only logged and the download goes on;
        // the request stays open until it completes or fails.
        if (!WriteWorldFile(completion.replyFile, request.frame)) {
            Log("    Image req, world file not written: " + world);
        }
        Log("    Image req, data available, name: " + world);
        return;
    }
    case tHttpCompletion::kComplete:
        Log("    Image req, complete");
        if (completion.contentKind == tFileSniffer::kJpeg) {
            // Only a JPEG, the format ImageBody asks for, is handed on with its file name.
            PostAndFinish(request, number, completion.result, completion.replyFile);
        } else if (completion.contentKind == tFileSniffer::kXml
                   || completion.contentKind == tFileSniffer::kHtml) {
            HoldReplyFile(completion.replyFile);
            PostAndFinish(request, number, tResult(code::kHtmlReply));
        } else {
            // Every finished image request reaches its owner, so that a
            // layer waiting for it stops waiting.
            DropReplyFile(completion.replyFile);
            PostAndFinish(request, number, tResult(code::kOtherContent));
        }
        return;
    case tHttpCompletion::kFailed:
        Log("    Image req2, failure");
        SetFailed(true);
        PostAndFinish(request, number, code::FromCompletion(completion));
        return;
    default:
        return;
    }
}

void CArcIMSServer::OnCatalogReply(const tHttpCompletion& completion,
                                   const tMapServerRequest& request)
{
    const int number = completion.requestNumber;
    const bool services = request.kind == tMapServerRequest::kArcImsServices;
    const std::string what = services ? "GetServices" : "GetServiceInfo";
    if (completion.state == tHttpCompletion::kFailed) {
        Log("    " + what + " req, failure");
        // The result is stored before the busy state is cleared, so it is in place when the
        // request counts as over.
        StoreResult(code::FromCompletion(completion));
        SetFailed(true);
        SetBusy(false);
        return;
    }
    if (completion.state != tHttpCompletion::kComplete) {
        return;
    }
    Log("    " + what + " req, complete " + completion.replyFile);
    if (completion.contentKind == tFileSniffer::kXml) {
        std::string reply;
        tResult failure;
        if (!ReadReply(completion.replyFile, reply, failure)) {
            StoreResult(failure);
        } else if (services) {
            tResult parsed = ParseServices(reply, m_services);
            m_servicesValid = !parsed.IsError();
            StoreResult(std::move(parsed));
        } else {
            // The raw text is kept in the member and parsed from there, so it outlives this call.
            m_serviceInfoReply = std::move(reply);
            tResult parsed = ParseServiceInfo(m_serviceInfoReply, m_coordSystems, m_layers);
            // Systems and layers come from one reply and one parse, so both flags rise and fall
            // together.
            m_coordSystemsValid = !parsed.IsError();
            m_layersValid = !parsed.IsError();
            StoreResult(std::move(parsed));
        }
    } else if (completion.contentKind == tFileSniffer::kHtml) {
        HoldReplyFile(completion.replyFile);
        StoreResult(tResult(code::kHtmlReply));
    } else {
        DropReplyFile(completion.replyFile);
        StoreResult(tResult(code::kOtherContent));
    }
    Finish(number);
}

// Returns the text between the first pair of double quotes at or after start, not necessarily
// right at start. For url="abc" and start 0 the quotes are at 4 and 8, so three characters from 5
// are taken. If either quote is missing, the result is false and out is left empty, whatever it
// held before.
bool CArcIMSServer::ExtractQuotedValue(const std::string& text, std::size_t start, std::string& out)
{
    out.clear();
    const auto open = text.find('"', start);
    if (open == std::string::npos) {
        return false;
    }
    const auto close = text.find('"', open + 1);
    if (close == std::string::npos) {
        return false;
    }
    out = text.substr(open + 1, close - open - 1);
    return true;
}

// Called by the parsers when the element they need is absent. An ERROR element with the text "No
// such service" gives that text and kServerError, with the attributes of its opening tag skipped.
// Without a complete ERROR element the whole reply becomes the message, under kNoExpectedElement.
tResult CArcIMSServer::ArcXmlErrorResult(const std::string& reply)
{
    const auto error = reply.find("<ERROR");
    if (error != std::string::npos) {
        const auto open = reply.find('>', error);
        const auto close = open == std::string::npos ? open : reply.find("</ERROR>", open);
        if (close != std::string::npos) {
            return tResult(QString::fromStdString(reply.substr(open + 1, close - open - 1)),
                           code::kServerError);
        }
    }
    return tResult(QString::fromStdString(reply), code::kNoExpectedElement);
}

tResult CArcIMSServer::ParseImageReply(const std::string& reply,
                                       std::string& url,
                                       tImageFrame& frame)
{
    url.clear();
    const auto image = reply.find("<IMAGE>");
    if (image == std::string::npos) {
        return ArcXmlErrorResult(reply);
    }
    // Searching from the IMAGE element on keeps attributes that stand earlier in the reply from
    // being taken for the image's own.
    const std::string text = reply.substr(image);
    if (text.find("<OUTPUT") != std::string::npos) {
        // A missing address is not an error at this point: url stays empty, and OnImageReply turns
        // that into one through IsHttpUrl.
        const auto at = text.find("url=");
        if (at != std::string::npos && !ExtractQuotedValue(text, at, url)) {
            url.clear();
        }
    }
    const std::pair<const char*, double*> sides[] = {
        {"minx", &frame.minX}, {"miny", &frame.minY}, {"maxx", &frame.maxX}, {"maxy", &frame.maxY}};
    for (const auto& [name, value] : sides) {
        // A side that is missing or unreadable keeps the value passed in. If minX was requested as
        // 0 and the reply says minx="-5.5", the frame gets -5.5; the other sides are handled
        // separately.
        const auto at = text.find(name);
        std::string quoted;
        if (at != std::string::npos && ExtractQuotedValue(text, at, quoted)) {
            ReadNumber(quoted, 0, *value);
        }
    }
    return {};
}

tResult CArcIMSServer::ParseServices(const std::string& reply, std::vector<std::string>& services)
{
    const auto start = reply.find("<SERVICES>");
    if (start == std::string::npos) {
        return ArcXmlErrorResult(reply);
    }
    // 10 is the length of the SERVICES opening tag.
    const std::string text = reply.substr(start + 10);
    std::size_t at = 0;
    // The blank after SERVICE is part of the search text, so a SERVICES tag does not match.
    while ((at = text.find("<SERVICE ", at)) != std::string::npos) {
        const auto end = text.find("</SERVICE>", at);
        const std::string service =
            text.substr(at, end == std::string::npos ? std::string::npos : end + 10 - at);
        // The position moves on before the checks below, since a continue with the old position
        // would find the same element forever. An element without an end tag takes the rest of the
        // text and ends the loop.
        at = end == std::string::npos ? text.size() : end + 10;
        const auto close = service.find('>');
        if (close == std::string::npos) {
            continue;
        }
        // Attributes are looked up in the opening tag alone, so a NAME or TYPE inside nested
        // elements is not picked up. Services that lack either one, or are of another type than
        // kListedServiceType, are left out.
        const std::string tag = service.substr(0, close);
        const auto name = tag.find("NAME=");
        const auto type = tag.find("TYPE=");
        std::string nameValue;
        std::string typeValue;
        if (name == std::string::npos || type == std::string::npos
            || !ExtractQuotedValue(tag, name, nameValue)
            || !ExtractQuotedValue(tag, type, typeValue) || typeValue != kListedServiceType) {
            continue;
        }
        services.push_back(nameValue);
    }
    return {};
}

tResult CArcIMSServer::ParseServiceInfo(const std::string& reply,
                                        std::vector<std::string>& coordSystems,
                                        std::vector<tMapServerLayer>& layers)
{
    if (reply.find("<SERVICEINFO>") == std::string::npos) {
        return ArcXmlErrorResult(reply);
    }
    const auto properties = reply.find("<PROPERTIES>");
    const auto propertiesEnd =
        properties == std::string::npos ? properties : reply.find("</PROPERTIES>", properties);
    if (propertiesEnd != std::string::npos) {
        const std::string text = reply.substr(properties, propertiesEnd - properties);
        const auto coordSys = text.find("<FEATURECOORDSYS");
        if (coordSys != std::string::npos) {
            auto at = text.find("id=", coordSys);
            // The id is preferred; the string attribute is tried only when no id follows the
            // element's start within the properties.
            if (at == std::string::npos) {
                at = text.find("string=", coordSys);
            }
            std::string value;
            if (at != std::string::npos && ExtractQuotedValue(text, at, value)) {
                coordSystems.push_back(value);
            }
        }
    }
    std::size_t at = 0;
    while (true) {
        const auto open = reply.find("<LAYERINFO", at);
        if (open == std::string::npos) {
            break;
        }
        const auto close = reply.find("</LAYERINFO>", open + 10);
        // A layer cut off before its end tag stops the loop, and the layers read so far are kept
        // with a success result.
        if (close == std::string::npos) {
            break;
        }
        // 10 is the length of the tag's opening text and 12 that of its end tag. The slice holds
        // the nested elements too, so an extent given in a child element is found.
        const std::string text = reply.substr(open + 10, close - open - 10);
        at = close + 12;
        tMapServerLayer layer;
        // A layer without an id is still listed, with an empty requestName, whereas one without a
        // name is skipped.
        if (const auto id = text.find("id="); id != std::string::npos) {
            static_cast<void>(ExtractQuotedValue(text, id, layer.requestName));
        }
        const auto name = text.find("name=");
        if (name == std::string::npos || !ExtractQuotedValue(text, name, layer.displayName)) {
            continue;
        }
        const std::pair<const char*, double*> sides[] = {{"miny=", &layer.minY},
                                                         {"maxy=", &layer.maxY},
                                                         {"minx=", &layer.minX},
                                                         {"maxx=", &layer.maxX}};
        for (const auto& [key, value] : sides) {
            if (const auto found = text.find(key); found != std::string::npos) {
                // Each key is 5 characters long, equals sign included, so reading starts at the
                // opening quote, which ReadNumber steps over. A side that is not given keeps the
                // layer's initial value.
                ReadNumber(text, found + 5, *value);
            }
        }
        layer.extentInDegrees = 0;
        // New layers start out selected, so ImageBody marks them visible until the choice is
        // changed.
        layer.selected = 1;
        layers.push_back(std::move(layer));
    }
    return {};
}
