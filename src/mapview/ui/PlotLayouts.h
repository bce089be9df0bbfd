#pragma once

#include "mapview/MapPrintLayouts.h"

/// The program's print layouts: a plot layout over the Map view's map, on
/// the template that fits the printer's paper, set up in the page layout
/// dialog. The application installs them before a Map window opens.
/// User-interface thread.
class tPlotLayouts final : public tMapPrintLayouts
{
public:
    [[nodiscard]] std::unique_ptr<tMapPrintLayout> MakeLayout(tBufferedArtistView& view) override;
    /// The page layout dialog; a layout that is no plot layout is given up.
    int RunDialog(QWidget* parent, tMapPrintLayout& layout, bool existed) override;
};
