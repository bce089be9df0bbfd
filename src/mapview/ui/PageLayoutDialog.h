#pragma once

#include "comui/coord/Position.h"
#include "core/values/ScaleValue.h"
#include "gui/ValidatingDialog.h"
#include "platform/kernel/HookScope.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <memory>

class CPositionEntryPanel;
class CtAngleField;
class CtDistanceField;
class QFont;
class tPlotLayout;
class tScaleField;

/// The page layout dialog (template 2217): the title, the scale, the map
/// window by its lower-left and upper-right corners, the grid switches and
/// intervals, the printer and the font of the layout texts, for one plot
/// layout. Every change goes into the layout at once and its derived values
/// are shown again. OK prints, Preview previews (the dialog's answer
/// kPreview), Cancel gives the layout up; the Map view acts on the answer.
/// Modal. User-interface thread.
class CPageLayoutDialog : public CValidatingDialog
{
public:
    static constexpr int kTemplate = 2217;
    /// DoModal's answer for Preview.
    static constexpr int kPreview = 10001;

    static constexpr int kTitleEdit = 101;
    static constexpr int kScaleEdit = 102;
    static constexpr int kLowerLeftCaption1 = 103;
    static constexpr int kLowerLeftEdit1 = 104;
    static constexpr int kLowerLeftCaption2 = 105;
    static constexpr int kLowerLeftEdit2 = 106;
    static constexpr int kLowerLeftCaption3 = 1009;
    static constexpr int kLowerLeftEdit3 = 1010;
    static constexpr int kUpperRightCaption1 = 107;
    static constexpr int kUpperRightEdit1 = 108;
    static constexpr int kUpperRightCaption2 = 109;
    static constexpr int kUpperRightEdit2 = 110;
    static constexpr int kUpperRightCaption3 = 1011;
    static constexpr int kUpperRightEdit3 = 1012;
    static constexpr int kGridTicksCheck = 111;
    static constexpr int kGridCrossesCheck = 112;
    static constexpr int kGraticuleCrossesCheck = 120;
    static constexpr int kGraticuleTicksCheck = 1000;
    static constexpr int kGridIntervalEdit = 113;
    static constexpr int kGridIntervalCaption = 127;
    static constexpr int kLatLongIntervalEdit = 114;
    static constexpr int kMapSizeText = 115;
    static constexpr int kFrameSizeText = 116;
    static constexpr int kPrinterButton = 117;
    static constexpr int kPreviewButton = 118;
    static constexpr int kFontButton = 119;

    /// Runs the font dialog over `parent`, starting from `font` (its size in
    /// pixels of the screen), and puts the chosen font there: true when the
    /// user confirmed.
    using tFontChooser = std::function<bool(QFont& font, QWidget* parent)>;
    /// Replaces the font dialog while it lives (tests).
    class FontChooserScope : public plat::HookScope<tFontChooser>
    {
    public:
        explicit FontChooserScope(tFontChooser chooser);
    };

    /// `layoutExisted`: the dialog comes back on a layout it had before
    /// (after the print preview): the scale and the intervals the user had
    /// are kept, not computed again.
    CPageLayoutDialog(tPlotLayout& layout, bool layoutExisted, QWidget* parent = nullptr);
    ~CPageLayoutDialog() override;

    /// Reads the controls into the layout: the title, the switches, the
    /// intervals, the scale, and a corner moved by the user. A changed
    /// scale or corner computes the plot extents again and refills both
    /// corners. `fromButton`: OK or Preview; otherwise an edit was left and
    /// the controls are written again. False when a field did not read.
    bool ApplyFields(bool fromButton);
    /// The map's size against the frame before the dialog ends: false keeps
    /// the dialog (no size or frame: message 2927; a map larger than the
    /// frame: question 2912 answered No).
    [[nodiscard]] bool CheckFit();

    /// The text of a size pair in metres: "width x height" in millimetres
    /// without decimals, or in inches with two where the locale measures
    /// in US units.
    [[nodiscard]] static QString SizePairText(const QPointF& metres);

    [[nodiscard]] tPlotLayout& GetLayout() const { return m_layout; }
    [[nodiscard]] const tScaleValue& GetScaleValue() const { return m_scaleValue; }
    [[nodiscard]] double GetGridInterval() const { return m_gridInterval; }
    [[nodiscard]] double GetLatLongInterval() const { return m_latLongInterval; }
    [[nodiscard]] CPositionEntryPanel* GetLowerLeftPanel() const { return m_lowerLeftPanel.get(); }
    [[nodiscard]] CPositionEntryPanel* GetUpperRightPanel() const
    {
        return m_upperRightPanel.get();
    }

    /// The button handlers (also reached by their clicks).
    void OnPreview();
    void OnPrinter();
    void OnFont();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(plat::ui::DataExchange& exchange) override;

private:
    /// The scale, the lower-left and the upper-right corner as they were
    /// before the controls were read.
    struct tShown
    {
        tScaleValue scale;
        CtPosition lowerLeft;
        CtPosition upperRight;
    };

    [[nodiscard]] bool IsProjected() const;
    void RefreshScale();
    void RefreshIntervals();
    void EnableIntervals();
    void WriteSizeTexts();
    void FillPanels();
    /// Steps 2 to 5 of applying the fields, after the controls were read.
    void Apply(const tShown& shown);
    /// OK and Preview: false keeps the dialog.
    [[nodiscard]] bool CheckBeforeLeaving();
    /// Makes the control with the focus count as the one the user left.
    void TakeFocusedControl();

    tPlotLayout& m_layout;
    std::unique_ptr<CPositionEntryPanel> m_lowerLeftPanel;
    std::unique_ptr<CPositionEntryPanel> m_upperRightPanel;
    tScaleValue m_scaleValue;
    double m_gridInterval = 0.0;
    double m_latLongInterval = 0.0;
    bool m_keepScale = false;
    bool m_keepIntervals = false;
    /// The next saving exchange applies the fields (OK, Preview, or an
    /// edit of the scale or a corner left).
    bool m_applyOnSave = false;
    tShown m_shown;
    std::unique_ptr<tScaleField> m_scaleFormatter;
    std::unique_ptr<CtAngleField> m_angleFormatter;
};
