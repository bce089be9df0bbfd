/*
 * Drives ShellOpenDocument with a fake launcher in place of the desktop, so that nothing is really
 * opened or started. Each test writes files whose names or first bytes mark them as documents or
 * programs, makes the call, and then compares the result, the message boxes and the requests that
 * reached the launcher. Problems found beforehand, such as a missing file, end in a message
 * without a request. A launcher answer other than kOpened also ends in a message. Programs are
 * refused as documents and start only when the caller asks for ShellOpenKind::Program.
 */
#include "core/files/ShellLauncher.h"
#include "core/files/ShellOpenDocument.h"
#include "platform/kernel/Services.h"
#include "support/SettingsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

/// Answers for the desktop and records what it was asked to open.
class tFakeLauncher final : public tShellLauncher
{
public:
    int OpenUrl(const QUrl& url) override
    {
        opened << url.toString();
        return urlAnswer;
    }
    int StartProgram(const QString& program,
                     const QStringList& arguments,
                     const QString& folder) override
    {
        // Joined into one text, so that a single comparison covers the program, the order of the
        // arguments and the folder.
        started << program + u'|' + arguments.join(u'|') + u'|' + folder;
        return programAnswer;
    }

    // The answers are set by a test before the call; the default is success.
    int urlAnswer = kOpened;
    int programAnswer = kOpened;
    QStringList opened;
    QStringList started;
};

class ShellOpenDocumentTest : public SettingsTest
{
protected:
    // Must be declared before the scope, which refers to it: members are built in this order and
    // destroyed in reverse.
    tFakeLauncher m_launcher;
    plat::ServiceScope<tShellLauncher> m_scope{m_launcher};
    QString m_dir = velmor::test::MakeTempDir(u"shell"_qs);
};

TEST_F(ShellOpenDocumentTest, Outcomes)
{
    velmor::test::WriteFile(m_dir + u"/photo 1.jpg"_qs, "\xff\xd8\xff");
    // The literal is split because a hex escape takes in every hex digit that follows, so the E of
    // ELF would become part of \x7f.
    velmor::test::WriteFile(m_dir + u"/tool"_qs, "\x7f"
                                                 "ELF\x02\x01");
    velmor::test::WriteFile(m_dir + u"/run.sh"_qs, "#!/bin/sh\necho\n");
    velmor::test::WriteFile(m_dir + u"/setup.exe"_qs, "MZ\x90");
    velmor::test::WriteFile(m_dir + u"/start.desktop"_qs, "[Desktop Entry]\n");
    ASSERT_TRUE(QDir().mkpath(m_dir + u"/Projekt Ö"_qs));
    struct Case
    {
        const char* name;
        QString file;
        QString folder;
        int urlAnswer;
        bool opened;
        const char* box;  // the message shown, or none
        const char* url;  // what the desktop was asked to open, or none
    };
    // %F stands for the file as the caller gave it. An answer of 8 is quoted in the message as
    // error 8, while 0 has a message of its own about memory or resources. Rows without a URL are
    // settled before the launcher is asked: a missing file, a missing folder, an empty name and a
    // scheme that is not accepted. For gone/x.jpg the message speaks of the folder, since the
    // folder itself is missing.
    const Case cases[] = {
        {"document",
         m_dir + u"/photo 1.jpg"_qs,
         {},
         tShellLauncher::kOpened,
         true,
         nullptr,
         "file:///photo 1.jpg"},
        {"relative to the folder", u"photo 1.jpg"_qs, m_dir, tShellLauncher::kOpened, true, nullptr,
         "file:///photo 1.jpg"},
        {"folder",
         m_dir + u"/Projekt Ö"_qs,
         {},
         tShellLauncher::kOpened,
         true,
         nullptr,
         "file:///Projekt Ö"},
        {"web address",
         u"https://example.org/a?b=1"_qs,
         {},
         tShellLauncher::kOpened,
         true,
         nullptr,
         "https://example.org/a?b=1"},
        {"no program for the kind",
         m_dir + u"/photo 1.jpg"_qs,
         {},
         tShellLauncher::kNoAssociation,
         false,
         "No program is set up to open %F.",
         "file:///photo 1.jpg"},
        {"missing file",
         m_dir + u"/gone.jpg"_qs,
         {},
         tShellLauncher::kOpened,
         false,
         "The file %F cannot be found.",
         nullptr},
        {"missing folder",
         m_dir + u"/gone/x.jpg"_qs,
         {},
         tShellLauncher::kOpened,
         false,
         "The folder of %F cannot be found.",
         nullptr},
        {"empty name",
         QString(),
         {},
         tShellLauncher::kOpened,
         false,
         "The file  cannot be found.",
         nullptr},
        {"other scheme",
         u"smb-run://host/x"_qs,
         {},
         tShellLauncher::kOpened,
         false,
         "No program is set up to open %F.",
         nullptr},
        {"other answer",
         m_dir + u"/photo 1.jpg"_qs,
         {},
         8,
         false,
         "%F could not be opened (error 8).",
         "file:///photo 1.jpg"},
        {"out of resources",
         m_dir + u"/photo 1.jpg"_qs,
         {},
         0,
         false,
         "The program has run out of memory or resources.",
         "file:///photo 1.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The launcher is shared by all rows, so the requests of the row before have to go first.
        m_launcher.opened.clear();
        m_launcher.urlAnswer = c.urlAnswer;
        plat::MessageBoxRecorder boxes;
        QObject owner;
        EXPECT_EQ(ShellOpenDocument(&owner, c.file, {}, c.folder), c.opened);
        if (c.box == nullptr) {
            EXPECT_TRUE(boxes.Boxes().empty());
        } else {
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_EQ(boxes.Boxes().front().text,
                      QString::fromUtf8(c.box).replace(u"%F"_qs, c.file));
            EXPECT_EQ(boxes.Boxes().front().owner, &owner);
            // The type also carries other flags, so only the icon bits are compared.
            EXPECT_EQ(boxes.Boxes().front().type & plat::MB_ICONMASK, plat::MB_ICONSTOP);
        }
        if (c.url == nullptr) {
            EXPECT_TRUE(m_launcher.opened.isEmpty());
        } else {
            QString url = QString::fromUtf8(c.url);
            if (url.startsWith(u"file://"_qs)) {
                url = QUrl::fromLocalFile(m_dir + url.mid(7)).toString();
            }
            EXPECT_EQ(m_launcher.opened, QStringList{url});
        }
    }
}

TEST_F(ShellOpenDocumentTest, ProgramsGivenAsDocumentsAreRefused)
{
    velmor::test::WriteFile(m_dir + u"/tool"_qs, "\x7f"
                                                 "ELF\x02\x01");
    // A harmless extension does not help: run.txt is refused for its "#!" and setup.dat for its
    // "MZ". SETUP.EXE is the reverse case, with plain content but a program's name in capitals.
    velmor::test::WriteFile(m_dir + u"/run.txt"_qs, "#!/bin/sh\necho\n");
    velmor::test::WriteFile(m_dir + u"/setup.dat"_qs, "MZ\x90");
    velmor::test::WriteFile(m_dir + u"/start.desktop"_qs, "[Desktop Entry]\n");
    velmor::test::WriteFile(m_dir + u"/SETUP.EXE"_qs, "x");
    for (const char* name : {"tool", "run.txt", "setup.dat", "start.desktop", "SETUP.EXE"}) {
        SCOPED_TRACE(name);
        const QString path = m_dir + u'/' + QString::fromLatin1(name);
        plat::MessageBoxRecorder boxes;
        EXPECT_FALSE(ShellOpenDocument(nullptr, path));
        // Also through a file address.
        EXPECT_FALSE(ShellOpenDocument(nullptr, QUrl::fromLocalFile(path).toString()));
        // One box for the path and one for the file address, so neither form is refused silently.
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        EXPECT_TRUE(boxes.Boxes().front().text.startsWith(path + u" is a program."_qs));
        EXPECT_TRUE(m_launcher.opened.isEmpty());
    }
}

TEST_F(ShellOpenDocumentTest, ProgramsStartOnlyWhenAskedForWithTheirArguments)
{
    velmor::test::WriteFile(m_dir + u"/utility"_qs, "#!/bin/sh\n");
    // The file needs the execute permission to be taken as a program. The file "plain" below does
    // not get it and ends with error 5.
    ASSERT_TRUE(QFile::setPermissions(m_dir + u"/utility"_qs,
                                      QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner));
    velmor::test::WriteFile(m_dir + u"/plain"_qs, "text");
    // A shell would act on the quotes, the semicolon and the $( ) here. Each entry has to arrive
    // as one literal argument.
    const QStringList arguments{u"\"C:\\db\" ; rm -rf x"_qs, u"$(reboot)"_qs};
    {
        plat::MessageBoxRecorder boxes;
        EXPECT_TRUE(ShellOpenDocument(nullptr, m_dir + u"/utility"_qs, arguments, m_dir,
                                      ShellOpenKind::Program));
        EXPECT_TRUE(boxes.Boxes().empty());
        // The arguments reach the program as they are.
        EXPECT_EQ(m_launcher.started,
                  QStringList{m_dir + u"/utility|\"C:\\db\" ; rm -rf x|$(reboot)|"_qs + m_dir});
    }
    // Emptied so that the check in the loop shows that no failing row started anything.
    m_launcher.started.clear();
    struct Case
    {
        const char* name;
        QString program;
        QString folder;
        const char* box;
    };
    // %D stands for the temporary folder. A bare name that is not on the search path gets the same
    // message as a missing path. In the last row the program exists but its working folder does
    // not, and the message still names the program.
    const Case cases[] = {
        {"not on the search path",
         u"velmor-no-such-utility"_qs,
         {},
         "The file velmor-no-such-utility cannot be found."},
        {"missing", m_dir + u"/gone"_qs, {}, "The file %D/gone cannot be found."},
        {"not a program", m_dir + u"/plain"_qs, {}, "%D/plain could not be opened (error 5)."},
        {"missing working folder", m_dir + u"/utility"_qs, m_dir + u"/gone"_qs,
         "The folder of %D/utility cannot be found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::MessageBoxRecorder boxes;
        EXPECT_FALSE(ShellOpenDocument(nullptr, c.program, {}, c.folder, ShellOpenKind::Program));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes().front().text, QString::fromUtf8(c.box).replace(u"%D"_qs, m_dir));
        EXPECT_TRUE(m_launcher.started.isEmpty());
    }
}

}  // namespace
