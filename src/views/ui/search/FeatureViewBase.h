#pragma once

#include "core/notify/Notifier.h"
#include "views/search/FeatureSearch.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class CFeatureManager;
class CSelectionManager;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class tDictionaryAttribute;
class tDictionaryFeatureType;
class tRVXDataFile;

/// The criteria form shared by the Find Feature and Delete Features
/// windows: a feature type of the open file's dictionary, optionally one of
/// its attributes (types other than none), an operator of the attribute's
/// type and a value control of that type. It refills when a file has been
/// read and when its content is dropped (then the lists are empty and the
/// controls disabled). User-interface thread.
class CFeatureViewBase : public QWidget
{
public:
    /// Control ids of the form.
    static constexpr int kFeatureTypeCombo = 101;
    static constexpr int kAttributeCombo = 102;
    static constexpr int kOperatorCombo = 103;
    static constexpr int kNumberEdit = 104;
    static constexpr int kTextEdit = 105;
    static constexpr int kTimeEdit = 106;
    static constexpr int kDateEdit = 107;
    static constexpr int kMenuCombo = 108;
    static constexpr int kAttributeLabel = 115;
    static constexpr int kOperatorLabel = 116;
    static constexpr int kValueLabel = 117;
    static constexpr int kCloseButton = 2;

    CFeatureViewBase(CFeatureManager& features, CSelectionManager& selection, QWidget* parent);
    ~CFeatureViewBase() override;

    /// Called by the form's Close button.
    void SetCloseHandler(std::function<void()> close) { m_close = std::move(close); }

    /// The controls by id (null for an unknown one).
    [[nodiscard]] QWidget* GetControl(int id) const;
    [[nodiscard]] QComboBox* GetCombo(int id) const;

    /// The criteria as the controls hold them.
    [[nodiscard]] tAttributeSearch::tCriteria GetCriteria();
    /// For a menu attribute with a text in the menu combo, the number of its
    /// first menu item of that exact name; -1 otherwise.
    [[nodiscard]] std::int32_t GetMenuItemNumber() const;

    [[nodiscard]] tAttributeSearch& GetSearch() { return m_search; }
    [[nodiscard]] const tDictionaryFeatureType* GetSelectedFeatureType() const
    {
        return m_selectedFeatureType;
    }
    [[nodiscard]] const tDictionaryAttribute* GetSelectedAttribute() const
    {
        return m_selectedAttribute;
    }
    [[nodiscard]] std::int32_t GetAttributeType() const { return m_attributeType; }

protected:
    /// The layout the derived forms add their rows to, below the criteria.
    [[nodiscard]] QGridLayout& Grid() const { return *m_grid; }
    [[nodiscard]] int NextRow() const;
    [[nodiscard]] QString FeatureTypeName() const;
    void RequestClose() const
    {
        if (m_close) {
            m_close();
        }
    }

private:
    void MakeControls();
    void OnDataFileEvent(std::int32_t code, std::int32_t value);
    void FillFeatureTypes();
    void OnFeatureTypeChanged();
    void FillAttributes();
    void OnAttributeChanged();
    void ShowValueControl(const tDictionaryAttribute* attribute);
    void FillOperators();
    [[nodiscard]] QWidget* ValueControlOf(std::int32_t type) const;

    tRVXDataFile& m_dataFile;
    tAttributeSearch m_search;
    QGridLayout* m_grid = nullptr;
    QComboBox* m_featureTypes = nullptr;
    QComboBox* m_attributes = nullptr;
    QComboBox* m_operators = nullptr;
    QLabel* m_attributeLabel = nullptr;
    QLabel* m_operatorLabel = nullptr;
    QLabel* m_valueLabel = nullptr;
    QLineEdit* m_numberEdit = nullptr;
    QLineEdit* m_textEdit = nullptr;
    QLineEdit* m_timeEdit = nullptr;
    QLineEdit* m_dateEdit = nullptr;
    QComboBox* m_menuCombo = nullptr;
    QWidget* m_currentValueControl = nullptr;
    const tDictionaryFeatureType* m_selectedFeatureType = nullptr;
    const tDictionaryAttribute* m_selectedAttribute = nullptr;
    std::int32_t m_attributeType = 2;
    std::int32_t m_operatorIndex = 0;
    std::function<void()> m_close;
    tSubscription m_dataFileSubscription;
};

/// The radio group of the search modes (first, previous, next, last).
class CSearchModeGroup
{
public:
    /// Four radio buttons in a row of the grid, from column 0.
    void Make(QGridLayout& grid, int row, int columns);
    [[nodiscard]] int GetMode() const;
    void SetMode(int mode);
    [[nodiscard]] QRadioButton* GetButton(int mode) const;

private:
    QRadioButton* m_buttons[4] = {};
};

/// Find Feature: the criteria, the mode and the Find button, which selects
/// the next match and moves the mode on.
class CFindFeatureForm : public CFeatureViewBase
{
public:
    static constexpr int kFindButton = 114;

    CFindFeatureForm(CFeatureManager& features, CSelectionManager& selection, QWidget* parent);

    void OnFind();
    [[nodiscard]] CSearchModeGroup& GetModes() { return m_modes; }

private:
    CSearchModeGroup m_modes;
};

/// Delete Features: the criteria and the Delete and Restore buttons, which
/// count the matches, ask, and delete or restore them all.
class CDeleteFeaturesForm : public CFeatureViewBase
{
public:
    static constexpr int kDeleteButton = 110;
    static constexpr int kRestoreButton = 111;

    CDeleteFeaturesForm(CFeatureManager& features, CSelectionManager& selection, QWidget* parent);

    void OnDelete() { RunPass(false); }
    void OnRestore() { RunPass(true); }

private:
    void RunPass(bool restore);
};

/// Find Note: a text, the mode and the Find button.
class CFindNoteForm : public QWidget
{
public:
    static constexpr int kTextEdit = 130;
    static constexpr int kFindButton = 114;

    CFindNoteForm(CFeatureManager& features, CSelectionManager& selection, QWidget* parent);

    void SetCloseHandler(std::function<void()> close) { m_close = std::move(close); }
    void OnFind();
    [[nodiscard]] QLineEdit& GetTextEdit() const { return *m_text; }
    [[nodiscard]] CSearchModeGroup& GetModes() { return m_modes; }
    [[nodiscard]] tNoteSearch& GetSearch() { return m_search; }

private:
    tNoteSearch m_search;
    QLineEdit* m_text = nullptr;
    CSearchModeGroup m_modes;
    std::function<void()> m_close;
};
