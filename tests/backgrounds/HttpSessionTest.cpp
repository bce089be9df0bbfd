/*
 * Runs CHttpSession against a loopback server that answers from a queue of scripts, and checks
 * what the session reports, what the server received and which files remain. A test queues its
 * scripts first and then a request; the session's callbacks store completions and progress in
 * tReports under a lock, where the test waits for the request's number. First data is reported
 * apart from the final completion, and progress phase 5 marks the end even of a cancelled request.
 * Tests that take a completed reply remove its file themselves. Tests with a password question
 * process events while they wait instead of blocking.
 */
#include "backgrounds/webmap/FileSniffer.h"
#include "backgrounds/webmap/HttpSession.h"
#include "platform/kernel/Thread.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using velmor::test::LoopbackHttpServer;
using namespace std::chrono_literals;

/// The completions and progress a session reported, for the test's thread.
struct tReports
{
    // Guards both vectors, which the session's callbacks fill while the test's thread reads them.
    std::mutex lock;
    std::condition_variable changed;
    // In order of arrival and for all requests of the session together, so a reader has to filter
    // by request number. One request can have two entries: its first data and its end.
    std::vector<tHttpCompletion> completions;
    std::vector<tHttpProgress> progress;

    // The lock is released before the notification, so that a woken waiter does not run straight
    // into it. All waiters are woken, because completions and progress share one condition
    // variable and each waiter checks for something different.
    void Add(tHttpCompletion completion)
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            completions.push_back(std::move(completion));
        }
        changed.notify_all();
    }
    void AddProgress(tHttpProgress report)
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            progress.push_back(std::move(report));
        }
        changed.notify_all();
    }
    /// The final completion (state 1 or 2) of a request, waited for.
    std::optional<tHttpCompletion> Final(int number, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> guard(lock);
        std::optional<tHttpCompletion> found;
        // The condition is tested before the first wait too, so a completion that came earlier is
        // found at once and a timeout of 0 makes this a plain poll. When the time runs out, the
        // result stays empty. First data is passed over, as it says nothing about how the request
        // ends.
        changed.wait_for(guard, timeout, [&] {
            for (const auto& c : completions) {
                if (c.requestNumber == number && c.state != tHttpCompletion::kFirstData) {
                    found = c;
                }
            }
            return found.has_value();
        });
        return found;
    }
    // Looks at the progress and not at the completions, because a cancelled request gives no final
    // completion to wait for. False means that the time ran out.
    bool Finished(int number, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, timeout, [&] {
            return std::any_of(progress.begin(), progress.end(), [&](const tHttpProgress& p) {
                return p.requestNumber == number && p.phase == 5;
            });
        });
    }
    /// The bytes a finished request received (its progress phase 5).
    int ReceivedBytes(int number)
    {
        const std::lock_guard<std::mutex> guard(lock);
        for (const tHttpProgress& p : progress) {
            if (p.requestNumber == number && p.phase == 5) {
                return p.value;
            }
        }
        // No phase 5 yet. The value differs from 0, which is a real count for a reply refused
        // before its body; wait with Finished first to tell a late report from a missing one.
        return -1;
    }
    // Counts first data as well as ends, so one successful request can add two.
    std::size_t Count()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return completions.size();
    }
};

/// Clears the proxy variables: every request goes straight to loopback.
void ClearProxies()
{
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        ::unsetenv(name);
    }
}

// The quiet time is how long a request is held back in case a newer one replaces it; 30 ms keeps
// the tests quick. The 5 s timeouts are shorter than the 10 s that Final waits, so a request that
// hangs is reported as failed, with its reason, before the test gives up.
CHttpSession::tLimits FastLimits()
{
    CHttpSession::tLimits limits;
    limits.quiet = 30ms;
    limits.connectTimeout = 5s;
    limits.silenceTimeout = 5s;
    return limits;
}

// Tests keep their session in a local variable, so it is destroyed before the reports and the
// server here. That order is needed: the session's callbacks write to reports through a captured
// pointer.
class HttpSessionThreads : public ::testing::Test
{
protected:
    // Runs before each test, so a proxy variable inherited from the environment, or left by a test
    // that stopped early, cannot lead requests away from the loopback server.
    void SetUp() override { ClearProxies(); }

    // The fixture's address goes in twice: the callbacks capture it, and it is the owner value
    // that comes back in each completion, which OnlyTheNewestQuickRequestRuns checks.
    std::unique_ptr<CHttpSession> MakeSession(CHttpSession::tLimits limits = FastLimits())
    {
        return std::make_unique<CHttpSession>(
            "WDV agent", [this](tHttpCompletion c) { reports.Add(std::move(c)); }, this,
            [this](tHttpProgress p) { reports.AddProgress(std::move(p)); }, nullptr,
            velmor::test::MakeTempDir(QStringLiteral("http")).toStdString(), limits);
    }

    // A folder that does not exist also gives an empty list, so an empty result shows that no file
    // is left but not that the folder is there.
    static QStringList FilesIn(const std::string& folder)
    {
        return QDir(QString::fromStdString(folder)).entryList(QDir::Files);
    }

    // An unreadable file and an empty one both give an empty string. Callers therefore compare
    // with text that is not empty, or check for emptiness first.
    static std::string ReadWhole(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    tReports reports;
    LoopbackHttpServer server;
};

/// A port where nothing listens.
int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks bind for any free port, and getsockname then tells which one was given.
    // The socket never listens and is closed before returning, so a connection to that port is
    // refused as long as no other program takes it meanwhile.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    static_cast<void>(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
    socklen_t size = sizeof address;
    static_cast<void>(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size));
    ::close(fd);
    return ntohs(address.sin_port);
}

}  // namespace

// The three calls have to follow each other within the 30 ms of quiet time: each request then
// replaces the one before it, and a single script is enough for the server.
TEST_F(HttpSessionThreads, OnlyTheNewestQuickRequestRuns)
{
    server.ThenRespond(
        LoopbackHttpServer::Response(200, "text/xml", "<?xml version=\"1.0\"?><A/>"));
    auto session = MakeSession();
    const int first = session->QueueRequest(server.Url("/a"), "one");
    const int second = session->QueueRequest(server.Url("/a"), "two");
    const int third = session->QueueRequest(server.Url("/a"), "three");
    // Numbers are handed out when a request is queued, so even requests that are replaced before
    // being sent use one up.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, first + 2);
    const auto done = reports.Final(third);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->state, tHttpCompletion::kComplete);
    EXPECT_FALSE(done->result.IsError());
    EXPECT_EQ(done->httpStatus, 200);
    EXPECT_EQ(done->contentKind, tFileSniffer::kXml);
    EXPECT_EQ(done->ownerValue, this);
    // The folder is still empty, so the reply gets number 0. The Limits test covers the other end,
    // where 0 to 999 are taken.
    EXPECT_EQ(QFileInfo(QString::fromStdString(done->replyFile)).fileName(),
              QStringLiteral("0.xml"));
    EXPECT_EQ(ReadWhole(done->replyFile), "<?xml version=\"1.0\"?><A/>");
    const auto received = server.Received();
    // One request at the server shows that the first two were never sent, which the reports alone
    // could not prove. The request has a body and so arrives as a POST.
    ASSERT_EQ(received.size(), 1U);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].body, "three");
    EXPECT_EQ(received[0].Header("User-Agent"), "WDV agent");
    // Only the third request reported: first data, then the end.
    EXPECT_EQ(reports.Count(), 2U);
    struct stat info
    {};
    ASSERT_EQ(::stat(session->GetTempFolder().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds. What is left must be 0700: the
    // owner may list and enter the folder, group and others may not.
    EXPECT_EQ(info.st_mode & 0777, 0700U);
    CHttpSession::RemoveReplyFile(done->replyFile);
}

TEST_F(HttpSessionThreads, CancelInTheQuietTimeSendsNothing)
{
    CHttpSession::tLimits limits = FastLimits();
    // Longer than the 30 ms of FastLimits, to give the Cancel below ample time to come before the
    // request is sent.
    limits.quiet = 100ms;
    auto session = MakeSession(limits);
    static_cast<void>(session->QueueRequest(server.Url("/quiet"), {}));
    session->Cancel();
    // Five quiet times later still nothing has reached the server.
    EXPECT_FALSE(server.WaitForRequests(1, 500ms));
    // A later request runs as usual.
    server.ThenRespond(LoopbackHttpServer::Response(200, "text/plain", "x"));
    const int next = session->QueueRequest(server.Url("/later"), {});
    ASSERT_TRUE(reports.Final(next).has_value());
    // One request in all, and it is the later one: the cancelled request was dropped and not just
    // delayed.
    EXPECT_EQ(server.Received().size(), 1U);
    EXPECT_EQ(server.Received()[0].target, "/later");
}

// The rows run one after another on one session, so a reply that breaks off or makes no sense must
// also leave the session able to serve the next row. State 1 is a completed request and 2 a failed
// one.
TEST_F(HttpSessionThreads, RepliesAndTheirStates)
{
    struct tCase
    {
        const char* what;
        LoopbackHttpServer::Script script;
        int state;
        // Compared only in rows that complete; a failed row is judged by its error and the missing
        // file.
        int kind;
        const char* error;  // part of the failure text
    };
    // Makes a script that sends fixed bytes and then closes the connection. The bytes are moved
    // into the script because it runs later, on a connection of the server. The close has a
    // meaning of its own: it ends the HTTP/1.0 reply, which gives no length, and it cuts the
    // truncated reply off after 11 of the 100 bytes promised.
    const auto send = [](std::string bytes, bool close = true) {
        return [bytes = std::move(bytes), close](LoopbackHttpServer::Connection& c,
                                                 const LoopbackHttpServer::Request&) {
            static_cast<void>(c.Send(bytes));
            if (close) {
                c.Close();
            }
        };
    };
    // The status alone does not decide. A 500 whose body is an HTML page completes, so its text
    // can be shown, while a 404 with unrecognised text fails, and a 401 fails although its body is
    // HTML. An empty body fails even with status 200. Redirects that leave plain http, to file:,
    // ftp: or https:, end as failures.
    const std::vector<tCase> cases = {
        {"XML", send(LoopbackHttpServer::Response(200, "text/xml", "<?xml version=\"1.0\"?><A/>")),
         1, tFileSniffer::kXml, ""},
        {"ten bytes starting BM",
         send(LoopbackHttpServer::Response(200, "image/bmp", "BM01234567")), 1, tFileSniffer::kBmp,
         ""},
        {"0 bytes", send(LoopbackHttpServer::Response(200, "text/plain", "")), 2, 18, "empty"},
        {"404 text", send(LoopbackHttpServer::Response(404, "text/plain", "gone")), 2,
         tFileSniffer::kUnknown, "HTTP 404"},
        {"500 HTML page",
         send(LoopbackHttpServer::Response(500, "text/html", "<HTML><BODY>x</BODY></HTML>")), 1,
         tFileSniffer::kHtml, ""},
        {"truncated", send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<?xml short"), 2,
         tFileSniffer::kXml, ""},
        {"broken chunking",
         send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nZZ\r\nabc\r\n"), 2, 18, ""},
        {"garbage status line", send("HELLO THERE\r\n\r\n"), 2, 18, ""},
        {"close-delimited HTTP/1.0", send("HTTP/1.0 200 OK\r\n\r\n<?xml version=\"1.0\"?><B/>"), 1,
         tFileSniffer::kXml, ""},
        {"401 without a challenge",
         send(LoopbackHttpServer::Response(401, "text/html", "<HTML>no</HTML>")), 2, 18,
         "HTTP 401"},
        {"redirect to file:",
         send(LoopbackHttpServer::Response(302, "text/plain", "",
                                           "Location: file:///etc/passwd\r\n")),
         2, 18, ""},
        {"redirect to ftp:",
         send(LoopbackHttpServer::Response(302, "text/plain", "",
                                           "Location: ftp://127.0.0.1/x\r\n")),
         2, 18, ""},
        {"redirect to https:",
         send(LoopbackHttpServer::Response(301, "text/plain", "",
                                           "Location: https://127.0.0.1/x\r\n")),
         2, 18, ""},
    };
    auto session = MakeSession();
    for (const tCase& c : cases) {
        server.Then(c.script);
        const int number = session->QueueRequest(server.Url("/r"), {});
        // Waiting for the end here also keeps the next row's request from replacing this one.
        const auto done = reports.Final(number);
        ASSERT_TRUE(done.has_value()) << c.what;
        EXPECT_EQ(done->state, c.state) << c.what;
        if (c.state == tHttpCompletion::kComplete) {
            EXPECT_EQ(done->contentKind, c.kind) << c.what;
            EXPECT_FALSE(done->replyFile.empty()) << c.what;
            // Has to come before the folder is checked below. After a failure nothing is removed
            // here, so there the same check shows that the session cleaned up by itself.
            CHttpSession::RemoveReplyFile(done->replyFile);
        } else {
            EXPECT_TRUE(done->result.IsError()) << c.what;
            EXPECT_TRUE(done->replyFile.empty()) << c.what;
            EXPECT_TRUE(done->result.GetMessage().contains(QLatin1String(c.error))) << c.what;
        }
        EXPECT_TRUE(FilesIn(session->GetTempFolder()).isEmpty()) << c.what;
    }
}

TEST_F(HttpSessionThreads, Redirects)
{
    auto session = MakeSession();
    // The Location is only a path, so it has to be resolved against the URL just asked.
    server.ThenRespond(LoopbackHttpServer::Response(302, "text/plain", "", "Location: /moved\r\n"));
    server.ThenRespond(
        LoopbackHttpServer::Response(200, "text/xml", "<?xml version=\"1.0\"?><M/>"));
    const int moved = session->QueueRequest(server.Url("/start"), {});
    const auto done = reports.Final(moved);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->state, tHttpCompletion::kComplete);
    EXPECT_EQ(ReadWhole(done->replyFile), "<?xml version=\"1.0\"?><M/>");
    CHttpSession::RemoveReplyFile(done->replyFile);

    // A loop stops after 10 redirects.
    for (int i = 0; i < 12; ++i) {
        // One answer more than the loop can use up, so that the limit ends it and not a server
        // that has run out of scripts.
        server.ThenRespond(
            LoopbackHttpServer::Response(302, "text/plain", "", "Location: /loop\r\n"));
    }
    // The server has already received /start and /moved, so the count begins at 2 and the loop is
    // measured as a difference.
    const std::size_t before = server.Received().size();
    const int loop = session->QueueRequest(server.Url("/loop"), {});
    const auto looped = reports.Final(loop);
    ASSERT_TRUE(looped.has_value());
    EXPECT_EQ(looped->state, tHttpCompletion::kFailed);
    // The first request and the 10 redirects that were followed make 11; the redirect in the
    // eleventh answer is not followed.
    EXPECT_EQ(server.Received().size() - before, 11U);
}

TEST_F(HttpSessionThreads, Limits)
{
    CHttpSession::tLimits limits = FastLimits();
    limits.replyCap = 4096;
    auto session = MakeSession(limits);
    // Over the cap of the session or of the request: a failure that names
    // the reply's length, where its header says it, and the cap; the file
    // is gone. A reply that says its length is refused before its body
    // comes, another once it passes the cap.
    const std::string body(5120, 'a');
    // With no Content-Length the body ends at the close, so its size shows only as it arrives: the
    // 5120 bytes pass a cap of 4096 or 1024 on the way.
    const std::string unannounced = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
    const struct
    {
        const char* what;
        std::string reply;
        // With 0 the session's cap of 4096 applies. Otherwise the smaller of the two counts: 1024
        // gives 1 KB, but 8192 still gives 4 KB.
        std::int64_t requestCap;
        const char* says;
        // The most bytes that progress phase 5 may report: 0 when the announced length is enough
        // to refuse the reply, else the cap in force.
        int mostReceived;
    } cases[] = {
        {"announced", LoopbackHttpServer::Response(200, "text/plain", body), 0,
         "5 KB, more than the 4 KB accepted", 0},
        {"not announced", unannounced, 0, "more than the 4 KB accepted", 4096},
        {"announced, over the request's cap", LoopbackHttpServer::Response(200, "text/plain", body),
         1024, "5 KB, more than the 1 KB accepted", 0},
        {"not announced, over the request's cap", unannounced, 1024, "more than the 1 KB accepted",
         1024},
        // A request's cap is never more than the session's.
        {"over the session's cap", unannounced, 8192, "more than the 4 KB accepted", 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.Then([reply = c.reply](LoopbackHttpServer::Connection& connection,
                                      const LoopbackHttpServer::Request&) {
            static_cast<void>(connection.Send(reply));
            connection.Close();
        });
        const int big = session->QueueRequest(server.Url("/big"), {}, false, c.requestCap);
        const auto tooBig = reports.Final(big);
        ASSERT_TRUE(tooBig.has_value());
        EXPECT_EQ(tooBig->state, tHttpCompletion::kFailed);
        EXPECT_EQ(tooBig->failure, tHttpCompletion::kTooBig);
        EXPECT_EQ(tooBig->result.GetMessage().toStdString(), c.says);
        // The failure can be reported before phase 5, so the byte count is read only after this
        // wait. The check for at least 0 below then rules out the -1 that stands for no report.
        ASSERT_TRUE(reports.Finished(big, 10s));
        EXPECT_GE(reports.ReceivedBytes(big), 0);
        EXPECT_LE(reports.ReceivedBytes(big), c.mostReceived);
        EXPECT_TRUE(FilesIn(session->GetTempFolder()).isEmpty());
    }

    // A failed URL over 2084 characters is told apart by 414; one of 2084 is not.
    const std::string base = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    for (const std::size_t length : {std::size_t{2085}, std::size_t{2084}}) {
        // The filler makes the whole URL exactly length characters long, base included: with a
        // base of 23 characters, 2062 are added to reach 2085. Nothing listens at the port, so
        // both requests fail, and the length is the one difference between them.
        const int number = session->QueueRequest(base + std::string(length - base.size(), 'x'), {});
        const auto failed = reports.Final(number);
        ASSERT_TRUE(failed.has_value());
        EXPECT_EQ(failed->state, tHttpCompletion::kFailed);
        // Compares two truth values, so both directions are checked: 414 must be there at 2085 and
        // must not be there at 2084, whatever status that failure has.
        EXPECT_EQ(failed->httpStatus == 414, length == 2085) << length;
    }

    // With 0 to 999 taken, the reply is written over 999.
    const QString folder = QString::fromStdString(session->GetTempFolder());
    // The text written here differs from the reply, which lets the check below tell an overwritten
    // file from one left alone.
    for (int n = 0; n <= 999; ++n) {
        velmor::test::WriteFile(folder + QStringLiteral("/%1.xml").arg(n), "old");
    }
    server.ThenRespond(
        LoopbackHttpServer::Response(200, "text/xml", "<?xml version=\"1.0\"?><N/>"));
    const int reused = session->QueueRequest(server.Url("/n"), {});
    const auto over = reports.Final(reused);
    ASSERT_TRUE(over.has_value());
    EXPECT_EQ(QFileInfo(QString::fromStdString(over->replyFile)).fileName(),
              QStringLiteral("999.xml"));
    EXPECT_EQ(ReadWhole(over->replyFile), "<?xml version=\"1.0\"?><N/>");
    // Clears the 1000 files, the new reply in 999.xml among them, so no separate RemoveReplyFile
    // is needed.
    for (const QString& name : FilesIn(folder.toStdString())) {
        QFile::remove(folder + QLatin1Char('/') + name);
    }
}

TEST_F(HttpSessionThreads, CancelEndsTheRequestAtOnce)
{
    // Nothing but the cancel can end these requests: the server stays
    // silent longer than the test waits for the end.
    CHttpSession::tLimits limits = FastLimits();
    // With the 5 s of FastLimits the silence would end the request within the 60 s allowed below,
    // and the test would pass without the cancel having worked.
    limits.silenceTimeout = 120s;
    auto session = MakeSession(limits);
    // A silent server, then one that stops in the middle of its reply.
    server.Then(
        [](LoopbackHttpServer::Connection& c, const LoopbackHttpServer::Request&) { c.Hold(); });
    server.Then([](LoopbackHttpServer::Connection& c, const LoopbackHttpServer::Request&) {
        static_cast<void>(
            c.Send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n<?xml version=\"1.0\"?>"));
        c.Hold();
    });
    for (int i = 0; i < 2; ++i) {
        // Taken before the request is queued, so that the wait below is for this request and not
        // met by the one of the round before.
        const std::size_t seen = server.Received().size();
        const int number = session->QueueRequest(server.Url("/slow"), {});
        // Cancelling sooner would catch the request in its quiet time, which is a different path
        // with a test of its own.
        ASSERT_TRUE(server.WaitForRequests(seen + 1, 10s));
        if (i == 1) {
            // The drip has begun: the first data arrived.
            std::unique_lock<std::mutex> guard(reports.lock);
            // Any completion of this number must be first data, as the reply stops far short of
            // its 5000 bytes. The guard ends with this block, which it must: Finished takes the
            // same lock, and the mutex cannot be locked twice by one thread.
            ASSERT_TRUE(reports.changed.wait_for(guard, 10s, [&] {
                return std::any_of(
                    reports.completions.begin(), reports.completions.end(),
                    [&](const tHttpCompletion& c) { return c.requestNumber == number; });
            }));
        }
        session->Cancel();
        EXPECT_TRUE(reports.Finished(number, 60s)) << i;
        // A cancelled request reports no end and leaves no file.
        EXPECT_FALSE(reports.Final(number, 0ms).has_value());
    }
    EXPECT_TRUE(FilesIn(session->GetTempFolder()).isEmpty());
    // Lets the two scripts that still wait in Hold go on.
    server.Release();
}

TEST_F(HttpSessionThreads, DestroyedMidRequest)
{
    server.Then(
        [](LoopbackHttpServer::Connection& c, const LoopbackHttpServer::Request&) { c.Hold(); });
    auto session = MakeSession();
    // Kept as a copy, because the session is gone by the time the folder is looked for.
    const std::string folder = session->GetTempFolder();
    static_cast<void>(session->QueueRequest(server.Url("/held"), {}));
    // Makes sure that the request is past its quiet time and under way, so that the destructor
    // meets an open exchange and not a request still waiting to be sent.
    ASSERT_TRUE(server.WaitForRequests(1, 10s));
    // The server is still holding its answer, so the destructor has to break the exchange off by
    // itself. Afterwards no completion may have been reported, not even a failure, and the
    // temporary folder is gone with the session.
    session.reset();
    EXPECT_EQ(reports.Count(), 0U);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder)));
    server.Release();
}

TEST_F(HttpSessionThreads, SilentServerTimesOut)
{
    CHttpSession::tLimits limits = FastLimits();
    // Far below the 10 s that Final waits, so the failure seen is the session's own and the test
    // stays short.
    limits.silenceTimeout = 200ms;
    auto session = MakeSession(limits);
    server.Then(
        [](LoopbackHttpServer::Connection& c, const LoopbackHttpServer::Request&) { c.Hold(); });
    const int number = session->QueueRequest(server.Url("/silent"), {});
    const auto done = reports.Final(number);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->state, tHttpCompletion::kFailed);
    // The wording is checked because a connection that breaks would also give kFailed; only the
    // message tells that time ran out.
    EXPECT_TRUE(done->result.GetMessage().contains(QLatin1String("time")));
    server.Release();
}

TEST_F(HttpSessionThreads, DrippingServerEndsAtTheOverallLimit)
{
    // A byte every 50 ms never leaves the line silent for 5 s.
    CHttpSession::tLimits limits = FastLimits();
    limits.overallTimeout = 400ms;
    auto session = MakeSession(limits);
    server.Then([](LoopbackHttpServer::Connection& c, const LoopbackHttpServer::Request&) {
        if (c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n<")) {
            // At most 401 of the 100000 bytes promised are sent, the first one above and 400 here,
            // so the reply can never become complete.
            c.Drip("x", 50ms, 400);
        }
    });
    const int number = session->QueueRequest(server.Url("/drip"), {});
    const auto done = reports.Final(number);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->state, tHttpCompletion::kFailed);
    // Ended by the overall limit: a drip that had ended by itself (after
    // 20 s) would leave the reply cut short.
    EXPECT_TRUE(done->result.GetMessage().contains(QLatin1String("whole reply")))
        << done->result.GetMessage().toStdString();
    EXPECT_TRUE(FilesIn(session->GetTempFolder()).isEmpty());
}

TEST_F(HttpSessionThreads, KeptRequestsOutliveNewerOnes)
{
    auto session = MakeSession();
    // The kept request is answered after the newer one has been asked.
    server.Then([](LoopbackHttpServer::Connection& c, const LoopbackHttpServer::Request&) {
        // Returns when the test calls Release, so the order of the two answers is set by the test
        // and does not hang on timing.
        c.Hold();
        static_cast<void>(c.Send(LoopbackHttpServer::Response(200, "text/plain", "kept")));
    });
    server.ThenRespond(LoopbackHttpServer::Response(200, "text/plain", "newer"));
    // The last argument marks the request as kept: a newer request does not replace it.
    const int kept = session->QueueRequest(server.Url("/kept"), {}, true);
    // The newer request may be queued only once this one has reached the server. Scripts are used
    // in order, so otherwise the held script could go to the wrong request.
    ASSERT_TRUE(server.WaitForRequests(1, 10s));
    const int newer = session->QueueRequest(server.Url("/newer"), {});
    // Ends while the kept request is still held, which shows that the two run side by side and do
    // not queue behind each other.
    const auto newerDone = reports.Final(newer);
    ASSERT_TRUE(newerDone.has_value());
    EXPECT_EQ(ReadWhole(newerDone->replyFile), "newer");
    server.Release();
    const auto keptDone = reports.Final(kept);
    ASSERT_TRUE(keptDone.has_value());
    EXPECT_EQ(keptDone->state, tHttpCompletion::kComplete);
    EXPECT_EQ(ReadWhole(keptDone->replyFile), "kept");
    CHttpSession::RemoveReplyFile(newerDone->replyFile);
    CHttpSession::RemoveReplyFile(keptDone->replyFile);
}

TEST(HttpTransfer, RedactedUrlDropsUserAndPassword)
{
    using plat::inet::HttpTransfer;
    // Just the part up to the @ is dropped; the port, path and query stay, so the URL still tells
    // which request is meant.
    EXPECT_EQ(HttpTransfer::RedactedUrl("http://user:pw@host:8080/a?b=1"),
              "http://host:8080/a?b=1");
    EXPECT_EQ(HttpTransfer::RedactedUrl("http://host/a"), "http://host/a");
    // The scheme plays no part: one that is no known protocol loses its user and password in the
    // same way.
    EXPECT_EQ(HttpTransfer::RedactedUrl("weird://u:p@h/x"), "weird://h/x");
}

namespace {

/// Scripts that answer 200 to a request carrying `header` with `expected`,
/// else the challenge `status` with a Basic challenge in `challengeHeader`.
void ScriptChallenges(LoopbackHttpServer& server,
                      int status,
                      const std::string& header,
                      const std::string& challengeHeader,
                      const std::string& expected)
{
    // More scripts than one exchange needs, as each request uses one and the number of rounds a
    // client makes before it sends its password is left open.
    for (int i = 0; i < 6; ++i) {
        // Captures by value: the scripts run after this function has returned, when the strings
        // passed by reference may be gone.
        server.Then([=](LoopbackHttpServer::Connection& c, const LoopbackHttpServer::Request& r) {
            if (r.Header(header) == expected) {
                static_cast<void>(c.Send(
                    LoopbackHttpServer::Response(200, "text/xml", "<?xml version=\"1.0\"?><OK/>")));
            } else {
                static_cast<void>(c.Send(
                    LoopbackHttpServer::Response(status, "text/html", "<HTML>login</HTML>",
                                                 challengeHeader + ": Basic realm=\"maps\"\r\n")));
            }
        });
    }
}

}  // namespace

TEST_F(HttpSessionThreads, PasswordQuestionResendsTheSameBody)
{
    const std::string password = "s3cret-pw";
    // HTTP Basic sends user:password in base64, which anyone can decode. The encoded form is
    // therefore searched for in the log below just as the password is.
    const std::string basic =
        QByteArray("mapuser:" + QByteArray::fromStdString(password)).toBase64().toStdString();
    for (const bool proxy : {false, true}) {
        // Each round has a server of its own, so scripts left over from the first cannot answer
        // the second, and the received requests belong to one round.
        LoopbackHttpServer peer;
        // The next session may give out the same request numbers again, and an old completion
        // would then satisfy the wait at once. No lock is taken, as the former session is
        // destroyed and the next one not yet made.
        reports.completions.clear();
        if (proxy) {
            ::setenv("http_proxy", peer.Url("").c_str(), 1);
        }
        // A proxy asks with 407 and its own pair of headers, a server with 401 and the usual pair.
        // Apart from that both rounds must run alike.
        ScriptChallenges(peer, proxy ? 407 : 401, proxy ? "Proxy-Authorization" : "Authorization",
                         proxy ? "Proxy-Authenticate" : "WWW-Authenticate", "Basic " + basic);
        auto session = MakeSession();
        const std::string log =
            velmor::test::MakeTempDir(QStringLiteral("log")).toStdString() + "/session.log";
        static_cast<void>(session->SetLogFile(log));
        std::vector<tCredentialsPrompt> asked;
        session->SetCredentialsQuestion([&](const tCredentialsPrompt& prompt) {
            asked.push_back(prompt);
            return std::optional<plat::inet::HttpCredentials>({"mapuser", password});
        });
        // The host of the proxy round need not exist: the request goes to the proxy, which gets
        // the full URL as its target, as checked further down.
        const std::string url = proxy ? "http://maps.example/ims" : peer.Url("/ims");
        const int number = session->QueueRequest(url, "<GETCLIENTSERVICES/>\n");
        std::optional<tHttpCompletion> done;
        // Final with a long timeout would block this thread; here events are processed between
        // polls of 0 ms each. The completion found is kept in done for the checks that follow.
        ASSERT_TRUE(plat::WaitProcessingEvents(
            [&] {
                done = reports.Final(number, 0ms);
                return done.has_value();
            },
            10s));
        // Cleared only after the end, because the request sent again with the password has to go
        // through the proxy too.
        ClearProxies();
        ASSERT_EQ(asked.size(), 1U) << proxy;
        EXPECT_EQ(asked[0].proxy, proxy);
        EXPECT_EQ(asked[0].requestNumber, number);
        EXPECT_EQ(done->state, tHttpCompletion::kComplete)
            << done->result.GetMessage().toStdString();
        EXPECT_EQ(done->requestNumber, number);
        const std::string reply = ReadWhole(done->replyFile);
        EXPECT_EQ(reply, "<?xml version=\"1.0\"?><OK/>");
        const auto received = peer.Received();
        // One request that was challenged and one with the password are the least; more rounds are
        // allowed, but each must carry the same full body, not an empty or partly used one.
        ASSERT_GE(received.size(), 2U);
        for (const auto& r : received) {
            EXPECT_EQ(r.body, "<GETCLIENTSERVICES/>\n");
            if (proxy) {
                EXPECT_EQ(r.target, "http://maps.example/ims");
            }
        }
        // The log is read after the session is destroyed, so that nothing is still waiting to be
        // written.
        session.reset();
        const std::string written = ReadWhole(log);
        // Without this, a log that is missing or empty would pass the two searches below and prove
        // nothing.
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(written.find(password), std::string::npos);
        EXPECT_EQ(written.find(basic), std::string::npos);
        CHttpSession::RemoveReplyFile(done->replyFile);
    }
}

TEST_F(HttpSessionThreads, PasswordQuestionCancelledFails)
{
    // No request carries this value, so the server challenges each one it gets and cannot be the
    // cause of a success.
    ScriptChallenges(server, 401, "Authorization", "WWW-Authenticate", "never");
    auto session = MakeSession();
    int asked = 0;
    session->SetCredentialsQuestion([&](const tCredentialsPrompt&) {
        ++asked;
        // An empty optional is the answer of a user who cancels the question.
        return std::optional<plat::inet::HttpCredentials>();
    });
    const int number = session->QueueRequest(server.Url("/ims"), "body");
    std::optional<tHttpCompletion> done;
    ASSERT_TRUE(plat::WaitProcessingEvents(
        [&] {
            done = reports.Final(number, 0ms);
            return done.has_value();
        },
        10s));
    // The question must not come back after it was cancelled. The request then fails with the
    // status of the challenge, and the login page that came with it is not kept as a reply.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(done->state, tHttpCompletion::kFailed);
    EXPECT_EQ(done->httpStatus, 401);
    EXPECT_TRUE(done->replyFile.empty());
    EXPECT_TRUE(FilesIn(session->GetTempFolder()).isEmpty());
}

TEST_F(HttpSessionThreads, PasswordNeverFollowsARedirectToAnotherHost)
{
    const std::string basic = QByteArray("mapuser:pw").toBase64().toStdString();
    // The same server under another host name: for the password this counts as a different host,
    // yet both sides of the redirect end up in one list of received requests.
    const std::string elsewhere =
        "http://localhost:" + std::to_string(server.Port()) + "/elsewhere";
    // The exchange needs three: /ims without a password gets 401, /ims with it gets 302, and
    // /elsewhere gets 200. The fourth is to spare.
    for (int i = 0; i < 4; ++i) {
        server.Then([=](LoopbackHttpServer::Connection& c, const LoopbackHttpServer::Request& r) {
            // Tested first, so /elsewhere answers 200 with or without a password. The server does
            // not judge; the check on the received header does.
            if (r.target == "/elsewhere") {
                static_cast<void>(c.Send(
                    LoopbackHttpServer::Response(200, "text/xml", "<?xml version=\"1.0\"?><E/>")));
            } else if (r.Header("Authorization") == "Basic " + basic) {
                static_cast<void>(c.Send(LoopbackHttpServer::Response(
                    302, "text/plain", "", "Location: " + elsewhere + "\r\n")));
            } else {
                static_cast<void>(c.Send(
                    LoopbackHttpServer::Response(401, "text/html", "<HTML>login</HTML>",
                                                 "WWW-Authenticate: Basic realm=\"maps\"\r\n")));
            }
        });
    }
    auto session = MakeSession();
    session->SetCredentialsQuestion([](const tCredentialsPrompt&) {
        return std::optional<plat::inet::HttpCredentials>({"mapuser", "pw"});
    });
    const int number = session->QueueRequest(server.Url("/ims"), {});
    std::optional<tHttpCompletion> done;
    ASSERT_TRUE(plat::WaitProcessingEvents(
        [&] {
            done = reports.Final(number, 0ms);
            return done.has_value();
        },
        10s));
    EXPECT_EQ(done->state, tHttpCompletion::kComplete);
    const auto received = server.Received();
    ASSERT_FALSE(received.empty());
    // Fixes which request is examined next. The first request to /ims has no Authorization header
    // either, so an empty one would prove nothing if the last request were not the redirected one.
    EXPECT_EQ(received.back().target, "/elsewhere");
    EXPECT_TRUE(received.back().Header("Authorization").empty());
    CHttpSession::RemoveReplyFile(done->replyFile);
}
