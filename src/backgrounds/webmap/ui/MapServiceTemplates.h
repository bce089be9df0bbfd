#pragma once

#include "platform/ui/DialogTemplate.h"

/// Dialog and control numbers of the map-service dialogs.
namespace map_service_ui {
inline constexpr int kProgressDialog = 9034;
inline constexpr int kProgressStatus = 9035;
inline constexpr int kProgressCancel = 9041;
inline constexpr int kHtmlReplyDialog = 9038;
inline constexpr int kHtmlReplyArea = 9043;
inline constexpr int kLoggingDialog = 9100;
inline constexpr int kLoggingOff = 9101;
inline constexpr int kCredentialsDialog = 9110;
inline constexpr int kCredentialsQuestion = 9111;
inline constexpr int kCredentialsAddress = 9112;
inline constexpr int kCredentialsUser = 9113;
inline constexpr int kCredentialsPassword = 9114;
}  // namespace map_service_ui

/// The templates of the map-service dialogs by number, their texts from the
/// program's string table. An unknown number gives an empty template.
[[nodiscard]] plat::ui::DialogTemplate LoadMapServiceTemplate(int id);
