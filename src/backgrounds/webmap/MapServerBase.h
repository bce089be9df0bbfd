#pragma once

#include "backgrounds/webmap/HttpSession.h"
#include "backgrounds/webmap/MapServerLayer.h"
#include "core/notify/MapServerClients.h"
#include "core/values/Result.h"
#include "graphics/geometry/Extents.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QObject;

/// Result codes of the map-service clients.
namespace map_server_result {
inline constexpr std::int32_t kServerError = static_cast<std::int32_t>(0x81190001U);
inline constexpr std::int32_t kNoExpectedElement = static_cast<std::int32_t>(0x81190002U);
inline constexpr std::int32_t kCancelled = static_cast<std::int32_t>(0x81190003U);
inline constexpr std::int32_t kFailed = static_cast<std::int32_t>(0x81190004U);
inline constexpr std::int32_t kHtmlReply = static_cast<std::int32_t>(0x8119000AU);
inline constexpr std::int32_t kOtherContent = static_cast<std::int32_t>(0x8119000BU);
inline constexpr std::int32_t kNotReadable = static_cast<std::int32_t>(0x81190014U);
inline constexpr std::int32_t kNotOnlyCoordSys = static_cast<std::int32_t>(0x81190015U);
inline constexpr std::int32_t kNoCapabilities = static_cast<std::int32_t>(0x81190016U);
inline constexpr std::int32_t kVersionUnsupported = static_cast<std::int32_t>(0x81190017U);
inline constexpr std::int32_t kNoJpeg = static_cast<std::int32_t>(0x81190018U);
inline constexpr std::int32_t kNoLayerElement = static_cast<std::int32_t>(0x81190019U);
inline constexpr std::int32_t kNoCoordSys = static_cast<std::int32_t>(0x8119001AU);
inline constexpr std::int32_t kNoLayers = static_cast<std::int32_t>(0x8119001BU);
inline constexpr std::int32_t kNoServices = static_cast<std::int32_t>(0x81190033U);
inline constexpr std::int32_t kTransport = static_cast<std::int32_t>(0x81190064U);
// A failed request by its cause (tHttpCompletion::tFailure).
inline constexpr std::int32_t kNoConnection = static_cast<std::int32_t>(0x81190065U);
inline constexpr std::int32_t kTimedOut = static_cast<std::int32_t>(0x81190066U);
inline constexpr std::int32_t kCutShort = static_cast<std::int32_t>(0x81190067U);
inline constexpr std::int32_t kRedirected = static_cast<std::int32_t>(0x81190068U);
inline constexpr std::int32_t kNotHttp = static_cast<std::int32_t>(0x81190069U);
inline constexpr std::int32_t kTooBig = static_cast<std::int32_t>(0x8119006AU);
inline constexpr std::int32_t kEmptyReply = static_cast<std::int32_t>(0x8119006BU);
inline constexpr std::int32_t kRefused = static_cast<std::int32_t>(0x8119006CU);
inline constexpr std::int32_t kNoPassword = static_cast<std::int32_t>(0x8119006DU);
inline constexpr std::int32_t kNotStored = static_cast<std::int32_t>(0x8119006EU);
/// A reply that is no image the map can read; its text says why.
inline constexpr std::int32_t kUnreadableImage = static_cast<std::int32_t>(0x8119006FU);

/// The result of a failed request: the code of its cause, kTransport when
/// the cause has none, with the session's text.
[[nodiscard]] tResult FromCompletion(const tHttpCompletion& completion);
}  // namespace map_server_result

/// The extent and size of the image one request asks for: each request
/// carries its own, so that a newer request never moves an older one's
/// world file.
struct tImageFrame
{
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    double height = 0.0;
    double width = 0.0;
};

/// A request of a client, found again by its session request number.
struct tMapServerRequest
{
    enum tKind : int
    {
        kArcImsImage = 1,
        kArcImsImageFetch = 2,
        kArcImsServices = 3,
        kArcImsServiceInfo = 4,
        kWmsMap = 11,
        kWmsCapabilities = 14,
    };

    int tag = 0;
    int kind = 0;
    tHttpCompletion lastCompletion;
    tImageFrame frame;
};

/// A finished image request for the owner. Whoever receives it owns the
/// image file (empty: none).
struct tMapServerResult
{
    int tag = 0;
    tResult result;
    std::string imageFile;
};

/// What an image request is made of: the server, service, coordinate system
/// and layers as the user-interface thread last chose them. The drawing
/// thread asks with a copy, never with the members the choice is made in.
struct tRequestChoice
{
    std::string serverUrl;
    std::string serviceName;
    std::string coordSys;
    std::vector<tMapServerLayer> layers;
    bool layersValid = false;

    /// At least one layer is known and selected.
    [[nodiscard]] bool HasSelectedLayers() const;
};

/// The answers of synchronous image requests, each kept for the caller that
/// waits for it by the request's tag; they never reach the result queue.
class tSyncResults
{
public:
    ~tSyncResults();
    /// Keeps a place for the answer to `tag`.
    void Open(int tag);
    /// Stores an answer whose tag has a place; false for any other.
    [[nodiscard]] bool Offer(tMapServerResult& result);
    /// Answers every open place whose tag is not `except` with `result`
    /// (a newer request cancelled them).
    void AnswerOthers(int except, const tResult& result);
    /// A place is kept for `tag`, answered or not.
    [[nodiscard]] bool IsOpen(int tag) const;
    /// The answer when it has come, its place closed; none while it has not.
    [[nodiscard]] std::optional<tMapServerResult> Take(int tag);
    /// Waits up to `wait` for the answer to `tag`; true when it is there.
    [[nodiscard]] bool WaitFor(int tag, std::chrono::milliseconds wait);
    [[nodiscard]] bool IsAnswered(int tag) const;
    /// Closes the place; an answer that came is dropped with its file.
    void Close(int tag);

private:
    mutable std::mutex m_lock;
    std::condition_variable m_answered;
    std::map<int, std::optional<tMapServerResult>> m_places;
};

/// The client's requests by session number, shared by the request threads
/// and the user-interface thread.
class tRequestTable
{
public:
    /// Queues a request with `queue` (answering its session number) and
    /// inserts what `make` makes of that number, both under the table's
    /// lock: a completion that looks the request up waits until it is there,
    /// however soon the request starts.
    int InsertQueued(const std::function<int()>& queue,
                     const std::function<tMapServerRequest(int)>& make);
    /// A copy of the request, kept in the table.
    [[nodiscard]] std::optional<tMapServerRequest> Find(int number) const;
    /// Stores a completion as the request's last one, when it is still there.
    void SetLastCompletion(int number, const tHttpCompletion& completion);
    [[nodiscard]] std::optional<tMapServerRequest> Take(int number);
    [[nodiscard]] std::size_t Size() const;

private:
    mutable std::mutex m_lock;
    std::map<int, tMapServerRequest> m_requests;
};

/// Finished image requests, oldest first.
class tResultQueue
{
public:
    ~tResultQueue();
    void Push(tMapServerResult result);
    [[nodiscard]] std::optional<tMapServerResult> Pop();

private:
    std::mutex m_lock;
    std::deque<tMapServerResult> m_results;
};

/// The client of an internet map service: it owns an HTTP session, keeps
/// what it learned from the server (services, coordinate systems, layers),
/// and hands finished image requests to its owner on the user-interface
/// thread, through the owner window's map-service results message.
///
/// A derived client calls ShutDown() first in its destructor: the session's
/// threads call OnRequestComplete until then.
class CMapServerBase : public CMapServiceClient
{
public:
    /// Answers true to cancel the running synchronous request.
    using ProgressCallback = std::function<bool(const tHttpProgress&)>;
    /// Gets each finished image request; takes the image file by moving it
    /// out of the result.
    using ResultCallback = std::function<void(tMapServerResult&)>;

    /// `ownerWindow` receives the results message; none drops results.
    CMapServerBase(const std::string& agent, QObject* ownerWindow, tHttpLimits limits = {});
    ~CMapServerBase() override;

    /// Another window receives the results message from now on; none drops
    /// results. Safe while requests run.
    void SetOwnerWindow(QObject* ownerWindow) { m_ownerWindow.store(ownerWindow); }

    tResult SetServerURL(const std::string& url);
    /// User-interface thread; others ask GetRequestChoice.
    [[nodiscard]] std::string GetServerURL() const { return m_serverUrl; }
    tResult SetService(const std::string& name);
    [[nodiscard]] std::string GetService() const { return m_serviceName; }
    tResult SetCoordSys(const std::string& coordSys);
    [[nodiscard]] std::string GetCoordSys() const { return m_coordSys; }
    tResult ListServices(std::vector<std::string>& services);
    tResult ListCoordSystems(std::vector<std::string>& coordSystems);
    const std::vector<tMapServerLayer>& ListLayers();
    /// The layers as they are; no loading. User-interface thread.
    [[nodiscard]] const std::vector<tMapServerLayer>& Layers() const { return m_layers; }
    /// Replaces the layers (their selection changed); the next image
    /// request asks for them.
    void SetLayers(std::vector<tMapServerLayer> layers);
    /// A copy of what image requests are made of; any thread.
    [[nodiscard]] tRequestChoice GetRequestChoice() const;

    void SetTempFolder(const std::string& folder);
    void SetProgressCallback(ProgressCallback callback);
    void SetResultCallback(ResultCallback callback);
    void SetLogFile(const std::string& path);
    [[nodiscard]] bool IsLogging() const;
    [[nodiscard]] CHttpSession& GetSession() { return *m_session; }
    void SetCredentialsQuestion(CHttpSession::CredentialsQuestion question);

    /// Calls the progress callback with the session's last report; true
    /// (and the request cancelled) when it asks to cancel.
    bool PollProgress();
    /// Hands every queued result to the result callback; the owner window's
    /// handler calls it on the user-interface thread. Synchronous requests
    /// never queue theirs.
    void DispatchResults() override;
    void PollResults() { DispatchResults(); }

    /// Cancels the running request; any thread (a drawing thread too). A
    /// synchronous image request answers 0x81190003.
    void Cancel();
    /// Cancels every request, ends a password question and the waits for
    /// service information: the program is ending.
    void EndRequests() override;
    [[nodiscard]] bool IsBusy() const { return m_busy.load(std::memory_order_acquire); }
    [[nodiscard]] tResult GetStoredResult() const;
    /// The HTML page of the last HTML reply, held for showing; empty: none.
    [[nodiscard]] std::string GetReplyFile() const;
    void DeleteReplyFile();

    virtual tResult OnServerChanged() = 0;
    virtual tResult GetServices() = 0;
    virtual tResult GetServiceInfo() = 0;
    virtual tResult LoadCoordSystems() = 0;
    virtual tResult CheckCoordSys() = 0;
    virtual tResult LoadLayers() = 0;
    /// Runs on a request thread for each completion of a known request.
    virtual void OnRequestComplete(const tHttpCompletion& completion,
                                   const tMapServerRequest& request) = 0;
    /// Asks for an image; answers the request's tag, 0 when nothing was sent.
    virtual int ImageRequest(double maxY,
                             double minY,
                             double minX,
                             double maxX,
                             int height,
                             int width) = 0;
    /// Asks for an image and waits for it: the answer comes back here by
    /// its tag, with the image file for the caller, and never reaches the
    /// result queue. Any thread: the user-interface thread waits processing
    /// events and shows progress, another thread only waits. A newer
    /// request leaves it running; Cancel answers 0x81190003.
    virtual tMapServerResult ImageRequestSync(double maxY,
                                              double minY,
                                              double minX,
                                              double maxX,
                                              int height,
                                              int width) = 0;

    /// The world file beside an image: pixel sizes and the centre of the
    /// upper-left pixel. False when it cannot be written.
    [[nodiscard]] static bool WriteWorldFile(const std::string& imageFile,
                                             const tImageFrame& frame);
    /// The world file's name of an image file.
    [[nodiscard]] static std::string WorldFileName(const std::string& imageFile);
    /// A number as "%.Nf" writes it in the C locale, whatever the locale.
    [[nodiscard]] static std::string FixedText(double value, int decimals);

    /// Longest text reply read whole (all but the images); a longer one is
    /// refused as it comes (kTooBig).
    static constexpr std::int64_t kLongestTextReply = std::int64_t{32} * 1024 * 1024;

protected:
    /// Ends the session and its threads; derived destructors call it first.
    void ShutDown();
    int NextTag() { return ++m_tagCounter; }
    /// Queues a request carrying `frame`; answers the session's number.
    /// Tag 0 tags the request with that number. With `sync` its answer is
    /// kept for WaitForImage, and the session keeps it running whatever is
    /// queued after it (so does a follow-up under the same tag).
    int QueueRequest(const std::string& url,
                     const std::string& body,
                     int tag,
                     int kind,
                     const tImageFrame& frame = {},
                     bool sync = false);
    /// The answer to a synchronous image request queued with `tag`; a
    /// transport failure without a cause of its own reads 0x81190004.
    tMapServerResult WaitForImage(int tag);
    /// Makes the current choice the one image requests are made of; after
    /// every change of the server, service, system or layers.
    void PublishChoice();
    void RemoveRequest(int number);
    void PostResult(tMapServerResult result);
    void Log(const std::string& line) const;
    /// The URL for logs: without user name and password.
    [[nodiscard]] static std::string LoggedUrl(const std::string& url);
    /// Waits for the busy flag to fall, polling progress every 200 ms. A
    /// failed request answers the result it stored when that names a cause,
    /// else 0x81190004.
    tResult WaitForCompletion();
    /// Reads a text reply whole and removes it unless logging; false (with
    /// the result) when it is too long or cannot be read.
    bool ReadReply(const std::string& file, std::string& text, tResult& failure);
    /// Closes a reply: removes the file unless logging.
    void DropReplyFile(const std::string& file);
    /// Holds an HTML reply for showing, in place of the one held before.
    void HoldReplyFile(const std::string& file);

    void SetBusy(bool busy) { m_busy.store(busy, std::memory_order_release); }
    void SetFailed(bool failed) { m_failed.store(failed, std::memory_order_release); }
    [[nodiscard]] bool IsFailed() const { return m_failed.load(std::memory_order_acquire); }
    void StoreResult(tResult result);

    std::string m_serverUrl;
    std::vector<std::string> m_services;
    bool m_servicesValid = false;
    std::string m_serviceName;
    std::vector<std::string> m_coordSystems;
    bool m_coordSystemsValid = false;
    std::string m_coordSys;
    std::vector<tMapServerLayer> m_layers;
    bool m_layersValid = false;

private:
    void OnSessionComplete(const tHttpCompletion& completion);

    mutable std::mutex m_choiceLock;
    tRequestChoice m_choice;
    tSyncResults m_syncResults;
    std::unique_ptr<CHttpSession> m_session;
    std::atomic<QObject*> m_ownerWindow;
    std::atomic<int> m_tagCounter{0};
    tRequestTable m_requests;
    tResultQueue m_results;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_failed{false};
    std::atomic<int> m_endings{0};  // EndRequests so far
    mutable std::mutex m_lock;      // stored result, reply file, callbacks
    tResult m_storedResult;
    std::string m_replyFile;
    ProgressCallback m_progress;
    ResultCallback m_resultCallback;
};

/// The narrow face through which an internet map layer asks for images.
class CMapServerAdapter
{
public:
    explicit CMapServerAdapter(CMapServerBase& client)
        : m_client(client)
    {}
    /// x1/y1 the lower-left corner, x2/y2 the upper-right.
    int RequestImage(const tExtents& extent, int height, int width)
    {
        return m_client.ImageRequest(extent.y2, extent.y1, extent.x1, extent.x2, height, width);
    }
    /// The image and its file for the caller; see ImageRequestSync.
    tMapServerResult RequestImageSync(const tExtents& extent, int height, int width)
    {
        return m_client.ImageRequestSync(extent.y2, extent.y1, extent.x1, extent.x2, height, width);
    }
    void SetResultCallback(CMapServerBase::ResultCallback callback)
    {
        m_client.SetResultCallback(std::move(callback));
    }
    void PollResults() { m_client.PollResults(); }
    /// See CMapServerBase::SetProgressCallback: a synchronous request's
    /// wait asks it whether to stop.
    void SetProgressCallback(CMapServerBase::ProgressCallback callback)
    {
        m_client.SetProgressCallback(std::move(callback));
    }
    [[nodiscard]] std::string GetServerURL() const { return m_client.GetServerURL(); }
    [[nodiscard]] bool IsLogging() const { return m_client.IsLogging(); }

private:
    CMapServerBase& m_client;
};
