/*
 * Builds the search forms and turns what the user picks into criteria for the search objects. A
 * choice flows downward: a new feature type refills the attributes, the chosen attribute decides
 * the value control and then the operators, and each step reads members the step before has set.
 * The selected type and attribute are pointers borrowed from the open file's dictionary, so a read
 * or dropped file starts the chain again from the top. The derived forms add their buttons below
 * the criteria and collect the criteria afresh at each click. The note form stands apart, with a
 * search of its own and no dictionary lists.
 */
#include "views/ui/search/FeatureViewBase.h"

#include "core/messages/ResString.h"
#include "data/features/DataDictionary.h"
#include "data/features/DictionaryAttribute.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/DictionaryValue.h"
#include "data/features/FeatureManager.h"
#include "data/file/RVXDataFile.h"
#include "platform/user/MessageBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <initializer_list>

namespace {

// String numbers for LoadResString. The two "ask" texts take the count and then the type name, the
// two "none" texts only the name.
constexpr int kAnyValue = 6082;
constexpr int kCloseText = 5918;
constexpr int kDeleteAsk = 6085;
constexpr int kDeleteNone = 6086;
constexpr int kRestoreAsk = 6087;
constexpr int kRestoreNone = 6088;

// The values GetValueKind is compared with. 0 means an attribute that cannot be searched for, and
// ShowValueControl also stores 0 when no attribute is chosen.
enum : std::int32_t
{
    kNumberAttribute = 1,
    kTextAttribute = 2,
    kMenuAttribute = 3,
    kTimeAttribute = 4,
    kDateAttribute = 5,
};

/// The operator entries by attribute type.
QStringList OperatorTexts(std::int32_t type)
{
    std::vector<int> ids;
    switch (type) {
    case kNumberAttribute:
    case kTimeAttribute:
    case kDateAttribute:
        ids = {6074, 6075, 6076, 6077};
        break;
    case kMenuAttribute:
        ids = {6074, 6075};
        break;
    case kTextAttribute:
        ids = {6078, 6089};
        break;
    default:
        break;
    }
    QStringList texts;
    for (const int id : ids) {
        texts << LoadResString(id);
    }
    return texts;
}

// Takes the length from the view, so the bytes need no terminating zero. Names shown and names
// compared both pass through here, which lets GetMenuItemNumber match them exactly.
QString Latin1(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

/// The attributes of a type that can be searched for (types other than
/// none), in dictionary order.
std::vector<const tDictionaryAttribute*> SearchableAttributes(const tDictionaryFeatureType& type)
{
    // The position in this vector is what ties an attribute to its combo entry, so the order must
    // be the same on each call for an unchanged type. The pointers belong to the dictionary.
    std::vector<const tDictionaryAttribute*> attributes;
    const tDictionaryAttribute* attribute = type.GetFirstAttribute();
    // Both the count and the null test end the walk, so a chain shorter than its count is not
    // followed past its end.
    for (int i = 0; i < type.GetAttributeCount() && attribute != nullptr; ++i) {
        if (attribute->GetValueKind() != 0) {
            attributes.push_back(attribute);
        }
        attribute = attribute->GetNext();
    }
    return attributes;
}

// Walks the value chain as SearchableAttributes walks the attributes, but keeps every value. The
// items stay owned by the dictionary.
std::vector<const tDictionaryValue*> MenuItems(const tDictionaryAttribute& attribute)
{
    std::vector<const tDictionaryValue*> items;
    const tDictionaryValue* value = attribute.GetFirstValue();
    for (int i = 0; i < attribute.GetValueCount() && value != nullptr; ++i) {
        items.push_back(value);
        value = value->GetNext();
    }
    return items;
}

/// Fills a combo with its redraw off.
void Fill(QComboBox& combo, const QStringList& texts)
{
    // The texts are added to what the combo already holds, so callers clear it first.
    combo.setUpdatesEnabled(false);
    combo.addItems(texts);
    combo.setUpdatesEnabled(true);
}

/// A push button with an object name that tests find it by.
QPushButton* AddButton(QWidget& form,
                       QGridLayout& grid,
                       int row,
                       int column,
                       const QString& text,
                       const char* name)
{
    auto* button = new QPushButton(text, &form);
    button->setObjectName(QString::fromLatin1(name));
    grid.addWidget(button, row, column);
    return button;
}

}  // namespace

// The order of the steps matters: the controls must exist before an event or the first fill can
// touch them. The search is built from the same feature manager that gives the data file.
CFeatureViewBase::CFeatureViewBase(CFeatureManager& features,
                                   CSelectionManager& selection,
                                   QWidget* parent)
    : QWidget(parent)
    , m_dataFile(features.GetDataFile())
    , m_search(features, selection, this)
{
    MakeControls();
    m_dataFileSubscription = m_dataFile.SubscribeScoped(this, &CFeatureViewBase::OnDataFileEvent);
    // Only the text edit of the value controls shows at first.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_numberEdit, m_timeEdit, m_dateEdit, m_menuCombo}) {
        control->hide();
    }
    // Has to be set before an attribute can be chosen, because ShowValueControl hides the former
    // control through this pointer without a null test.
    m_currentValueControl = m_textEdit;
    FillFeatureTypes();
}

CFeatureViewBase::~CFeatureViewBase() = default;

void CFeatureViewBase::MakeControls()
{
    m_grid = new QGridLayout(this);
    const auto label = [this](const QString& text, int row) {
        auto* made = new QLabel(text, this);
        m_grid->addWidget(made, row, 0);
        return made;
    };
    const auto combo = [this](int row) {
        auto* made = new QComboBox(this);
        made->setMinimumContentsLength(22);
        m_grid->addWidget(made, row, 1, 1, 3);
        return made;
    };
    (void)label(QStringLiteral("Feature type:"), 0);
    m_featureTypes = combo(0);
    m_attributeLabel = label(QStringLiteral("Attribute:"), 1);
    m_attributes = combo(1);
    m_operatorLabel = label(QStringLiteral("Condition:"), 2);
    m_operators = combo(2);
    m_valueLabel = label(QStringLiteral("Value:"), 3);
    m_numberEdit = new QLineEdit(this);
    m_textEdit = new QLineEdit(this);
    m_timeEdit = new QLineEdit(this);
    m_dateEdit = new QLineEdit(this);
    m_menuCombo = new QComboBox(this);
    // All five value controls share one grid cell, so no more than one of them may be visible at a
    // time.
    for (QWidget* value : std::initializer_list<QWidget*>{m_numberEdit, m_textEdit, m_timeEdit,
                                                          m_dateEdit, m_menuCombo}) {
        m_grid->addWidget(value, 3, 1, 1, 3);
    }
    // The activated signal comes only from a choice by the user, not from setCurrentIndex. This is
    // why the fill methods call the next step themselves, and why filling a combo does not run the
    // handlers twice.
    QObject::connect(m_featureTypes, &QComboBox::activated, this,
                     [this] { OnFeatureTypeChanged(); });
    QObject::connect(m_attributes, &QComboBox::activated, this, [this] { OnAttributeChanged(); });
}

// With the criteria in rows 0 to 3 this gives 4. The count grows with each row added, so derived
// forms read it once, before adding their own.
int CFeatureViewBase::NextRow() const
{
    return m_grid->rowCount();
}

QWidget* CFeatureViewBase::GetControl(int id) const
{
    switch (id) {
    case kFeatureTypeCombo:
        return m_featureTypes;
    case kAttributeCombo:
        return m_attributes;
    case kOperatorCombo:
        return m_operators;
    case kNumberEdit:
        return m_numberEdit;
    case kTextEdit:
        return m_textEdit;
    case kTimeEdit:
        return m_timeEdit;
    case kDateEdit:
        return m_dateEdit;
    case kMenuCombo:
        return m_menuCombo;
    case kAttributeLabel:
        return m_attributeLabel;
    case kOperatorLabel:
        return m_operatorLabel;
    case kValueLabel:
        return m_valueLabel;
    default:
        return nullptr;
    }
}

// The cast gives null for an unknown id and also for a known control that is not a combo, such as
// an edit or a label.
QComboBox* CFeatureViewBase::GetCombo(int id) const
{
    return qobject_cast<QComboBox*>(GetControl(id));
}

void CFeatureViewBase::OnDataFileEvent(std::int32_t code, std::int32_t /*value*/)
{
    // Either event replaces the pointers into the dictionary and resets the choices to the first
    // type and any value. Other codes leave the user's choices alone.
    if (code == tRVXDataFile::kEventRead || code == tRVXDataFile::kEventDropped) {
        FillFeatureTypes();
    }
}

// Restarts the whole chain. The selected type is cleared first, so that without an open file
// FillAttributes finds null and disables the controls that depend on it.
void CFeatureViewBase::FillFeatureTypes()
{
    m_featureTypes->clear();
    m_selectedFeatureType = nullptr;
    if (m_dataFile.IsOpen()) {
        const tDataDictionary& dictionary = m_dataFile.GetDataDictionary();
        QStringList names;
        // Each type is listed without a filter, so the combo position equals the dictionary index.
        // OnFeatureTypeChanged relies on this.
        for (std::int32_t i = 0; i < dictionary.GetFeatureTypeCount(); ++i) {
            names << Latin1(dictionary.GetFeatureTypeAt(i)->GetName());
        }
        Fill(*m_featureTypes, names);
        m_featureTypes->setCurrentIndex(names.isEmpty() ? -1 : 0);
        m_selectedFeatureType = dictionary.GetFeatureTypeAt(0);
    } else {
        m_attributes->clear();
        m_operators->clear();
        ShowValueControl(nullptr);
        m_selectedAttribute = nullptr;
    }
    FillAttributes();
}

void CFeatureViewBase::OnFeatureTypeChanged()
{
    const int position = m_featureTypes->currentIndex();
    // An empty combo has position -1, which leads to no type and a disabled form, as does a file
    // that is not open.
    m_selectedFeatureType = position >= 0 && m_dataFile.IsOpen()
                                ? m_dataFile.GetDataDictionary().GetFeatureTypeAt(position)
                                : nullptr;
    FillAttributes();
}

void CFeatureViewBase::FillAttributes()
{
    m_attributes->clear();
    const bool enabled = m_selectedFeatureType != nullptr;
    m_attributeLabel->setEnabled(enabled);
    m_attributes->setEnabled(enabled);
    if (enabled) {
        // The first entry stands for no particular attribute and shifts the real ones by one,
        // which OnAttributeChanged undoes.
        QStringList names{LoadResString(kAnyValue)};
        for (const tDictionaryAttribute* attribute : SearchableAttributes(*m_selectedFeatureType)) {
            names << Latin1(attribute->GetName());
        }
        Fill(*m_attributes, names);
        m_attributes->setCurrentIndex(0);
    } else {
        m_selectedAttribute = nullptr;
    }
    // Runs in both cases, so the value control and the operators follow even when the list is
    // empty.
    OnAttributeChanged();
}

// Entry 0 (any value) and -1 (empty list) both leave no attribute. The list is worked out again
// with the filter used for filling: with attributes of kinds 1, 0 and 3 the combo has entries 1
// and 2 after the first, and entry 2 picks index 1, the attribute of kind 3.
void CFeatureViewBase::OnAttributeChanged()
{
    const int entry = m_attributes->currentIndex();
    m_selectedAttribute = nullptr;
    if (entry >= 1 && m_selectedFeatureType != nullptr) {
        const std::vector<const tDictionaryAttribute*> attributes =
            SearchableAttributes(*m_selectedFeatureType);
        if (static_cast<std::size_t>(entry) <= attributes.size()) {
            m_selectedAttribute = attributes[static_cast<std::size_t>(entry - 1)];
        }
    }
    // Must come before FillOperators, which reads the m_attributeType set here.
    ShowValueControl(m_selectedAttribute);
    FillOperators();
}

// Types without a control of their own share the text edit, so the result is not null once the
// controls are made.
QWidget* CFeatureViewBase::ValueControlOf(std::int32_t type) const
{
    switch (type) {
    case kNumberAttribute:
        return m_numberEdit;
    case kMenuAttribute:
        return m_menuCombo;
    case kTimeAttribute:
        return m_timeEdit;
    case kDateAttribute:
        return m_dateEdit;
    default:
        return m_textEdit;
    }
}

// Switches the shared cell to the control of the attribute's type and empties it, so that a value
// typed for one attribute is not carried over to the next.
void CFeatureViewBase::ShowValueControl(const tDictionaryAttribute* attribute)
{
    const auto clear = [](QWidget* control) {
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            combo->clear();
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->clear();
        }
    };
    // Without an attribute the last control stays visible but empty, and FillOperators then
    // disables it. The cell is thus never left blank.
    if (attribute == nullptr) {
        m_attributeType = 0;
        clear(m_currentValueControl);
        return;
    }
    m_attributeType = attribute->GetValueKind();
    QWidget* shown = ValueControlOf(m_attributeType);
    if (shown != m_currentValueControl) {
        m_currentValueControl->hide();
    }
    clear(shown);
    // The combo was emptied just above, so the items of another menu cannot remain. The first item
    // is preselected; a menu without items selects nothing.
    if (m_attributeType == kMenuAttribute) {
        QStringList names;
        for (const tDictionaryValue* item : MenuItems(*attribute)) {
            names << Latin1(item->GetName());
        }
        Fill(*m_menuCombo, names);
        m_menuCombo->setCurrentIndex(names.isEmpty() ? -1 : 0);
    }
    shown->show();
    m_currentValueControl = shown;
}

void CFeatureViewBase::FillOperators()
{
    m_operators->clear();
    const bool enabled = m_selectedAttribute != nullptr;
    // The hidden value controls are switched too, so whichever one is shown later already has the
    // right state.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_operatorLabel, m_valueLabel, m_operators, m_numberEdit,
                                         m_textEdit, m_timeEdit, m_dateEdit, m_menuCombo}) {
        control->setEnabled(enabled);
    }
    if (enabled) {
        Fill(*m_operators, OperatorTexts(m_attributeType));
        m_operators->setCurrentIndex(m_operators->count() > 0 ? 0 : -1);
        // One-based like the value GetCriteria works out: the first entry, at index 0, is operator
        // 1, and 0 means no operator.
        m_operatorIndex = 1;
    } else {
        m_operatorIndex = 0;
    }
}

// Reads the operator and the value from the controls at the time of the call and takes the type
// and attribute from the members. With no attribute the operator combo is empty, so its index -1
// becomes operator 0. The type and attribute pointers still belong to the dictionary.
tAttributeSearch::tCriteria CFeatureViewBase::GetCriteria()
{
    m_operatorIndex = m_operators->currentIndex() + 1;
    tAttributeSearch::tCriteria criteria;
    criteria.featureType = m_selectedFeatureType;
    criteria.attribute = m_selectedAttribute;
    criteria.operatorIndex = m_operatorIndex;
    // The text comes from the control now in the cell, whichever type it has; the other four are
    // ignored.
    if (auto* combo = qobject_cast<QComboBox*>(m_currentValueControl)) {
        criteria.valueText = combo->currentText();
    } else if (auto* edit = qobject_cast<QLineEdit*>(m_currentValueControl)) {
        criteria.valueText = edit->text();
    }
    criteria.menuItemNumber = GetMenuItemNumber();
    return criteria;
}

std::int32_t CFeatureViewBase::GetMenuItemNumber() const
{
    if (m_selectedAttribute == nullptr || m_attributeType != kMenuAttribute) {
        return -1;
    }
    const QString text = m_menuCombo->currentText();
    if (text.isEmpty()) {
        return -1;
    }
    for (const tDictionaryValue* item : MenuItems(*m_selectedAttribute)) {
        if (Latin1(item->GetName()) == text) {
            // The number is the item's own, not its position in the combo.
            return item->GetIndex();
        }
    }
    return -1;
}

QString CFeatureViewBase::FeatureTypeName() const
{
    return m_selectedFeatureType != nullptr ? Latin1(m_selectedFeatureType->GetName()) : QString();
}

// The position of a button is its mode number: 0 First, 1 Previous, 2 Next, 3 Last. The grid must
// already be set on a widget, because the buttons are made without a parent and get one when the
// row is added. Sharing that parent is also what makes them exclude each other.
void CSearchModeGroup::Make(QGridLayout& grid, int row, int columns)
{
    static const std::array<const char*, 4> kTexts = {"First", "Previous", "Next", "Last"};
    auto* line = new QHBoxLayout;
    for (std::size_t mode = 0; mode < kTexts.size(); ++mode) {
        m_buttons[mode] = new QRadioButton(QString::fromLatin1(kTexts[mode]));
        line->addWidget(m_buttons[mode]);
    }
    grid.addLayout(line, row, 0, 1, columns);
    m_buttons[0]->setChecked(true);
}

// Falls back to the first mode when no button is checked, which includes the time before Make has
// run.
int CSearchModeGroup::GetMode() const
{
    for (int mode = 0; mode < 4; ++mode) {
        if (m_buttons[mode] != nullptr && m_buttons[mode]->isChecked()) {
            return mode;
        }
    }
    return tFeatureSearch::kFirst;
}

// A mode outside 0 to 3 changes nothing, so the button checked before stays checked.
void CSearchModeGroup::SetMode(int mode)
{
    if (QRadioButton* button = GetButton(mode)) {
        button->setChecked(true);
    }
}

QRadioButton* CSearchModeGroup::GetButton(int mode) const
{
    return mode >= 0 && mode < 4 ? m_buttons[mode] : nullptr;
}

// The mode buttons take the first free row, 4, and Find and Close the row below it, 5.
CFindFeatureForm::CFindFeatureForm(CFeatureManager& features,
                                   CSelectionManager& selection,
                                   QWidget* parent)
    : CFeatureViewBase(features, selection, parent)
{
    const int row = NextRow();
    m_modes.Make(Grid(), row, 4);
    QPushButton* find = AddButton(*this, Grid(), row + 1, 2, QStringLiteral("Find"), "find");
    find->setDefault(true);
    QPushButton* close = AddButton(*this, Grid(), row + 1, 3, LoadResString(kCloseText), "close");
    QObject::connect(find, &QPushButton::clicked, this, [this] { OnFind(); });
    QObject::connect(close, &QPushButton::clicked, this, [this] { RequestClose(); });
}

void CFindFeatureForm::OnFind()
{
    const tAttributeSearch::tCriteria criteria = GetCriteria();
    // The search returns the mode to use next, and checking its button lets repeated clicks on
    // Find step on through the matches.
    m_modes.SetMode(GetSearch().FindFeature(criteria, m_modes.GetMode()));
}

CDeleteFeaturesForm::CDeleteFeaturesForm(CFeatureManager& features,
                                         CSelectionManager& selection,
                                         QWidget* parent)
    : CFeatureViewBase(features, selection, parent)
{
    const int row = NextRow();
    QPushButton* remove = AddButton(*this, Grid(), row, 1, QStringLiteral("Delete"), "delete");
    QPushButton* restore = AddButton(*this, Grid(), row, 2, QStringLiteral("Restore"), "restore");
    QPushButton* close = AddButton(*this, Grid(), row, 3, LoadResString(kCloseText), "close");
    QObject::connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    QObject::connect(restore, &QPushButton::clicked, this, [this] { OnRestore(); });
    QObject::connect(close, &QPushButton::clicked, this, [this] { RequestClose(); });
}

// Shared by both buttons: it counts, asks and then acts, and only a Yes reaches the last step. The
// criteria are read once, so the pass uses exactly those the count was made with. The restore flag
// chooses what is counted, the texts and the pass.
void CDeleteFeaturesForm::RunPass(bool restore)
{
    const tAttributeSearch::tCriteria criteria = GetCriteria();
    const QString caption = QCoreApplication::applicationName();
    std::int32_t count = 0;
    if (const tOptionalString error = GetSearch().CountMatches(criteria, restore, count);
        error.IsSet()) {
        (void)plat::MessageBox(this, error.GetText(), caption,
                               plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return;
    }
    const QString name = FeatureTypeName();
    if (count == 0) {
        (void)plat::MessageBox(this, LoadResString(restore ? kRestoreNone : kDeleteNone).arg(name),
                               caption, plat::MB_OK | plat::MB_ICONINFORMATION);
        return;
    }
    // Each arg call fills the lowest numbered marker left, so the count goes into the first and
    // the name into the second. With the name inserted last, a percent sign in it cannot be taken
    // for a marker.
    const QString question = LoadResString(restore ? kRestoreAsk : kDeleteAsk).arg(count).arg(name);
    if (plat::MessageBox(this, question, caption, plat::MB_YESNO | plat::MB_ICONQUESTION)
        != plat::IDYES) {
        return;
    }
    // The criteria were valid a moment ago: the pass cannot fail on them.
    const tOptionalString done = restore ? GetSearch().RestoreMatches(criteria, count)
                                         : GetSearch().DeleteMatches(criteria, count);
    static_cast<void>(done);
}

// This form does not derive from CFeatureViewBase, so it makes its own grid with fixed rows: the
// text in 0, the modes in 1 and the buttons in 2.
CFindNoteForm::CFindNoteForm(CFeatureManager& features,
                             CSelectionManager& selection,
                             QWidget* parent)
    : QWidget(parent)
    , m_search(features, selection, this)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Note text:"), this), 0, 0);
    m_text = new QLineEdit(this);
    m_text->setMinimumWidth(200);
    grid->addWidget(m_text, 0, 1, 1, 3);
    m_modes.Make(*grid, 1, 4);
    QPushButton* find = AddButton(*this, *grid, 2, 2, QStringLiteral("Find"), "find");
    find->setDefault(true);
    QPushButton* close = AddButton(*this, *grid, 2, 3, LoadResString(kCloseText), "close");
    QObject::connect(find, &QPushButton::clicked, this, [this] { OnFind(); });
    // Return in the text box runs the same search as the Find button.
    QObject::connect(m_text, &QLineEdit::returnPressed, this, [this] { OnFind(); });
    QObject::connect(close, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a form without a close handler ignores the
        // click.
        if (m_close) {
            m_close();
        }
    });
}

// The text and the mode are kept in the search object between clicks. After the search both
// controls are set from it again, so the form shows the state the next search starts from.
void CFindNoteForm::OnFind()
{
    m_search.searchText = m_text->text();
    m_search.mode = m_modes.GetMode();
    m_search.mode = m_search.FindNote(m_search.searchText, m_search.mode);
    m_modes.SetMode(m_search.mode);
    m_text->setText(m_search.searchText);
}
