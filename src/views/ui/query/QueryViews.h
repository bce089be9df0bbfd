#pragma once

#include "gui/ViewWindows.h"
#include "gui/WindowKind.h"
#include "resources/ResourceIds.h"

#include <functional>

class tAttributeHistory;
class tMapDocument;

/// The Position Properties window: kind 3, a tool window.
inline constexpr tWindowKind kPositionPropertiesKind{
    tViewWindows::kPositionProperties, wnd::kPositionProperties, cmd::ID_POSITION_PROPERTIES,
    tKindFrame::Tool, u"Position Properties"};
/// The Edit Feature window: kind 4, a tool window sized within its view's
/// limits.
inline constexpr tWindowKind kEditFeatureKind{tViewWindows::kEditFeature, wnd::kEditFeature,
                                              cmd::ID_EDIT_FEATURE, tKindFrame::ResizableTool,
                                              u"Edit Feature"};

/// Registers the views of the Position Properties (kind 3) and Edit Feature
/// (kind 4) windows over the document the function gives (none: the kind
/// is not opened); the Edit Feature view takes the attribute history the
/// second function gives (none: no history).
void RegisterQueryViews(tViewWindows& windows,
                        const std::function<tMapDocument*()>& document,
                        const std::function<tAttributeHistory*()>& history);
