#pragma once

#include "comui/coord/CoordSysStore.h"
#include "comui/coord/CoordinateSystem.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

/// The unit choices that come with a chosen system: its coordinate units,
/// height units (CtUnits length codes) and altitude reference.
struct CtCoordSysUnitChoice
{
    int coordinateUnits = 0;
    int heightUnits = 0;
    int altitudeReference = 0;
};

/// The coordinate-system selection dialog: a kind (latitude and longitude by
/// datum, UTM zones, projected systems by EPSG code, local sites), the list of
/// its systems and a panel that describes the selected one.
///
/// The list opens on the system the store proposes for its map centre when
/// it has one, else on the current system. OK with the current system still
/// selected chooses nothing. User-interface thread.
class CSelectCoordSysDialog : public QDialog
{
    Q_OBJECT

public:
    /// The kinds, in the order of the kind list.
    enum Kind : int
    {
        kGeographic = 0,
        kUtm = 1,
        kProjected = 2,
        kLocalSites = 3,
    };

    CSelectCoordSysDialog(const CtCoordSysStore& store,
                          const CtCoordinateSystem* current,
                          int helpContext,
                          const QString& title,
                          bool keepCurrent,
                          QWidget* parent = nullptr);
    ~CSelectCoordSysDialog() override;

    [[nodiscard]] int GetHelpContext() const { return m_helpContext; }

    /// Shows a kind's systems and selects `system` when the list holds it.
    void ShowKind(int kind, const CtCoordinateSystem& system = {});
    /// Selects a row of the list; false when there is no such row.
    bool SelectRow(int row);
    /// Selects the system when the list of its kind holds it.
    bool SelectSystem(const CtCoordinateSystem& system);

    /// The system of the selected row (undefined without one).
    [[nodiscard]] CtCoordinateSystem GetSelectedSystem() const;
    /// After OK: the chosen system, undefined when the current one stayed.
    [[nodiscard]] const CtCoordinateSystem& GetChosen() const { return m_chosen; }

    [[nodiscard]] QComboBox* GetKindBox() const { return m_kind; }
    [[nodiscard]] QComboBox* GetDatumBox() const { return m_datum; }
    [[nodiscard]] QLineEdit* GetFindEdit() const { return m_find; }
    [[nodiscard]] QListWidget* GetList() const { return m_list; }
    /// The four description values: name, system, zone, datum.
    [[nodiscard]] QString GetDescriptionValue(int index) const;

    void accept() override;

private:
    void FillList();
    void ApplyFilter();
    void UpdateDescription();
    [[nodiscard]] int KindOf(const CtCoordinateSystem& system) const;

    const CtCoordSysStore& m_store;
    CtCoordinateSystem m_current;
    CtCoordinateSystem m_chosen;
    int m_helpContext;
    QComboBox* m_kind = nullptr;
    QComboBox* m_datum = nullptr;
    QLineEdit* m_find = nullptr;
    QListWidget* m_list = nullptr;
    std::vector<QLabel*> m_values;
    std::vector<QString> m_ids;  // system ids of the list's rows
};

/// Runs the selection dialog modally. True for OK: `chosen` then holds the
/// chosen system (it belongs to the caller) or null when the current system
/// stayed; with mode 0 and a chosen system `units` receives its unit
/// choices. False for Cancel, with `chosen` null. `helpContext` is the
/// dialog's help context, `templateId` names its layout (the library has
/// one), an empty title gives the library's caption, and `keepCurrent` opens
/// the list on the current system even when the store proposes another.
[[nodiscard]] bool SelectCoordinateSystem(const CtCoordSysStore& store,
                                          const CtCoordinateSystem* current,
                                          std::unique_ptr<CtCoordinateSystem>& chosen,
                                          int mode,
                                          int helpContext,
                                          int templateId,
                                          const QString& title,
                                          bool keepCurrent,
                                          CtCoordSysUnitChoice* units = nullptr,
                                          QWidget* parent = nullptr);
