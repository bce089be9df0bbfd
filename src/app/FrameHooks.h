#pragma once

#include "mapview/ui/MapFrame.h"
#include "views/ui/timeline/TimeLineHooks.h"

#include <functional>

/// What the main frame's commands reach in the windows and managers that
/// come with the map view, the time line, the waypoints, the local sites,
/// the backgrounds, the feature styles, capture and help: each of those
/// fills its hooks when it is made and empties them when it goes. A command
/// whose action hook is empty is disabled; a condition whose hook is empty
/// is false; a question whose hook is empty is not asked.
struct tFrameHooks
{
    using tAction = std::function<void()>;
    using tCondition = std::function<bool()>;

    /// The Map window's view.
    using tMapView = tMapViewHooks;
    tMapView mapView;

    /// The Time Line window's view.
    using tTimeLine = tTimeLineHooks;
    tTimeLine timeLine;

    /// The waypoint manager.
    struct tWaypoints
    {
        tAction openFile;
        tAction newFile;
        tAction importList;    ///< imports an ASCII waypoint list
        tAction closeFile;     ///< closes its windows, then the file
        tAction closeWindows;  ///< cancels New and Edit Waypoint, closes Waypoint Properties
        tCondition isFileOpen;
        /// Before a utility starts: a changed waypoint file is saved as the
        /// user says; false keeps the utility from starting.
        tCondition querySaveBeforeUtility;
    } waypoints;

    /// The local sites.
    struct tLocalSites
    {
        /// Whether a pending local site may go before the coordinate system
        /// changes; false ends the change.
        tCondition queryDiscard;
    } localSites;

    /// The backgrounds.
    struct tBackgrounds
    {
        tAction backgroundsDialog;
        tAction layersDialog;
        tCondition isShown;  ///< a background is shown
        /// Asks whether the backgrounds may change with the coordinate
        /// system (string 6723); true for Yes.
        tCondition confirmCoordinateSystemChange;
    } backgrounds;

    /// The styles of the feature symbology and its library.
    struct tFeatureStyles
    {
        tAction featureStyles;  ///< the styles of the file's feature types and the show mode
        tAction defaultPointStyle;
        tAction waypointStyle;
        tAction precisionCircleStyle;
    } featureStyles;

    /// Capture of new features.
    struct tCapture
    {
        tAction newFeature;
    } capture;

    /// The help: shows the help of a help command (the finder, using help,
    /// the index, context help).
    std::function<void(unsigned command)> help;
};
