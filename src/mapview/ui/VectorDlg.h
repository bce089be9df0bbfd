#pragma once

#include "core/values/Point3.h"
#include "platform/ui/Dialog.h"
#include "resources/ResourceIds.h"

#include <QString>

#include <cstdint>
#include <memory>

class CtAngleField;
class tNorthReference;
class tVector;

/// Enters or shows an offset vector: a bearing (template 1130) or a side
/// (template 1129) with a slope distance and inclination, or a horizontal
/// and a vertical distance, by the vector's form. Bearings are shown and
/// typed in the user's north reference and kept true in the vector. The
/// vector changes only on OK; read-only, only Cancel and help work.
/// User-interface thread.
class CVectorDlg : public plat::ui::Dialog
{
public:
    static constexpr int kBearingTemplate = 1130;
    static constexpr int kSideTemplate = 1129;
    static constexpr unsigned kHelpId = 64;
    static constexpr int kHelpButton = static_cast<int>(cmd::ID_HELP);
    static constexpr int kBearingEdit = 1131;
    /// The side's radio group: left, then right.
    static constexpr int kLeftRadio = 1133;
    static constexpr int kRightRadio = 1134;
    static constexpr int kFirstEdit = 1140;
    static constexpr int kSecondEdit = 1141;
    static constexpr int kFirstLabel = 1142;
    static constexpr int kSecondLabel = 1143;
    static constexpr int kClearButton = 1144;
    static constexpr int kNorthLabel = 1145;

    /// `referenceX` and `referenceY` are the latitude and longitude (radians)
    /// where the magnetic declination is worked out, when the settings ask
    /// for an automatic one; `distanceUnits` the unit code of the distances.
    CVectorDlg(QWidget* parent,
               tVector& vector,
               int distanceUnits,
               double referenceX,
               double referenceY,
               double referenceZ,
               const QString& caption,
               bool readOnly);
    ~CVectorDlg() override;

    /// The bearing shown, radians in the user's north reference.
    [[nodiscard]] double GetShownBearing() const { return m_bearing; }
    /// The north reference of the bearings; null for true north.
    [[nodiscard]] const tNorthReference* GetNorthReference() const
    {
        return m_northReference.get();
    }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(plat::ui::DataExchange& exchange) override;

private:
    /// Command 1144: no side, bearing and components 0.
    void OnClear();

    QString m_firstLabelText;
    QString m_secondLabelText;
    tVector& m_vector;
    int m_distanceUnits;
    std::unique_ptr<CtAngleField> m_angleFormatter;
    tPoint3 m_referencePosition;
    QString m_caption;
    bool m_readOnly;
    double m_bearing = 0.0;
    std::int32_t m_side = -1;
    double m_inclination = 0.0;
    double m_slopeDistance = 0.0;
    double m_horizontal = 0.0;
    double m_vertical = 0.0;
    std::unique_ptr<tNorthReference> m_northReference;
    QString m_northLabel;
};
