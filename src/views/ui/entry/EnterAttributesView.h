#pragma once

#include "gui/EnterAttributesOwner.h"
#include "gui/VelmorView.h"
#include "gui/ViewWindows.h"
#include "gui/WindowKind.h"
#include "mapview/capture/CaptureController.h"
#include "resources/ResourceIds.h"
#include "views/ui/attributes/AttributePageDialog.h"
#include "views/ui/entry/CoordinateEntryPage.h"

#include <QSize>

#include <functional>
#include <memory>
#include <optional>

class CDataCapture;
class CDialogSheet;
class CEnterAttributesView;
class CFeatureManager;
class CSelectionManager;
class CTabSheet;
class tAttributeHistory;
class tAttributeValueList;
class tFeatureAttributes;
class tMapState;

/// What the Enter Attributes window works with, all of the one document:
/// the map state is optional (no Map: positions are only typed).
struct tEnterAttributesParts
{
    CFeatureManager* features = nullptr;
    CSelectionManager* selection = nullptr;
    CDataCapture* capture = nullptr;
    tCaptureController* controller = nullptr;
    tAttributeHistory* history = nullptr;
    tMapState* mapState = nullptr;
};

/// The attribute page of the Enter Attributes window (template 28351): the
/// report of the attributes, and below it the tabs 1001 of the value page
/// (28345) and the coordinate entry page (458), the position count 1012 and
/// the buttons offset 201, apply 1009 and cancel 1010, which the view
/// handles. The value tab is left only when the current editor takes its
/// text. User-interface thread.
class CAttributeSheetDialog
    : public CAttributePageDialog
    , public tCoordinateEntrySheet
{
public:
    static constexpr int kTemplateId = 28351;
    static constexpr int kTabs = 1001;
    static constexpr int kOffsetButton = 201;
    static constexpr int kApplyButton = 1009;
    static constexpr int kCancelButton = 1010;
    static constexpr int kCountLabel = 1012;
    static constexpr int kValueTab = 0;
    static constexpr int kCoordinateTab = 1;

    CAttributeSheetDialog(QWidget* parent,
                          CEnterAttributesView& view,
                          const tEnterAttributesParts& parts,
                          tDisplayFormats& formats);
    ~CAttributeSheetDialog() override;

    /// Static 1012 shows the number of positions of the feature captured.
    void SetCountText(int count) override;

    [[nodiscard]] CTabSheet& GetTabs() const { return *m_tabs; }
    [[nodiscard]] CCoordinateEntryPage& GetCoordinatePage() const { return *m_coordinatePage; }
    [[nodiscard]] int GetShownTab() const { return m_shownTab; }

protected:
    bool OnInitDialog() override;
    /// Enter in the page presses nothing: the page is part of a window.
    void OnOK() override {}
    void OnCancel() override;

private:
    void OnDoubleClick();
    void OnTabChanged(int index);
    void FocusTab(int index);

    CEnterAttributesView& m_view;
    std::unique_ptr<CTabSheet> m_tabs;
    CAttributeValuePage* m_valuePage = nullptr;        // a child of the tabs
    CCoordinateEntryPage* m_coordinatePage = nullptr;  // a child of the tabs
    int m_shownTab = kValueTab;
};

/// The Enter Attributes window (kind 14, form 28349): the header 206 naming
/// the kind and type of the feature being captured over the attribute sheet
/// in the page host 1008. Capture hands it each new feature; apply gives
/// the values back to capture, cancel abandons the feature after asking.
/// The buttons act once their click has been handled (the window may go).
/// User-interface thread.
class CEnterAttributesView
    : public CVelmorView
    , public tEnterAttributesTarget
    , public tEnterAttributesOwner
{
public:
    static constexpr int kFormId = 28349;
    static constexpr int kHeader = 206;
    static constexpr int kPageHost = 1008;

    explicit CEnterAttributesView(const tEnterAttributesParts& parts);
    ~CEnterAttributesView() override;

    // tEnterAttributesTarget
    void SetFeature(std::unique_ptr<tFeatureAttributes> attributes,
                    std::int32_t source,
                    tFeatureTypeStyleList& tracker) override;
    bool QueryCloseForCapture() override;

    /// Checks the current value and the required ones, stores the values
    /// and hands them to capture, which finishes the feature, closes this
    /// window and asks for the next feature. The window may be gone after.
    void Apply();
    /// Asks whether the feature is to be abandoned; yes abandons it (this
    /// window goes) and asks for the next feature. False keeps everything.
    bool QueryClose();
    /// Edits the offset of the feature being captured.
    void OpenOffsetDialog();
    /// Apply and QueryClose once the event that asked for them is over.
    void ApplyLater();
    void QueryCloseLater();

    // tEnterAttributesOwner
    [[nodiscard]] QObject* GetOwnerWindow() override { return this; }
    void SetModified() override { m_modified = true; }
    void RefreshIfModified() override;

    void OnInitialUpdate() override;
    void GetFrameLimits(QSize& minimum, QSize& maximum) const override;
    [[nodiscard]] bool QueryCloseFrame() override;

    [[nodiscard]] CAttributeSheetDialog& GetSheet() const { return *m_sheet; }
    [[nodiscard]] QString GetHeaderText() const;
    [[nodiscard]] tAttributeValueList* GetValueList() const { return m_list.get(); }

protected:
    /// A change of what the form needs (editors shown, a page laid out)
    /// keeps the frame around it.
    bool event(QEvent* event) override;

private:
    [[nodiscard]] bool AskAbandon();
    /// Asks; yes abandons the feature (this window goes) and, with next,
    /// asks for the next feature. False keeps everything.
    bool AbandonFeature(bool next);
    void KeepFrameAroundForm();
    void ForgetPendingSelection();
    [[nodiscard]] QString FeatureTypeName() const;

    tEnterAttributesParts m_parts;
    plat::ui::Dialog* m_form = nullptr;  // a child of this view
    std::unique_ptr<CDialogSheet> m_pages;
    CAttributeSheetDialog* m_sheet = nullptr;  // a child of the page host
    std::unique_ptr<tFeatureAttributes> m_attributes;
    std::unique_ptr<tAttributeValueList> m_list;
    bool m_modified = false;
};

/// The Enter Attributes window: kind 14, a tool window sized within its
/// view's limits.
inline constexpr tWindowKind kEnterAttributesKind{tViewWindows::kEnterAttributes,
                                                  wnd::kEnterAttributes, cmd::ID_ENTER_ATTRIBUTES,
                                                  tKindFrame::ResizableTool, u"Enter Attributes"};

/// Registers the Enter Attributes window (kind 14) over what the function
/// gives (none: the window is not opened).
void RegisterEnterAttributesView(tViewWindows& windows,
                                 std::function<std::optional<tEnterAttributesParts>()> parts);
