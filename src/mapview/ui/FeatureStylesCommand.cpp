#include "mapview/ui/FeatureStylesCommand.h"

#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/StyleList.h"
#include "mapview/ui/FeatureStylesDialog.h"

bool RunFeatureStylesCommand(QWidget* parent,
                             CFeatureSymbology& symbology,
                             const tDataDictionary* dictionary,
                             tSymbolPreviews& previews,
                             tStylePickers& pickers)
{
    constexpr int kNotInFeature = 4;
    CFeatureLibrary library;
    // A missing or damaged file has said so; the defaults serve.
    (void)library.Load(dictionary);
    std::unique_ptr<tNamedFeature> clone = library.GetDefaultStyle(kNotInFeature)->Clone();
    auto* notInFeature = dynamic_cast<tNamedLinearFeature*>(clone.get());
    tStyleList styles;
    library.GetStyles().CopyInUse(styles);
    int mode = symbology.GetShowMode();
    CFeatureStylesDialog dialog(parent, previews, pickers);
    if (notInFeature == nullptr || !dialog.Run(styles, mode, *notInFeature)) {
        return false;
    }
    library.GetStyles().ReplaceInUse(styles);
    symbology.SetNotInFeatureStyle(*notInFeature, mode);
    symbology.SetShowMode(library.GetStyles(), mode);
    library.SetShowMode(mode);
    // The edited style of positions outside features is the library's too,
    // or the next start would bring back the old one.
    library.SetDefaultStyle(std::move(clone), kNotInFeature);
    // A file that cannot be written has said so; the map shows the edits.
    (void)library.Save();
    return true;
}
