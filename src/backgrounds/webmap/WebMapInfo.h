#pragma once

#include "graphics/geometry/Extents.h"

#include <QString>

#include <cstdint>

class CtCoordinateSystem;
class QObject;

/// One image download of an internet map, written as the info file that the
/// suite's web download tool reads: thirteen text lines, each ended by the
/// bytes 0D 0D 0A, numbers in the C locale, texts in UTF-8, then the
/// coordinate system's registry text (one line, no line end).
///
/// Info files go to a private folder of the user (mode 0700) below the
/// temporary folder, as "WDVWebMapInfo<n>.txt" with the first n whose file
/// could be created new.
class CWebMapInfo
{
public:
    /// The download tool, looked for on the search path.
    static constexpr const char* kDownloader = "wvwebget";

    CWebMapInfo();

    /// 0 ArcIMS, anything else OpenGIS WMS.
    std::int32_t serverType = 0;
    QString url;
    QString service;
    QString coordSysText;
    QString layers;
    QString imagePath;
    tExtents area;
    std::int32_t imageWidth = 0;
    std::int32_t imageHeight = 0;
    QString listName;
    /// Not owned; none writes no system.
    const CtCoordinateSystem* coordinateSystem = nullptr;

    /// The file's bytes.
    [[nodiscard]] QByteArray Contents() const;

    /// The private folder of the info files, made when missing; empty when
    /// it cannot be made or is not the user's own private folder.
    [[nodiscard]] static QString InfoFolder();
    /// The first name in the folder that no file has yet; nothing is
    /// reserved. Empty without a folder.
    [[nodiscard]] static QString MakeFileName(const QString& folder);

    /// Creates the next numbered file new (never over an existing one) and
    /// writes it; its path, or empty when no file could be written (none is
    /// left behind then).
    [[nodiscard]] QString Write(const QString& folder = InfoFolder()) const;

    /// Writes the file and starts the download tool with its path as the one
    /// argument and `workingFolder` as its working folder. When the tool
    /// cannot be started its message is shown (owned by `owner`) and the
    /// info file is removed; a file that cannot be written shows 8210.
    /// True when the tool started.
    bool StartDownload(QObject* owner,
                       const QString& workingFolder,
                       const QString& folder = InfoFolder()) const;
};
