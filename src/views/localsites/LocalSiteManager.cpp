#include "views/localsites/LocalSiteManager.h"

#include "comui/coord/CoordSysStore.h"
#include "comui/coord/Position.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/UnitsSettings.h"
#include "platform/kernel/Thread.h"
#include "platform/user/MessageBox.h"

#include <memory>

namespace {

constexpr int kNoStorageText = 7631;
constexpr int kFailedText = 7632;
constexpr int kDiscardClosingText = 7640;
constexpr int kDiscardText = 7641;

bool ValidIndex(int index, std::size_t count)
{
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

/// A stored point in the grid of `system`; unset where it does not convert
/// or lies outside the system's area (its projection would give numbers far
/// from the place).
tPoint3 ToGrid(const CtCoordinateSystem& system, const tPoint3& stored)
{
    CtPosition position(system);
    tPoint3 grid(kUnset, kUnset, kUnset);
    if (!position.SetLatLongHeight(stored.x, stored.y, stored.z) || !position.IsValidInSystem()) {
        return grid;
    }
    double northing = kUnset;
    double easting = kUnset;
    double height = kUnset;
    if (!position.GetGrid(northing, easting, height)) {
        return grid;
    }
    return {northing, easting, height};
}

}  // namespace

CLocalSiteManager::CLocalSiteManager() = default;

void CLocalSiteManager::AddPair(const tControlPair& pair, const QString& name)
{
    m_pairs.Add(pair);
    m_names.push_back(name);
    ++m_addedCount;
    m_changed = true;
    m_calculated = false;
}

void CLocalSiteManager::SetPair(int index, const tControlPair& pair, const QString& name)
{
    if (!ValidIndex(index, m_names.size())) {
        return;
    }
    m_pairs.Pairs()[static_cast<std::size_t>(index)] = pair;
    m_names[static_cast<std::size_t>(index)] = name;
    m_changed = true;
    m_calculated = false;
}

void CLocalSiteManager::DeletePair(int index)
{
    if (!ValidIndex(index, m_names.size())) {
        return;
    }
    m_pairs.Pairs().erase(m_pairs.Pairs().begin() + index);
    m_names.erase(m_names.begin() + index);
    m_changed = true;
    m_calculated = false;
    if (m_names.empty()) {
        Clear();
    }
}

tControlPair CLocalSiteManager::GetPair(int index) const
{
    return ValidIndex(index, m_names.size()) ? m_pairs.Pairs()[static_cast<std::size_t>(index)]
                                             : tControlPair();
}

QString CLocalSiteManager::GetPairName(int index) const
{
    return ValidIndex(index, m_names.size()) ? m_names[static_cast<std::size_t>(index)] : QString();
}

void CLocalSiteManager::Clear()
{
    m_addedCount = 0;
    m_pairs.Pairs().clear();
    m_names.clear();
    m_changed = false;
    m_calculated = false;
}

bool CLocalSiteManager::Calculate()
{
    plat::AssertUiThread();
    LocalSiteParameters transform;
    const CtCoordinateSystem& projection =
        GetCommonSettings().GetCoordSysSettings().GetProjection();
    // The calibration works on grid values of the system; the stored points
    // stay as they are.
    tControlPairList working;
    for (const tControlPair& pair : m_pairs.Pairs()) {
        working.Add(tControlPair::Make(ToGrid(projection, pair.from), ToGrid(projection, pair.to)));
    }
    int result = localsite::kFailed;
    // Without a usable pair the fit would answer an empty transform, which
    // no store takes.
    if (working.CountOfKind(tControlPair::kAnyUsable) > 0) {
        result = localsite::CalibrateLocalSite(working, transform);
        if (result == localsite::kDone && !transform.IsValid()) {
            result = localsite::kFailed;
        }
    }
    if (result != localsite::kDone) {
        const int text = result == localsite::kNoStorage ? kNoStorageText : kFailedText;
        (void)CMessage::Information(LoadResString(text)).Show();
        return false;
    }
    // The grid values already hold the system's false northing and easting,
    // and the store applies the parameters to those same values: the origins
    // stay as the fit gave them.
    for (std::size_t i = 0; i < working.Pairs().size(); ++i) {
        tControlPair& kept = m_pairs.Pairs()[i];
        const tControlPair& fitted = working.Pairs()[i];
        kept.verticalResidual = fitted.verticalResidual;
        kept.horizontalResidual = fitted.horizontalResidual;
        kept.residual3D = fitted.residual3D;
    }
    m_transform = transform;
    m_calculated = true;
    return true;
}

bool CLocalSiteManager::CreateCoordinateSystem(const QString& name, bool makeCurrent)
{
    plat::AssertUiThread();
    tCommonSettings& settings = GetCommonSettings();
    tCoordSysSettings& coordSys = settings.GetCoordSysSettings();
    const CtCoordinateSystem* current = coordSys.GetCurrentSystem();
    if (current == nullptr) {
        return false;
    }
    CtCoordinateSystem made;
    if (!GetCoordSysStore().CreateLocalSite(made, *current, m_transform, name)) {
        return false;
    }
    if (makeCurrent) {
        tUnitsSettings& units = settings.GetUnitsSettings();
        units.SetCoordinateUnits(made.GetCoordinateUnits());
        units.SetHeightUnits(made.GetHeightUnits());
        // The site's heights are of its own kind: ellipsoidal when its
        // calibration has a vertical part.
        if (made.GetAltitudeReference() != units.GetAltitudeReference()) {
            units.SetAltitudeReference(made.GetAltitudeReference());
        }
        coordSys.SetCoordinateSystem(std::make_unique<CtCoordinateSystem>(made));
        // What cannot be written now stays pending and is written, or
        // reported, by the settings save at exit.
        (void)units.Save(GetRegistry());
        (void)coordSys.Save();
    }
    return true;
}

bool CLocalSiteManager::QueryDiscard(bool closing, tLocalSiteWindows* windows, QObject* owner)
{
    const bool viewOpen = windows != nullptr && windows->IsOpen(kLocalSiteKind);
    if (!(m_changed && GetPairCount() > 0) && !viewOpen) {
        return true;
    }
    const QString text = LoadResString(closing ? kDiscardClosingText : kDiscardText);
    if (CMessage::WarningQuestion(text, owner).Show() != plat::IDYES) {
        return false;
    }
    Clear();
    if (windows != nullptr) {
        for (const int kind : {kEditVectorKind, kAddVectorKind, kLocalSiteKind}) {
            if (windows->IsOpen(kind)) {
                windows->Close(kind);
            }
        }
    }
    return true;
}
