#pragma once

#include <QString>

#include <map>

/// The suite's utilities that the main frame starts and its support web
/// pages, by command id, from the program's own table "Utilities.table"
/// beside the resource libraries. Each line is a tab-separated record:
///
///     UTILITY <command> <executable> <subfolder of the shared folder, or ->
///     SUPPORT <command> <address>
///
/// Empty lines and lines starting with '#' are comments; a line of another
/// form, or with a command id that is not a number, is passed over.
class tUtilityTable
{
public:
    struct tUtility
    {
        QString executable;
        QString subfolder;  ///< empty when the utility has none
    };

    static constexpr const char* kFileName = "Utilities.table";

    /// Reads the table; false (and an empty table) when the file cannot be
    /// read.
    [[nodiscard]] bool Load(const QString& path);
    /// The program's table, read once.
    [[nodiscard]] static const tUtilityTable& Get();

    /// The utility of a command; null for none.
    [[nodiscard]] const tUtility* FindUtility(unsigned command) const;
    /// The support address of a command; empty for none.
    [[nodiscard]] QString GetSupportAddress(unsigned command) const;

    /// An address that may be opened as a support page: a valid http or
    /// https address with a host.
    [[nodiscard]] static bool IsWebPage(const QString& address);

private:
    std::map<unsigned, tUtility> m_utilities;
    std::map<unsigned, QString> m_addresses;
};
