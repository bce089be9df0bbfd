#pragma once

#include "comui/fields/AngleField.h"
#include "platform/ui/Dialog.h"

class CtRegistry;
class tUnitsSettings;

/// The units dialog: edits the units group (distance, area, velocity,
/// offset and precision units, the offset format, the confidence level and
/// the north reference with the magnetic declination) and saves it on OK.
///
/// Made, it loads the group again from the registry through its setters, so
/// that a change another program of the suite made reaches the views even
/// when the dialog is cancelled. OK sets each value through its setter (only
/// real changes notify), then saves. User-interface thread.
class CUnitsDialog : public plat::ui::Dialog
{
public:
    /// The declination is shown and typed in the angle format given (the
    /// display style's).
    CUnitsDialog(tUnitsSettings& units,
                 CtRegistry& registry,
                 int angleFormat,
                 QWidget* parent = nullptr);
    ~CUnitsDialog() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(plat::ui::DataExchange& dx) override;

private:
    /// Takes the members from a group (the held one or the defaults).
    void TakeValues(const tUnitsSettings& units);
    void EnableDeclination(bool enable);
    void OnDefaults();

    tUnitsSettings& m_units;
    CtRegistry& m_registry;
    CtAngleField m_angleField;

    // The members the controls show; list members are unit codes.
    qintptr m_distanceUnits = 0;
    qintptr m_offsetUnits = 0;
    qintptr m_precisionUnits = 0;
    qintptr m_velocityUnits = 0;
    qintptr m_areaUnits = 0;
    qintptr m_confidence = 0;
    int m_offsetFormat = 0;  // radio index: 0 format 1, 1 format 0
    int m_north = 0;         // radio index: true, magnetic automatic, magnetic typed
    double m_declination = 0.0;
    bool m_declinationChanged = false;
};
