#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

#include <memory>

class tNamedPointFeature;
class tSymbolSet;

/// Whether the points of a style are shown, and their symbol (template
/// 2200): the check box 101, the symbol drawn over frame 102 and button 4,
/// which runs the symbol picker. It edits a copy; on OK with a change the
/// caller's style takes the copy's shown flag and symbol and nothing else,
/// and without one the dialog ends with Cancel. User-interface thread.
class CSymbolStyleDialog : public plat::ui::Dialog
{
public:
    static constexpr int kTemplateId = 2200;
    static constexpr int kChooseButton = 4;
    static constexpr int kShownCheck = 101;
    static constexpr int kPreviewFrame = 102;
    static constexpr int kLabel = 103;

    /// The style and the symbol set outlive the dialog; `helpId` is the
    /// help of the style edited.
    CSymbolStyleDialog(QWidget* parent,
                       tNamedPointFeature& style,
                       const tSymbolSet& symbolSet,
                       const QString& caption,
                       const QString& label,
                       unsigned helpId = 0);
    ~CSymbolStyleDialog() override;

    /// The copy being edited.
    [[nodiscard]] const tNamedPointFeature& GetClone() const { return *m_clone; }

    /// Button 4: the symbol picker over the copy's symbol; on OK the copy
    /// takes the chosen one and the preview shows it at once.
    void ChooseSymbol();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    /// The copy's symbol, opaque, centred on frame 102.
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    QString m_label;
    tNamedPointFeature& m_style;
    const tSymbolSet& m_symbolSet;
    std::unique_ptr<tNamedPointFeature> m_clone;
};
