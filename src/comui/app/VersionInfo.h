#pragma once

#include <QString>

/// The program's version block: its file version and the two build numbers
/// whose difference marks a development build, with the build text that a
/// development build shows.
///
/// The values come from the build: the project version, VELMOR_BUILD_NUMBER
/// (this build's number) and VELMOR_RELEASED_BUILD_NUMBER (the number of the
/// release it was made as; a release build sets both the same), and the
/// source revision at configure time as the build text.
class CtVersionInfo
{
public:
    /// Holds nothing until Read(): both build numbers are 0.
    CtVersionInfo() = default;

    /// Reads the version block; true when it holds a version.
    [[nodiscard]] bool Read();

    /// "major.minor.patch.build", such as "2.0.0.1"; empty before Read().
    [[nodiscard]] const QString& GetFileVersion() const { return m_fileVersion; }
    [[nodiscard]] int GetBuildNumber() const { return m_buildNumber; }
    [[nodiscard]] int GetReleasedBuildNumber() const { return m_releasedBuildNumber; }
    /// The source revision the build was made from, such as "a1b2c3d".
    [[nodiscard]] const QString& GetBuildText() const { return m_buildText; }

    /// The two build numbers differ.
    [[nodiscard]] bool IsDevelopmentBuild() const { return m_buildNumber != m_releasedBuildNumber; }

private:
    QString m_fileVersion;
    int m_buildNumber = 0;
    int m_releasedBuildNumber = 0;
    QString m_buildText;
};
