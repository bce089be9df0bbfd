/*
 * Drives the vector input dialog from outside: the tests build a vector, construct the dialog on
 * it, work the controls as a user would and then look at what the vector holds. Because the dialog
 * is modal, that work goes into a callback which runs inside the modal loop and has to end the
 * dialog itself. OK writes the vector back, while Cancel and refused input must leave it
 * untouched. Angles are degrees in the vector but radians in the settings and in GetShownBearing.
 */
#include "ConfigurationFolder.h"
#include "core/formats/DisplayFormats.h"
#include "core/geo/NorthReference.h"
#include "core/messages/ResString.h"
#include "core/settings/UnitsSettings.h"
#include "data/capture/Vector.h"
#include "mapview/ui/VectorDlg.h"
#include "resources/ResourceIds.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr int kMetres = 0;

// Every test starts with north reference 0, under which the dialog has no reference object at all.
// A test that needs magnetic north must switch it on before constructing the dialog, which has its
// reference from then on.
class VectorDlgTest : public ConfigurationFolderTest
{
protected:
    VectorDlgTest() { m_hub.GetUnitsSettings().SetNorthReference(0); }

    /// Magnetic north with a fixed declination of +10° east.
    void MagneticTenEast()
    {
        tUnitsSettings& units = m_hub.GetUnitsSettings();
        units.SetNorthReference(1);
        // Automatic declination would take the value from a position, so it is off here to make
        // the fixed 10° count.
        units.SetAutoMagneticDeclination(false);
        units.SetMagneticDeclination(10.0 * kDegree);
    }

    /// Runs the dialog; `act` runs once it shows, and must end it.
    int Run(CVectorDlg& dialog, const std::function<void()>& act)
    {
        // Queued before the modal loop starts and delivered by it, so `act` finds a running
        // dialog. A callback that does not end the dialog would leave DoModal waiting.
        QTimer::singleShot(0, &dialog, act);
        return dialog.DoModal();
    }

    QString Text(CVectorDlg& dialog, int id) { return dialog.GetDlgItemText(id); }
    void Type(CVectorDlg& dialog, int id, const QString& text) { dialog.SetDlgItemText(id, text); }
    void Press(CVectorDlg& dialog, int id) { dialog.GetItem<QPushButton>(id)->click(); }

    // Declared before the scope that takes it: members are destroyed in reverse order, so the
    // scope is gone before the formats are. The fixed locale keeps number texts independent of the
    // machine.
    tDisplayFormats m_formats{m_hub, QLocale(QStringLiteral("en_GB"))};
    plat::ServiceScope<tDefaultFields> m_fieldsScope{m_formats};
};

// Builds a vector in slope form, with the inclination as first value and the slope distance as
// second. The dialog's edits stand the other way round: kFirstEdit is the slope distance,
// kSecondEdit the inclination.
tVector Bearing(double degrees, double inclination, double slope)
{
    tVector vector;
    vector.Reset(1, tVector::kKindBearing);
    vector.SetBearing(degrees);
    vector.SetFirst(inclination);
    vector.SetSecond(slope);
    return vector;
}

// True bearing is magnetic bearing plus declination. The stored 5° gives 5 - 10 = -5, shown as
// 355°; typing 355 gives 365 on the way back, stored as 5°.
TEST_F(VectorDlgTest, MagneticBearingsShowAndStoreAgainstTrueNorth)
{
    MagneticTenEast();
    tVector vector = Bearing(5.0, 0.0, 12.0);
    CVectorDlg dialog(nullptr, vector, kMetres, kUnset, kUnset, kUnset, QStringLiteral("Offset"),
                      false);
    ASSERT_NE(dialog.GetNorthReference(), nullptr);
    EXPECT_NEAR(dialog.GetShownBearing(), 355.0 * kDegree, 1e-12);
    const int result = Run(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Offset"));
        EXPECT_EQ(Text(dialog, CVectorDlg::kNorthLabel), LoadResString(str::kLabelMagnetic));
        EXPECT_EQ(Text(dialog, CVectorDlg::kFirstLabel), LoadResString(str::kLabelSlope));
        EXPECT_EQ(Text(dialog, CVectorDlg::kSecondLabel), LoadResString(str::kLabelInclination));
        Type(dialog, CVectorDlg::kBearingEdit, QStringLiteral("355"));
        Type(dialog, CVectorDlg::kFirstEdit, QStringLiteral("20"));
        Press(dialog, plat::ui::IDC_OK);
    });
    EXPECT_EQ(result, plat::ui::IDC_OK);
    EXPECT_NEAR(vector.GetBearing(), 5.0, 1e-9);
    EXPECT_NEAR(vector.GetSlopeDistance(), 20.0, 1e-9);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

// With slope distance 0 the 10° turn is left out in both directions: 5° is shown as 5°, and OK
// stores 5° again. Leaving it out on one side only would shift the bearing by 10° at each OK.
TEST_F(VectorDlgTest, AZeroVectorKeepsItsBearingUnturned)
{
    MagneticTenEast();
    tVector vector = Bearing(5.0, 0.0, 0.0);
    CVectorDlg dialog(nullptr, vector, kMetres, kUnset, kUnset, kUnset, QString(), false);
    EXPECT_NEAR(dialog.GetShownBearing(), 5.0 * kDegree, 1e-12);
    ASSERT_EQ(Run(dialog, [&] { Press(dialog, plat::ui::IDC_OK); }), plat::ui::IDC_OK);
    EXPECT_NEAR(vector.GetBearing(), 5.0, 1e-9);
}

TEST_F(VectorDlgTest, TrueNorthHasNoReferenceAndAutomaticOneReadsThePosition)
{
    {
        tVector vector = Bearing(30.0, 0.0, 5.0);
        CVectorDlg dialog(nullptr, vector, kMetres, 0.0, 0.0, 0.0, QString(), false);
        EXPECT_EQ(dialog.GetNorthReference(), nullptr);
        EXPECT_NEAR(dialog.GetShownBearing(), 30.0 * kDegree, 1e-12);
    }
    tUnitsSettings& units = m_hub.GetUnitsSettings();
    units.SetNorthReference(1);
    units.SetAutoMagneticDeclination(true);
    units.SetMagneticDeclination(-3.0 * kDegree);
    // The table answers 20° for every position, so 20° in a result shows that it was asked and -3°
    // that it was not. The named variable keeps the scope alive through the loop below.
    const tNorthReference::tTableScope table([](double, double) { return 20.0 * kDegree; });
    struct Case
    {
        const char* name;
        double x;
        double y;
        double declination;
    };
    // One bad coordinate is enough to rule the position out: each fallback case spoils just one of
    // the two.
    const Case cases[] = {
        {"a position: the table", 0.5, 0.5, 20.0},
        {"no position: the fixed declination", kUnset, 0.5, -3.0},
        {"a position that is no number: the fixed declination", std::nan(""), 0.5, -3.0},
        {"an infinite longitude: the fixed declination", 0.5, INFINITY, -3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tVector vector = Bearing(30.0, 0.0, 5.0);
        CVectorDlg dialog(nullptr, vector, kMetres, c.x, c.y, 0.0, QString(), false);
        ASSERT_NE(dialog.GetNorthReference(), nullptr);
        // ToTrue(0) yields the bare declination. The expected -3° goes through Normalize so that
        // both sides lie in the same range.
        EXPECT_NEAR(dialog.GetNorthReference()->ToTrue(0.0),
                    CtAngleField::Normalize(c.declination * kDegree), 1e-12);
    }
}

TEST_F(VectorDlgTest, SidesAndTheHorizontalForm)
{
    tVector vector;
    // The first argument 0 selects the horizontal form, so the two values are horizontal and
    // vertical distance. With 1, as in Bearing, they are inclination and slope distance.
    vector.Reset(0, tVector::kKindLine);
    vector.SetRight(1);
    vector.SetFirst(3.0);
    vector.SetSecond(-1.5);
    CVectorDlg dialog(nullptr, vector, kMetres, kUnset, kUnset, kUnset, QString(), false);
    ASSERT_EQ(dialog.GetTemplateId(), CVectorDlg::kSideTemplate);
    // The side template has left and right radios and no bearing edit, so looking that control up
    // gives null.
    ASSERT_EQ(dialog.GetDlgItem(CVectorDlg::kBearingEdit), nullptr);
    const int result = Run(dialog, [&] {
        EXPECT_TRUE(dialog.IsDlgButtonChecked(CVectorDlg::kRightRadio));
        EXPECT_EQ(Text(dialog, CVectorDlg::kFirstLabel), LoadResString(str::kLabelHorizontal));
        EXPECT_EQ(Text(dialog, CVectorDlg::kSecondLabel), LoadResString(str::kLabelVertical));
        dialog.GetItem<QRadioButton>(CVectorDlg::kLeftRadio)->click();
        Type(dialog, CVectorDlg::kFirstEdit, QStringLiteral("4"));
        Type(dialog, CVectorDlg::kSecondEdit, QStringLiteral("-2"));
        Press(dialog, plat::ui::IDC_OK);
    });
    ASSERT_EQ(result, plat::ui::IDC_OK);
    EXPECT_FALSE(vector.IsRight());
    EXPECT_EQ(vector.GetSlopeForm(), 0);
    EXPECT_NEAR(vector.GetHorizontal(), 4.0, 1e-9);
    EXPECT_NEAR(vector.GetVertical(), -2.0, 1e-9);
}

// After Reset the side is left, as the checked left radio shows. Clear unchecks both radios and OK
// with neither checked stores right, so Clear followed by OK turns a left vector into a right one.
TEST_F(VectorDlgTest, ClearLeavesNoSideWhichCountsAsRight)
{
    tVector vector;
    vector.Reset(1, tVector::kKindArea);
    vector.SetFirst(10.0);
    vector.SetSecond(7.0);
    CVectorDlg dialog(nullptr, vector, kMetres, kUnset, kUnset, kUnset, QString(), false);
    const int result = Run(dialog, [&] {
        EXPECT_TRUE(dialog.IsDlgButtonChecked(CVectorDlg::kLeftRadio));
        Press(dialog, CVectorDlg::kClearButton);
        EXPECT_FALSE(dialog.IsDlgButtonChecked(CVectorDlg::kLeftRadio));
        EXPECT_FALSE(dialog.IsDlgButtonChecked(CVectorDlg::kRightRadio));
        Press(dialog, plat::ui::IDC_OK);
    });
    ASSERT_EQ(result, plat::ui::IDC_OK);
    EXPECT_TRUE(vector.IsRight());
    EXPECT_EQ(vector.GetFirst(), 0.0);
    EXPECT_EQ(vector.GetSecond(), 0.0);
}

TEST_F(VectorDlgTest, BadTextsAndRangesKeepTheDialogAndTheVector)
{
    struct Case
    {
        const char* name;
        int id;
        const char* text;
        int message;  // 0: the range message
    };
    const Case cases[] = {
        {"bearing text", CVectorDlg::kBearingEdit, "north", 7784},
        {"inclination text", CVectorDlg::kSecondEdit, "steep", 7785},
        {"distance text", CVectorDlg::kFirstEdit, "far", str::kMessageBadDistance},
        {"bearing beyond 360", CVectorDlg::kBearingEdit, "361", 0},
        {"inclination beyond 90", CVectorDlg::kSecondEdit, "91", 0},
        {"negative slope distance", CVectorDlg::kFirstEdit, "-1", 0},
        {"slope distance beyond 10000", CVectorDlg::kFirstEdit, "10001", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tVector before = Bearing(45.0, 2.0, 12.0);
        tVector vector = before;
        CVectorDlg dialog(nullptr, vector, kMetres, kUnset, kUnset, kUnset, QString(), false);
        // The recorder belongs to the fixture and keeps filling across the cases, so each case
        // counts from the boxes already there.
        const std::size_t boxes = m_boxes.Boxes().size();
        bool stayed = false;
        const int result = Run(dialog, [&] {
            Type(dialog, c.id, QString::fromUtf8(c.text));
            // OK must be refused here: one box comes up, the dialog stays open and the focus lands
            // on the offending edit. Cancel is then needed to end the modal loop.
            Press(dialog, plat::ui::IDC_OK);
            stayed = dialog.isVisible();
            EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(c.id));
            Press(dialog, plat::ui::IDC_CANCEL);
        });
        EXPECT_TRUE(stayed);
        EXPECT_EQ(result, plat::ui::IDC_CANCEL);
        ASSERT_EQ(m_boxes.Boxes().size(), boxes + 1);
        const QString& text = m_boxes.Boxes().back().text;
        // This message carries a %s placeholder, which QString::arg does not fill; the messages
        // given by number go through arg.
        if (c.message == str::kMessageBadDistance) {
            EXPECT_EQ(text, LoadResString(str::kMessageBadDistance)
                                .replace(QStringLiteral("%s"), QString::fromUtf8(c.text)));
        } else if (c.message != 0) {
            EXPECT_EQ(text, LoadResString(c.message).arg(QString::fromUtf8(c.text)));
        } else {
            EXPECT_TRUE(text.startsWith(QStringLiteral("Please enter a value between")))
                << text.toStdString();
        }
        EXPECT_EQ(vector.GetBearing(), before.GetBearing());
        EXPECT_EQ(vector.GetFirst(), before.GetFirst());
        EXPECT_EQ(vector.GetSecond(), before.GetSecond());
    }
}

// The limits themselves are allowed. A bearing of 360 is stored as 360 and not wrapped to 0, so it
// must not be normalised on its way into the vector.
TEST_F(VectorDlgTest, RangeBoundsPass)
{
    tVector vector = Bearing(0.0, 0.0, 1.0);
    CVectorDlg dialog(nullptr, vector, kMetres, kUnset, kUnset, kUnset, QString(), false);
    const int result = Run(dialog, [&] {
        Type(dialog, CVectorDlg::kBearingEdit, QStringLiteral("360"));
        Type(dialog, CVectorDlg::kSecondEdit, QStringLiteral("-90"));
        Type(dialog, CVectorDlg::kFirstEdit, QStringLiteral("10000"));
        Press(dialog, plat::ui::IDC_OK);
    });
    ASSERT_EQ(result, plat::ui::IDC_OK);
    EXPECT_NEAR(vector.GetBearing(), 360.0, 1e-9);
    EXPECT_NEAR(vector.GetInclination(), -90.0, 1e-9);
    EXPECT_NEAR(vector.GetSlopeDistance(), 10000.0, 1e-9);
}

TEST_F(VectorDlgTest, CancelLeavesTheVector)
{
    tVector vector = Bearing(45.0, 2.0, 12.0);
    CVectorDlg dialog(nullptr, vector, kMetres, kUnset, kUnset, kUnset, QString(), false);
    const int result = Run(dialog, [&] {
        Type(dialog, CVectorDlg::kBearingEdit, QStringLiteral("90"));
        // Typing and Clear touch the controls alone, which is why the exact original values are
        // expected after Cancel.
        Press(dialog, CVectorDlg::kClearButton);
        Press(dialog, plat::ui::IDC_CANCEL);
    });
    EXPECT_EQ(result, plat::ui::IDC_CANCEL);
    EXPECT_EQ(vector.GetBearing(), 45.0);
    EXPECT_EQ(vector.GetFirst(), 2.0);
    EXPECT_EQ(vector.GetSecond(), 12.0);
}

TEST_F(VectorDlgTest, ReadOnlyLeavesOnlyCancelAndHelp)
{
    for (const int kind : {tVector::kKindBearing, tVector::kKindPointSide}) {
        SCOPED_TRACE(kind);
        tVector vector;
        vector.Reset(1, kind);
        CVectorDlg dialog(nullptr, vector, kMetres, kUnset, kUnset, kUnset, QString(), true);
        const int result = Run(dialog, [&] {
            const int ids[] = {
                CVectorDlg::kBearingEdit, CVectorDlg::kLeftRadio,  CVectorDlg::kRightRadio,
                CVectorDlg::kFirstEdit,   CVectorDlg::kSecondEdit, CVectorDlg::kClearButton,
                plat::ui::IDC_OK,         plat::ui::IDC_CANCEL,    CVectorDlg::kHelpButton};
            for (const int id : ids) {
                // The list covers the controls of both the bearing and the side form. Those the
                // current dialog lacks come back as null and are skipped.
                if (QWidget* const control = dialog.GetDlgItem(id)) {
                    const bool usable = id == plat::ui::IDC_CANCEL || id == CVectorDlg::kHelpButton;
                    EXPECT_EQ(control->isEnabled(), usable) << id;
                }
            }
            Press(dialog, plat::ui::IDC_CANCEL);
        });
        EXPECT_EQ(result, plat::ui::IDC_CANCEL);
    }
}

}  // namespace
