/*
 * Copies the version values compiled in as macros into the object, joining version and build
 * number with a dot: 2.0.0 and 1 give 2.0.0.1.
 */
#include "comui/app/VersionInfo.h"

// Given by the build (src/comui/CMakeLists.txt).
#ifndef VELMOR_VERSION
#error "VELMOR_VERSION must be defined by the build"
#endif

bool CtVersionInfo::Read()
{
    m_buildNumber = VELMOR_BUILD_NUMBER;
    m_releasedBuildNumber = VELMOR_RELEASED_BUILD_NUMBER;
    m_fileVersion = QStringLiteral(VELMOR_VERSION) + u'.' + QString::number(m_buildNumber);
    m_buildText = QStringLiteral(VELMOR_BUILD_TEXT);
    return !m_fileVersion.isEmpty();
}
