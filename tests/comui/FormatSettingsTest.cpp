/*
 * Checks the symbols a fresh settings object holds, how string ids replace them, and when
 * installed settings reach a number field. The library's string table and the installed settings
 * are shared state, so the test puts both back once it has used them.
 */
#include "comui/ModuleState.h"
#include "comui/fields/FormatSettings.h"
#include "comui/fields/NumberField.h"
#include "resources/StringTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(FormatSettings, SymbolsInstallAndStringIds)
{
    const CtFormatSettings defaults;
    EXPECT_EQ(defaults.GetSymbol(CtFormatSettings::kUnsetText), QStringLiteral("*"));
    EXPECT_EQ(defaults.GetSymbolList(CtFormatSettings::kMonthNames).size(), 12);
    EXPECT_EQ(defaults.GetSymbolList(CtFormatSettings::kDayNames).size(), 7);
    EXPECT_EQ(defaults.GetSymbol(CtFormatSettings::kSeparators).size(), 3);
    EXPECT_TRUE(defaults.GetSymbol(99).isEmpty());

    // The string ids come from this library's string table.
    QString error;
    std::shared_ptr<const tStringTable> table = tStringTable::Parse(
        QStringLiteral("4070\t-none-\n4074\tNorth\n"), QStringLiteral("test"), &error);
    ASSERT_NE(table, nullptr) << error.toStdString();
    const auto previous = CtModuleState::SharedLibrary().GetResourceStrings();
    // Must come before SetSymbolId, which finds its texts in this table. The assertion above
    // stands before the swap, so a failed parse leaves the shared table alone.
    CtModuleState::SharedLibrary().SetResourceStrings(table);
    CtFormatSettings settings;
    EXPECT_TRUE(settings.SetSymbolId(CtFormatSettings::kUnsetText, 4070));
    // 4999 is not in the table, so the call is refused and the degree mark keeps its default.
    EXPECT_FALSE(settings.SetSymbolId(CtFormatSettings::kDegreeMark, 4999));
    // 4074 does exist, so here it is the symbol index 20 that is refused.
    EXPECT_FALSE(settings.SetSymbolId(20, 4074));
    CtModuleState::SharedLibrary().SetResourceStrings(previous);
    EXPECT_EQ(settings.GetSymbol(CtFormatSettings::kUnsetText), QStringLiteral("-none-"));
    EXPECT_EQ(settings.GetSymbol(CtFormatSettings::kDegreeMark), QString::fromUtf8("°"));

    // Fields take the settings current when they are made.
    const CtNumberField before;
    CtFormatSettings::Install(settings);
    const CtNumberField after;
    CtFormatSettings::Install(CtFormatSettings());
    EXPECT_EQ(before.GetText(), QStringLiteral("*"));
    EXPECT_EQ(after.GetText(), QStringLiteral("-none-"));
    EXPECT_EQ(CtNumberField().GetText(), QStringLiteral("*"));
}

}  // namespace
