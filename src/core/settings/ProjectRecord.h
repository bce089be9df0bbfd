#pragma once

#include <QString>

/// One project of the suite: a name with a comment and its four folders, as
/// kept in a subkey of "Common\Projects".
struct ProjectRecord
{
    QString name;
    QString comment;
    QString projectDirectory;
    QString baseDirectory;
    QString exportDirectory;
    QString backupDirectory;

    bool operator==(const ProjectRecord&) const = default;
};
