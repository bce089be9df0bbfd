#include "platform/user/InputMessages.h"

#include <QWheelEvent>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace plat;

TEST(InputMessages, PointsKeysAndWheelSteps)
{
    // Points are signed 16-bit words: a point left of or above the client
    // area (a drag out of the window) comes back negative.
    const struct
    {
        int x, y;
    } points[] = {{0, 0}, {5, 7}, {-3, 12}, {40, -1}, {-32768, 32767}};
    for (const auto& p : points) {
        const qintptr lParam = MakePointParam(p.x, p.y);
        EXPECT_EQ(PointParamX(lParam), p.x);
        EXPECT_EQ(PointParamY(lParam), p.y);
    }

    const struct
    {
        int qt;
        unsigned vk;
    } keys[] = {{Qt::Key_A, 0x41},           {Qt::Key_7, 0x37},
                {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},
                {Qt::Key_Space, VK_SPACE},   {Qt::Key_Left, VK_LEFT},
                {Qt::Key_F1, VK_F1},         {Qt::Key_F5, 0x74},
                {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Minus, VK_SUBTRACT},
                {Qt::Key_Eacute, 0}};
    for (const auto& key : keys) {
        EXPECT_EQ(VirtualKeyFromQt(key.qt), key.vk) << key.qt;
    }

    // Small turns add up to one step; a turn the other way starts anew.
    InputTranslator translator;
    const auto turn = [&](int delta) {
        const QWheelEvent event(QPointF(1, 2), QPointF(101, 102), QPoint(), QPoint(0, delta),
                                Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        return translator.FromWheel(event);
    };
    EXPECT_FALSE(turn(50));
    EXPECT_FALSE(turn(-60));
    EXPECT_FALSE(turn(-50));
    const std::optional<InputMessage> step = turn(-20);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->message, WM_MOUSEWHEEL);
    EXPECT_EQ(WheelDelta(step->wParam), -130);
    EXPECT_EQ(step->wParam & 0xFFFFU, MK_CONTROL);
    EXPECT_EQ(PointParamX(step->lParam), 101);  // the screen point
    EXPECT_FALSE(turn(0));
    EXPECT_EQ(WheelDelta(turn(360)->wParam), 360);
}

}  // namespace
