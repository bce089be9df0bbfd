#include "AppTestSupport.h"
#include "BackgroundsAppTest.h"
#include "MapWindowSize.h"
#include "app/VelmorDoc.h"
#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundManager.h"
#include "backgrounds/WmsPeers.h"
#include "backgrounds/ui/InternetBackgroundDlg.h"
#include "backgrounds/webmap/HttpSession.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "backgrounds/webmap/MapServiceDialogs.h"
#include "backgrounds/webmap/WebMapLayer.h"
#include "backgrounds/webmap/ui/ImageAreaDialog.h"
#include "backgrounds/webmap/ui/MapServerProgressDlg.h"
#include "backgrounds/webmap/ui/MapServiceReplyDialogs.h"
#include "backgrounds/webmap/ui/MapServiceTemplates.h"
#include "backgrounds/webmap/ui/WebWizard.h"
#include "core/files/ProgramFolder.h"
#include "core/files/ShellLauncher.h"
#include "core/messages/ResString.h"
#include "graphics/displaylist/DisplayList.h"
#include "mapview/artists/ArtistManager.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "mapview/ui/MapView.h"
#include "platform/kernel/Services.h"
#include "platform/ui/QtMessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/MexicoSurvey.h"
#include "support/ThreadCpuClock.h"
#include "support/Ticker.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QRectF>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <typeinfo>
#include <utility>

// The program with an internet map the user adds through the Backgrounds
// command: the web-map wizard against a MapProxy peer on the loopback, the
// map under the data points, an image saved through a stand-in download
// tool, a second start that brings the map back with one OK, and Remove.
// On an X server of its own (xvfb-run); the offscreen platform skips it.

namespace {

namespace ids = web_wizard_ui;

/// The peer's fields are filled in pale green (200, 230, 180).
bool IsField(QRgb pixel)
{
    return std::abs(qRed(pixel) - 200) < 30 && std::abs(qGreen(pixel) - 230) < 25
           && std::abs(qBlue(pixel) - 180) < 30;
}

/// Its points are blue circles.
bool IsBlue(QRgb pixel)
{
    return qBlue(pixel) > 150 && qRed(pixel) < 110 && qGreen(pixel) < 110;
}

int Count(const QImage& image, bool (*of)(QRgb))
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += of(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

/// A screenshot beside the test program, as "internet-<name>.png".
void Save(const QImage& image, const QString& name)
{
    static_cast<void>(image.save(velmor::test::OutputFolder() + QStringLiteral("/internet-") + name
                                 + QStringLiteral(".png")));
}

void Save(QWidget& widget, const QString& name)
{
    QCoreApplication::processEvents();
    Save(widget.grab().toImage(), name);
}

class InternetBackgroundAcceptance : public tBackgroundsAppTest
{
protected:
    void SetUp() override
    {
        StartPeers();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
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
        // No logging for later tests of this process, however this one ended.
        CtRegistry common(QStringLiteral("Wendelmoor"), QStringLiteral("Common"));
        static_cast<void>(common.SetString({}, QStringLiteral("IMS Logging"), QString()));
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
    /// Asks MapProxy, through the program's own client, for the image of
    /// the info file's area and size, as the download tool does: the blue
    /// point of pts.shp at (7.2, 50.75) lies where the answer's world file
    /// puts that place, within a pixel.
    static void ExpectPointWhereTheWorldFilePutsIt(const QList<QByteArray>& info)
    {
        const auto text = [&info](int line) {
            return info.value(line).trimmed();
        };
        CMapServerProxy proxy(CMapServerProxy::kOpenGIS, text(1).toStdString(), true);
        ASSERT_EQ(proxy.LoadServiceInfo(), 0);
        ASSERT_EQ(proxy.SetCoordSys(text(3).toStdString()), 0);
        ASSERT_EQ(proxy.SelectLayers(text(4).toStdString()), 0);
        tMapServerResult answer = proxy.GetClient()->ImageRequestSync(
            text(9).toDouble(), text(7).toDouble(), text(6).toDouble(), text(8).toDouble(),
            text(11).toInt(), text(10).toInt());
        const std::shared_ptr<void> removeFiles(nullptr, [&answer](void*) {
            CHttpSession::RemoveReplyFile(answer.imageFile);
            QFile::remove(QString::fromStdString(CMapServerBase::WorldFileName(answer.imageFile)));
        });
        ASSERT_FALSE(answer.result.IsError()) << answer.result.GetCode();
        const QImage image(QString::fromStdString(answer.imageFile));
        ASSERT_EQ(image.size(), QSize(text(10).toInt(), text(11).toInt()));
        Save(image, QStringLiteral("saved-area"));
        const QList<QByteArray> world =
            velmor::test::ReadFile(
                QString::fromStdString(CMapServerBase::WorldFileName(answer.imageFile)))
                .split('\n');
        ASSERT_GE(world.size(), 6);
        const double column = (7.2 - world[4].trimmed().toDouble()) / world[0].trimmed().toDouble();
        const double row = (50.75 - world[5].trimmed().toDouble()) / world[3].trimmed().toDouble();
        // The middle of the blue circle nearest that pixel.
        double sumX = 0;
        double sumY = 0;
        int blue = 0;
        for (int y = static_cast<int>(row) - 15; y <= static_cast<int>(row) + 15; ++y) {
            for (int x = static_cast<int>(column) - 15; x <= static_cast<int>(column) + 15; ++x) {
                if (image.valid(x, y) && IsBlue(image.pixel(x, y))) {
                    sumX += x;
                    sumY += y;
                    ++blue;
                }
            }
        }
        ASSERT_GT(blue, 20);
        EXPECT_NEAR(sumX / blue, column, 1.0);
        EXPECT_NEAR(sumY / blue, row, 1.0);
    }
    /// The part of the world the Map shows, in degrees: its client's
    /// corners through the view's device-to-model matrix.
    [[nodiscard]] QRectF ShownDegrees() const
    {
        const tMatrix toModel = m_view->GetArtistView().GetDeviceToModel();
        const QSize client = m_view->GetMapWindow().size();
        const QPointF topLeft = toModel.TransformPoint(0.0, 0.0);
        const QPointF bottomRight = toModel.TransformPoint(client.width(), client.height());
        return QRectF(topLeft / velmor::test::kRadiansPerDegree,
                      bottomRight / velmor::test::kRadiansPerDegree)
            .normalized();
    }
    static QAbstractButton* Button(plat::ui::Dialog& dialog, int id)
    {
        return dialog.GetItem<QAbstractButton>(id);
    }

    QString m_folder;
};

/// The dialog of type T on the screen: the active modal one, else a visible
/// window of its own (progress windows are not modal).
template <class T>
T* Showing()
{
    if (auto* const modal = dynamic_cast<T*>(QApplication::activeModalWidget())) {
        return modal;
    }
    for (QWidget* const window : QApplication::topLevelWidgets()) {
        if (auto* const shown = dynamic_cast<T*>(window); shown != nullptr && shown->isVisible()) {
            return shown;
        }
    }
    return nullptr;
}

/// Runs `drive` on the dialog of type T once it shows (and `ready` holds for
/// it); a failure, and the modal widget closed, when none comes in 10 s.
template <class T>
void WhenShown(std::function<void(T&)> drive, std::function<bool(T&)> ready = {})
{
    auto tries = std::make_shared<int>(0);
    velmor::test::tTicker::Start(std::chrono::milliseconds(50), [tries, drive, ready] {
        QWidget* const modal = QApplication::activeModalWidget();
        if (auto* const dialog = Showing<T>(); dialog != nullptr && (!ready || ready(*dialog))) {
            drive(*dialog);
            CloseAfterFatalFailure(*dialog);
            return false;
        }
        if (++*tries > 200) {
            ADD_FAILURE() << "no " << typeid(T).name() << "; active: "
                          << (modal != nullptr ? modal->metaObject()->className() : "none");
            if (auto* const other = dynamic_cast<QDialog*>(modal)) {
                other->reject();
            }
            return false;
        }
        return true;
    });
}

/// Servers that do not give a map, on the wizard's URL page: with "IMS
/// Logging" set the first connection asks whether to stop logging (the box
/// ticked); a server that never answers shows the progress window until
/// Cancel; the raw MapServer front's HTML page is shown. The page stays,
/// nothing else is said.
void TryFailingServers(CWebWizard& wizard, const QString& stalled, const QString& raw)
{
    QComboBox* const typed = dynamic_cast<CGetURLPage*>(wizard.page(ids::kUrlPage))->Combo();
    const auto asked = std::make_shared<int>(0);
    WhenShown<CImsLoggingDlg>([asked](CImsLoggingDlg& logging) {
        ++*asked;
        logging.CheckDlgButton(map_service_ui::kLoggingOff, true);
        Save(logging, QStringLiteral("logging"));
        QTest::mouseClick(logging.GetItem<QAbstractButton>(plat::ui::IDC_OK), Qt::LeftButton);
    });
    // The request's own wait shows its stages: the window is taken once the
    // request has gone past the queue.
    WhenShown<CMapServerProgressDlg>(
        [asked](CMapServerProgressDlg& progress) {
            ++*asked;
            EXPECT_EQ(progress.windowTitle(),
                      LoadResString(tMapServiceDialogs::kCaptionServiceInfo));
            Save(progress, QStringLiteral("connecting"));
            QTest::mouseClick(progress.GetItem<QAbstractButton>(map_service_ui::kProgressCancel),
                              Qt::LeftButton);
        },
        [](CMapServerProgressDlg& progress) {
            return !progress.GetStatusText().isEmpty()
                   && progress.GetStatusText() != LoadResString(9062);
        });
    typed->setEditText(stalled);
    wizard.next();
    EXPECT_EQ(wizard.currentId(), ids::kUrlPage);
    EXPECT_EQ(*asked, 2);

    WhenShown<CHtmlReplyDlg>([asked](CHtmlReplyDlg& reply) {
        ++*asked;
        ASSERT_NE(reply.GetBrowser(), nullptr);
        EXPECT_TRUE(reply.GetBrowser()->toPlainText().contains(QStringLiteral("mapserv")));
        Save(reply, QStringLiteral("html-reply"));
        QTest::mouseClick(reply.GetItem<QAbstractButton>(plat::ui::IDC_OK), Qt::LeftButton);
    });
    typed->setEditText(raw);
    wizard.next();
    EXPECT_EQ(wizard.currentId(), ids::kUrlPage);
    EXPECT_EQ(*asked, 3);
}

/// The wizard as the user goes through it: OpenGIS, the failing servers,
/// the URL, EPSG:4326, every layer but "fields", Finish.
void DriveWizard(CWebWizard& wizard, const QString& url, const QString& stalled, const QString& raw)
{
    ASSERT_EQ(wizard.currentId(), ids::kIntroPage);
    dynamic_cast<CIntroPage*>(wizard.page(ids::kIntroPage))->Combo()->setCurrentIndex(1);
    wizard.next();
    ASSERT_EQ(wizard.currentId(), ids::kUrlPage);
    TryFailingServers(wizard, stalled, raw);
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
    Save(wizard, QStringLiteral("wizard-layers"));
    wizard.button(QWizard::FinishButton)->click();
}

TEST_F(InternetBackgroundAcceptance, AddedMapLiesUnderTheDataSavesAnImageAndGoes)
{
    Start();
    const QImage before = DrawnPicture();
    ASSERT_FALSE(before.isNull());
    const QRgb paper = before.pixel(0, 0);
    Save(before, QStringLiteral("before"));
    ASSERT_EQ(RedPixels(before), 0);

    // 106, 760, the wizard, Finish: a ticked row named by the URL, and the
    // warning about the system. On the way, with logging asked for, servers
    // that give no map.
    CtRegistry common(QStringLiteral("Wendelmoor"), QStringLiteral("Common"));
    ASSERT_TRUE(
        common.SetString({}, QStringLiteral("IMS Logging"), m_folder + QStringLiteral("/ims.log")));
    CMapServerProxy::ForgetLoggingQuestion();
    QTcpServer stalled;  // takes connections and never answers
    ASSERT_TRUE(stalled.listen(QHostAddress::LocalHost));
    const QString stalledUrl =
        QStringLiteral("http://127.0.0.1:%1/service").arg(stalled.serverPort());
    const QString rawUrl = QString::fromStdString(m_peers->RawUrl());
    {
        plat::MessageBoxRecorder boxes;
        WhenModal<CInternetBackgroundDlg>([&](CInternetBackgroundDlg& dialog) {
            WhenShown<CWebWizard>([this, stalledUrl, rawUrl](CWebWizard& wizard) {
                DriveWizard(wizard, m_url, stalledUrl, rawUrl);
            });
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
    // The box ticked in the logging question stopped the logging.
    EXPECT_TRUE(common.GetString({}, QStringLiteral("IMS Logging")).isEmpty());
    ASSERT_NE(Manager(), nullptr);
    ASSERT_EQ(Manager()->GetLoaded().GetCount(), 1u);

    // The roads come under the data: every pixel the data drew stays.
    const QImage after = DrawnPicture();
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

    // A user's walk over the roads' layer, which covers the world: the
    // world, 1:15,000 on a road, a pan, Previous View. The world's image
    // is thousands of times too coarse for the street scale while the new
    // one comes; no click and no image that arrives holds the interface
    // thread at work for long (processor time: a loaded machine stretches
    // wall time whatever the program does; the times are logged).
    {
        constexpr double kPi = 3.14159265358979323846;
        constexpr double kRadius = 6378137.0;
        // On the roads' bend south of the middle point.
        const double latitude = 50.70 * kPi / 180.0;
        // Radians across the window at 1:15,000 (96 pixels an inch).
        const double across = kClient.height() * 0.0254 / 96.0 * 15000.0 / kRadius;
        const auto street = [&](double longitude) {
            const double x = longitude * kPi / 180.0;
            const double half = across / 2.0 / std::cos(latitude);
            tExtents box;
            box.Set(x - half, latitude - across / 2.0, x + half, latitude + across / 2.0);
            return box;
        };
        std::chrono::nanoseconds longestLateness{0};
        std::chrono::nanoseconds longestWork{0};
        std::chrono::nanoseconds slowestClick{0};
        auto last = std::chrono::steady_clock::now();
        auto lastCpu = velmor::test::ThreadCpuTime();
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const auto now = std::chrono::steady_clock::now();
            longestLateness = std::max(longestLateness, now - last - std::chrono::milliseconds(20));
            last = now;
            const auto cpu = velmor::test::ThreadCpuTime();
            longestWork = std::max(longestWork, cpu - lastCpu);
            lastCpu = cpu;
        });
        ticker.start(20);
        auto& entry = static_cast<CBackgroundEntry&>(Manager()->GetLoaded().At(0));
        tWebMapLayer* const layer = entry.GetWebMapLayer();
        ASSERT_NE(layer, nullptr);
        // `settle`: the picture is saved once the view's image is drawn;
        // without, as it stands (a resize's picture, which is not judged).
        const auto click = [&](const QString& name, const std::function<void()>& act,
                               bool settle = true) {
            const auto shown = layer->GetCurrentImage();
            const auto begin = std::chrono::steady_clock::now();
            const auto beginCpu = velmor::test::ThreadCpuTime();
            act();
            QCoreApplication::processEvents();
            slowestClick = std::max(slowestClick, std::chrono::steady_clock::now() - begin);
            // Some 20 ms on a quiet machine under the sanitizers; drawing or
            // decoding the new view here would take seconds.
            EXPECT_LT(velmor::test::ThreadCpuTime() - beginCpu, std::chrono::milliseconds(1000))
                << name.toStdString();
            // The view's own image arrives and is drawn.
            EXPECT_TRUE(QTest::qWaitFor([&] { return layer->GetCurrentImage() != shown; }, 30000))
                << name.toStdString();
            Save(settle ? DrawnPicture() : Picture(), QStringLiteral("walk-") + name);
        };
        const tExtents walkedFrom = m_view->GetArtistView().GetViewExtents();
        tExtents world;
        world.Set(-kPi, -kPi / 2.0, kPi, kPi / 2.0);
        click(QStringLiteral("world"), [&] { m_view->GetArtistView().ZoomToExtents(world); });
        click(QStringLiteral("street"),
              [&] { m_view->GetArtistView().ZoomToExtents(street(7.2)); });
        // The roads drawn at the street scale: the picture once the view's
        // image has arrived and been drawn, however late a loaded machine
        // draws it (and a drawing kept from the layer's lock must not leave
        // it empty).
        const QImage streetPicture = DrawnPicture();
        click(QStringLiteral("pan"),
              [&] { m_view->GetArtistView().ZoomToExtents(street(7.2 + 0.01)); });
        click(QStringLiteral("previous"),
              [&] { ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_PREVIOUS_VIEW)); });
        // Back at the road, drawn again as it was before the pan (the view
        // comes back within a pixel).
        EXPECT_GT(RedPixels(streetPicture), 100);
        EXPECT_NEAR(RedPixels(DrawnPicture()), RedPixels(streetPicture),
                    RedPixels(streetPicture) / 50.0);
        // The Map maximised and restored over the roads: the window takes
        // its new sizes without waiting for a drawing, and each size's own
        // image arrives.
        QWidget* const frame = m_view->parentWidget();
        click(
            QStringLiteral("maximised"), [&] { frame->showMaximized(); }, false);
        click(
            QStringLiteral("restored"), [&] { frame->showNormal(); }, false);
        EXPECT_LT(longestWork, std::chrono::milliseconds(1000));
        // The list's longest lock wait is logged, not asserted: the drawing
        // thread takes the lock for one item at a time, and on a loaded
        // machine the wait for that item grows with the machine's load.
        ASSERT_NE(entry.GetDisplayList(), nullptr);
        std::cerr << "walk: longest lock wait "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(
                         entry.GetDisplayList()->GetLongestLockWait())
                         .count()
                  << " ms, longest work between ticks "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(longestWork).count()
                  << " ms, longest timer lateness "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(longestLateness).count()
                  << " ms, slowest click "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(slowestClick).count()
                  << " ms" << std::endl;
        m_view->GetArtistView().ZoomToExtents(walkedFrom);
        static_cast<void>(DrawnPicture());
    }

    const auto stored = StoredInternetMaps();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].value(0), QStringLiteral("1"));
    EXPECT_EQ(stored[0].value(1), m_url);
    EXPECT_EQ(stored[0].value(2), QStringLiteral("EPSG:4326"));
    EXPECT_TRUE(stored[0].value(3).contains(QStringLiteral("roads")));
    EXPECT_FALSE(stored[0].value(3).contains(QStringLiteral("fields")));

    // 776 on the selected row: the wizard opens on the layers, "fields"
    // ticked there comes on the map in its colour.
    ASSERT_EQ(Count(after, &IsField), 0);
    {
        plat::MessageBoxRecorder boxes;
        WhenModal<CInternetBackgroundDlg>([](CInternetBackgroundDlg& dialog) {
            dialog.GetList()->SelectItem(0);
            WhenShown<CWebWizard>([](CWebWizard& wizard) {
                ASSERT_EQ(wizard.currentId(), ids::kLayersPage);
                QTreeWidget* const layers =
                    dynamic_cast<CLayersListPage*>(wizard.page(ids::kLayersPage))->List();
                QTreeWidgetItem* fields = nullptr;
                for (int i = 0; i < layers->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* const row = layers->topLevelItem(i);
                    const bool isFields = row->text(0).contains(QStringLiteral("ields"));
                    EXPECT_EQ(row->checkState(0), isFields ? Qt::Unchecked : Qt::Checked)
                        << row->text(0).toStdString();
                    fields = isFields ? row : fields;
                }
                ASSERT_NE(fields, nullptr);
                fields->setCheckState(0, Qt::Checked);
                Save(wizard, QStringLiteral("edit-layers"));
                wizard.button(QWizard::FinishButton)->click();
            });
            Button(dialog, CInternetBackgroundDlg::kEditInternetMap)->click();
            QTest::mouseClick(Button(dialog, plat::ui::IDC_OK), Qt::LeftButton);
        });
        ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_BACKGROUNDS));
        for (const auto& box : boxes.Boxes()) {
            EXPECT_TRUE(box.text.contains(QStringLiteral("extent was converted")))
                << box.text.toStdString();
        }
    }
    const QImage withFields = DrawnPicture();
    Save(withFields, QStringLiteral("fields"));
    EXPECT_GT(Count(withFields, &IsField), 500);
    EXPECT_GT(RedPixels(withFields), 50);
    ASSERT_EQ(StoredInternetMaps().size(), 1u);
    EXPECT_TRUE(StoredInternetMaps()[0].value(3).contains(QStringLiteral("fields")));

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
    // The Map shows a part of the service's extent (7.0 to 7.9 east, 50.5
    // to 51.0 north) with pts.shp's (7.2, 50.75): the corners proposed are
    // the Map's, in degrees west, south, east, north.
    const QRectF mapArea = ShownDegrees();
    const double view[] = {mapArea.left(), mapArea.top(), mapArea.right(), mapArea.bottom()};
    ASSERT_TRUE(mapArea.contains(QPointF(7.2, 50.75)))
        << view[0] << " " << view[1] << " " << view[2] << " " << view[3];
    ASSERT_TRUE(QRectF(QPointF(7.0, 50.5), QPointF(7.9, 51.0)).contains(mapArea));
    {
        plat::MessageBoxRecorder boxes;
        WhenModal<CInternetBackgroundDlg>([imagePath, view](CInternetBackgroundDlg& dialog) {
            dialog.GetList()->SelectItem(0);
            ASSERT_NE(dialog.SelectedInternetEntry(), nullptr);
            WhenShown<CImageAreaDialog>([imagePath, view](CImageAreaDialog& area) {
                // The area proposed is the Map's; the user types only the
                // scale.
                const tExtents proposed = area.GetArea();
                const double corners[] = {proposed.x1, proposed.y1, proposed.x2, proposed.y2};
                for (int i = 0; i < 4; ++i) {
                    EXPECT_NEAR(corners[i] / velmor::test::kRadiansPerDegree, view[i], 1e-9) << i;
                }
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
    // The Map's corners as the dialog showed them (seconds to five
    // decimals, the file's six decimals of degrees), and the size at
    // 1:100,000 and 72 dpi: the width along the northern edge, the height
    // along the meridian, on the WGS 84 ellipsoid.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(lines[6 + i].trimmed().toDouble(), view[i], 1e-6) << i;
    }
    const double pixelsPerMetre = 72.0 / 0.0254 / 100000.0;
    const auto radii = [](double latitude) {
        constexpr double a = 6378137.0;
        constexpr double e2 = 0.00669437999014;
        const double s = std::sin(latitude * velmor::test::kRadiansPerDegree);
        const double w = 1.0 - e2 * s * s;
        return std::pair(a * std::cos(latitude * velmor::test::kRadiansPerDegree) / std::sqrt(w),
                         a * (1.0 - e2) / (w * std::sqrt(w)));
    };
    const double eastWest =
        radii(view[3]).first * (view[2] - view[0]) * velmor::test::kRadiansPerDegree;
    const double northSouth = radii((view[1] + view[3]) / 2).second * (view[3] - view[1])
                              * velmor::test::kRadiansPerDegree;
    EXPECT_NEAR(lines[10].trimmed().toInt(), eastWest * pixelsPerMetre, 2);
    EXPECT_NEAR(lines[11].trimmed().toInt(), northSouth * pixelsPerMetre, 2);
    QFile::remove(started[0]);
    ExpectPointWhereTheWorldFilePutsIt(lines);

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
    const QImage again = DrawnPicture();
    Save(again, QStringLiteral("again"));
    EXPECT_GT(RedPixels(again), 50);

    // The peer stops: the next image does not come, and the user is asked
    // whether to go on asking that service (No).
    m_peers->StopMapProxy();
    {
        plat::ui::QtMessageBoxes shown;
        const plat::ServiceScope<plat::MessageBoxHandler> shownScope(shown);
        const auto asked = std::make_shared<QString>();
        WhenShown<QMessageBox>([asked](QMessageBox& box) {
            *asked = box.text();
            Save(box, QStringLiteral("image-failed"));
            box.button(QMessageBox::No)->click();
        });
        SetMapClientSize(*m_view, kClient - QSize(80, 60));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !asked->isEmpty(); }, 15000));
        // The internet map by the name the list shows, and the cause, as
        // the service's other requests say it.
        EXPECT_TRUE(asked->contains(m_url + QLatin1Char(' '))) << asked->toStdString();
        EXPECT_TRUE(asked->contains(LoadResString(9044))) << asked->toStdString();
        EXPECT_TRUE(asked->endsWith(
            LoadResString(tWebMapLayer::kImageFailedMessage).section(QStringLiteral("\n\n"), 1)))
            << asked->toStdString();
    }

    // Remove: gone from the map and from the registry.
    WhenModal<CInternetBackgroundDlg>([](CInternetBackgroundDlg& dialog) {
        dialog.GetList()->SelectItem(0);
        Button(dialog, CBackgroundFilesDlg::kRemoveId)->click();
        EXPECT_EQ(dialog.GetList()->count(), 0);
        QTest::mouseClick(Button(dialog, plat::ui::IDC_OK), Qt::LeftButton);
    });
    ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_BACKGROUNDS));
    EXPECT_EQ(Manager()->GetLoaded().GetCount(), 0u);
    const QImage removed = DrawnPicture();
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
