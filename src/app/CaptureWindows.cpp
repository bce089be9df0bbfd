/*
 * Answers capture's requests for windows by passing them to the window manager, with the main
 * frame, window 0, as parent of the feature dialog and receiver of the posted command. It keeps no
 * window pointers: each call looks the window or view up again, so one closed in between is
 * noticed.
 */
#include "app/CaptureWindows.h"

#include "app/WindowManager.h"
#include "gui/VelmorView.h"
#include "mapview/ui/SelectFeatureTypeDialog.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/Messages.h"

tShellCaptureWindows::tShellCaptureWindows(CWindowManager& windows, const tSymbolSet& symbols)
    : m_windows(windows)
    , m_symbols(symbols)
{}

std::optional<tCaptureWindows::tChoice> tShellCaptureWindows::ChooseFeature(
    CSelectionManager& selection,
    tFeatureTypeStyleList& styles,
    std::int32_t featureType)
{
    CSelectFeatureTypeDialog dialog(m_windows.GetWindow(0), selection, styles, m_symbols,
                                    featureType);
    if (dialog.DoModal() != plat::ui::IDC_OK) {
        return std::nullopt;
    }
    return tChoice{dialog.GetFeatureType(), dialog.GetAttributeChoice()};
}

tEnterAttributesTarget* tShellCaptureWindows::OpenEnterAttributes()
{
    (void)m_windows.Open(CWindowManager::kEnterAttributes, 1);
    // Looked up rather than taken from the open call, so a failed open gives null.
    return FindEnterAttributes();
}

bool tShellCaptureWindows::IsEnterAttributesOpen() const
{
    return m_windows.IsOpen(CWindowManager::kEnterAttributes);
}

tEnterAttributesTarget* tShellCaptureWindows::FindEnterAttributes() const
{
    return dynamic_cast<tEnterAttributesTarget*>(
        m_windows.GetView(CWindowManager::kEnterAttributes));
}

bool tShellCaptureWindows::CloseEnterAttributes()
{
    return m_windows.Close(CWindowManager::kEnterAttributes);
}

void tShellCaptureWindows::PostNextFeature()
{
    // Posted, so the command runs from the event loop after the caller has returned.
    if (QWidget* frame = m_windows.GetWindow(0)) {
        (void)plat::PostMessage(frame, plat::WM_COMMAND, tCaptureController::kNextFeatureCommand,
                                0);
    }
}
