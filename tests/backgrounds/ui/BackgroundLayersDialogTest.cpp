/*
 * These tests run CBackgroundLayersDlg over a CLayerStyleTable and check the table, the list rows
 * or the painted pixels. The fixture fills the table with five layers, and RunWith opens the
 * dialog modally while a callback presses keys and buttons from inside its loop. The line and
 * symbol pickers are replaced by ones that record their arguments and answer at once, and the
 * previews by solid colour fills. The last two tests fill tables of their own, from a DXF drawing
 * and from a style file, and save a picture of the dialog.
 */
#include "backgrounds/LayerItems.h"
#include "backgrounds/LayerStyles.h"
#include "backgrounds/kinds/DxfKind.h"
#include "backgrounds/ui/BackgroundLayersDialog.h"
#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "comui/app/LibraryServices.h"
#include "core/messages/ResString.h"
#include "graphics/paint/FontSpec.h"
#include "gui/ColourPickerDialog.h"
#include "gui/StylePickers.h"
#include "gui/SymbolPreviews.h"
#include "mapview/artists/MapDisplayList.h"
#include "mapview/symbology/NamedFeature.h"
#include "readers/dxf/DXFImporter.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

/// Pickers that record their calls and answer as told.
struct tRecordingPickers final : tStylePickers
{
    bool PickLineStyle(QWidget* /*parent*/,
                       const QString& caption,
                       const tColor& colour,
                       bool joinPositions,
                       int width,
                       LineChoice& choice) override
    {
        // The arguments are kept before the answer is given, so a test can check what the dialog
        // offered as well as what it did with the reply.
        lineCalls.push_back({caption, colour, joinPositions, width});
        choice = lineAnswer;
        // True stands for a choice the user confirmed, so the dialog goes on to apply it.
        return true;
    }
    bool PickSymbol(QWidget* /*parent*/,
                    const QString& caption,
                    int symbolNumber,
                    int& chosen) override
    {
        symbolCalls.emplace_back(caption, symbolNumber);
        chosen = symbolAnswer;
        return true;
    }

    // PickLineStyle fills this by position, so the order of the fields must match its braces.
    struct LineCall
    {
        QString caption;
        tColor colour;
        bool join;
        int width;
    };
    std::vector<LineCall> lineCalls;
    std::vector<std::pair<QString, int>> symbolCalls;
    // Palette colour 10, line flag off and width 4, each different from what the edited rows start
    // with or checked after the edit.
    LineChoice lineAnswer{10, false, 4};
    // Counted from 0, so the entries end up with symbol number 7.
    int symbolAnswer = 6;
};

/// Symbols blue, lines red, filling the area they are given.
struct tPlainPreviews final : tSymbolPreviews
{
    [[nodiscard]] bool HasSymbolBitmaps() const override { return true; }
    void DrawPreview(QPainter& painter, const QRect& area, const tNamedFeature& style) override
    {
        // A solid fill up to the edges lets the pixel test find exactly where each preview box
        // begins and ends.
        painter.fillRect(area, style.GetType() == 2 ? Qt::blue : Qt::red);
    }
};

void Click(plat::ui::Dialog& dialog, int id)
{
    // QAbstractButton::click does nothing on a disabled button and otherwise runs the handlers
    // before it returns, so the next statement sees their effect.
    dialog.GetItem<QAbstractButton>(id)->click();
}

/// Selects exactly the rows, the caret on the first.
void Select(CBackgroundLayerList& list, const std::vector<int>& rows)
{
    // setSelected only adds rows, so whatever an earlier step selected has to go first.
    list.clearSelection();
    for (const int row : rows) {
        list.item(row)->setSelected(true);
    }
    // NoUpdate moves the caret without touching the selection just made. With no rows the caret
    // goes to row 0, which stays unselected.
    list.setCurrentRow(rows.empty() ? 0 : rows.front(), QItemSelectionModel::NoUpdate);
}

class BackgroundLayersDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the module is loaded, which needs the resource folder.
        qputenv("VELMOR_RESOURCE_DIR", qgetenv("VELMOR_SOURCE_DIR") + "/src/resources/data");
        ASSERT_TRUE(m_modules.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                                   &CtModuleState::Application()))
            << m_modules.GetLastError().toStdString();
        // The layers go in out of order on purpose of no row number: the table sorts them, and the
        // second number of the key weighs more than the first. Text (3, 2) therefore comes before
        // Lakes (2, 6).
        Add(tLayerKey(0, 0, u"Wells"_qs, false), true);
        Add(tLayerKey(1, 2, u"Roads"_qs, false), false);
        Add(tLayerKey(2, 6, u"Lakes"_qs, false), true);
        Add(tLayerKey(3, 2, u"Text"_qs, false), true);
        Add(tLayerKey(0, 13, u"Towers"_qs, false), true);
        // A start in this mode makes a later switch to another one visible.
        m_table.SetMode(CLayerStyleTable::kAllShown);
    }
    void TearDown() override { qunsetenv("VELMOR_RESOURCE_DIR"); }

    void Add(const tLayerKey& key, bool visible)
    {
        std::unique_ptr<tLayerStyle> entry = MakeLayerStyle(key, visible);
        entry->inUse = true;
        // The table owns the entry from here on. A failed assertion leaves only this helper, not
        // the SetUp that called it.
        ASSERT_TRUE(m_table.Insert(std::move(entry)));
    }

    /// Runs the dialog modally, driven by `drive` once its loop runs.
    int RunWith(const std::function<void(CBackgroundLayersDlg&)>& drive)
    {
        CBackgroundLayersDlg dialog(nullptr, m_table, m_previews, m_pickers);
        // The timer is queued before the loop exists and fires once DoModal runs it, while the
        // dialog is still alive on this stack. The callback must end the dialog, or DoModal does
        // not return.
        QTimer::singleShot(0, [&dialog, drive] { drive(dialog); });
        return dialog.DoModal();
    }

    [[nodiscard]] tLayerStyle& Entry(int row) const
    {
        // Rows and table entries share one order, so the row number serves as the index. The
        // reference leads into the table itself, so writes through it change the stored style.
        return *m_table.EntryAt(static_cast<std::size_t>(row));
    }

    CtLibraryServices m_services;
    CtResourceModules m_modules;
    CLayerStyleTable m_table;
    tPlainPreviews m_previews;
    tRecordingPickers m_pickers;
};

// The rows in key order (kind word, then name).
constexpr int kWells = 0;   // point, RVX
// The row constants hold only for the five layers added in SetUp; another layer there can shift
// them.
constexpr int kRoads = 1;   // line, DXF, not ticked
constexpr int kText = 2;    // whole layer, DXF
constexpr int kLakes = 3;   // area, SHP
constexpr int kTowers = 4;  // point, SID

TEST_F(BackgroundLayersDialog, SpaceGivesTheSelectedRowsTheCaretRowsCheckAndTheModeAsTicked)
{
    const int answer = RunWith([](CBackgroundLayersDlg& dialog) {
        CBackgroundLayerList& list = *dialog.GetList();
        EXPECT_TRUE(dialog.IsDlgButtonChecked(3006));  // all shown
        // Text and Lakes are ticked already. If Space flipped each row by itself they would lose
        // their ticks; instead all three take the opposite of Roads and end up ticked.
        Select(list, {kRoads, kText, kLakes});         // the caret on Roads, not ticked
        QTest::keyClick(&list, Qt::Key_Space);
        for (const int row : {kRoads, kText, kLakes}) {
            EXPECT_TRUE(list.IsChecked(row)) << row;
        }
        // Changing one tick is enough to move the mode away from "all shown", without a click on
        // the button.
        EXPECT_TRUE(dialog.IsDlgButtonChecked(3005));  // as ticked now
        // Roads is ticked now, so the same key clears all three.
        QTest::keyClick(&list, Qt::Key_Space);
        for (const int row : {kRoads, kText, kLakes}) {
            EXPECT_FALSE(list.IsChecked(row)) << row;
        }
        // A row outside the selection keeps its tick.
        EXPECT_TRUE(list.IsChecked(kWells));
        Click(dialog, 3009);  // one colour
        Click(dialog, plat::ui::IDC_OK);
    });
    ASSERT_EQ(answer, plat::ui::IDC_OK);
    // The mode that button 3005 stands for, reached here through the Space key alone.
    EXPECT_EQ(m_table.GetMode(), CLayerStyleTable::kEachLayer);
    EXPECT_TRUE(m_table.IsMonochrome());
    EXPECT_FALSE(Entry(kRoads).visible);
    EXPECT_TRUE(Entry(kRoads).changed);  // ticked, then back: marked all the same
    EXPECT_FALSE(Entry(kText).visible);
    EXPECT_TRUE(Entry(kLakes).changed);
    // Rows that were not selected are not marked, even though OK was pressed and the mode changed.
    EXPECT_FALSE(Entry(kWells).changed);
    EXPECT_FALSE(Entry(kTowers).changed);
}

TEST_F(BackgroundLayersDialog, OkWithoutEditsChangesOnlyTheSwitches)
{
    RunWith([](CBackgroundLayersDlg& dialog) {
        Click(dialog, 3007);
        Click(dialog, plat::ui::IDC_OK);
    });
    EXPECT_EQ(m_table.GetMode(), CLayerStyleTable::kAllHidden);
    for (std::size_t i = 0; i < m_table.GetCount(); ++i) {
        // Hiding everything is a matter of the mode; the entries themselves are not marked as
        // edited.
        EXPECT_FALSE(Entry(i).changed) << i;
    }
}

TEST_F(BackgroundLayersDialog, TheStyleButtonFollowsTheKindsSelected)
{
    RunWith([](CBackgroundLayersDlg& dialog) {
        CBackgroundLayerList& list = *dialog.GetList();
        auto* button = dialog.GetItem<QAbstractButton>(CBackgroundLayersDlg::kStyleId);
        struct Case
        {
            std::vector<int> rows;
            bool enabled;
            // Read only for the cases that enable the button.
            int text;
        };
        // The lower half stays where it is whatever the caption says; OK
        // and Cancel are as wide as each other.
        const auto lower = [&dialog] {
            std::vector<QRect> rects;
            for (const int id : {CBackgroundLayersDlg::kStyleId, 3005, 3008, plat::ui::IDC_OK,
                                 plat::ui::IDC_CANCEL}) {
                rects.push_back(dialog.GetDlgItem(id)->geometry());
            }
            return rects;
        };
        // Pending layout work has to finish before the first measurement, or the later ones would
        // be compared with positions that were not final.
        QCoreApplication::processEvents();
        const std::vector<QRect> first = lower();
        EXPECT_EQ(dialog.GetDlgItem(plat::ui::IDC_OK)->width(),
                  dialog.GetDlgItem(plat::ui::IDC_CANCEL)->width());
        // Points go together, and so do lines and areas, each group with its own caption. An empty
        // selection, a point with a line, or anything with a whole layer leaves the button
        // disabled.
        for (const Case& c :
             {Case{{}, false, 0}, Case{{kWells, kRoads}, false, 0}, Case{{kRoads, kText}, false, 0},
              Case{{kWells, kTowers}, true, 5464}, Case{{kRoads, kLakes}, true, 5465}}) {
            SCOPED_TRACE(c.rows.size());
            Select(list, c.rows);
            EXPECT_EQ(button->isEnabled(), c.enabled);
            if (c.enabled) {
                EXPECT_EQ(button->text(), LoadResString(c.text));
            }
            // A new caption may ask for a new layout, which has to run before the positions are
            // compared.
            QCoreApplication::processEvents();
            EXPECT_EQ(lower(), first);
        }
        dialog.EndDialog(plat::ui::IDC_CANCEL);
    });
}

TEST_F(BackgroundLayersDialog, ThePickersEditTheSelectedEntriesOfTheirKind)
{
    // The reference is taken before the dialog runs and read after it, so the test relies on the
    // entry being edited in place and not replaced.
    auto& lakes = dynamic_cast<tAreaLayerStyle&>(Entry(kLakes));
    lakes.fillColour = tColor(1, 2, 3);
    RunWith([](CBackgroundLayersDlg& dialog) {
        Select(*dialog.GetList(), {kRoads, kLakes});
        Click(dialog, CBackgroundLayersDlg::kStyleId);
        // The caret is put on Towers, yet the picker is expected to open for Wells: the order in
        // the list decides, not the caret.
        Select(*dialog.GetList(), {kTowers, kWells});
        Click(dialog, CBackgroundLayersDlg::kStyleId);
        Click(dialog, plat::ui::IDC_OK);
    });
    // Two rows were selected but the picker ran once; its single answer goes to both.
    ASSERT_EQ(m_pickers.lineCalls.size(), 1u);
    EXPECT_EQ(m_pickers.lineCalls[0].caption, u"Roads"_qs);
    EXPECT_TRUE(m_pickers.lineCalls[0].join);
    EXPECT_EQ(m_pickers.lineCalls[0].width, 1);
    const tColor picked = CColourPickerDialog::GetPaletteColour(10);
    for (const int row : {kRoads, kLakes}) {
        // The cast to a reference throws if the type does not fit, so this also requires the area
        // style of Lakes to be a line style.
        const auto& line = dynamic_cast<tLineLayerStyle&>(Entry(row));
        EXPECT_EQ(line.colour, picked);
        EXPECT_EQ(line.width, 4);
        EXPECT_FALSE(line.lineFlag);
        EXPECT_TRUE(line.changed);
    }
    // An area takes the picked colour for its fill as well as for its outline.
    EXPECT_EQ(lakes.fillColour, picked);
    ASSERT_EQ(m_pickers.symbolCalls.size(), 1u);
    // The first selected row in list order, its symbol 0-based.
    EXPECT_EQ(m_pickers.symbolCalls[0], std::make_pair(u"Wells"_qs, 0));
    // The picker counts from 0 and the entry from 1, so the answer 6 is stored as 7.
    EXPECT_EQ(dynamic_cast<tPointLayerStyle&>(Entry(kWells)).symbolNumber, 7);
    EXPECT_EQ(dynamic_cast<tPointLayerStyle&>(Entry(kTowers)).symbolNumber, 7);
}

TEST_F(BackgroundLayersDialog, RowsDrawAtTheirOffsets)
{
    RunWith([this](CBackgroundLayersDlg& dialog) {
        CBackgroundLayerList& list = *dialog.GetList();
        // A selection or a caret could paint over the background that the pixel checks compare
        // with.
        list.clearSelection();
        list.setCurrentRow(-1);
        // The viewport is grabbed, not the whole list, so that image coordinates match those of
        // visualItemRect.
        const QImage image = list.viewport()->grab().toImage();
        const QRgb base = list.palette().base().color().rgb();
        // All offsets below count from the right edge of the check box column.
        const int left =
            list.visualItemRect(list.item(0)).left() + CBackgroundLayerList::kCheckWidth;
        const auto rowTop = [&](int row) {
            return list.visualItemRect(list.item(row)).top();
        };
        // True if any pixel differs from the background. The right end x1 is excluded, and the
        // rows of pixels run from 2 to 15 below the top, clear of the row's edges.
        const auto inked = [&](int x0, int x1, int row) {
            for (int x = x0; x < x1; ++x) {
                for (int y = rowTop(row) + 2; y < rowTop(row) + 16; ++y) {
                    if (image.pixel(x, y) != base) {
                        return true;
                    }
                }
            }
            return false;
        };
        // Wells: its symbol in the square at 24; the square's edge is the
        // window colour.
        EXPECT_EQ(image.pixel(left + 24, rowTop(kWells) + 1), QColor(Qt::blue).rgb());
        // The opposite corner: the square spans 24 to 39 across and 1 to 16 down, 16 pixels each
        // way. The columns 23 and 40 beside it must be background.
        EXPECT_EQ(image.pixel(left + 39, rowTop(kWells) + 16), QColor(Qt::blue).rgb());
        EXPECT_EQ(image.pixel(left + 23, rowTop(kWells) + 9), base);
        EXPECT_EQ(image.pixel(left + 40, rowTop(kWells) + 9), base);
        // Roads: its line in the 48 by 15 box at 8.
        EXPECT_EQ(image.pixel(left + 8, rowTop(kRoads) + 9), QColor(Qt::red).rgb());
        // The last column of the box, 8 + 48 - 1 = 55.
        EXPECT_EQ(image.pixel(left + 55, rowTop(kRoads) + 9), QColor(Qt::red).rgb());
        EXPECT_EQ(image.pixel(left + 7, rowTop(kRoads) + 9), base);
        EXPECT_EQ(image.pixel(left + 56, rowTop(kRoads) + 9), base);
        // Names from 58, kinds from 158; the whole layer has no look.
        EXPECT_FALSE(inked(left, left + 57, kText));
        EXPECT_TRUE(inked(left + 58, left + 90, kRoads));
        EXPECT_TRUE(inked(left + 158, left + 180, kRoads));
        // The gap before the kind column stays empty, so the name does not run into it.
        EXPECT_FALSE(inked(left + 130, left + 157, kRoads));
        static_cast<void>(this);
        dialog.EndDialog(plat::ui::IDC_CANCEL);
    });
    EXPECT_EQ(CBackgroundLayerList::SourceKindText(13), u"SID"_qs);
    // A number outside the known kinds gives an empty text, and so does 9, which lies between
    // known ones.
    EXPECT_EQ(CBackgroundLayerList::SourceKindText(-1), QString());
    EXPECT_EQ(CBackgroundLayerList::SourceKindText(9), QString());
}

/// The layers of a drawing in its own code page, as the drawing's load adds
/// them: the rows carry their real names (the picture is kept beside the
/// test binary to be looked at).
TEST(BackgroundLayersDrawing, RowsOfACyrillicDrawing)
{
    qputenv("VELMOR_RESOURCE_DIR", qgetenv("VELMOR_SOURCE_DIR") + "/src/resources/data");
    const CtLibraryServices services;
    CtResourceModules modules;
    ASSERT_TRUE(modules.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                             &CtModuleState::Application()));
    tMapDisplayList drawing;
    CLayerStyleTable table;
    {
        // The inner block destroys the importer and the item map before the dialog opens; the
        // table alone carries the layers on.
        tDXFImporter importer(&drawing,
                              velmor::test::FixtureDir(QStringLiteral("readers/dxf/faults"))
                                  + QStringLiteral("/ezdxf__cp1251_R2000.dxf"),
                              tFontSpec(0, QStringLiteral("Arial")), tDXFReader::kRecordFlat,
                              tDXFReader::kFormatDetect, 1.0, 0.0, 0.0, true);
        // Read comes before ReadBody, and both answer 0 on success. A failure ends the test, since
        // the table would have no layers to show.
        ASSERT_EQ(importer.Read(), 0);
        ASSERT_EQ(importer.ReadBody(), 0);
        tLayerItemMap items(table);
        dxf_kind::AddLayerItems(items, drawing);
    }
    tPlainPreviews previews;
    tRecordingPickers pickers;
    CBackgroundLayersDlg dialog(nullptr, table, previews, pickers);
    QStringList rows;
    QTimer::singleShot(0, [&] {
        const CBackgroundLayerList& list = *dialog.GetList();
        for (int row = 0; row < list.count(); ++row) {
            // The texts are collected while the dialog runs and checked after it has closed.
            rows << list.item(row)->text();
        }
        EXPECT_TRUE(dialog.grab().save(velmor::test::OutputFolder()
                                       + QStringLiteral("/background-layers-cp1251.png")));
        dialog.EndDialog(plat::ui::IDC_CANCEL);
    });
    dialog.DoModal();
    // The name is spelled in escapes, so the check does not depend on the encoding of the source.
    // It matches only if the drawing's code page was applied; on failure the rows found are
    // printed.
    EXPECT_TRUE(rows.contains(QStringLiteral("\u0414\u043E\u0440\u043E\u0433\u0438")))
        << rows.join(u',').toStdString();
    drawing.RemoveAllItems();
    drawing.RemoveAllLayers();
    qunsetenv("VELMOR_RESOURCE_DIR");
}

/// The dialog over a hand-built style file, shown on a real X server and
/// kept as a PNG in the build tree (CTest backgrounds-xvfb).
TEST(BackgroundLayersScreen, DialogOverAHandBuiltStyleFile)
{
    const QByteArray folder = qgetenv("VELMOR_SCREENSHOT_DIR");
    // Without the folder there is nowhere to keep the picture, so the test is skipped before it
    // sets anything up.
    if (folder.isEmpty()) {
        GTEST_SKIP() << "run by the backgrounds-xvfb test";
    }
    qputenv("VELMOR_RESOURCE_DIR", qgetenv("VELMOR_SOURCE_DIR") + "/src/resources/data");
    const CtLibraryServices services;
    CtResourceModules modules;
    ASSERT_TRUE(modules.Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                             &CtModuleState::Application()));
    const QString path = velmor::test::MakeTempDir() + QStringLiteral("/bglayer.bin");
    // fromHex skips characters that are not hex digits, so the blanks only group the bytes for the
    // reader.
    velmor::test::WriteFile(path,
                            QByteArray::fromHex("0201 00 00"
                                                "00000000 05 57656c6c73 01 03000000"
                                                "41000000 05 526f616473 01 02 ff0000 01"
                                                "c2000000 05 4c616b6573 00 01 0000ff 01 01 0000ff"
                                                "43000000 04 54657874 01"
                                                "64010000 05 4f7274686f 01"));
    CLayerStyleTable table;
    ASSERT_TRUE(table.Load(path));
    // The count must be right before the dialog opens, because the callback selects row 1 by
    // number.
    ASSERT_EQ(table.GetCount(), 5u);
    tPlainPreviews previews;
    tRecordingPickers pickers;
    CBackgroundLayersDlg dialog(nullptr, table, previews, pickers);
    QTimer::singleShot(0, [&] {
        Select(*dialog.GetList(), {1});
        // The window has to be on screen before it is grabbed. EXPECT is used and not ASSERT,
        // because leaving the callback early would skip EndDialog and keep DoModal running.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog, velmor::test::kWindowWait));
        const QString png =
            QString::fromLocal8Bit(folder) + QStringLiteral("/background-layers.png");
        EXPECT_TRUE(dialog.grab().save(png));
        dialog.EndDialog(plat::ui::IDC_CANCEL);
    });
    dialog.DoModal();
    qunsetenv("VELMOR_RESOURCE_DIR");
}

}  // namespace
