#pragma once

#include <QListWidget>

#include <functional>
#include <memory>
#include <vector>

class tNamedFeature;
class tSymbolPreviews;

/// A check list of named styles: row i shows style i of the vector it is
/// made over with its preview and name, 18 pixels high. Several rows may be
/// selected. The space key gives every selected row the check of the row
/// with the caret (in the automatic check styles) and tells the owner that
/// the selection changed, so that it reads the checks back.
class CFeatureSymbolListBox : public QListWidget
{
public:
    static constexpr int kItemHeight = 18;

    /// The check box kinds of the rows: the plain ones change only from code.
    enum class CheckStyle
    {
        CheckBox,
        AutoCheckBox,
        ThreeState,
        AutoThreeState,
    };

    using Notify = std::function<void(unsigned notification)>;

    /// Over a vector and previews that outlive the list.
    CFeatureSymbolListBox(const std::vector<std::unique_ptr<tNamedFeature>>& styles,
                          tSymbolPreviews& previews,
                          QWidget* parent);
    ~CFeatureSymbolListBox() override;

    /// Where the list's notifications go (LBN_SELCHANGE, LBN_DBLCLK).
    void SetNotify(Notify notify) { m_notify = std::move(notify); }

    void SetCheckStyle(CheckStyle style);
    [[nodiscard]] CheckStyle GetCheckStyle() const { return m_checkStyle; }

    /// Appends a row for the next style of the vector.
    void AddRow(const QString& name);
    /// Check state of a row: 0 clear, 1 checked, 2 indeterminate.
    [[nodiscard]] int GetCheck(int row) const;
    void SetCheck(int row, int check);
    /// The selected rows, in order.
    [[nodiscard]] std::vector<int> GetSelectedRows() const;
    /// Draws the previews of every row again.
    void RefreshPreviews();

    /// The row height.
    [[nodiscard]] static int MeasureItem() { return kItemHeight; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnKeyDown(int key);
    void Send(unsigned notification) const;
    [[nodiscard]] QIcon PreviewOf(int row) const;

    const std::vector<std::unique_ptr<tNamedFeature>>& m_styles;
    tSymbolPreviews& m_previews;
    CheckStyle m_checkStyle = CheckStyle::AutoCheckBox;
    Notify m_notify;
    bool m_filling = false;
};
