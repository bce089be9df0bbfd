#pragma once

#include "graphics/geometry/Extents.h"
#include "graphics/geometry/Matrix.h"

#include <QString>

class tPortView;

/// The print layout of one printed map as the Map view prints through it:
/// where the map goes on the sheet, and the frame, texts and grids drawn
/// around it. The Map view makes one through the program's print layouts
/// (tMapPrintLayouts) when the user asks for a print layout and keeps it
/// while the page layout dialog or its print preview runs. User-interface
/// thread.
class tMapPrintLayout
{
public:
    virtual ~tMapPrintLayout() = default;

    /// The transform from model coordinates to the sheet (page metres) and
    /// the map frame on the sheet (page metres), which the map is clipped
    /// to; false when the map cannot be placed.
    [[nodiscard]] virtual bool GetMapToPageTransform(tMatrix& transform, tExtents& frame) = 0;
    /// Draws the frame, the texts and the grids onto the sheet.
    virtual void Draw(tPortView& sheet) = 0;
    /// The data file's name, written on the sheet.
    virtual void SetFileText(const QString& text) = 0;
    /// The title of the printed map, the print job's name.
    [[nodiscard]] virtual QString GetTitle() const = 0;

    /// Print was chosen in the print preview: the next print layout command
    /// prints at once.
    [[nodiscard]] bool IsPrintNow() const { return m_printNow; }
    void SetPrintNow(bool printNow) { m_printNow = printNow; }

private:
    bool m_printNow = false;
};
