/*
 * Checks that a tTiffMessageHandlers object catches libtiff's warnings and errors while it lives
 * and puts the former handlers back when it goes. The handlers are global to libtiff, so the first
 * test restores the library's own at its end.
 */
#include "readers/image/TiffMessageHandlers.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <tiffio.h>

namespace {

// These two do nothing; their addresses are what the test looks for after the scope.
void NoteWarning(const char*, const char*, va_list) {}
void NoteError(const char*, const char*, va_list) {}

TEST(TiffMessageHandlers, InstallsItsHandlersAndPutsThePreviousOnesBack)
{
    const TIFFErrorHandler libraryWarning = TIFFSetWarningHandler(&NoteWarning);
    const TIFFErrorHandler libraryError = TIFFSetErrorHandler(&NoteError);
    {
        const tTiffMessageHandlers handlers;
        TIFFWarning("TIFFReadDirectory", "Unknown field with tag %d (0x%x) encountered", 65000,
                    65000);
        EXPECT_EQ(
            handlers.TakeLastWarning(),
            QStringLiteral("TIFFReadDirectory: Unknown field with tag 65000 (0xfde8) encountered"));
        // Taking a message also clears it.
        EXPECT_TRUE(handlers.TakeLastWarning().isEmpty());

        // Without a module name the text stands alone, with no colon in front.
        TIFFError(nullptr, "%s", "no module");
        EXPECT_EQ(handlers.TakeLastError(), QStringLiteral("no module"));

        // A message longer than the format buffer is cut, not overrun.
        const std::string longText(5000, 'x');
        TIFFWarning("m", "%s", longText.c_str());
        EXPECT_GT(handlers.TakeLastWarning().size(), 1000);
    }
    // Setting a handler returns the one before it, so this line restores and checks in one go.
    EXPECT_EQ(TIFFSetWarningHandler(libraryWarning), &NoteWarning);
    EXPECT_EQ(TIFFSetErrorHandler(libraryError), &NoteError);
}

TEST(TiffMessageHandlers, ReportsTheErrorOfADamagedFile)
{
    const QString path = velmor::test::MakeTempDir() + QStringLiteral("/bad.tif");
    // A header pointing at a directory that is cut off.
    velmor::test::WriteFile(path, QByteArray("II*\0\x08\0\0\0\xff\xff", 10));
    const tTiffMessageHandlers handlers;
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "r");
    if (tiff != nullptr) {
        TIFFClose(tiff);
    }
    EXPECT_EQ(tiff, nullptr);
    EXPECT_FALSE(handlers.TakeLastError().isEmpty());
}

}  // namespace
