#include "graphics/paint/Bitmap.h"
#include "graphics/paint/BitmapPort.h"
#include "graphics/paint/PortLock.h"
#include "graphics/support/Image.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <QRegion>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr plat::ColorRef kRed = 0x000000FF;
constexpr plat::ColorRef kGreen = 0x0000FF00;
constexpr plat::ColorRef kBlue = 0x00FF0000;
constexpr plat::ColorRef kBlack = 0x00000000;
constexpr plat::ColorRef kGrey = 0x00808080;

/// A bitmap port over a w × h bitmap filled with `fill`, drawing, with the
/// port's background colour `background`.
struct Target
{
    Target(int w, int h, plat::ColorRef fill, plat::ColorRef background)
    {
        EXPECT_TRUE(bitmap.CreateCompatible(w, h, dc));
        bitmap.GetHandle()->image.fill(plat::ColorRefToQRgb(fill));
        dc.SelectBitmap(bitmap.GetHandle());
        port.SetDCs(&dc, nullptr);
        port.SetBackgroundColorRef(background);
        port.BeginDraw();
    }
    plat::DeviceContext dc;
    tBitmap bitmap;
    tBitmapPort port;
};

/// A 2 × 1 source: red, blue.
tBitmap Source()
{
    tBitmap source;
    EXPECT_TRUE(source.CreateCompatible(2, 1, plat::DeviceContext()));
    plat::DeviceContext dc;
    dc.SelectBitmap(source.GetHandle());
    dc.SetPixel(0, 0, kRed);
    dc.SetPixel(1, 0, kBlue);
    return source;
}

TEST(PortBlit, CopiesAndStretches)
{
    Target t(4, 2, kGrey, kGrey);
    const tBitmap source = Source();
    t.port.BlitPort(source, {0, 0, 2, 1}, {1, 0, 3, 1}, nullptr);
    EXPECT_EQ(t.dc.GetPixel(0, 0), kGrey);
    EXPECT_EQ(t.dc.GetPixel(1, 0), kRed);
    EXPECT_EQ(t.dc.GetPixel(2, 0), kBlue);
    t.port.BlitPort(source, {0, 0, 2, 1}, {0, 1, 4, 2}, nullptr);
    EXPECT_EQ(t.dc.GetPixel(1, 1), kRed);
    EXPECT_EQ(t.dc.GetPixel(2, 1), kBlue);
    EXPECT_EQ(t.dc.GetPixel(3, 1), kBlue);
}

TEST(PortBlit, MaskedDrawsOnlyOverTheBackground)
{
    const tBitmap source = Source();
    Target all(2, 1, kGrey, kGrey);
    all.port.BlitPortMasked(source, {0, 0, 2, 1}, {0, 0, 2, 1}, nullptr);
    EXPECT_EQ(all.dc.GetPixel(0, 0), kRed);
    EXPECT_EQ(all.dc.GetPixel(1, 0), kBlue);

    Target none(2, 1, kGreen, kGrey);
    none.port.BlitPortMasked(source, {0, 0, 2, 1}, {0, 0, 2, 1}, nullptr);
    EXPECT_EQ(none.dc.GetPixel(0, 0), kGreen);
    EXPECT_EQ(none.dc.GetPixel(1, 0), kGreen);
}

TEST(PortBlit, KeyedOnABlackPortKeepsThePortsColours)
{
    // Blue is the key: the destination shows through there.
    Target t(2, 1, kGreen, kBlack);
    t.dc.SetTextColor(kRed);
    t.port.BlitPortKeyed(Source(), {0, 0, 2, 1}, {0, 0, 2, 1}, tColor(0, 0, 255), false, nullptr);
    EXPECT_EQ(t.dc.GetPixel(0, 0), kRed);
    EXPECT_EQ(t.dc.GetPixel(1, 0), kGreen);
    EXPECT_EQ(t.dc.GetBkColor(), kBlack);
    EXPECT_EQ(t.dc.GetTextColor(), kRed);

    // Within the clip region only.
    Target clipped(2, 1, kGreen, kBlack);
    clipped.port.SetClipRegion(QRegion(1, 0, 1, 1));
    clipped.port.BlitPortKeyed(Source(), {0, 0, 2, 1}, {0, 0, 2, 1}, tColor(0, 255, 0), false,
                               nullptr);
    EXPECT_EQ(clipped.dc.GetPixel(0, 0), kGreen) << "outside the clip";
    EXPECT_EQ(clipped.dc.GetPixel(1, 0), kBlue);

    // Behind: only where the port still shows its background colour.
    Target behind(2, 2, kBlack, kBlack);
    behind.dc.SetPixel(0, 1, kGreen);
    behind.port.BlitPortKeyed(Source(), {0, 0, 2, 1}, {0, 0, 2, 2}, tColor(0, 0, 255), true,
                              nullptr);
    EXPECT_EQ(behind.dc.GetPixel(0, 0), kRed);
    EXPECT_EQ(behind.dc.GetPixel(0, 1), kGreen);  // earlier drawing untouched
    EXPECT_EQ(behind.dc.GetPixel(1, 0), kBlack);  // the key shows the background
}

TEST(PortBlit, AKeyedCopyKeepsThePictureUnderEveryKeyPixelAndNoOther)
{
    // Rows of 13: four of the key, four of colours, four that mix them and
    // one more; clipped, the fours start off the symbol's columns too.
    constexpr int kWidth = 13;
    constexpr plat::ColorRef kKey = kBlue;
    const std::array<const char*, 2> rows{"KKKKRRRRKRKGG", "RKRKGGGGKKKKR"};
    tBitmap source;
    ASSERT_TRUE(source.CreateCompatible(kWidth, 2, plat::DeviceContext()));
    {
        plat::DeviceContext dc;
        dc.SelectBitmap(source.GetHandle());
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const char c = rows.at(y)[x];
                dc.SetPixel(x, y, c == 'K' ? kKey : (c == 'R' ? kRed : kGreen));
            }
        }
    }
    const auto before = [](int x, int y) {
        return static_cast<plat::ColorRef>(0x00010203U * static_cast<unsigned>(x + 16 * y + 1));
    };
    const std::array<std::optional<QRegion>, 2> clips{std::nullopt, QRegion(3, 0, 9, 4)};
    for (const std::optional<QRegion>& clip : clips) {
        SCOPED_TRACE(clip ? "clipped" : "whole");
        Target t(16, 4, kGrey, kBlack);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 16; ++x) {
                t.dc.SetPixel(x, y, before(x, y));
            }
        }
        if (clip) {
            t.port.SetClipRegion(*clip);
        }
        t.port.BlitPortKeyed(source, {0, 0, kWidth, 2}, {1, 1, 1 + kWidth, 3}, tColor(0, 0, 255),
                             false, nullptr);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 16; ++x) {
                const int sx = x - 1;
                const int sy = y - 1;
                const bool inside = sx >= 0 && sx < kWidth && sy >= 0 && sy < 2
                                    && (!clip || clip->contains(QPoint(x, y)));
                const char c = inside ? rows.at(sy)[sx] : 'K';
                const plat::ColorRef expected =
                    c == 'K' ? before(x, y) : (c == 'R' ? kRed : kGreen);
                EXPECT_EQ(t.dc.GetPixel(x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST(PortBlitThreads, AKeyedSymbolIsCopiedWhileAnotherThreadHoldsThePortLock)
{
    // A pass's symbols (a note on the Time Line, a marker on the Map) are
    // copied into its own picture without the lock of every port: another
    // thread's long bitmap copy does not hold them up.
    Target t(2, 1, kGreen, kBlack);
    const tBitmap source = Source();
    std::promise<void> taken;
    std::promise<void> release;
    std::thread holder([&] {
        const std::scoped_lock lock(GetPortLock());
        taken.set_value();
        release.get_future().wait();
    });
    taken.get_future().wait();
    std::future<void> blit = std::async(std::launch::async, [&] {
        t.port.BlitPortKeyed(source, {0, 0, 2, 1}, {0, 0, 2, 1}, tColor(0, 0, 255), false, nullptr);
    });
    // A failsafe: the copy either needs no lock or waits until the release.
    const bool copied = blit.wait_for(std::chrono::milliseconds(velmor::test::kWindowWait))
                        == std::future_status::ready;
    release.set_value();
    holder.join();
    blit.wait();
    EXPECT_TRUE(copied) << "the symbol waited for the port lock";
    EXPECT_EQ(t.dc.GetPixel(0, 0), kRed);
    EXPECT_EQ(t.dc.GetPixel(1, 0), kGreen);
}

TEST(PortBlit, StretchDIBReadsTheRowsAfterTheTableItsHeaderSizes)
{
    // pal8-0.bmp has a full table (rows after 1064 bytes), pal8.bmp 252
    // colours (after 1048); both show the same picture.
    for (const char* name : {"pal8-0.bmp", "pal8.bmp"}) {
        SCOPED_TRACE(name);
        const QByteArray file = velmor::test::ReadFile(
            velmor::test::FixtureDir(QStringLiteral("graphics")) + "/bmp/g/" + name);
        ASSERT_GT(file.size(), 14);
        const std::vector<std::uint8_t> packed(file.begin() + 14, file.end());
        Target t(127, 64, kGrey, kGrey);
        t.port.StretchDIB(packed, {0, 0, 127, 64}, {0, 0, 127, 64}, nullptr);
        EXPECT_EQ(velmor::test::Rgba8Digest(t.bitmap.GetHandle()->image),
                  "7d819e50463328e460ffdb06b2b33193");
    }
    Target t(2, 2, kGrey, kGrey);
    t.port.StretchDIB({}, {0, 0, 2, 2}, {0, 0, 2, 2}, nullptr);
    EXPECT_EQ(t.dc.GetPixel(0, 0), kGrey);

    // The source rectangle counts from the top row: the bitmap's top-left
    // pixel lands at (0, 0), whichever way the rows run.
    tBitmap source = Source();
    Target u(1, 1, kGrey, kGrey);
    u.port.DrawDIBFrom(source, {1, 0, 2, 1}, {0, 0, 1, 1}, nullptr);
    EXPECT_EQ(u.dc.GetPixel(0, 0), kBlue);
}

TEST(PortBlit, BitmapPortCopiesIntoAnotherPort)
{
    Target from(2, 1, kGrey, kGrey);
    from.dc.SetPixel(1, 0, kRed);
    Target to(3, 1, kGreen, kGreen);
    EXPECT_TRUE(from.port.BlitToPort(to.port, {1, 0, 2, 1}, {2, 0, 3, 1}, plat::kSrcCopy));
    EXPECT_EQ(to.dc.GetPixel(2, 0), kRed);
    EXPECT_EQ(to.dc.GetPixel(1, 0), kGreen);
    tBitmapPort idle;
    EXPECT_FALSE(idle.BlitToPort(to.port, {0, 0, 1, 1}, {0, 0, 1, 1}, plat::kSrcCopy));
}

}  // namespace
