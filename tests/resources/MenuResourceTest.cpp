/*
 * Checks the text format of menus and toolbars, then the program's own resource files. The first
 * tests parse short texts with tMenuResources; the later ones load the shipped menus and strings
 * and walk them with Collect and ExpectOwnMnemonics, which both descend into pop-ups. Loading
 * needs the environment variable VELMOR_SOURCE_DIR to name the source folder.
 */
#include "resources/MenuResource.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

#include <QDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

TEST(MenuResources, ReadsMenusWithPopupsAndToolbarsWithSlots)
{
    // Fields are separated by real tabs. The tab before a shortcut is therefore spelled as a
    // backslash and a t, which the parser turns into a tab, as the check of the first item's text
    // shows.
    const QString text = QStringLiteral("# comment\n"
                                        "MENU 7\n"
                                        "\tPOPUP\t&File\n"
                                        "\t\tITEM\t57601\t&Open...\\tCtrl+O\n"
                                        "\t\tSEPARATOR\n"
                                        "\t\tPOPUP\tMore\n"
                                        "\t\t\tITEM\t5\tFive\n"
                                        "\t\tEND\n"
                                        "\tEND\n"
                                        "END\n"
                                        "TOOLBAR 8\n"
                                        "\tSLOT\t32778\t120\n"
                                        "\tBUTTON\t57601\n"
                                        "\tSEPARATOR\n"
                                        "END\n");
    QString error;
    const std::unique_ptr<tMenuResources> resources =
        tMenuResources::Parse(text, QStringLiteral("test"), &error);
    ASSERT_NE(resources, nullptr) << error.toStdString();
    const std::vector<tMenuItem>* menu = resources->FindMenu(7);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->size(), 1u);
    const tMenuItem& file = menu->front();
    EXPECT_EQ(file.kind, tMenuItem::Kind::Popup);
    EXPECT_EQ(file.text, QStringLiteral("&File"));
    // The inner END closes "More" alone, so the pop-up counts as the third entry beside the item
    // and the separator.
    ASSERT_EQ(file.items.size(), 3u);
    EXPECT_EQ(file.items[0].id, cmd::ID_FILE_OPEN);
    EXPECT_EQ(file.items[0].text, QStringLiteral("&Open...\tCtrl+O"));
    EXPECT_EQ(file.items[1].kind, tMenuItem::Kind::Separator);
    ASSERT_EQ(file.items[2].items.size(), 1u);
    EXPECT_EQ(file.items[2].items[0].id, 5u);
    // Number 8 belongs to a toolbar; menus and toolbars are looked up apart.
    EXPECT_EQ(resources->FindMenu(8), nullptr);

    const std::vector<tToolBarButton>* bar = resources->FindToolBar(8);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->size(), 3u);
    EXPECT_EQ((*bar)[0].kind, tToolBarButton::Kind::Slot);
    EXPECT_EQ((*bar)[0].width, 120);
    EXPECT_EQ((*bar)[1].id, cmd::ID_FILE_OPEN);
    EXPECT_EQ((*bar)[2].kind, tToolBarButton::Kind::Separator);
}

TEST(MenuResources, ALineThatIsNotUnderstoodFailsWithItsNumber)
{
    struct Case
    {
        const char* text;
        const char* where;
    };
    // In order: an id that is no number, a menu left open, a menu number used twice, a slot of
    // width 0, a button outside any toolbar, and menu number 0. Lines count from 1, and a missing
    // END is reported without one.
    const Case cases[] = {
        {"MENU 1\nITEM\tx\tText\nEND\n", "line 2"},
        {"MENU 1\nITEM\t1\tText\n", "has no END"},
        {"MENU 1\nEND\nMENU 1\nEND\n", "line 3"},
        {"TOOLBAR 2\nSLOT\t5\t0\nEND\n", "line 2"},
        {"BUTTON 3\n", "line 1"},
        {"MENU 0\nEND\n", "line 1"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(tMenuResources::Parse(QString::fromLatin1(c.text), QStringLiteral("m"), &error),
                  nullptr)
            << c.text;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.where))) << error.toStdString();
    }
}

/// Every command of a menu and its pop-ups.
void Collect(const std::vector<tMenuItem>& items, std::vector<unsigned>& ids)
{
    for (const tMenuItem& item : items) {
        if (item.kind == tMenuItem::Kind::Command) {
            ids.push_back(item.id);
        }
        // Runs for entries of every kind; one without items ends the recursion. Ids used twice are
        // kept twice.
        Collect(item.items, ids);
    }
}

QString ResourceFolder()
{
    // An unset variable reads as an empty string, so the path would start at /src and loading
    // would fail.
    return qEnvironmentVariable("VELMOR_SOURCE_DIR") + QStringLiteral("/src/resources/data");
}

std::unique_ptr<tMenuResources> LoadProgramMenus()
{
    QString error;
    std::unique_ptr<tMenuResources> resources = tMenuResources::Load(
        QDir(ResourceFolder()).filePath(QStringLiteral("WDVelRes.menus")), &error);
    // An ASSERT cannot be used in a function that returns a value, so the callers check the
    // pointer again before using it.
    EXPECT_NE(resources, nullptr) << error.toStdString();
    return resources;
}

/// The letter an "&" marks in a caption (before its shortcut text; "&&" is
/// an ampersand); nothing for a caption without one.
std::optional<QChar> Mnemonic(const QString& caption)
{
    const QString text = caption.section(u'\t', 0, 0);
    // Stopping one short keeps text[i + 1] in range, so an "&" at the very end marks nothing and
    // an empty caption skips the loop.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') {
            continue;
        }
        if (text[i + 1] != u'&') {
            // Lower case makes "&File" and "&find" count as the same letter.
            return text[i + 1].toLower();
        }
        // Steps over the second "&" of a pair. In "R&&D" it would otherwise be taken as the mark
        // of the D.
        ++i;
    }
    return std::nullopt;
}

/// Fails for two entries of `items` that share a letter, then looks into
/// each pop-up among them.
void ExpectOwnMnemonics(const std::vector<tMenuItem>& items, const QString& where)
{
    // A fresh map for every call, so a pop-up may use a letter again that its parent menu has.
    std::map<QChar, QString> letters;
    for (const tMenuItem& item : items) {
        if (item.kind == tMenuItem::Kind::Separator) {
            continue;
        }
        if (const std::optional<QChar> letter = Mnemonic(item.text)) {
            // emplace leaves an existing entry alone, so `known` still holds the first caption
            // with this letter and the message can name both.
            const auto [known, added] = letters.emplace(*letter, item.text);
            EXPECT_TRUE(added) << where.toStdString() << ": \"" << item.text.toStdString()
                               << "\" and \"" << known->second.toStdString() << '"';
        }
        if (item.kind == tMenuItem::Kind::Popup) {
            ExpectOwnMnemonics(item.items, where + QStringLiteral(" > ") + item.text);
        }
    }
}

TEST(MenuResources, NoTwoItemsOfOneMenuShareAMnemonic)
{
    const std::unique_ptr<tMenuResources> resources = LoadProgramMenus();
    ASSERT_NE(resources, nullptr);
    const std::vector<int> ids = resources->GetMenuIds();
    ASSERT_FALSE(ids.empty());
    for (const int id : ids) {
        // The ids come from the same object, so the lookup is used without a check for null.
        ExpectOwnMnemonics(*resources->FindMenu(id), QString::number(id));
    }
}

TEST(MenuResources, AMnemonicCheckSeesEveryLevelAndSkipsDoubledAmpersands)
{
    const std::unique_ptr<tMenuResources> resources =
        tMenuResources::Parse(QStringLiteral("MENU 3\n"
                                             "POPUP\t&Top\n"
                                             "ITEM\t1\tR&&D\n"
                                             "ITEM\t2\t&Done\\tCtrl+D\n"
                                             "END\n"
                                             "END\n"
                                             "MENU 1\n"
                                             "POPUP\tBar\n"
                                             "ITEM\t3\t&Open\n"
                                             "END\n"
                                             "END\n"),
                              QStringLiteral("m"));
    ASSERT_NE(resources, nullptr);
    // The numbers come back in ascending order, though the text defines menu 3 first.
    EXPECT_EQ(resources->GetMenuIds(), (std::vector<int>{1, 3}));
    const std::vector<tMenuItem>& top = resources->FindMenu(3)->front().items;
    EXPECT_EQ(Mnemonic(top[0].text), std::nullopt);
    // The D of "Ctrl+D" plays no part; the letter comes from "&Done" before the tab.
    EXPECT_EQ(Mnemonic(top[1].text), QChar(u'd'));
    EXPECT_EQ(Mnemonic(QStringLiteral("Save &As...")), QChar(u'a'));
}

TEST(MenuResources, TheProgramsCommandsHaveAPromptAndATip)
{
    const QString folder = ResourceFolder();
    QString error;
    const std::unique_ptr<tMenuResources> resources = LoadProgramMenus();
    ASSERT_NE(resources, nullptr);
    const std::unique_ptr<tStringTable> strings =
        tStringTable::Load(QDir(folder).filePath(QStringLiteral("WDVelRes.strings")), &error);
    ASSERT_NE(strings, nullptr) << error.toStdString();
    std::vector<unsigned> ids;
    for (const int menu : {10000, 119}) {
        ASSERT_NE(resources->FindMenu(menu), nullptr) << menu;
        Collect(*resources->FindMenu(menu), ids);
    }
    for (const int bar : {153, 154, 155, 156}) {
        ASSERT_NE(resources->FindToolBar(bar), nullptr) << bar;
        for (const tToolBarButton& button : *resources->FindToolBar(bar)) {
            // Slots and separators are left out, so just the buttons have to have texts.
            if (button.kind == tToolBarButton::Kind::Button) {
                ids.push_back(button.id);
            }
        }
    }
    for (const unsigned id : ids) {
        const QStringList lines = strings->Get(static_cast<int>(id)).split(u'\n');
        // A string holds the prompt, a line break and the tip. An empty string splits into one
        // part and fails here, before lines[1] is read.
        ASSERT_EQ(lines.size(), 2) << id;
        EXPECT_FALSE(lines[0].isEmpty()) << id;
        EXPECT_FALSE(lines[1].isEmpty()) << id;
    }
}

}  // namespace
