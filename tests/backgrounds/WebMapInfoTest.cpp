// The web-map info file byte for byte, its private numbered folder, and the
// start of the web download tool through a recording launcher.
#include "backgrounds/webmap/WebMapInfo.h"
#include "comui/coord/CoordinateSystem.h"
#include "core/files/ShellLauncher.h"
#include "core/messages/ResString.h"
#include "platform/kernel/Services.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <string>

namespace {

// Checks the text a web-map record produces, the numbered files it is written to and the start of
// the download tool. A record is filled in by hand, its text is compared byte for byte, and the
// same text is then expected in the file on disk and in the file whose path reaches the launcher.
// Environment variables and the C locale belong to the whole process, so the tests that change
// them put the old values back. All files are made in temporary folders, and no program is really
// started.
QByteArray ReadWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An assertion that fails in here leaves only this helper; the calling test carries on with the
// failure recorded.
void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

/// Switches the C locale for the scope: numbers must not follow it.
class tLocaleScope
{
public:
    // Passing null only asks for the current locale, and the initializer does so before the body
    // switches it. A name the system does not have leaves the locale as it was.
    explicit tLocaleScope(const char* name)
        : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        std::setlocale(LC_ALL, name);
    }
    ~tLocaleScope() { std::setlocale(LC_ALL, m_previous.c_str()); }
    tLocaleScope(const tLocaleScope&) = delete;
    tLocaleScope& operator=(const tLocaleScope&) = delete;

private:
    // A copy, because a later setlocale call may overwrite the string that the query returned.
    std::string m_previous;
};

// Stands in for the system's launcher: it keeps what the last start was given, counts the starts
// and reports success without running anything.
class tRecordingLauncher final : public tShellLauncher
{
public:
    int StartProgram(const QString& started, const QStringList& given, const QString& in) override
    {
        program = started;
        arguments = given;
        folder = in;
        ++starts;
        return kOpened;
    }
    QString program;
    QStringList arguments;
    QString folder;
    int starts = 0;
};

// The ArcIMS record the tests share. Its coordinate system stays unset, so a test that wants one
// adds it.
CWebMapInfo ArcImsRecord()
{
    CWebMapInfo info;
    info.serverType = 0;
    info.url = QStringLiteral("http://maps.example/arcims");
    info.service = QStringLiteral("World");
    info.coordSysText = QStringLiteral("26915");
    info.layers = QStringLiteral("2,4");
    // The umlaut and the spaces show that the path is written as plain UTF-8, neither quoted nor
    // escaped.
    info.imagePath = QStringLiteral("/home/jö/Karten mit Leerzeichen/Map 1.jpg");
    info.area.Set(1000, 2000, 3000, 4000);
    info.imageWidth = 640;
    info.imageHeight = 480;
    info.listName = QStringLiteral("Velmor");
    return info;
}

}  // namespace

TEST(WebMapInfo, LinesByteForByteInEveryLocale)
{
    // German writes a decimal comma, so a number formatted through the C locale would come out as
    // 1000,000000 and fail the comparison.
    const tLocaleScope german("de_DE.UTF-8");
    // Must outlive the record, which keeps only its address.
    const CtCoordinateSystem utm = CtCoordinateSystem::Utm(15, true);
    CWebMapInfo arcIms = ArcImsRecord();
    arcIms.coordinateSystem = &utm;
    // Each value ends in two carriage returns and a line feed; the coordinate system's text comes
    // last, with no ending.
    const QByteArray expected = QByteArray("ArcIMS\r\r\n"
                                           "http://maps.example/arcims\r\r\n"
                                           "World\r\r\n"
                                           "26915\r\r\n"
                                           "2,4\r\r\n"
                                           "/home/j\xC3\xB6/Karten mit Leerzeichen/Map 1.jpg\r\r\n"
                                           "1000.000000\r\r\n"
                                           "2000.000000\r\r\n"
                                           "3000.000000\r\r\n"
                                           "4000.000000\r\r\n"
                                           "640\r\r\n"
                                           "480\r\r\n"
                                           "Velmor\r\r\n")
                                + utm.ToRegistryText().toUtf8();
    EXPECT_EQ(arcIms.Contents(), expected);
    // A line feed inside this text would split the last entry into several lines.
    EXPECT_FALSE(utm.ToRegistryText().contains(u'\n'));

    CWebMapInfo wms;
    wms.serverType = 1;
    wms.url = QStringLiteral("http://127.0.0.1:8080/service");
    wms.coordSysText = QStringLiteral("EPSG:4326");
    wms.layers = QStringLiteral("roads");
    wms.imagePath = QStringLiteral("/tmp/a.jpg");
    // The third value is below the first: the area is written as it was set, not sorted, and with
    // its minus sign.
    wms.area.Set(7.15, 50.72, -0.5, 50.78);
    wms.imageWidth = 284;
    wms.imageHeight = 32;
    // The empty service and list name still take a line each, which keeps later values at their
    // places. Without a coordinate system nothing follows the list name.
    EXPECT_EQ(wms.Contents(), QByteArray("OpenGIS\r\r\nhttp://127.0.0.1:8080/service\r\r\n\r\r\n"
                                         "EPSG:4326\r\r\nroads\r\r\n/tmp/a.jpg\r\r\n"
                                         "7.150000\r\r\n50.720000\r\r\n-0.500000\r\r\n"
                                         "50.780000\r\r\n284\r\r\n32\r\r\n\r\r\n"));
    // A new record is the zero rectangle, ArcIMS, no system.
    EXPECT_EQ(CWebMapInfo().Contents(),
              QByteArray("ArcIMS\r\r\n\r\r\n\r\r\n\r\r\n\r\r\n\r\r\n0.000000\r\r\n0.000000\r\r\n"
                         "0.000000\r\r\n0.000000\r\r\n0\r\r\n0\r\r\n\r\r\n"));
}

TEST(WebMapInfo, NumberedFilesCreatedNewInAPrivateFolder)
{
    const QString temp = velmor::test::MakeTempDir(QStringLiteral("webmapinfo"));
    const QByteArray previous = qgetenv("TMPDIR");
    // The folder is looked for under TMPDIR, so this keeps the test out of the real temporary
    // folder.
    qputenv("TMPDIR", QFile::encodeName(temp));
    const QString folder = CWebMapInfo::InfoFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(temp));
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700U);
    // Asking again accepts the folder that now exists instead of making another.
    EXPECT_EQ(CWebMapInfo::InfoFolder(), folder);
    // A folder others may enter is not used.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_TRUE(CWebMapInfo::InfoFolder().isEmpty());
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    qputenv("TMPDIR", previous);

    Touch(folder + QStringLiteral("/WDVWebMapInfo0.txt"));
    Touch(folder + QStringLiteral("/WDVWebMapInfo1.txt"));
    // 0 and 1 are taken, so 2 is next. The call only picks a name and creates nothing, which is
    // why the link can then be made under it.
    EXPECT_EQ(CWebMapInfo::MakeFileName(folder), folder + QStringLiteral("/WDVWebMapInfo2.txt"));
    // A name taken by a link, even a dangling one, is skipped too.
    ASSERT_TRUE(QFile::link(temp + QStringLiteral("/nowhere"),
                            folder + QStringLiteral("/WDVWebMapInfo2.txt")));
    const CWebMapInfo record = ArcImsRecord();
    const QString written = record.Write(folder);
    EXPECT_EQ(written, folder + QStringLiteral("/WDVWebMapInfo3.txt"));
    EXPECT_EQ(ReadWhole(written), record.Contents());
    // Writing through the link would have created its target.
    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("/nowhere")));
    EXPECT_EQ(QFileInfo(written).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());
    // The same record written twice gets a new number; the earlier file is not overwritten.
    EXPECT_EQ(record.Write(folder), folder + QStringLiteral("/WDVWebMapInfo4.txt"));
    // A folder that does not exist gives an empty path.
    EXPECT_TRUE(record.Write(temp + QStringLiteral("/missing")).isEmpty());
}

TEST(WebMapInfo, TheDownloadToolGetsTheFileOrTheUserAMessage)
{
    const QString temp = velmor::test::MakeTempDir(QStringLiteral("webget"));
    const QString tools = temp + QStringLiteral("/bin");
    const QString folder = temp + QStringLiteral("/info");
    ASSERT_TRUE(QDir().mkpath(tools));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray path = qgetenv("PATH");
    // With this as the whole search path, an installed copy of the tool cannot be found.
    qputenv("PATH", QFile::encodeName(tools));
    tRecordingLauncher launcher;
    const plat::ServiceScope<tShellLauncher> scope(launcher);
    plat::MessageBoxRecorder boxes;
    const CWebMapInfo record = ArcImsRecord();

    // Missing: 7721 names the tool, and no info file is left.
    EXPECT_FALSE(record.StartDownload(nullptr, temp, folder));
    // Stops the test here if there is no box, as the next line reads the first one.
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].text, LoadResString(7721).arg(QStringLiteral("wvwebget")));
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_EQ(launcher.starts, 0);

    const QString stub = tools + QStringLiteral("/wvwebget");
    {
        // The inner block closes the file, so its content is on disk before the tool is looked up.
        QFile file(stub);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 0\n");
    }
    ASSERT_TRUE(
        QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_TRUE(record.StartDownload(nullptr, temp, folder));
    EXPECT_EQ(launcher.starts, 1);
    EXPECT_EQ(launcher.program, stub);
    // Number 0, since the failed attempt left the folder empty.
    EXPECT_EQ(launcher.arguments, QStringList{folder + QStringLiteral("/WDVWebMapInfo0.txt")});
    EXPECT_EQ(launcher.folder, temp);
    EXPECT_EQ(ReadWhole(launcher.arguments.value(0)), record.Contents());

    // A folder that cannot be written: a message, nothing started.
    EXPECT_FALSE(record.StartDownload(nullptr, temp, temp + QStringLiteral("/gone")));
    // One box for the missing tool and one for this folder; the successful start in between showed
    // none.
    EXPECT_EQ(boxes.Boxes().size(), 2U);
    EXPECT_EQ(launcher.starts, 1);
    qputenv("PATH", path);
}
