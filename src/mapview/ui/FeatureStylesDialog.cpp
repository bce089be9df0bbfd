/*
 * Edits copies of feature styles in a modal dialog and gives them back only on a real change. Run
 * clones the caller's styles into m_entries, the not-in-feature style first, and entry i is row i
 * of the list for as long as the dialog is open. Clicks in the list come back through its
 * notification: checks are stored as visibility, and the pickers change the selected entries.
 * After OK, Run compares the copies with the originals before it writes to them.
 */
#include "mapview/ui/FeatureStylesDialog.h"

#include "core/messages/ResString.h"
#include "gui/ColourPickerDialog.h"
#include "gui/DialogTemplates.h"
#include "gui/StylePickers.h"
#include "gui/SymbolPreviews.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "mapview/symbology/StyleList.h"
#include "mapview/ui/FeatureSymbolListBox.h"
#include "platform/ui/DataExchange.h"

#include <QGridLayout>

namespace {

/// The row of the template where the check list goes.
constexpr int kListRow = 5;

// Null for a style of another kind, which is how the callers tell lines from points.
tNamedLinearFeature* AsLine(tNamedFeature& style)
{
    return dynamic_cast<tNamedLinearFeature*>(style.QueryType(tNamedLinearFeature::kTypeId));
}

tNamedPointFeature* AsPoint(tNamedFeature& style)
{
    return dynamic_cast<tNamedPointFeature*>(style.QueryType(tNamedPointFeature::kTypeId));
}

}  // namespace

CFeatureStylesDialog::CFeatureStylesDialog(QWidget* parent,
                                           tSymbolPreviews& previews,
                                           tStylePickers& pickers)
    : plat::ui::Dialog(LoadDialogTemplate(kTemplateId), parent)
    , m_previews(previews)
    , m_pickers(pickers)
    , m_list(new CFeatureSymbolListBox(m_entries, previews, this))
{
    m_list->setObjectName(QString::number(kListId));
    m_list->setMinimumSize(320, 10 * CFeatureSymbolListBox::kItemHeight);
    if (auto* const grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(m_list, kListRow, 0, 1, 3);
    }
    m_list->SetNotify([this](unsigned notification) {
        if (notification == plat::ui::LBN_SELCHANGE) {
            OnListSelChange();
        } else if (notification == plat::ui::LBN_DBLCLK) {
            OnEditSymbol();
        }
    });
    OnNotify(kEditId, plat::ui::BN_CLICKED, [this] { OnEditSymbol(); });
}

CFeatureStylesDialog::~CFeatureStylesDialog()
{
    // The list is a child widget, destroyed by the base class after m_entries is gone, so a late
    // notification would reach dead entries.
    m_list->SetNotify(nullptr);
}

bool CFeatureStylesDialog::Run(tStyleList& styles, int& showMode, tNamedLinearFeature& notInFeature)
{
    m_showMode = showMode;
    m_entries.clear();
    m_entries.push_back(notInFeature.Clone());
    for (std::size_t i = 0; i < styles.GetCount(); ++i) {
        m_entries.push_back(styles.GetAt(i)->Clone());
    }
    if (DoModal() != plat::ui::IDC_OK) {
        return false;
    }

    // The edited not-in-feature copy comes out; the rest are the edited
    // copies of the caller's styles, in their order.
    const std::unique_ptr<tNamedFeature> editedFirst = std::move(m_entries.front());
    m_entries.erase(m_entries.begin());
    tStyleList edited;
    for (const auto& entry : m_entries) {
        edited.PushBack(entry->Clone());
    }
    const tNamedLinearFeature* const editedNotInFeature = AsLine(*editedFirst);
    // The visibility has a comparison of its own beside IsEqual, so that a change of the check
    // alone counts as an edit.
    const bool sameNotInFeature = editedNotInFeature != nullptr
                                  && editedNotInFeature->IsEqual(notInFeature)
                                  && editedNotInFeature->GetVisible() == notInFeature.GetVisible();
    if (edited.Equals(styles) && m_showMode == showMode && sameNotInFeature) {
        return false;
    }
    if (editedNotInFeature != nullptr) {
        notInFeature.SetVisible(editedNotInFeature->GetVisible());
        notInFeature.SetLineWidth(editedNotInFeature->GetLineWidth());
        notInFeature.SetColour(editedNotInFeature->GetColour());
        notInFeature.SetJoinPositions(editedNotInFeature->GetJoinPositions());
    }
    showMode = m_showMode;
    styles.Assign(edited);
    return true;
}

bool CFeatureStylesDialog::OnInitDialog()
{
    if (!plat::ui::Dialog::OnInitDialog()) {
        return false;
    }
    m_list->clear();
    for (std::size_t row = 0; row < m_entries.size(); ++row) {
        // AddRow draws the preview of the entry with the new row's number, so m_entries must be
        // filled before. Neither call notifies the dialog; otherwise TakeChecks would read the
        // rows still to come as 0 and hide their entries.
        m_list->AddRow(m_entries[row]->GetName());
        m_list->SetCheck(static_cast<int>(row), m_entries[row]->GetVisible() != 0 ? 1 : 0);
    }
    UpdateLabel();
    return true;
}

void CFeatureStylesDialog::DoDataExchange(plat::ui::DataExchange& exchange)
{
    exchange.Radio(kFirstModeId, m_showMode);
}

bool CFeatureStylesDialog::TakeChecks()
{
    bool changed = false;
    for (std::size_t row = 0; row < m_entries.size(); ++row) {
        // Only a full check shows the type; clear (0) and indeterminate (2) both give 0.
        const std::uint8_t shown = m_list->GetCheck(static_cast<int>(row)) == 1 ? 1 : 0;
        if (m_entries[row]->GetVisible() != shown) {
            m_entries[row]->SetVisible(shown);
            changed = true;
        }
    }
    return changed;
}

void CFeatureStylesDialog::OnListSelChange()
{
    if (TakeChecks()) {
        // The radio group moves to "by style" only after a changed check. A mere change of
        // selection leaves the mode the user picked in the control, where OnOK reads it.
        m_showMode = 0;
        (void)UpdateData(false);
    }
    UpdateLabel();
}

void CFeatureStylesDialog::UpdateLabel()
{
    int points = 0;
    int others = 0;
    for (const int row : m_list->GetSelectedRows()) {
        if (AsPoint(*m_entries[static_cast<std::size_t>(row)]) != nullptr) {
            ++points;
        } else {
            ++others;
        }
    }
    // Nothing selected, or both kinds: nothing to edit together.
    if ((points == 0) == (others == 0)) {
        // Reached with counts of 0 and 0 (true == true) or 2 and 1 (false == false); 2 and 0 goes
        // on to the branches below.
        EnableDlgItem(kLabelId, false);
    } else if (points > 0) {
        SetDlgItemText(kLabelId, LoadResString(5464));
        EnableDlgItem(kLabelId, m_previews.HasSymbolBitmaps());
    } else {
        SetDlgItemText(kLabelId, LoadResString(5465));
        EnableDlgItem(kLabelId, true);
    }
}

void CFeatureStylesDialog::OnEditSymbol()
{
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (selected.empty()) {
        return;
    }
    // The topmost selected row decides the picker and its starting values; selected rows of the
    // other kind are passed over below.
    tNamedFeature& first = *m_entries[static_cast<std::size_t>(selected.front())];
    const QString caption = selected.size() > 1 ? LoadResString(5466) : first.GetName();
    if (const tNamedLinearFeature* const line = AsLine(first)) {
        tStylePickers::LineChoice choice;
        if (m_pickers.PickLineStyle(this, caption, line->GetColour(), line->GetJoinPositions(),
                                    line->GetLineWidth(), choice)) {
            for (const int row : selected) {
                if (tNamedLinearFeature* const target =
                        AsLine(*m_entries[static_cast<std::size_t>(row)])) {
                    // The picker answers with a swatch number, which is turned into the palette's
                    // colour here.
                    target->SetColour(CColourPickerDialog::GetPaletteColour(choice.swatch));
                    target->SetJoinPositions(choice.checked);
                    target->SetLineWidth(choice.width);
                }
            }
        }
    } else if (const tNamedPointFeature* const point = AsPoint(first)) {
        int chosen = point->GetSymbolNumber();
        if (m_pickers.PickSymbol(this, caption, point->GetSymbolNumber(), chosen)) {
            for (const int row : selected) {
                if (tNamedPointFeature* const target =
                        AsPoint(*m_entries[static_cast<std::size_t>(row)])) {
                    target->SetSymbolNumber(chosen);
                }
            }
        }
    }
    // The rows hold finished icons, so changed entries show only after these are drawn anew.
    m_list->RefreshPreviews();
    m_list->repaint();
}

void CFeatureStylesDialog::OnOK()
{
    (void)TakeChecks();
    // UpdateData(true) brings the chosen radio button into m_showMode; when it fails, the dialog
    // stays open. Run reads the mode and the entries once DoModal returns.
    if (UpdateData(true)) {
        EndDialog(plat::ui::IDC_OK);
    }
}
