#pragma once

// The numbers of the program's resources that more than one place names,
// each once: the code and the tests name them by these constants only.

/// The command ids: the numbers by which the menus and toolbars of
/// src/resources/data name their commands (and the strings their status-bar
/// prompts and tool tips), and by which the code routes, enables and tests
/// them.
namespace cmd {

// Waypoint files and the backgrounds.
/// Options > Backgrounds
inline constexpr unsigned ID_BACKGROUNDS = 106;
/// File > Open Waypoint File
inline constexpr unsigned ID_WAYPOINT_OPEN = 107;
/// File > New Waypoint File
inline constexpr unsigned ID_WAYPOINT_NEW = 109;
/// File > Close Waypoint File
inline constexpr unsigned ID_WAYPOINT_CLOSE = 110;
/// File > Import ASCII Waypoints
inline constexpr unsigned ID_WAYPOINT_IMPORT = 115;
/// View > Local Site
inline constexpr unsigned ID_LOCAL_SITE = 217;

// File.
inline constexpr unsigned ID_FILE_OPEN = 57601;
inline constexpr unsigned ID_FILE_CLOSE = 57602;
inline constexpr unsigned ID_FILE_SAVE = 57603;
inline constexpr unsigned ID_FILE_SAVE_AS = 57604;
inline constexpr unsigned ID_FILE_PRINT_SETUP = 57606;
inline constexpr unsigned ID_FILE_PRINT = 57607;
inline constexpr unsigned ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr unsigned ID_PRINT_LAYOUT = 32850;
inline constexpr unsigned ID_PROJECTS = 32771;
inline constexpr unsigned ID_OPEN_PROJECT_FOLDER = 32777;
inline constexpr unsigned ID_APP_EXIT = 57665;

// Edit.
inline constexpr unsigned ID_EDIT_UNDO = 57643;
inline constexpr unsigned ID_EDIT_CUT = 57635;
inline constexpr unsigned ID_EDIT_COPY = 57634;
inline constexpr unsigned ID_EDIT_PASTE = 57637;
/// Delete
inline constexpr unsigned ID_EDIT_CLEAR = 32770;
inline constexpr unsigned ID_COPY_WINDOW = 32842;
inline constexpr unsigned ID_ENTER_ATTRIBUTES = 32875;
/// Restore Deleted Positions
inline constexpr unsigned ID_UNDELETE_ALL_POSITIONS = 32877;
inline constexpr unsigned ID_FLAGPIN_ASSISTANT = 32813;

// View: the windows and bars.
inline constexpr unsigned ID_MAP = 32790;
inline constexpr unsigned ID_TIME_LINE = 32791;
inline constexpr unsigned ID_POSITION_PROPERTIES = 32807;
inline constexpr unsigned ID_EDIT_FEATURE = 32806;
inline constexpr unsigned ID_FIND_NOTE = 32788;
inline constexpr unsigned ID_FIND_FEATURE = 32787;
inline constexpr unsigned ID_DELETE_FEATURES = 32878;
inline constexpr unsigned ID_WAYPOINT_PROPERTIES = 32808;
/// The standard toolbar, and its command in View > Toolbars
inline constexpr unsigned ID_STANDARD_BAR = 32840;
/// The project toolbar
inline constexpr unsigned ID_PROJECT_BAR = 32832;
/// The map tools toolbar
inline constexpr unsigned ID_MAP_TOOLS_BAR = 32833;
/// The windows toolbar
inline constexpr unsigned ID_WINDOWS_BAR = 32841;
inline constexpr unsigned ID_VIEW_STATUS_BAR = 59393;
inline constexpr unsigned ID_REDRAW = 32805;

// The project toolbar's slots.
/// The project list
inline constexpr unsigned ID_PROJECT_LIST = 32778;
/// The free space text
inline constexpr unsigned ID_FREE_SPACE = 32826;

// Map: the tools and views.
inline constexpr unsigned ID_TOOL_SELECT = 32789;
inline constexpr unsigned ID_TOOL_ZOOM_IN = 32795;
inline constexpr unsigned ID_TOOL_ZOOM_OUT = 32796;
inline constexpr unsigned ID_TOOL_PAN = 32793;
inline constexpr unsigned ID_TOOL_MEASURE = 32809;
/// Delete in Rectangle
inline constexpr unsigned ID_TOOL_DELETE = 32876;
/// Follow Selected Point (checked: the map follows the selected point)
inline constexpr unsigned ID_FOLLOW = 32794;
inline constexpr unsigned ID_FULL_EXTENT = 32797;
inline constexpr unsigned ID_PREVIOUS_VIEW = 32798;
/// Scale and Centre
inline constexpr unsigned ID_SCALE_DIALOG = 32803;
inline constexpr unsigned ID_TIME_LINE_SETTINGS = 32804;

// The Map window's menu of a right click.
inline constexpr unsigned ID_ZOOM_IN_HERE = 32853;
inline constexpr unsigned ID_ZOOM_OUT_HERE = 32854;
inline constexpr unsigned ID_CENTRE_HERE = 32855;
/// Delete Position
inline constexpr unsigned ID_DELETE_VERTEX = 32856;
inline constexpr unsigned ID_DELETE_SELECTION = 32857;
inline constexpr unsigned ID_SELECTION_STYLE = 32858;
inline constexpr unsigned ID_SELECTION_PROPERTIES = 32859;

// Options.
inline constexpr unsigned ID_BACKGROUND_LAYERS = 32802;
inline constexpr unsigned ID_FEATURE_STYLES = 32799;
inline constexpr unsigned ID_DEFAULT_POINT_STYLE = 32800;
/// Waypoint Style
inline constexpr unsigned ID_WAYPOINT_STYLE = 32801;
/// Precision Circle Style
inline constexpr unsigned ID_PRECISION_CIRCLE_STYLE = 32874;
inline constexpr unsigned ID_UNITS = 32810;
inline constexpr unsigned ID_COORDINATE_SYSTEM = 32811;
inline constexpr unsigned ID_DISPLAY_STYLE = 32812;
inline constexpr unsigned ID_TIME_ZONE = 32860;
/// Save Settings on Exit
inline constexpr unsigned ID_SAVE_SETTINGS = 32845;
inline constexpr unsigned ID_MINIMISE_ON_USE = 32870;

// Utilities: the suite's programs.
inline constexpr unsigned ID_BATCH_PROCESSING = 32779;
inline constexpr unsigned ID_DATA_TRANSFER = 32780;
inline constexpr unsigned ID_DIFFERENTIAL_CORRECTION = 32781;
inline constexpr unsigned ID_EXPORT = 32782;
inline constexpr unsigned ID_GROUPING = 32783;
inline constexpr unsigned ID_COMBINE_DATA_FILES = 32784;
inline constexpr unsigned ID_DATA_DICTIONARY_EDITOR = 32785;
inline constexpr unsigned ID_IMPORT = 32786;
inline constexpr unsigned ID_DATA_FILE_EDITOR = 32815;
inline constexpr unsigned ID_COORDINATE_SYSTEM_DATABASE = 32816;
inline constexpr unsigned ID_PLANNING = 32819;
inline constexpr unsigned ID_RINEX_CONVERSION = 32821;
inline constexpr unsigned ID_CHARACTER_SET_CONVERSION = 32822;
inline constexpr unsigned ID_SYSTEM_REPORT = 32824;
inline constexpr unsigned ID_CHECKING = 32872;
inline constexpr unsigned ID_CONFIGURATION_MANAGER = 32880;
inline constexpr unsigned ID_CONNECTION_MANAGER = 32881;

// Window.
inline constexpr unsigned ID_NEXT_WINDOW = 32851;
inline constexpr unsigned ID_PREVIOUS_WINDOW = 32852;
inline constexpr unsigned ID_CLOSE_WINDOW = 32882;
/// Arrange Icons
inline constexpr unsigned ID_WINDOW_ARRANGE = 57649;
inline constexpr unsigned ID_WINDOW_CASCADE = 57650;
inline constexpr unsigned ID_WINDOW_TILE = 57651;

// Help and the web pages.
/// Index
inline constexpr unsigned ID_HELP_INDEX = 57666;
/// Help Topics
inline constexpr unsigned ID_HELP_FINDER = 57667;
/// Using Help
inline constexpr unsigned ID_HELP_USING = 57668;
/// What's This?, and the Help button of the dialogs.
inline constexpr unsigned ID_HELP = 57670;
/// Velmor on the Web
inline constexpr unsigned ID_WEB_HOME = 32861;
/// Support
inline constexpr unsigned ID_WEB_SUPPORT = 32863;
/// Questions and Answers
inline constexpr unsigned ID_WEB_QUESTIONS = 32864;
/// Downloads
inline constexpr unsigned ID_WEB_DOWNLOADS = 32866;
/// Training
inline constexpr unsigned ID_WEB_TRAINING = 32867;
/// Contact Korvane
inline constexpr unsigned ID_WEB_CONTACT = 32868;
/// About Velmor
inline constexpr unsigned ID_APP_ABOUT = 57664;

/// The first command of the Window menu's list of open windows.
inline constexpr unsigned ID_FIRST_CHILD = 0xFF00;

}  // namespace cmd

/// The resources of the window kinds: a view kind's title string (its window
/// title up to the first newline, then its description) and a dialog kind's
/// template.
namespace wnd {

/// "Velmor", the main frame's title and menu
inline constexpr int kMainFrame = 10000;
/// "Map\n..."
inline constexpr int kMap = 10001;
/// "Time Line\n..."
inline constexpr int kTimeLine = 10002;
/// "Edit Feature\n..."
inline constexpr int kEditFeature = 10003;
/// "Position Properties\n..."
inline constexpr int kPositionProperties = 10004;
/// "Find Note\n..."
inline constexpr int kFindNote = 10005;
/// "Find Feature\n..."
inline constexpr int kFindFeature = 10006;
/// "Waypoint Properties\n..."
inline constexpr int kWaypointProperties = 10007;
/// "Local Site\n..."
inline constexpr int kLocalSite = 10008;
/// "Enter Attributes\n..."
inline constexpr int kEnterAttributes = 10009;
/// "Delete Features\n..."
inline constexpr int kDeleteFeatures = 10018;
/// The template of the New Waypoint and Edit Waypoint dialogs
inline constexpr int kWaypointDialog = 358;
/// The template of the Add Vector and Edit Vector dialogs
inline constexpr int kVectorDialog = 1769;

}  // namespace wnd

/// The ids of the strings (src/resources/data/*.strings) that more than one
/// place names; a string named in one place only keeps its number there.
namespace str {

/// "*"
inline constexpr int kFirstFormatSymbol = 4070;
/// "All files|*"
inline constexpr int kFilterAllFiles = 4270;
/// "The data file holds a code or an attribute value that its data dict..."
inline constexpr int kQuestionUnknownCode = 5184;
/// "The data file could not be saved. It stays open as it was."
inline constexpr int kMessageNotSaved = 5379;
/// "Velmor": the background list's name, part of its "Ticked" value names
inline constexpr int kBackgroundListName = 10000;
/// "The working file of the open data file could not be created or opened."
inline constexpr int kMessageWorkingFileFailed = 5562;
/// "Reading %1"
inline constexpr int kCaptionReading = 5784;
/// "A value is too long to be written into the data file. The file was..."
inline constexpr int kMessageValueTooLong = 5787;
/// "The data file could not be opened. It may not exist, or another pro..."
inline constexpr int kMessageOpenFailed = 5797;
/// "The data file could not be saved. Check that the data folder can be..."
inline constexpr int kMessageSaveFailed = 5799;
/// "the combined data files"
inline constexpr int kTextCombinedFiles = 5801;
/// "The data file cannot be opened: %1 holds more than %2 entries (posi..."
inline constexpr int kMessageTooManyEntries = 5804;
/// "The data file is full: an open data file holds at most %1 entries (..."
inline constexpr int kMessageStoreFull = 5805;
/// "MrSID images cannot be shown by this version"
inline constexpr int kMessageMrSIDUnavailable = 5803;
/// "(combined data files)"
inline constexpr int kTextCombinedTitle = 5946;
/// "Waypoint"
inline constexpr int kTextWaypoint = 6235;
/// "Drawing the data file on the map"
inline constexpr int kCaptionDrawing = 6360;
/// "A position of the data file cannot be shown in the current coordina..."
inline constexpr int kQuestionPositionNotShown = 6362;
/// "The region the map shows cannot be shown in the new coordinate syst..."
inline constexpr int kQuestionRegionLost = 6363;
/// "Default Point Style"
inline constexpr int kTitlePointStyle = 6618;
/// "Points recorded outside features are shown with this symbol."
inline constexpr int kLabelPointStyle = 6619;
/// "Waypoint Style"
inline constexpr int kTitleWaypointStyle = 6620;
/// "Waypoints are shown with this symbol."
inline constexpr int kLabelWaypointStyle = 6621;
/// "Do you want to go on?"
inline constexpr int kQuestionGoOn = 6719;
/// "The backgrounds may not fit the new coordinate system and will be d..."
inline constexpr int kQuestionBackgrounds = 6723;
/// "Latitude/Longitude"
inline constexpr int kTextGeographic = 6750;
/// "No position after: %1"
inline constexpr int kFlagpinNoPositionAfter = 7561;
/// "Gap before too long: %1"
inline constexpr int kFlagpinGapBefore = 7562;
/// "Gap after too long: %1"
inline constexpr int kFlagpinGapAfter = 7563;
/// "The program stopped while it was recovering %1. The working files i..."
inline constexpr int kMessageKeptWorkingFiles = 7761;
/// "%1 was open when the program stopped. It has been recovered: save i..."
inline constexpr int kMessageRecovered = 7762;
/// "%1 was open when the program stopped. Its working file is damaged: it..."
inline constexpr int kMessagePartlyRecovered = 7763;
/// "\n\n%1 was recovered only in part: ..." (the save question after a
/// partial recovery)
inline constexpr int kTextPartlyRecoveredSave = 7764;
/// "The data file as it was before the recovery is kept as %1."
inline constexpr int kMessageOriginalKept = 7766;
/// "%1 was not saved: its copy as it was before the recovery could not be..."
inline constexpr int kMessageOriginalNotKept = 7767;
/// "The files to combine span more than %1. Do you want to combine them?"
inline constexpr int kQuestionLongSpan = 7765;
/// "one week"
inline constexpr int kTextOneWeek = 7768;
/// ""%s" is not a distance. Enter a number such as 12.5."
inline constexpr int kMessageBadDistance = 7786;
/// "Slope distance:"
inline constexpr int kLabelSlope = 7788;
/// "Inclination:"
inline constexpr int kLabelInclination = 7789;
/// "from magnetic north"
inline constexpr int kLabelMagnetic = 7790;
/// "Horizontal distance:"
inline constexpr int kLabelHorizontal = 7791;
/// "Vertical distance:"
inline constexpr int kLabelVertical = 7792;
/// "Do you want to delete the positions inside the rectangle?"
inline constexpr int kQuestionDelete = 8031;
/// "There are no positions inside the rectangle."
inline constexpr int kMessageNothingToDelete = 8033;
/// "A feature has no feature type in the data dictionary, or its type's..."
inline constexpr int kMessageNoStyle = 8045;
/// "The data file holds a segment out of place. It is left out.  Do you..."
inline constexpr int kQuestionSegmentOutOfPlace = 8046;
/// "OK"
inline constexpr int kButtonOk = 9414;
/// "Credits"
inline constexpr int kTitleCredits = 9630;
/// "Save As"
inline constexpr int kTitleSaveAs = 57689;

/// "The waypoint file could not be read."
inline constexpr int kMessageWaypointsUnread = 5795;
/// "The file is not a waypoint file, or it is damaged."
inline constexpr int kMessageNotWaypointFile = 5796;
/// "%1" (the program's name), the program text of a waypoint file
inline constexpr int kTextWaypointProgram = 6233;
/// "Waypoint file from %1"
inline constexpr int kTextWaypointFileFrom = 6234;
/// "Name", the label of a waypoint's name in a waypoint file
inline constexpr int kTextWaypointName = 6236;
/// "Reading %1" (a waypoint file)
inline constexpr int kCaptionReadingWaypoints = 7128;
/// "The waypoint file could not be replaced with its saved copy. ..."
inline constexpr int kMessageWaypointsNotReplaced = 7672;
/// "The waypoint file could not be written."
inline constexpr int kMessageWaypointsNotWritten = 5106;

// The waypoint manager, its window, the waypoint artist and the import.
/// "Do you want to close the waypoint file %1?"
inline constexpr int kQuestionCloseWaypointFile = 5384;
/// "The waypoint file %1 is read-only: its changes cannot be saved. ..."
inline constexpr int kQuestionDropReadOnlyWaypoints = 5385;
/// "Do you want to save the changes to %1?\n\n%2"
inline constexpr int kQuestionSaveChanges = 5380;
/// "Coordinate system of %1"
inline constexpr int kCaptionImportSystem = 5058;
/// "Latitude:", "Longitude:", "Easting:", "Northing:", "Height:" (altitude
/// reference 0), "Altitude:"
inline constexpr int kCaptionLatitude = 5292;
inline constexpr int kCaptionLongitude = 5293;
inline constexpr int kCaptionEasting = 5294;
inline constexpr int kCaptionNorthing = 5295;
inline constexpr int kCaptionHeight = 5296;
inline constexpr int kCaptionAltitude = 5297;
/// "None": a coordinate the current system cannot show
inline constexpr int kTextNoCoordinate = 5298;
/// "Waypoint Properties - %1"
inline constexpr int kTitleWaypointProperties = 5914;
/// "A waypoint was being entered in %1 when the program stopped. It is shown
/// again in the %2 window: ..." (the next start offers it)
inline constexpr int kMessageWaypointKept = 5929;
/// "The waypoint being entered in %1 could not be kept for the next start:
/// %2 could not be written (%3)."
inline constexpr int kMessageWaypointNotKept = 5930;
/// "Do you want to delete the waypoint %1?"
inline constexpr int kQuestionDeleteWaypoint = 5920;
/// "The open waypoint file is read-only. ..."
inline constexpr int kMessageWaypointsReadOnly = 5922;
/// "Do you want to add the imported waypoints to the open waypoint file? ..."
inline constexpr int kQuestionImportMode = 5923;
/// "The file %1 could not be opened for reading."
inline constexpr int kMessageImportUnreadable = 5925;
/// "The file %1 does not exist."
inline constexpr int kMessageImportMissing = 5926;
/// "The dated waypoints of this file do not suit the coordinate system ..."
inline constexpr int kMessageImportWrongSystem = 5928;
/// "Drawing the waypoints on the map"
inline constexpr int kCaptionDrawingWaypoints = 6264;
/// "A waypoint cannot be shown in the current coordinate system."
inline constexpr int kMessageWaypointNotShown = 6265;
/// "\n\nDo you want to go on drawing the waypoints? ..."
inline constexpr int kQuestionContinueDrawing = 6266;
/// "\n\nDo you want to go on importing? ..."
inline constexpr int kQuestionImportUnplaced = 6267;
/// "The file %s does not exist."
inline constexpr int kMessageWaypointFileMissing = 6713;
/// "A line of the waypoint list could not be read. ..."
inline constexpr int kMessageWaypointLineFaulty = 8043;
/// "\n\nThe line is line %1 of %2."
inline constexpr int kMessageWaypointLineAt = 8044;
}  // namespace str
