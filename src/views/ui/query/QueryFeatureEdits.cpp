/*
 * Carries the user's changes from the view back to the data. A change in an editor sets
 * m_modified, and QueryLeave settles it before the view moves on: it asks, then calls StoreChanges
 * or drops the edit and shows the stored values again. Deleting, the offset and the status flags
 * do not wait for that; they are written as soon as the user confirms. Methods that run a dialog
 * check the file's access again before they write.
 */
#include "core/formats/BearingField.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/UnitsSettings.h"
#include "data/capture/Vector.h"
#include "data/entries/NoteEntry.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/FeatureManager.h"
#include "data/features/NoteFeature.h"
#include "data/features/PointFeature.h"
#include "data/features/TypedFeature.h"
#include "data/file/RVXDataFile.h"
#include "gui/NotePageDialog.h"
#include "gui/OwnerCancelDialog.h"
#include "gui/ThreeWayChoiceDialog.h"
#include "mapview/ui/VectorDlg.h"
#include "platform/ui/Dialog.h"
#include "platform/user/MessageBeep.h"
#include "platform/user/MessageBox.h"
#include "views/attributes/AttributeHistory.h"
#include "views/attributes/AttributeValueList.h"
#include "views/attributes/Latin1Text.h"
#include "views/ui/query/FeatureViewParts.h"
#include "views/ui/query/QueryFeatureView.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include <cmath>
#include <numbers>

namespace {

using feature_view::StatusFlags;

// Questions come in pairs, one for features and one for notes; m_positional picks between them.
constexpr int kDeleteFeatureQuestion = 5759;
constexpr int kDeleteNoteQuestion = 5760;
constexpr int kStoreFeatureQuestion = 5761;
constexpr int kStoreNoteQuestion = 5762;
constexpr int kOffsetCaption = 5772;
constexpr int kNoteRefused = 9711;

// 180 divided by pi. The offset record holds radians and the dialog's vector takes degrees.
constexpr double kRadiansToDegrees = 57.29577951308232;

}  // namespace

// Delete is blocked while an edit is pending, so that the two cannot cross. ShowFeature enables it
// again, through EnableCommands, once the edit is stored or dropped. The button of a deleted
// object, which restores it, is left alone.
void CQueryFeatureView::MarkAttributesChanged()
{
    m_modified = true;
    if (!m_deleted) {
        m_form->EnableDlgItem(kDelete, false);
    }
}

// Redraws the row being edited, but only after MarkAttributesChanged has recorded a change.
void CQueryFeatureView::RefreshCurrentAttribute()
{
    if (!m_deleted) {
        m_form->EnableDlgItem(kDelete, false);
    }
    if (m_modified && m_attributes != nullptr) {
        m_attributes->RefreshCurrentRow();
    }
}

// Returns true when the view may leave the shown object, and false when it must stay. With ask
// false, pending edits are stored without a question. Nothing shown, a read-only view and a
// deleted object have nothing to settle and pass at once.
bool CQueryFeatureView::QueryLeave(bool ask)
{
    if (m_current == nullptr || m_attributes == nullptr || m_readOnly || m_deleted) {
        return true;
    }
    if (m_modified) {
        if (!ask) {
            return StoreChanges();
        }
        const int question = m_positional ? kStoreFeatureQuestion : kStoreNoteQuestion;
        // Yes stores and lets the result of the store decide, Cancel stays, and any other answer
        // drops the edit.
        const int answer = CMessage::Question(LoadResString(question), this, true).Show();
        if (answer == plat::IDCANCEL) {
            return false;
        }
        if (answer == plat::IDYES) {
            return StoreChanges();
        }
        m_modified = false;
        // Loads the stored values again, so that the dropped edit disappears from the page.
        RefreshShownFeature();
        return true;
    }
    // ShowObject sets this for Flagpins, whose required attributes are checked even when nothing
    // was edited. It is cleared before the check, so the check is made once for each showing.
    if (m_checkRequired) {
        m_checkRequired = false;
        return m_attributes->CheckRequired();
    }
    return true;
}

// Writes the attributes or the note text and then shows the feature anew. It returns false, with
// m_modified still set, when a value does not validate, a required one is missing or the note is
// refused.
bool CQueryFeatureView::StoreChanges()
{
    if (m_current == nullptr) {
        return true;
    }
    // Writing may raise feature events, and these call RefreshShownFeature. While this is set that
    // method does nothing; otherwise it would rebuild m_list in the middle of the store. Each way
    // out has to clear it.
    m_storing = true;
    bool stored = true;
    if (m_positional) {
        auto* typed = dynamic_cast<tTypedFeature*>(m_current);
        // The open editor is validated first, and only then are the required attributes checked.
        // Both come before StoreValues, so a refusal leaves the feature untouched.
        if (!m_attributes->ValidateCurrent() || !m_attributes->CheckRequired()) {
            m_storing = false;
            return false;
        }
        m_attributes->StoreValues();
        if (typed != nullptr && typed->GetAttributeRecord() != nullptr && m_list) {
            // Works on a copy of the record: the list writes its values into the copy, and the
            // feature then receives them as a vector.
            tFeatureAttributes set = *typed->GetAttributeRecord();
            m_list->StoreToFeature(set);
            std::vector<tAttributeValue> values;
            const std::int32_t first = set.GetFirstAttributeNumber();
            // Attribute numbers run on from the first one, so with a first number of 5 and three
            // rows the values 5, 6 and 7 are taken. A negative first number gives no values at
            // all.
            for (std::int32_t i = 0; first >= 0 && i < m_list->GetCount(); ++i) {
                values.push_back(set.GetValue(first + i));
            }
            typed->StoreAttributeValues(values);
            // The history is extended only after the values have been handed to the feature.
            if (tAttributeHistory* history = m_history ? m_history() : nullptr) {
                m_list->AppendHistory(*history);
            }
        }
    } else if (auto* note = dynamic_cast<tNoteFeature*>(m_current)) {
        const QString text = m_note->GetTextEdit()->toPlainText();
        const std::string bytes = ToLatin1Bytes(text);
        // The order counts: SetNoteText is reached only by a text that fits Latin-1 and the length
        // limit, and it may still refuse.
        if (!IsLatin1(text) || bytes.size() > static_cast<std::size_t>(kMaxNoteBytes)
            || !note->SetNoteText(bytes)) {
            stored = false;
        } else {
            m_noteText = bytes;
        }
    }
    // Cleared before the refresh below, which would otherwise return without doing anything.
    m_storing = false;
    if (!stored) {
        // The edit stays, and the user learns why it was not taken.
        CMessage::Warning(LoadResString(kNoteRefused).arg(kMaxNoteBytes), this).Show();
        return false;
    }
    m_modified = false;
    RefreshShownFeature();
    return true;
}

// Deletes the shown object after a question, or restores a deleted one without asking. Pending
// edits are dropped by a deletion.
void CQueryFeatureView::ToggleDeleted()
{
    if (m_current == nullptr || m_readOnly) {
        return;
    }
    // A reference of its own keeps the feature valid here even if the events of the deletion make
    // the view let go of it. Both ways out must release it.
    tFeature* feature = Features().AddRefFeature(m_current);
    if (!feature->IsDeleted()) {
        const int question = m_positional ? kDeleteFeatureQuestion : kDeleteNoteQuestion;
        if (CMessage::Question(LoadResString(question), this).Show() != plat::IDYES) {
            Features().ReleaseFeature(feature);
            return;
        }
        m_modified = false;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        feature->Delete();
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        feature->Undelete();
    }
    QApplication::restoreOverrideCursor();
    // The shown feature follows what the data now says.
    if (feature == m_current) {
        ShowFeature(feature);
    }
    Features().ReleaseFeature(feature);
    RestoreFocus();
}

// Turns the stored offset into a vector, lets the user edit it and hands it to StoreOffset on OK.
// Values that are not finite start as 0 in the dialog.
void CQueryFeatureView::OpenOffsetDialog()
{
    auto* typed = dynamic_cast<tTypedFeature*>(m_current);
    if (typed == nullptr || typed->GetStartRecord() == nullptr) {
        return;
    }
    const tRVXOffsetRecord& record = typed->GetStartRecord()->GetOffsetRecord();
    const bool point = typed->GetKind() == tFeature::kPoint;
    tVector vector;
    vector.Reset(1, point ? tVector::kKindBearing : tVector::kKindLine);
    const double inclination = record.GetInclination();
    const double slope = record.GetSlopeDistance();
    vector.SetFirst(std::isfinite(inclination) ? inclination * kRadiansToDegrees : 0.0);
    vector.SetSecond(std::isfinite(slope) ? slope : 0.0);
    const double bearing = record.GetBearing();
    if (point) {
        // A point keeps its bearing in degrees, so pi/2 becomes 90.
        vector.SetBearing(std::isfinite(bearing) ? bearing * kRadiansToDegrees : 0.0);
    } else {
        // A line keeps only a side. Bearings below pi are right, so pi/2 (1.571) gives 1 and
        // 3*pi/2 (4.712) gives 0; a bearing that is not finite also gives 0.
        vector.SetRight(std::isfinite(bearing) && bearing < std::numbers::pi ? 1 : 0);
    }
    tUnitsSettings& units = GetCommonSettings().GetUnitsSettings();
    if (units.GetOffsetFormat() != 1) {
        // The vector was filled with slope distance and inclination. This changes it to the other
        // form for the dialog, and StoreOffset changes it back when needed.
        vector.ToggleSlopeForm();
    }
    tPoint3 reference(kUnset, kUnset, kUnset);
    std::unique_ptr<tAveragedPosition> averaged;
    // A deleted point takes its averaged position as the reference; other objects take their first
    // position. If there is none, the coordinates stay kUnset.
    if (point && typed->IsDeleted()) {
        if (auto* feature = dynamic_cast<tPointFeature*>(typed)) {
            averaged = feature->GetAveragedPosition();
        }
        if (averaged) {
            reference = averaged->GetPoint();
        }
    } else if (tPosition* first = typed->GetFirstPosition()) {
        reference = first->GetPoint();
    }
    const tDictionaryFeatureType* type = typed->GetDictionaryFeature();
    const QString caption =
        LoadResString(kOffsetCaption).arg(type ? FromLatin1Bytes(type->GetName()) : QString());
    CVectorDlg dialog(this, vector, units.GetOffsetUnits(), reference.x, reference.y, reference.z,
                      caption, !IsFileOpen() || IsFileReadOnly());
    // Asked again because the dialog runs its own event loop, during which the file's state can
    // change.
    if (dialog.DoModal() == plat::ui::IDC_OK && !IsFileReadOnly()) {
        StoreOffset(vector);
    }
}

void CQueryFeatureView::StoreOffset(const tVector& vector)
{
    auto* typed = dynamic_cast<tTypedFeature*>(m_current);
    if (typed == nullptr || IsFileReadOnly()) {
        return;
    }
    // Copied because the form may have to change and the caller's vector is const. The record is
    // made from the slope form.
    tVector stored = vector;
    if (!stored.IsSlopeForm()) {
        stored.ToggleSlopeForm();
    }
    typed->SetFeatureRecordValues(stored.ToOffsetRecord());
}

void CQueryFeatureView::EditFeatureFlags()
{
    auto* typed = dynamic_cast<tTypedFeature*>(m_current);
    if (typed == nullptr || typed->GetStartRecord() == nullptr) {
        return;
    }
    CThreeWayChoiceDialog dialog(this);
    dialog.SetReadOnly(!IsFileOpen() || IsFileReadOnly());
    dialog.SetChoice(CThreeWayChoiceDialog::ChoiceFromFlags(StatusFlags(*typed)));
    if (dialog.DoModal() == plat::ui::IDC_OK && !IsFileReadOnly()) {
        StoreFeatureFlags(dialog.GetChoice());
    }
}

void CQueryFeatureView::StoreFeatureFlags(int choice)
{
    auto* typed = dynamic_cast<tTypedFeature*>(m_current);
    if (typed == nullptr || typed->GetStartRecord() == nullptr || IsFileReadOnly()) {
        return;
    }
    // The record is copied, changed and set as a whole. FlagsWithChoice starts from the present
    // status byte, so the choice is combined with it and does not simply replace it.
    tRVXFeatureStartRecord record = typed->GetStartRecord()->GetStartRecord();
    record.SetStatusFlags(CThreeWayChoiceDialog::FlagsWithChoice(record.GetStatusFlags(), choice));
    typed->SetFeatureTypeRecord(record);
}
