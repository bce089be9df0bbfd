#pragma once

#include "comui/coord/Position.h"
#include "graphics/geometry/Extents.h"
#include "graphics/geometry/Matrix.h"
#include "graphics/paint/FontSpec.h"
#include "mapview/MapPrintLayout.h"
#include "platform/kernel/Unset.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

class CtTime;
class tBufferedArtistView;
class tCommonSettings;
class tDisplayFormats;
class tPortView;
class CtCoordinateSystem;

/// One printed map on one sheet: the layout template that fits the
/// printer's paper, the part of the map that is printed (the map window),
/// the rounded printing scale, the grid and graticule intervals, and the
/// frame, grid and graticule drawn around the map. Made by the print
/// layouts for the Map view, which prints through it. User-interface thread.
class tPlotLayout : public tMapPrintLayout
{
public:
    /// Codes of Check.
    enum CheckCode
    {
        kCheckOk = 0,
        kCheckNoTemplate = 1,
        kCheckNoMapWindow = 2,
        kCheckMapWindowX = 3,
        kCheckMapWindowY = 4,
        kCheckNoScale = 5,
        kCheckNoInterval = 6,
        kCheckIntervalNotPositive = 7,
        kCheckTooManyGridLines = 8,
        kCheckTooManyMeridians = 9,
    };
    /// Above these counts the grid (lines on the longer side) and the
    /// graticule (meridians across the top) are refused.
    static constexpr double kMaxGridLines = 500.0;
    static constexpr double kMaxMeridians = 40.0;

    /// Loads the template for the printer's sheet (showing why when none
    /// can be used), then fits the map window, the scale, the plot extents
    /// and the intervals.
    tPlotLayout(tBufferedArtistView& view, tCommonSettings& settings, tDisplayFormats& formats);
    ~tPlotLayout() override;

    tPlotLayout(const tPlotLayout&) = delete;
    tPlotLayout& operator=(const tPlotLayout&) = delete;

    // tMapPrintLayout
    [[nodiscard]] bool GetMapToPageTransform(tMatrix& transform, tExtents& frame) override;
    void Draw(tPortView& sheet) override;
    void SetFileText(const QString& text) override { m_fileText = text; }
    [[nodiscard]] QString GetTitle() const override { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }

    /// Chooses and reads the template for the printer's sheet; false (with
    /// message 2919 without a sheet, 2918 without a usable template) leaves
    /// the layout unprintable.
    bool LoadTemplate();
    /// LoadTemplate, then ComputePlotExtents (after a printer change).
    bool Reload();
    void FitMapWindow();
    void ComputeScale();
    void ComputePlotExtents();
    void ComputeIntervals();

    [[nodiscard]] bool IsGeographic() const;
    /// Page length over ground length; 1e308 when the scale or the map
    /// window is not set.
    [[nodiscard]] double GetScaleRatio() const;
    /// A ratio that is unset, not finite or not above 0 unsets the scale.
    void SetScaleRatio(double ratio);
    /// The map window's size on the sheet at the scale; 1e308 both when
    /// unset.
    [[nodiscard]] QPointF GetMapSizeOnPage() const;
    /// The map frame's size; 1e308 both without a template or frame.
    [[nodiscard]] QPointF GetMapFrameSize() const;
    /// The corner (x1, y1) or (x2, y2) of the plot extents as a position of
    /// the current system; an unset position when there are none.
    [[nodiscard]] CtPosition GetLowerLeftPosition() const;
    [[nodiscard]] CtPosition GetUpperRightPosition() const;
    /// Moves the map window by the change of the upper-right corner of the
    /// plot extents or, when that did not change, of the lower-left one
    /// (display coordinates of the current system: easting and northing, or
    /// longitude and latitude in radians).
    void MoveByCorners(const QPointF& lowerLeft, const QPointF& upperRight);
    /// 0 when the layout can be printed, else the first reason it cannot.
    [[nodiscard]] int Check() const;
    /// The title and the grid switches back into the map display state.
    void StoreSettings() const;

    /// Item 8: the map frame, the grid ticks, labels and crosses, and the
    /// graticule.
    void DrawGrid(tPortView& sheet);

    // What the page layout dialog reads and changes.
    [[nodiscard]] double GetScale() const { return m_scale; }
    [[nodiscard]] const tExtents& GetMapWindow() const { return m_mapWindow; }
    void SetMapWindow(const tExtents& window) { m_mapWindow = window; }
    [[nodiscard]] const tExtents& GetPlotExtents() const { return m_plotExtents; }
    [[nodiscard]] double GetGridInterval() const { return m_gridInterval; }
    void SetGridInterval(double interval) { m_gridInterval = interval; }
    [[nodiscard]] double GetLatLongInterval() const { return m_latLongInterval; }
    void SetLatLongInterval(double interval) { m_latLongInterval = interval; }
    [[nodiscard]] bool IsTemplateLoaded() const { return m_templateLoaded; }
    [[nodiscard]] const QString& GetFileText() const { return m_fileText; }

    /// The grid switches.
    struct tSwitches
    {
        bool gridTicks = true;
        bool gridCrosses = true;
        bool graticuleCrosses = false;
        bool graticuleTicks = false;
    };
    [[nodiscard]] const tSwitches& GetSwitches() const { return m_switches; }
    void SetSwitches(const tSwitches& switches) { m_switches = switches; }

    /// The template's values; rectangles empty and points unset until read.
    struct tTemplate
    {
        tExtents bestFit{1};
        tExtents border1{1};
        tExtents border2{1};
        tExtents titleBox{1};
        tExtents northArrowBox{1};
        tExtents scaleBox{1};
        tExtents logoBox{1};
        QPointF cursor{kUnset, kUnset};
        QPointF fileLabelAt{kUnset, kUnset};
        QPointF fileValueAt{kUnset, kUnset};
        QPointF dateLabelAt{kUnset, kUnset};
        QPointF dateValueAt{kUnset, kUnset};
        QPointF applicationAt{kUnset, kUnset};
        double gridTickRadius = 0.0;
        double gridCutRadius = 0.0;
        double gridDivisions = 0.0;
        QString gridLeftLabels;
        QString gridRightLabels;
        QString gridBottomLabels;
        QString gridTopLabels;
        QString pictureFile;
        tExtents pictureExtents{1};
        std::optional<tFontSpec> rasterFont;
    };
    [[nodiscard]] const tTemplate& GetTemplate() const { return m_template; }
    [[nodiscard]] const QString& GetTemplatePath() const { return m_templatePath; }
    /// The layout font chosen by the last Draw (its size in points).
    [[nodiscard]] const std::optional<tFontSpec>& GetLayoutFont() const { return m_layoutFont; }

    /// Where today's date of the date label comes from; the time manager's
    /// "now" unless set (tests).
    using tNowSource = std::function<CtTime()>;
    void SetNowSource(tNowSource source) { m_now = std::move(source); }

    /// Keeps the path when the template has a name; else empties it.
    bool ReadTemplatePath(const QString& path);

private:
    /// GetMapToPageTransform, without virtual dispatch (the constructor
    /// uses it).
    [[nodiscard]] bool MapToPage(tMatrix& transform, tExtents& frame) const;
    [[nodiscard]] CtPosition CornerPosition(double x, double y) const;
    void ReadTemplate();
    /// f: how much shorter a radian of longitude is on the ground than one
    /// of latitude at the map window's centre; 1 for a projected system.
    [[nodiscard]] double GeographicFactor() const;
    /// The ground width of the map window in metres (geographic systems).
    [[nodiscard]] double GroundWidthOfWindow() const;
    /// Grid coordinates (easting, northing) to latitude and longitude in
    /// radians through the converter; false when they do not convert.
    [[nodiscard]] bool GridToLatLong(double easting,
                                     double northing,
                                     double& latitude,
                                     double& longitude) const;
    [[nodiscard]] bool LatLongToGrid(double latitude,
                                     double longitude,
                                     double& easting,
                                     double& northing) const;
    [[nodiscard]] const CtCoordinateSystem* System() const;
    /// A model point of a projected system as its grid coordinates (easting,
    /// northing); false outside the projection.
    [[nodiscard]] bool ModelToGrid(const QPointF& model, QPointF& grid) const;
    /// Item 1: the drawing state and the layout font.
    void DrawStateAndFont(tPortView& sheet);
    void DrawGraticule(tPortView& sheet, const tMatrix& pageToDevice, const tMatrix& modelToDevice);
    // Items 2 to 7, 9 and 10 on the sheet, each skipped without its values.
    void DrawBorders(tPortView& sheet);
    void DrawTitle(tPortView& sheet);
    void DrawNorthArrow(tPortView& sheet);
    void DrawCoordinateSystemBlock(tPortView& sheet);
    void DrawScaleBar(tPortView& sheet);
    void DrawLabels(tPortView& sheet);
    void DrawPicture(tPortView& sheet);
    void DrawApplicationAndLogo(tPortView& sheet);

    tBufferedArtistView& m_view;
    tCommonSettings& m_settings;
    tDisplayFormats& m_formats;
    std::optional<tFontSpec> m_layoutFont;
    QString m_fileText;
    QString m_title;
    double m_scale;
    tExtents m_mapWindow;
    tSwitches m_switches;
    double m_gridInterval;
    double m_latLongInterval;
    tExtents m_plotExtents{1};
    bool m_templateLoaded = false;
    QString m_templatePath;
    tTemplate m_template;
    tNowSource m_now;
};
