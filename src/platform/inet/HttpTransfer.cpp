/*
 * Runs one HTTP request at a time on a libcurl easy handle driven by a multi handle, so that the
 * waiting loop stays in this code and can check for cancellation and time limits. Run sets the
 * options, then alternates between letting libcurl work and polling; the callbacks pass data to
 * the caller and record activity in a tRunState on Run's stack. After each round a reporter reads
 * libcurl's timings and announces the stages newly reached. When the loop ends, Run detaches the
 * handle and turns libcurl's result, a refusal by the data handler or a cancellation into an
 * HttpOutcome.
 */
#include "platform/inet/HttpTransfer.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace plat::inet {

namespace {

/// libcurl's global set-up, once per process, before the first handle.
void GlobalInit()
{
    // The once flag makes threads that construct transfers at the same moment wait until the
    // set-up is finished.
    static std::once_flag s_once;
    std::call_once(s_once, [] { static_cast<void>(curl_global_init(CURL_GLOBAL_DEFAULT)); });
}

using tClock = std::chrono::steady_clock;

/// What the callbacks of one Run share.
struct tRunState
{
    CURL* easy = nullptr;
    const HttpTransfer::DataHandler* data = nullptr;
    // Set when the data handler declines a piece, so that Run can tell this from a failure of the
    // transfer.
    bool refused = false;
    // Counts only bytes the data handler accepted; a refused piece is left out.
    std::int64_t bytes = 0;
    std::int64_t announced = -1;  // the latest response's Content-Length
    // Starts at -1 so that even a first progress report of 0 bytes counts as a change.
    curl_off_t lastMoved = -1;
    tClock::time_point lastActivity = tClock::now();
};

// Gives the received bytes to the data handler along with the current response's status, which
// lets the handler tell an error page from the wanted content.
size_t OnWrite(char* ptr, size_t size, size_t count, void* user)
{
    auto& state = *static_cast<tRunState*>(user);
    const size_t total = size * count;
    long status = 0;
    static_cast<void>(curl_easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &status));
    state.lastActivity = tClock::now();
    // Hand the piece on in blocks of at most 1024 bytes.
    for (size_t at = 0; at < total; at += 1024) {
        // A delivery of 2500 bytes becomes pieces of 1024, 1024 and 452.
        const size_t piece = std::min<size_t>(1024, total - at);
        if (!(*state.data)(std::span<const char>(ptr + at, piece), status)) {
            state.refused = true;
            // A count other than the one delivered makes libcurl stop the transfer with a write
            // error.
            return 0;
        }
        state.bytes += static_cast<std::int64_t>(piece);
    }
    return total;
}

size_t OnHeader(char* buffer, size_t size, size_t count, void* user)
{
    auto& state = *static_cast<tRunState*>(user);
    const size_t total = size * count;
    // libcurl's buffer is not zero-terminated; the copy is, which the C functions below need.
    const std::string line(buffer, total);
    constexpr std::string_view kLength = "content-length:";
    // Without this reset, the length of a redirect's body would be reported for a final reply that
    // announces none.
    if (line.starts_with("HTTP/")) {
        state.announced = -1;  // a response begins (a redirect's, a challenge's, the reply's)
    } else if (line.size() > kLength.size()
               && ::strncasecmp(line.c_str(), kLength.data(), kLength.size()) == 0) {
        // strtoll skips the blanks after the colon and stops at the line end, so "Content-Length:
        // 1234" yields 1234. A negative number counts as unknown.
        const long long value = std::strtoll(line.c_str() + kLength.size(), nullptr, 10);
        state.announced = value >= 0 ? value : -1;
    }
    return total;
}

// libcurl calls this regularly even when nothing moves, so only a changed total renews the
// activity time. Uploaded bytes count too, which keeps a long upload from being taken for silence.
int OnProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    auto& state = *static_cast<tRunState*>(user);
    const curl_off_t moved = dlnow + ulnow;
    if (moved != state.lastMoved) {
        state.lastMoved = moved;
        state.lastActivity = tClock::now();
    }
    return 0;
}

// Answers an empty string when libcurl cannot parse the URL. The text from curl_url_get belongs to
// libcurl's allocator and goes back through curl_free.
std::string HostOf(const std::string& url)
{
    std::string host;
    CURLU* parsed = curl_url();
    if (parsed != nullptr && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* part = nullptr;
        if (curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
            host = part;
            curl_free(part);
        }
    }
    curl_url_cleanup(parsed);
    return host;
}

// libcurl leaves a timing at zero until the transfer gets to that point, so a positive value means
// the stage was reached.
bool TimeReached(CURL* easy, CURLINFO what)
{
    curl_off_t value = 0;
    return curl_easy_getinfo(easy, what, &value) == CURLE_OK && value > 0;
}

/// Why the transfer on `easy` failed with `code`.
HttpOutcome::Cause ClassifyFailure(CURL* easy, CURLcode code)
{
    using Cause = HttpOutcome::Cause;
    long status = 0;
    static_cast<void>(curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status));
    // The status is that of the latest response, so a 3xx here means the failure came while
    // following a redirect.
    const bool redirecting = status >= 300 && status <= 399;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return Cause::NoConnection;
    // Run also uses this code for its own time limits, so those pass through the same choice.
    case CURLE_OPERATION_TIMEDOUT:
        // Before the connection stood, no connection could be made.
        return TimeReached(easy, CURLINFO_CONNECT_TIME_T) ? Cause::TimedOut : Cause::NoConnection;
    case CURLE_TOO_MANY_REDIRECTS:
        return Cause::Redirected;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // A redirect to a scheme other than http; a reply in no HTTP
        // version; before any connection, a URL that names no server.
        if (redirecting) {
            return Cause::Redirected;
        }
        return TimeReached(easy, CURLINFO_CONNECT_TIME_T) ? Cause::NotHttp : Cause::NoConnection;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:  // a reset connection, or chunks that do not add up
        return Cause::CutShort;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
        return Cause::NotHttp;
    case CURLE_FILESIZE_EXCEEDED:
        return Cause::TooBig;
    default:
        return Cause::Other;
    }
}

/// Reports the stages reached since the last call, in their order.
class tStageReporter
{
public:
    tStageReporter(CURL* easy, const HttpTransfer::StageHandler& handler)
        : m_easy(easy)
        , m_handler(handler)
    {}

    void Report(HttpStage stage, const std::string& text = {})
    {
        // The stages' numbers serve as their order: one is passed on only when it lies above the
        // highest so far. Update can therefore run after every round without repeating a stage.
        if (static_cast<int>(stage) > m_reached) {
            m_reached = static_cast<int>(stage);
            if (m_handler) {
                m_handler(stage, text);
            }
        }
    }

    void Update(bool finished)
    {
        char* ip = nullptr;
        const bool haveIp =
            curl_easy_getinfo(m_easy, CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip != nullptr && *ip;
        // An address proves that the name was resolved even where the lookup time still reads
        // zero; without an address the stage goes out with empty text.
        if (haveIp || TimeReached(m_easy, CURLINFO_NAMELOOKUP_TIME_T)) {
            Report(HttpStage::Resolved, haveIp ? std::string(ip) : std::string());
        }
        if (TimeReached(m_easy, CURLINFO_CONNECT_TIME_T)) {
            // The timing shows only that the connection stands, so its start and its end are
            // reported together. The sending stages below work likewise.
            Report(HttpStage::Connecting);
            Report(HttpStage::Connected);
        }
        if (TimeReached(m_easy, CURLINFO_PRETRANSFER_TIME_T)) {
            Report(HttpStage::Sending);
            Report(HttpStage::Sent);
            Report(HttpStage::Waiting);
        }
        // A successful end counts as received even if no first-byte time was recorded.
        if (finished || TimeReached(m_easy, CURLINFO_STARTTRANSFER_TIME_T)) {
            Report(HttpStage::Received);
        }
    }

private:
    CURL* m_easy;
    // Only a reference: the handler must outlive the reporter, which holds because both last for
    // the whole Run.
    const HttpTransfer::StageHandler& m_handler;
    int m_reached = 0;
};

}  // namespace

struct HttpTransfer::Impl
{
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    // Lives here rather than in Run because the easy handle keeps the pointer after Run returns.
    char error[CURL_ERROR_SIZE] = {};
};

HttpTransfer::HttpTransfer()
    : m_impl(std::make_unique<Impl>())
{
    GlobalInit();
    m_impl->multi = curl_multi_init();
    m_impl->easy = curl_easy_init();
}

HttpTransfer::~HttpTransfer()
{
    // The easy handle goes before the multi handle, the order libcurl asks for. Either may be null
    // if its creation failed.
    if (m_impl->easy != nullptr) {
        curl_easy_cleanup(m_impl->easy);
    }
    if (m_impl->multi != nullptr) {
        curl_multi_cleanup(m_impl->multi);
    }
}

void HttpTransfer::Cancel()
{
    // The flag is set before the wake-up, so a Run woken from its poll finds it at the top of the
    // loop. curl_multi_wakeup may be called from another thread.
    m_cancelled.store(true, std::memory_order_release);
    if (m_impl->multi != nullptr) {
        static_cast<void>(curl_multi_wakeup(m_impl->multi));
    }
}

// Removes user, password and login options from a URL. Text that libcurl can parse is rebuilt from
// its parts, so it may come back slightly normalised; other text is cut by hand.
std::string HttpTransfer::RedactedUrl(const std::string& url)
{
    CURLU* parsed = curl_url();
    std::string redacted;
    if (parsed != nullptr
        && curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME)
               == CURLUE_OK) {
        static_cast<void>(curl_url_set(parsed, CURLUPART_USER, nullptr, 0));
        static_cast<void>(curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0));
        static_cast<void>(curl_url_set(parsed, CURLUPART_OPTIONS, nullptr, 0));
        char* text = nullptr;
        if (curl_url_get(parsed, CURLUPART_URL, &text, 0) == CURLUE_OK) {
            redacted = text;
            curl_free(text);
        }
    } else {
        // Not a URL: keep what lies after an "@" of the authority only.
        const auto scheme = url.find("://");
        const auto start = scheme == std::string::npos ? 0 : scheme + 3;
        const auto end = url.find_first_of("/?#", start);
        // The search runs backwards from the end of the authority, so an "@" in the path is not
        // mistaken for the end of the credentials: "u:p@h/a@b" becomes "h/a@b".
        const auto at = url.rfind('@', end == std::string::npos ? url.size() : end);
        redacted = at != std::string::npos && at >= start
                       ? url.substr(0, start) + url.substr(at + 1)
                       : url;
    }
    curl_url_cleanup(parsed);
    return redacted;
}

namespace {

/// The request's options of the transfer's handle: what it asks, where its
/// answer goes, its limits and its credentials.
void SetOptions(CURL* easy, const HttpRequestOrder& order, tRunState& state, char* error)
{
    curl_easy_setopt(easy, CURLOPT_URL, order.url.c_str());
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    // A redirect to another scheme fails as an unsupported protocol, which ClassifyFailure reports
    // as Redirected.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // Credentials go only to the first host, not to one that a redirect names.
    curl_easy_setopt(easy, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, order.agent.c_str());
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 1024L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(order.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &state);
    // Without this libcurl never calls OnProgress, and a slow upload would run into the silence
    // limit.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &state);
    // Zero or less means no limit.
    if (order.maxBytes > 0) {
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(order.maxBytes));
    }
    if (!order.body.empty()) {
        // Setting the body turns the request into a POST. libcurl keeps the pointer without
        // copying, so the order must stay unchanged until the transfer ends; the explicit size
        // lets the body hold zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, order.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(order.body.size()));
    }
    if (order.server != nullptr) {
        // libcurl picks the method from those the server offers in its challenge, which can cost
        // an extra round trip.
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
        curl_easy_setopt(easy, CURLOPT_USERNAME, order.server->user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, order.server->password.c_str());
    }
    if (order.proxy != nullptr) {
        curl_easy_setopt(easy, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
        curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, order.proxy->user.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, order.proxy->password.c_str());
    }
}

}  // namespace

HttpOutcome HttpTransfer::Run(const HttpRequestOrder& order,
                              const DataHandler& data,
                              const StageHandler& stage)
{
    HttpOutcome outcome;
    CURL* easy = m_impl->easy;
    if (m_impl->multi == nullptr || easy == nullptr) {
        outcome.error = "the HTTP library could not be started";
        return outcome;
    }
    // The easy handle keeps pointers to this local, so the transfer must be detached before Run
    // returns; each way out of the loop passes the removal below.
    tRunState state;
    state.easy = easy;
    state.data = &data;

    SetOptions(easy, order, state, m_impl->error);

    const tClock::time_point started = tClock::now();
    bool overall = false;
    tStageReporter stages(easy, stage);
    stages.Report(HttpStage::Resolving, HostOf(order.url));
    curl_multi_add_handle(m_impl->multi, easy);
    CURLcode code = CURLE_OK;
    bool finished = false;
    while (!finished) {
        if (IsCancelled()) {
            outcome.end = HttpOutcome::End::Cancelled;
            break;
        }
        int running = 0;
        if (curl_multi_perform(m_impl->multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m_impl->multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                code = message->data.result;
                finished = true;
            }
        }
        // Runs before the loop is left, so that a transfer finished in a single round still
        // reports its stages.
        stages.Update(finished && code == CURLE_OK);
        if (finished) {
            break;
        }
        const tClock::time_point now = tClock::now();
        // Two limits apply: this one restarts whenever bytes move, while the overall one below
        // runs from the start however busy the transfer is.
        if (now - state.lastActivity > order.silenceTimeout) {
            code = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        if (now - started > order.overallTimeout) {
            code = CURLE_OPERATION_TIMEDOUT;
            overall = true;
            break;
        }
        // Waits for network activity for at most 100 ms, so the limits are checked about ten times
        // a second even with a silent server. Cancel ends the wait early.
        static_cast<void>(curl_multi_poll(m_impl->multi, nullptr, 0, 100, nullptr));
    }
    curl_multi_remove_handle(m_impl->multi, easy);

    outcome.bytes = state.bytes;
    static_cast<void>(curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &outcome.httpStatus));
    // The library knows no length that it refused for passing maxBytes.
    curl_off_t announced = -1;
    // The length libcurl holds comes first, and the one OnHeader read is the fallback. Both may be
    // -1, meaning unknown.
    outcome.announcedBytes =
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK
                && announced >= 0
            ? announced
            : state.announced;
    if (outcome.end == HttpOutcome::End::Cancelled) {
        return outcome;
    }
    // Tested before the code, because libcurl reports a refused piece as a write error and it
    // would otherwise end as Failed.
    if (state.refused) {
        outcome.end = HttpOutcome::End::Aborted;
        return outcome;
    }
    if (code == CURLE_OK) {
        outcome.end = HttpOutcome::End::Done;
        stages.Report(HttpStage::Closing);
        stages.Report(HttpStage::Complete);
        return outcome;
    }
    outcome.end = HttpOutcome::End::Failed;
    outcome.cause = ClassifyFailure(easy, code);
    // Both time limits share one code, and this flag alone tells them apart. The text gives whole
    // seconds, cut down: 90.5 s reads as 90.
    if (overall) {
        outcome.error =
            "the server did not send its whole reply within "
            + std::to_string(
                std::chrono::duration_cast<std::chrono::seconds>(order.overallTimeout).count())
            + " s";
    } else if (code == CURLE_OPERATION_TIMEDOUT && m_impl->error[0] == 0) {
        outcome.error = "the server did not answer in time";
    } else {
        outcome.error = m_impl->error[0] != 0 ? m_impl->error : curl_easy_strerror(code);
    }
    return outcome;
}

}  // namespace plat::inet
