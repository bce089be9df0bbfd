/*
 * Registers a factory for each of the two query windows, which looks up the document when the
 * window is opened and makes the view over it.
 */
#include "views/ui/query/QueryViews.h"

#include "gui/ViewWindows.h"
#include "mapview/MapState.h"
#include "views/ui/query/QueryFeatureView.h"
#include "views/ui/query/QueryPositionView.h"

void RegisterQueryViews(tViewWindows& windows,
                        const std::function<tMapDocument*()>& document,
                        const std::function<tAttributeHistory*()>& history)
{
    // The lambda keeps its own copy of the function, since the reference parameter is gone by the
    // time a window opens.
    windows.RegisterView(kPositionPropertiesKind.kind,
                         [document]() -> std::unique_ptr<CVelmorView> {
                             tMapDocument* shown = document ? document() : nullptr;
                             if (shown == nullptr) {
                                 return nullptr;
                             }
                             return std::make_unique<CQueryPositionView>(*shown, GetMapState());
                         });
    windows.RegisterView(kEditFeatureKind.kind,
                         [document, history]() -> std::unique_ptr<CVelmorView> {
                             tMapDocument* shown = document ? document() : nullptr;
                             if (shown == nullptr) {
                                 return nullptr;
                             }
                             // The document is resolved here, but the history goes on as the
                             // function itself, so an empty one is not tested in this factory.
                             return std::make_unique<CQueryFeatureView>(*shown, history);
                         });
}
