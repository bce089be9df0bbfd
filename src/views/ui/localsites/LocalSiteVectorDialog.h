#pragma once

#include "core/notify/Notifier.h"
#include "gui/ValidatingDialog.h"
#include "resources/ResourceIds.h"
#include "views/localsites/LocalSiteCalibration.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class CLocalSiteManager;
class CPositionEntryPanel;
class CtPosition;
class QHideEvent;
class tMapState;
class tViewWindows;

/// What the pair dialog asks of the Local Site window that opened it.
class tLocalSiteVectorOwner
{
public:
    [[nodiscard]] virtual CLocalSiteManager& GetLocalSiteManager() = 0;
    /// A new pair; its points as WGS 84 latitude, longitude and height.
    virtual bool OnAddPair(const QString& name, const tPoint3& from, const tPoint3& to) = 0;
    virtual bool OnEditPair(int index,
                            const QString& name,
                            const tPoint3& from,
                            const tPoint3& to) = 0;
    /// The dialog went: the owner's frame comes back.
    virtual bool OnDialogClosed() = 0;

protected:
    ~tLocalSiteVectorOwner() = default;
};

/// The Add Vector (kind 12) and Edit Vector (kind 13) dialog, template 1769:
/// one control pair, a name and two points typed as grid values of the
/// current system or taken from the map selection. The window manager makes
/// it once and shows and hides it; Setup readies it at each opening, and its
/// release (lock back, panels gone) runs whenever its window goes.
///
/// With the map box (1790) checked and enabled (the map has data) the dialog
/// holds exactly one update lock of the map state, and a selected point
/// lands in the panel whose edit last had the focus. The box's state lasts
/// in the manager's `pickFromMap`. User-interface thread.
class CLocalSiteVectorDialog : public CValidatingDialog
{
public:
    static constexpr int kTemplateId = wnd::kVectorDialog;
    static constexpr int kNameEdit = 144;
    static constexpr int kMapBox = 1790;
    static constexpr int kFromIds[6] = {1777, 1778, 1779, 1780, 1781, 1782};
    static constexpr int kToIds[6] = {1784, 1785, 1786, 1787, 1788, 1789};

    using tMapStateSource = std::function<tMapState*()>;

    /// `windows` places and reopens the windows (may be null in tests);
    /// `mapState` answers the map state at each opening (null: no map).
    CLocalSiteVectorDialog(tViewWindows* windows,
                           tMapStateSource mapState,
                           QWidget* parent = nullptr);
    ~CLocalSiteVectorDialog() override;

    /// Readies the dialog for adding (true) or editing a pair for `owner`.
    void Setup(tLocalSiteVectorOwner& owner, bool addMode);
    /// The pair at `index`; an empty name gets the default one ("%s%d" of
    /// text 7633 and index + 1), which in add mode moves the index on.
    void Load(int index, const QString& name, const tControlPair& pair);
    /// A selected point goes to the active panel while the box is checked.
    void OnSelectedPoint(const CtPosition& point);
    /// Enables the map box while the map has data; answers whether it is.
    bool UpdateMapCheck();
    void OnUnitsChanged();
    void OnDisplayStyleChanged();

    [[nodiscard]] bool IsSetUp() const { return m_owner != nullptr; }
    [[nodiscard]] bool IsAddMode() const { return m_addMode; }
    [[nodiscard]] bool IsFromPanelActive() const { return m_fromActive; }
    [[nodiscard]] int GetIndex() const { return m_index; }
    [[nodiscard]] bool HoldsMapLock() const { return m_locked; }
    [[nodiscard]] CPositionEntryPanel* GetFromPanel() const { return m_fromPanel.get(); }
    [[nodiscard]] CPositionEntryPanel* GetToPanel() const { return m_toPanel.get(); }

protected:
    void OnOK() override;
    void OnCancel() override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnMapBox();
    /// Takes or gives back the lock so that it is held exactly while the
    /// dialog is set up and its box checked and enabled.
    void SyncLock();
    void Release();
    void LabelPanels();
    void OnMapStateEvent(std::uint16_t event);
    void OnUnitsEvent(std::uint16_t bits);
    void OnStyleEvent(std::uint16_t bits);
    void OnSystemEvent(std::uint8_t event);
    /// Ends the window; the owner hears of it first.
    void Finish(int result);

    tViewWindows* m_windows;
    tMapStateSource m_mapStateSource;
    tMapState* m_mapState = nullptr;
    tLocalSiteVectorOwner* m_owner = nullptr;
    std::unique_ptr<CPositionEntryPanel> m_fromPanel;
    std::unique_ptr<CPositionEntryPanel> m_toPanel;
    bool m_addMode = true;
    bool m_fromActive = true;
    bool m_locked = false;
    int m_index = 0;
    tNotifier::tSubscription m_mapSubscription;
    tNotifier::tSubscription m_unitsSubscription;
    tNotifier::tSubscription m_styleSubscription;
    tNotifier::tSubscription m_systemSubscription;
};
