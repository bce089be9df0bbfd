#include "comui/ui/ProgressDialog.h"
#include "comui/ui/WidgetProgressHost.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

/// A press and a release at the centre of a button, posted so that they
/// arrive only when events are next processed.
void PostClick(QPushButton* button)
{
    const QPointF centre = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(centre);
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, centre, global,
                                                        Qt::LeftButton, Qt::LeftButton, {}));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                        Qt::LeftButton, Qt::NoButton, {}));
}

TEST(ProgressDialog, OnlyItsCancelTakesInputWhileTheWorkRuns)
{
    QWidget other;
    auto* otherButton = new QPushButton(QStringLiteral("other"), &other);
    int otherClicks = 0;
    QObject::connect(otherButton, &QPushButton::clicked, [&] { ++otherClicks; });
    other.show();

    CProgressDialog dialog(10000, nullptr, QString(), QStringLiteral("Reading"));
    dialog.show();
    EXPECT_EQ(dialog.GetCaption(), QStringLiteral("Reading"));

    PostClick(otherButton);
    dialog.SetPercentComplete(40);
    EXPECT_EQ(dialog.GetPercentComplete(), 40);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_FALSE(dialog.IsCancelPressed());

    PostClick(dialog.GetCancelButton());
    dialog.SetPercentComplete(140);
    EXPECT_EQ(dialog.GetPercentComplete(), 100);
    EXPECT_TRUE(dialog.IsCancelPressed());

    // Outside the work, the other window takes input again.
    QTest::mouseClick(otherButton, Qt::LeftButton);
    EXPECT_EQ(otherClicks, 1);
}

TEST(ProgressDialog, DisabledCancelCannotBePressed)
{
    CProgressDialog dialog(10000, nullptr, QString(), QString());
    dialog.show();
    dialog.DisableCancel();
    QTest::mouseClick(dialog.GetCancelButton(), Qt::LeftButton);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.IsCancelPressed());
    EXPECT_TRUE(dialog.isVisible());
}

TEST(WidgetProgressHost, DisablesTheMainWindowAndKeepsTheDialogUsable)
{
    QWidget mainWindow;
    mainWindow.show();
    CtWidgetProgressHost host;
    host.SetMainWindow(&mainWindow);

    host.EnableMainWindow(false);
    auto window =
        host.CreateProgressDialog(10000, nullptr, QString(), QString(), CtProgressHost::kNoOptions);
    EXPECT_FALSE(mainWindow.isEnabled());

    auto* dialog = mainWindow.findChild<CProgressDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->GetCancelButton()->isEnabled());
    PostClick(dialog->GetCancelButton());
    window->SetPercentComplete(10);
    EXPECT_TRUE(window->IsCancelPressed());

    // A nested progress does not enable the main window when it ends first.
    host.EnableMainWindow(false);
    host.EnableMainWindow(true);
    EXPECT_FALSE(mainWindow.isEnabled());
    window->End();
    window.reset();
    host.EnableMainWindow(true);
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_EQ(mainWindow.findChild<CProgressDialog*>(), nullptr);
}

}  // namespace
