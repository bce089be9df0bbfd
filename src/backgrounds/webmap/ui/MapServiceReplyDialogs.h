#pragma once

#include "platform/inet/HttpTransfer.h"
#include "platform/ui/Dialog.h"

#include <QString>
#include <QTextBrowser>

#include <optional>

struct tCredentialsPrompt;

/// Shows a page from its text alone: it loads nothing (no image, style
/// sheet or script, from the network or from disk) and follows no link.
class CPageBrowser : public QTextBrowser
{
public:
    explicit CPageBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
    [[nodiscard]] int GetResourceAsks() const { return m_resourceAsks; }

protected:
    /// Goes nowhere: the page is the one given, no link leads away.
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    int m_resourceAsks = 0;
};

/// The HTML page a map server sent instead of the expected reply.
class CHtmlReplyDlg : public plat::ui::Dialog
{
public:
    CHtmlReplyDlg(QString pageFile, QWidget* parent);
    ~CHtmlReplyDlg() override;

    /// The page's browser; null when the page file was missing.
    [[nodiscard]] CPageBrowser* GetBrowser() const { return m_browser; }

    /// Longest page shown.
    static constexpr qint64 kLongestPage = qint64{32} * 1024 * 1024;

protected:
    bool OnInitDialog() override;

private:
    QString m_pageFile;
    CPageBrowser* m_browser = nullptr;  // owned by the dialog's widget tree
};

/// Offers to switch map-service logging off; ends with 1 when the box is
/// ticked, 0 when not.
class CImsLoggingDlg : public plat::ui::Dialog
{
public:
    explicit CImsLoggingDlg(QWidget* parent = nullptr);

protected:
    void OnOK() override;
};

/// Asks for the user name and password a server or proxy wants.
class CCredentialsDlg : public plat::ui::Dialog
{
public:
    CCredentialsDlg(const tCredentialsPrompt& prompt, QWidget* parent);
    ~CCredentialsDlg() override;

    /// The answer after OK; none after Cancel.
    [[nodiscard]] std::optional<plat::inet::HttpCredentials> GetCredentials() const
    {
        return m_answer;
    }

protected:
    void OnOK() override;

private:
    std::optional<plat::inet::HttpCredentials> m_answer;
};
