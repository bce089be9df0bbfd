/*
 * Runs one style edit from start to finish: find the style for a feature, let the user change it
 * in a picker, then pass the result to the symbology and to the library on disk. The library is
 * loaded afresh for the call and dropped at its end. Styles of feature types are edited in a
 * separate list and put back with ReplaceInUse, while the default style for positions outside
 * features is edited inside the library itself. Each early return comes before the symbology is
 * touched or the library saved, so a cancelled edit leaves no trace in either.
 */
#include "mapview/ui/TypeStyleEdit.h"

#include "data/features/DictionaryFeatureType.h"
#include "data/features/Feature.h"
#include "data/features/TypedFeature.h"
#include "gui/ColourPickerDialog.h"
#include "gui/StylePickers.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "mapview/symbology/StyleList.h"
#include "platform/kernel/Services.h"

#include <QString>

#include <algorithm>
#include <string_view>

namespace {

/// The library's default style of positions outside features.
constexpr int kNotInFeatureDefault = 4;

/// The feature's type name as the dictionary holds it; empty without a
/// type.
QString TypeName(const tFeature& feature)
{
    // A feature that is not typed, or is typed but has no dictionary entry, gives an empty name.
    const auto* typed = dynamic_cast<const tTypedFeature*>(&feature);
    const tDictionaryFeatureType* type = typed != nullptr ? typed->GetDictionaryFeature() : nullptr;
    if (type == nullptr) {
        return {};
    }
    // A name that fills its field has no terminator.
    const std::string_view name = type->GetName();
    // Without a terminator find returns npos, and min turns that into the full length. A 4-letter
    // name padded with zeros in a 10-character field is cut to 4.
    const std::string_view shown = name.substr(0, std::min(name.find('\0'), name.size()));
    return QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size()));
}

}  // namespace

bool EditFeatureTypeStyle(QWidget* parent,
                          const tDataDictionary& dictionary,
                          CFeatureSymbology& symbology,
                          const tFeature& feature)
{
    const std::int32_t kind = feature.GetKind();
    // A range test on the kind: it relies on kPoint being the lowest and kNotInFeature the highest
    // of the kinds accepted.
    if (kind < tFeature::kPoint || kind > tFeature::kNotInFeature) {
        return false;
    }
    tStylePickers& pickers = plat::Services::Get<tStylePickers>();
    CFeatureLibrary library;
    // A missing or damaged file has said so; its defaults serve, and the
    // next save keeps a damaged one aside.
    (void)library.Load(&dictionary);
    tStyleList styles;
    // The working list for feature types. A style found in it stays valid while styles lives,
    // which has to be until ReplaceInUse has run.
    library.GetStyles().CopyInUse(styles);
    tNamedFeature* style = nullptr;
    if (kind == tFeature::kNotInFeature) {
        // This pointer leads into the library, not into styles, so the edit below needs no copying
        // back to be saved.
        style = library.GetDefaultStyle(kNotInFeatureDefault);
    } else {
        const QString name = TypeName(feature);
        // The dictionary type and its style are tied by name alone; the comparison is
        // case-sensitive and the first match wins.
        for (std::size_t index = 0; index < styles.GetCount(); ++index) {
            if (styles.GetAt(index)->GetName() == name) {
                style = styles.GetAt(index);
                break;
            }
        }
    }
    if (style == nullptr) {
        return false;
    }
    bool changed = false;
    if (auto* line = dynamic_cast<tNamedLinearFeature*>(style)) {
        tStylePickers::LineChoice choice;
        if (pickers.PickLineStyle(parent, style->GetName(), line->GetColour(),
                                  line->GetJoinPositions(), line->GetLineWidth(), choice)) {
            // The picker answers with a swatch number, which the palette turns into the colour the
            // style stores.
            line->SetColour(CColourPickerDialog::GetPaletteColour(choice.swatch));
            line->SetJoinPositions(choice.checked);
            line->SetLineWidth(choice.width);
            changed = true;
        }
    } else if (auto* point = dynamic_cast<tNamedPointFeature*>(style)) {
        // Starts as the present symbol, so it holds a defined number whatever the picker does.
        int chosen = point->GetSymbolNumber();
        if (pickers.PickSymbol(parent, style->GetName(), point->GetSymbolNumber(), chosen)) {
            point->SetSymbolNumber(chosen);
            changed = true;
        }
    }
    if (!changed) {
        return false;
    }
    // Read before the symbology is changed and handed back below, so that the edit keeps the show
    // mode the user had.
    const std::int32_t mode = symbology.GetShowMode();
    library.GetStyles().ReplaceInUse(styles);
    if (kind == tFeature::kNotInFeature) {
        symbology.SetNotInFeatureStyle(*style, mode);
    }
    // Passes the library's updated styles to the symbology under the unchanged mode.
    symbology.SetShowMode(library.GetStyles(), mode);
    // A file that cannot be written has said so; the views show the edit.
    (void)library.Save();
    return true;
}

QString SelectedTypeMenuName(const tFeature* selected)
{
    // A null selection passes through the cast as null, so callers need not test for it.
    const auto* feature = dynamic_cast<const tTypedFeature*>(selected);
    const tDictionaryFeatureType* type =
        feature != nullptr ? feature->GetDictionaryFeature() : nullptr;
    if (type == nullptr) {
        return {};
    }
    const std::string_view name = type->GetName();
    const std::string_view shown = name.substr(0, std::min(name.find('\0'), name.size()));
    QString text = QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size()));
    // Qt menus take a single "&" as the mark of a shortcut letter, so "A&B" has to become "A&&B"
    // to show as "A&B".
    text.replace(u'&', QStringLiteral("&&"));
    return text;
}
