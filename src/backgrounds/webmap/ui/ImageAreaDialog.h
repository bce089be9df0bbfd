#pragma once

#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/Position.h"
#include "core/values/ScaleValue.h"
#include "graphics/geometry/Extents.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <memory>

class CPositionEntryPanel;
class tScaleField;

/// Sets the area, scale and resolution of an image of an internet map before
/// it is saved: two corners, a map scale and dots per inch, with the image's
/// size in pixels and an estimate of its file size. OK hands back the area
/// (normalised, in the system's display coordinates) and the size.
class CImageAreaDialog : public plat::ui::Dialog
{
public:
    static constexpr int kTemplate = 185;
    static constexpr int kScale = 1064;
    static constexpr int kResolution = 1065;
    static constexpr int kSizeText = 1066;
    static constexpr int kFileSizeText = 1067;
    static constexpr int kCorner1Caption1 = 1068;
    static constexpr int kCorner1Caption2 = 1069;
    static constexpr int kCorner1Caption3 = 1009;
    static constexpr int kCorner1Edit1 = 1070;
    static constexpr int kCorner1Edit2 = 1072;
    static constexpr int kCorner1Edit3 = 1010;
    static constexpr int kCorner2Caption1 = 1073;
    static constexpr int kCorner2Caption2 = 1074;
    static constexpr int kCorner2Caption3 = 1011;
    static constexpr int kCorner2Edit1 = 1075;
    static constexpr int kCorner2Edit2 = 1076;
    static constexpr int kCorner2Edit3 = 1012;

    /// Inches per metre: dots per inch times this are pixels per metre.
    static constexpr double kInchesPerMetre = 39.37007874015748;
    /// Smallest side accepted, pixels.
    static constexpr int kSmallestSide = 32;
    /// Steps of the scale the dialog starts with, at most.
    static constexpr int kMostStartSteps = 20;

    CImageAreaDialog(const tExtents& area, const CtCoordinateSystem& system, QWidget* parent);
    ~CImageAreaDialog() override;

    [[nodiscard]] const tExtents& GetArea() const { return m_area; }
    [[nodiscard]] int GetImageWidth() const { return m_width; }
    [[nodiscard]] int GetImageHeight() const { return m_height; }
    [[nodiscard]] const tScaleValue& GetScale() const { return m_scale; }
    [[nodiscard]] double GetEstimate() const { return m_estimate; }
    [[nodiscard]] CPositionEntryPanel* GetPanel(int i) const
    {
        return i == 0 ? m_corner1.get() : m_corner2.get();
    }

    /// The image size of the corners' area at the scale (paper length a to
    /// ground length b) for `pixelsPerMetre`: east-west and north-south
    /// geodetic distances on the system's ellipsoid, the east-west one in two
    /// legs through longitude 0 when the corners lie on both sides of it,
    /// and in steps of at most 90 degrees along the parallel. A first corner
    /// on the antimeridian is its west side (so -180 to 180 degrees is the
    /// whole width). False when a corner is no valid position or a distance
    /// fails.
    [[nodiscard]] static bool ComputeSize(double a,
                                          double b,
                                          double pixelsPerMetre,
                                          const CtPosition& corner1,
                                          const CtPosition& corner2,
                                          int& width,
                                          int& height);

    /// The size and file size texts of a size.
    [[nodiscard]] static QString SizeText(int width, int height);
    [[nodiscard]] static QString FileSizeText(double estimate);

    /// The resolution typed or chosen (the text before any "("); false when
    /// it is not a positive number.
    [[nodiscard]] bool ReadResolution(double& dotsPerInch) const;
    void UpdateSize();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(plat::ui::DataExchange& exchange) override;

private:
    [[nodiscard]] CtPosition CornerPosition(double x, double y) const;

    tExtents m_area;
    int m_width = 0;
    int m_height = 0;
    CtCoordinateSystem m_system;
    std::unique_ptr<CPositionEntryPanel> m_corner1;
    std::unique_ptr<CPositionEntryPanel> m_corner2;
    bool m_initialising = true;
    double m_resolution = 0.0;
    double m_estimate = 0.0;
    std::unique_ptr<tScaleField> m_scaleField;
    tScaleValue m_scale{0.0, 1.0};
    QString m_sizeText;
    QString m_fileSizeText;
};
