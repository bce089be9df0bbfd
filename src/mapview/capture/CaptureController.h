#pragma once

#include "core/messages/CaptureStatus.h"
#include "core/notify/Notifier.h"
#include "resources/ResourceIds.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CDataCapture;
class CFeatureManager;
class CFeatureSymbology;
class CSelectionManager;
class tFeatureAttributes;
class tFeatureTypeStyleList;
struct tCapturePosition;
struct tFeatureTypeStyle;

/// The Enter Attributes view as capture drives it.
class tEnterAttributesTarget
{
public:
    virtual ~tEnterAttributesTarget() = default;
    /// Starts attribute entry for the attribute set made for the feature
    /// type, from the source (0 new, 1 the selected feature, 2 the type's
    /// last feature), with the style list that tracks the types.
    virtual void SetFeature(std::unique_ptr<tFeatureAttributes> attributes,
                            std::int32_t source,
                            tFeatureTypeStyleList& tracker) = 0;
    /// Asks whether the captured feature may go with the data file; yes
    /// ends the feature and answers true.
    virtual bool QueryCloseForCapture() = 0;
};

/// The windows capture works with: the choose-feature dialog, the Enter
/// Attributes window and the main frame's next-feature command. The shell
/// implements it over its window manager.
class tCaptureWindows
{
public:
    struct tChoice
    {
        std::int32_t featureType = -1;
        std::int32_t source = 0;
    };

    virtual ~tCaptureWindows() = default;
    /// The choose-feature dialog over the types, the type preselected; the
    /// chosen type and attribute source, or none when cancelled.
    virtual std::optional<tChoice> ChooseFeature(CSelectionManager& selection,
                                                 tFeatureTypeStyleList& styles,
                                                 std::int32_t featureType) = 0;
    /// Opens (or activates) the Enter Attributes window; its view, or null.
    virtual tEnterAttributesTarget* OpenEnterAttributes() = 0;
    [[nodiscard]] virtual bool IsEnterAttributesOpen() const = 0;
    [[nodiscard]] virtual tEnterAttributesTarget* FindEnterAttributes() const = 0;
    /// False when the window refused to go.
    virtual bool CloseEnterAttributes() = 0;
    /// Posts the main frame's Enter Attributes command, which chooses the
    /// next feature.
    virtual void PostNextFeature() = 0;
};

/// The capture cycle of the user interface: choose a feature type, enter
/// positions and attributes, finish, choose the next. It protects a
/// captured feature when the data file is about to close. User-interface
/// thread only.
class tCaptureController
{
public:
    static constexpr unsigned kNextFeatureCommand = cmd::ID_ENTER_ATTRIBUTES;

    tCaptureController(CFeatureManager& featureManager,
                       CDataCapture& capture,
                       CSelectionManager& selection,
                       CFeatureSymbology& symbology);
    ~tCaptureController();
    tCaptureController(const tCaptureController&) = delete;
    tCaptureController& operator=(const tCaptureController&) = delete;

    /// The windows it works with; null (none) makes every step that needs
    /// them do nothing.
    void SetWindows(tCaptureWindows* windows) { m_windows = windows; }

    /// The main frame's Enter Attributes command.
    void OnNewFeature();
    /// Starts capturing a feature of the type and opens the Enter
    /// Attributes window for it; a start that capture refuses opens none.
    void StartCapture(std::int32_t featureType, std::int32_t source);
    /// The attributes applied: checked, then the feature is finished, the
    /// window closed and the next feature chosen. A feature whose end could
    /// not be written stays open with its window.
    void AddFeature(const tFeatureAttributes& attributes);
    /// The Enter Attributes view agreed to close during capture.
    void EndFeature(bool next);
    /// An entered position for the feature being captured; `replace` drops
    /// its positions so far once the capture takes the new one (a point).
    [[nodiscard]] bool LogPosition(const tCapturePosition& position, bool replace = false);
    /// Positions come from the map selection (the entry page's box); it
    /// outlives the page.
    [[nodiscard]] bool IsFromMap() const { return m_fromMap; }
    void SetFromMap(bool fromMap) { m_fromMap = fromMap; }

    [[nodiscard]] std::int32_t GetCurrentFeatureType() const { return m_featureType; }
    [[nodiscard]] tFeatureTypeStyleList& GetStyleList() const { return *m_styles; }
    [[nodiscard]] tCaptureStatus CheckAttributes(const tFeatureAttributes& attributes) const;

private:
    /// An error status asks the user whether to finish anyway.
    [[nodiscard]] bool Validate(const tFeatureAttributes& attributes) const;
    void OnDataFileEvent(std::int32_t code, std::int32_t value);
    void QueryCloseDuringCapture();

    CFeatureManager& m_featureManager;
    CDataCapture& m_capture;
    CSelectionManager& m_selection;
    tCaptureWindows* m_windows = nullptr;
    std::int32_t m_featureType = -1;
    bool m_fromMap = false;
    std::unique_ptr<tFeatureTypeStyleList> m_styles;
    tNotifier::tSubscription m_dataFileSubscription;
};
