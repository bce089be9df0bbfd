#pragma once

#include <QString>

#include <map>
#include <memory>
#include <vector>

/// One entry of a menu resource: a command with its caption (an "&" marks
/// the mnemonic, a tab starts the shortcut text), a separator, or a pop-up
/// with entries of its own.
struct tMenuItem
{
    enum class Kind
    {
        Command,
        Separator,
        Popup,
    };

    Kind kind = Kind::Command;
    unsigned id = 0;
    QString text;
    std::vector<tMenuItem> items;
};

/// One entry of a toolbar resource: a button of a command, a separator, or
/// a slot of a width in pixels that the bar fills with a control of its own
/// (a drop-down list, a text).
struct tToolBarButton
{
    enum class Kind
    {
        Button,
        Separator,
        Slot,
    };

    Kind kind = Kind::Button;
    unsigned id = 0;
    int width = 0;
};

/// The menus and toolbars of a resource library, by number, read from its
/// ".menus" file. The file holds blocks:
///
///     MENU 10000                   TOOLBAR 154
///     POPUP<TAB>&File              BUTTON<TAB>57601
///     ITEM<TAB>57601<TAB>&Open...  SEPARATOR
///     SEPARATOR                    SLOT<TAB>32778<TAB>120
///     END                          END
///     END
///
/// Leading blanks are ignored; lines starting with '#' and empty lines are
/// skipped; \t in a caption is a tab.
class tMenuResources
{
public:
    /// Reads the file; null with the reason (and the line) when it cannot be
    /// read or a line is not understood.
    [[nodiscard]] static std::unique_ptr<tMenuResources> Load(const QString& path,
                                                              QString* error = nullptr);
    [[nodiscard]] static std::unique_ptr<tMenuResources> Parse(const QString& content,
                                                               const QString& name,
                                                               QString* error = nullptr);

    /// The entries of a menu (the pop-ups of its bar); null when there is
    /// no such menu.
    [[nodiscard]] const std::vector<tMenuItem>* FindMenu(int id) const;
    /// The numbers of the menus, in ascending order.
    [[nodiscard]] std::vector<int> GetMenuIds() const;
    /// The buttons of a toolbar; null when there is no such toolbar.
    [[nodiscard]] const std::vector<tToolBarButton>* FindToolBar(int id) const;

private:
    std::map<int, std::vector<tMenuItem>> m_menus;
    std::map<int, std::vector<tToolBarButton>> m_toolBars;
};

/// The program's menus and toolbars: the resource library "WDVelRes.menus"
/// in the resource folder, read once. An empty set when it cannot be read
/// (the reason goes to standard error). User-interface thread.
[[nodiscard]] const tMenuResources& GetProgramMenuResources();
