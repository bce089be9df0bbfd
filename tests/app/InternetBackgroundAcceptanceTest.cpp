#include "AppTestSupport.h"
#include "BackgroundsAppTest.h"
#include "MapWindowSize.h"
#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundManager.h"
#include "backgrounds/WmsPeers.h"
#include "backgrounds/ui/InternetBackgroundDlg.h"
#include "backgrounds/webmap/ui/ImageAreaDialog.h"
#include "backgrounds/webmap/ui/WebWizard.h"
#include "core/files/ProgramFolder.h"
#include "core/files/ShellLauncher.h"
#include "core/messages/ResString.h"
#include "mapview/artists/ArtistManager.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "mapview/ui/MapView.h"
#include "platform/kernel/Services.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "shell/app/VelmorDoc.h"
#include "support/MexicoSurvey.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

// The program with an internet map the user adds through the Backgrounds
// command: the web-map wizard against a MapProxy peer on the loopback, the
// map under the data points, an image saved through a stand-in download
// tool, a second start that brings the map back with one OK, and Remove.
// On an X server of its own (xvfb-run); the offscreen platform skips it.

namespace {

namespace ids = web_wizard_ui;

/// Roads of the peer's map are drawn in red.
bool IsRed(QRgb pixel)
{
    return qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

class InternetBackgroundAcceptance : public tBackgroundsAppTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            GTEST_SKIP() << "runs under xvfb-run";
        }
        const QString missing = velmor::test::tWmsPeers::Missing();
        if (!missing.isEmpty()) {
            GTEST_SKIP() << missing.toStdString();
        }
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy"}) {
            ::unsetenv(name);
        }
        m_peers = std::make_unique<velmor::test::tWmsPeers>();
        QString failure;
        ASSERT_TRUE(m_peers->Start(failure)) << failure.toStdString();
        m_url = QString::fromStdString(m_peers->MapProxyUrl());
        ASSERT_NO_FATAL_FAILURE(ForgetEarlierRuns());
        // Data points where the peer's points layer has its points.
        std::vector<velmor::test::tMexicoFeature> features;
        for (const QPointF& point : {QPointF(7.1, 50.7), QPointF(7.2, 50.75), QPointF(7.3, 50.8)}) {
            features.push_back({QStringLiteral("cities"), QStringLiteral("P"), {point}});
        }
        m_folder = velmor::test::MakeTempDir(QStringLiteral("internet-acceptance"));
        m_path = m_folder + QStringLiteral("/points.rvx");
        ASSERT_TRUE(velmor::test::WriteMexicoSurvey(m_path, features));
    }
    void TearDown() override
    {
        Stop();
        m_peers.reset();
    }

    /// The picture once `done` holds and it has stopped changing.
    [[nodiscard]] QImage SettledPicture(const std::function<bool(const QImage&)>& done) const
    {
        QImage now;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                m_view->GetMapWindow().update();
                QCoreApplication::processEvents();
                now = Picture();
                return !now.isNull() && done(now);
            },
            20000));
        QImage last;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                last = now;
                static_cast<void>(QTest::qWaitFor([] { return false; }, 300));
                now = Picture();
                return now == last;
            },
            10000));
        return now;
    }
    static int RedPixels(const QImage& image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += IsRed(image.pixel(x, y)) ? 1 : 0;
            }
        }
        return count;
    }
    static void Save(const QImage& image, const QString& name)
    {
        static_cast<void>(image.save(QCoreApplication::applicationDirPath()
                                     + QStringLiteral("/internet-") + name
                                     + QStringLiteral(".png")));
    }
    static void Save(QWidget& widget, const QString& name)
    {
        QCoreApplication::processEvents();
        Save(widget.grab().toImage(), name);
    }
    /// The internet maps of the program's list as the registry holds them:
    /// kind, URL, system and layers.
    static std::vector<QStringList> StoredInternetMaps()
    {
        CBackgroundEntryList stored(CBackgroundList::ProgramListName());
        stored.LoadFromRegistry();
        std::vector<QStringList> maps;
        for (std::size_t i = 0; i < stored.GetCount(); ++i) {
            const auto& entry = static_cast<const CBackgroundEntry&>(stored.At(i));
            if (entry.kind == background_kind::kInternet) {
                maps.push_back({QString::number(entry.GetServerType()), entry.GetServiceUrl(),
                                entry.GetServiceCoordSys(), entry.GetServiceLayers()});
            }
        }
        return maps;
    }
    static QAbstractButton* Button(plat::ui::Dialog& dialog, int id)
    {
        return dialog.GetItem<QAbstractButton>(id);
    }

    std::unique_ptr<velmor::test::tWmsPeers> m_peers;
    QString m_url;
    QString m_folder;
};

/// Runs `drive` on the modal dialog of type T once it is the active modal
/// widget; a failure, and the modal widget closed, when none comes in 10 s.
template <class T>
void WhenShown(std::function<void(T&)> drive)
{
    // The application owns the timer; it deletes itself once it is done.
    // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
    auto* const timer = new QTimer(QCoreApplication::instance());
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, drive] {
        QWidget* const modal = QApplication::activeModalWidget();
        if (auto* const dialog = dynamic_cast<T*>(modal)) {
            timer->stop();
            timer->deleteLater();
            drive(*dialog);
            CloseAfterFatalFailure(*dialog);
        } else if (++*tries > 200) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no " << typeid(T).name() << "; active: "
                          << (modal != nullptr ? modal->metaObject()->className() : "none");
            if (auto* const other = dynamic_cast<QDialog*>(modal)) {
                other->reject();
            }
        }
    });
    timer->start(50);
    // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
}

/// The wizard as the user goes through it: OpenGIS, the URL, EPSG:4326,
/// every layer but "fields", Finish.
void DriveWizard(CWebWizard& wizard, const QString& url)
{
    ASSERT_EQ(wizard.currentId(), ids::kIntroPage);
    dynamic_cast<CIntroPage*>(wizard.page(ids::kIntroPage))->Combo()->setCurrentIndex(1);
    wizard.next();
    ASSERT_EQ(wizard.currentId(), ids::kUrlPage);
    dynamic_cast<CGetURLPage*>(wizard.page(ids::kUrlPage))->Combo()->setEditText(url);
    wizard.next();
    ASSERT_EQ(wizard.currentId(), ids::kCoordSysPage);
    QComboBox* systems = dynamic_cast<CGetCoordSysPage*>(wizard.page(ids::kCoordSysPage))->Combo();
    const int wgs84 = systems->findText(QStringLiteral("EPSG:4326"));
    ASSERT_GE(wgs84, 0);
    systems->setCurrentIndex(wgs84);
    wizard.next();
    ASSERT_EQ(wizard.currentId(), ids::kLayersPage);
    QTreeWidget* layers = dynamic_cast<CLayersListPage*>(wizard.page(ids::kLayersPage))->List();
    for (int i = 0; i < layers->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = layers->topLevelItem(i);
        row->setCheckState(0, row->text(0).contains(QStringLiteral("ields")) ? Qt::Unchecked
                                                                             : Qt::Checked);
    }
    QCoreApplication::processEvents();
    static_cast<void>(wizard.grab().save(QCoreApplication::applicationDirPath()
                                         + QStringLiteral("/internet-wizard-layers.png")));
    wizard.button(QWizard::FinishButton)->click();
}

TEST_F(InternetBackgroundAcceptance, AddedMapLiesUnderTheDataSavesAnImageAndGoes)
{
    Start();
    const QImage before = Picture();
    ASSERT_FALSE(before.isNull());
    const QRgb paper = before.pixel(0, 0);
    Save(before, QStringLiteral("before"));
    const auto showsRoads = [](const QImage& picture) {
        return RedPixels(picture) > 50;
    };
    const auto noRoads = [](const QImage& picture) {
        return RedPixels(picture) == 0;
    };
    ASSERT_EQ(RedPixels(before), 0);

    // 106, 760, the wizard, Finish: a ticked row named by the URL, and the
    // warning about the system.
    {
        plat::MessageBoxRecorder boxes;
        WhenModal<CInternetBackgroundDlg>([this](CInternetBackgroundDlg& dialog) {
            WhenShown<CWebWizard>([this](CWebWizard& wizard) { DriveWizard(wizard, m_url); });
            Button(dialog, CInternetBackgroundDlg::kAddInternetMap)->click();
            ASSERT_EQ(dialog.GetList()->count(), 1);
            EXPECT_EQ(dialog.GetList()->item(0)->text(), m_url);
            EXPECT_EQ(dialog.GetList()->GetState(0), CCheckListCtrl::kTicked);
            EXPECT_TRUE(dialog.GetDlgItem(CInternetBackgroundDlg::kSaveImage)->isVisible());
            Save(dialog, QStringLiteral("dialog"));
            QTest::mouseClick(Button(dialog, plat::ui::IDC_OK), Qt::LeftButton);
        });
        ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_BACKGROUNDS));
        // The wizard's and the loader's notes on the converted extent aside,
        // the one warning about the system given to the map.
        int warnings = 0;
        for (const auto& box : boxes.Boxes()) {
            warnings += box.text == LoadResString(7624) ? 1 : 0;
        }
        EXPECT_EQ(warnings, 1);
    }
    ASSERT_NE(Manager(), nullptr);
    ASSERT_EQ(Manager()->GetLoaded().GetCount(), 1u);

    // The roads come under the data: every pixel the data drew stays.
    const QImage after = SettledPicture(showsRoads);
    Save(after, QStringLiteral("after"));
    int data = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) != paper) {
                ++data;
                EXPECT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(data, 0);
    EXPECT_GT(RedPixels(after), 50);

    const auto stored = StoredInternetMaps();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].value(0), QStringLiteral("1"));
    EXPECT_EQ(stored[0].value(1), m_url);
    EXPECT_EQ(stored[0].value(2), QStringLiteral("EPSG:4326"));
    EXPECT_TRUE(stored[0].value(3).contains(QStringLiteral("roads")));
    EXPECT_FALSE(stored[0].value(3).contains(QStringLiteral("fields")));

    // 777, 185, the save dialog: the download tool on the search path gets
    // the info file, in the program folder.
    const QString tools = velmor::test::MakeTempDir(QStringLiteral("internet-tools"));
    const QString record = tools + QStringLiteral("/record.txt");
    const QString copy = tools + QStringLiteral("/info.txt");
    velmor::test::WriteFile(tools + QStringLiteral("/wvwebget"),
                            QStringLiteral("#!/bin/sh\ncp \"$1\" '%1'\nprintf '%s\\n%s\\n' \"$1\" "
                                           "\"$(pwd)\" > '%2.part'\nmv '%2.part' '%2'\n")
                                .arg(copy, record)
                                .toUtf8());
    QFile::setPermissions(tools + QStringLiteral("/wvwebget"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    const std::shared_ptr<void> restorePath(nullptr, [path](void*) { qputenv("PATH", path); });
    qputenv("PATH", QFile::encodeName(tools) + ':' + path);
    // As the program's main function does: programs start on the desktop.
    tShellLauncher desktop;
    const plat::ServiceScope<tShellLauncher> launcherScope(desktop);
    const QString imagePath = m_folder + QStringLiteral("/roads.jpg");
    {
        plat::MessageBoxRecorder boxes;
        WhenModal<CInternetBackgroundDlg>([imagePath](CInternetBackgroundDlg& dialog) {
            dialog.GetList()->SelectItem(0);
            ASSERT_NE(dialog.SelectedInternetEntry(), nullptr);
            WhenShown<CImageAreaDialog>([imagePath](CImageAreaDialog& area) {
                // The corners and the scale as the user types them.
                area.SetDlgItemText(CImageAreaDialog::kCorner1Edit1,
                                    QStringLiteral("50 42 00.00000 N"));
                area.SetDlgItemText(CImageAreaDialog::kCorner1Edit2,
                                    QStringLiteral("7 06 00.00000 E"));
                area.SetDlgItemText(CImageAreaDialog::kCorner2Edit1,
                                    QStringLiteral("50 48 00.00000 N"));
                area.SetDlgItemText(CImageAreaDialog::kCorner2Edit2,
                                    QStringLiteral("7 18 00.00000 E"));
                area.SetDlgItemText(CImageAreaDialog::kScale, QStringLiteral("1:100000"));
                Save(area, QStringLiteral("image-area"));
                WhenShown<QFileDialog>([imagePath](QFileDialog& files) {
                    // Typed as the name: selectFile leaves the name box
                    // alone while it has the focus.
                    files.selectFile(imagePath);
                    auto* const name = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    ASSERT_NE(name, nullptr);
                    name->setText(imagePath);
                    static_cast<QDialog&>(files).accept();
                });
                QTest::mouseClick(Button(area, plat::ui::IDC_OK), Qt::LeftButton);
            });
            Button(dialog, CInternetBackgroundDlg::kSaveImage)->click();
            QTest::mouseClick(Button(dialog, plat::ui::IDC_CANCEL), Qt::LeftButton);
        });
        ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_BACKGROUNDS));
        for (const auto& box : boxes.Boxes()) {
            ADD_FAILURE() << box.text.toStdString();
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 10000));
    const QStringList started = QString::fromUtf8(velmor::test::ReadFile(record)).split(u'\n');
    ASSERT_GE(started.size(), 2);
    EXPECT_TRUE(started[0].contains(QStringLiteral("WDVWebMapInfo"))) << started[0].toStdString();
    EXPECT_EQ(QDir(started[1]).canonicalPath(), QDir(GetProgramFolder()).canonicalPath());
    const QList<QByteArray> lines = velmor::test::ReadFile(copy).split('\n');
    ASSERT_GE(lines.size(), 13);
    EXPECT_EQ(lines[0], "OpenGIS\r\r");
    EXPECT_EQ(lines[1], m_url.toUtf8() + "\r\r");
    EXPECT_EQ(lines[3], "EPSG:4326\r\r");
    EXPECT_TRUE(lines[4].contains("roads"));
    EXPECT_EQ(lines[5].toStdString(), (QFile::encodeName(imagePath) + "\r\r").toStdString());
    // The corners typed, in degrees; about 14.1 km by 11.1 km at 1:100,000
    // and 72 dpi.
    const double corners[] = {7.1, 50.7, 7.3, 50.8};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(lines[6 + i].trimmed().toDouble(), corners[i], 1e-5) << i;
    }
    EXPECT_NEAR(lines[10].trimmed().toInt(), 400, 2);
    EXPECT_NEAR(lines[11].trimmed().toInt(), 316, 2);
    QFile::remove(started[0]);

    // A second start shows the map again after one OK.
    Stop();
    Start();
    ASSERT_NE(Manager(), nullptr);
    EXPECT_EQ(Manager()->GetLoaded().GetCount(), 0u);
    plat::MessageBoxRecorder boxes;
    WhenModal<CInternetBackgroundDlg>([this](CInternetBackgroundDlg& dialog) {
        ASSERT_EQ(dialog.GetList()->count(), 1);
        EXPECT_EQ(dialog.GetList()->item(0)->text(), m_url);
        EXPECT_EQ(dialog.GetList()->GetState(0), CCheckListCtrl::kTicked);
        QTest::mouseClick(Button(dialog, plat::ui::IDC_OK), Qt::LeftButton);
    });
    ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_BACKGROUNDS));
    ASSERT_EQ(Manager()->GetLoaded().GetCount(), 1u);
    const QImage again = SettledPicture(showsRoads);
    Save(again, QStringLiteral("again"));
    EXPECT_GT(RedPixels(again), 50);

    // Remove: gone from the map and from the registry.
    WhenModal<CInternetBackgroundDlg>([](CInternetBackgroundDlg& dialog) {
        dialog.GetList()->SelectItem(0);
        Button(dialog, CBackgroundFilesDlg::kRemoveId)->click();
        EXPECT_EQ(dialog.GetList()->count(), 0);
        QTest::mouseClick(Button(dialog, plat::ui::IDC_OK), Qt::LeftButton);
    });
    ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_BACKGROUNDS));
    EXPECT_EQ(Manager()->GetLoaded().GetCount(), 0u);
    const QImage removed = SettledPicture(noRoads);
    Save(removed, QStringLiteral("removed"));
    EXPECT_EQ(RedPixels(removed), 0);
    EXPECT_TRUE(StoredInternetMaps().empty());
    // Loading again notes the converted extent; nothing else is said.
    for (const auto& box : boxes.Boxes()) {
        EXPECT_TRUE(box.text.contains(QStringLiteral("extent was converted")))
            << box.text.toStdString();
    }
}

}  // namespace
