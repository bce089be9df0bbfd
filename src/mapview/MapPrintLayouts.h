#pragma once

#include <memory>

class QWidget;
class tBufferedArtistView;
class tMapPrintLayout;

/// The program's print layouts: made for the Map view's print layout
/// command, and the page layout dialog over one. Installed as a program
/// service (plat::Services) by whoever provides them; without it the Map
/// view has no print layout command. User-interface thread.
class tMapPrintLayouts
{
public:
    /// The dialog's answer that asks for the print preview.
    static constexpr int kPreview = 10001;

    virtual ~tMapPrintLayouts() = default;

    /// A new layout of what the view shows.
    [[nodiscard]] virtual std::unique_ptr<tMapPrintLayout> MakeLayout(
        tBufferedArtistView& view) = 0;
    /// Runs the page layout dialog modally over the layout, which existed
    /// before (`existed`) or is new: IDOK prints, kPreview previews, any
    /// other answer gives the layout up.
    virtual int RunDialog(QWidget* parent, tMapPrintLayout& layout, bool existed) = 0;
};
