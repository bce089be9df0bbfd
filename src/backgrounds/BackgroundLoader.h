#pragma once

#include "backgrounds/LayerItems.h"
#include "comui/coord/CoordinateSystem.h"
#include "core/messages/Progress.h"
#include "graphics/geometry/Extents.h"
#include "graphics/paint/FontSpec.h"

#include <QString>

#include <cstdint>

class CBackgroundEntry;
class CBackgroundEntryList;
class CLayerStyleTable;

/// The one progress dialog of a load (also of the manager's conversions
/// and cache writing): each reader reports its own count from 0, which the
/// callback adds to the positions of the readers before it.
class tLoadProgress : public CProgress
{
public:
    tLoadProgress(const QString& caption, double total);

    /// The readers' callback: `progress` is a tLoadProgress; non-zero when
    /// Cancel was pressed.
    static std::int32_t Callback(void* progress, std::int64_t value);
    /// A new reader starts counting from 0.
    void StartReader() { m_last = 0; }
    /// The position again, for work that moves no reader on (a drawing's
    /// layers styled after its reading): the dialog handles its events when
    /// they are due. Non-zero when Cancel was pressed.
    std::int32_t KeepAlive();
    /// What the reader's values are multiplied by (1 by default).
    void SetScale(double scale) { m_scale = scale; }

private:
    std::int64_t m_running = 0;
    std::int64_t m_last = 0;
    double m_scale = 1.0;
};

/// Loads the drawings of prepared background entries, each by the reader
/// of its loaded kind, under one progress; checks that every drawing lies
/// where the entry's transform reaches and gives each entry its drawing,
/// artist and layer items. A problem is put to the user as a Yes/No
/// question: No cancels the whole load and frees every drawing of the list.
/// User-interface thread; made for one LoadAll.
class CBackgroundLoader
{
public:
    /// Neither is owned; `symbols` draws the point layers.
    CBackgroundLoader(CLayerStyleTable& table,
                      const CtCoordinateSystem& system,
                      tLayerSymbols symbols = {});

    /// False when the user cancelled (every drawing of the list is then
    /// freed).
    bool LoadAll(CBackgroundEntryList& list);

    /// The bytes to read (an internet map counts 1); a shown entry whose
    /// file is missing gets an error box (6713) and is no longer shown.
    static std::int64_t CountWork(CBackgroundEntryList& list);
    /// The question 6717 + 6719 about the file: true (and the load
    /// cancelled) unless the answer is Yes.
    bool AskContinue(const QString& fileName, const QString& reason);
    /// The reason the user is told for a reader's status; empty for
    /// statuses without one.
    [[nodiscard]] static QString ErrorText(std::uint32_t status);
    /// The reason a DXF drawing was refused, for the user: its own cause
    /// and, for a damaged file, the line (or byte) where it failed.
    [[nodiscard]] static QString DxfErrorText(std::int32_t status,
                                              std::int64_t line,
                                              std::int64_t offset);

    [[nodiscard]] bool IsCancelled() const { return m_cancelled; }
    /// The whole load stops (Cancel pressed, or a reader cancelled).
    void Cancel() { m_cancelled = true; }

    /// The font of a drawing's texts: the print font of the program
    /// settings when one is set (non-zero height); else the system font on
    /// a Japanese system; else Arial.
    [[nodiscard]] static tFontSpec DrawingFont();
    /// What an image may take to be decoded whole when it loads: the
    /// settings' "Percent of memory left" share of `available` bytes.
    [[nodiscard]] static std::uint64_t ImageMemoryLimit(std::uint64_t available);
    /// A fixed image memory limit instead of the settings' share of the
    /// memory available (0: the share).
    void SetImageMemoryLimit(std::uint64_t bytes) { m_imageMemoryLimit = bytes; }
    /// The limit this load's images are decoded whole under: the fixed one
    /// when set, else the settings' share of the memory available now.
    [[nodiscard]] std::uint64_t GetImageMemoryLimit() const;

    // What the formats' loaders (backgrounds/kinds/) work with.

    /// The table the layer items are styled from.
    [[nodiscard]] CLayerStyleTable& GetStyleTable() const { return m_table; }
    /// The map's system, for drawings without one of their own.
    [[nodiscard]] const CtCoordinateSystem& GetSystem() const { return m_system; }
    /// What the point layers draw with.
    [[nodiscard]] const tLayerSymbols& GetSymbols() const { return m_symbols; }
    /// The drawing's extents are within the transform's reach, or the user
    /// keeps it (Yes to 6718). False when it goes.
    bool CheckReach(CBackgroundEntry& entry, const tExtents& extents);
    /// The reason a drawing beyond the transform's reach is refused (6718).
    [[nodiscard]] static QString OutOfReachText();
    /// The reason a file that did not open is refused (6736).
    [[nodiscard]] static QString NotOpenedText();

private:
    CLayerStyleTable& m_table;
    CtCoordinateSystem m_system;
    tLayerSymbols m_symbols;
    std::uint64_t m_imageMemoryLimit = 0;
    bool m_cancelled = false;
};

/// Finds the world file of an image (the raster file's candidates, any
/// letter case) and reads it: the upper-left pixel centre and the pixel
/// sizes. 0; 0x810602C1 without a world file or when it does not open;
/// 0x810602C2 when line 1, 4, 5 or 6 is no number, or lines 2 and 3 turn
/// the image (beyond 1e-9 of the pixel size).
[[nodiscard]] std::int32_t FindWorldFile(const QString& imagePath,
                                         double& x0,
                                         double& y0,
                                         double& sizeX,
                                         double& sizeY);

/// Whether an image's extents can be shown in the system: not empty, in
/// degrees or radians for a geographic system (degrees scaled to radians,
/// `factor` π/180), in the system's grid units otherwise (scaled to metres)
/// with both corners convertible. The extents stay in the system's display
/// coordinates.
[[nodiscard]] bool CheckImageExtents(tExtents& extents,
                                     const CtCoordinateSystem& system,
                                     double& factor);
