#pragma once

#include <functional>

class tAttributeHistory;
class tMapDocument;
class tViewWindows;

/// Registers the views of the Position Properties (kind 3) and Edit Feature
/// (kind 4) windows over the document the function gives (none: the kind
/// is not opened); the Edit Feature view takes the attribute history the
/// second function gives (none: no history).
void RegisterQueryViews(tViewWindows& windows,
                        const std::function<tMapDocument*()>& document,
                        const std::function<tAttributeHistory*()>& history);
