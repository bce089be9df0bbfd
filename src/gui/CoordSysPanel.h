#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class CtCoordinateSystem;

namespace plat::ui {
class Dialog;
}

/// Eight static texts of a dialog that describe a coordinate system: four
/// captions ("Name:", "System:", "Zone:", "Datum:") and their four values.
/// The panel works on the dialog's controls while it lives and lets go of
/// them when it goes; the controls stay the dialog's. User-interface thread.
class CCoordSysPanel
{
public:
    /// `ids`: the four captions, then the four values. The values show
    /// `system` (nothing for a null or undefined one).
    CCoordSysPanel(const plat::ui::Dialog& dialog,
                   const std::array<int, 8>& ids,
                   const CtCoordinateSystem* system);
    ~CCoordSysPanel();

    CCoordSysPanel(const CCoordSysPanel&) = delete;
    CCoordSysPanel& operator=(const CCoordSysPanel&) = delete;

    /// Shows the system's own name (or "None"), its system and zone
    /// ("Latitude/Longitude" and "None" for a geographic one) and its datum.
    void SetCoordSys(const CtCoordinateSystem* system);
    /// Empties the four values, when the first value's control exists.
    void ClearValues();
    /// Enables or disables all eight texts.
    void EnableAll(bool enable);

private:
    void SetText(int index, const QString& text);

    std::array<QPointer<QWidget>, 8> m_controls;
};
