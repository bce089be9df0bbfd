/*
 * The tests press the controls of the units and display style dialogs by numeric id, then compare
 * three results: the registry values, the change events in their order, and the settings object
 * itself. A settings object is loaded from m_registry before the dialog gets a reference to it and
 * to the same registry. Where events matter, a tEvents recorder is subscribed after that load, so
 * that it hears only what the dialog causes. Registry edits made after the load play the part of a
 * change behind the object's back, which the dialog discovers even when it is cancelled.
 */
#include "comui/fields/FormatSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "gui/DisplayStyleDialog.h"
#include "gui/UnitsDialog.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/SettingsTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using plat::ui::IDC_CANCEL;
using plat::ui::IDC_OK;

// The escaped text holds a single backslash, so this is a group inside Common.
const QString kUnits = QStringLiteral("Common\\Units");
const QString kStyle = QStringLiteral("Common\\Style Of Display");

/// Picks the item of a list whose data is the code.
void Pick(plat::ui::Dialog& dialog, int id, int code)
{
    auto* const combo = dialog.GetItem<QComboBox>(id);
    // A fatal assertion leaves only this function: the calling test goes on with the old
    // selection, and its later checks fail too.
    ASSERT_NE(combo, nullptr);
    // The code is looked up because it is not the row number. findData gives -1 for a code the
    // list lacks, and passing that on would silently clear the selection.
    const int index = combo->findData(code);
    ASSERT_GE(index, 0) << code;
    combo->setCurrentIndex(index);
}

class SettingsDialogsTest : public SettingsTest
{
protected:
    // The id must belong to a button, as the pointer is used unchecked. Clicking a disabled button
    // does nothing, so a control has to be enabled first.
    void Click(plat::ui::Dialog& dialog, int id)
    {
        // A click of the button itself: a radio button spans a wide cell and
        // answers only over its mark and text.
        dialog.GetItem<QAbstractButton>(id)->click();
    }
};

// Changes ten values in one go and expects one event for each, in the order the dialog applies
// them and not in the order of the clicks.
TEST_F(SettingsDialogsTest, UnitsOkGivesStoreValuesAndEventsInOrder)
{
    tUnitsSettings units;
    units.Load(m_registry);
    tEvents events;
    // Held in a variable so that the subscription lasts for the whole test. It is declared after
    // units and events and is therefore destroyed before both.
    auto subscription = units.SubscribeScoped(&events, &tEvents::On);

    CUnitsDialog dialog(units, m_registry, CtAngleField::kDegreesMinutesSeconds);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.GetHelpContext(), 95U);
    EXPECT_TRUE(events.bits.empty());
    // Nothing was stored for this test, so these are the defaults: code 4 is Kilometres.
    EXPECT_EQ(dialog.GetItem<QComboBox>(600)->currentData().toInt(), 4);
    EXPECT_EQ(dialog.GetItem<QComboBox>(600)->currentText(), QStringLiteral("Kilometres"));
    EXPECT_EQ(dialog.GetItem<QComboBox>(601)->currentData().toInt(), 3);
    EXPECT_TRUE(dialog.IsDlgButtonChecked(617));  // offset format 0: the second button
    EXPECT_TRUE(dialog.IsDlgButtonChecked(604));
    // The declination field 607 opens only with the manual choice 606, which is clicked further
    // down.
    EXPECT_FALSE(dialog.GetDlgItem(607)->isEnabled());

    Pick(dialog, 600, 1);
    Pick(dialog, 601, 2);
    Pick(dialog, 602, 4);
    Pick(dialog, 614, 7);
    Pick(dialog, 618, 12);
    Pick(dialog, 622, 2);
    Click(dialog, 616);
    Click(dialog, 606);
    EXPECT_TRUE(dialog.GetDlgItem(607)->isEnabled());
    EXPECT_TRUE(dialog.GetDlgItem(612)->isEnabled());
    dialog.SetDlgItemText(607, QStringLiteral("-4 30 00"));
    // In place before the click, so a message raised by OK would be in its list.
    plat::MessageBoxRecorder boxes;
    Click(dialog, IDC_OK);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(dialog.result(), IDC_OK);
    // 512 comes twice, so the comparison covers repeats as well as order; a set of bits would hide
    // one of them.
    EXPECT_EQ(events.bits,
              (std::vector<std::uint16_t>{512, 2048, 1024, 512, 2, 4, 16, 64, 256, 128}));

    // The fallback -1 is no expected code, so a missing value cannot pass for a stored one. That
    // matters most for the 0 expected below.
    EXPECT_EQ(m_registry.GetInt(kUnits, QStringLiteral("Distance"), -1), 1);
    EXPECT_EQ(m_registry.GetInt(kUnits, QStringLiteral("Area"), -1), 2);
    EXPECT_EQ(m_registry.GetInt(kUnits, QStringLiteral("Velocity"), -1), 4);
    EXPECT_EQ(m_registry.GetInt(kUnits, QStringLiteral("Offset units"), -1), 7);
    EXPECT_EQ(m_registry.GetInt(kUnits, QStringLiteral("Offset format"), -1), 1);
    EXPECT_EQ(m_registry.GetInt(kUnits, QStringLiteral("Precision units"), -1), 12);
    EXPECT_EQ(m_registry.GetInt(kUnits, QStringLiteral("Confidence interval"), -1), 2);
    EXPECT_EQ(m_registry.GetInt(kUnits, QStringLiteral("North reference"), -1), 1);
    EXPECT_EQ(m_registry.GetInt(kUnits, QStringLiteral("Auto magnetic declination"), -1), 0);
    // The minus sign covers the whole angle: -(4 + 30/60) is -4.5 degrees, about -0.0785 radians.
    // Adding the minutes to -4 would give -3.5.
    EXPECT_NEAR(units.GetMagneticDeclination(), -4.5 * M_PI / 180.0, 1e-12);
}

// OK on unchanged controls must write the whole group without telling anyone and without losing
// precision through the displayed text.
TEST_F(SettingsDialogsTest, UnitsOkUntouchedWritesWithoutEvents)
{
    // A declination whose text is rounded when shown.
    ASSERT_TRUE(m_registry.SetString(kUnits, QStringLiteral("Magnetic declination"),
                                     QStringLiteral("5 43 46.4806")));
    ASSERT_TRUE(m_registry.SetInt(kUnits, QStringLiteral("North reference"), 1));
    ASSERT_TRUE(m_registry.SetInt(kUnits, QStringLiteral("Auto magnetic declination"), 0));
    tUnitsSettings units;
    units.Load(m_registry);
    // 5 + 43/60 + 46.4806/3600 is about 5.729578 degrees, or 0.1 radian. The value is kept here to
    // be compared after OK.
    const double declination = units.GetMagneticDeclination();
    tEvents events;
    auto subscription = units.SubscribeScoped(&events, &tEvents::On);
    // Removed after the load, so its presence at the end shows that values are written even when
    // they did not change.
    ASSERT_TRUE(m_registry.DeleteValue(kUnits, QStringLiteral("Distance")));

    CUnitsDialog dialog(units, m_registry, CtAngleField::kDegreesMinutesSeconds);
    ASSERT_TRUE(dialog.Create());
    EXPECT_TRUE(dialog.IsDlgButtonChecked(606));
    EXPECT_TRUE(dialog.GetDlgItem(607)->isEnabled());
    Click(dialog, IDC_OK);
    EXPECT_EQ(dialog.result(), IDC_OK);
    EXPECT_TRUE(events.bits.empty());
    // An exact comparison on purpose: reading the rounded text back would move the value slightly,
    // and a tolerance could hide that.
    EXPECT_EQ(units.GetMagneticDeclination(), declination);
    EXPECT_TRUE(m_registry.ValueExists(kUnits, QStringLiteral("Distance")));
}

// Cancel drops what the controls hold, but the values reread from the registry stay in the object
// and are reported.
TEST_F(SettingsDialogsTest, UnitsCancelStillReportsAChangeMadeBehindTheGroup)
{
    tUnitsSettings units;
    units.Load(m_registry);
    tEvents events;
    auto subscription = units.SubscribeScoped(&events, &tEvents::On);
    // Both values are stored after the load, so the object still holds the old ones when the
    // dialog is built.
    ASSERT_TRUE(m_registry.SetInt(kUnits, QStringLiteral("Height"), 1));
    ASSERT_TRUE(m_registry.SetInt(kUnits, QStringLiteral("Distance"), 11));  // not a unit

    CUnitsDialog dialog(units, m_registry, CtAngleField::kDegreesMinutesSeconds);
    ASSERT_TRUE(dialog.Create());
    // An unknown code selects nothing and is kept.
    EXPECT_EQ(dialog.GetItem<QComboBox>(600)->currentIndex(), -1);
    Click(dialog, IDC_CANCEL);
    EXPECT_EQ(dialog.result(), IDC_CANCEL);
    EXPECT_EQ(events.bits, (std::vector<std::uint16_t>{2, 8}));
    EXPECT_EQ(units.GetHeightUnits(), 1);
    // The unknown code is not replaced by the default 4, so a value this list cannot show survives
    // the dialog.
    EXPECT_EQ(units.GetDistanceUnits(), 11);
}

// Button 613 puts defaults into the controls only. The test then makes OK fail and checks that
// neither the registry nor the object took them.
TEST_F(SettingsDialogsTest, UnitsDefaultsAndBadDeclination)
{
    ASSERT_TRUE(m_registry.SetInt(kUnits, QStringLiteral("Distance"), 1));
    ASSERT_TRUE(m_registry.SetInt(kUnits, QStringLiteral("Confidence interval"), 2));
    tUnitsSettings units;
    units.Load(m_registry);
    CUnitsDialog dialog(units, m_registry, CtAngleField::kDegreesMinutesSeconds);
    ASSERT_TRUE(dialog.Create());
    // Without an active window focusWidget() would be null and the focus checks below would fail.
    QApplication::setActiveWindow(&dialog);
    // Clicked first so that the defaults have a choice to undo and a field to disable.
    Click(dialog, 606);
    Click(dialog, 613);
    EXPECT_EQ(dialog.GetItem<QComboBox>(600)->currentData().toInt(), 4);
    EXPECT_EQ(dialog.GetItem<QComboBox>(622)->currentData().toInt(), 0);
    EXPECT_TRUE(dialog.IsDlgButtonChecked(604));
    EXPECT_FALSE(dialog.GetDlgItem(607)->isEnabled());
    EXPECT_EQ(dialog.GetDlgItemText(607), QStringLiteral("0.0"));
    EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(600));

    Click(dialog, 606);
    dialog.SetDlgItemText(607, QStringLiteral("4 deg"));
    plat::MessageBoxRecorder boxes;
    Click(dialog, IDC_OK);
    // Fatal, because the next check reads the first element.
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("\"4 deg\" is not a magnetic declination. Enter an angle such as "
                             "4°30'00\"."));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(607));
    // Nothing was stored.
    EXPECT_EQ(m_registry.GetInt(kUnits, QStringLiteral("Distance"), -1), 1);
    EXPECT_EQ(units.GetDistanceUnits(), 1);
}

// Three dialogs run one after another on the same style and symbols, so each starts from what the
// one before it left.
TEST_F(SettingsDialogsTest, DisplayStyleOkTakesTheControls)
{
    tDisplayStyle style;
    style.Load(m_registry);
    tEvents events;
    auto subscription = style.SubscribeScoped(&events, &tEvents::On);
    CtFormatSettings symbols;

    // Untouched: written, no event.
    {
        CDisplayStyleDialog dialog(style, m_registry, false, symbols);
        ASSERT_TRUE(dialog.Create());
        EXPECT_EQ(dialog.GetHelpContext(), 105U);
        EXPECT_TRUE(dialog.IsDlgButtonChecked(1037));
        EXPECT_TRUE(dialog.IsDlgButtonChecked(1044));
        EXPECT_TRUE(dialog.IsDlgButtonChecked(1041));
        EXPECT_EQ(dialog.GetItem<QComboBox>(1058)->count(), 26);
        EXPECT_EQ(dialog.GetItem<QComboBox>(1058)->currentText(), QStringLiteral("W"));
        Click(dialog, IDC_OK);
        EXPECT_EQ(dialog.result(), IDC_OK);
    }
    EXPECT_TRUE(events.bits.empty());
    EXPECT_TRUE(m_registry.ValueExists(kStyle, QStringLiteral("Angle format")));

    // Only the empty-value text: event 8 once, and the symbols take it.
    {
        CDisplayStyleDialog dialog(style, m_registry, false, symbols);
        ASSERT_TRUE(dialog.Create());
        dialog.SetDlgItemText(1029, QStringLiteral("(none)"));
        Click(dialog, IDC_OK);
    }
    EXPECT_EQ(events.bits, (std::vector<std::uint16_t>{8}));
    EXPECT_EQ(symbols.GetSymbol(CtFormatSettings::kUnsetText), QStringLiteral("(none)"));

    // Every control, in the setters' order.
    events.bits.clear();
    {
        CDisplayStyleDialog dialog(style, m_registry, false, symbols);
        ASSERT_TRUE(dialog.Create());
        Click(dialog, 1039);
        Click(dialog, 1045);
        Click(dialog, 1042);
        // The item data is the character code, here 75 for K.
        Pick(dialog, 1058, 'K');
        Click(dialog, IDC_OK);
    }
    // The text set in the round before is unchanged now, so 8 is absent.
    EXPECT_EQ(events.bits, (std::vector<std::uint16_t>{1, 2, 4, 128}));
    // A fresh object can know the values only from the registry, which proves that they were
    // stored and not merely kept in memory.
    tDisplayStyle loaded;
    loaded.Load(m_registry);
    EXPECT_EQ(loaded.GetAngleFormat(), 2);
    EXPECT_EQ(loaded.GetScaleFormat(), 1);
    EXPECT_TRUE(loaded.IsCoordinateOrderSwapped());
    EXPECT_EQ(loaded.GetWaypointNameLetter(), QLatin1Char('K'));
}

// The third constructor argument is true here, which disables the coordinate order controls 1040
// to 1042.
TEST_F(SettingsDialogsTest, DisplayStyleGeographicDefaultsAndCancel)
{
    tDisplayStyle style;
    style.Load(m_registry);
    tEvents events;
    auto subscription = style.SubscribeScoped(&events, &tEvents::On);
    CtFormatSettings symbols;
    // Stored after the load, so the dialog has to reread the group to show them. The lower-case q
    // is shown as Q.
    ASSERT_TRUE(m_registry.SetInt(kStyle, QStringLiteral("Angle format"), 1));
    ASSERT_TRUE(m_registry.SetString(kStyle, QStringLiteral("WP File name start character"),
                                     QStringLiteral("q")));

    CDisplayStyleDialog dialog(style, m_registry, true, symbols);
    ASSERT_TRUE(dialog.Create());
    EXPECT_FALSE(dialog.GetDlgItem(1041)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(1042)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(1040)->isEnabled());
    EXPECT_TRUE(dialog.IsDlgButtonChecked(1038));
    EXPECT_EQ(dialog.GetItem<QComboBox>(1058)->currentText(), QStringLiteral("Q"));

    // Like 613 in the units dialog, this resets the controls and leaves the style alone.
    Click(dialog, 1060);
    EXPECT_TRUE(dialog.IsDlgButtonChecked(1037));
    EXPECT_EQ(dialog.GetItem<QComboBox>(1058)->currentText(), QStringLiteral("W"));
    EXPECT_EQ(dialog.GetDlgItemText(1029), QStringLiteral("-"));

    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), IDC_CANCEL);
    // The reload told of the changes made behind the style.
    EXPECT_EQ(events.bits, (std::vector<std::uint16_t>{1, 128}));
    // The style keeps the 1 found in the registry, not the default that 1060 had put into the
    // controls.
    EXPECT_EQ(style.GetAngleFormat(), 1);
}

}  // namespace
