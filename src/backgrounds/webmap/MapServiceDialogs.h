#pragma once

#include "backgrounds/webmap/HttpSession.h"

#include <memory>
#include <optional>
#include <string>

class QWidget;

/// The progress window of one synchronous map-service request.
class tMapServiceProgress
{
public:
    virtual ~tMapServiceProgress() = default;
    /// Shows a progress report; answers true when the user cancelled.
    virtual bool Report(const tHttpProgress& progress) = 0;
};

/// The windows the map-service code opens, declared here without widgets
/// and made by the backgrounds' user-interface library (tests answer them
/// themselves). User-interface thread.
class tMapServiceDialogs
{
public:
    virtual ~tMapServiceDialogs() = default;

    /// Captions of the progress window.
    static constexpr int kCaptionServiceInfo = 9060;
    static constexpr int kCaptionServiceList = 9061;

    /// Opens the progress window of a synchronous request over `parent`,
    /// which stays disabled while it is open.
    [[nodiscard]] virtual std::unique_ptr<tMapServiceProgress> OpenProgress(QWidget* parent,
                                                                            int captionId) = 0;
    /// Shows the HTML page a server sent instead of its reply.
    virtual void ShowHtmlReply(const std::string& pageFile, QWidget* parent) = 0;
    /// Asks whether logging is to stop: non-zero stops it.
    [[nodiscard]] virtual int AskLoggingOff() = 0;
    /// Asks for a user name and password; none when the user cancelled.
    [[nodiscard]] virtual std::optional<plat::inet::HttpCredentials> AskCredentials(
        const tCredentialsPrompt& prompt,
        QWidget* parent) = 0;
    /// The program is ending: a password question that is open answers
    /// none at once. Nothing here.
    virtual void EndQuestions() {}
};
