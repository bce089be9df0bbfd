#pragma once

#include "mapview/capture/CaptureController.h"

class CWindowManager;
class tSymbolSet;

/// Capture's windows over the window manager: the choose-feature dialog
/// over the main frame, the Enter Attributes window (kind 14) and the main
/// frame's Enter Attributes command, posted for the next feature.
class tShellCaptureWindows final : public tCaptureWindows
{
public:
    tShellCaptureWindows(CWindowManager& windows, const tSymbolSet& symbols);

    std::optional<tChoice> ChooseFeature(CSelectionManager& selection,
                                         tFeatureTypeStyleList& styles,
                                         std::int32_t featureType) override;
    tEnterAttributesTarget* OpenEnterAttributes() override;
    [[nodiscard]] bool IsEnterAttributesOpen() const override;
    [[nodiscard]] tEnterAttributesTarget* FindEnterAttributes() const override;
    bool CloseEnterAttributes() override;
    void PostNextFeature() override;

private:
    CWindowManager& m_windows;
    const tSymbolSet& m_symbols;
};
