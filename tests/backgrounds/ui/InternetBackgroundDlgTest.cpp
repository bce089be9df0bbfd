// The backgrounds dialog's internet maps: added through the wizard against
// a loopback WMS, shown, edited, saved as an image through the download
// tool, and removed.
#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/InternetBackgrounds.h"
#include "backgrounds/InternetDialogTest.h"
#include "backgrounds/ui/InternetBackgroundDlg.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "backgrounds/webmap/ui/ImageAreaDialog.h"
#include "backgrounds/webmap/ui/WebWizard.h"
#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "comui/app/LibraryServices.h"
#include "comui/app/Registry.h"
#include "comui/coord/CoordSysStore.h"
#include "core/files/ShellLauncher.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/ResString.h"
#include "core/settings/CommonSettings.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numbers>

namespace {

using velmor::test::LoopbackHttpServer;
using namespace std::chrono_literals;
namespace ids = web_wizard_ui;
using D = CInternetBackgroundDlg;

// Names the set of entries in the registry: two lists made with this name and the same store see
// the same entries, which is how the tests read back what the dialog stored. It also turns up in
// the info file for the download tool.
const QString kVelmor = QStringLiteral("Velmor");

// Gives an empty string if the fixture cannot be opened. The failure then shows later, when the
// wizard gets an empty answer from the stub.
std::string Capabilities()
{
    QFile file(velmor::test::FixtureDir(QStringLiteral("backgrounds"))
               + QStringLiteral("/wms/mapserver-8.0.0-wmtver-1.0.1-capabilities.xml"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Stands in for the launcher service: it keeps the program, arguments and folder of the last start
// and runs nothing. Returning kOpened makes the caller go on as after a successful start.
class tRecordingLauncher final : public tShellLauncher
{
public:
    int StartProgram(const QString& started, const QStringList& given, const QString& in) override
    {
        program = started;
        arguments = given;
        folder = in;
        return kOpened;
    }
    QString program;
    QStringList arguments;
    QString folder;
};

class InternetBackgroundDlgTest : public velmor::test::InternetDialogTest
{
protected:
    // Loads the list before the dialog is built on it, and sets the HTTP limits and the info
    // folder before Create. The tests declare the list ahead of the dialog, so the dialog is
    // destroyed first.
    std::unique_ptr<D> Open(CBackgroundEntryList& list)
    {
        list.LoadFromRegistry();
        auto dialog = std::make_unique<D>(list, m_coordSysStore, CtCoordinateSystem::FromEpsg(4326),
                                          m_policy, 4147, 11, 7000, QString(), false, nullptr);
        dialog->SetHttpLimits(m_limits);
        dialog->SetInfoFolder(m_infoFolder);
        EXPECT_TRUE(dialog->Create());
        static_cast<void>(m_hub.LoadAll());
        return dialog;
    }

    /// Goes through the wizard for a new WMS map of the stub, with every
    /// layer but "fields".
    int RunNewMap(CWebWizard& wizard)
    {
        // Shown without exec(), so no modal loop starts; the calls below drive the pages one after
        // the other, and each next() moves on only if the current page accepts its input.
        wizard.show();
        dynamic_cast<CIntroPage*>(wizard.page(ids::kIntroPage))->Combo()->setCurrentIndex(1);
        wizard.next();
        // Leaving this page makes the wizard ask the stub for its capabilities, so a response has
        // to be queued with ThenRespond before every run.
        dynamic_cast<CGetURLPage*>(wizard.page(ids::kUrlPage))
            ->Combo()
            ->setEditText(QString::fromStdString(m_server.Url("/wms")));
        wizard.next();
        auto* systems = dynamic_cast<CGetCoordSysPage*>(wizard.page(ids::kCoordSysPage));
        // Looked up by text, so the order in which the service lists its systems does not matter.
        // If the text were absent, findText would give -1 and leave nothing selected.
        systems->Combo()->setCurrentIndex(systems->Combo()->findText(QStringLiteral("EPSG:4326")));
        wizard.next();
        UncheckFields(wizard);
        // Accepting the last page sets the result, which goes back to the dialog as if the wizard
        // had been run modally.
        wizard.button(QWizard::FinishButton)->click();
        return wizard.result();
    }

    static void UncheckFields(CWebWizard& wizard)
    {
        auto* layers = dynamic_cast<CLayersListPage*>(wizard.page(ids::kLayersPage));
        for (int i = 0; i < layers->List()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = layers->List()->topLevelItem(i);
            // Leaves out the first letter, so the row matches whether it is written with a capital
            // or not.
            if (row->text(0).contains(QStringLiteral("ields"))) {
                row->setCheckState(0, Qt::Unchecked);
            }
        }
    }

    // Where the dialog writes the info file for the download tool. A folder of its own lets the
    // test check that nothing was left behind.
    QString m_infoFolder = velmor::test::MakeTempDir(QStringLiteral("inetinfo"));
};

}  // namespace

TEST_F(InternetBackgroundDlgTest, AddShowEditSaveAndRemove)
{
    m_server.ThenRespond(LoopbackHttpServer::Response(200, "text/xml", Capabilities()));
    CBackgroundEntryList list(kVelmor, m_store);
    auto dialog = Open(list);
    // Replaces the modal run of the wizard; the function gets the wizard the dialog has prepared
    // and returns its result.
    dialog->SetWizardRunner([this](CWebWizard& wizard) { return RunNewMap(wizard); });
    // isVisibleTo asks whether the button would show once the dialog does, so the answer does not
    // depend on the dialog being on screen. With no entry in the list the button is hidden; after
    // the map is added it must appear.
    EXPECT_FALSE(dialog->GetDlgItem(D::kSaveImage)->isVisibleTo(dialog.get()));

    plat::MessageBoxRecorder boxes;
    // The click runs the whole wizard and returns when the entry is in the list, so the checks can
    // follow directly.
    dialog->GetItem<QAbstractButton>(D::kAddInternetMap)->click();
    ASSERT_EQ(dialog->GetList()->count(), 1);
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes().back().text, LoadResString(7624));
    // This pointer is used through the edit and the reload below: both must change or keep this
    // same object, not put a new one in its place. It is not used after the removal.
    CBackgroundEntry* entry = dialog->SelectedInternetEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetServiceUrl(), QString::fromStdString(m_server.Url("/wms")));
    EXPECT_EQ(entry->GetServiceCoordSys(), QStringLiteral("EPSG:4326"));
    EXPECT_EQ(entry->GetServiceLayers().contains(QStringLiteral("fields")), false);
    EXPECT_EQ(dialog->GetList()->GetState(0), CCheckListCtrl::kTicked);
    EXPECT_EQ(dialog->GetDlgItemText(D::kCoordSysText), QStringLiteral("EPSG:4326"));
    EXPECT_EQ(dialog->GetDlgItemText(D::kLayersText), entry->GetLayerSummary());
    EXPECT_EQ(dialog->GetDlgItemText(CBackgroundFilesDlg::kCoordSysId), LoadResString(785));
    EXPECT_TRUE(dialog->GetDlgItem(D::kSaveImage)->isVisibleTo(dialog.get()));
    if (const QByteArray folder = qgetenv("VELMOR_SCREENSHOT_DIR"); !folder.isEmpty()) {
        EXPECT_TRUE(dialog->grab().save(QString::fromLocal8Bit(folder)
                                        + QStringLiteral("/internet-backgrounds.png")));
    }
    {
        // Stored at once, with the service's values.
        CBackgroundEntryList stored(kVelmor, m_store);
        stored.LoadFromRegistry();
        ASSERT_EQ(stored.GetCount(), 1U);
        // A cast of a reference: an entry of another type would throw and fail the test here.
        auto& again = dynamic_cast<CBackgroundEntry&>(stored.At(0));
        EXPECT_EQ(again.kind, background_kind::kInternet);
        EXPECT_EQ(again.GetServiceLayers(), entry->GetServiceLayers());
        // The extent has to be stored too, since a dialog opened later on the registry needs it to
        // propose an image area.
        EXPECT_FALSE(again.GetServiceExtent().IsEmpty());
    }

    // The same server again updates its row: no second row, no warning.
    const auto added = [&boxes] {
        return std::count_if(boxes.Boxes().begin(), boxes.Boxes().end(),
                             [](const auto& box) { return box.text == LoadResString(7624); });
    };
    ASSERT_EQ(added(), 1);
    dialog->SetWizardRunner([this](CWebWizard& wizard) {
        // The same URL: the stub answers the capabilities once more.
        m_server.ThenRespond(LoopbackHttpServer::Response(200, "text/xml", Capabilities()));
        return RunNewMap(wizard);
    });
    dialog->AddInternetMap();
    EXPECT_EQ(dialog->GetList()->count(), 1);
    EXPECT_EQ(added(), 1);

    // Editing opens on the layers page; "roads" alone is kept.
    dialog->SetWizardRunner([](CWebWizard& wizard) {
        EXPECT_EQ(wizard.startId(), ids::kLayersPage);
        wizard.show();
        auto* layers = dynamic_cast<CLayersListPage*>(wizard.page(ids::kLayersPage));
        for (int i = 0; i < layers->List()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = layers->List()->topLevelItem(i);
            row->setCheckState(0, row->text(0).contains(QStringLiteral("oads")) ? Qt::Checked
                                                                                : Qt::Unchecked);
        }
        wizard.button(QWizard::FinishButton)->click();
        return wizard.result();
    });
    // Editing asks the server for its capabilities again, so it needs an answer of its own in the
    // queue.
    m_server.ThenRespond(LoopbackHttpServer::Response(200, "text/xml", Capabilities()));
    dialog->GetItem<QAbstractButton>(D::kEditInternetMap)->click();
    EXPECT_EQ(entry->GetServiceLayers(), QStringLiteral("roads"));
    // A change announced elsewhere reloads the list: the entry stays, with
    // its proxy, and stays selected.
    CMapServerProxy* const proxy = entry->GetProxy();
    dialog->ReloadList();
    ASSERT_EQ(dialog->SelectedInternetEntry(), entry);
    EXPECT_EQ(entry->GetProxy(), proxy);

    // Save image: the area dialog, a file name, then the download tool.
    dialog->SetImageAreaRunner([](CImageAreaDialog& area) {
        EXPECT_TRUE(area.Create());
        area.SetDlgItemText(CImageAreaDialog::kScale, QStringLiteral("1:50000"));
        area.GetItem<QAbstractButton>(plat::ui::IDC_OK)->click();
        EXPECT_EQ(area.result(), plat::ui::IDC_OK) << area.GetImageWidth();
        return area.result() == plat::ui::IDC_OK;
    });
    // The space and the umlaut are there on purpose: the path must arrive whole, as UTF-8, in the
    // info file.
    QString image = m_infoFolder + QStringLiteral("/Karte mit Ümlaut.jpg");
    dialog->SetImageChooser([&image](QWidget*, const QString&, const QString& name) {
        EXPECT_FALSE(name.isEmpty());
        return image;
    });
    const QByteArray path = qgetenv("PATH");
    const QString tools = velmor::test::MakeTempDir(QStringLiteral("inettools"));
    // PATH now holds just an empty folder, so the download tool cannot be found on the first
    // attempt, whatever is installed on the machine. The setting holds for the whole process and
    // is put back only after the second click, which needs it to find the stub.
    qputenv("PATH", QFile::encodeName(tools));
    tRecordingLauncher launcher;
    // From here to the end of the test, a program started through the launcher service reaches the
    // recorder.
    const plat::ServiceScope<tShellLauncher> launcherScope(launcher);
    const std::size_t before = boxes.Boxes().size();
    ASSERT_NE(dialog->SelectedInternetEntry(), nullptr);
    ASSERT_TRUE(dialog->GetDlgItem(D::kSaveImage)->isEnabled());
    // First attempt, without the tool: one box that names it, and no info file may remain in the
    // folder.
    dialog->GetItem<QAbstractButton>(D::kSaveImage)->click();
    ASSERT_EQ(boxes.Boxes().size(), before + 1);
    EXPECT_EQ(boxes.Boxes().back().text, LoadResString(7721).arg(QStringLiteral("wvwebget")));
    EXPECT_TRUE(
        QDir(m_infoFolder).entryList(QStringList{QStringLiteral("WDVWebMapInfo*")}).isEmpty());

    QFile stub(tools + QStringLiteral("/wvwebget"));
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write("#!/bin/sh\nexit 0\n");
    stub.close();
    // A newly written file is not executable, and without this bit the search along PATH would
    // pass it over. The script is never run, since the recorder takes the start.
    ASSERT_TRUE(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    dialog->GetItem<QAbstractButton>(D::kSaveImage)->click();
    qputenv("PATH", path);
    // The tool gets a single argument, the path of the info file; everything else it needs to know
    // is in that file.
    ASSERT_EQ(launcher.arguments.size(), 1);
    QFile info(launcher.arguments[0]);
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    // Lines end in two carriage returns and a line feed. Splitting at the line feed leaves the two
    // carriage returns on each line, so they appear in the expected texts and are trimmed before
    // numbers are read.
    const QList<QByteArray> lines = info.readAll().split('\n');
    // Index 12 is the highest one read below, so at least 13 lines must be there.
    ASSERT_GE(lines.size(), 13);
    EXPECT_EQ(lines[0], "OpenGIS\r\r");
    EXPECT_EQ(lines[4], "roads\r\r");
    EXPECT_EQ(lines[5], image.toUtf8() + "\r\r");
    EXPECT_EQ(lines[12], kVelmor.toUtf8() + "\r\r");
    // The area in degrees inside the service's.
    EXPECT_GE(lines[6].trimmed().toDouble(), 7.0 - 1e-6);
    // The limit of 7.4 is that of the "roads" layer; the layers chosen at first reach 7.9. The
    // area has therefore followed the edit.
    EXPECT_LE(lines[8].trimmed().toDouble(), 7.4 + 1e-6);

    // Remove: gone from the dialog and the registry.
    dialog->GetItem<QAbstractButton>(CBackgroundFilesDlg::kRemoveId)->click();
    EXPECT_EQ(dialog->GetList()->count(), 0);
    // A new list reads the store again, so this checks the registry and not what the dialog still
    // has in memory.
    CBackgroundEntryList stored(kVelmor, m_store);
    stored.LoadFromRegistry();
    EXPECT_EQ(stored.GetCount(), 0U);
}

TEST_F(InternetBackgroundDlgTest, SaveImageProposesThePartOfTheViewInTheService)
{
    // Added through the wizard, stored, and the dialog opened again on what
    // the registry holds.
    m_server.ThenRespond(LoopbackHttpServer::Response(200, "text/xml", Capabilities()));
    {
        // The block destroys the first dialog and its list before the second pair is made, so the
        // registry alone carries the entry across.
        CBackgroundEntryList list(kVelmor, m_store);
        auto dialog = Open(list);
        dialog->SetWizardRunner([this](CWebWizard& wizard) { return RunNewMap(wizard); });
        plat::MessageBoxRecorder boxes;
        dialog->AddInternetMap();
        ASSERT_EQ(dialog->GetList()->count(), 1);
    }
    CBackgroundEntryList list(kVelmor, m_store);
    auto dialog = Open(list);
    // Saving works on the selected entry, so the row is selected explicitly in the newly opened
    // dialog.
    dialog->GetList()->SelectItem(0);
    ASSERT_NE(dialog->SelectedInternetEntry(), nullptr);

    // The Map shows 7.5 to 8.5 east, 50.8 to 51.3 north; the service's
    // layers (all but "fields") cover 7.0 to 7.9 east, 50.5 to 51.0 north.
    constexpr double kDegree = std::numbers::pi / 180;
    // The callback fills in the view in radians together with the system it is in; returning true
    // says that there is a view to use.
    dialog->SetViewExtent([](tExtents& view, CtCoordinateSystem& system) {
        view.Set(7.5 * kDegree, 50.8 * kDegree, 8.5 * kDegree, 51.3 * kDegree);
        system = CtCoordinateSystem::FromEpsg(4326);
        return true;
    });
    // The checks sit inside the runner, and would be skipped unnoticed if the dialog never called
    // it; this flag shows that it did.
    bool opened = false;
    dialog->SetImageAreaRunner([&opened](CImageAreaDialog& area) {
        opened = true;
        EXPECT_TRUE(area.Create());
        // Latitude first, the south-west corner before the north-east one. The proposal is the
        // overlap of view and service: the larger of the lower limits, 50.8 and 7.5, and the
        // smaller of the upper limits, 51.0 and 7.9.
        const double corners[2][2] = {{50.8, 7.5}, {51.0, 7.9}};
        for (int i = 0; i < 2; ++i) {
            double latitude = 0;
            double longitude = 0;
            double height = 0;
            EXPECT_TRUE(area.GetPanel(i)->GetStoredPosition().GetSystemLatLongHeight(
                latitude, longitude, height));
            EXPECT_NEAR(latitude / kDegree, corners[i][0], 1e-7) << i;
            EXPECT_NEAR(longitude / kDegree, corners[i][1], 1e-7) << i;
        }
        // Read from the dialog, so the comparison holds for whatever resolution it starts with.
        double dpi = 0;
        EXPECT_TRUE(area.ReadResolution(dpi));
        int width = 0;
        int height = 0;
        // Works out the size again from the dialog's own scale, resolution and corners. Equal
        // numbers show that the displayed size was computed after the proposed corners were in
        // place.
        EXPECT_TRUE(CImageAreaDialog::ComputeSize(
            area.GetScale().GetPaper(), area.GetScale().GetGround(),
            CImageAreaDialog::kInchesPerMetre * dpi, area.GetPanel(0)->GetStoredPosition(),
            area.GetPanel(1)->GetStoredPosition(), width, height));
        EXPECT_EQ(area.GetImageWidth(), width);
        EXPECT_EQ(area.GetImageHeight(), height);
        // About 28 by 22 km: a sane start, near 2 MB at screen resolution.
        EXPECT_GT(width, 32);
        EXPECT_GT(height, 32);
        EXPECT_LE(area.GetEstimate(), 2097152.0);
        if (const QByteArray folder = qgetenv("VELMOR_SCREENSHOT_DIR"); !folder.isEmpty()) {
            EXPECT_TRUE(area.grab().save(QString::fromLocal8Bit(folder)
                                         + QStringLiteral("/image-area-proposed.png")));
        }
        // Ends the save here, as a cancelled dialog would, so this test needs neither a file
        // chooser nor a launcher.
        return false;
    });
    dialog->SaveInternetMapImage();
    EXPECT_TRUE(opened);
}
