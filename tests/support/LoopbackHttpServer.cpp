#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace velmor::test {

namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

const char* ReasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

}  // namespace

std::string LoopbackHttpServer::Request::Header(std::string_view name) const
{
    // Lowering keeps the length, so an offset found in the copy also fits head, from which the
    // value is taken with its case intact.
    const std::string lowerHead = Lower(head);
    // The leading CRLF ties the match to the start of a header line: "Length" does not match
    // inside "Content-Length:".
    const std::string key = "\r\n" + Lower(name) + ":";
    const auto at = lowerHead.find(key);
    if (at == std::string::npos) {
        return {};
    }
    auto start = at + key.size();
    while (start < head.size() && head[start] == ' ') {
        ++start;
    }
    const auto end = head.find("\r\n", start);
    return head.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool LoopbackHttpServer::Connection::Send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // send may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL
        // turns a closed peer into an error here instead of a SIGPIPE, which could end the
        // process.
        const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void LoopbackHttpServer::Connection::Hold()
{
    std::unique_lock<std::mutex> lock(m_server.m_lock);
    m_server.m_changed.wait(lock, [this] { return m_server.m_released || m_server.m_stop; });
}

// Waits before each piece, the first included: with 100 ms and a count of 3 they leave at about
// 100, 200 and 300 ms. Release, the destructor or a failed send ends it early.
void LoopbackHttpServer::Connection::Drip(std::string_view bytes,
                                          std::chrono::milliseconds every,
                                          int count)
{
    for (int i = 0; i < count; ++i) {
        {
            // Held for the wait only: Send may block, and the destructor needs this lock to shut
            // the socket down.
            std::unique_lock<std::mutex> lock(m_server.m_lock);
            if (m_server.m_changed.wait_for(
                    lock, every, [this] { return m_server.m_released || m_server.m_stop; })) {
                return;
            }
        }
        if (!Send(bytes)) {
            return;
        }
    }
}

LoopbackHttpServer::LoopbackHttpServer()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listen, 16) != 0) {
        std::abort();
    }
    socklen_t size = sizeof address;
    static_cast<void>(::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size));
    m_port = ntohs(address.sin_port);
    // The acceptor polls without a timeout; a byte in this pipe is how the destructor wakes it.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        std::abort();
    }
    m_wakeRead = pipeFds[0];
    m_wakeWrite = pipeFds[1];
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    {
        // Setting m_stop and shutting the sockets down under one lock leaves no gap: a connection
        // is either listed by now and shut down here, or AcceptLoop sees m_stop and closes it.
        const std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
        // Wake connections blocked in a read.
        for (int fd : m_openFds) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    m_changed.notify_all();
    static_cast<void>(::write(m_wakeWrite, "x", 1));
    // The acceptor goes first because it adds to m_connections; after that the list can be walked
    // without the lock. Holding the lock here would deadlock, as connection threads take it on
    // their way out.
    m_acceptor.join();
    for (auto& connection : m_connections) {
        connection.join();
    }
    ::close(m_listen);
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
}

std::string LoopbackHttpServer::Url(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

void LoopbackHttpServer::Then(Script script)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_scripts.push_back(std::move(script));
}

void LoopbackHttpServer::ThenRespond(std::string response)
{
    Then([response = std::move(response)](Connection& connection, const Request&) {
        static_cast<void>(connection.Send(response));
    });
}

void LoopbackHttpServer::Release()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_released = true;
    }
    m_changed.notify_all();
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Received() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_received;
}

// Counts from the server's start, not from this call. A request counts once it is read, so its
// answer may still be on the way.
bool LoopbackHttpServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] { return m_received.size() >= count; });
}

// Idle means no open connection, not no pending request: a client that keeps its connection alive
// holds this back until the timeout.
bool LoopbackHttpServer::WaitForIdle(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] { return m_active == 0; });
}

// extraHeaders goes in as it is, so each header in it needs its own CRLF, as in "Location:
// /b\r\n".
std::string LoopbackHttpServer::Response(int status,
                                         std::string_view contentType,
                                         std::string_view body,
                                         std::string_view extraHeaders)
{
    std::string response = "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) + "\r\n";
    if (!contentType.empty()) {
        response += "Content-Type: " + std::string(contentType) + "\r\n";
    }
    response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    response += extraHeaders;
    response += "\r\n";
    response += body;
    return response;
}

void LoopbackHttpServer::AcceptLoop()
{
    while (true) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            continue;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            return;
        }
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_stop) {
            ::close(fd);
            return;
        }
        // Counted here rather than in Serve, so WaitForIdle cannot see zero between the accept and
        // the thread's first step.
        ++m_active;
        m_openFds.push_back(fd);
        m_connections.emplace_back([this, fd] { Serve(fd); });
    }
}

// Bytes read past the end of the request stay in buffer and begin the next one on the same
// connection.
bool LoopbackHttpServer::ReadRequest(int fd, std::string& buffer, Request& request)
{
    const auto readMore = [&] {
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    };
    std::size_t end = 0;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!readMore()) {
            return false;
        }
    }
    // Keeps the last header's CRLF and drops the blank line. For "GET /a HTTP/1.1\r\nHost:
    // x\r\n\r\n" end is 24: head gets 26 bytes and 28 leave the buffer.
    request.head = buffer.substr(0, end + 2);
    buffer.erase(0, end + 4);
    const auto firstSpace = request.head.find(' ');
    const auto secondSpace = request.head.find(' ', firstSpace + 1);
    request.method = request.head.substr(0, firstSpace);
    request.target = request.head.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const std::string length = request.Header("Content-Length");
    const std::size_t bodySize = length.empty() ? 0 : std::stoul(length);
    while (buffer.size() < bodySize) {
        if (!readMore()) {
            return false;
        }
    }
    request.body = buffer.substr(0, bodySize);
    buffer.erase(0, bodySize);
    return true;
}

void LoopbackHttpServer::Serve(int fd)
{
    std::string buffer;
    Connection connection(*this, fd);
    while (!connection.m_close) {
        Request request;
        if (!ReadRequest(fd, buffer, request)) {
            break;
        }
        Script script;
        {
            // The lock is released before the script runs, because Hold and Drip take it
            // themselves.
            const std::lock_guard<std::mutex> guard(m_lock);
            m_received.push_back(request);
            if (!m_scripts.empty()) {
                script = std::move(m_scripts.front());
                m_scripts.pop_front();
            }
        }
        m_changed.notify_all();
        if (script) {
            script(connection, request);
        } else {
            static_cast<void>(connection.Send(Response(404, "text/plain", "no script")));
        }
    }
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // Unlisted and closed in one step under the lock: the system may reuse the number after
        // the close, and the destructor must not shut down a descriptor that now belongs to
        // something else.
        std::erase(m_openFds, fd);
        ::close(fd);
        --m_active;
    }
    m_changed.notify_all();
}

}  // namespace velmor::test
