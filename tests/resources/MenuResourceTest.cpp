#include "resources/MenuResource.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(MenuResources, ReadsMenusWithPopupsAndToolbarsWithSlots)
{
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
    ASSERT_EQ(file.items.size(), 3u);
    EXPECT_EQ(file.items[0].id, cmd::ID_FILE_OPEN);
    EXPECT_EQ(file.items[0].text, QStringLiteral("&Open...\tCtrl+O"));
    EXPECT_EQ(file.items[1].kind, tMenuItem::Kind::Separator);
    ASSERT_EQ(file.items[2].items.size(), 1u);
    EXPECT_EQ(file.items[2].items[0].id, 5u);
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
        Collect(item.items, ids);
    }
}

TEST(MenuResources, TheProgramsCommandsHaveAPromptAndATip)
{
    const QString folder =
        qEnvironmentVariable("VELMOR_SOURCE_DIR") + QStringLiteral("/src/resources/data");
    QString error;
    const std::unique_ptr<tMenuResources> resources =
        tMenuResources::Load(QDir(folder).filePath(QStringLiteral("WDVelRes.menus")), &error);
    ASSERT_NE(resources, nullptr) << error.toStdString();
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
            if (button.kind == tToolBarButton::Kind::Button) {
                ids.push_back(button.id);
            }
        }
    }
    for (const unsigned id : ids) {
        const QStringList lines = strings->Get(static_cast<int>(id)).split(u'\n');
        ASSERT_EQ(lines.size(), 2) << id;
        EXPECT_FALSE(lines[0].isEmpty()) << id;
        EXPECT_FALSE(lines[1].isEmpty()) << id;
    }
}

}  // namespace
