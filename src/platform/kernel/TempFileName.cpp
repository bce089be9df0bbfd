/*
 * Builds temporary file names and, when no number is given, claims one by creating the file.
 * Creation itself tests whether a name is free: EEXIST moves the search on to the next number.
 */
#include "platform/kernel/TempFileName.h"

#include "platform/kernel/File.h"

#include <QDateTime>

#include <cerrno>

namespace plat {

namespace {

QString FormName(const QString& folder, const QString& prefix, unsigned number)
{
    QString name = folder;
    if (!name.isEmpty() && !name.endsWith(u'/')) {
        name += u'/';
    }
    name += prefix.left(3);
    // Only the low 16 bits count: 0x12AB3 gives "2AB3", without leading zeros.
    name += QString::number(number & 0xFFFFu, 16).toUpper();
    name += QStringLiteral(".tmp");
    return name;
}

}  // namespace

QString GetTempFileName(const QString& folder, const QString& prefix, unsigned unique, int* error)
{
    if (error != nullptr) {
        *error = 0;
    }
    if (unique != 0) {
        return FormName(folder, prefix, unique);
    }
    const auto start = static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch() & 0xFFFF);
    for (unsigned step = 0; step < 0x10000u; ++step) {
        // Numbers wrap within 16 bits and 0 becomes 1: from 0xFFFF, step 1 tries 1.
        const unsigned number = ((start + step) & 0xFFFFu) == 0 ? 1 : (start + step) & 0xFFFFu;
        QString name = FormName(folder, prefix, number);
        File file;
        if (file.Open(name, FileAccess::Write, FileShare::DenyNone, FileDisposition::CreateNew)) {
            return name;
        }
        // Any error but a taken name ends the search at once.
        if (file.LastError() != EEXIST) {
            if (error != nullptr) {
                *error = file.LastError();
            }
            return {};
        }
    }
    if (error != nullptr) {
        *error = EEXIST;
    }
    return {};
}

}  // namespace plat
