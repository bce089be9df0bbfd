#include "ConfigurationFolder.h"
#include "SurfaceWindow.h"
#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/LocalSiteParameters.h"
#include "comui/files/Path.h"
#include "core/formats/DisplayFormats.h"
#include "core/formats/PositionEntryPanel.h"
#include "core/messages/ResString.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/ProgramSettings.h"
#include "core/settings/UnitsSettings.h"
#include "core/text/DefaultFields.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapState.h"
#include "mapview/layout/PlotLayout.h"
#include "mapview/ui/PageLayoutDialog.h"
#include "mapview/ui/PlotLayouts.h"
#include "platform/ui/Printer.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

// The page layout dialog over a plot layout of a UTM 14 north map, on our
// A4 templates, offscreen: what it shows, what it writes into the layout
// when a field is left or OK and Preview are pressed, the messages of the
// layout's checks, the printer and the font.

namespace {

using Dlg = CPageLayoutDialog;

constexpr int kIdNo = 7;
constexpr int kIdYes = 6;

class PageLayoutDialogTest : public ConfigurationFolderTest
{
protected:
    void SetUp() override
    {
        ConfigurationFolderTest::SetUp();
        // The hub makes the map display state, as the program's does.
        m_mapStateMaker.emplace(tCommonSettings::tUpperGroupKind::kMapState,
                                tMapState::SettingsMaker());
        static_cast<void>(m_hub.LoadAll());
        m_hub.GetFileLocations().SetConfigurationDirectory(m_folder);
        for (const char* name : {"210X297 A4 portrait.wdd", "297X210 A4 landscape.wdd"}) {
            ASSERT_TRUE(QFile::copy(qEnvironmentVariable("VELMOR_SOURCE_DIR")
                                        + QStringLiteral("/src/resources/data/")
                                        + QLatin1String(name),
                                    InFolder(name)));
        }
        m_printer.Get().setPageSize(QPageSize(QPageSize::A4));
        m_printer.Get().setPageOrientation(QPageLayout::Portrait);
        m_hub.GetUnitsSettings().SetDistanceUnits(0);
        m_hub.GetCoordSysSettings().SetCoordinateSystem(
            std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::Utm(14, true)));
        m_view.SetMargins(0, 0);
        m_view.OnSize(800, 500);
        tExtents box;
        box.Set(500000.0, 2000000.0, 500800.0, 2000500.0);
        m_view.ZoomToExtents(box);
    }
    void TearDown() override { ConfigurationFolderTest::TearDown(); }

    [[nodiscard]] std::unique_ptr<tPlotLayout> Make()
    {
        return std::make_unique<tPlotLayout>(m_view, m_hub, m_formats);
    }

    /// Runs the dialog modally; `drive` works on it once it shows, and ends it
    /// unless it was ended already.
    int Run(tPlotLayout& layout, bool existed, const std::function<void(Dlg&)>& drive)
    {
        Dlg dialog(layout, existed);
        QTimer::singleShot(0, &dialog, [&dialog, &drive] {
            drive(dialog);
            if (dialog.isVisible()) {
                dialog.EndDialog(plat::ui::IDC_CANCEL);
            }
        });
        return dialog.DoModal();
    }

    /// Types a text into an edit and leaves it for the title.
    static void Leave(Dlg& dialog, int id, const QString& text)
    {
        dialog.GotoDlgCtrl(id);
        QApplication::processEvents();
        dialog.SetDlgItemText(id, text);
        dialog.GotoDlgCtrl(Dlg::kTitleEdit);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    static void Press(Dlg& dialog, int id)
    {
        auto* button = dialog.GetItem<QPushButton>(id);
        ASSERT_NE(button, nullptr);
        button->click();
        QApplication::processEvents();
    }
    /// The number at the start of an edit's text ("2000500.000 m").
    static double Number(const Dlg& dialog, int id)
    {
        return dialog.GetDlgItemText(id).split(QLatin1Char(' ')).front().toDouble();
    }
    /// The ids of the northing and the easting edit of a corner.
    static std::pair<int, int> NorthingEasting(const CPositionEntryPanel& panel, bool upper)
    {
        const int first = upper ? Dlg::kUpperRightEdit1 : Dlg::kLowerLeftEdit1;
        const int second = upper ? Dlg::kUpperRightEdit2 : Dlg::kLowerLeftEdit2;
        return panel.IsOrderSwapped() ? std::pair{second, first} : std::pair{first, second};
    }
    [[nodiscard]] std::vector<QString> BoxTextsSince(std::size_t from) const
    {
        std::vector<QString> texts = BoxTexts();
        texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(from));
        return texts;
    }

    std::optional<tCommonSettings::tMakerScope> m_mapStateMaker;
    plat::ui::Printer m_printer;
    plat::ServiceScope<plat::ui::Printer> m_printerScope{m_printer};
    plat::ServiceScope<plat::PrinterSheet> m_sheetScope{m_printer};
    tDisplayFormats m_formats{m_hub, QLocale(QStringLiteral("en_GB"))};
    plat::ServiceScope<tDisplayFormats> m_formatsScope{m_formats};
    plat::ServiceScope<tDefaultFields> m_fieldsScope{m_formats};
    maptest::SurfaceWindow m_window{QSize(800, 500)};
    tBufferedArtistView m_view{m_window, 2};
};

// Filled from the layout; leaving the scale moves the frame's corners and
// keeps the map window and intervals; a typed upper-right corner pans the
// map window by its change, and with both corners typed the upper-right one
// decides; a corner that does not convert moves nothing. The dialog is saved
// as a picture.
TEST_F(PageLayoutDialogTest, TheScaleAndTheCornersMoveWhatTheyShould)
{
    auto layout = Make();
    ASSERT_EQ(layout->Check(), tPlotLayout::kCheckOk);
    layout->SetTitle(QStringLiteral("Roads of the valley"));
    const int answer = Run(*layout, false, [&](Dlg& dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::kTitleEdit), QStringLiteral("Roads of the valley"));
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::kScaleEdit).remove(u','),
                  QStringLiteral("1:%1").arg(std::lround(1.0 / layout->GetScaleRatio())));
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::kMapSizeText),
                  Dlg::SizePairText(layout->GetMapSizeOnPage()));
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::kFrameSizeText), QStringLiteral("150 mm x 210 mm"));
        for (const int id : {Dlg::kLowerLeftEdit3, Dlg::kUpperRightEdit3}) {
            EXPECT_FALSE(dialog.GetDlgItem(id)->isVisible());
        }
        EXPECT_TRUE(dialog.grab().save(velmor::test::OutputFolder()
                                       + QStringLiteral("/page-layout-dialog.png")));
        CPositionEntryPanel& upper = *dialog.GetUpperRightPanel();
        CPositionEntryPanel& lower = *dialog.GetLowerLeftPanel();
        const auto [upperNorthing, upperEasting] = NorthingEasting(upper, true);
        const auto [lowerNorthing, lowerEasting] = NorthingEasting(lower, false);
        EXPECT_NEAR(Number(dialog, upperEasting), layout->GetPlotExtents().x2, 0.01);
        EXPECT_NEAR(Number(dialog, lowerNorthing), layout->GetPlotExtents().y1, 0.01);

        // A new scale: the frame's corners follow, window and intervals stay.
        const tExtents window = layout->GetMapWindow();
        const double interval = layout->GetGridInterval();
        Leave(dialog, Dlg::kScaleEdit, QStringLiteral("1:50000"));
        EXPECT_NEAR(layout->GetScaleRatio(), 1.0 / 50000.0, 1e-15);
        EXPECT_NEAR(layout->GetPlotExtents().x2 - layout->GetPlotExtents().x1, 0.15 * 50000.0,
                    0.01);
        EXPECT_NEAR(Number(dialog, upperEasting), layout->GetPlotExtents().x2, 0.01);
        EXPECT_EQ(layout->GetMapWindow().x1, window.x1);
        EXPECT_EQ(layout->GetMapWindow().y2, window.y2);
        EXPECT_EQ(layout->GetGridInterval(), interval);
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::kMapSizeText),
                  Dlg::SizePairText(layout->GetMapSizeOnPage()));

        // The upper-right corner 100 m further north pans by that.
        const double north = Number(dialog, upperNorthing);
        Leave(dialog, upperNorthing, QString::number(north + 100.0, 'f', 3));
        EXPECT_NEAR(layout->GetMapWindow().y1 - window.y1, 100.0, 0.01);
        EXPECT_NEAR(layout->GetMapWindow().x1, window.x1, 0.01);
        EXPECT_NEAR(Number(dialog, upperNorthing), north + 100.0, 0.01);

        // Both corners typed: the upper-right change (east 40 m) decides.
        const tExtents before = layout->GetMapWindow();
        dialog.SetDlgItemText(lowerNorthing,
                              QString::number(Number(dialog, lowerNorthing) + 300.0, 'f', 3));
        dialog.SetDlgItemText(upperEasting,
                              QString::number(Number(dialog, upperEasting) + 40.0, 'f', 3));
        ASSERT_TRUE(dialog.ApplyFields(false));
        EXPECT_NEAR(layout->GetMapWindow().x1 - before.x1, 40.0, 0.01);
        EXPECT_NEAR(layout->GetMapWindow().y1 - before.y1, 0.0, 0.01);

        // A corner far outside the zone's projection does not convert.
        const tExtents kept = layout->GetMapWindow();
        dialog.SetDlgItemText(lowerEasting, QStringLiteral("9e12"));
        (void)dialog.ApplyFields(false);
        EXPECT_EQ(layout->GetMapWindow().x1, kept.x1);
        EXPECT_EQ(layout->GetMapWindow().y1, kept.y1);
        (void)lowerEasting;
    });
    EXPECT_EQ(answer, plat::ui::IDC_CANCEL);
}

// Each check of the layout shows its message as an error box owned by the
// dialog, and the dialog stays; an interval that is empty, not above zero or
// too small for the map keeps the focus in its field.
TEST_F(PageLayoutDialogTest, EachCheckShowsItsMessageAndKeepsTheDialog)
{
    const struct
    {
        const char* what;
        bool noTemplate;                           // the folder holds none
        std::function<void(tPlotLayout&)> before;  // on the layout, before the dialog
        int field;                                 // typed into, when not 0
        const char* text;
        int message;
        int focus;  // 0: not checked
    } cases[] = {
        {"no template", true, nullptr, 0, "", 2927, 0},
        {"no map window", false, [](tPlotLayout& l) { l.SetMapWindow(tExtents(1)); }, 0, "", 2928,
         0},
        {"no width", false,
         [](tPlotLayout& l) {
             tExtents w;
             w.Set(500000.0, 2000000.0, 500000.0, 2000500.0);
             l.SetMapWindow(w);
         },
         0, "", 2929, 0},
        {"no height", false,
         [](tPlotLayout& l) {
             tExtents w;
             w.Set(500000.0, 2000000.0, 500800.0, 2000000.0);
             l.SetMapWindow(w);
         },
         0, "", 2930, 0},
        {"scale 0:0", false, nullptr, Dlg::kScaleEdit, "0:0", 2923, Dlg::kScaleEdit},
        {"scale 1:-5000", false, nullptr, Dlg::kScaleEdit, "1:-5000", 2923, 0},
        {"empty interval", false, nullptr, Dlg::kGridIntervalEdit, "", 2926,
         Dlg::kGridIntervalEdit},
        {"negative interval", false, nullptr, Dlg::kGridIntervalEdit, "-5", 2926,
         Dlg::kGridIntervalEdit},
        {"empty angle", false, nullptr, Dlg::kLatLongIntervalEdit, "", 2926,
         Dlg::kLatLongIntervalEdit},
        {"800 grid lines", false, nullptr, Dlg::kGridIntervalEdit, "1", 2931,
         Dlg::kGridIntervalEdit},
        // Graticule ticks across 800 m at 0.02 seconds: far beyond 40
        // meridians.
        {"too many meridians", false,
         [](tPlotLayout& l) {
             tPlotLayout::tSwitches on = l.GetSwitches();
             on.graticuleTicks = true;
             l.SetSwitches(on);
         },
         Dlg::kLatLongIntervalEdit, "0°00'00.02\"", 2931, Dlg::kLatLongIntervalEdit},
    };
    const QString portrait = InFolder("210X297 A4 portrait.wdd");
    for (const auto& c : cases) {
        if (c.noTemplate) {
            ASSERT_TRUE(QFile::rename(portrait, portrait + QStringLiteral(".off")));
        }
        auto layout = Make();
        if (c.noTemplate) {
            ASSERT_TRUE(QFile::rename(portrait + QStringLiteral(".off"), portrait));
        }
        if (c.before) {
            c.before(*layout);
        }
        const std::size_t boxes = m_boxes.Boxes().size();
        const int answer = Run(*layout, false, [&](Dlg& dialog) {
            if (c.field != 0) {
                dialog.SetDlgItemText(c.field, QString::fromUtf8(c.text));
            } else {
                // Intervals the layout could not compute are typed first.
                dialog.SetDlgItemText(Dlg::kGridIntervalEdit, QStringLiteral("100"));
                dialog.SetDlgItemText(Dlg::kLatLongIntervalEdit,
                                      m_formats.CreateAngleField()->FormatValue(0.0001));
            }
            Press(dialog, plat::ui::IDC_OK);
            EXPECT_TRUE(dialog.isVisible()) << c.what;
            ASSERT_FALSE(BoxTextsSince(boxes).empty()) << c.what;
            EXPECT_EQ(BoxTextsSince(boxes).back(), LoadResString(c.message)) << c.what;
            if (c.focus != 0) {
                EXPECT_EQ(dialog.GetDlgCtrlId(dialog.focusWidget()), c.focus) << c.what;
            }
        });
        EXPECT_EQ(answer, plat::ui::IDC_CANCEL) << c.what;
    }
}

// A template without a map frame: with a typed scale and intervals the
// layout passes its check, and OK said nothing and kept the dialog. It now
// says why (2927). A map larger than the frame asks 2912: No keeps the
// dialog, Yes prints.
TEST_F(PageLayoutDialogTest, TheMapMustFitItsFrame)
{
    QFile::remove(InFolder("297X210 A4 landscape.wdd"));
    velmor::test::WriteFile(InFolder("210X297 A4 portrait.wdd"),
                            "[Planform]\nName=A4 without a frame\n"
                            "[Frame]\nBorder 2=(0.01,0.01,0.2,0.287)\n");
    auto frameless = Make();
    std::size_t boxes = m_boxes.Boxes().size();
    Run(*frameless, false, [&](Dlg& dialog) {
        dialog.SetDlgItemText(Dlg::kScaleEdit, QStringLiteral("1:10000"));
        dialog.SetDlgItemText(Dlg::kGridIntervalEdit, QStringLiteral("100"));
        dialog.SetDlgItemText(Dlg::kLatLongIntervalEdit,
                              m_formats.CreateAngleField()->FormatValue(0.0001));
        Press(dialog, plat::ui::IDC_OK);
        EXPECT_EQ(frameless->Check(), tPlotLayout::kCheckOk);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(BoxTextsSince(boxes), std::vector<QString>{LoadResString(2927)});
    });

    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("VELMOR_SOURCE_DIR")
                                + QStringLiteral("/src/resources/data/210X297 A4 portrait.wdd"),
                            InFolder("210X297 A4.wdd")));
    QFile::remove(InFolder("210X297 A4 portrait.wdd"));
    auto layout = Make();
    boxes = m_boxes.Boxes().size();
    m_boxes.Answer(kIdNo);
    m_boxes.Answer(kIdYes);
    const int answer = Run(*layout, false, [&](Dlg& dialog) {
        // 800 m at 1:1000 is 0.8 m of paper.
        dialog.SetDlgItemText(Dlg::kScaleEdit, QStringLiteral("1:1000"));
        Press(dialog, plat::ui::IDC_OK);
        EXPECT_TRUE(dialog.isVisible());
        Press(dialog, plat::ui::IDC_OK);
    });
    EXPECT_EQ(answer, plat::ui::IDC_OK);
    EXPECT_EQ(BoxTextsSince(boxes),
              (std::vector<QString>{LoadResString(2912), LoadResString(2912)}));
}

// OK stores the title and switches in the map state; Cancel and Preview do
// not. Reopened after the preview, the scale and intervals the user typed
// stay; a new layout computes them.
TEST_F(PageLayoutDialogTest, OkStoresCancelAndPreviewKeepTheMapState)
{
    tMapState* state = GetMapState();
    ASSERT_NE(state, nullptr);
    state->SetCaption(QStringLiteral("Before"));
    auto layout = Make();
    const auto typeTitle = [](Dlg& dialog) {
        dialog.SetDlgItemText(Dlg::kTitleEdit, QStringLiteral("After"));
        dialog.CheckDlgButton(Dlg::kGraticuleTicksCheck, true);
    };
    EXPECT_EQ(Run(*layout, false,
                  [&](Dlg& dialog) {
                      typeTitle(dialog);
                      Press(dialog, plat::ui::IDC_CANCEL);
                  }),
              plat::ui::IDC_CANCEL);
    EXPECT_EQ(state->GetCaption(), QStringLiteral("Before"));

    EXPECT_EQ(Run(*layout, false,
                  [&](Dlg& dialog) {
                      typeTitle(dialog);
                      dialog.SetDlgItemText(Dlg::kScaleEdit, QStringLiteral("1:12000"));
                      dialog.SetDlgItemText(Dlg::kGridIntervalEdit, QStringLiteral("250"));
                      Press(dialog, Dlg::kPreviewButton);
                  }),
              Dlg::kPreview);
    EXPECT_EQ(state->GetCaption(), QStringLiteral("Before"));
    EXPECT_EQ(layout->GetTitle(), QStringLiteral("After"));

    EXPECT_EQ(Run(*layout, true,
                  [&](Dlg& dialog) {
                      EXPECT_EQ(dialog.GetDlgItemText(Dlg::kScaleEdit).remove(u','),
                                QStringLiteral("1:12000"));
                      EXPECT_DOUBLE_EQ(dialog.GetGridInterval(), 250.0);
                      Press(dialog, plat::ui::IDC_OK);
                  }),
              plat::ui::IDC_OK);
    EXPECT_EQ(state->GetCaption(), QStringLiteral("After"));
    EXPECT_TRUE(state->GetGraticuleTicks());
    EXPECT_NEAR(layout->GetScaleRatio(), 1.0 / 12000.0, 1e-15);

    // A new layout's dialog computes its own.
    auto fresh = Make();
    fresh->SetScaleRatio(1.0 / 12000.0);
    Run(*fresh, false, [&](Dlg& dialog) {
        EXPECT_NE(dialog.GetDlgItemText(Dlg::kScaleEdit).remove(u','), QStringLiteral("1:12000"));
    });
}

// A geographic system: only the latitude/longitude interval can be typed.
TEST_F(PageLayoutDialogTest, AGeographicSystemHasNoGridInterval)
{
    m_hub.GetCoordSysSettings().SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(4326)));
    tExtents box;
    box.Set(0.2, 0.3, 0.21, 0.30625);
    m_view.ZoomToExtents(box);
    auto layout = Make();
    ASSERT_TRUE(layout->IsGeographic());
    Run(*layout, false, [&](Dlg& dialog) {
        for (const int id : {Dlg::kGridTicksCheck, Dlg::kGridCrossesCheck}) {
            EXPECT_FALSE(dialog.IsDlgButtonChecked(id)) << id;
            EXPECT_FALSE(dialog.GetDlgItem(id)->isEnabled()) << id;
        }
        EXPECT_FALSE(dialog.GetDlgItem(Dlg::kGridIntervalEdit)->isEnabled());
        EXPECT_FALSE(dialog.GetDlgItem(Dlg::kGridIntervalCaption)->isEnabled());
        EXPECT_TRUE(dialog.GetDlgItem(Dlg::kLatLongIntervalEdit)->isEnabled());
        EXPECT_FALSE(dialog.GetDlgItemText(Dlg::kLatLongIntervalEdit).isEmpty());
    });
}

// A local site over the UTM zone with a 200-character name: the corners
// show in its grid, and reading them back moves nothing.
TEST_F(PageLayoutDialogTest, ALocalSiteWithALongNameKeepsTheCorners)
{
    LocalSiteParameters level;  // a flat height shift only: the grid stays
    level.verticalShift = 2.0;
    level.slopeX = 0.0;
    level.slopeY = 0.0;
    level.planeOriginX = 0.0;
    level.planeOriginY = 0.0;
    const CtCoordinateSystem site =
        CtCoordinateSystem::LocalSite(CtCoordinateSystem::Utm(14, true), level, QString(200, u'S'));
    ASSERT_TRUE(site.IsDefined());
    m_hub.GetCoordSysSettings().SetCoordinateSystem(std::make_unique<CtCoordinateSystem>(site));
    auto layout = Make();
    const tExtents window = layout->GetMapWindow();
    Run(*layout, false, [&](Dlg& dialog) {
        EXPECT_FALSE(dialog.GetDlgItemText(Dlg::kUpperRightEdit1).isEmpty());
        ASSERT_TRUE(dialog.ApplyFields(false));
        EXPECT_EQ(layout->GetMapWindow().x1, window.x1);
        EXPECT_EQ(layout->GetMapWindow().y2, window.y2);
        Press(dialog, plat::ui::IDC_OK);
        EXPECT_FALSE(dialog.isVisible());
    });
}

// Printer: landscape paper through the setup seam chooses the landscape
// template, computes the scale for its frame and writes new size texts; a
// cancelled setup changes nothing. The size texts are in inches with two
// decimals where the locale measures in US units.
TEST_F(PageLayoutDialogTest, APrinterChangeChoosesAnotherTemplate)
{
    auto layout = Make();
    ASSERT_EQ(CtPath::GetFileName(layout->GetTemplatePath()),
              QStringLiteral("210X297 A4 portrait.wdd"));
    bool accept = false;
    const plat::ui::Printer::SetupRunnerScope runner([&accept](QPrinter& printer, QWidget*) {
        if (accept) {
            printer.setPageOrientation(QPageLayout::Landscape);
        }
        return accept;
    });
    Run(*layout, false, [&](Dlg& dialog) {
        const QString frame = dialog.GetDlgItemText(Dlg::kFrameSizeText);
        const QString scale = dialog.GetDlgItemText(Dlg::kScaleEdit);
        Press(dialog, Dlg::kPrinterButton);
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::kFrameSizeText), frame);
        accept = true;
        Press(dialog, Dlg::kPrinterButton);
        EXPECT_EQ(CtPath::GetFileName(layout->GetTemplatePath()),
                  QStringLiteral("297X210 A4 landscape.wdd"));
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::kFrameSizeText),
                  Dlg::SizePairText(layout->GetMapFrameSize()));
        EXPECT_NE(dialog.GetDlgItemText(Dlg::kFrameSizeText), frame);
        EXPECT_NE(dialog.GetDlgItemText(Dlg::kScaleEdit), scale);
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::kMapSizeText),
                  Dlg::SizePairText(layout->GetMapSizeOnPage()));
    });

    const QLocale saved;
    EXPECT_EQ(Dlg::SizePairText({0.15, 0.21}), QStringLiteral("150 mm x 210 mm"));
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const QString us = Dlg::SizePairText({0.15, 0.21});
    QLocale::setDefault(saved);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^5\\.91 ?in x 8\\.27 ?in$")).match(us).hasMatch())
        << us.toStdString();
    EXPECT_EQ(Dlg::SizePairText({kUnset, 0.21}), QStringLiteral(" x 210 mm"));
}

// Font: the print font (8 points of Arial when none) goes to the chooser in
// the screen's pixels; the chosen font comes back in points, is kept in the
// program settings and saved.
TEST_F(PageLayoutDialogTest, TheFontButtonKeepsThePrintFontInPoints)
{
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    QFont offered;
    bool confirm = false;
    const Dlg::FontChooserScope chooser([&](QFont& font, QWidget*) {
        offered = font;
        font.setFamily(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(static_cast<int>(std::lround(12.0 * dpi / 72.0)));
        font.setBold(true);
        return confirm;
    });
    auto layout = Make();
    const tProgramSettings& settings = m_hub.GetProgramSettings();
    Run(*layout, false, [&](Dlg& dialog) {
        Press(dialog, Dlg::kFontButton);
        EXPECT_EQ(settings.GetPrintFont().height, 0);
        confirm = true;
        Press(dialog, Dlg::kFontButton);
    });
    EXPECT_EQ(offered.family(), QStringLiteral("Arial"));
    EXPECT_EQ(offered.pixelSize(), static_cast<int>(std::lround(8.0 * dpi / 72.0)));
    EXPECT_EQ(settings.GetPrintFont().height, 12);
    EXPECT_EQ(settings.GetPrintFont().weight, 700);
    EXPECT_STREQ(settings.GetPrintFont().faceName.data(), "DejaVu Sans");
}

// The program's print layouts make a plot layout and run this dialog on it.
TEST_F(PageLayoutDialogTest, TheProgramsPrintLayoutsRunTheDialog)
{
    tPlotLayouts layouts;
    const std::unique_ptr<tMapPrintLayout> made = layouts.MakeLayout(m_view);
    ASSERT_NE(dynamic_cast<tPlotLayout*>(made.get()), nullptr);
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<Dlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->OnPreview();
    });
    EXPECT_EQ(layouts.RunDialog(nullptr, *made, false), tMapPrintLayouts::kPreview);
}

}  // namespace
