#include "ProgramStrings.h"
#include "core/messages/ResString.h"
#include "mapview/ui/DropDownButton.h"
#include "platform/gdi/SysColors.h"
#include "platform/user/MessageEvent.h"
#include "resources/ResourceIds.h"
#include "support/Waits.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

/// A view that records the commands it is sent.
class tCommandWindow final : public QWidget
{
public:
    std::vector<unsigned> commands;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == plat::MessageEvent::Type()) {
            const auto* const message = static_cast<plat::MessageEvent*>(event);
            if (message->Message() == plat::WM_COMMAND) {
                commands.push_back(static_cast<unsigned>(message->WParam() & 0xFFFF));
                return true;
            }
        }
        return QWidget::event(event);
    }
};

/// Text and the style's arrow are smoothed, so their pixels are told by
/// their lightness: the darkest pixel of an area, and the pixels of pure
/// white (the embossed copy; the button face is not white).
int Darkest(const QImage& image, const QRect& area)
{
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
    }
    return darkest;
}

int WhitePixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += image.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
        }
    }
    return count;
}

/// Takes a mouse release without doing anything.
class ReleaseSink : public QWidget
{
protected:
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

class DropDownButton : public ProgramStringsTest
{
protected:
    void SetUp() override
    {
        ProgramStringsTest::SetUp();
        // Wide enough that the menu, right-aligned with the button, fits on
        // the screen without being moved.
        m_window.setGeometry(0, 100, 780, 300);
        m_window.show();
        // The window settles where the platform puts it before the menu is
        // placed against the button.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window, velmor::test::kWindowWait));
        ASSERT_TRUE(m_button.Create(QStringLiteral("Go"), QRect(600, 40, 120, 26), &m_window, 77));
    }
    /// A press that opened the menu had its release taken by the menu, and
    /// QTest would go on holding the left button down in the events of the
    /// tests that follow: it lets go of it over a widget of its own.
    void TearDown() override
    {
        ReleaseSink sink;
        QTest::mouseRelease(&sink, Qt::LeftButton);
        ProgramStringsTest::TearDown();
    }

    [[nodiscard]] QRect ArrowArea() const
    {
        const int a = m_button.GetArrowWidth();
        return {m_button.width() - a - 1, 0, a + 1, m_button.height()};
    }

    tCommandWindow m_window;
    CDropDownButton m_button;
};

TEST_F(DropDownButton, WithoutItemsItShowsDisabledAndDoesNothing)
{
    EXPECT_TRUE(m_button.isVisible());
    EXPECT_EQ(m_button.geometry(), QRect(600, 40, 120, 26));
    EXPECT_EQ(m_button.objectName(), QStringLiteral("77"));
    EXPECT_TRUE(m_button.IsArmed());
    EXPECT_FALSE(m_button.IsPressed());
    QTest::mouseClick(&m_button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(m_window.commands.empty());
}

TEST_F(DropDownButton, OneItemSendsItsCommandOnReleaseWithoutAMenu)
{
    m_button.AddItem(cmd::ID_DEFAULT_POINT_STYLE);
    EXPECT_EQ(m_button.GetMenu()->actions().front()->text(),
              LoadResString(cmd::ID_DEFAULT_POINT_STYLE));
    bool menuShown = false;
    QTimer::singleShot(0, &m_button,
                       [&] { menuShown = QApplication::activePopupWidget() != nullptr; });
    QTest::mousePress(&m_button, Qt::LeftButton);
    EXPECT_TRUE(m_button.IsPressed());
    QTest::mouseRelease(&m_button, Qt::LeftButton);
    EXPECT_FALSE(m_button.IsPressed());
    QApplication::processEvents();
    EXPECT_FALSE(menuShown);
    EXPECT_EQ(m_window.commands, std::vector<unsigned>{cmd::ID_DEFAULT_POINT_STYLE});
}

TEST_F(DropDownButton, TwoItemsOpenTheMenuBelowTheButtonRightAligned)
{
    m_button.AddItem(cmd::ID_DEFAULT_POINT_STYLE);
    m_button.AddItem(cmd::ID_WAYPOINT_STYLE);
    m_button.DisableItem(cmd::ID_WAYPOINT_STYLE);
    EXPECT_FALSE(m_button.GetMenu()->actions().at(1)->isEnabled());

    QRect menuGeometry;
    QPoint bottomRight;
    QTimer::singleShot(0, &m_button, [&] {
        QWidget* const popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        menuGeometry = popup->geometry();
        bottomRight = m_button.mapToGlobal(QPoint(m_button.width(), m_button.height()));
        auto* const menu = qobject_cast<QMenu*>(popup);
        ASSERT_NE(menu, nullptr);
        menu->setActiveAction(menu->actions().front());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mousePress(&m_button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(menuGeometry.top(), bottomRight.y());
    EXPECT_EQ(menuGeometry.right() + 1, bottomRight.x());
    EXPECT_FALSE(m_button.IsPressed());
    QApplication::processEvents();
    EXPECT_EQ(m_window.commands, std::vector<unsigned>{cmd::ID_DEFAULT_POINT_STYLE});

    // Reset: no items again.
    m_button.ResetMenu();
    EXPECT_EQ(m_button.GetItemCount(), 0);
}

TEST_F(DropDownButton, TheClickThatClosedTheMenuOverTheButtonOnlyArmsIt)
{
    m_button.AddItem(cmd::ID_DEFAULT_POINT_STYLE);
    m_button.AddItem(cmd::ID_WAYPOINT_STYLE);
    const QPoint inside = m_button.mapToGlobal(QPoint(10, 10));
    QCursor::setPos(inside);
    if (QCursor::pos() != inside) {
        GTEST_SKIP() << "the platform does not move the pointer";
    }
    int menus = 0;
    // Whatever menu opens is counted and closed without a choice.
    auto closeMenu = [&menus] {
        if (QWidget* const popup = QApplication::activePopupWidget()) {
            ++menus;
            popup->close();
        }
    };
    QTimer::singleShot(0, &m_button, closeMenu);
    QTest::mousePress(&m_button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(menus, 1);
    EXPECT_FALSE(m_button.IsArmed());
    EXPECT_FALSE(m_button.IsPressed());
    QTest::mouseRelease(&m_button, Qt::LeftButton, {}, QPoint(10, 10));

    // The next press re-arms the button and opens nothing.
    QTimer::singleShot(0, &m_button, closeMenu);
    QTest::mousePress(&m_button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&m_button, Qt::LeftButton, {}, QPoint(10, 10));
    QApplication::processEvents();
    EXPECT_EQ(menus, 1);
    EXPECT_TRUE(m_button.IsArmed());
    EXPECT_TRUE(m_window.commands.empty());

    // A press with the pointer elsewhere when the menu closes keeps it armed.
    QTimer::singleShot(0, &m_button, [&] {
        QCursor::setPos(m_window.mapToGlobal(QPoint(5, 5)));
        closeMenu();
    });
    QTest::mousePress(&m_button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(menus, 2);
    EXPECT_TRUE(m_button.IsArmed());
}

TEST_F(DropDownButton, CaptionAndArrowFollowTheItems)
{
    const QRect caption(0, 0, m_button.width() - m_button.GetArrowWidth() - 1, m_button.height());
    const QImage none = m_button.grab().toImage();
    m_button.AddItem(cmd::ID_DEFAULT_POINT_STYLE);
    const QImage one = m_button.grab().toImage();
    m_button.AddItem(cmd::ID_WAYPOINT_STYLE);
    const QImage two = m_button.grab().toImage();

    // No items: caption and arrow grey over a white copy one pixel off.
    EXPECT_GE(Darkest(none, caption), 100);
    EXPECT_GT(WhitePixels(none, caption), 0);
    EXPECT_GE(Darkest(none, ArrowArea()), 100);
    // One item: the caption in the text colour, the arrow still embossed.
    EXPECT_LT(Darkest(one, caption), 60);
    EXPECT_EQ(WhitePixels(one, caption), 0);
    EXPECT_EQ(Darkest(one, ArrowArea()), Darkest(none, ArrowArea()));
    // Two items: the arrow plain in the text colour, darker than the grey.
    EXPECT_LT(Darkest(two, caption), 60);
    EXPECT_EQ(WhitePixels(two, ArrowArea()), 0);
    EXPECT_LT(Darkest(two, ArrowArea()), Darkest(one, ArrowArea()));
    // A disabled window shows grey whatever its items.
    m_button.setEnabled(false);
    const QImage disabled = m_button.grab().toImage();
    EXPECT_GE(Darkest(disabled, caption), 100);
    EXPECT_GT(WhitePixels(disabled, caption), 0);
    EXPECT_EQ(Darkest(disabled, ArrowArea()), Darkest(none, ArrowArea()));
}

}  // namespace
