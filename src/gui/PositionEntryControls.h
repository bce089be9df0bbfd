#pragma once

#include "core/formats/PositionEntryPanel.h"

#include <memory>

namespace plat::ui {
class DataExchange;
class Dialog;
}  // namespace plat::ui

/// The controls of a dialog, by id, as the position entry panel's captions
/// (labels) and edits (line edits). The panel only reads, writes and focuses
/// them; they stay the dialog's windows.
[[nodiscard]] CPositionEntryPanel::tControls MakePositionEntryControls(plat::ui::Dialog& dialog,
                                                                       int caption1,
                                                                       int edit1,
                                                                       int caption2,
                                                                       int edit2,
                                                                       int caption3,
                                                                       int edit3);

/// A panel over a dialog's controls made by the display formats, its faults
/// shown as error boxes owned by the dialog.
[[nodiscard]] std::unique_ptr<CPositionEntryPanel> CreatePositionEntryPanel(
    plat::ui::Dialog& dialog,
    int caption1,
    int edit1,
    int caption2,
    int edit2,
    int caption3,
    int edit3);

/// Saving: whether the typed position differs from the stored one. The panel
/// checks its text without a report (in the display style's coordinate
/// order) and reads it (texts as filled keep the stored position); true when
/// both positions have a place and one of the WGS 84 latitude, longitude and
/// height differs. Filling: a panel whose
/// edits were not filled yet shows its position. False while filling and
/// without a panel.
bool DDX_PositionChanged(plat::ui::DataExchange& dx, CPositionEntryPanel* panel);
