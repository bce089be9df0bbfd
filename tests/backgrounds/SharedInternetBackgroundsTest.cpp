// A loaded internet map while the backgrounds dialog runs again: the
// edited list's entry works on the loaded map's proxy, and OK or Cancel
// leave exactly one owner of every proxy and drawing. Run under
// AddressSanitizer, a proxy or drawing freed twice, or freed while the map
// still draws it, fails these tests.
#include "InternetDialogTest.h"
#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundListChanges.h"
#include "backgrounds/BackgroundManager.h"
#include "backgrounds/InternetBackgrounds.h"
#include "backgrounds/ui/InternetBackgroundDlg.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "backgrounds/webmap/WebMapLayer.h"
#include "backgrounds/webmap/ui/WebWizard.h"
#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "comui/app/LibraryServices.h"
#include "comui/app/Registry.h"
#include "comui/coord/CoordSysStore.h"
#include "core/formats/DisplayFormats.h"
#include "core/settings/CommonSettings.h"
#include "graphics/displaylist/DisplayList.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapViewLink.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

namespace {

using D = CInternetBackgroundDlg;

const QString kVelmor = QStringLiteral("Velmor");

const CtCoordinateSystem& Wgs84()
{
    static const CtCoordinateSystem system = CtCoordinateSystem::FromEpsg(4326);
    return system;
}

/// A Map window of two buffers and the link the manager reaches it by.
class tMapWindow final
    : public CArtistViewWidget
    , public tMapViewLink
{
public:
    tMapWindow() { SetView(std::make_unique<tBufferedArtistView>(*this, 2)); }
    tBufferedArtistView& GetArtistView() override
    {
        return static_cast<tBufferedArtistView&>(GetView());
    }
    bool HasMapData() const override { return false; }
    bool OnCoordinateSystemChanged() override { return true; }
    void FollowSelection() override {}
};

/// A backgrounds dialog that counts how often it reloaded its list.
class tReloadCounter final : public CInternetBackgroundDlg
{
public:
    tReloadCounter(CBackgroundList& list,
                   const CtCoordSysStore& store,
                   const CtCoordinateSystem& current,
                   tBackgroundFilePolicy& policy)
        : CInternetBackgroundDlg(list,
                                 store,
                                 current,
                                 policy,
                                 4147,
                                 11,
                                 7000,
                                 QString(),
                                 false,
                                 nullptr)
    {}
    void ReloadList() override
    {
        ++reloads;
        CInternetBackgroundDlg::ReloadList();
    }
    int reloads = 0;
};

class SharedInternetBackgrounds : public velmor::test::InternetDialogTest
{
protected:
    void SetUp() override
    {
        InternetDialogTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        static_cast<void>(m_hub.LoadAll());
        ASSERT_TRUE(velmor::test::ServeStubWms(m_server));

        CBackgroundManager::tContext context;
        context.currentSystem = [] {
            return Wgs84();
        };
        context.fbkFolder = [this] {
            return m_fbk;
        };
        context.zoneOffset = [] {
            return std::int64_t{0};
        };
        context.fitIfNoData = [this] {
            m_window.GetArtistView().ZoomToFullExtents();
        };
        context.invalidate = [this](bool erase) {
            // As the program's artist manager does.
            tBufferedArtistView& view = m_window.GetArtistView();
            view.UpdateClientRect();
            view.MarkAllPending();
            view.GetWindow().Invalidate(QRect(QPoint(0, 0), view.GetWindow().GetClientSize()),
                                        erase);
        };
        m_manager = std::make_unique<CBackgroundManager>(std::move(context));
        m_window.resize(200, 160);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window, velmor::test::kWindowWait));
        m_manager->AttachView(m_window);
    }
    void TearDown() override
    {
        m_manager->DetachView();
        m_manager.reset();
        InternetDialogTest::TearDown();
    }

    /// The stub's requests whose target holds `what`.
    [[nodiscard]] std::size_t Requests(const char* what) const
    {
        const auto received = m_server.Received();
        return static_cast<std::size_t>(
            std::count_if(received.begin(), received.end(), [what](const auto& request) {
                return request.target.find(what) != std::string::npos;
            }));
    }
    /// Waits until the map has asked the stub for another image; the
    /// targets of the image requests so far.
    std::vector<std::string> WaitForImageRequest(std::size_t before)
    {
        m_window.update();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                QCoreApplication::processEvents();
                return Requests("REQUEST=map") > before;
            },
            15000))
            << "no new image was asked for";
        std::vector<std::string> targets;
        for (const auto& request : m_server.Received()) {
            if (request.target.find("REQUEST=map") != std::string::npos) {
                targets.push_back(request.target);
            }
        }
        return targets;
    }

    /// The stub's map with "roads" and "points", added as the dialog adds
    /// it, stored, loaded and drawn with the stub's image.
    void LoadMap()
    {
        auto proxy = std::make_unique<CMapServerProxy>(
            CMapServerProxy::kOpenGIS, m_server.Url("/wms"), true, &m_owner, m_limits);
        ASSERT_EQ(proxy->LoadServiceInfo(), 0);
        ASSERT_EQ(proxy->SetCoordSys("EPSG:4326"), 0);
        ASSERT_EQ(proxy->SelectLayers("roads,points"), 0);
        CBackgroundEntryList first(kVelmor, m_store);
        first.Append(internet_background::NewEntry(std::move(proxy), Wgs84(), kVelmor, 1));
        ASSERT_TRUE(first.SaveToRegistry());
        m_manager->ApplyChanges(first);
        ASSERT_EQ(m_manager->GetLoaded().GetCount(), 1U);
        ASSERT_NE(Loaded().GetWebMapLayer(), nullptr);
        ASSERT_TRUE(Loaded().inView);
        static_cast<void>(WaitForImageRequest(0));
        // Once the image is shown, drawing the same view asks no more.
        ASSERT_TRUE(QTest::qWaitFor([this] { return ShowsGrey(); }, 15000))
            << "the stub's grey image is not shown";
    }
    /// Some pixel of the Map shows the stub's grey image.
    [[nodiscard]] bool ShowsGrey()
    {
        bool grey = false;
        m_window.GetSurface()->Paint([&grey](const QImage& front) {
            for (int y = 0; y < front.height() && !grey; ++y) {
                for (int x = 0; x < front.width() && !grey; ++x) {
                    const QRgb pixel = front.pixel(x, y);
                    grey = qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel)
                           && qRed(pixel) > 100 && qRed(pixel) < 160;
                }
            }
        });
        return grey;
    }
    CBackgroundEntry& Loaded()
    {
        return static_cast<CBackgroundEntry&>(m_manager->GetLoaded().At(0));
    }

    /// The Backgrounds command's list, as it starts the dialog.
    std::unique_ptr<CBackgroundEntryList> Edited()
    {
        auto list = std::make_unique<CBackgroundEntryList>(kVelmor, m_store);
        list->LoadFromRegistry();
        m_manager->RestoreInternetDrawables(*list);
        return list;
    }
    std::unique_ptr<D> Dialog(CBackgroundEntryList& list)
    {
        auto dialog = std::make_unique<D>(list, m_coordSysStore, Wgs84(), m_policy, 4147, 11, 7000,
                                          QString(), false, nullptr);
        dialog->SetHttpLimits(m_limits);
        EXPECT_TRUE(dialog->Create());
        return dialog;
    }

    velmor::test::ResultsOwner m_owner;
    QString m_fbk = velmor::test::MakeTempDir(QStringLiteral("sharedfbk"));
    tMapWindow m_window;
    std::unique_ptr<CBackgroundManager> m_manager;
};

TEST_F(SharedInternetBackgrounds, CancelAndUnchangedOkKeepTheLoadedMapAsItIs)
{
    LoadMap();
    CBackgroundEntry& loaded = Loaded();
    CMapServerProxy* const proxy = loaded.GetProxy();
    const tDisplayList* const drawing = loaded.GetDisplayList();
    CMapServerAdapter* const server = loaded.GetWebMapLayer()->GetServer();
    ASSERT_NE(server, nullptr);
    const std::size_t capabilities = Requests("REQUEST=capabilities");

    {
        // The dialog shows the loaded map's service; Cancel lets go of it.
        auto edited = Edited();
        auto& entry = static_cast<CBackgroundEntry&>(edited->At(0));
        EXPECT_EQ(entry.GetProxy(), proxy);
        EXPECT_FALSE(entry.OwnsProxy());
        EXPECT_TRUE(entry.SharesDrawablesOf(loaded));
        auto dialog = Dialog(*edited);
        dialog->GetList()->SelectItem(0);
        dialog->UpdateButtons();
        EXPECT_EQ(dialog->GetDlgItemText(D::kLayersText), QStringLiteral("2 of 4 layers shown"));
        dialog->GetItem<QAbstractButton>(plat::ui::IDC_CANCEL)->click();
        EXPECT_EQ(dialog->result(), plat::ui::IDC_CANCEL);
        // Ended, the dialog no longer reloads the list the program now
        // works on, whatever is announced: while a dialog still open
        // follows three announcements of an empty list, the edited list
        // keeps its entry.
        {
            CBackgroundEntryList other(kVelmor, m_store);
            other.LoadFromRegistry();
            tReloadCounter open(other, m_coordSysStore, Wgs84(), m_policy);
            ASSERT_TRUE(open.Create());
            ASSERT_TRUE(CBackgroundEntryList(kVelmor, m_store).SaveToRegistry());
            for (int reloads = 1; reloads <= 3; ++reloads) {
                static_cast<void>(tBackgroundListChanges::Announce());
                ASSERT_TRUE(QTest::qWaitFor([&] { return open.reloads == reloads; },
                                            velmor::test::kWindowWait));
            }
            EXPECT_EQ(other.GetCount(), 0U);
        }
        EXPECT_EQ(edited->GetCount(), 1U);
        ASSERT_TRUE(edited->SaveToRegistry());
        dialog.reset();
        m_manager->ForgetSharedInternetDrawables(*edited);
        EXPECT_FALSE(entry.SharesDrawablesOf(loaded));
        EXPECT_EQ(entry.GetProxy(), nullptr);
    }
    ASSERT_EQ(m_manager->GetLoaded().GetCount(), 1U);
    EXPECT_EQ(&Loaded(), &loaded);
    EXPECT_EQ(loaded.GetProxy(), proxy);
    EXPECT_EQ(loaded.GetDisplayList(), drawing);
    EXPECT_EQ(loaded.GetWebMapLayer()->GetServer(), server);
    EXPECT_TRUE(loaded.inView);

    {
        // OK without a change: kept, not loaded again, a new image asked.
        auto edited = Edited();
        const std::size_t images = Requests("REQUEST=map");
        m_manager->ApplyChanges(*edited);
        EXPECT_EQ(static_cast<CBackgroundEntry&>(edited->At(0)).GetProxy(), nullptr);
        static_cast<void>(WaitForImageRequest(images));
    }
    ASSERT_EQ(m_manager->GetLoaded().GetCount(), 1U);
    EXPECT_EQ(loaded.GetProxy(), proxy);
    EXPECT_EQ(loaded.GetDisplayList(), drawing);
    EXPECT_EQ(loaded.GetWebMapLayer()->GetServer(), server);
    EXPECT_EQ(Requests("REQUEST=capabilities"), capabilities);
}

TEST_F(SharedInternetBackgrounds, LayersEditedInTheDialogReachTheLoadedMapOnOkAndCancel)
{
    LoadMap();
    CBackgroundEntry& loaded = Loaded();
    CMapServerProxy* const proxy = loaded.GetProxy();
    const tDisplayList* const drawing = loaded.GetDisplayList();
    // The edit is in the list and on the map's proxy at once: OK and
    // Cancel alike leave the map showing it, loaded once.
    struct tEdit
    {
        const char* layer;
        int button;
        double west;  // of the layer, in degrees
        double east;
    };
    for (const tEdit& edit : {tEdit{"points", plat::ui::IDC_CANCEL, 7.1, 7.3},
                              tEdit{"roads", plat::ui::IDC_OK, 7.0, 7.4}}) {
        SCOPED_TRACE(edit.layer);
        loaded.GetWebMapLayer()->SetEnabled(false);  // as after a failed image and No
        auto edited = Edited();
        auto& entry = static_cast<CBackgroundEntry&>(edited->At(0));
        ASSERT_EQ(entry.GetProxy(), proxy);
        auto dialog = Dialog(*edited);
        dialog->GetList()->SelectItem(0);
        dialog->UpdateButtons();
        // Editing opens the wizard on the layers page; one layer stays.
        const QString kept = QString::fromLatin1(edit.layer);
        dialog->SetWizardRunner([kept](CWebWizard& wizard) {
            wizard.show();
            auto* layers = dynamic_cast<CLayersListPage*>(wizard.page(web_wizard_ui::kLayersPage));
            for (int i = 0; i < layers->List()->topLevelItemCount(); ++i) {
                QTreeWidgetItem* row = layers->List()->topLevelItem(i);
                row->setCheckState(0, row->text(0).contains(kept.mid(1)) ? Qt::Checked
                                                                         : Qt::Unchecked);
            }
            wizard.button(QWizard::FinishButton)->click();
            return wizard.result();
        });
        dialog->GetItem<QAbstractButton>(D::kEditInternetMap)->click();
        ASSERT_EQ(entry.GetServiceLayers(), kept);
        if (edit.button == plat::ui::IDC_OK) {
            dialog->GetItem<QAbstractButton>(plat::ui::IDC_OK)->click();
        } else {
            // The edit disabled Cancel, and Escape with it; the dialog
            // ends without OK all the same when the program ends it.
            EXPECT_FALSE(dialog->GetDlgItem(plat::ui::IDC_CANCEL)->isEnabled());
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
            EXPECT_EQ(dialog->result(), 0);
            static_cast<QDialog*>(dialog.get())->done(plat::ui::IDC_CANCEL);
        }
        EXPECT_EQ(dialog->result(), edit.button);
        dialog.reset();

        const std::size_t images = Requests("REQUEST=map");
        if (edit.button == plat::ui::IDC_OK) {
            m_manager->ApplyChanges(*edited);
        } else {
            m_manager->ForgetSharedInternetDrawables(*edited);
        }
        EXPECT_EQ(entry.GetProxy(), nullptr);
        edited.reset();
        ASSERT_EQ(m_manager->GetLoaded().GetCount(), 1U);
        EXPECT_EQ(&Loaded(), &loaded);
        EXPECT_EQ(loaded.GetProxy(), proxy);
        EXPECT_EQ(loaded.GetDisplayList(), drawing);
        EXPECT_EQ(loaded.GetServiceLayers(), kept);
        EXPECT_EQ(proxy->GetSelectedLayers(), kept.toStdString());
        tWebMapLayer* layer = loaded.GetWebMapLayer();
        EXPECT_TRUE(layer->IsEnabled());
        // The map's area is the layer's alone.
        const tExtents area = layer->GetExtent();
        EXPECT_NEAR(area.x1, edit.west * std::numbers::pi / 180.0, 1e-6);
        EXPECT_NEAR(area.x2, edit.east * std::numbers::pi / 180.0, 1e-6);
        const std::vector<std::string> targets = WaitForImageRequest(images);
        EXPECT_NE(targets.back().find("LAYERS=" + kept.toStdString() + "&"), std::string::npos)
            << targets.back();
        // The next dialog finds the map again.
        EXPECT_EQ(static_cast<CBackgroundEntry&>(Edited()->At(0)).GetProxy(), proxy);
    }
}

TEST_F(SharedInternetBackgrounds, ASystemEditedAndCancelledIsTakenBackFromTheMapsProxy)
{
    LoadMap();
    CBackgroundEntry& loaded = Loaded();
    CMapServerProxy* const proxy = loaded.GetProxy();
    // As the dialog stores a choice in another system: on the entry and
    // the proxy it shares.
    auto edited = Edited();
    auto& entry = static_cast<CBackgroundEntry&>(edited->At(0));
    ASSERT_EQ(entry.GetProxy(), proxy);
    static_cast<void>(entry.SetCoordinateSystem(CtCoordinateSystem::FromEpsg(3857)));
    entry.SetServiceCoordSys(QStringLiteral("EPSG:3857"));
    entry.SetServiceLayers(QStringLiteral("points"));
    ASSERT_EQ(proxy->GetCoordSysText(), "EPSG:3857");

    m_manager->ForgetSharedInternetDrawables(*edited);
    // The map asks in its own system again, with its own layers.
    EXPECT_EQ(proxy->GetCoordSysText(), "EPSG:4326");
    EXPECT_EQ(proxy->GetSelectedLayers(), "roads,points");
    EXPECT_EQ(loaded.GetServiceCoordSys(), QStringLiteral("EPSG:4326"));
    EXPECT_EQ(loaded.GetProxy(), proxy);
}

TEST_F(SharedInternetBackgrounds, TheSameMapAddedAgainGivesTheLoadedOneItsNewProxy)
{
    LoadMap();
    CBackgroundEntry& loaded = Loaded();
    CMapServerProxy* const proxy = loaded.GetProxy();
    CMapServerAdapter* const server = loaded.GetWebMapLayer()->GetServer();
    const tDisplayList* const drawing = loaded.GetDisplayList();
    // The wizard for a new map of the stub, with "roads" alone.
    const auto addAgain = [this](CBackgroundEntryList& edited) {
        auto dialog = Dialog(edited);
        dialog->SetWizardRunner([this](CWebWizard& wizard) {
            namespace ids = web_wizard_ui;
            wizard.show();
            dynamic_cast<CIntroPage*>(wizard.page(ids::kIntroPage))->Combo()->setCurrentIndex(1);
            wizard.next();
            dynamic_cast<CGetURLPage*>(wizard.page(ids::kUrlPage))
                ->Combo()
                ->setEditText(QString::fromStdString(m_server.Url("/wms")));
            wizard.next();
            auto* systems = dynamic_cast<CGetCoordSysPage*>(wizard.page(ids::kCoordSysPage));
            systems->Combo()->setCurrentIndex(
                systems->Combo()->findText(QStringLiteral("EPSG:4326")));
            wizard.next();
            auto* layers = dynamic_cast<CLayersListPage*>(wizard.page(ids::kLayersPage));
            for (int i = 0; i < layers->List()->topLevelItemCount(); ++i) {
                QTreeWidgetItem* row = layers->List()->topLevelItem(i);
                row->setCheckState(
                    0, row->text(0).contains(QStringLiteral("oads")) ? Qt::Checked : Qt::Unchecked);
            }
            wizard.button(QWizard::FinishButton)->click();
            return wizard.result();
        });
        dialog->AddInternetMap();
        EXPECT_EQ(edited.GetCount(), 1U);
        auto& entry = static_cast<CBackgroundEntry&>(edited.At(0));
        EXPECT_TRUE(entry.OwnsProxy());
        EXPECT_EQ(entry.GetServiceLayers(), QStringLiteral("roads"));
    };
    // Cancel or OK, the map (in the list already with its new choice)
    // takes the new proxy and its choice, keeping its drawing; the old
    // proxy goes once, the edited list frees nothing of the map's.
    CMapServerProxy* old = proxy;
    CMapServerAdapter* oldServer = server;
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        auto edited = Edited();
        ASSERT_EQ(edited->GetCount(), 1U);
        auto& entry = static_cast<CBackgroundEntry&>(edited->At(0));
        EXPECT_EQ(entry.GetProxy(), old);
        addAgain(*edited);
        CMapServerProxy* const made = entry.GetProxy();
        EXPECT_NE(made, old);
        EXPECT_EQ(loaded.GetProxy(), old);  // not before the dialog ends
        const std::size_t images = Requests("REQUEST=map");
        if (ok) {
            m_manager->ApplyChanges(*edited);
        } else {
            m_manager->ForgetSharedInternetDrawables(*edited);
        }
        EXPECT_EQ(entry.GetProxy(), nullptr);
        edited.reset();
        ASSERT_EQ(m_manager->GetLoaded().GetCount(), 1U);
        EXPECT_EQ(&Loaded(), &loaded);
        EXPECT_EQ(loaded.GetProxy(), made);
        EXPECT_TRUE(loaded.OwnsProxy());
        EXPECT_EQ(loaded.GetDisplayList(), drawing);
        EXPECT_EQ(loaded.GetServiceLayers(), QStringLiteral("roads"));
        EXPECT_NE(loaded.GetWebMapLayer()->GetServer(), nullptr);
        EXPECT_NE(loaded.GetWebMapLayer()->GetServer(), oldServer);
        const std::vector<std::string> targets = WaitForImageRequest(images);
        EXPECT_NE(targets.back().find("LAYERS=roads&"), std::string::npos) << targets.back();
        old = made;
        oldServer = loaded.GetWebMapLayer()->GetServer();
    }
}

TEST_F(SharedInternetBackgrounds, AChangedSystemReloadsThroughTheSameProxy)
{
    LoadMap();
    CMapServerProxy* const proxy = Loaded().GetProxy();
    const std::size_t capabilities = Requests("REQUEST=capabilities");

    // A cache of the map's base name is another background's: it stays.
    const QString cache = Loaded().GetFastBackdropName(m_fbk);
    velmor::test::WriteFile(cache, "another background's");

    auto edited = Edited();
    auto& entry = static_cast<CBackgroundEntry&>(edited->At(0));
    entry.units = 0;  // radians
    m_manager->ApplyChanges(*edited);
    EXPECT_TRUE(QFile::exists(cache));
    ASSERT_EQ(m_manager->GetLoaded().GetCount(), 1U);
    CBackgroundEntry& again = Loaded();
    EXPECT_EQ(&again, &entry);  // the edited entry, loaded
    EXPECT_EQ(again.units, 0);
    EXPECT_EQ(again.GetProxy(), proxy);
    EXPECT_TRUE(again.OwnsProxy());
    ASSERT_NE(again.GetWebMapLayer(), nullptr);
    EXPECT_NE(again.GetWebMapLayer()->GetServer(), nullptr);
    EXPECT_TRUE(again.inView);
    EXPECT_EQ(edited->GetCount(), 0U);
    EXPECT_EQ(Requests("REQUEST=capabilities"), capabilities);
}

TEST_F(SharedInternetBackgrounds, ARemovedMapGoesOnceWhateverTheDialogsAnswer)
{
    LoadMap();
    CBackgroundEntry& loaded = Loaded();
    CMapServerAdapter* const server = loaded.GetWebMapLayer()->GetServer();
    {
        // Removed in the dialog (which stores the list at once), then
        // Cancel: the map still draws through its own proxy.
        auto edited = Edited();
        auto dialog = Dialog(*edited);
        dialog->GetList()->SelectItem(0);
        dialog->GetItem<QAbstractButton>(CBackgroundFilesDlg::kRemoveId)->click();
        ASSERT_EQ(edited->GetCount(), 0U);
        // Cancel is disabled now; the window is closed without OK.
        dialog.reset();
        m_manager->ForgetSharedInternetDrawables(*edited);
    }
    ASSERT_EQ(m_manager->GetLoaded().GetCount(), 1U);
    EXPECT_NE(loaded.GetProxy(), nullptr);
    EXPECT_EQ(loaded.GetWebMapLayer()->GetServer(), server);

    // The next dialog starts without it: the map's layer lets go of the
    // service, and OK removes the map.
    auto edited = Edited();
    EXPECT_EQ(loaded.GetProxy(), nullptr);
    EXPECT_EQ(loaded.GetWebMapLayer()->GetServer(), nullptr);
    m_manager->ApplyChanges(*edited);
    EXPECT_EQ(m_manager->GetLoaded().GetCount(), 0U);
}

}  // namespace
