#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace plat::inet {

/// Stages of an HTTP request as the map-service progress shows them; the
/// numbers are the status codes its texts are chosen by.
enum class HttpStage : int
{
    Resolving = 10,  ///< text: the host name
    Resolved = 11,   ///< text: the address
    Connecting = 20,
    Connected = 21,
    Sending = 30,
    Sent = 31,
    Waiting = 40,
    Received = 41,
    Closing = 70,
    Complete = 100,
};

/// User name and password for a server or a proxy; kept in memory only.
struct HttpCredentials
{
    std::string user;
    std::string password;
};

/// One request: GET without a body, POST with one.
struct HttpRequestOrder
{
    std::string url;
    std::string body;
    std::string agent;
    /// Sent only to the host of the URL (never after a redirect to another).
    const HttpCredentials* server = nullptr;
    const HttpCredentials* proxy = nullptr;
    std::chrono::milliseconds connectTimeout{60000};
    /// The longest time without a byte moving either way.
    std::chrono::milliseconds silenceTimeout{60000};
    /// The longest time the whole request may take, however steadily the
    /// bytes come: a server dripping a byte now and then never goes silent.
    std::chrono::milliseconds overallTimeout{120000};
    /// A reply whose header announces a longer body is refused before the
    /// body comes (Cause::TooBig); 0: any length.
    std::int64_t maxBytes = 0;
};

/// How a request ended.
struct HttpOutcome
{
    enum class End
    {
        Done,       ///< the whole reply arrived (any HTTP status)
        Failed,     ///< transport failure, time-out, truncation, refused scheme
        Cancelled,  ///< Cancel was called
        Aborted,    ///< the data handler refused a piece
    };
    /// What made a Failed request fail, for the user's message.
    enum class Cause
    {
        None,          ///< not failed
        NoConnection,  ///< the host was not found or not reached
        TimedOut,      ///< connected, then no answer in time
        CutShort,      ///< the connection ended before the whole reply
        Redirected,    ///< too many redirects, or one the request may not follow
        NotHttp,       ///< the reply is not HTTP, or its framing is broken
        TooBig,        ///< the reply announced a body longer than maxBytes
        Other,
    };
    End end = End::Failed;
    Cause cause = Cause::None;
    long httpStatus = 0;
    /// A clear text of the failure (empty when Done).
    std::string error;
    std::int64_t bytes = 0;
    /// The body's length as the reply's header announced it; -1: not
    /// announced.
    std::int64_t announcedBytes = -1;
};

/// One HTTP request over libcurl, run on the calling thread (a request
/// thread) and cancellable from any other: an easy handle in a multi handle
/// of its own, so that Cancel can wake the wait at once. Only the "http"
/// scheme, for the URL and for up to 10 redirects; the proxy comes from the
/// environment (http_proxy, no_proxy); authentication by any method the
/// server offers, with the credentials given.
class HttpTransfer
{
public:
    /// Gets each piece of the reply body (at most 1024 bytes) with the HTTP
    /// status of the response it belongs to; false stops the transfer
    /// (End::Aborted).
    using DataHandler = std::function<bool(std::span<const char>, long status)>;
    /// Gets each stage once, with its text (host name, address) or empty.
    using StageHandler = std::function<void(HttpStage, const std::string&)>;

    HttpTransfer();
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    /// Runs the request to its end; one Run per object.
    [[nodiscard]] HttpOutcome Run(const HttpRequestOrder& order,
                                  const DataHandler& data,
                                  const StageHandler& stage);

    /// Ends a running (or later) Run promptly with End::Cancelled; any thread.
    void Cancel();
    [[nodiscard]] bool IsCancelled() const { return m_cancelled.load(std::memory_order_acquire); }

    /// The URL without user name and password, for logs and questions.
    [[nodiscard]] static std::string RedactedUrl(const std::string& url);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::atomic<bool> m_cancelled{false};
};

}  // namespace plat::inet
