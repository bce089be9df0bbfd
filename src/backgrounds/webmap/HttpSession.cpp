/*
 * Runs HTTP requests on threads of their own, stores each reply in a numbered file of a private
 * folder and reports through callbacks. An ordinary request waits in m_pending until WorkerLoop
 * has seen a quiet time, and a newer one replaces it; a kept request starts at once. RunRequest
 * feeds the transfer's data to the reply file, and FinishRequest turns the outcome into one
 * completion, a password question or, after a cancel, nothing. m_lock guards the queue, the
 * request list, the credentials and the folder; log and progress have their own locks, so they can
 * be used while m_lock is held.
 */
#include "backgrounds/webmap/HttpSession.h"

#include "backgrounds/webmap/FileSniffer.h"
#include "platform/kernel/ErrnoText.h"
#include "platform/user/MessageTarget.h"
#include "platform/user/Messages.h"

#include <QDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

/// Longest URL a failed request is told apart by (HTTP status 414).
constexpr std::size_t kLongestUrl = 2084;

// Incremented before use, so the first session gets 1. It is atomic because sessions may be
// created on different threads.
std::atomic<std::uintptr_t> s_lastSessionId{0};

// Kinds without a case, kUnknown among them, are stored as ".dat".
const char* ExtensionOf(int kind)
{
    switch (kind) {
    case tFileSniffer::kBmp:
        return ".bmp";
    case tFileSniffer::kTiff:
        return ".tif";
    case tFileSniffer::kJpeg:
        return ".jpg";
    case tFileSniffer::kXml:
        return ".xml";
    case tFileSniffer::kHtml:
        return ".htm";
    default:
        return ".dat";
    }
}

std::string MakePrivateFolder(const std::string& parent)
{
    std::string base = parent.empty() ? QDir::tempPath().toStdString() : parent;
    // Trailing slashes go, but a lone "/" stays: "/tmp//" becomes "/tmp".
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    std::string pattern = base + "/velmor-http-XXXXXX";
    // mkdtemp writes the chosen name over the six X's, so it needs the string's own buffer. On
    // failure the empty result becomes the folder name, and MakeReplyName then refuses to make
    // files.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return pattern;
}

// Repeats partial writes until everything is out. A write of 0 bytes counts as failure, or the
// loop might never end.
bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

/// The completion's failure for the transport's cause.
int TransportCause(plat::inet::HttpOutcome::Cause cause)
{
    using Cause = plat::inet::HttpOutcome::Cause;
    switch (cause) {
    case Cause::NoConnection:
        return tHttpCompletion::kNoConnection;
    case Cause::TimedOut:
        return tHttpCompletion::kTimedOut;
    case Cause::CutShort:
        return tHttpCompletion::kCutShort;
    case Cause::Redirected:
        return tHttpCompletion::kRedirected;
    case Cause::NotHttp:
        return tHttpCompletion::kNotHttp;
    case Cause::TooBig:
        return tHttpCompletion::kTooBig;
    case Cause::None:
    case Cause::Other:
        break;
    }
    return tHttpCompletion::kOtherFailure;
}

/// A length for the user: bytes, KB or MB (of 1024 and 1024 x 1024 bytes),
/// the MB to a tenth.
std::string SizeText(std::int64_t bytes)
{
    constexpr std::int64_t kKilo = 1024;
    constexpr std::int64_t kMega = kKilo * kKilo;
    if (bytes < kKilo) {
        return std::to_string(bytes) + " bytes";
    }
    if (bytes < kMega) {
        return std::to_string(bytes / kKilo) + " KB";
    }
    // Adding half a megabyte before the division rounds to the nearest tenth: 1,572,864 bytes give
    // 16,252,928 / 1,048,576 = 15, shown as "1.5 MB". A whole number drops its ".0", while the KB
    // branch above simply cuts off: 2047 bytes are "1 KB".
    const std::int64_t tenths = (bytes * 10 + kMega / 2) / kMega;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
        text += "." + std::to_string(tenths % 10);
    }
    return text + " MB";
}

tResult Failure(const std::string& text)
{
    return tResult(QString::fromStdString(text), kEFail);
}

}  // namespace

// One started request with its thread. The session's list owns it through a pointer, so its
// address stays the same for the thread while other entries come and go. It may be destroyed only
// after the thread has been joined.
struct CHttpSession::tRequest
{
    int number = 0;
    std::string url;
    std::string body;
    plat::inet::HttpTransfer transfer;
    // Started without the quiet time and spared when a newer request replaces the others; Cancel
    // and the destructor still stop it.
    bool kept = false;
    std::int64_t replyCap = 0;  // the longest reply taken
    std::thread thread;
    // Set as the thread's last act, so whoever reads true can join without a real wait.
    std::atomic<bool> done{false};
};

CHttpSession::CHttpSession(std::string agent,
                           CompletionCallback completion,
                           void* completionValue,
                           ProgressCallback progress,
                           void* progressValue,
                           const std::string& tempParent,
                           tLimits limits)
    : m_agent(std::move(agent))
    , m_completion(std::move(completion))
    , m_completionValue(completionValue)
    , m_progress(std::move(progress))
    , m_progressValue(progressValue)
    , m_limits(limits)
    , m_id(++s_lastSessionId)
    , m_folder(MakePrivateFolder(tempParent))
{
    // FinishRequest posts the number of a request that met a password challenge here, and the
    // handler passes it to AskCredentials. The question is thus put where the message is handled
    // and not on the request's thread.
    m_target =
        std::make_unique<plat::MessageTarget>([this](unsigned message, quintptr, qintptr lParam) {
            if (message == kCredentialsMessage) {
                AskCredentials(static_cast<int>(lParam));
            }
            return qintptr{0};
        });
    // The question is asked while the user may wait on a progress dialog.
    m_target->SetNeverHeld(true);
    Log("    Up " + std::to_string(m_id));
    // Started last, when the folder, the limits and the message target it may lead to are in
    // place.
    m_worker = std::thread([this] { WorkerLoop(); });
}

// Stops everything and waits for all threads, so it must not run on one of them, as it would from
// inside a completion callback: a thread cannot join itself.
CHttpSession::~CHttpSession()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep. From here on QueueRequest and AskCredentials start no further thread.
        m_stop = true;
        CancelLocked(false, false);
    }
    m_wake.notify_all();
    Log("    down");
    // The worker goes first because it may add to or erase from m_requests; after this join the
    // list can be taken over.
    m_worker.join();
    // The request threads end promptly once cancelled; nothing takes the lock
    // while they are joined here but they themselves.
    std::list<std::unique_ptr<tRequest>> requests;
    {
        // The lock is held for the swap only. Request threads still take it, in MakeReplyName for
        // instance, and joining them with it held would deadlock.
        const std::lock_guard<std::mutex> guard(m_lock);
        requests.swap(m_requests);
    }
    for (auto& request : requests) {
        request->thread.join();
    }
    // Released after the joins, since a request thread may post to the target until it ends.
    m_target.reset();
    if (!m_folder.empty()) {
        ::rmdir(m_folder.c_str());  // only when nothing is left in it
    }
}

// Hands out the number that progress and completion reports carry. An ordinary request displaces
// the one still waiting and cancels the running ones, except kept requests and the one whose
// callback is making this call.
int CHttpSession::QueueRequest(const std::string& url,
                               const std::string& body,
                               bool keep,
                               std::int64_t replyCap)
{
    // A caller can lower the session's cap but not raise it; 0 or less means the session's own.
    // With a session cap of 50 MB, asking for 80 MB gives 50 and asking for 10 gives 10.
    const std::int64_t cap =
        replyCap > 0 ? std::min(replyCap, m_limits.replyCap) : m_limits.replyCap;
    int number = 0;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        number = m_nextNumber++;
        if (keep) {
            // Its caller waits: no quiet second, and no newer request
            // replaces it.
            if (!m_stop) {
                StartLocked(number, url, body, true, cap);
            }
        } else {
            CancelLocked(true, true);
            m_pending = tPending{number, url, body, cap};
            // Tells a worker already counting its quiet time to start counting again.
            m_fresh = true;
        }
    }
    m_wake.notify_all();
    SetProgress(number, 1, 0, {});
    return number;
}

// Ends kept requests too, and the caller's own if called from a callback. It does not join the
// threads, which end later by themselves.
void CHttpSession::Cancel()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    CancelLocked(false, false);
}

// The caller must hold m_lock. With spareCaller the request running on the calling thread goes on;
// with spareKept the kept ones do, both running and awaiting a password.
void CHttpSession::CancelLocked(bool spareCaller, bool spareKept)
{
    Log("    CPR " + std::to_string(m_nextNumber - 1));
    // A request still waiting for its quiet second is dropped as well: it
    // would otherwise start after the caller asked for nothing more.
    m_pending.reset();
    m_fresh = false;
    // Erasing an entry is also how an open password question loses its effect: AskCredentials
    // looks for the entry again once it has the answer.
    for (auto it = m_awaiting.begin(); it != m_awaiting.end();) {
        it = spareKept && it->second.kept ? std::next(it) : m_awaiting.erase(it);
    }
    const auto self = std::this_thread::get_id();
    for (auto& request : m_requests) {
        if (request->done.load(std::memory_order_acquire)) {
            continue;
        }
        // The id can be relied on because StartLocked assigns the thread while m_lock is held, the
        // same lock this loop runs under.
        if (spareCaller && request->thread.get_id() == self) {
            continue;  // a completion queueing its follow-up
        }
        if (spareKept && request->kept) {
            continue;
        }
        request->transfer.Cancel();
    }
}

// Starts ordinary requests one at a time after their quiet time. With a quiet time of 1 s,
// requests queued at 0 s and 0.4 s lead to a single start at 1.4 s, that of the second.
void CHttpSession::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (true) {
        m_wake.wait(lock, [this] { return m_stop || m_pending.has_value(); });
        if (m_stop) {
            return;
        }
        // A request starts only after a whole quiet time without a newer one.
        while (m_fresh && !m_stop && m_pending) {
            // Cleared before the wait, so finding it set afterwards means a newer request came in
            // and the whole quiet time begins anew. A time-out leaves it false and ends the loop.
            m_fresh = false;
            m_wake.wait_for(lock, m_limits.quiet,
                            [this] { return m_stop || m_fresh || !m_pending; });
        }
        if (m_stop) {
            return;
        }
        // Threads that have finished are collected just before the next ordinary start; those left
        // over are joined by the destructor.
        JoinFinishedLocked();
        // A cancel during the quiet time has emptied the slot, so there is nothing to start.
        if (!m_pending) {
            continue;
        }
        tPending pending = std::move(*m_pending);
        m_pending.reset();
        StartLocked(pending.number, std::move(pending.url), std::move(pending.body), false,
                    pending.replyCap);
    }
}

// The caller must hold m_lock. The number comes from outside because a request restarted after a
// password question keeps its old one.
void CHttpSession::StartLocked(int number,
                               std::string url,
                               std::string body,
                               bool kept,
                               std::int64_t replyCap)
{
    auto request = std::make_unique<tRequest>();
    request->number = number;
    request->kept = kept;
    request->replyCap = replyCap;
    request->url = std::move(url);
    request->body = std::move(body);
    // The pointer is moved into the list next, so the thread is given a reference to the object
    // itself, which does not move.
    tRequest& started = *request;
    m_requests.push_back(std::move(request));
    Log("    adding entry " + std::to_string(number));
    started.thread = std::thread([this, &started] {
        RunRequest(started);
        // The release store pairs with the acquire loads elsewhere: a reader that sees true also
        // sees all the thread wrote before it.
        started.done.store(true, std::memory_order_release);
    });
}

// The caller must hold m_lock. Joining under it does not deadlock, because a thread marked done
// has no more locking ahead of it.
void CHttpSession::JoinFinishedLocked()
{
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        if ((*it)->done.load(std::memory_order_acquire)) {
            (*it)->thread.join();
            it = m_requests.erase(it);
        } else {
            ++it;
        }
    }
}

// The body of a request's thread. It builds the order, lets the transfer call onData and onStage,
// closes the file and leaves the verdict to FinishRequest.
void CHttpSession::RunRequest(tRequest& request)
{
    const int number = request.number;
    tHttpCompletion completion;
    completion.requestNumber = number;
    completion.ownerValue = m_completionValue;

    plat::inet::HttpRequestOrder order;
    order.url = request.url;
    order.body = request.body;
    order.agent = m_agent;
    order.connectTimeout = m_limits.connectTimeout;
    order.silenceTimeout = m_limits.silenceTimeout;
    order.overallTimeout = m_limits.overallTimeout;
    order.maxBytes = request.replyCap;
    // Copies, because AskCredentials may replace the session's credentials while this transfer
    // runs. The order only points at them, so they must live until Run has returned.
    std::optional<plat::inet::HttpCredentials> server;
    std::optional<plat::inet::HttpCredentials> proxy;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        server = m_serverCredentials;
        proxy = m_proxyCredentials;
    }
    order.server = server ? &*server : nullptr;
    order.proxy = proxy ? &*proxy : nullptr;

    // Negative until the first piece of the reply has arrived, which is also how onData recognises
    // that piece.
    int fd = -1;
    bool overCap = false;
    std::string writeError;
    std::int64_t total = 0;
    const auto onData = [&](std::span<const char> piece, long status) {
        if (status == 401 || status == 407) {
            return true;  // the page of a password challenge is never the reply
        }
        if (request.transfer.IsCancelled()) {
            return false;
        }
        // The first piece settles the kind, which in turn settles the file's extension, so the
        // file cannot be made earlier. Only bytes of this one piece are sniffed, even if it is
        // very short.
        if (fd < 0) {
            SetProgress(number, 3, 0, {});
            // The rest of the sniffed block reads 0xFF, as on the first piece
            // of every reply.
            std::array<unsigned char, 1024> head{};
            head.fill(0xFF);
            std::memcpy(head.data(), piece.data(), std::min(piece.size(), head.size()));
            completion.contentKind = tFileSniffer::SniffBytes(head);
            completion.replyFile = MakeReplyName(completion.contentKind, fd);
            if (fd < 0) {
                writeError =
                    "the reply file could not be made: " + plat::ErrnoText(errno).toStdString();
                completion.replyFile.clear();
                return false;
            }
            completion.state = tHttpCompletion::kFirstData;
            m_completion(completion);
            // The callback just called may have cancelled the request, so this is asked again
            // before anything is written.
            if (request.transfer.IsCancelled()) {
                return false;
            }
        }
        // Tested before writing, so the file never grows past the cap. With a cap of 100 and 90
        // bytes stored, a piece of 10 is taken and one of 11 is refused whole.
        if (total + static_cast<std::int64_t>(piece.size()) > request.replyCap) {
            overCap = true;
            return false;
        }
        if (!WriteAll(fd, piece.data(), piece.size())) {
            writeError = "the reply could not be written: " + plat::ErrnoText(errno).toStdString();
            return false;
        }
        total += static_cast<std::int64_t>(piece.size());
        // The progress value is an int, so longer replies stay at INT32_MAX in the report while
        // the real count goes on.
        SetProgress(number, 4, static_cast<int>(std::min<std::int64_t>(total, INT32_MAX)), {});
        return true;
    };
    const auto onStage = [&](plat::inet::HttpStage stage, const std::string& text) {
        // A connection is reported twice, as phase 2 and, like the other stages, as phase 6 with
        // the stage and its text.
        if (stage == plat::inet::HttpStage::Connected) {
            SetProgress(number, 2, 0, {});
        }
        SetProgress(number, 6, static_cast<int>(stage), text);
    };
    Log("    1");
    const plat::inet::HttpOutcome outcome = request.transfer.Run(order, onData, onStage);
    // Closed before the outcome is judged, so the receiver of the completion gets a file that is
    // no longer being written.
    if (fd >= 0) {
        ::close(fd);
    }
    FinishRequest(request, outcome, std::move(completion), overCap, writeError);
}

// Judges a finished transfer in a fixed order: cancelled, password challenge, too big, not stored,
// transport failure, refused status, empty reply. The first that applies decides the failure's
// cause and text, and if none does the reply is complete.
void CHttpSession::FinishRequest(tRequest& request,
                                 const plat::inet::HttpOutcome& outcome,
                                 tHttpCompletion completion,
                                 bool overCap,
                                 const std::string& writeError)
{
    using End = plat::inet::HttpOutcome::End;
    using Cause = plat::inet::HttpOutcome::Cause;
    const int number = request.number;
    Log("    5: " + std::to_string(outcome.bytes));
    const int total = static_cast<int>(std::min<std::int64_t>(outcome.bytes, INT32_MAX));
    if (outcome.end == End::Cancelled || request.transfer.IsCancelled()) {
        // Nothing of a cancelled request is left once it reports its end.
        RemoveReplyFile(completion.replyFile);
        SetProgress(number, 5, total, {});
        return;
    }
    SetProgress(number, 5, total, {});
    completion.httpStatus = static_cast<int>(outcome.httpStatus);
    const long status = outcome.httpStatus;
    if (outcome.end == End::Done && (status == 401 || status == 407)) {
        RemoveReplyFile(completion.replyFile);
        bool asked = false;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            // The check, the entry and the message share one hold of the lock, so AskCredentials
            // cannot look for the entry before it is there, and a stop or cancel comes either
            // before or after all three.
            if (m_question && !m_stop) {
                m_awaiting[number] = tAwaiting{request.url, request.body, status == 407,
                                               request.kept, request.replyCap};
                asked = plat::PostMessage(m_target.get(), kCredentialsMessage, 0, number);
            }
        }
        if (asked) {
            return;  // the answer starts the request again under its number
        }
        // No question is set, the session is stopping or the message could not be posted, so the
        // challenge itself becomes the failure.
        completion.replyFile.clear();
        completion.state = tHttpCompletion::kFailed;
        completion.failure = tHttpCompletion::kNoPassword;
        completion.result = Failure("HTTP " + std::to_string(status));
        Complete(completion);
        return;
    }
    std::string failure;
    int cause = tHttpCompletion::kNoFailure;
    // What onData refused is tested before the transport's verdict, so the user reads about the
    // cap or the disk and not just that the transfer ended early.
    if (overCap || (outcome.end == End::Failed && outcome.cause == Cause::TooBig)) {
        failure = TooBigText(outcome.announcedBytes, request.replyCap);
        cause = tHttpCompletion::kTooBig;
    } else if (!writeError.empty()) {
        failure = writeError;
        cause = tHttpCompletion::kNotStored;
    } else if (outcome.end != End::Done) {
        failure = outcome.error.empty() ? std::string("the request failed") : outcome.error;
        cause = TransportCause(outcome.cause);
        // Lets the receiver tell an overlong address from other transport failures by the status
        // alone.
        if (request.url.size() > kLongestUrl) {
            completion.httpStatus = 414;
        }
    } else if ((status < 200 || status > 299) && completion.contentKind != tFileSniffer::kHtml) {
        // An HTML page stays an HTML reply: its receiver shows it.
        failure = "HTTP " + std::to_string(status);
        cause = tHttpCompletion::kRefused;
    } else if (completion.replyFile.empty()) {
        // The file is made with the first piece of data, so no name here means that no data came,
        // even with a status such as 200.
        failure = "the server sent an empty reply";
        cause = tHttpCompletion::kEmptyReply;
    }
    if (failure.empty()) {
        completion.state = tHttpCompletion::kComplete;
    } else {
        Log("    error: " + failure);
        // Part of a reply may already be on disk. It is removed and the name cleared, so a failed
        // completion does not point to a file.
        RemoveReplyFile(completion.replyFile);
        completion.replyFile.clear();
        completion.state = tHttpCompletion::kFailed;
        completion.failure = cause;
        completion.result = Failure(failure);
    }
    // A cancel may have come while the outcome was being judged; the file is then removed here, as
    // no receiver will take it over.
    if (!request.transfer.IsCancelled()) {
        Complete(completion);
    } else {
        RemoveReplyFile(completion.replyFile);
    }
}

// Handles the message posted by FinishRequest. An answer is stored for the whole session, so later
// requests send it too, and the request starts again under its old number. If the server rejects
// it, the same path leads to a new question.
void CHttpSession::AskCredentials(int number)
{
    tAwaiting awaiting;
    CredentialsQuestion question;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_awaiting.find(number);
        if (found == m_awaiting.end() || !m_question) {
            return;
        }
        // Copied so that the question can be asked without the lock. It may stay open for long,
        // and queueing, cancelling and running requests need the lock meanwhile.
        awaiting = found->second;
        question = m_question;
    }
    tCredentialsPrompt prompt;
    prompt.requestNumber = number;
    prompt.url = plat::inet::HttpTransfer::RedactedUrl(awaiting.url);
    prompt.proxy = awaiting.proxy;
    std::optional<plat::inet::HttpCredentials> answer = question(prompt);
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_awaiting.erase(number) == 0 || m_stop) {
            return;  // cancelled or replaced while the question was open
        }
        if (answer) {
            (awaiting.proxy ? m_proxyCredentials : m_serverCredentials) = std::move(answer);
            StartLocked(number, std::move(awaiting.url), std::move(awaiting.body), awaiting.kept,
                        awaiting.replyCap);
            return;
        }
    }
    // The question was left unanswered, so the request ends here with the status that raised it.
    // Its thread is past its work, which is why the completion is sent from this method.
    tHttpCompletion completion;
    completion.requestNumber = number;
    completion.ownerValue = m_completionValue;
    completion.state = tHttpCompletion::kFailed;
    completion.httpStatus = awaiting.proxy ? 407 : 401;
    completion.failure = tHttpCompletion::kNoPassword;
    completion.result = Failure("the user name and password were not given");
    Complete(completion);
}

// Called without m_lock, so the callback may itself queue or cancel requests.
void CHttpSession::Complete(const tHttpCompletion& completion)
{
    if (m_completion) {
        m_completion(completion);
    }
}

std::string CHttpSession::MakeReplyName(int kind, int& fd) const
{
    fd = -1;
    std::string folder;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        folder = m_folder;
    }
    if (folder.empty()) {
        errno = ENOENT;
        return {};
    }
    const std::string extension = ExtensionOf(kind);
    constexpr int kLastNumber = 999;
    for (int n = 0; n <= kLastNumber; ++n) {
        std::string path = folder;
        path += '/';
        path += std::to_string(n);
        path += extension;
        // O_EXCL makes the test for a free name and its creation one step, so two requests at the
        // same moment cannot share a file.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            return path;
        }
        // Only a taken name is worth another number; a missing folder or a full disk would fail
        // the same way each time.
        if (errno != EEXIST) {
            return {};
        }
    }
    // Every number is taken: the last one is written over.
    std::string path = folder + "/" + std::to_string(kLastNumber) + extension;
    fd = ::open(path.c_str(), O_RDWR | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    return fd >= 0 ? path : std::string();
}

// The length is named only if it is known to exceed the cap: 5 MB against 2 MB gives "5 MB, more
// than the 2 MB accepted", while 0 gives "more than the 2 MB accepted".
std::string CHttpSession::TooBigText(std::int64_t bytes, std::int64_t cap)
{
    const std::string most = "the " + SizeText(cap) + " accepted";
    return bytes > cap ? SizeText(bytes) + ", more than " + most : "more than " + most;
}

// Removes a reply and the ".wld" file of the same base name, if there is one. An empty path is
// ignored, so callers need not check whether a file was made.
void CHttpSession::RemoveReplyFile(const std::string& path)
{
    if (path.empty()) {
        return;
    }
    ::unlink(path.c_str());
    // Looks for the last dot or slash, so a dot in a folder name is not taken for an extension:
    // "/a/7.jpg" leads to "/a/7.wld", but "/a.b/7" has no second file.
    const auto dot = path.find_last_of("./");
    if (dot != std::string::npos && path[dot] == '.') {
        ::unlink((path.substr(0, dot) + ".wld").c_str());
    }
}

// Later replies go to the new folder. The old one disappears only if it is empty, so replies still
// in it keep their paths. If the new folder cannot be made, the name is empty and further replies
// fail.
void CHttpSession::SetTempFolder(const std::string& parent)
{
    std::string folder = MakePrivateFolder(parent);
    const std::lock_guard<std::mutex> guard(m_lock);
    if (!m_folder.empty()) {
        ::rmdir(m_folder.c_str());
    }
    m_folder = std::move(folder);
}

std::string CHttpSession::GetTempFolder() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_folder;
}

// An empty path turns logging off. The former path is returned so that a caller can put it back.
std::string CHttpSession::SetLogFile(const std::string& path)
{
    const std::lock_guard<std::mutex> guard(m_logLock);
    std::string previous = std::move(m_logPath);
    m_logPath = path;
    return previous;
}

bool CHttpSession::HasLogFile() const
{
    const std::lock_guard<std::mutex> guard(m_logLock);
    return !m_logPath.empty();
}

// Writes one line, opening and closing the file each time. Errors are ignored, so a log that
// cannot be written does not fail a request.
void CHttpSession::Log(const std::string& line) const
{
    const std::lock_guard<std::mutex> guard(m_logLock);
    if (m_logPath.empty()) {
        return;
    }
    // The text is cut to 1024 characters before the prefix is added, and one final newline is
    // dropped because the line gets its own ending. Session 26 writes "1a: " in front.
    std::string text = line.substr(0, 1024);
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%lx: ", static_cast<unsigned long>(m_id));
    text = prefix + text + "\r\n";
    const int fd =
        ::open(m_logPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        static_cast<void>(WriteAll(fd, text.data(), text.size()));
        ::close(fd);
    }
}

// Phases sent by this session are 1 queued, 2 connected, 3 first data, 4 bytes stored so far, 5
// ended with the total, and 6 a transport stage with its text. The lock is released before the
// callback, which may therefore call GetProgress.
void CHttpSession::SetProgress(int requestNumber, int phase, int value, const std::string& text)
{
    tHttpProgress progress{requestNumber, phase, value, text, m_progressValue};
    {
        const std::lock_guard<std::mutex> guard(m_progressLock);
        m_current = progress;
    }
    if (m_progress) {
        m_progress(progress);
    }
}

// Returns a copy of the latest report, whichever request it came from.
tHttpProgress CHttpSession::GetProgress() const
{
    const std::lock_guard<std::mutex> guard(m_progressLock);
    return m_current;
}

// With an empty question, a password challenge fails the request at once with kNoPassword.
void CHttpSession::SetCredentialsQuestion(CredentialsQuestion question)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_question = std::move(question);
}
