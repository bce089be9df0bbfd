#pragma once

class CFeatureSymbology;
class QWidget;
class tDataDictionary;
class tStylePickers;
class tSymbolPreviews;

/// The main frame's feature styles command: the feature styles dialog over
/// the library's styles in use by the open data file, the symbology's show
/// mode and the library's not-in-feature style. When the dialog reports a
/// change, the library takes the edited styles back, the symbology the
/// not-in-feature style with the mode and then the library's styles with the
/// mode, and the library keeps the mode and the not-in-feature style and is
/// written back. True when something changed. User-interface thread.
bool RunFeatureStylesCommand(QWidget* parent,
                             CFeatureSymbology& symbology,
                             const tDataDictionary* dictionary,
                             tSymbolPreviews& previews,
                             tStylePickers& pickers);
