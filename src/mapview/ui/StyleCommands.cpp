/*
 * Edits one default style of the feature library in a dialog and applies it. Both functions take
 * the same path: load a library of their own, fetch a style by its index, show it, and only after
 * OK pass it to the symbology and save. The style pointer comes from that local library, so it
 * must not be kept after the function returns.
 */
#include "mapview/ui/StyleCommands.h"

#include "core/messages/ResString.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "mapview/ui/PrecisionStylePickerDialog.h"
#include "mapview/ui/SymbolStyleDialog.h"
#include "resources/ResourceIds.h"

namespace {

constexpr int kDefaultPoint = 0;
constexpr int kWaypoint = 1;
constexpr int kPrecisionCircle = 6;

}  // namespace

bool RunPointStyleCommand(QWidget* parent,
                          CFeatureSymbology& symbology,
                          const tSymbolSet& symbols,
                          int defaultIndex)
{
    // Other indexes are turned away before the library is read or a dialog is shown.
    if (defaultIndex != kDefaultPoint && defaultIndex != kWaypoint) {
        return false;
    }
    CFeatureLibrary library;
    // A missing or damaged file has said so; the defaults serve.
    (void)library.Load(nullptr);
    // Null both when there is no such style and when it is not a point style; either way nothing
    // is changed.
    auto* const style = dynamic_cast<tNamedPointFeature*>(library.GetDefaultStyle(defaultIndex));
    if (style == nullptr) {
        return false;
    }
    const bool waypoint = defaultIndex == kWaypoint;
    // The dialog works on the style object itself, so no values are copied back after OK, unlike
    // in the precision circle command.
    CSymbolStyleDialog dialog(
        parent, *style, symbols,
        LoadResString(waypoint ? str::kTitleWaypointStyle : str::kTitlePointStyle),
        LoadResString(waypoint ? str::kLabelWaypointStyle : str::kLabelPointStyle),
        waypoint ? 49 : 48);
    if (dialog.DoModal() != plat::ui::IDC_OK) {
        return false;
    }
    if (waypoint) {
        symbology.SetWaypointStyle(*style);
    } else {
        symbology.SetDefaultPointStyle(*style);
    }
    // A file that cannot be written has said so; the map shows the change.
    (void)library.Save();
    return true;
}

bool RunPrecisionCircleCommand(QWidget* parent,
                               CFeatureSymbology& symbology,
                               const std::function<void()>& refreshSurvey)
{
    CFeatureLibrary library;
    (void)library.Load(nullptr);
    auto* const style =
        dynamic_cast<tNamedLinearFeature*>(library.GetDefaultStyle(kPrecisionCircle));
    if (style == nullptr) {
        return false;
    }
    CPrecisionStylePickerDialog dialog(parent, style->GetName(), style->GetColour(),
                                       style->GetVisible() != 0, style->GetLineWidth());
    if (dialog.DoModal() != plat::ui::IDC_OK) {
        return false;
    }
    // Must be read before SetVisible overwrites it, as the test at the end compares the old flag
    // with the new one. A change of colour or width alone does not refresh the survey.
    const bool wasVisible = style->GetVisible() != 0;
    style->SetColour(CColourPickerDialog::GetPaletteColour(dialog.GetSelectedIndex()));
    style->SetVisible(dialog.IsChecked() ? 1 : 0);
    style->SetLineWidth(dialog.GetSelection());
    symbology.SetPrecisionCircleStyle(*style);
    (void)library.Save();
    // Comes last, so that the refresh finds the new style in the symbology; an empty function is
    // skipped.
    if (wasVisible != dialog.IsChecked() && refreshSurvey) {
        refreshSurvey();
    }
    return true;
}
