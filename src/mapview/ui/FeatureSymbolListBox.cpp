/*
 * Shows named styles as rows with a check box and a drawn preview, and reports clicks and keys to
 * its owner through one callback. Rows are matched to the vector by index alone, so the owner must
 * add them in the vector's order. Changes of selection, changed checks and double clicks end in
 * Send, which m_filling silences while code changes the items. The owner then reads the state back
 * with GetCheck and GetSelectedRows.
 */
#include "mapview/ui/FeatureSymbolListBox.h"

#include "gui/SymbolPreviews.h"
#include "mapview/symbology/NamedFeature.h"
#include "platform/ui/Dialog.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr QSize kPreviewSize(48, 16);

Qt::CheckState StateOf(int check)
{
    switch (check) {
    case 1:
        return Qt::Checked;
    case 2:
        return Qt::PartiallyChecked;
    default:
        return Qt::Unchecked;
    }
}

}  // namespace

CFeatureSymbolListBox::CFeatureSymbolListBox(
    const std::vector<std::unique_ptr<tNamedFeature>>& styles,
    tSymbolPreviews& previews,
    QWidget* parent)
    : QListWidget(parent)
    , m_styles(styles)
    , m_previews(previews)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setIconSize(kPreviewSize);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemSelectionChanged, this,
            [this] { Send(plat::ui::LBN_SELCHANGE); });
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { Send(plat::ui::LBN_DBLCLK); });
    // A check changed by a click: the owner reads the checks back.
    connect(this, &QListWidget::itemChanged, this, [this] {
        // itemChanged also comes for icons, flags and checks set by code; only the user's own
        // change may pass.
        if (!m_filling) {
            Send(plat::ui::LBN_SELCHANGE);
        }
    });
}

CFeatureSymbolListBox::~CFeatureSymbolListBox()
{
    m_notify = nullptr;
}

void CFeatureSymbolListBox::SetCheckStyle(CheckStyle style)
{
    m_checkStyle = style;
    const bool automatic = style == CheckStyle::AutoCheckBox || style == CheckStyle::AutoThreeState;
    const bool threeState = style == CheckStyle::ThreeState || style == CheckStyle::AutoThreeState;
    // Flag changes raise itemChanged too. The guard does not nest: it ends as false here, even if
    // a caller had raised it.
    m_filling = true;
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* const item = this->item(row);
        item->setFlags(item->flags()
                           .setFlag(Qt::ItemIsUserCheckable, automatic)
                           .setFlag(Qt::ItemIsUserTristate, automatic && threeState));
    }
    m_filling = false;
}

void CFeatureSymbolListBox::AddRow(const QString& name)
{
    m_filling = true;
    auto* const item = new QListWidgetItem(name, this);
    item->setCheckState(Qt::Unchecked);
    item->setSizeHint(QSize(0, MeasureItem()));
    // The item joined the list in its constructor, so count() - 1 is already its row: the third
    // row shows style 2.
    item->setIcon(PreviewOf(count() - 1));
    m_filling = false;
    SetCheckStyle(m_checkStyle);
}

int CFeatureSymbolListBox::GetCheck(int row) const
{
    const QListWidgetItem* const item = this->item(row);
    if (item == nullptr) {
        return 0;
    }
    switch (item->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void CFeatureSymbolListBox::SetCheck(int row, int check)
{
    if (QListWidgetItem* const item = this->item(row)) {
        m_filling = true;
        item->setCheckState(StateOf(check));
        m_filling = false;
    }
}

std::vector<int> CFeatureSymbolListBox::GetSelectedRows() const
{
    std::vector<int> rows;
    // Walking the rows gives ascending order, whatever order they were selected in.
    for (int row = 0; row < count(); ++row) {
        if (item(row)->isSelected()) {
            rows.push_back(row);
        }
    }
    return rows;
}

void CFeatureSymbolListBox::RefreshPreviews()
{
    m_filling = true;
    for (int row = 0; row < count(); ++row) {
        item(row)->setIcon(PreviewOf(row));
    }
    m_filling = false;
    viewport()->update();
}

QIcon CFeatureSymbolListBox::PreviewOf(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_styles.size()) {
        return {};
    }
    QImage image(kPreviewSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is turned into a pixmap.
        QPainter painter(&image);
        m_previews.DrawPreview(painter, image.rect(), *m_styles[static_cast<std::size_t>(row)]);
    }
    return QIcon(QPixmap::fromImage(image));
}

void CFeatureSymbolListBox::keyPressEvent(QKeyEvent* event)
{
    // Handled without the base class, which could toggle the current row's box a second time.
    // Space with a modifier keeps Qt's handling.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        OnKeyDown(Qt::Key_Space);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void CFeatureSymbolListBox::OnKeyDown(int key)
{
    const int caret = currentRow();
    if (key != Qt::Key_Space || caret < 0) {
        return;
    }
    const bool automatic =
        m_checkStyle == CheckStyle::AutoCheckBox || m_checkStyle == CheckStyle::AutoThreeState;
    if (automatic) {
        // The list's own handling: the caret row's box goes to its next state.
        const int states = m_checkStyle == CheckStyle::AutoThreeState ? 3 : 2;
        // Two states go 0 to 1 and 1 to 0; three states go 0 to 1, 1 to 2 and 2 to 0.
        const int check = (GetCheck(caret) + 1) % states;
        SetCheck(caret, check);
        for (const int row : GetSelectedRows()) {
            if (row == caret) {
                continue;
            }
            SetCheck(row, check);
            if (static_cast<std::size_t>(row) < m_styles.size()) {
                // The caret row's style is left as it was, so an owner that compares checks with
                // visibility, as TakeChecks does, still finds a change.
                m_styles[static_cast<std::size_t>(row)]->SetVisible(check == 1 ? 1 : 0);
            }
        }
    }
    // SetCheck is silent, so the whole key press gives one notification, after the rows have their
    // new checks.
    Send(plat::ui::LBN_SELCHANGE);
}

void CFeatureSymbolListBox::Send(unsigned notification) const
{
    if (m_notify && !m_filling) {
        m_notify(notification);
    }
}
