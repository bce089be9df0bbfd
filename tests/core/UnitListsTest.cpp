/*
 * Checks the item order and texts of two unit lists, how a bearing's text follows the north mode,
 * how many decimals a scale field gets, and how a scale pair is rescaled. The bearing test loads a
 * settings hub and holds it in a service scope before it makes any field, because the empty-value
 * text is read from that hub. The scale tests need no settings and work on a bare field subclass
 * and on plain values.
 */
#include "core/formats/BearingField.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/text/LengthUnitList.h"
#include "core/text/ScaleField.h"
#include "core/text/VelocityUnitList.h"
#include "platform/kernel/Services.h"
#include "support/SettingsTestSupport.h"

#include <cmath>

namespace {

using UnitListsTest = SettingsTest;

TEST_F(UnitListsTest, ListsHoldTheUnitsInOrder)
{
    const tLengthUnitList lengths(8);
    // An assert, because the loop below reads indexes 0 to 11.
    ASSERT_EQ(lengths.GetItemCount(), 12);
    // List position and unit code differ: index 5 holds code 8, and code 11 is absent although 12
    // is there.
    const int order[] = {0, 1, 2, 3, 4, 8, 5, 6, 7, 10, 9, 12};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(lengths.GetItemCode(i), order[i]) << i;
    }
    // The list was made with code 8. Index 8 holds code 7, so the text is found by code, not by
    // position.
    EXPECT_EQ(lengths.GetText(), QStringLiteral("Millimetres"));
    EXPECT_EQ(lengths.GetName(12), QStringLiteral("Centimetres"));

    // Code 11 lies inside the range 0 to 12 but selects nothing, so a range check alone would not
    // do.
    const struct
    {
        int code;
        bool selected;
    } cases[] = {{0, true}, {12, true}, {11, false}, {13, false}, {-1, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(tLengthUnitList(c.code).IsUnset(), !c.selected) << c.code;
    }

    const tVelocityUnitList velocities(4);
    EXPECT_EQ(velocities.GetItemCount(), 5);
    EXPECT_EQ(velocities.GetText(), QStringLiteral("Knots"));
    EXPECT_TRUE(tVelocityUnitList(5).IsUnset());
}

TEST_F(UnitListsTest, BearingTextByNorthMode)
{
    tCommonSettings hub(m_registry);
    ASSERT_FALSE(hub.LoadAll().IsSet());
    // Declared after the hub, so the scope ends before the hub is destroyed.
    plat::ServiceScope<tCommonSettings> scope(hub);

    // Builds the expected digits with a plain angle field, so the test settles only the
    // declination's sign and the suffix.
    const auto text = [](double radians) {
        CtAngleField plain(radians);
        (void)plain.SetAngleFormat(CtAngleField::kDecimalDegrees);
        return plain.GetText();
    };
    tBearingField field(0.5);
    (void)field.SetAngleFormat(CtAngleField::kDecimalDegrees);
    EXPECT_EQ(field.GetText(), text(0.5) + QStringLiteral(" (true)"));

    // Mode 2 with a fixed declination of 0.1 shows 0.4 as magnetic.
    field.SetDeclination(0.1);
    field.SetNorthMode(2);
    // A positive declination is subtracted from the true bearing: 0.5 - 0.1 = 0.4.
    EXPECT_EQ(field.GetText(), text(0.4) + QStringLiteral(" (magnetic)"));

    // Mode 1 before any position: the true bearing.
    tBearingField fromPosition(0.5);
    (void)fromPosition.SetAngleFormat(CtAngleField::kDecimalDegrees);
    fromPosition.SetNorthMode(1);
    EXPECT_EQ(fromPosition.GetText(), text(0.5) + QStringLiteral(" (true)"));
    // With a position the model's table gives the declination there.
    fromPosition.SetPosition(tPoint3(0.1, 0.2, 0.0));
    EXPECT_TRUE(fromPosition.GetText().endsWith(QStringLiteral(" (magnetic)")));
    EXPECT_NE(fromPosition.GetText(), text(0.5) + QStringLiteral(" (magnetic)"));
    // With a table, the declination there is taken.
    {
        // SetPosition must run inside this scope. The text is read after it has ended and still
        // shows 0.5 - 0.2 = 0.3.
        const tNorthReference::tTableScope table([](double, double) { return 0.2; });
        fromPosition.SetPosition(tPoint3(0.1, 0.2, 0.0));
    }
    EXPECT_EQ(fromPosition.GetText(), text(0.3) + QStringLiteral(" (magnetic)"));

    // Another mode: the suffix alone; unset: the empty-value text.
    field.SetNorthMode(7);
    EXPECT_EQ(field.GetText(), QStringLiteral(" (true)"));
    // 1e308 marks an unset value. Mode 7 is still on, yet no suffix follows the empty-value text.
    field.SetValue(1e308);
    hub.GetDisplayStyle().SetNullString(QStringLiteral("none"));
    EXPECT_EQ(field.GetText(), QStringLiteral("none"));
}

/// A scale field of a kind, for the decimals rule.
class tTestScaleField : public tScaleField
{
public:
    explicit tTestScaleField(int kind)
        : tScaleField(kind)
    {}
    [[nodiscard]] QString GetText() const override { return {}; }
    [[nodiscard]] QString FormatValue(const tScaleValue&) const override { return {}; }

private:
    [[nodiscard]] bool SetTrimmedText(const QString&) override { return false; }
};

TEST(ScaleClass, DecimalsFromTheMagnitude)
{
    struct Case
    {
        const char* name;
        int kind;
        double a;
        double b;
        int expected;
    };
    // With a at 1, b decides: 5 gives two decimals, 10 to 99.9 one, 100 and more none. Kind 2
    // counts feet to the inch: 1.524 / 0.3048 = 5 gives two, while the bare ratio 1.524 / 0.0254 =
    // 60 would give one.
    const Case cases[] = {
        {"1:2500", 1, 1.0, 2500.0, 0},
        {"1:0.5", 1, 1.0, 0.5, 4},
        {"1:5", 1, 1.0, 5.0, 2},
        {"1:10", 1, 1.0, 10.0, 1},
        {"1:99.9", 1, 1.0, 99.9, 1},
        {"1:100", 1, 1.0, 100.0, 0},
        {"a = 0", 1, 0.0, 2500.0, 0},
        {"inch to 200 feet", 2, 0.0254, 60.96, 0},
        {"inch to 5 feet", 2, 0.0254, 1.524, 2},
        {"inch, a = 0", 2, 0.0, 60.96, 0},
        {"unset ground", 1, 1.0, 1e308, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tTestScaleField field(c.kind);
        // No case expects 9, so the last check proves that the result is also written to the
        // field, even when it is 0.
        field.SetDecimals(9);
        field.SetValue(tScaleValue(c.a, c.b));
        EXPECT_EQ(ComputeScaleClass(field), c.expected);
        EXPECT_EQ(field.GetDecimals(), c.expected);
    }
}

TEST(ScaleValue, ScalingToOneSide)
{
    const tScaleValue value(2.0, 50000.0);
    EXPECT_EQ(value.ScaledToPaper(1.0), tScaleValue(1.0, 25000.0));
    EXPECT_EQ(value.ScaledToGround(1.0), tScaleValue(2.0 / 50000.0, 1.0));
    // A zero paper side cannot be scaled to 1, so the pair comes back unchanged.
    EXPECT_EQ(tScaleValue(0.0, 5.0).ScaledToPaper(1.0), tScaleValue(0.0, 5.0));
    EXPECT_TRUE(tScaleValue(1.0, 1e308).IsUnset());
    EXPECT_FALSE(tScaleValue().IsUnset());
}

}  // namespace
