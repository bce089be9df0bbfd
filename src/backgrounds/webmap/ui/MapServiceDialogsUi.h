/*
 * Declares the tMapServiceDialogs implementation that puts real windows on the screen. Of these
 * windows only the credentials question is remembered while it runs, so EndQuestions ends that one
 * alone.
 */
#pragma once

#include "backgrounds/webmap/MapServiceDialogs.h"
#include "backgrounds/webmap/ui/MapServiceReplyDialogs.h"

#include <QPointer>

/// The map-service windows as the program shows them.
class tMapServiceDialogsUi : public tMapServiceDialogs
{
public:
    [[nodiscard]] std::unique_ptr<tMapServiceProgress> OpenProgress(QWidget* parent,
                                                                    int captionId) override;
    void ShowHtmlReply(const std::string& pageFile, QWidget* parent) override;
    [[nodiscard]] int AskLoggingOff() override;
    [[nodiscard]] std::optional<plat::inet::HttpCredentials> AskCredentials(
        const tCredentialsPrompt& prompt,
        QWidget* parent) override;
    void EndQuestions() override;

private:
    // The dialog lives on the stack of AskCredentials; null means nothing to end.
    QPointer<CCredentialsDlg> m_credentials;  // while it asks
};
