#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundListChanges.h"
#include "backgrounds/ui/BackgroundFilesDialog.h"
#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "comui/app/LibraryServices.h"
#include "comui/app/Registry.h"
#include "comui/coord/CoordSysStore.h"
#include "core/messages/ResString.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/fastbackdrop/FastBackdropWriter.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

using velmor::test::FixtureDir;
using velmor::test::MakeTempDir;
using velmor::test::WriteFile;

const QString kVelmor = QStringLiteral("Velmor");

/// The program's strings; a registry of the test's own.
class BackgroundFilesDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("VELMOR_RESOURCE_DIR", qgetenv("VELMOR_SOURCE_DIR") + "/src/resources/data");
        ASSERT_TRUE(m_modules.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                                   &CtModuleState::Application()));
        const QString given = qEnvironmentVariable("VELMOR_TEST_STORE");
        m_storePath = given.isEmpty()
                          ? MakeTempDir(QStringLiteral("bgfiles")) + QStringLiteral("/reg.txt")
                          : given;
        m_store = std::make_unique<plat::RegistryStore>(m_storePath);
    }
    void TearDown() override { qunsetenv("VELMOR_RESOURCE_DIR"); }

    /// A dialog over a list read from the test's registry, opened modeless.
    std::unique_ptr<CBackgroundFilesDlg> Open(
        CBackgroundEntryList& list,
        const CtCoordinateSystem& current = CtCoordinateSystem::FromEpsg(4326))
    {
        list.LoadFromRegistry();
        auto dialog = std::make_unique<CBackgroundFilesDlg>(
            list, m_coordSysStore, current, m_policy, 4147, 11, 7000, QString(), false, nullptr);
        dialog->SetSystemChooser([this](QWidget*, const CtCoordinateSystem& offered) {
            m_offered = offered;
            return m_answer ? std::make_unique<CtCoordinateSystem>(*m_answer) : nullptr;
        });
        EXPECT_TRUE(dialog->Create());
        return dialog;
    }
    static QStringList Rows(const CBackgroundFilesDlg& dialog)
    {
        QStringList rows;
        for (int i = 0; i < dialog.GetList()->count(); ++i) {
            rows << dialog.GetList()->item(i)->text();
        }
        return rows;
    }

    CtLibraryServices m_services;
    CtResourceModules m_modules;
    CtCoordSysStore m_coordSysStore;
    tAcceptAllPolicy m_policy;
    QString m_storePath;
    std::unique_ptr<plat::RegistryStore> m_store;
    std::optional<CtCoordinateSystem> m_answer;
    CtCoordinateSystem m_offered;
};

/// A Dudu Dedezare file of one point, with or without a system.
QString WriteBackdrop(const QString& path, bool withSystem)
{
    tBackdropDisplayList list;
    QBuffer bytes;
    bytes.open(QIODevice::ReadWrite);
    tFastBackdropWriter writer(bytes, list, nullptr, false, true);
    if (withSystem) {
        writer.SetOwnerData(CtCoordinateSystem::FromEpsg(4326).ToRegistryText().toUtf8());
    }
    static_cast<void>(writer.Write());
    WriteFile(path, bytes.data());
    return path;
}

TEST_F(BackgroundFilesDialog, AddRemoveTickAndSystemsAsTheUserDoesThem)
{
    // All in one folder: the dialog adds in the order of the paths, and the
    // rows below are counted in that order wherever the test folder lies.
    const QString dir = MakeTempDir(QStringLiteral("bgadd"));
    const QString shpDir = FixtureDir(QStringLiteral("backgrounds/shp/generated/ogr2ogr"));
    for (const char* part : {".shp", ".shx", ".dbf", ".prj", ".cpg"}) {
        QFile::copy(shpDir + "/pts" + part, dir + "/pts" + part);
    }
    const QString shp = dir + "/pts.shp";
    const QString dxf = dir + "/roads.dxf";
    QFile::copy(FixtureDir(QStringLiteral("readers/dxf")) + "/generated__shpdxf_lines.dxf", dxf);
    const QString fbk = WriteBackdrop(dir + "/cached.fbk", true);
    const QString bare = WriteBackdrop(dir + "/bare.fbk", false);
    const QString lying = dir + "/image.tif";  // a shapefile by its bytes
    QFile::copy(shpDir + "/pts.shp", lying);

    CBackgroundEntryList list(kVelmor, *m_store);
    const std::uint64_t countBefore = tBackgroundListChanges::Read();
    auto dialog = Open(list);
    EXPECT_FALSE(dialog->IsReadOnly());
    {
        plat::MessageBoxRecorder boxes;
        dialog->AddPaths({shp, dxf, fbk, bare, lying});
        // The bare file is refused by name; one warning for the files
        // without a system of their own.
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(bare));
        EXPECT_EQ(boxes.Boxes()[1].text, LoadResString(7624));
    }
    ASSERT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(Rows(*dialog).size(), 4);
    const struct
    {
        QString path;
        int kind;
        int units;
    } expected[] = {{fbk, 8, 1}, {lying, 6, 1}, {shp, 6, 1}, {dxf, 3, 1}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.path.toStdString());
        EXPECT_TRUE(Rows(*dialog).contains(e.path));
        for (std::size_t i = 0; i < list.GetCount(); ++i) {
            if (list.At(i).fileName == e.path) {
                EXPECT_EQ(list.At(i).kind, e.kind);
                EXPECT_EQ(list.At(i).units, e.units);
                EXPECT_EQ(dialog->GetList()->GetState(static_cast<int>(i)),
                          CCheckListCtrl::kTicked);
            }
        }
    }
    EXPECT_TRUE(dialog->IsChanged());
    EXPECT_FALSE(dialog->GetDlgItem(plat::ui::IDC_CANCEL)->isEnabled());
    EXPECT_NE(tBackgroundListChanges::Read(), countBefore);
    {
        CBackgroundEntryList saved(kVelmor, *m_store);
        saved.LoadFromRegistry();
        EXPECT_EQ(saved.GetCount(), 4u);
    }

    // An added file already listed: selected and ticked, no new row.
    bool refused = false;
    static_cast<void>(dialog->GetList()->ToggleCheck(0, refused));
    list.At(0).shown = false;
    dialog->AddPaths({list.At(0).fileName});
    EXPECT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(dialog->GetList()->GetState(0), CCheckListCtrl::kTicked);
    EXPECT_EQ(dialog->GetList()->GetFirstSelected(), 0);

    // Space toggles the selected rows; the record follows.
    dialog->GetList()->SelectItem(-1);
    dialog->GetList()->SelectItem(1);
    dialog->GetList()->SelectItem(3);
    QTest::keyClick(dialog->GetList(), Qt::Key_Space);
    EXPECT_FALSE(list.At(1).shown);
    EXPECT_FALSE(list.At(3).shown);
    EXPECT_TRUE(list.At(2).shown);

    // A system for the selected shapefile and drawing (not for the cache).
    dialog->GetList()->SelectItem(-1);
    dialog->GetList()->SelectItem(1);
    dialog->GetList()->SelectItem(2);
    EXPECT_TRUE(dialog->GetDlgItem(CBackgroundFilesDlg::kCoordSysId)->isEnabled());
    m_answer = CtCoordinateSystem::Utm(32, true);
    dialog->OnCoordinateSystem();
    EXPECT_TRUE(list.At(1).GetCoordinateSystem()->Equals(*m_answer));
    EXPECT_EQ(list.At(1).units, 0);
    dialog->GetList()->SelectItem(0);
    EXPECT_FALSE(dialog->GetDlgItem(CBackgroundFilesDlg::kCoordSysId)->isEnabled());

    // Remove rows 1 and 3: exactly those.
    const QString keep0 = list.At(0).fileName;
    const QString keep2 = list.At(2).fileName;
    dialog->GetList()->SelectItem(-1);
    dialog->GetList()->SelectItem(1);
    dialog->GetList()->SelectItem(3);
    QTest::keyClick(dialog->GetList(), Qt::Key_Delete);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.At(0).fileName, keep0);
    EXPECT_EQ(list.At(1).fileName, keep2);
    EXPECT_EQ(Rows(*dialog), (QStringList{keep0, keep2}));

    // Escape is Cancel, and Cancel is off after the changes: the dialog
    // stays, and OK ends it.
    dialog->show();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
    dialog->GetItem<QAbstractButton>(plat::ui::IDC_OK)->click();
    EXPECT_EQ(dialog->result(), plat::ui::IDC_OK);
}

// A projected file is added in the units the user shows coordinates in,
// read afresh at every add; a system chosen for it brings its own.
TEST_F(BackgroundFilesDialog, ProjectedFilesTakeTheCoordinatesUnitsSetting)
{
    const QString dir = MakeTempDir(QStringLiteral("bgunits"));
    const QString first = dir + "/a.dxf";
    const QString second = dir + "/b.dxf";
    for (const QString& to : {first, second}) {
        ASSERT_TRUE(QFile::copy(
            FixtureDir(QStringLiteral("readers/dxf")) + "/generated__shpdxf_lines.dxf", to));
    }
    CtRegistry settings(QStringLiteral("Wendelmoor"), QString(), *m_store);
    const auto setUnits = [&](int code) {
        EXPECT_TRUE(
            settings.SetInt(QStringLiteral("Common\\Units"), QStringLiteral("Coordinates"), code));
    };
    CBackgroundEntryList list(kVelmor, *m_store);
    auto dialog = Open(list, CtCoordinateSystem::Utm(32, true));
    plat::MessageBoxRecorder boxes;  // 7624: the drawings have no system
    setUnits(3);                     // US survey feet
    dialog->AddPaths({first});
    setUnits(1);  // international feet
    dialog->AddPaths({second});
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.At(0).units, 3);
    EXPECT_EQ(list.At(1).units, 1);

    const struct
    {
        CtCoordinateSystem chosen;
        int units;
    } chosen[] = {
        {CtCoordinateSystem::FromEpsg(2263), 3},  // a system in US survey feet
        {CtCoordinateSystem::Utm(33, true), 0},
        {CtCoordinateSystem::FromEpsg(4326), 1},  // degrees
    };
    for (const auto& c : chosen) {
        SCOPED_TRACE(c.chosen.GetEpsgCode());
        dialog->GetList()->SelectItem(-1);
        dialog->GetList()->SelectItem(1);
        m_answer = c.chosen;
        dialog->OnCoordinateSystem();
        EXPECT_EQ(list.At(1).units, c.units);
    }
    EXPECT_EQ(list.At(0).units, 3);
}

TEST_F(BackgroundFilesDialog, ARecordWithoutSystemCannotBeTicked)
{
    {
        CBackgroundEntryList writer(kVelmor, *m_store);
        writer.Append(writer.CreateRecord(QStringLiteral("/maps/none.dxf"), true));
        ASSERT_TRUE(writer.SaveToRegistry());
    }
    CBackgroundEntryList list(kVelmor, *m_store);
    auto dialog = Open(list);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_FALSE(list.At(0).shown);  // not selectable: not shown
    EXPECT_EQ(dialog->GetList()->GetState(0), CCheckListCtrl::kUnticked);
    dialog->GetList()->SelectItem(0);
    dialog->ToggleSelected();
    EXPECT_EQ(dialog->GetList()->GetState(0), CCheckListCtrl::kUnticked);
    EXPECT_FALSE(list.At(0).shown);
}

// The other process of the two-process test: a second dialog.
TEST_F(BackgroundFilesDialog, ChildSecondDialogIsReadOnlyAndFollows)
{
    if (!velmor::test::IsChildProcess()) {
        GTEST_SKIP() << "child of ASecondProcessWatchesTheFirstAndEditsAfterItDies";
    }
    const QString mode = qEnvironmentVariable("VELMOR_TEST_MODE");
    const QString ready = qEnvironmentVariable("VELMOR_TEST_READY");
    CBackgroundEntryList list(kVelmor, *m_store);
    plat::MessageBoxRecorder boxes;
    auto dialog = Open(list);
    if (mode == QStringLiteral("hold")) {
        // The editor that is killed: hold the lock until then.
        ASSERT_FALSE(dialog->IsReadOnly());
        WriteFile(ready, "ready");
        // Held until the parent kills this process. The lock is the
        // system's (a file lock): nothing here needs the event loop. Should
        // the parent end first, its end closes this process's standard
        // input, and the wait ends with it.
        char byte = 0;
        ssize_t got = 0;
        do {
            got = ::read(STDIN_FILENO, &byte, 1);
        } while (got > 0 || (got < 0 && errno == EINTR));
        return;
    }
    ASSERT_TRUE(dialog->IsReadOnly());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, LoadResString(4143));
    EXPECT_FALSE(dialog->GetDlgItem(CBackgroundFilesDlg::kAddId)->isEnabled());
    EXPECT_FALSE(dialog->GetDlgItem(CBackgroundFilesDlg::kRemoveId)->isEnabled());
    const int before = dialog->GetList()->count();
    WriteFile(ready, "ready");
    // The first dialog's addition shows within a second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->GetList()->count() == before + 1; },
                                velmor::test::kWindowWait));
}

TEST_F(BackgroundFilesDialog, ASecondProcessWatchesTheFirstAndEditsAfterItDies)
{
    const QString dir = MakeTempDir(QStringLiteral("bgtwo"));
    const QString ready = dir + QStringLiteral("/ready");
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("VELMOR_TEST_STORE"), m_storePath);
    extra.insert(QStringLiteral("VELMOR_TEST_READY"), ready);
    const auto waitReady = [&](QProcess& child) {
        return QTest::qWaitFor(
                   [&] { return QFile::exists(ready) || child.state() == QProcess::NotRunning; },
                   30000)
               && QFile::exists(ready);
    };
    {
        CBackgroundEntryList list(kVelmor, *m_store);
        auto editor = Open(list);
        ASSERT_FALSE(editor->IsReadOnly());
        const std::unique_ptr<QProcess> child = velmor::test::StartChildTest(
            QStringLiteral("BackgroundFilesDialog.ChildSecondDialogIsReadOnlyAndFollows"), extra);
        ASSERT_TRUE(waitReady(*child));
        const QString shp =
            FixtureDir(QStringLiteral("backgrounds/shp/generated/ogr2ogr")) + "/polys.shp";
        plat::MessageBoxRecorder boxes;
        editor->AddPaths({shp});
        ASSERT_TRUE(child->waitForFinished(30000));
        EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    }
    // An editor killed with SIGKILL leaves the lock free.
    QFile::remove(ready);
    extra.insert(QStringLiteral("VELMOR_TEST_MODE"), QStringLiteral("hold"));
    const std::unique_ptr<QProcess> holder = velmor::test::StartChildTest(
        QStringLiteral("BackgroundFilesDialog.ChildSecondDialogIsReadOnlyAndFollows"), extra);
    ASSERT_TRUE(waitReady(*holder));
    ::kill(static_cast<pid_t>(holder->processId()), SIGKILL);
    ASSERT_TRUE(holder->waitForFinished(30000));
    CBackgroundEntryList list(kVelmor, *m_store);
    plat::MessageBoxRecorder boxes;
    auto next = Open(list);
    EXPECT_FALSE(next->IsReadOnly());
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace

namespace {

/// The dialog with a few rows, shown on a real X server and kept as a PNG
/// in the build tree (CTest backgrounds-xvfb).
TEST_F(BackgroundFilesDialog, ScreenWithRowsOfEachState)
{
    const QByteArray folder = qgetenv("VELMOR_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        GTEST_SKIP() << "run by the backgrounds-xvfb test";
    }
    {
        CBackgroundEntryList writer(kVelmor, *m_store);
        writer.Append(writer.CreateRecord(QStringLiteral("/maps/no system.dxf"), true));
        ASSERT_TRUE(writer.SaveToRegistry());
    }
    CBackgroundEntryList list(kVelmor, *m_store);
    auto dialog = Open(list);
    plat::MessageBoxRecorder boxes;
    const QString shp = FixtureDir(QStringLiteral("backgrounds/shp/generated/ogr2ogr"));
    dialog->AddPaths({shp + "/pts.shp", shp + "/polys.shp"});
    dialog->GetList()->SelectItem(-1);
    dialog->GetList()->SelectItem(1);
    dialog->ToggleSelected();  // polys unticked
    dialog->GetList()->SelectItem(-1);
    dialog->GetList()->SelectItem(2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), velmor::test::kWindowWait));
    EXPECT_TRUE(dialog->grab().save(QString::fromLocal8Bit(folder)
                                    + QStringLiteral("/background-files.png")));
}

}  // namespace
