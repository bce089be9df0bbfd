/*
 * Writes the description of a coordinate system into eight controls that belong to a dialog. The
 * constructor looks the controls up by id, puts the captions into slots 0..3 and hands the system
 * to SetCoordSys, which fills slots 4..7 or empties them. Text goes through SetText, which passes
 * over a slot without a control.
 */
#include "gui/CoordSysPanel.h"

#include "comui/coord/CoordinateSystem.h"
#include "core/messages/ResString.h"
#include "platform/ui/Dialog.h"
#include "resources/ResourceIds.h"

#include <QLabel>
#include <QLineEdit>

namespace {

constexpr std::array<int, 4> kCaptions = {4137, 4138, 4139, 4140};
constexpr int kGeographicText = str::kTextGeographic;
constexpr int kNoneText = 5298;
constexpr int kFirstValue = 4;

}  // namespace

CCoordSysPanel::CCoordSysPanel(const plat::ui::Dialog& dialog,
                               const std::array<int, 8>& ids,
                               const CtCoordinateSystem* system)
{
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // A QPointer becomes null when Qt destroys its widget, so later calls find an empty slot
        // and not a dangling pointer.
        m_controls[i] = dialog.GetDlgItem(ids[i]);
    }
    for (std::size_t i = 0; i < kCaptions.size(); ++i) {
        SetText(static_cast<int>(i), LoadResString(kCaptions[i]));
    }
    SetCoordSys(system);
}

CCoordSysPanel::~CCoordSysPanel()
{
    for (QPointer<QWidget>& control : m_controls) {
        control.clear();
    }
}

void CCoordSysPanel::SetText(int index, const QString& text)
{
    QWidget* const control = m_controls[static_cast<std::size_t>(index)];
    // qobject_cast gives null for a null pointer, so an empty slot falls through both branches, as
    // does a widget of another class.
    if (auto* const label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* const edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    }
}

void CCoordSysPanel::SetCoordSys(const CtCoordinateSystem* system)
{
    if (system == nullptr || !system->IsDefined()) {
        ClearValues();
        return;
    }
    const QString none = LoadResString(kNoneText);
    const QString name = system->GetName();
    SetText(kFirstValue, name.isEmpty() ? none : name);
    // An unnamed geographic system gives the "none" text in slots 4 and 6, the geographic text in
    // slot 5 and the datum in slot 7.
    if (system->IsGeographic()) {
        SetText(kFirstValue + 1, LoadResString(kGeographicText));
        SetText(kFirstValue + 2, none);
    } else {
        SetText(kFirstValue + 1, system->GetSystemName());
        SetText(kFirstValue + 2, system->GetZoneName());
    }
    SetText(kFirstValue + 3, system->GetDatumName());
}

void CCoordSysPanel::ClearValues()
{
    if (!m_controls[kFirstValue]) {
        return;
    }
    for (int i = kFirstValue; i < kFirstValue + 4; ++i) {
        SetText(i, QString());
    }
}

void CCoordSysPanel::EnableAll(bool enable)
{
    for (const QPointer<QWidget>& control : m_controls) {
        if (control) {
            control->setEnabled(enable);
        }
    }
}
