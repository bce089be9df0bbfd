/*
 * Lets the user tick background layers, restyle the selected ones and set two radio choices, all
 * on a copy of the host's style table. The dialog's vector of entry pointers is shared by
 * reference with the list and its delegate, so row n is entry n throughout. Selection and check
 * changes both arrive as LBN_SELCHANGE, on which the dialog reads the checks into the entries and
 * updates the style button. OK stores the two radio settings in the copy, and only then does the
 * command hand the copy back to the host; any other ending drops it.
 */
#include "backgrounds/ui/BackgroundLayersDialog.h"

#include "backgrounds/BackgroundKinds.h"
#include "backgrounds/LayerStyles.h"
#include "core/messages/ResString.h"
#include "gui/ColourPickerDialog.h"
#include "gui/DialogTemplates.h"
#include "gui/StylePickers.h"
#include "gui/SymbolPreviews.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogTemplate.h"
#include "resources/ResourceIds.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSizePolicy>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

using plat::ui::ControlKind;

/// The row of the template where the layer list goes.
constexpr int kListRow = 1;
// Opaque mid grey, used for both texts of a row when the list is disabled, instead of the
// palette's text colour.
constexpr QRgb kDisabledText = 0xFF808080U;

// Rows 0 and 2 to 7 are laid out here; row 1 stays free because the constructor puts the list
// there once the layout exists. The trailing true stands on 3005 and 3008, the same two ids that
// DoDataExchange passes to Radio as the first button of each group.
plat::ui::DialogTemplate MakeTemplate()
{
    plat::ui::DialogTemplate made{CBackgroundLayersDlg::kTemplateId, LoadResString(9760), 0, {}};
    made.controls = {
        TemplateLine(3001, ControlKind::Label, 9769, 0, 0, 4),
        TemplateLine(CBackgroundLayersDlg::kStyleId, ControlKind::Button, 9768, 2, 3),
        TemplateLine(3011, ControlKind::Label, 9761, 3, 0, 2),
        TemplateLine(3005, ControlKind::RadioButton, 9762, 4, 0, 2, true),
        TemplateLine(3006, ControlKind::RadioButton, 9763, 5, 0, 2),
        TemplateLine(3007, ControlKind::RadioButton, 9764, 6, 0, 2),
        TemplateLine(3013, ControlKind::Label, 9765, 3, 2, 2),
        TemplateLine(3008, ControlKind::RadioButton, 9766, 4, 2, 2, true),
        TemplateLine(3009, ControlKind::RadioButton, 9767, 5, 2, 2),
        TemplateLine(plat::ui::IDC_OK, ControlKind::DefaultButton, str::kButtonOk, 7, 2),
        TemplateLine(plat::ui::IDC_CANCEL, ControlKind::Button, 9415, 7, 3),
    };
    return made;
}

// Compares the stored kind, not the C++ type. The static_casts to tPointLayerStyle in paint and
// OnEditStyle rest on this answer alone, so a point kind must come with that class.
bool IsPoint(const tLayerStyle& entry)
{
    return entry.GetLayerKind() == static_cast<int>(tLayerKind::kPoint);
}

// Lines and areas share one branch because an area entry is also handled as a tLineLayerStyle; its
// fill colour is the one extra that OnEditStyle treats apart.
bool IsLineOrArea(const tLayerStyle& entry)
{
    return entry.GetLayerKind() == static_cast<int>(tLayerKind::kLine)
           || entry.GetLayerKind() == static_cast<int>(tLayerKind::kArea);
}

}  // namespace

// ---------------------------------------------------------------------------
// The rows

class CBackgroundLayerList::tDelegate : public QStyledItemDelegate
{
public:
    tDelegate(const std::vector<tLayerStyle*>& entries, tSymbolPreviews& previews, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_entries(entries)
        , m_previews(previews)
    {}

    // The height is the same for each row, which the list relies on when it turns on uniform item
    // sizes.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const override
    {
        return {option.rect.width(), kItemHeight};
    }

    // Draws from the entry itself, not from the item, except for the check, which comes from the
    // item's CheckStateRole. A changed symbol or colour therefore shows at the next repaint
    // without refilling the list.
    void paint(QPainter* painter,
               const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const int row = index.row();
        // The items and the entries are separate containers, so the row is checked before it is
        // used as an index; a row without an entry is left blank.
        if (row < 0 || static_cast<std::size_t>(row) >= m_entries.size()) {
            return;
        }
        const tLayerStyle& entry = *m_entries[static_cast<std::size_t>(row)];
        const auto* list = qobject_cast<const QListWidget*>(parent());
        const bool enabled = (option.state & QStyle::State_Enabled) != 0;
        // A disabled list shows no highlight, even on rows that are still selected.
        const bool selected = (option.state & QStyle::State_Selected) != 0 && enabled;
        const QPalette& palette = option.palette;
        painter->save();

        // The check box, then the row's own part.
        QStyleOptionButton box;
        box.rect =
            QRect(option.rect.left() + 1, option.rect.top() + 1, kCheckWidth - 2, kItemHeight - 2);
        box.state = (enabled ? QStyle::State_Enabled : QStyle::State_None)
                    | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                             : QStyle::State_Off);
        // The highlight starts right of the check box, so the box keeps the plain background in a
        // selected row. The offsets kSymbolLeft, kLineLeft, kNameLeft and kKindLeft count from
        // here, so the name starts 18 + 58 = 76 pixels into the row.
        const QRect rowRect = option.rect.adjusted(kCheckWidth, 0, 0, 0);
        painter->fillRect(rowRect, selected ? palette.highlight() : palette.base());
        QStyle* style = list != nullptr ? list->style() : nullptr;
        if (style != nullptr) {
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, list);
        }
        const int left = rowRect.left();
        if (IsPoint(entry)) {
            const QRect square(left + kSymbolLeft, rowRect.top() + 1, 16, 16);
            painter->fillRect(square, palette.base());
            painter->setPen(palette.base().color());
            // An outline one pixel wide reaches one pixel past the rectangle's width and height,
            // so the rectangle is shrunk by one to keep the frame inside the 16 by 16 square.
            painter->drawRect(square.adjusted(0, 0, -1, -1));
            tNamedPointFeature preview;
            // Entries count symbols from 1 and the preview counts from 0: a stored 5 is drawn as
            // symbol 4. OnEditStyle makes the same shift for the picker.
            preview.SetSymbolNumber(static_cast<const tPointLayerStyle&>(entry).symbolNumber - 1);
            m_previews.DrawPreview(*painter, square, preview);
        } else if (IsLineOrArea(entry)) {
            const auto& line = static_cast<const tLineLayerStyle&>(entry);
            // Centred in the row by whole pixels: (18 - 15) / 2 = 1, so the box starts one pixel
            // below the row's top.
            const QRect area(left + kLineLeft, rowRect.top() + (rowRect.height() - 15) / 2, 48, 15);
            painter->save();
            // setClipRect replaces the clip that was set before, so the box is cut to the viewport
            // here to keep a half-scrolled row from drawing outside it. The inner save and restore
            // bring the earlier clip back for the texts.
            painter->setClipRect(
                area.intersected(list != nullptr ? list->viewport()->rect() : area));
            painter->fillRect(area, palette.base());
            tNamedLinearFeature preview;
            preview.SetColour(line.colour);
            preview.SetLineWidth(line.width);
            preview.SetJoinPositions(line.lineFlag);
            m_previews.DrawPreview(*painter, area, preview);
            painter->restore();
        }
        QColor text = palette.text().color();
        if (!enabled) {
            text = QColor::fromRgb(kDisabledText);
        } else if (selected) {
            text = palette.highlightedText().color();
        }
        painter->setPen(text);
        painter->setFont(option.font);
        const int top = rowRect.top() + 2;
        const int height = rowRect.height() - 2;
        // The name gets 158 - 58 - 2 = 98 pixels, which ends it two pixels before the kind column;
        // a longer name is cut off there.
        painter->drawText(QRect(left + kNameLeft, top, kKindLeft - kNameLeft - 2, height),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          entry.GetKey().GetName());
        painter->drawText(QRect(left + kKindLeft, top, 40, height),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          SourceKindText(entry.GetKey().GetSourceKind()));
        if ((option.state & QStyle::State_HasFocus) != 0 && style != nullptr) {
            QStyleOptionFocusRect focus;
            focus.rect = rowRect;
            focus.state = option.state;
            focus.backgroundColor = selected ? palette.highlight().color() : palette.base().color();
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, list);
        }
        painter->restore();
    }

private:
    // A reference, not a copy: the dialog constructs the list while this vector is still empty and
    // fills it afterwards. The vector must outlive any painting.
    const std::vector<tLayerStyle*>& m_entries;
    tSymbolPreviews& m_previews;
};

CBackgroundLayerList::CBackgroundLayerList(const std::vector<tLayerStyle*>& entries,
                                           tSymbolPreviews& previews,
                                           QWidget* parent)
    : QListWidget(parent)
    , m_entries(entries)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The parent has two uses: it deletes the delegate, which a Qt view does not do itself, and
    // paint casts it back to the list to reach the style and the viewport.
    setItemDelegate(new tDelegate(entries, previews, this));
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemSelectionChanged, this,
            [this] { Send(plat::ui::LBN_SELCHANGE); });
}

CBackgroundLayerList::~CBackgroundLayerList() = default;

QString CBackgroundLayerList::SourceKindText(int sourceKind)
{
    return background_kind::KindName(sourceKind);
}

// Rebuilds the rows in entry order with the checks taken from the visible flags. Notifications are
// held back meanwhile: one sent with the list half filled would lead to TakeChecks, which reads a
// missing row as unchecked and would clear that entry's visible flag.
void CBackgroundLayerList::Fill()
{
    m_filling = true;
    clear();
    for (const tLayerStyle* entry : m_entries) {
        auto* item = new QListWidgetItem(entry->GetKey().GetName(), this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(entry->visible ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

// A row that does not exist counts as unchecked, so callers need no range check of their own.
bool CBackgroundLayerList::IsChecked(int row) const
{
    const QListWidgetItem* const it = item(row);
    return it != nullptr && it->checkState() == Qt::Checked;
}

// Changes the box without a notification. The key and mouse handlers send a single LBN_SELCHANGE
// once their rows are set, so that the dialog does not react to a half-finished group.
void CBackgroundLayerList::SetChecked(int row, bool checked)
{
    if (QListWidgetItem* const it = item(row)) {
        m_filling = true;
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        m_filling = false;
    }
}

// The rows come in ascending order whatever order they were selected in, so the front one is the
// topmost, which OnEditStyle takes as its model.
std::vector<int> CBackgroundLayerList::GetSelectedRows() const
{
    std::vector<int> rows;
    for (int row = 0; row < count(); ++row) {
        if (item(row)->isSelected()) {
            rows.push_back(row);
        }
    }
    return rows;
}

void CBackgroundLayerList::keyPressEvent(QKeyEvent* event)
{
    const int caret = currentRow();
    // Space together with a modifier, or without a caret row, keeps its usual list behaviour.
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier || caret < 0) {
        QListWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // The caret row's box turns over; every other selected row follows it.
    const bool checked = !IsChecked(caret);
    SetChecked(caret, checked);
    for (const int row : GetSelectedRows()) {
        SetChecked(row, checked);
    }
    Send(plat::ui::LBN_SELCHANGE);
}

void CBackgroundLayerList::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const QRect rect = visualRect(index);
    // A press on the box turns over that row alone and does not reach the base class, so the
    // selection stays as it was. NoUpdate moves the caret without selecting the row.
    if (index.isValid() && event->position().x() < rect.left() + kCheckWidth) {
        SetChecked(index.row(), !IsChecked(index.row()));
        setCurrentRow(index.row(), QItemSelectionModel::NoUpdate);
        Send(plat::ui::LBN_SELCHANGE);
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void CBackgroundLayerList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base goes first, so the dialog's handler sees the selection as the base leaves it.
    QListWidget::mouseDoubleClickEvent(event);
    Send(plat::ui::LBN_DBLCLK);
}

// The single way out to the dialog: silent while m_filling is set or when no callback is
// installed, as after the dialog's destructor has begun.
void CBackgroundLayerList::Send(unsigned notification) const
{
    if (m_notify && !m_filling) {
        m_notify(notification);
    }
}

// ---------------------------------------------------------------------------
// The dialog

CBackgroundLayersDlg::CBackgroundLayersDlg(QWidget* parent,
                                           CLayerStyleTable& table,
                                           tSymbolPreviews& previews,
                                           tStylePickers& pickers)
    : plat::ui::Dialog(MakeTemplate(), parent)
    , m_table(table)
    , m_previews(previews)
    , m_pickers(pickers)
    , m_list(new CBackgroundLayerList(m_entries, previews, this))
{
    // The pointers refer to entries of the table, so the table must outlive the dialog and keep
    // its entries in place while it is open.
    for (std::size_t i = 0; i < table.GetCount(); ++i) {
        m_entries.push_back(table.EntryAt(i));
    }
    m_list->setObjectName(QString::number(kListId));
    m_list->setMinimumSize(360, 12 * CBackgroundLayerList::kItemHeight);
    if (auto* const grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(m_list, kListRow, 0, 1, 4);
    }
    m_list->SetNotify([this](unsigned notification) {
        if (notification == plat::ui::LBN_SELCHANGE) {
            OnListSelChange();
        } else if (notification == plat::ui::LBN_DBLCLK) {
            OnEditStyle();
        }
    });
    OnNotify(kStyleId, plat::ui::BN_CLICKED, [this] { OnEditStyle(); });
    HoldButtonWidths();
}

void CBackgroundLayersDlg::HoldButtonWidths()
{
    // The style button takes the width of its longest caption, so that a
    // selection that changes the caption moves nothing; OK and Cancel are
    // as wide as each other.
    if (auto* const style = GetItem<QPushButton>(kStyleId)) {
        const QString shown = style->text();
        int widest = 0;
        // The width hint of a button depends on its current text, so each caption is put on the
        // button in turn and measured, and the original is restored afterwards.
        for (const QString& caption : {shown, LoadResString(5464), LoadResString(5465)}) {
            style->setText(caption);
            widest = std::max(widest, style->sizeHint().width());
        }
        style->setText(shown);
        style->setMinimumWidth(widest);
    }
    auto* const ok = GetItem<QPushButton>(plat::ui::IDC_OK);
    auto* const cancel = GetItem<QPushButton>(plat::ui::IDC_CANCEL);
    if (ok != nullptr && cancel != nullptr) {
        const int width = std::max(ok->sizeHint().width(), cancel->sizeHint().width());
        ok->setMinimumWidth(width);
        cancel->setMinimumWidth(width);
        // Neither takes more of the row than the other: both at its right.
        for (QPushButton* button : {ok, cancel}) {
            button->setSizePolicy(QSizePolicy::Fixed, button->sizePolicy().verticalPolicy());
            if (auto* const grid = qobject_cast<QGridLayout*>(layout())) {
                grid->setAlignment(button, Qt::AlignRight);
            }
        }
    }
}

CBackgroundLayersDlg::~CBackgroundLayersDlg()
{
    // The list is a child widget, which the base class destroys after this class's own members are
    // gone. Dropping the callback first keeps a late selection signal from calling into the
    // dialog.
    m_list->SetNotify(nullptr);
}

bool CBackgroundLayersDlg::OnInitDialog()
{
    // Loaded before the base call because DoDataExchange shows the radio groups from these two
    // fields.
    m_mode = m_table.GetMode();
    m_monochrome = m_table.IsMonochrome() ? 1 : 0;
    if (!plat::ui::Dialog::OnInitDialog()) {
        return false;
    }
    m_list->Fill();
    UpdateStyleButton();
    return true;
}

void CBackgroundLayersDlg::DoDataExchange(plat::ui::DataExchange& exchange)
{
    exchange.Radio(kFirstModeId, m_mode);
    exchange.Radio(kFirstMonochromeId, m_monochrome);
}

// Marks only entries whose check really differs from their visible flag, so changed stays false on
// the untouched ones. A second call straight after the first finds nothing and returns false.
bool CBackgroundLayersDlg::TakeChecks()
{
    bool changed = false;
    for (std::size_t row = 0; row < m_entries.size(); ++row) {
        const bool shown = m_list->IsChecked(static_cast<int>(row));
        if (m_entries[row]->visible != shown) {
            m_entries[row]->visible = shown;
            m_entries[row]->changed = true;
            changed = true;
        }
    }
    return changed;
}

void CBackgroundLayersDlg::OnListSelChange()
{
    // The first UpdateData reads the radio buttons, so a monochrome choice just made is not lost
    // when the second one writes both fields back. The mode is replaced between the two. A mere
    // selection change leaves the radio buttons alone.
    if (TakeChecks()) {
        (void)UpdateData(true);
        m_mode = CLayerStyleTable::kEachLayer;  // so that the ticks count
        (void)UpdateData(false);
    }
    UpdateStyleButton();
}

void CBackgroundLayersDlg::UpdateStyleButton()
{
    int points = 0;
    int lines = 0;
    int others = 0;
    for (const int row : m_list->GetSelectedRows()) {
        const tLayerStyle& entry = *m_entries[static_cast<std::size_t>(row)];
        if (IsPoint(entry)) {
            ++points;
        } else if (IsLineOrArea(entry)) {
            ++lines;
        } else {
            ++others;
        }
    }
    // The comparison holds when both kinds are selected and when neither is, so it also covers an
    // empty selection. Two points and no line give true against false, and the button is enabled
    // with caption 5464.
    if (others > 0 || (points > 0) == (lines > 0)) {
        EnableDlgItem(kStyleId, false);
        return;
    }
    SetDlgItemText(kStyleId, LoadResString(points > 0 ? 5464 : 5465));
    EnableDlgItem(kStyleId, true);
}

// Reached by the button and by a double click. The double click also works on a mixed selection
// for which the button is disabled; the topmost selected entry then decides which picker opens.
void CBackgroundLayersDlg::OnEditStyle()
{
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (selected.empty()) {
        return;
    }
    tLayerStyle& first = *m_entries[static_cast<std::size_t>(selected.front())];
    const QString caption = first.GetKey().GetName();
    if (IsPoint(first)) {
        const int current = static_cast<tPointLayerStyle&>(first).symbolNumber - 1;
        int chosen = current;
        if (m_pickers.PickSymbol(this, caption, current, chosen)) {
            for (const int row : selected) {
                auto* point =
                    dynamic_cast<tPointLayerStyle*>(m_entries[static_cast<std::size_t>(row)]);
                if (point != nullptr && point->symbolNumber != chosen + 1) {
                    point->symbolNumber = chosen + 1;
                    point->changed = true;
                }
            }
        }
    } else if (IsLineOrArea(first)) {
        const auto& line = static_cast<tLineLayerStyle&>(first);
        tStylePickers::LineChoice choice;
        if (m_pickers.PickLineStyle(this, caption, line.colour, line.lineFlag, line.width,
                                    choice)) {
            const tColor colour = CColourPickerDialog::GetPaletteColour(choice.swatch);
            // The width is kept in one byte, so it is limited first: 300 becomes 255, where a bare
            // cast would wrap it to 44.
            const auto width = static_cast<std::uint8_t>(std::clamp(choice.width, 0, 255));
            for (const int row : selected) {
                auto* target =
                    dynamic_cast<tLineLayerStyle*>(m_entries[static_cast<std::size_t>(row)]);
                if (target == nullptr) {
                    continue;
                }
                auto* area = dynamic_cast<tAreaLayerStyle*>(target);
                // Compared before the fields are overwritten. An area also counts as different
                // when only its fill colour is another one, since the chosen colour goes into both
                // its line and its fill.
                const bool differs = !(target->colour == colour) || target->width != width
                                     || target->lineFlag != choice.checked
                                     || (area != nullptr && !(area->fillColour == colour));
                target->colour = colour;
                target->width = width;
                target->lineFlag = choice.checked;
                if (area != nullptr) {
                    area->fillColour = colour;
                }
                // An earlier change is kept: picking the same style again must not clear the mark.
                target->changed = target->changed || differs;
            }
        }
    }
    // The looks live in the entries and not in the items, so the view has no change to notice and
    // must be told to repaint.
    m_list->viewport()->update();
}

void CBackgroundLayersDlg::OnOK()
{
    (void)TakeChecks();
    // When the exchange fails the dialog stays open, and the table's mode and monochrome setting
    // are not touched.
    if (!UpdateData(true)) {
        return;
    }
    m_table.SetMode(m_mode);
    m_table.SetMonochrome(m_monochrome == 1);
    EndDialog(plat::ui::IDC_OK);
}

// Also returns false, without opening anything, when no background is shown or the host gives no
// copy. The copy is declared before the dialog, so it outlives the entry pointers held there.
bool RunBackgroundLayersCommand(QWidget* parent,
                                tLayerStyleHost& host,
                                tSymbolPreviews& previews,
                                tStylePickers& pickers)
{
    if (!host.HasShownBackground()) {
        return false;
    }
    const std::unique_ptr<CLayerStyleTable> copy = host.CopyLayerStyles();
    if (!copy) {
        return false;
    }
    CBackgroundLayersDlg dialog(parent, *copy, previews, pickers);
    if (dialog.DoModal() != plat::ui::IDC_OK) {
        return false;
    }
    host.ApplyLayerStyles(*copy);
    return true;
}
