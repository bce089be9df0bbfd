#pragma once

#include "comui/coord/LocalSiteParameters.h"
#include "views/localsites/LocalSiteCalibration.h"

#include <QString>

#include <cstdint>
#include <vector>

class QObject;

/// The windows of the local sites as the manager closes them: Local Site
/// (11), Add Vector (12) and Edit Vector (13).
class tLocalSiteWindows
{
public:
    [[nodiscard]] virtual bool IsOpen(int kind) const = 0;
    virtual void Close(int kind) = 0;

protected:
    ~tLocalSiteWindows() = default;
};

/// The local site being defined: its control pairs with a name each, the
/// result of the last calculation, and the flags of the windows that edit it.
/// A pair's points are kept as WGS 84 latitude, longitude (radians) and
/// ellipsoidal height. Nothing is written of the pairs themselves; what lasts
/// is the coordinate system the store makes of them. The document owns one.
/// User-interface thread.
class CLocalSiteManager
{
public:
    static constexpr int kLocalSiteKind = 11;
    static constexpr int kAddVectorKind = 12;
    static constexpr int kEditVectorKind = 13;

    CLocalSiteManager();

    void AddPair(const tControlPair& pair, const QString& name);
    /// Nothing for an index out of range.
    void SetPair(int index, const tControlPair& pair, const QString& name);
    /// Nothing for an index out of range; deleting the last pair clears the
    /// site.
    void DeletePair(int index);
    [[nodiscard]] tControlPair GetPair(int index) const;
    [[nodiscard]] QString GetPairName(int index) const;
    [[nodiscard]] int GetPairCount() const { return static_cast<int>(m_pairs.Pairs().size()); }
    /// No pairs, counters and flags down; the map flag stays.
    void Clear();

    /// Converts the pairs into the grid of the current system's projection
    /// and fits the transform. On success the pairs get their residuals and
    /// the transform is kept; on failure 7631 or 7632 is shown (task-modal)
    /// and nothing changes.
    [[nodiscard]] bool Calculate();
    /// Makes the local site `name` over the current system from the last
    /// transform; with `makeCurrent` it becomes the current system, with its
    /// units, and both are saved. False when the store refuses it.
    [[nodiscard]] bool CreateCoordinateSystem(const QString& name, bool makeCurrent);
    /// Whether the caller may go on while a site is being defined: with
    /// changed pairs or the Local Site window open, asks 7640 (closing) or
    /// 7641; Yes clears the site and closes the windows that are open.
    [[nodiscard]] bool QueryDiscard(bool closing, tLocalSiteWindows* windows, QObject* owner);

    [[nodiscard]] std::int32_t GetAddedCount() const { return m_addedCount; }
    [[nodiscard]] bool IsChanged() const { return m_changed; }
    [[nodiscard]] bool IsCalculated() const { return m_calculated; }
    [[nodiscard]] bool GetPickFromMap() const { return m_pickFromMap; }
    void SetPickFromMap(bool pick) { m_pickFromMap = pick; }
    [[nodiscard]] const LocalSiteParameters& GetTransform() const { return m_transform; }

private:
    std::int32_t m_addedCount = 0;
    tControlPairList m_pairs;
    std::vector<QString> m_names;
    LocalSiteParameters m_transform;
    bool m_changed = false;
    bool m_calculated = false;
    bool m_pickFromMap = true;
};
