#include "comui/coord/CoordinateSystem.h"
#include "comui/fields/DistanceField.h"
#include "comui/fields/FormatSettings.h"
#include "comui/fields/LatitudeField.h"
#include "comui/fields/LongitudeField.h"
#include "core/formats/DisplayFormats.h"
#include "core/formats/PositionEntryPanel.h"
#include "core/messages/ResString.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "gui/PositionEntryControls.h"
#include "platform/kernel/Services.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "support/SettingsTestSupport.h"

#include <QLabel>
#include <QLineEdit>

#include <array>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kDegree = std::numbers::pi / 180;

// Reference figures from PROJ's cs2cs 9:
//   echo "19.4326 -99.1332 2240" | cs2cs -f %.6f EPSG:4326 EPSG:32614
//   -> 486017.330920 2148700.219840 (easting, northing)
constexpr double kLatitude = 19.4326;
constexpr double kLongitude = -99.1332;
constexpr double kEasting = 486017.330920;
constexpr double kNorthing = 2148700.219840;

/// The dialog's six windows as the panel sees them: texts, and which of them
/// has the focus. Window i stays window i; the panel may bind its roles to
/// other windows.
struct tWindows
{
    std::array<QString, 6> texts;
    int focus = -1;
};

class tFakeControl : public tPanelControl
{
public:
    tFakeControl(tWindows& windows, int index)
        : m_windows(windows)
        , m_index(index)
    {}
    [[nodiscard]] QString GetText() const override { return m_windows.texts.at(m_index); }
    void SetText(const QString& text) override { m_windows.texts.at(m_index) = text; }
    void SetFocus() override { m_windows.focus = m_index; }

private:
    tWindows& m_windows;
    int m_index;
};

// Window indices of the dialog.
constexpr int kFirstEdit = 1;
constexpr int kSecondEdit = 3;
constexpr int kThirdEdit = 5;

/// A panel over fake windows with decimal-degree angle fields and metre
/// fields, height kind 1, the program's string table loaded.
class PositionEntryPanelTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        MakePanel();
    }

    void MakePanel()
    {
        m_windows = {};
        m_reports.clear();
        CPositionEntryPanel::tControls controls;
        for (int i = 0; i < 6; ++i) {
            controls.at(i) = std::make_unique<tFakeControl>(m_windows, i);
        }
        m_panel = std::make_unique<CPositionEntryPanel>(std::move(controls));
        auto latitude = std::make_unique<CtLatitudeField>();
        (void)latitude->SetAngleFormat(CtAngleField::kDecimalDegrees);
        latitude->SetDecimals(9);
        auto longitude = std::make_unique<CtLongitudeField>();
        (void)longitude->SetAngleFormat(CtAngleField::kDecimalDegrees);
        longitude->SetDecimals(9);
        auto grid = std::make_unique<CtDistanceField>();
        grid->SetDecimals(6);
        auto height = std::make_unique<CtDistanceField>();
        height->SetDecimals(6);
        m_panel->SetLatitudeField(std::move(latitude));
        m_panel->SetLongitudeField(std::move(longitude));
        m_panel->SetGridField(std::move(grid));
        m_panel->SetHeightField(std::move(height));
        m_panel->SetHeightKind(1);
        m_panel->SetReporter([this](const QString& text) { m_reports.push_back(text); });
    }

    void UseSystem(int epsg, int form)
    {
        m_panel->SetPosition(CtPosition(CtCoordinateSystem::FromEpsg(epsg)));
        m_panel->SetCoordinateForm(form);
    }

    void Type(const QString& first, const QString& second, const QString& third)
    {
        m_windows.texts.at(kFirstEdit) = first;
        m_windows.texts.at(kSecondEdit) = second;
        m_windows.texts.at(kThirdEdit) = third;
    }

    [[nodiscard]] static std::array<double, 3> Primary(const CtPosition& position)
    {
        std::array<double, 3> triple{};
        EXPECT_TRUE(position.GetLatLongHeight(triple[0], triple[1], triple[2]));
        return triple;
    }

    [[nodiscard]] static double Number(const QString& text)
    {
        CtDistanceField field;
        EXPECT_TRUE(field.SetText(text)) << text.toStdString();
        return field.GetValue();
    }

    tWindows m_windows;
    std::unique_ptr<CPositionEntryPanel> m_panel;
    std::vector<QString> m_reports;
};

// Typed values in each form, against cs2cs; in form 6 with the order
// swapped the dialog's first edit takes the easting.
TEST_F(PositionEntryPanelTest, TypedFormsMatchCs2cs)
{
    const QString lat = QString::number(kLatitude, 'f', 6);
    const QString lon = QString::number(kLongitude, 'f', 6);
    const QString north = QString::number(kNorthing, 'f', 6);
    const QString east = QString::number(kEasting, 'f', 6);
    struct tCase
    {
        const char* name;
        int epsg;
        int form;
        bool swap;
        QString first, second;
    };
    const tCase cases[] = {
        {"form 0", 4326, 0, false, lat, lon},
        {"form 2", 4326, 2, false, lat, lon},
        {"form 6", 32614, 6, false, north, east},
        {"form 6 swapped", 32614, 6, true, east, north},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakePanel();
        UseSystem(c.epsg, c.form);
        if (c.swap) {
            m_panel->ToggleOrderSwap();
        }
        EXPECT_EQ(m_panel->IsOrderSwapped(), c.swap);
        Type(c.first, c.second, QStringLiteral("100"));
        EXPECT_FALSE(m_panel->Validate(c.swap, true));
        const auto triple = Primary(m_panel->GetPosition());
        EXPECT_NEAR(triple[0], kLatitude * kDegree, 1e-9);
        EXPECT_NEAR(triple[1], kLongitude * kDegree, 1e-9);
        EXPECT_TRUE(m_reports.empty());
    }
}

// Filled the other way: a WGS 84 place shows as cs2cs's grid values, in the
// swapped order too, and the captions follow the windows.
TEST_F(PositionEntryPanelTest, FilledGridMatchesCs2cs)
{
    UseSystem(32614, 6);
    m_panel->SetLatLongHeightPoint(kLatitude * kDegree, kLongitude * kDegree, 0.0);
    EXPECT_NEAR(Number(m_windows.texts.at(kFirstEdit)), kNorthing, 1e-3);
    EXPECT_NEAR(Number(m_windows.texts.at(kSecondEdit)), kEasting, 1e-3);
    EXPECT_EQ(m_windows.texts.at(0), m_panel->GetCaptionText(6));

    m_panel->ToggleOrderSwap();
    m_panel->FillEdits();
    EXPECT_NEAR(Number(m_windows.texts.at(kFirstEdit)), kEasting, 1e-3);
    EXPECT_NEAR(Number(m_windows.texts.at(kSecondEdit)), kNorthing, 1e-3);
    EXPECT_EQ(m_windows.texts.at(0), m_panel->GetCaptionText(7));
    EXPECT_EQ(m_windows.texts.at(2), m_panel->GetCaptionText(6));

    // Back to form 2 the windows go back; the swap request stays for form 6.
    m_panel->SetCoordinateForm(2);
    EXPECT_FALSE(m_panel->IsOrderSwapped());
    EXPECT_EQ(m_windows.texts.at(0), m_panel->GetCaptionText(0));
    m_panel->SetCoordinateForm(6);
    EXPECT_TRUE(m_panel->IsOrderSwapped());
}

// Typed latitude, longitude and height in form 2, then form 6: the same
// place shows as grid values; the current form again touches nothing.
TEST_F(PositionEntryPanelTest, SwitchingFormKeepsThePlace)
{
    UseSystem(32614, 2);
    Type(QString::number(kLatitude, 'f', 9), QString::number(kLongitude, 'f', 9),
         QStringLiteral("2240"));
    m_panel->SetCoordinateForm(6);
    EXPECT_NEAR(Number(m_windows.texts.at(kFirstEdit)), kNorthing, 1e-3);
    EXPECT_NEAR(Number(m_windows.texts.at(kSecondEdit)), kEasting, 1e-3);
    EXPECT_NEAR(Number(m_windows.texts.at(kThirdEdit)), 2240.0, 1e-6);

    m_windows.texts.at(kFirstEdit) = QStringLiteral("typed, not read");
    m_panel->SetCoordinateForm(6);
    EXPECT_EQ(m_windows.texts.at(kFirstEdit), QStringLiteral("typed, not read"));
}

// Bad entries: the fault code, one message, the focus on the window that
// holds the fault, and the stored position as it was.
TEST_F(PositionEntryPanelTest, BadEntriesReportCodeFocusAndKeepThePosition)
{
    const QString lat = QString::number(kLatitude, 'f', 6);
    const QString lon = QString::number(kLongitude, 'f', 6);
    const QString north = QString::number(kNorthing, 'f', 6);
    const QString east = QString::number(kEasting, 'f', 6);
    struct tCase
    {
        const char* name;
        int epsg;
        int form;
        bool swap;
        QString first, second, third;
        int code;
        int focus;
    };
    const tCase cases[] = {
        {"garbage latitude", 4326, 2, false, "abc", lon, "0", 1, kFirstEdit},
        {"nan longitude", 4326, 2, false, lat, "nan", "0", 2, kSecondEdit},
        {"latitude beyond 90", 4326, 2, false, "90.5", lon, "0", 1, kFirstEdit},
        {"longitude beyond 180", 4326, 0, false, lat, "180.5", "0", 2, kSecondEdit},
        {"height below bound", 4326, 2, false, lat, lon, "-1000.001", 5, kThirdEdit},
        {"height above bound", 4326, 0, false, lat, lon, "12192.04", 5, kThirdEdit},
        {"comma separator", 32614, 6, false, "2148700,5", east, "0", 3, kFirstEdit},
        {"grid outside projection", 32614, 6, false, "1e9", east, "0", 3, kFirstEdit},
        {"garbage easting", 32614, 6, false, north, "x", "0", 4, kSecondEdit},
        // Swapped: the dialog's first edit holds the easting (edit 2).
        {"swapped, first window", 32614, 6, true, "x", north, "0", 3, kFirstEdit},
        {"swapped, second window", 32614, 6, true, east, "x", "0", 4, kSecondEdit},
        {"height garbage in grid", 32614, 6, false, north, east, "1,2,3", 5, kThirdEdit},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakePanel();
        UseSystem(c.epsg, c.form);
        if (c.swap) {
            m_panel->ToggleOrderSwap();
        }
        m_panel->SetLatLongHeightPoint(10 * kDegree, -100 * kDegree, 5.0);
        Type(c.first, c.second, c.third);
        EXPECT_TRUE(m_panel->Validate(c.swap, true));
        EXPECT_EQ(m_panel->GetLastFault(), c.code);
        EXPECT_EQ(m_windows.focus, c.focus);
        ASSERT_EQ(m_reports.size(), 1U);
        EXPECT_FALSE(m_reports.front().isEmpty());
        EXPECT_FALSE(m_reports.front().contains(QLatin1Char('%')))
            << m_reports.front().toStdString();
        const auto kept = Primary(m_panel->GetStoredPosition());
        if (c.code < 5) {
            EXPECT_NEAR(kept[0], 10 * kDegree, 1e-12);
            EXPECT_NEAR(kept[1], -100 * kDegree, 1e-12);
        }
    }
}

// The bounds themselves pass; without a report nothing shows and the focus
// stays, but the fault is answered.
TEST_F(PositionEntryPanelTest, ExactBoundsPassAndReportOffShowsNothing)
{
    UseSystem(4326, 2);
    for (const char* height : {"-1000", "12192.036771182902"}) {
        Type(QStringLiteral("90"), QStringLiteral("-180"), QString::fromLatin1(height));
        EXPECT_FALSE(m_panel->Validate(false, true)) << height;
    }
    UseSystem(4326, 0);
    Type(QStringLiteral("-90"), QStringLiteral("180"), QStringLiteral("0"));
    EXPECT_FALSE(m_panel->Validate(false, true));
    EXPECT_TRUE(m_reports.empty());

    Type(QStringLiteral("?"), QStringLiteral("0"), QStringLiteral("0"));
    EXPECT_TRUE(m_panel->Validate(false, false));
    EXPECT_EQ(m_panel->GetLastFault(), 1);
    EXPECT_TRUE(m_reports.empty());
    EXPECT_EQ(m_windows.focus, -1);
}

// Clear empties the edits and unsets the place, keeping the system; a form
// without fields neither reads nor writes.
TEST_F(PositionEntryPanelTest, ClearAndUnknownForm)
{
    UseSystem(32614, 6);
    m_panel->SetLatLongHeightPoint(kLatitude * kDegree, kLongitude * kDegree, 0.0);
    m_panel->Clear();
    EXPECT_TRUE(m_windows.texts.at(kFirstEdit).isEmpty());
    EXPECT_FALSE(m_panel->GetStoredPosition().IsSet());
    EXPECT_EQ(m_panel->GetStoredPosition().GetCoordinateSystem().GetEpsgCode(), 32614);

    m_panel->SetLatLongHeightPoint(kLatitude * kDegree, kLongitude * kDegree, 0.0);
    m_panel->SetCoordinateForm(3);
    EXPECT_TRUE(m_windows.texts.at(0).isEmpty());
    Type(QStringLiteral("junk"), QString(), QString());
    EXPECT_TRUE(m_panel->GetPosition().IsSet());
}

/// The display formats over a loaded settings hub, for the factory and the
/// dialog exchange.
class PositionEntryDialogTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        ASSERT_TRUE(
            m_comModules.Load(CtResourceModules::kSharedLibrary, QStringLiteral("WDComRes.dll")))
            << m_comModules.GetLastError().toStdString();
        ASSERT_FALSE(m_hub.LoadAll().IsSet());
        m_hub.GetCoordSysSettings().SetCoordinateSystem(
            std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(32614)));
    }
    void TearDown() override
    {
        CtFormatSettings::Install(CtFormatSettings());
        SettingsTest::TearDown();
    }

    static plat::ui::DialogTemplate MakeTemplate()
    {
        using plat::ui::ControlKind;
        plat::ui::DialogTemplate t;
        t.id = 1;
        t.caption = QStringLiteral("Position");
        for (int row = 0; row < 3; ++row) {
            t.controls.push_back({200 + row, ControlKind::Label, QString(), row, 0});
            t.controls.push_back({100 + row, ControlKind::Edit, QString(), row, 1});
        }
        return t;
    }

    CtResourceModules m_comModules;
    tCommonSettings m_hub{m_registry};
    plat::ServiceScope<tCommonSettings> m_scope{m_hub};
    tDisplayFormats m_formats{m_hub, QLocale(QStringLiteral("en_GB"))};
    plat::ServiceScope<tDisplayFormats> m_formatsScope{m_formats};
};

// The factory configures the panel from the settings: projected system,
// form 6, the display style's order; the exchange fills once and tells a
// typed change from none.
TEST_F(PositionEntryDialogTest, FactoryAndExchange)
{
    m_hub.GetDisplayStyle().SetCoordinateOrderSwapped(true);
    plat::ui::Dialog dialog(MakeTemplate());
    auto panel = CreatePositionEntryPanel(dialog, 200, 100, 201, 101, 202, 102);
    EXPECT_EQ(panel->GetCoordinateForm(), 6);
    EXPECT_TRUE(panel->IsOrderSwapped());
    EXPECT_EQ(dialog.GetItem<QLabel>(200)->text(), LoadResString(7359));
    EXPECT_EQ(dialog.GetItem<QLabel>(201)->text(), LoadResString(7358));

    CtPosition start(CtCoordinateSystem::FromEpsg(32614));
    ASSERT_TRUE(start.SetLatLongHeight(kLatitude * kDegree, kLongitude * kDegree, 0.0));
    panel->SetPosition(start);
    dialog.GetItem<QLineEdit>(101)->clear();
    {
        plat::ui::DataExchange fill(dialog, false);
        EXPECT_FALSE(DDX_PositionChanged(fill, panel.get()));
    }
    EXPECT_TRUE(panel->IsFilled());
    EXPECT_FALSE(dialog.GetItem<QLineEdit>(101)->text().isEmpty());
    {
        plat::ui::DataExchange save(dialog, true);
        EXPECT_FALSE(DDX_PositionChanged(save, panel.get()));
    }
    // Northing now in the dialog's second edit: move it 100 m north.
    dialog.GetItem<QLineEdit>(101)->setText(QString::number(kNorthing + 100, 'f', 3));
    {
        plat::ui::DataExchange save(dialog, true);
        EXPECT_TRUE(DDX_PositionChanged(save, panel.get()));
        EXPECT_FALSE(DDX_PositionChanged(save, nullptr));
    }
    double latitude = 0;
    double longitude = 0;
    double height = 0;
    ASSERT_TRUE(panel->GetStoredPosition().GetGrid(latitude, longitude, height));
    EXPECT_NEAR(latitude, kNorthing + 100, 1e-3);
    // Filling again leaves what the user typed.
    dialog.GetItem<QLineEdit>(100)->setText(QStringLiteral("typed"));
    {
        plat::ui::DataExchange fill(dialog, false);
        EXPECT_FALSE(DDX_PositionChanged(fill, panel.get()));
    }
    EXPECT_EQ(dialog.GetItem<QLineEdit>(100)->text(), QStringLiteral("typed"));
}

}  // namespace
