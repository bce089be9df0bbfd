/*
 * Carries a map client's requests from queueing to delivery and keeps the user's choice of server,
 * service, coordinate system and layers. QueueRequest hands a request to the session and enters it
 * in a table under its number; each completion is looked up there and passed to OnRequestComplete.
 * A result given to PostResult goes to the caller waiting for its tag, or else into a queue that
 * DispatchResults empties. Session threads and the user-interface thread meet in the table, the
 * queue and the waiting places, each behind its own lock. The session must end before these
 * members do, because its completions use them.
 */
#include "backgrounds/webmap/MapServerBase.h"

#include "backgrounds/webmap/MapServiceDialogs.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/Thread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <iterator>
#include <utility>

// ---------------------------------------------------------------------------
// Request table and result queue

int tRequestTable::InsertQueued(const std::function<int()>& queue,
                                const std::function<tMapServerRequest(int)>& make)
{
    // The mutex is not recursive, so neither function may call back into this table.
    // QueueRequest's `make` also takes the lock of the waiting places, so the order is table
    // first, places second; taking them the other way round could deadlock.
    const std::lock_guard<std::mutex> guard(m_lock);
    const int number = queue();
    m_requests.insert_or_assign(number, make(number));
    return number;
}

// Answers a copy, so the caller can go on using it without the lock even if another thread takes
// the entry out meanwhile.
std::optional<tMapServerRequest> tRequestTable::Find(int number) const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_requests.find(number);
    if (found == m_requests.end()) {
        return std::nullopt;
    }
    return found->second;
}

void tRequestTable::SetLastCompletion(int number, const tHttpCompletion& completion)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_requests.find(number);
    // The request may have been removed since the caller looked it up; the completion is then
    // dropped and no new entry is made.
    if (found != m_requests.end()) {
        found->second.lastCompletion = completion;
    }
}

// Finding and erasing happen under one lock, so of two threads asking for the same number only one
// gets the request.
std::optional<tMapServerRequest> tRequestTable::Take(int number)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_requests.find(number);
    if (found == m_requests.end()) {
        return std::nullopt;
    }
    tMapServerRequest request = std::move(found->second);
    m_requests.erase(found);
    return request;
}

std::size_t tRequestTable::Size() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_requests.size();
}

// Results that were never popped still own their image files, which go with the queue. No lock is
// taken here, so no thread may still be pushing.
tResultQueue::~tResultQueue()
{
    for (const tMapServerResult& result : m_results) {
        CHttpSession::RemoveReplyFile(result.imageFile);
    }
}

void tResultQueue::Push(tMapServerResult result)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_results.push_back(std::move(result));
}

// Oldest result first. It does not wait: an empty queue answers nothing at once.
std::optional<tMapServerResult> tResultQueue::Pop()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_results.empty()) {
        return std::nullopt;
    }
    tMapServerResult result = std::move(m_results.front());
    m_results.pop_front();
    return result;
}

bool tRequestChoice::HasSelectedLayers() const
{
    // A list that is no longer valid counts as having no selection, even if entries left from the
    // former server or service are still marked.
    return layersValid && std::any_of(layers.begin(), layers.end(), [](const tMapServerLayer& l) {
               return l.selected != 0;
           });
}

tSyncResults::~tSyncResults()
{
    for (const auto& [tag, answer] : m_places) {
        if (answer.has_value()) {
            CHttpSession::RemoveReplyFile(answer->imageFile);
        }
    }
}

// A place has three states: absent (nobody waits for the tag), present but empty (a caller waits),
// and filled (answered, not yet fetched). Offer, Take and the waits all go by these.
void tSyncResults::Open(int tag)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_places[tag].reset();
}

// On false the result is untouched and still the caller's, so PostResult can pass it on to the
// queue.
bool tSyncResults::Offer(tMapServerResult& result)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_places.find(result.tag);
        if (found == m_places.end()) {
            return false;
        }
        std::optional<tMapServerResult>& place = found->second;
        // A second answer for a tag replaces the first, as when a real result arrives after
        // AnswerOthers filled the place with a cancellation. The replaced answer's file would
        // otherwise have no owner.
        if (place.has_value()) {
            CHttpSession::RemoveReplyFile(place->imageFile);
        }
        // The waiting caller owns the image file from here on.
        place = std::exchange(result, tMapServerResult{});
    }
    // One condition variable serves all tags, so every waiter is woken and checks its own place.
    // The lock is already free, so they do not wake just to block on it.
    m_answered.notify_all();
    return true;
}

void tSyncResults::AnswerOthers(int except, const tResult& result)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        for (auto& [tag, answer] : m_places) {
            // Places already filled keep their answer: an image that came before the cancellation
            // still reaches its caller. An `except` of 0 spares nobody, because QueueRequest
            // replaces tag 0 by the request's number and numbers start at 1.
            if (tag != except && !answer.has_value()) {
                tMapServerResult cancelled;
                cancelled.tag = tag;
                cancelled.result = result;
                answer = std::move(cancelled);
            }
        }
    }
    m_answered.notify_all();
}

// Fetching an answer also closes the place. A place still unanswered stays open and yields
// nothing, so its caller can go on waiting.
std::optional<tMapServerResult> tSyncResults::Take(int tag)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_places.find(tag);
    if (found == m_places.end() || !found->second.has_value()) {
        return std::nullopt;
    }
    std::optional<tMapServerResult> answer = std::move(found->second);
    m_places.erase(found);
    return answer;
}

bool tSyncResults::WaitFor(int tag, std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The place is looked up afresh at each check, because the map can change while the wait has
    // released the lock. A missing tag ends the wait, as no answer could come for it. Close wakes
    // nobody, so a waiter may learn of it only when its time runs out.
    return m_answered.wait_for(lock, wait, [&] {
        const auto found = m_places.find(tag);
        return found == m_places.end() || found->second.has_value();
    });
}

// Stays true after the answer has come, until Take or Close removes the place.
bool tSyncResults::IsOpen(int tag) const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_places.find(tag) != m_places.end();
}

bool tSyncResults::IsAnswered(int tag) const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_places.find(tag);
    // A missing place counts as answered, the opposite of IsOpen; otherwise the loop in
    // WaitForImage would never end for a tag that was closed or never opened.
    return found == m_places.end() || found->second.has_value();
}

// Gives up waiting for a tag and removes an answer nobody fetched. A result that comes later is
// refused by Offer and takes the ordinary way to the owner window.
void tSyncResults::Close(int tag)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_places.find(tag);
    if (found == m_places.end()) {
        return;
    }
    if (const std::optional<tMapServerResult>& place = found->second; place.has_value()) {
        CHttpSession::RemoveReplyFile(place->imageFile);
    }
    m_places.erase(found);
}

// ---------------------------------------------------------------------------
// Client base

CMapServerBase::CMapServerBase(const std::string& agent, QObject* ownerWindow, tHttpLimits limits)
    : m_ownerWindow(ownerWindow)
{
    // The empty folder name selects the system's temporary folder. No progress callback is given:
    // PollProgress asks the session for its state instead.
    m_session = std::make_unique<CHttpSession>(
        agent, [this](const tHttpCompletion& completion) { OnSessionComplete(completion); }, this,
        nullptr, nullptr, std::string(), limits);
}

CMapServerBase::~CMapServerBase()
{
    // This comes first: the session's destructor waits for its request threads, so afterwards no
    // completion can reach a half-destroyed client.
    ShutDown();
    // Without a session IsLogging answers false, so the held reply is removed here even if a log
    // was being kept.
    DeleteReplyFile();
}

// A second call does nothing. Afterwards Log and IsLogging still work, but the methods that use
// the session unchecked, such as QueueRequest, Cancel and PollProgress, must not be called.
void CMapServerBase::ShutDown()
{
    m_session.reset();
}

tResult CMapServerBase::SetServerURL(const std::string& url)
{
    const auto slash = url.find('/');
    std::string scheme = slash == std::string::npos ? std::string() : url.substr(0, slash);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    m_serverUrl = scheme == "http:" ? url : "http://" + url;
    // Services depend on the server, coordinate systems on the service, and layers on both, so a
    // new server invalidates all three lists. SetService and SetCoordSys clear only what lies
    // below them. The flags fall before OnServerChanged runs, so nothing it calls takes an old
    // list for current.
    m_servicesValid = false;
    m_coordSystemsValid = false;
    m_layersValid = false;
    tResult result = OnServerChanged();
    // The choice is published even if the server could not be asked, so readers on other threads
    // never see the former address with the new one already set.
    PublishChoice();
    return result;
}

tResult CMapServerBase::SetService(const std::string& name)
{
    // There is no shortcut for an unchanged name, unlike in SetCoordSys: naming the same service
    // again asks the server again.
    m_serviceName = name;
    m_coordSystemsValid = false;
    m_layersValid = false;
    tResult result = GetServiceInfo();
    PublishChoice();
    return result;
}

tResult CMapServerBase::SetCoordSys(const std::string& coordSys)
{
    // Choosing the same system again keeps the loaded layers and their selection.
    if (coordSys == m_coordSys) {
        return {};
    }
    m_coordSys = coordSys;
    m_layersValid = false;
    tResult result = CheckCoordSys();
    PublishChoice();
    return result;
}

tResult CMapServerBase::ListServices(std::vector<std::string>& services)
{
    tResult result;
    if (!m_servicesValid) {
        result = GetServices();
    }
    // The list is copied out after a failed load too, so the caller must look at the result before
    // relying on it. ListCoordSystems works the same way.
    services = m_services;
    return result;
}

tResult CMapServerBase::ListCoordSystems(std::vector<std::string>& coordSystems)
{
    tResult result;
    if (!m_coordSystemsValid) {
        result = LoadCoordSystems();
    }
    coordSystems = m_coordSystems;
    return result;
}

// The reference is to the member itself: its elements last only until SetLayers or another load
// replaces the list.
const std::vector<tMapServerLayer>& CMapServerBase::ListLayers()
{
    if (!m_layersValid) {
        static_cast<void>(LoadLayers());  // the list says what there is
        PublishChoice();
    }
    return m_layers;
}

void CMapServerBase::SetLayers(std::vector<tMapServerLayer> layers)
{
    // The valid flag is left alone, so a selection set before any layers were loaded does not yet
    // count in HasSelectedLayers.
    m_layers = std::move(layers);
    PublishChoice();
}

tRequestChoice CMapServerBase::GetRequestChoice() const
{
    const std::lock_guard<std::mutex> guard(m_choiceLock);
    return m_choice;
}

void CMapServerBase::PublishChoice()
{
    // The copy is built before the lock is taken, which keeps readers waiting only for the move.
    // The working members have no lock of their own, so this belongs on the thread that changes
    // them, after every change.
    tRequestChoice choice;
    choice.serverUrl = m_serverUrl;
    choice.serviceName = m_serviceName;
    choice.coordSys = m_coordSys;
    choice.layers = m_layers;
    choice.layersValid = m_layersValid;
    const std::lock_guard<std::mutex> guard(m_choiceLock);
    m_choice = std::move(choice);
}

void CMapServerBase::SetTempFolder(const std::string& folder)
{
    m_session->SetTempFolder(folder);
}

void CMapServerBase::SetProgressCallback(ProgressCallback callback)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_progress = std::move(callback);
}

void CMapServerBase::SetResultCallback(ResultCallback callback)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_resultCallback = std::move(callback);
}

void CMapServerBase::SetLogFile(const std::string& path)
{
    static_cast<void>(m_session->SetLogFile(path));
}

bool CMapServerBase::IsLogging() const
{
    return m_session && m_session->HasLogFile();
}

void CMapServerBase::SetCredentialsQuestion(CHttpSession::CredentialsQuestion question)
{
    m_session->SetCredentialsQuestion(std::move(question));
}

bool CMapServerBase::PollProgress()
{
    ProgressCallback progress;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // The callback is copied out and called without the lock; it could otherwise deadlock by
        // calling a method that takes m_lock, such as GetStoredResult.
        progress = m_progress;
    }
    if (!progress) {
        return false;
    }
    // A true answer from the callback means the user wants to stop. Only the session is cancelled
    // here, so waiting places stay unanswered and the calling loop must end its own wait.
    if (progress(m_session->GetProgress())) {
        m_session->Cancel();
        return true;
    }
    return false;
}

void CMapServerBase::DispatchResults()
{
    while (true) {
        // One result at a time is popped, so the queue's lock is free during the callback, and
        // results pushed meanwhile are delivered in the same run.
        std::optional<tMapServerResult> popped = m_results.Pop();
        if (!popped.has_value()) {
            break;
        }
        tMapServerResult& result = popped.value();
        ResultCallback callback;
        {
            // Read again for each result, so a callback that is replaced or cleared during
            // delivery takes effect with the next one.
            const std::lock_guard<std::mutex> guard(m_lock);
            callback = m_resultCallback;
        }
        if (callback) {
            callback(result);
        }
        // A file the callback did not take is not left behind.
        CHttpSession::RemoveReplyFile(result.imageFile);
    }
}

void CMapServerBase::Cancel()
{
    m_session->Cancel();
    // A cancelled request reports nothing: its waiter hears it here.
    m_syncResults.AnswerOthers(0,
                               tResult(QStringLiteral("Cancelled"), map_server_result::kCancelled));
}

void CMapServerBase::EndRequests()
{
    // Raised before Cancel, so a WaitForCompletion running its loop sees the end. A counter needs
    // no resetting: a wait that began at 3 ends when it reads 4, and the next wait starts from 4.
    m_endings.fetch_add(1);
    Cancel();
    // A password question open for one of them goes with it.
    if (tMapServiceDialogs* dialogs = plat::Services::Find<tMapServiceDialogs>()) {
        dialogs->EndQuestions();
    }
}

tResult CMapServerBase::GetStoredResult() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_storedResult;
}

void CMapServerBase::StoreResult(tResult result)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_storedResult = std::move(result);
}

std::string CMapServerBase::GetReplyFile() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_replyFile;
}

void CMapServerBase::DeleteReplyFile()
{
    std::string file;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // The name is swapped out under the lock, so two callers cannot both remove the file, and
        // the disk work happens outside it.
        file.swap(m_replyFile);
    }
    DropReplyFile(file);
}

void CMapServerBase::HoldReplyFile(const std::string& file)
{
    // Must come before the lock: DeleteReplyFile takes the same mutex, which is not recursive.
    DeleteReplyFile();
    const std::lock_guard<std::mutex> guard(m_lock);
    m_replyFile = file;
}

void CMapServerBase::DropReplyFile(const std::string& file)
{
    // While a log is kept, reply files stay on disk beside it.
    if (!file.empty() && !IsLogging()) {
        CHttpSession::RemoveReplyFile(file);
    }
}

int CMapServerBase::QueueRequest(const std::string& url,
                                 const std::string& body,
                                 int tag,
                                 int kind,
                                 const tImageFrame& frame,
                                 bool sync)
{
    // A synchronous request, and the follow-up of one (the second half of
    // an image), is kept: a screen's newer request never cancels the image
    // a print waits for.
    const bool keep = sync || (tag != 0 && m_syncResults.IsOpen(tag));
    // A reply read whole as text (all but the images) is refused as it
    // comes once it passes the longest that is read.
    const bool image =
        kind == tMapServerRequest::kWmsMap || kind == tMapServerRequest::kArcImsImageFetch;
    const std::int64_t cap = image ? 0 : kLongestTextReply;
    // The request goes into the table before its completion is looked up:
    // the table's lock is held across the queueing.
    const int number =
        m_requests.InsertQueued([&] { return m_session->QueueRequest(url, body, keep, cap); },
                                [&](int queued) {
                                    tMapServerRequest request;
                                    // A request without a tag gets its own number as its tag, so
                                    // the number QueueRequest returns is also what WaitForImage is
                                    // called with. A follow-up passes its first request's tag and
                                    // so answers the same waiter.
                                    request.tag = tag == 0 ? queued : tag;
                                    request.kind = kind;
                                    request.frame = frame;
                                    // The place opens while the table is still locked. Even a
                                    // completion that comes at once must wait in Find until then,
                                    // so its result cannot miss the place and end up in the queue.
                                    if (sync) {
                                        m_syncResults.Open(request.tag);
                                    }
                                    return request;
                                });
    return number;
}

tMapServerResult CMapServerBase::WaitForImage(int tag)
{
    constexpr std::chrono::milliseconds kPoll(200);
    // The user-interface thread must keep handling events while it waits, or the program would
    // freeze; other threads can simply sleep on the condition variable.
    if (plat::IsUiThread()) {
        while (!m_syncResults.IsAnswered(tag)) {
            // event-pumps: the map server's wait, inside the work its progress shows
            static_cast<void>(plat::WaitProcessingEvents(
                [this, tag] { return m_syncResults.IsAnswered(tag); }, kPoll));
            // Checked again after the events: an answer that arrived during them wins over a
            // cancellation, and the progress callback is not asked any more.
            if (!m_syncResults.IsAnswered(tag) && PollProgress()) {
                m_syncResults.AnswerOthers(
                    0, tResult(QStringLiteral("Cancelled"), map_server_result::kCancelled));
            }
        }
    } else {
        // Off the user-interface thread nobody shows progress: the session's
        // own time limits and Cancel end the wait.
        while (!m_syncResults.WaitFor(tag, kPoll)) {
        }
    }
    // Nothing comes back if the place was closed or never opened; the caller then gets a cancelled
    // result carrying its tag.
    std::optional<tMapServerResult> answer = m_syncResults.Take(tag);
    tMapServerResult result;
    if (answer.has_value()) {
        result = std::move(*answer);
    } else {
        result.tag = tag;
        result.result = tResult(QStringLiteral("Cancelled"), map_server_result::kCancelled);
    }
    // The general transport code becomes kFailed with its message kept; codes that name a cause,
    // such as kTimedOut, pass unchanged.
    if (result.result.GetCode() == map_server_result::kTransport) {
        result.result = tResult(result.result.GetMessage(), map_server_result::kFailed);
    }
    return result;
}

tResult map_server_result::FromCompletion(const tHttpCompletion& completion)
{
    // Indexed by tHttpCompletion::tFailure, so the order must follow that enum: kTimedOut is 2
    // there and finds the third entry, and kOtherFailure, 11, finds the last.
    static constexpr std::int32_t kCodes[] = {
        kTransport,  // kNoFailure: a failed state without a cause
        kNoConnection, kTimedOut, kCutShort,   kRedirected, kNotHttp,   kTooBig,
        kEmptyReply,   kRefused,  kNoPassword, kNotStored,  kTransport,
    };
    // Catches a cause added without a code here, but not two entries in the wrong order.
    static_assert(std::size(kCodes) == tHttpCompletion::kOtherFailure + 1);
    const int failure = completion.failure;
    // The field is a plain int, so a value outside the table is reported as kTransport instead of
    // being used as an index.
    const std::int32_t code =
        failure >= 0 && failure <= tHttpCompletion::kOtherFailure ? kCodes[failure] : kTransport;
    return tResult(completion.result.GetMessage(), code);
}

void CMapServerBase::RemoveRequest(int number)
{
    static_cast<void>(m_requests.Take(number));
}

void CMapServerBase::PostResult(tMapServerResult result)
{
    if (m_syncResults.Offer(result)) {
        return;  // its caller waits for it
    }
    // Loaded once, so the test and the later use see the same pointer even if another thread
    // changes it. Without an owner nobody would fetch the result, so its file is removed at once.
    QObject* const owner = m_ownerWindow.load();
    if (owner == nullptr) {
        CHttpSession::RemoveReplyFile(result.imageFile);
        return;
    }
    // Queued before PostResults runs, so a DispatchResults that starts at once finds the result.
    m_results.Push(std::move(result));
    static_cast<void>(PostResults(owner));
}

void CMapServerBase::Log(const std::string& line) const
{
    if (m_session) {
        m_session->Log(line.substr(0, 1024));
    }
}

std::string CMapServerBase::LoggedUrl(const std::string& url)
{
    return plat::inet::HttpTransfer::RedactedUrl(url);
}

tResult CMapServerBase::WaitForCompletion()
{
    plat::AssertUiThread();
    // Clears the outcome of an earlier request, which would otherwise be returned as this one's.
    StoreResult({});
    bool cancelled = false;
    // A cancelled request reports nothing: the program's end is seen here.
    const int endings = m_endings.load();
    // Compares with the count taken at the start, so endings from before this wait do not cancel
    // it.
    const auto ended = [this, endings] {
        return m_endings.load() != endings;
    };
    while (IsBusy()) {
        // event-pumps: the map server's wait, inside the work its progress shows
        static_cast<void>(plat::WaitProcessingEvents([&] { return !IsBusy() || ended(); },
                                                     std::chrono::milliseconds(200)));
        // The ending is tested first, so once requests are being ended the progress callback is
        // not called again.
        if (ended() || PollProgress()) {
            cancelled = true;
            // No completion will clear the busy state after a cancellation, so it is cleared here.
            SetBusy(false);
            break;
        }
    }
    if (cancelled) {
        StoreResult(tResult(QStringLiteral("Cancelled"), map_server_result::kCancelled));
    }
    if (IsFailed()) {
        // A failure that names its cause is told as such.
        const std::int32_t stored = GetStoredResult().GetCode();
        // Only a missing error or the general transport code is replaced by "Failed"; a stored
        // kRefused, for example, reaches the caller as it is.
        if (!GetStoredResult().IsError() || stored == map_server_result::kTransport) {
            StoreResult(tResult(QStringLiteral("Failed"), map_server_result::kFailed));
        }
    }
    return GetStoredResult();
}

// Reads a whole reply into `text` and then drops the file, also on failure, so a reply can be read
// only once unless a log is kept. On failure `text` is empty and `failure` says why.
bool CMapServerBase::ReadReply(const std::string& file, std::string& text, tResult& failure)
{
    text.clear();
    // O_NOFOLLOW makes the open fail if the name is a symbolic link.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    bool ok = fd >= 0;
    struct stat info
    {};
    if (ok && ::fstat(fd, &info) != 0) {
        failure = tResult(QStringLiteral("The server's reply could not be read."),
                          map_server_result::kTransport);
        ok = false;
    } else if (ok && info.st_size > kLongestTextReply) {
        // The size is tested before the buffer is made, so an overlong file never costs the memory
        // for it.
        failure = tResult(
            QString::fromStdString(CHttpSession::TooBigText(info.st_size, kLongestTextReply)),
            map_server_result::kTooBig);
        ok = false;
    } else if (ok) {
        text.resize(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        // A single read may return less than was asked for, so it is repeated until the size is
        // reached or nothing more comes. The final resize cuts off the zero bytes that were not
        // filled.
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
    } else {
        failure = tResult(QStringLiteral("The server's reply could not be read."),
                          map_server_result::kTransport);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    DropReplyFile(file);
    return ok;
}

void CMapServerBase::OnSessionComplete(const tHttpCompletion& completion)
{
    const std::optional<tMapServerRequest> request = m_requests.Find(completion.requestNumber);
    if (!request) {
        // Nobody knows this request any more, so its file goes with its last report. At first data
        // the file is left alone, because the reply is still coming in.
        if (completion.state != tHttpCompletion::kFirstData) {
            CHttpSession::RemoveReplyFile(completion.replyFile);
        }
        return;
    }
    OnRequestComplete(completion, *request);
    // Stored only after the handler has run: during OnRequestComplete the table still holds the
    // report before this one. If the handler removed the request, this does nothing.
    m_requests.SetLastCompletion(completion.requestNumber, completion);
}

std::string CMapServerBase::FixedText(double value, int decimals)
{
    // Fixed notation of the largest double needs 309 digits before the point; with a sign, the
    // point and the 25 decimals of a world file that is 336 characters, so 400 are enough.
    // std::to_chars ignores the locale and always writes a point, never a comma.
    std::array<char, 400> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, decimals);
    if (error != std::errc()) {
        return "0";
    }
    return std::string(buffer.data(), end);
}

std::string CMapServerBase::WorldFileName(const std::string& imageFile)
{
    // Searching for a slash as well keeps a dot in a folder name from being taken for the
    // extension: "/a.b/7" becomes "/a.b/7.wld", while "/a.b/7.png" also becomes "/a.b/7.wld".
    const auto dot = imageFile.find_last_of("./");
    if (dot == std::string::npos || imageFile[dot] != '.') {
        return imageFile + ".wld";
    }
    return imageFile.substr(0, dot) + ".wld";
}

bool CMapServerBase::WriteWorldFile(const std::string& imageFile, const tImageFrame& frame)
{
    // The size divides the extent below, so an empty frame is refused before any file is made.
    if (!(frame.width > 0) || !(frame.height > 0)) {
        return false;
    }
    // For x from 0 to 1000 over 500 pixels, a pixel is 2 wide and the first centre lies at 1. For
    // y from 0 to 500 over 250 pixels, the pixel height is 2 and the top centre lies at 499.
    const double xSize = (frame.maxX - frame.minX) / frame.width;
    const double ySize = (frame.maxY - frame.minY) / frame.height;
    // The world file names the centre of the upper-left pixel.
    const double centreX = frame.minX + xSize / 2;
    const double centreY = frame.maxY - std::abs(ySize) / 2;
    // The six lines have a fixed order: pixel width, two rotation terms (zero, as the image is not
    // turned), pixel height, then the centre's x and y. The height is negative because rows run
    // downwards while y grows upwards.
    const std::string text = FixedText(xSize, 25) + "\r\n0.00\r\n0.00\r\n" + FixedText(-ySize, 25)
                             + "\r\n" + FixedText(centreX, 25) + "\r\n" + FixedText(centreY, 25)
                             + "\r\n";
    const std::string name = WorldFileName(imageFile);
    const int fd =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    // A partial write counts as failure. The incomplete file stays until RemoveReplyFile removes
    // it together with its image.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}
