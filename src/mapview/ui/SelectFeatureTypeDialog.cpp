/*
 * Lets the user pick a feature type from a list that shows each type's symbol or line, and pick
 * where its attribute entry starts. The constructor copies the style entries into m_items; the
 * list rows, the delegate's painting and m_current all index that one vector, so their order must
 * stay the same. OnInitDialog fills the list, and a change of row then runs through
 * OnSelectionChanged to UpdateChoices, which enables the radio buttons that the row allows. OnOK
 * reads the controls once more and stores the type and the choice before it closes the dialog.
 */
#include "mapview/ui/SelectFeatureTypeDialog.h"

#include "core/messages/ResString.h"
#include "data/features/DataDictionary.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/TypedFeature.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/SelectionManager.h"
#include "graphics/paint/Bitmap.h"
#include "mapview/symbology/FeatureTypeStyleList.h"
#include "mapview/symbology/SymbolDrawing.h"
#include "mapview/symbology/SymbolSet.h"
#include "mapview/ui/OwnerDraw.h"
#include "mapview/ui/StylePreviewPainter.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/SysColors.h"
#include "platform/ui/DataExchange.h"
#include "resources/ResourceIds.h"

#include <QListWidget>
#include <QPainter>

namespace {

// Pixels: a symbol 16 high, drawn one pixel below the row's top, leaves one pixel free under it.
constexpr int kRowHeight = 18;

QColor SysColour(int index)
{
    return QColor::fromRgb(plat::ColorRefToQRgb(plat::GetSysColor(index)));
}

plat::ui::DialogTemplate MakeTemplate()
{
    using plat::ui::ControlKind;
    // A text of 0 means no caption, as for the list, and is not looked up as a string.
    auto line = [](int id, ControlKind kind, int text, int row, int column, int span = 1,
                   bool group = false) {
        return plat::ui::DialogControl{
            id, kind, text != 0 ? LoadResString(text) : QString(), row, column, span, group};
    };
    plat::ui::DialogTemplate made{
        CSelectFeatureTypeDialog::kTemplateId, LoadResString(30100), 0, {}};
    // Two columns: the label, the list and the radio buttons span both, OK and Cancel share row 5.
    // The three radio buttons have consecutive ids and only the first opens a group, so
    // DoDataExchange can treat them as one number counted from the first id.
    made.controls = {
        line(0, ControlKind::Label, 30101, 0, 0, 2),
        line(CSelectFeatureTypeDialog::kListId, ControlKind::ListBox, 0, 1, 0, 2),
        line(CSelectFeatureTypeDialog::kFirstChoiceId, ControlKind::RadioButton, 30102, 2, 0, 2,
             true),
        line(CSelectFeatureTypeDialog::kFirstChoiceId + 1, ControlKind::RadioButton, 30103, 3, 0,
             2),
        line(CSelectFeatureTypeDialog::kFirstChoiceId + 2, ControlKind::RadioButton, 30104, 4, 0,
             2),
        line(CSelectFeatureTypeDialog::kOkId, ControlKind::DefaultButton, str::kButtonOk, 5, 0),
        line(plat::ui::IDC_CANCEL, ControlKind::Button, 9415, 5, 1),
    };
    return made;
}

/// The code of the selected feature's type; empty without a typed feature.
QString SelectedTypeCode(const CSelectionManager& selection)
{
    // The cast of a null pointer is null too, so no selected feature and a feature of another
    // class take the same way out.
    const auto* feature = dynamic_cast<const tTypedFeature*>(selection.GetSelectedFeature());
    if (feature == nullptr || selection.GetSelectedFeatureIndex() == -1
        || feature->GetAttributeRecord() == nullptr) {
        return {};
    }
    // The record holds only a type index, which counts in the dictionary of the feature's own data
    // file. The caller therefore gets the code to compare, not the index.
    const tDictionaryFeatureType* type =
        feature->GetDataFile().GetDataDictionary().GetFeatureTypeAt(
            feature->GetAttributeRecord()->GetFeatureTypeIndex());
    return type != nullptr ? QString::fromStdString(type->GetCode()) : QString();
}

}  // namespace

CFeatureStyleListBox::CFeatureStyleListBox(const tSymbolSet& symbols, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_symbols(symbols)
{}

QSize CFeatureStyleListBox::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The width stays as the base class works it out; the height is the same for each row,
    // whatever the font.
    size.setHeight(kRowHeight);
    return size;
}

// The base class is not called, so background, preview, name and focus frame all have to be drawn
// here.
void CFeatureStyleListBox::paint(QPainter* painter,
                                 const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const int row = index.row();
    // The rows belong to the list widget and the entries to the dialog's vector; a row without an
    // entry is left undrawn instead of reading past the end.
    if (m_items == nullptr || row < 0 || row >= static_cast<int>(m_items->size())) {
        return;
    }
    const tFeatureTypeStyle& entry = (*m_items)[static_cast<std::size_t>(row)];
    const bool enabled = (option.state & QStyle::State_Enabled) != 0;
    // A disabled list shows no highlight: its current row gets grey text on the window colour like
    // the others.
    const bool selected = enabled && (option.state & QStyle::State_Selected) != 0;
    const QColor text = selected  ? SysColour(plat::kColorHighlightText)
                        : enabled ? SysColour(plat::kColorWindowText)
                                  : QColor(128, 128, 128);
    const QColor background =
        selected ? SysColour(plat::kColorHighlight) : SysColour(plat::kColorWindow);
    const QRect r = option.rect;
    // The early return lies above this line, so save and restore stay paired and the view's
    // painter gets its pen and brush back.
    painter->save();
    painter->fillRect(r, background);
    if (entry.kind == 0) {
        // The symbol on a square of the window colour, white transparent.
        auto cell = plat::CreateCompatibleBitmap(16, 16);
        if (cell) {
            cell->image.fill(SysColour(plat::kColorWindow).rgb());
            // The set is asked for the entry's number plus one: an entry with number 4 takes
            // symbol 5. Without a bitmap the blank square is still drawn.
            const tBitmap* bitmap = m_symbols.GetSymbol(entry.symbolNumber + 1);
            plat::DeviceContext dc;
            (void)dc.SelectBitmap(cell);
            if (bitmap != nullptr) {
                (void)DrawSymbolBitmap(dc, *bitmap, 0, 0, 16, 16, tColor(255, 255, 255));
            }
            // A symbol 16 wide starting at 20 has its middle at 28, the same as the line preview
            // below (4 + 48 / 2), so both kinds line up in front of the names at 54.
            painter->drawImage(QPoint(r.left() + 20, r.top() + 1), cell->image);
        }
    } else {
        // The type's line through the preview grid, drawn by the style
        // preview painter through a device context of the row's area.
        const QRect preview(r.left() + 4, r.top() + (r.height() - 15) / 2, 48, 15);
        DrawThroughContext(*painter, preview, plat::GetSysColor(plat::kColorWindow),
                           [&entry](plat::DeviceContext& dc, const plat::RECT& rect) {
                               tStylePreviewPainter line(dc);
                               // Paint takes a rectangle it may change, and the one lent here is
                               // const, so it gets a copy.
                               plat::RECT target = rect;
                               // A width of 0 or less is drawn as 1; true asks for the joined line
                               // instead of separate dots.
                               line.Paint(entry.colourB, std::max(1, entry.lineWidth), true,
                                          target);
                           });
    }
    painter->setPen(text);
    painter->drawText(QRect(r.left() + 54, r.top() + 2, r.width() - 54, r.height() - 2),
                      Qt::AlignLeft | Qt::AlignTop, entry.name);
    if ((option.state & QStyle::State_HasFocus) != 0) {
        QPen focus(text);
        focus.setStyle(Qt::DotLine);
        painter->setPen(focus);
        painter->setBrush(Qt::NoBrush);
        // The outline of a drawn rectangle reaches one pixel past its width and height, so it is
        // made one smaller to stay inside the row.
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

CSelectFeatureTypeDialog::CSelectFeatureTypeDialog(QWidget* parent,
                                                   CSelectionManager& selection,
                                                   tFeatureTypeStyleList& styles,
                                                   const tSymbolSet& symbols,
                                                   std::int32_t featureType)
    : plat::ui::Dialog(MakeTemplate(), parent)
    , m_selection(selection)
    , m_styles(styles)
    , m_featureType(featureType)
{
    for (const tFeatureTypeStyle* entry : styles.GetTypes(false, false)) {
        m_items.push_back(*entry);
    }
    // The dialog is the delegate's parent and deletes it; the list does not take ownership. The
    // delegate keeps the address of m_items, not a copy.
    m_delegate = new CFeatureStyleListBox(symbols, this);
    m_delegate->SetItems(&m_items);
    GetList()->setItemDelegate(m_delegate);
    OnNotify(kOkId, plat::ui::BN_CLICKED, [this] { OnOK(); });
    OnNotify(kListId, plat::ui::LBN_DBLCLK, [this] { OnOK(); });
    OnNotify(kListId, plat::ui::LBN_SELCHANGE, [this] { OnSelectionChanged(); });
}

CSelectFeatureTypeDialog::~CSelectFeatureTypeDialog() = default;

QListWidget* CSelectFeatureTypeDialog::GetList() const
{
    return GetItem<QListWidget>(kListId);
}

bool CSelectFeatureTypeDialog::OnInitDialog()
{
    if (!plat::ui::Dialog::OnInitDialog()) {
        return false;
    }
    QListWidget* list = GetList();
    list->clear();
    // The first row is the fallback, -1 an empty list. The loop does not stop at a match, so of
    // several entries with the wanted type the last is preselected.
    int preselect = m_items.empty() ? -1 : 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        list->addItem(m_items[i].name);
        if (m_items[i].typeIndex == m_featureType) {
            preselect = static_cast<int>(i);
        }
    }
    list->setEnabled(!m_items.empty());
    if (preselect >= 0) {
        list->setCurrentRow(preselect);
    }
    // UpdateChoices works from m_current, so this comes first. For an empty list it is -1, which
    // also disables OK.
    m_current = list->currentRow();
    UpdateChoices();
    EnableDlgItem(kOkId, m_current >= 0);
    update();
    return true;
}

void CSelectFeatureTypeDialog::DoDataExchange(plat::ui::DataExchange& exchange)
{
    exchange.Radio(kFirstChoiceId, m_choice);
}

// Reads the radio buttons before it writes them back; without the first exchange the user's latest
// click would be lost. With choice 2 set, moving to a type that has no last entry disables that
// button and shows choice 0.
void CSelectFeatureTypeDialog::UpdateChoices()
{
    const tFeatureTypeStyle* entry = m_current >= 0 && m_current < static_cast<int>(m_items.size())
                                         ? &m_items[static_cast<std::size_t>(m_current)]
                                         : nullptr;
    (void)UpdateData(true);
    const QString selected = SelectedTypeCode(m_selection);
    // An empty code means that no typed feature is selected, so it must not match an entry whose
    // code is empty as well.
    const bool fromSelected = entry != nullptr && !selected.isEmpty() && selected == entry->code;
    const bool fromLast = entry != nullptr && m_styles.GetLastEntryOfType(entry->typeIndex) != -1;
    EnableDlgItem(kFirstChoiceId + 1, fromSelected);
    EnableDlgItem(kFirstChoiceId + 2, fromLast);
    if ((m_choice == 1 && !fromSelected) || (m_choice == 2 && !fromLast)) {
        m_choice = 0;
    }
    (void)UpdateData(false);
}

void CSelectFeatureTypeDialog::OnSelectionChanged()
{
    m_current = GetList()->currentRow();
    if (m_current >= 0 && m_current < static_cast<int>(m_items.size())) {
        m_featureType = m_items[static_cast<std::size_t>(m_current)].typeIndex;
    }
    UpdateChoices();
}

void CSelectFeatureTypeDialog::OnOK()
{
    if (!UpdateData(true)) {
        return;
    }
    // Brings m_current and the allowed choices in line with the list once more; this may set the
    // choice back to 0 before it is stored below.
    OnSelectionChanged();
    if (m_current < 0 || m_current >= static_cast<int>(m_items.size())) {
        return;
    }
    m_featureType = m_items[static_cast<std::size_t>(m_current)].typeIndex;
    // Written only here, so it stays 0 after a cancel. m_featureType already follows the rows
    // while the dialog is open, so callers should read it only after OK.
    m_result = m_choice == 1 || m_choice == 2 ? m_choice : 0;
    EndDialog(plat::ui::IDC_OK);
}
