/*
 * Runs two Python server processes for a test: one passes CGI requests to MapServer, the other
 * serves MapProxy. Start writes configuration, scripts and launchers into a run folder, then
 * starts the front and MapProxy in turn, each reporting on standard output the port the system
 * gave it. The URL methods use those ports, so they mean something only once Start has returned
 * true. Standard error goes to log files, which the request counters and Logs read back.
 */
#include "backgrounds/WmsPeers.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace velmor::test {

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kMapServ = QStringLiteral("/usr/lib/cgi-bin/mapserv");

/// Serves MapProxy with the configuration filled in for its port; prints
/// the port, then logs each request on standard error.
const char* const kMapProxyLauncher = R"(import sys
from wsgiref.simple_server import make_server, WSGIRequestHandler
template, out, corpora, run = sys.argv[1:5]
class Handler(WSGIRequestHandler):
    def log_message(self, format, *args):
        sys.stderr.write("request %s\n" % (format % args))
        sys.stderr.flush()
server = make_server('127.0.0.1', 0, None, handler_class=Handler)
port = server.server_address[1]
with open(template) as f:
    text = f.read()
with open(out, 'w') as f:
    f.write(text.replace('@CORPORA@', corpora).replace('@RUN@', run).replace('@PORT@', str(port)))
from mapproxy.wsgiapp import make_wsgi_app
server.set_app(make_wsgi_app(out))
print(port, flush=True)
server.serve_forever()
)";

/// python's CGI server (http.server --cgi) that prints its port. Run as
/// root it would hand the CGI programs to "nobody", who cannot reach the
/// test's private folders: they run as the test's own user.
const char* const kFrontLauncher = R"(import http.server, os
http.server.nobody_uid = os.getuid
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), http.server.CGIHTTPRequestHandler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

void WriteScript(const QString& path, const QString& text)
{
    // The file must exist before its permissions can be set, and the CGI server executes it
    // directly, so the owner's execute bit is required.
    WriteFile(path, text.toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

tWmsPeers::tWmsPeers()
    : m_run(MakeTempDir(QStringLiteral("wms-peers")))
    , m_fixtures(FixtureDir(QStringLiteral("backgrounds")))
{}

tWmsPeers::~tWmsPeers()
{
    for (QProcess* process : {&m_front, &m_mapProxy}) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            // Lets the killed process end before its QProcess member is destroyed.
            process->waitForFinished(10000);
        }
    }
}

QString tWmsPeers::Missing()
{
    if (!QFileInfo(kMapServ).isExecutable()) {
        return QStringLiteral("MapServer's CGI program is not installed (cgi-mapserver)");
    }
    if (!QFileInfo(kPython).isExecutable()
        || !QFileInfo::exists(QStringLiteral("/usr/lib/python3/dist-packages/mapproxy"))) {
        return QStringLiteral("MapProxy is not installed (python3-mapproxy)");
    }
    return {};
}

bool tWmsPeers::StartProcess(QProcess& process,
                             const QStringList& arguments,
                             const QString& logName,
                             int& port,
                             QString& failure)
{
    process.setProgram(kPython);
    process.setArguments(arguments);
    // The CGI server looks for /cgi-bin below its working directory, which is how the scripts in
    // the run folder are reached.
    process.setWorkingDirectory(m_run);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // MapServer reads this variable; the CGI server passes its own environment on to the scripts.
    environment.insert(QStringLiteral("MAPSERVER_CONFIG_FILE"), m_run + "/mapserver.conf");
    process.setProcessEnvironment(environment);
    // Unlike a pipe, a file can be read while the process runs and needs no draining.
    process.setStandardErrorFile(m_run + "/" + logName);
    process.start();
    QByteArray output;
    const QRegularExpression number(QStringLiteral("^(\\d+)\\s"));
    // Makes up to 30 waits of at most a second each. A timeout while the process still runs leads
    // to the next wait; a process that has ended stops the loop.
    for (int waited = 0; waited < 30; ++waited) {
        if (!process.waitForReadyRead(1000) && process.state() == QProcess::NotRunning) {
            break;
        }
        output += process.readAllStandardOutput();
        const auto match = number.match(QString::fromUtf8(output));
        // Output may come in pieces, so it is gathered until a line end has arrived: "415" alone
        // is not taken, and once "32" and a newline follow, the port is 41532.
        if (output.contains('\n') && match.hasMatch()) {
            port = match.captured(1).toInt();
            return port > 0;
        }
    }
    failure =
        QStringLiteral("%1 did not start: %2").arg(arguments.join(' '), QString::fromUtf8(output));
    return false;
}

bool tWmsPeers::Start(QString& failure)
{
    const QString map = m_fixtures + "/peers/wms10-test.map";
    WriteFile(m_run + "/mapserver.conf",
              QStringLiteral("CONFIG\n  ENV\n    MS_MAP_PATTERN \"^%1/\"\n  END\nEND\n")
                  .arg(m_fixtures + "/peers")
                  .toUtf8());
    QDir(m_run).mkpath(QStringLiteral("cgi-bin"));
    // Only %2 differs between the two scripts. For wms, the query REQUEST=GetCapabilities becomes
    // SERVICE=WMS&REQUEST=GetCapabilities; for raw, %2 is empty and the query passes unchanged.
    const QString front = QStringLiteral("#!/bin/sh\nexport MS_MAPFILE='%1'\n%2exec %3\n");
    WriteScript(m_run + "/cgi-bin/wms",
                front.arg(map,
                          QStringLiteral("export QUERY_STRING=\"SERVICE=WMS&$QUERY_STRING\"\n"),
                          kMapServ));
    WriteScript(m_run + "/cgi-bin/raw", front.arg(map, QString(), kMapServ));
    WriteFile(m_run + "/mapproxy-serve.py", kMapProxyLauncher);
    WriteFile(m_run + "/front-serve.py", kFrontLauncher);
    if (!StartProcess(m_front, {QStringLiteral("-u"), m_run + "/front-serve.py"},
                      QStringLiteral("front.log"), m_frontPort, failure)) {
        return false;
    }
    // The last four arguments must keep the order of the launcher's template, out, corpora and
    // run. If this start fails, the front keeps running until StopFront or the destructor.
    return StartProcess(m_mapProxy,
                        {QStringLiteral("-u"), m_run + "/mapproxy-serve.py",
                         m_fixtures + "/peers/mapproxy.yaml.in", m_run + "/mapproxy.yaml",
                         m_fixtures, m_run},
                        QStringLiteral("mapproxy.log"), m_mapProxyPort, failure);
}

std::string tWmsPeers::MapServerUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_frontPort) + "/cgi-bin/wms";
}

std::string tWmsPeers::RawUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_frontPort) + "/cgi-bin/raw";
}

std::string tWmsPeers::MapProxyUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_mapProxyPort) + "/service";
}

int tWmsPeers::MapProxyRequests() const
{
    const QByteArray log = ReadFile(m_run + "/mapproxy.log");
    return static_cast<int>(log.count("request \"GET"));
}

std::vector<std::string> tWmsPeers::MapProxyRequestLines() const
{
    std::vector<std::string> lines;
    for (const QByteArray& line : ReadFile(m_run + "/mapproxy.log").split('\n')) {
        const auto at = line.indexOf("request \"GET");
        if (at >= 0) {
            // Skipping 9 characters drops the word request, the space and the opening quote, so
            // the text starts at GET.
            lines.push_back(line.mid(at + 9).toStdString());
        }
    }
    return lines;
}

void tWmsPeers::StopFront()
{
    m_front.kill();
    // Waits for the process to end, so that its listening socket is gone before the caller sends
    // another request.
    m_front.waitForFinished(10000);
}

void tWmsPeers::StopMapProxy()
{
    m_mapProxy.kill();
    m_mapProxy.waitForFinished(10000);
}

}  // namespace velmor::test

namespace velmor::test {

std::string tWmsPeers::Logs() const
{
    return (ReadFile(m_run + "/front.log") + ReadFile(m_run + "/mapproxy.log")).toStdString();
}

}  // namespace velmor::test
