#pragma once

#include "core/values/ScaleValue.h"
#include "gui/ValidatingDialog.h"
#include "mapview/MapWindowGeometry.h"

#include <memory>

class CMapView;
class CPositionEntryPanel;
class tScaleField;

/// The Map window's go-to dialog (template 7010): a scale, a visible ground
/// width and a centre, each updating the other two when the user leaves its
/// field; OK shows that view, and Zoom Previous returns to the one before.
/// Modal; it changes nothing before OK. User-interface thread.
class CGoToDialog : public CValidatingDialog
{
public:
    static constexpr int kTemplate = 7010;
    static constexpr unsigned kHelpContext = 56;
    static constexpr int kScaleCombo = 101;
    static constexpr int kWidthCombo = 103;
    static constexpr int kFirstCaption = 111;
    static constexpr int kFirstEdit = 112;
    static constexpr int kSecondCaption = 113;
    static constexpr int kSecondEdit = 114;
    static constexpr int kThirdCaption = 1004;
    static constexpr int kThirdEdit = 1003;
    /// Widths the user may type, metres.
    static constexpr double kMinimumWidth = 0.002;
    static constexpr double kMaximumWidth = 5e8;

    CGoToDialog(QWidget* parent, CMapView& view);
    ~CGoToDialog() override;

    [[nodiscard]] const tMapWindowGeometry& GetGeometry() const { return m_geometry; }
    [[nodiscard]] const tScaleValue& GetScaleValue() const { return m_scaleValue; }
    [[nodiscard]] double GetGroundWidth() const { return m_groundWidth; }
    [[nodiscard]] CPositionEntryPanel* GetPanel() const { return m_panel.get(); }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(plat::ui::DataExchange& exchange) override;

private:
    void FollowScale();
    void FollowWidth();
    void FollowCentre();

    CMapView& m_view;
    tMapWindowGeometry m_geometry;
    tScaleValue m_scaleValue;
    double m_groundWidth = 0.0;
    std::unique_ptr<CPositionEntryPanel> m_panel;
    bool m_coordinateOrderSwapped = false;
    int m_distanceUnit = 0;
    std::unique_ptr<tScaleField> m_scaleField;
};
