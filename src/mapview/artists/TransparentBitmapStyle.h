#pragma once

#include "graphics/paint/BitmapSymbolStyle.h"
#include "mapview/symbology/SymbolSegment.h"

#include <memory>
#include <mutex>
#include <vector>

class tPort;

/// The traced runs of one symbol bitmap for plotters, made once by the
/// first drawing thread that needs them and only read afterwards. The
/// clones of a style share them; the last one to go frees them.
struct tSymbolRuns
{
    std::once_flag built;
    std::vector<tSymbolSegment> segments;
};

/// The map's point symbol: a bitmap whose pixels of the key colour (the
/// symbol set's symbol colour) are transparent. On the screen the
/// library's keyed drawing is used. Printers and plotters draw what the
/// screen shows, scaled by the port's print scale: a printer fills each
/// pixel that is not of the key colour, a plotter draws the symbol's runs
/// of other colours as lines.
class tTransparentBitmapStyle : public tBitmapSymbolStyle
{
public:
    tTransparentBitmapStyle();

    [[nodiscard]] std::unique_ptr<tStyle> Clone() const override;

    /// Screen (no print scale) or raster display: the library's drawing.
    /// Otherwise, when visible, the print paths; the bitmap's top left is
    /// the point's pixel less (hot spot + 0.5) × scale on each axis.
    void Draw(double x, double y, double z) override;

    /// Takes a new bitmap (not owned), with runs of its own.
    void SetSymbolBitmap(const tBitmap* bitmap);
    /// The runs this style shares with its clones; for inspection.
    [[nodiscard]] const std::shared_ptr<tSymbolRuns>& GetRuns() const { return m_runs; }

private:
    void DrawPrinted(tPort& port, double left, double top, double sx, double sy);
    void DrawPlotted(tPort& port, double left, double top, double sx, double sy);
    /// The runs of the current bitmap, traced on first use.
    [[nodiscard]] const std::vector<tSymbolSegment>& Runs();

    std::shared_ptr<tSymbolRuns> m_runs;
};
