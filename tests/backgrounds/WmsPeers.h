#pragma once

#include <QProcess>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace velmor::test {

/// Real WMS peers on free loopback ports, over the test mapfile and the
/// shapefiles beside it in the fixtures: MapServer behind a CGI front
/// (python's http.server) that adds the mapfile and SERVICE=WMS, a raw
/// front that adds only the mapfile, and MapProxy over the same mapfile in
/// one process. Each is stopped by its process id when the object goes.
class tWmsPeers
{
public:
    tWmsPeers();
    ~tWmsPeers();
    tWmsPeers(const tWmsPeers&) = delete;
    tWmsPeers& operator=(const tWmsPeers&) = delete;

    /// Empty when the peers can run here; else why not (a missing package).
    [[nodiscard]] static QString Missing();
    /// False (with the reason) when a peer did not start.
    [[nodiscard]] bool Start(QString& failure);

    /// MapServer with SERVICE=WMS added: its URL takes the client's
    /// parameters after "?".
    [[nodiscard]] std::string MapServerUrl() const;
    /// MapServer without SERVICE.
    [[nodiscard]] std::string RawUrl() const;
    [[nodiscard]] std::string MapProxyUrl() const;
    /// The requests MapProxy has answered so far, as its log lines.
    [[nodiscard]] int MapProxyRequests() const;
    /// Those requests' lines ("GET /service?... HTTP/1.1" and the status).
    [[nodiscard]] std::vector<std::string> MapProxyRequestLines() const;

    /// What the peers wrote on their standard error, for failure messages.
    [[nodiscard]] std::string Logs() const;

    /// Stops the CGI front: its URLs no longer answer.
    void StopFront();
    /// Stops MapProxy: its URL no longer answers.
    void StopMapProxy();

private:
    [[nodiscard]] bool StartProcess(QProcess& process,
                                    const QStringList& arguments,
                                    const QString& logName,
                                    int& port,
                                    QString& failure);

    QString m_run;
    QString m_fixtures;
    QProcess m_front;
    QProcess m_mapProxy;
    int m_frontPort = 0;
    int m_mapProxyPort = 0;
};

}  // namespace velmor::test
