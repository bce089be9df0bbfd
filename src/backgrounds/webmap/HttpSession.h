#pragma once

#include "core/values/Result.h"
#include "platform/inet/HttpTransfer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace plat {
class MessageTarget;
}

/// What a request reports to its session's owner: first data (the reply file
/// exists), the end, or a failure. A cancelled request reports nothing.
struct tHttpCompletion
{
    enum tState : int
    {
        kFirstData = 0,
        kComplete = 1,
        kFailed = 2,
        kCancelled = 3,
        kInitial = 4,
    };

    /// Why a request failed (state kFailed), for the user's message.
    enum tFailure : int
    {
        kNoFailure = 0,
        kNoConnection,  ///< the server was not found or not reached
        kTimedOut,      ///< the server fell silent, or took too long
        kCutShort,      ///< the reply ended before it was whole
        kRedirected,    ///< sent on too often, or somewhere not followed
        kNotHttp,       ///< the reply is not HTTP
        kTooBig,        ///< the reply passed its request's cap
        kEmptyReply,    ///< the reply had no body
        kRefused,       ///< the server answered with an error status
        kNoPassword,    ///< a password was asked for and not given
        kNotStored,     ///< the reply file could not be made or written
        kOtherFailure,  ///< anything else: the result's text says what
    };

    int requestNumber = 0;
    int state = kInitial;
    int failure = kNoFailure;
    /// The reply file; empty when there is none. The receiver owns it.
    std::string replyFile;
    void* ownerValue = nullptr;
    tResult result;
    int httpStatus = 0;
    /// The sniffed kind of the reply's first block (tFileSniffer).
    int contentKind = 18;
};

/// A progress report. Phases: 1 queued, 2 connected, 3 first data, 4 bytes
/// received (value), 5 finished (value = total), 6 a transport stage (value =
/// its code, text = host or address), 7 interpreting the reply.
struct tHttpProgress
{
    int requestNumber = 0;
    int phase = 0;
    int value = 0;
    std::string text;
    void* ownerValue = nullptr;

    [[nodiscard]] std::string GetText() const { return text; }
    [[nodiscard]] int GetValue() const { return value; }
};

/// What the credentials question shows: where the password goes.
struct tCredentialsPrompt
{
    int requestNumber = 0;
    std::string url;  // without user name or password
    bool proxy = false;
};

/// Times and limits of a session; the defaults are the program's, tests
/// shorten them.
struct tHttpLimits
{
    std::chrono::milliseconds quiet{1000};
    std::chrono::milliseconds connectTimeout{60000};
    std::chrono::milliseconds silenceTimeout{60000};
    std::chrono::milliseconds overallTimeout{120000};
    std::int64_t replyCap = std::int64_t{256} * 1024 * 1024;
};

/// The transport of one map-service client. Each request runs on a thread
/// of its own; only the newest matters: a request starts once a quiet second
/// has passed without a newer one, and queueing a request cancels the one
/// before. Replies stream into numbered files ("N.ext", the extension from
/// the first block's kind) in a folder of the session's own (mode 0700).
class CHttpSession
{
public:
    using CompletionCallback = std::function<void(tHttpCompletion)>;
    using ProgressCallback = std::function<void(tHttpProgress)>;
    /// Asked on the user-interface thread when a server or proxy wants a
    /// password; no answer cancels.
    using CredentialsQuestion =
        std::function<std::optional<plat::inet::HttpCredentials>(const tCredentialsPrompt&)>;

    using tLimits = tHttpLimits;

    /// `tempParent` is where the session's own folder is made; empty means
    /// the system's temporary folder.
    CHttpSession(std::string agent,
                 CompletionCallback completion,
                 void* completionValue,
                 ProgressCallback progress,
                 void* progressValue,
                 const std::string& tempParent,
                 tLimits limits = {});
    /// Cancels what runs and waits for the request threads to end.
    ~CHttpSession();
    CHttpSession(const CHttpSession&) = delete;
    CHttpSession& operator=(const CHttpSession&) = delete;

    /// Queues a request (GET without a body, POST with one) and answers its
    /// number; cancels the one before. Any thread, also from a completion.
    /// A kept request (one that a caller waits for, a print's image) starts
    /// at once, and neither a newer request cancels it nor it the others:
    /// only Cancel ends it. A reply longer than `replyCap` bytes (0: the
    /// session's cap, which bounds every request) is refused as it comes, or
    /// before it comes where its header says its length (kTooBig).
    int QueueRequest(const std::string& url,
                     const std::string& body,
                     bool keep = false,
                     std::int64_t replyCap = 0);
    /// Cancels the pending and the running requests, kept ones too; any
    /// thread.
    void Cancel();

    /// Makes a new folder of the session's own under `parent`.
    void SetTempFolder(const std::string& parent);
    [[nodiscard]] std::string GetTempFolder() const;
    /// The log file's path (empty: no log); answers the previous one.
    std::string SetLogFile(const std::string& path);
    [[nodiscard]] bool HasLogFile() const;
    /// One log line; a write error is ignored.
    void Log(const std::string& line) const;
    void SetProgress(int requestNumber, int phase, int value, const std::string& text);
    [[nodiscard]] tHttpProgress GetProgress() const;
    void SetCredentialsQuestion(CredentialsQuestion question);

    /// Removes a reply file and its world file.
    static void RemoveReplyFile(const std::string& path);
    /// The text of a reply refused for its length: `bytes` long (-1: not
    /// known, only that it passed the cap), `cap` the most taken.
    [[nodiscard]] static std::string TooBigText(std::int64_t bytes, std::int64_t cap);

    /// The message that carries a credentials question to the session's
    /// user-interface thread.
    static constexpr unsigned kCredentialsMessage = 0x0416;

private:
    struct tRequest;
    struct tAwaiting
    {
        std::string url;
        std::string body;
        bool proxy = false;
        bool kept = false;
        std::int64_t replyCap = 0;
    };
    struct tPending
    {
        int number = 0;
        std::string url;
        std::string body;
        std::int64_t replyCap = 0;
    };

    void WorkerLoop();
    void StartLocked(int number,
                     std::string url,
                     std::string body,
                     bool kept,
                     std::int64_t replyCap);
    void RunRequest(tRequest& request);
    void FinishRequest(tRequest& request,
                       const plat::inet::HttpOutcome& outcome,
                       tHttpCompletion completion,
                       bool overCap,
                       const std::string& writeError);
    void JoinFinishedLocked();
    /// `spareCaller`: not the request of the calling thread (a completion
    /// queueing its follow-up); `spareKept`: not the kept requests.
    void CancelLocked(bool spareCaller, bool spareKept);
    void AskCredentials(int number);
    void Complete(const tHttpCompletion& completion);
    [[nodiscard]] std::string MakeReplyName(int kind, int& fd) const;

    const std::string m_agent;
    const CompletionCallback m_completion;
    void* const m_completionValue;
    const ProgressCallback m_progress;
    void* const m_progressValue;
    const tLimits m_limits;
    const std::uintptr_t m_id;

    mutable std::mutex m_lock;  // pending slot, numbers, requests, credentials
    std::condition_variable m_wake;
    std::optional<tPending> m_pending;
    bool m_fresh = false;
    bool m_stop = false;
    int m_nextNumber = 1;
    std::list<std::unique_ptr<tRequest>> m_requests;
    std::map<int, tAwaiting> m_awaiting;
    std::optional<plat::inet::HttpCredentials> m_serverCredentials;
    std::optional<plat::inet::HttpCredentials> m_proxyCredentials;
    CredentialsQuestion m_question;
    std::string m_folder;

    mutable std::mutex m_logLock;
    std::string m_logPath;
    mutable std::mutex m_progressLock;
    tHttpProgress m_current;

    std::unique_ptr<plat::MessageTarget> m_target;
    std::thread m_worker;
};
