#pragma once

#include "comui/time/TimeSpan.h"
#include "core/text/TimeZoneList.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <vector>

class CTimeManager;
class QComboBox;

/// The zone list dialog: the zones of the list file "timezone.ini" in the
/// Windows folder, the offset of the chosen one ("h:mm"), and buttons that
/// add and delete zones. OK makes the chosen zone the program's; a changed
/// list is written back, but only into a list file that exists. In first-run
/// mode the dialog cannot be cancelled: the program needs a zone.
/// User-interface thread.
class CTimeZoneDialog : public plat::ui::Dialog
{
public:
    static constexpr int kTemplateId = 131;
    static constexpr int IDC_ZONE = 1041;
    static constexpr int IDC_NEW_ZONE = 1042;
    static constexpr int IDC_DELETE_ZONE = 1043;
    static constexpr int IDC_OFFSET = 1044;

    CTimeZoneDialog(QWidget* parent, bool firstRun, CTimeManager& manager);
    ~CTimeZoneDialog() override;

    /// The zones the list shows, parallel to the combo box.
    [[nodiscard]] const std::vector<tZoneListEntry>& GetEntries() const { return m_entries; }
    [[nodiscard]] bool IsModified() const { return m_modified; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnSelectZone();
    void OnNewZone();
    void OnDeleteZone();
    /// Adds a zone at the end and selects it.
    void AddZone(const QString& name, const QString& offsetText);
    void Select(int index);
    void ClearList();
    /// The list was changed: Cancel now only closes, and OK and Delete work
    /// on the list there is.
    void MarkModified();
    void WriteList() const;
    [[nodiscard]] QComboBox* Combo() const;
    [[nodiscard]] int SelectedIndex() const;

    CTimeManager& m_manager;
    bool m_firstRun;
    bool m_modified = false;
    std::vector<tZoneListEntry> m_entries;
};

/// The new-zone dialog: a name without ':' and an offset from -12:00 to
/// +13:00 in whole quarter hours, typed as hours ("5", "5h") or hours and
/// minutes ("5:45", "-3:30h"). User-interface thread.
class CNewTimeZoneDialog : public plat::ui::Dialog
{
public:
    static constexpr int kTemplateId = 132;
    static constexpr int IDC_NAME = 1046;
    static constexpr int IDC_ZONE_OFFSET = 1047;

    explicit CNewTimeZoneDialog(QWidget* parent);
    ~CNewTimeZoneDialog() override;

    /// After OK: the name and the offset as "h:mm".
    [[nodiscard]] const QString& GetName() const { return m_name; }
    [[nodiscard]] const QString& GetOffsetText() const { return m_offsetText; }

    /// Whether an offset is a whole number of quarter hours: seconds of 58
    /// and more round up to the next minute, seconds from 3 to 57 are
    /// refused, and so is an unset offset. The accepted offset, whole
    /// minutes with its sign, goes to `accepted`.
    [[nodiscard]] static bool CheckOffset(const CtTimeSpan& offset, CtTimeSpan& accepted);

protected:
    void OnOK() override;
    void DoDataExchange(plat::ui::DataExchange& dx) override;

private:
    QString m_name;
    CtTimeSpan m_offset;
    QString m_offsetText;
};
