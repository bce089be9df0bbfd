#include "platform/kernel/Profile.h"
#include "support/TestEnv.h"

#include <QString>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using velmor::test::WriteFile;

QString Value(const QString& path, const char* key, int maxChars = 1023)
{
    return plat::GetProfileString(path, QStringLiteral("Plan Window"), QString::fromLatin1(key),
                                  QStringLiteral("<none>"), maxChars);
}

TEST(Profile, ByteOrderMarkLongValuesAndWhatIsNoRegularFile)
{
    const QString folder = velmor::test::MakeTempDir();
    const QString path = folder + QStringLiteral("/bom.wdd");
    // A byte order mark before the first section; CR LF line ends.
    WriteFile(
        path,
        "\xEF\xBB\xBF[plan window]\r\n; Best Fit=(1,2,3,4)\r\nbest fit = (0.02,0.03,0.19,0.25) "
        "\r\nBest Fit=(9,9,9,9)\r\nLong="
            + QByteArray(2000, 'a') + "\r\n");
    EXPECT_EQ(Value(path, "Best Fit"), QStringLiteral("(0.02,0.03,0.19,0.25)"))
        << "no case, trimmed, first key wins, comment skipped";
    // The limit cuts the value and does not reject it: 2000 letters come back as 1023 under the
    // default of Value, and as 10 in the next check.
    EXPECT_EQ(Value(path, "Long").size(), 1023);
    EXPECT_EQ(Value(path, "Long", 10), QStringLiteral("aaaaaaaaaa"));

    // Binary bytes read as text without harm.
    const QString binary = folder + QStringLiteral("/binary.wdd");
    static constexpr char kBinary[] = "[Plan Window]\nGrid Divisions=\x01\xff\xfe\x00x\n";
    // The content has a NUL byte inside, so its length is taken from the array, less the closing
    // NUL; a conversion from a plain char pointer would stop early.
    WriteFile(binary, QByteArray(kBinary, sizeof kBinary - 1));
    EXPECT_FALSE(Value(binary, "Grid Divisions").isEmpty());

    // A FIFO of that name is not opened (the read would wait for a writer).
    const QString fifo = folder + QStringLiteral("/x.wdd");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_EQ(Value(fifo, "Best Fit"), QStringLiteral("<none>"));
    // Writing has to be refused as well, since opening a FIFO for writing can wait for a reader.
    EXPECT_FALSE(plat::WriteProfileString(fifo, QStringLiteral("A"), QStringLiteral("B"),
                                          QStringLiteral("C")));
    EXPECT_EQ(Value(folder, "Best Fit"), QStringLiteral("<none>")) << "a folder";
}

}  // namespace
