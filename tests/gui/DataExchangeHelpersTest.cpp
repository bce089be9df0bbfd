/*
 * Checks the dialog exchange helpers, which move angles, dates, time spans and unit values between
 * a dialog's edits and variables, and the range checks beside them. The tests give tExchangeDialog
 * a lambda that its DoDataExchange runs in both directions: UpdateData(false) fills the edits and
 * UpdateData(true) reads them back. Texts depend on the default fields, so the fixture registers
 * tTestDefaults as the tDefaultFields service before its dialog is made. Failures are seen through
 * MessageBoxRecorder, which collects the boxes for inspection.
 */
#include "core/text/DefaultFields.h"
#include "gui/DataExchangeHelpers.h"
#include "platform/kernel/Services.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/SettingsTestSupport.h"

#include <QApplication>
#include <QLineEdit>

#include <cmath>
#include <functional>

namespace {

using namespace plat::ui;

constexpr int kEdit = 100;
constexpr int kOther = 101;

/// Default fields as the display formats would make them, in decimal degrees
/// and metres.
class tTestDefaults : public tDefaultFields
{
public:
    std::unique_ptr<CtAngleField> CreateAngleField() override
    {
        auto field = std::make_unique<CtAngleField>();
        (void)field->SetAngleFormat(CtAngleField::kDecimalDegrees);
        return field;
    }
    std::unique_ptr<CtTimeSpanField> CreateSpanField() override
    {
        return std::make_unique<CtTimeSpanField>();
    }
    std::unique_ptr<CtDistanceField> CreateUnitField(int unitCode) override
    {
        auto field = std::make_unique<CtDistanceField>();
        (void)field->SetUnits(unitCode);
        return field;
    }
    std::unique_ptr<CtDateTimeField> CreateDurationField() override
    {
        return std::make_unique<CtDateTimeField>(QStringLiteral("HH:mm:ss"));
    }
    std::unique_ptr<CtDateTimeField> CreateDateField() override
    {
        return std::make_unique<CtDateTimeField>(QStringLiteral("dd-MM-yyyy"));
    }
    std::unique_ptr<tScaleField> CreateScaleField() override { return nullptr; }
};

/// A dialog whose exchange is a function the test gives.
class tExchangeDialog : public Dialog
{
public:
    tExchangeDialog()
        : Dialog(DialogTemplate{
            1,
            QStringLiteral("Exchange"),
            0,
            {{kEdit, ControlKind::Edit, {}, 0, 0}, {kOther, ControlKind::Edit, {}, 1, 0}}})
    {}

    // Must be set before anything runs an exchange, Create() included, because calling an empty
    // std::function throws std::bad_function_call.
    std::function<void(DataExchange&)> exchange;

protected:
    void DoDataExchange(DataExchange& dx) override { exchange(dx); }
};

class DataExchangeHelpersTest : public SettingsTest
{
protected:
    tTestDefaults m_defaults;
    // Declared after m_defaults, to which it is bound. Members are destroyed in reverse order, so
    // the registration ends while the fields object still exists.
    plat::ServiceScope<tDefaultFields> m_scope{m_defaults};
    tExchangeDialog m_dialog;
};

TEST_F(DataExchangeHelpersTest, FormattedDoubleRoundTripAndChange)
{
    double value = M_PI / 4;  // 45 degrees
    // Starts true so that the check after filling proves the helper returned false.
    bool changed = true;
    m_dialog.exchange = [&](DataExchange& dx) {
        changed = DDX_FormattedDouble(dx, kEdit, value, 7288);
    };
    ASSERT_TRUE(m_dialog.UpdateData(false));
    const QString shown = m_dialog.GetDlgItemText(kEdit);
    EXPECT_EQ(shown, QStringLiteral("45.00°"));
    EXPECT_FALSE(changed);
    EXPECT_EQ(m_dialog.GetItem<QLineEdit>(kEdit)->maxLength(), 127);

    // Untouched: no change, the value stays exactly as it was.
    ASSERT_TRUE(m_dialog.UpdateData(true));
    EXPECT_FALSE(changed);
    // The comparison is exact because an untouched text must not be parsed again: going through
    // two decimals would round an angle such as 45.001 degrees.
    EXPECT_EQ(value, M_PI / 4);

    // The same value written another way is a change.
    m_dialog.SetDlgItemText(kEdit, QStringLiteral("45"));
    ASSERT_TRUE(m_dialog.UpdateData(true));
    // Change is judged by the text, "45" against the "45.00°" filled in before, not by the angle,
    // which is the same to within rounding.
    EXPECT_TRUE(changed);
    EXPECT_NEAR(value, M_PI / 4, 1e-15);
}

TEST_F(DataExchangeHelpersTest, ParseFailuresShowTheirMessageForm)
{
    struct Case
    {
        const char* name;
        std::function<void(DataExchange&)> exchange;
        QString expected;
    };
    double angle = 0.0;
    double length = 1.0;
    CtDate date;
    // "xyz" is neither an angle, a length nor a date, so each helper reports its message. Text
    // 7288 quotes the input, DDX_UnitValue puts it in place of the %s in text 6713, and DDX_Date
    // shows that same text with its %s untouched.
    const Case cases[] = {
        {"insert form",
         [&](DataExchange& dx) { (void)DDX_FormattedDouble(dx, kEdit, angle, 7288); },
         QStringLiteral("\"xyz\" is not a magnetic declination. Enter an angle such as "
                        "4°30'00\".")},
        {"printf form", [&](DataExchange& dx) { (void)DDX_UnitValue(dx, kEdit, length, 6713, 0); },
         QStringLiteral("The file xyz does not exist.")},
        {"id alone", [&](DataExchange& dx) { DDX_Date(dx, kEdit, date, 6713); },
         QStringLiteral("The file %s does not exist.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tExchangeDialog dialog;
        int later = 0;
        dialog.exchange = [&](DataExchange& dx) {
            c.exchange(dx);
            // Comes after the failing helper: had the exchange gone on, later would have become 7.
            dx.Text(kOther, later);
        };
        ASSERT_TRUE(dialog.Create());
        // QApplication::focusWidget() looks in the active window, so the focus check below needs
        // this.
        QApplication::setActiveWindow(&dialog);
        // Typed after Create(), whose filling exchange would otherwise overwrite it.
        dialog.SetDlgItemText(kEdit, QStringLiteral("xyz"));
        dialog.SetDlgItemText(kOther, QStringLiteral("7"));
        plat::MessageBoxRecorder boxes;
        EXPECT_FALSE(dialog.UpdateData(true));
        ASSERT_EQ(boxes.Boxes().size(), 1U);
        EXPECT_EQ(boxes.Boxes()[0].text, c.expected);
        EXPECT_EQ(boxes.Boxes()[0].type, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        EXPECT_EQ(later, 0);  // the exchange stopped at the failure
        EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(kEdit));
    }
}

TEST_F(DataExchangeHelpersTest, PrintfFormHonoursOnlyStringAndPercent)
{
    // %d stays as it is, %% becomes one percent sign, the first %s takes the argument and the
    // second is left standing.
    EXPECT_EQ(FormatPrintfMessage(QStringLiteral("%d%% of %s, not %s"), QStringLiteral("x")),
              QStringLiteral("%d% of x, not %s"));
    EXPECT_EQ(FormatPrintfMessage(QStringLiteral("end %"), QStringLiteral("x")),
              QStringLiteral("end %"));
}

TEST_F(DataExchangeHelpersTest, RangesPassTheirBoundsAndShow6813)
{
    struct Case
    {
        const char* name;
        double value;
        bool unsetAllowed;
        bool passes;
    };
    // Both bounds belong to the range and there is no tolerance: 1e-9 above the maximum fails
    // although it would also display as 90.00°. The value 1e308 marks an unset number, which
    // passes despite lying outside the bounds when unsetAllowed is true.
    const Case cases[] = {
        {"minimum", -M_PI / 2, false, true},      {"maximum", M_PI / 2, false, true},
        {"above", M_PI / 2 + 1e-9, false, false}, {"unset allowed", 1e308, true, true},
        {"unset refused", 1e308, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tExchangeDialog dialog;
        dialog.exchange = [&](DataExchange& dx) {
            DDV_DoubleRange(dx, kEdit, c.value, -M_PI / 2, M_PI / 2, nullptr, c.unsetAllowed);
        };
        // Made before Create() so that a box shown while filling would be caught.
        plat::MessageBoxRecorder boxes;
        ASSERT_TRUE(dialog.Create());  // filling never validates
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(dialog.UpdateData(true), c.passes);
        if (!c.passes) {
            ASSERT_EQ(boxes.Boxes().size(), 1U);
            EXPECT_EQ(boxes.Boxes()[0].text,
                      QStringLiteral("Please enter a value between -90.00° and 90.00°."));
            EXPECT_EQ(boxes.Boxes()[0].owner, nullptr);
            EXPECT_EQ(boxes.Boxes()[0].type & plat::MB_ICONMASK, plat::MB_ICONSTOP);
        }
    }
    // Unit ranges are written in the unit's field.
    tExchangeDialog dialog;
    dialog.exchange = [&](DataExchange& dx) {
        // Value and bounds are in metres while unit code 4 writes kilometres, so the limit of
        // 10000.0 reads 10.00 km and 20000.0 is refused.
        DDV_UnitValueRange(dx, kEdit, 20000.0, 0.0, 10000.0, 4);
    };
    plat::MessageBoxRecorder boxes;
    EXPECT_FALSE(dialog.UpdateData(true));
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Please enter a value between 0.00 km and "
                                                    "10.00 km."));
}

TEST_F(DataExchangeHelpersTest, TimeAndUnitValuesRoundTrip)
{
    CtTimeSpan span = CtTimeSpan::FromSeconds(90);
    double length = 1500.0;
    m_dialog.exchange = [&](DataExchange& dx) {
        DDX_FormattedTime(dx, kEdit, span, 6713);
        (void)DDX_UnitValue(dx, kOther, length, 6713, 4);
    };
    ASSERT_TRUE(m_dialog.UpdateData(false));
    EXPECT_EQ(m_dialog.GetDlgItemText(kOther), QStringLiteral("1.50 km"));
    // No unit is typed, so the number is taken in the unit the field shows: 2.25 km gives 2250
    // metres. The bare 120 in the span's edit counts as seconds.
    m_dialog.SetDlgItemText(kOther, QStringLiteral("2.25"));
    m_dialog.SetDlgItemText(kEdit, QStringLiteral("120"));
    ASSERT_TRUE(m_dialog.UpdateData(true));
    EXPECT_DOUBLE_EQ(length, 2250.0);
    EXPECT_DOUBLE_EQ(span.GetSeconds(), 120.0);
}

}  // namespace
