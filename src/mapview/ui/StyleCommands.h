#pragma once

#include <functional>

class CFeatureSymbology;
class QWidget;
class tSymbolSet;

/// The main frame's style commands of the symbology's special entries. Each
/// loads the feature style library, edits one of its default styles in its
/// dialog and, on OK, hands the style to the symbology and saves the
/// library; true when the style changed. User-interface thread.

/// The default point style (library default 0: strings 6618 and 6619, help
/// 48) or the waypoint style (default 1: strings 6620 and 6621, help 49)
/// in the symbol style dialog.
bool RunPointStyleCommand(QWidget* parent,
                          CFeatureSymbology& symbology,
                          const tSymbolSet& symbols,
                          int defaultIndex);

/// The precision circle style (library default 6) in the precision circle
/// picker; when its shown flag changed, `refreshSurvey` has the survey
/// display work out its extents again.
bool RunPrecisionCircleCommand(QWidget* parent,
                               CFeatureSymbology& symbology,
                               const std::function<void()>& refreshSurvey);
