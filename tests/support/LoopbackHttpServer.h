#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmor::test {

/// An HTTP server on 127.0.0.1 and a free port, for one test: each request
/// is answered by the next script given (a plain 404 when none is left), and
/// every request is recorded as it came. Plain sockets and threads, no event
/// loop: it serves while the test's thread waits.
class LoopbackHttpServer
{
public:
    /// One request as received.
    struct Request
    {
        std::string method;
        std::string target;  // the path, or the whole URL through a proxy
        std::string head;    // request line and headers
        std::string body;

        /// A header's value (name without regard to case), empty when absent.
        [[nodiscard]] std::string Header(std::string_view name) const;
    };

    /// The connection a script answers on.
    class Connection
    {
    public:
        /// Sends bytes as they are; false once the peer has gone.
        bool Send(std::string_view bytes);
        /// Blocks the script until the test releases the server (or the
        /// server stops): a silent server or a paused drip.
        void Hold();
        /// Sends `bytes` every `every`, `count` times, until the peer goes
        /// or the test releases the server: a server that is never silent
        /// and never done.
        void Drip(std::string_view bytes, std::chrono::milliseconds every, int count);
        /// Closes the connection after the script.
        void Close() { m_close = true; }

    private:
        friend class LoopbackHttpServer;
        Connection(LoopbackHttpServer& server, int fd)
            : m_server(server)
            , m_fd(fd)
        {}
        LoopbackHttpServer& m_server;
        int m_fd;
        bool m_close = false;
    };

    using Script = std::function<void(Connection&, const Request&)>;

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    [[nodiscard]] int Port() const { return m_port; }
    /// "http://127.0.0.1:<port>" + path.
    [[nodiscard]] std::string Url(std::string_view path = "/") const;

    /// Adds the script of the next request not yet scripted.
    void Then(Script script);
    /// Adds a script that sends a whole response.
    void ThenRespond(std::string response);
    /// Ends every Hold now and later.
    void Release();

    /// The requests received so far.
    [[nodiscard]] std::vector<Request> Received() const;
    /// Waits until `count` requests arrived; false after `timeout`.
    [[nodiscard]] bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    /// Waits until every connection so far has been closed by the peer or
    /// the script; false after `timeout`.
    [[nodiscard]] bool WaitForIdle(std::chrono::milliseconds timeout) const;

    /// A complete response with Content-Length.
    [[nodiscard]] static std::string Response(int status,
                                              std::string_view contentType,
                                              std::string_view body,
                                              std::string_view extraHeaders = {});

private:
    void AcceptLoop();
    void Serve(int fd);
    [[nodiscard]] bool ReadRequest(int fd, std::string& buffer, Request& request);

    int m_listen = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    int m_port = 0;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::deque<Script> m_scripts;
    std::vector<Request> m_received;
    std::list<std::thread> m_connections;
    std::vector<int> m_openFds;
    int m_active = 0;
    bool m_released = false;
    bool m_stop = false;
    std::thread m_acceptor;
};

}  // namespace velmor::test
