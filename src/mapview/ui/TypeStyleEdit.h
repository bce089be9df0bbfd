#pragma once

class CFeatureSymbology;
class QString;
class QWidget;
class tDataDictionary;
class tFeature;

/// The style command on a selected feature, as the Map and the Time Line
/// run it: the feature style library is loaded over the file's dictionary,
/// the style of the feature's type (of a run: the library's default for
/// positions outside features) is edited in the line-style or symbol
/// picker, and on OK handed to the symbology and the library saved. True
/// when the style changed; nothing happens for other kinds or a type
/// without a style. User-interface thread.
bool EditFeatureTypeStyle(QWidget* parent,
                          const tDataDictionary& dictionary,
                          CFeatureSymbology& symbology,
                          const tFeature& feature);

/// The selected feature's type name as a menu shows it (a name that fills
/// its field has no terminator; "&" doubled); empty without a selected typed
/// feature.
[[nodiscard]] QString SelectedTypeMenuName(const tFeature* selected);
