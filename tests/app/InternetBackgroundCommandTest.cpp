#include "AppTestSupport.h"
#include "BackgroundsAppTest.h"
#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundManager.h"
#include "backgrounds/InternetBackgrounds.h"
#include "backgrounds/MapClientTestSupport.h"
#include "backgrounds/ui/InternetBackgroundDlg.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "backgrounds/webmap/WebMapLayer.h"
#include "backgrounds/webmap/ui/WebWizard.h"
#include "graphics/displaylist/DisplayList.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/LoopbackHttpServer.h"
#include "support/MexicoSurvey.h"

#include <QAbstractButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

// The Backgrounds command opened again and again over an internet map the
// program has loaded: Cancel, OK, the layers edited in the dialog and
// Remove each leave the map with one owner of its service and drawing
// (AddressSanitizer fails a double free or a freed drawing still drawn).
// A loopback stub serves the capabilities and answers every image.

namespace {

using velmor::test::LoopbackHttpServer;
using D = CInternetBackgroundDlg;

class InternetBackgroundCommand : public tBackgroundsAppTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(velmor::test::ServeStubWms(m_server));
        ForgetLayout();
        const QString folder = velmor::test::MakeTempDir(QStringLiteral("internet-command"));
        m_path = folder + QStringLiteral("/points.rvx");
        ASSERT_TRUE(velmor::test::WriteMexicoSurvey(
            m_path, {{QStringLiteral("cities"), QStringLiteral("P"), {QPointF(7.2, 50.75)}}}));
    }

    /// The program's list holds the stub's map of "roads" and "points".
    void StoreMap() { StoreStubMap(m_server.Url("/wms")); }
    /// Runs the Backgrounds command with `drive` on its dialog.
    void Backgrounds(const std::function<void(D&)>& drive)
    {
        WhenModal<D>([drive](D& dialog) {
            drive(dialog);
            // Closed by the test when `drive` left it open.
            if (dialog.isVisible()) {
                dialog.GetItem<QAbstractButton>(plat::ui::IDC_OK)->click();
            }
        });
        ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_BACKGROUNDS));
    }
    [[nodiscard]] CBackgroundEntry& Loaded() const
    {
        return static_cast<CBackgroundEntry&>(Manager()->GetLoaded().At(0));
    }
    [[nodiscard]] std::size_t Capabilities() const
    {
        const auto received = m_server.Received();
        return static_cast<std::size_t>(
            std::count_if(received.begin(), received.end(), [](const auto& request) {
                return request.target.find("REQUEST=capabilities") != std::string::npos;
            }));
    }

    LoopbackHttpServer m_server;
};

TEST_F(InternetBackgroundCommand, OpenedAgainOverALoadedMapEveryAnswerKeepsOneOwner)
{
    Start();
    StoreMap();
    plat::MessageBoxRecorder boxes;
    Backgrounds([](D&) {});
    ASSERT_NE(Manager(), nullptr);
    ASSERT_EQ(Manager()->GetLoaded().GetCount(), 1u);
    CBackgroundEntry& loaded = Loaded();
    CMapServerProxy* const proxy = loaded.GetProxy();
    const tDisplayList* const drawing = loaded.GetDisplayList();
    ASSERT_NE(loaded.GetWebMapLayer(), nullptr);
    CMapServerAdapter* const server = loaded.GetWebMapLayer()->GetServer();
    ASSERT_NE(server, nullptr);
    const std::size_t asked = Capabilities();

    // Cancel: the dialog showed the loaded map's own service.
    Backgrounds([](D& dialog) {
        dialog.GetList()->SelectItem(0);
        EXPECT_EQ(dialog.GetDlgItemText(D::kLayersText), QStringLiteral("2 of 4 layers shown"));
        if (const QByteArray folder = qgetenv("VELMOR_SCREENSHOT_DIR"); !folder.isEmpty()) {
            EXPECT_TRUE(dialog.grab().save(QString::fromLocal8Bit(folder)
                                           + QStringLiteral("/internet-loaded-dialog.png")));
        }
        dialog.GetItem<QAbstractButton>(plat::ui::IDC_CANCEL)->click();
    });
    // OK without a change.
    Backgrounds([](D&) {});
    ASSERT_EQ(Manager()->GetLoaded().GetCount(), 1u);
    EXPECT_EQ(&Loaded(), &loaded);
    EXPECT_EQ(loaded.GetProxy(), proxy);
    EXPECT_EQ(loaded.GetDisplayList(), drawing);
    EXPECT_EQ(loaded.GetWebMapLayer()->GetServer(), server);
    EXPECT_TRUE(loaded.inView);
    EXPECT_EQ(Capabilities(), asked);

    // The layers edited in the dialog (776): the map takes them, whether
    // the dialog ends with OK or otherwise (the edit disabled Cancel, and
    // Escape with it).
    for (const bool ok : {true, false}) {
        const QString kept = ok ? QStringLiteral("points") : QStringLiteral("roads");
        Backgrounds([ok, kept](D& dialog) {
            dialog.GetList()->SelectItem(0);
            dialog.SetWizardRunner([kept](CWebWizard& wizard) {
                wizard.show();
                auto* page =
                    dynamic_cast<CLayersListPage*>(wizard.page(web_wizard_ui::kLayersPage));
                for (int i = 0; i < page->List()->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* row = page->List()->topLevelItem(i);
                    row->setCheckState(0, row->text(0).contains(kept.mid(1)) ? Qt::Checked
                                                                             : Qt::Unchecked);
                }
                wizard.button(QWizard::FinishButton)->click();
                return wizard.result();
            });
            dialog.GetItem<QAbstractButton>(D::kEditInternetMap)->click();
            EXPECT_EQ(dialog.GetDlgItemText(D::kLayersText), QStringLiteral("1 of 4 layers shown"));
            if (!ok) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
                EXPECT_EQ(dialog.result(), 0);
                static_cast<QDialog&>(dialog).done(plat::ui::IDC_CANCEL);
            }
        });
        ASSERT_EQ(Manager()->GetLoaded().GetCount(), 1u);
        EXPECT_EQ(&Loaded(), &loaded);
        EXPECT_EQ(loaded.GetProxy(), proxy);
        EXPECT_EQ(loaded.GetDisplayList(), drawing);
        EXPECT_EQ(loaded.GetServiceLayers(), kept);
        EXPECT_EQ(proxy->GetSelectedLayers(), kept.toStdString());
    }

    // Removed: the map goes, once.
    Backgrounds([](D& dialog) {
        dialog.GetList()->SelectItem(0);
        dialog.GetItem<QAbstractButton>(CBackgroundFilesDlg::kRemoveId)->click();
        EXPECT_EQ(dialog.GetList()->count(), 0);
    });
    EXPECT_EQ(Manager()->GetLoaded().GetCount(), 0u);
    for (const auto& box : boxes.Boxes()) {
        EXPECT_TRUE(box.text.contains(QStringLiteral("extent was converted")))
            << box.text.toStdString();
    }
}

}  // namespace
