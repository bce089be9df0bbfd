#include "graphics/paint/ImageStack.h"

#include <QImage>
#include <QRegion>

#include <gtest/gtest.h>

namespace {

constexpr QRgb kWindow = 0xFFFFFFFFU;
constexpr QRgb kDrawing = 0xFF000000U;

QImage Filled(QRgb colour)
{
    QImage image(4, 1, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Images of ranks 0 (top) and 1 over one row of the window colour, in
// either order, with what else draws between them.
TEST(ImageStack, ImagesStackByRankAndStayUnderDrawings)
{
    const QImage upper = Filled(0xFFDC1E1EU);
    const QImage lower = Filled(0xFF1E1EDCU);
    struct tCase
    {
        const char* what;
        bool upperFirst;
        bool drawingBetween;  // a drawing over pixel 1 after the first image
        QRgb pixel0;
        QRgb pixel1;
    };
    const tCase cases[] = {
        {"upper first", true, false, upper.pixel(0, 0), upper.pixel(0, 0)},
        {"lower first", false, false, upper.pixel(0, 0), upper.pixel(0, 0)},
        {"upper first, drawing between", true, true, upper.pixel(0, 0), kDrawing},
        {"lower first, drawing between", false, true, upper.pixel(0, 0), kDrawing},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        tImageStack stack;
        QImage buffer = Filled(kWindow);
        const auto draw = [&](const QImage& image, int rank) {
            EXPECT_TRUE(
                stack.DrawKeyed(buffer, QPoint(0, 0), image, image.rect(), kWindow, rank, nullptr));
        };
        draw(c.upperFirst ? upper : lower, c.upperFirst ? 0 : 1);
        if (c.drawingBetween) {
            buffer.setPixel(1, 0, kDrawing);
        }
        draw(c.upperFirst ? lower : upper, c.upperFirst ? 1 : 0);
        EXPECT_EQ(buffer.pixel(0, 0), c.pixel0);
        EXPECT_EQ(buffer.pixel(1, 0), c.pixel1);
    }
}

// What is forgotten, clipped away or of the same rank is not drawn over;
// a source pixel in the window colour leaves the buffer as it is.
TEST(ImageStack, ClipForgetAndKeyColour)
{
    const QImage upper = Filled(0xFFDC1E1EU);
    QImage lower = Filled(0xFF1E1EDCU);
    lower.setPixel(3, 0, kWindow);
    tImageStack stack;
    QImage buffer = Filled(kWindow);
    buffer.setPixel(3, 0, kDrawing);
    ASSERT_TRUE(stack.DrawKeyed(buffer, QPoint(0, 0), lower, lower.rect(), kWindow, 1, nullptr));
    EXPECT_EQ(buffer.pixel(3, 0), kDrawing);
    // Pixel 0 erased to the window colour and drawn over since with the
    // lower image's very colour: it is a drawing's now.
    stack.Forget(QRect(0, 0, 1, 1));
    // Only pixel 2 is inside the clip; an empty clip draws nothing.
    const QRegion empty;
    ASSERT_TRUE(stack.DrawKeyed(buffer, QPoint(0, 0), upper, upper.rect(), kWindow, 0, &empty));
    EXPECT_EQ(buffer.pixel(2, 0), lower.pixel(0, 0));
    const QRegion clip(QRect(2, 0, 1, 1));
    ASSERT_TRUE(stack.DrawKeyed(buffer, QPoint(0, 0), upper, upper.rect(), kWindow, 0, &clip));
    EXPECT_EQ(buffer.pixel(0, 0), lower.pixel(0, 0));
    EXPECT_EQ(buffer.pixel(1, 0), lower.pixel(0, 0));
    EXPECT_EQ(buffer.pixel(2, 0), upper.pixel(0, 0));
    ASSERT_TRUE(stack.DrawKeyed(buffer, QPoint(0, 0), upper, upper.rect(), kWindow, 0, nullptr));
    EXPECT_EQ(buffer.pixel(0, 0), lower.pixel(0, 0)) << "forgotten";
    EXPECT_EQ(buffer.pixel(1, 0), upper.pixel(0, 0));
    // The same rank again leaves its own pixels.
    ASSERT_TRUE(stack.DrawKeyed(buffer, QPoint(0, 0), lower, lower.rect(), kWindow, 1, nullptr));
    EXPECT_EQ(buffer.pixel(1, 0), upper.pixel(0, 0));
}

}  // namespace
